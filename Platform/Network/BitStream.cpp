/*
 * Turns values into bytes and back, most significant byte first. The wider writes split a value
 * and hand the halves to narrower ones, down to single bytes; the reads end in ReadBytes, which
 * checks the unread size and moves the read position. Reads made of several parts check the size
 * beforehand or step back, so a failed read also leaves the position where it was.
 */
#include "Platform/Network/BitStream.h"

#include <cstring>

namespace Platform
{
void BitStream::WriteUInt16(uint16_t value)
{
    WriteUInt8(uint8_t(value >> 8));
    WriteUInt8(uint8_t(value));
}

void BitStream::WriteUInt32(uint32_t value)
{
    WriteUInt16(uint16_t(value >> 16));
    WriteUInt16(uint16_t(value));
}

void BitStream::WriteDouble(double value)
{
    uint64_t bits;
    // Copies the bit pattern instead of converting the number: 1.0 goes out as 3F F0 and six zero
    // bytes.
    memcpy(&bits, &value, sizeof(bits));
    WriteUInt32(uint32_t(bits >> 32));
    WriteUInt32(uint32_t(bits));
}

void BitStream::WriteBytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Data.insert(m_Data.end(), bytes, bytes + size);
}

void BitStream::WriteString(const std::string& text)
{
    WriteUInt32(uint32_t(text.size()));
    WriteBytes(text.data(), text.size());
}

void BitStream::WriteAddress(const SystemAddress& address)
{
    // The address bytes keep their network order in memory.
    const uint32_t inverted = ~address.binaryAddress;
    // Already in network order, so the bytes go out as they lie in memory; WriteUInt32 would swap
    // them on a little-endian machine. An address byte of 0A is sent as F5.
    WriteBytes(&inverted, sizeof(inverted));
    WriteUInt16(address.port);
}

bool BitStream::ReadBytes(void* data, size_t size)
{
    if (size > GetUnreadSize())
        return false;
    if (size)
        memcpy(data, m_Data.data() + m_ReadPosition, size);
    m_ReadPosition += size;
    return true;
}

bool BitStream::ReadUInt8(uint8_t& value)
{
    return ReadBytes(&value, 1);
}

bool BitStream::ReadUInt16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadBytes(bytes, sizeof(bytes)))
        return false;
    value = uint16_t(bytes[0] << 8 | bytes[1]);
    return true;
}

bool BitStream::ReadUInt32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, sizeof(bytes)))
        return false;
    value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return true;
}

bool BitStream::ReadDouble(double& value)
{
    uint32_t high, low;
    // Without the check for all 8 bytes, a stream with 4 to 7 left would lose the high half before
    // failing.
    if (GetUnreadSize() < 8 || !ReadUInt32(high) || !ReadUInt32(low))
        return false;
    const uint64_t bits = uint64_t(high) << 32 | low;
    memcpy(&value, &bits, sizeof(value));
    return true;
}

bool BitStream::ReadString(std::string& text)
{
    uint32_t length;
    if (GetUnreadSize() < 4 || !ReadUInt32(length))
        return false;
    if (length > GetUnreadSize())
    {
        m_ReadPosition -= 4;
        return false;
    }
    text.assign(reinterpret_cast<const char*>(m_Data.data() + m_ReadPosition), length);
    m_ReadPosition += length;
    return true;
}

bool BitStream::ReadAddress(SystemAddress& address)
{
    // Four address bytes and two port bytes: once they are known to be there, the two reads below
    // cannot fail.
    if (GetUnreadSize() < 6)
        return false;
    uint32_t inverted;
    ReadBytes(&inverted, sizeof(inverted));
    ReadUInt16(address.port);
    address.binaryAddress = ~inverted;
    return true;
}
} // namespace Platform
