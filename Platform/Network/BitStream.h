#pragma once
// The networking layer's message buffer: values appended in network byte order and read back
// in the same order. Reads past the end fail (false) and leave the value unchanged, so a short
// or hostile message can never be over-read. Texts are a 32-bit length and the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Network/SystemAddress.h"

namespace Platform
{
class BitStream
{
  public:
    BitStream() = default;
    // Copies the bytes; reading starts at the first.
    BitStream(const uint8_t* data, size_t size) : m_Data(data, data + size) {}

    void WriteUInt8(uint8_t value) { m_Data.push_back(value); }
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteDouble(double value);
    void WriteBytes(const void* data, size_t size);
    void WriteString(const std::string& text);
    // The address bytes bitwise inverted, then the port.
    void WriteAddress(const SystemAddress& address);

    bool ReadUInt8(uint8_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadDouble(double& value);
    bool ReadBytes(void* data, size_t size);
    bool ReadString(std::string& text);
    bool ReadAddress(SystemAddress& address);

    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetSize() const { return m_Data.size(); }
    size_t GetUnreadSize() const { return m_Data.size() - m_ReadPosition; }
    void SkipBytes(size_t count) { m_ReadPosition += count < GetUnreadSize() ? count : GetUnreadSize(); }

  private:
    std::vector<uint8_t> m_Data;
    size_t m_ReadPosition = 0;
};
} // namespace Platform
