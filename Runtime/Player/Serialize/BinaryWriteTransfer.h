#pragma once
// Writes the binary form of an object's fields into a block writer: the layout the read
// transfer reads (values at natural width, little-endian; strings and arrays as an int32
// count and the elements; raw data as an int32 length, the bytes and padding).
#include <string>

#include "Runtime/Player/Serialize/BlockWriter.h"
#include "Runtime/Player/Serialize/SerializeTraits.h"
#include "Runtime/Player/Serialize/TransferBase.h"

template <class T> class PPtr;

class BinaryWriteTransfer : public TransferBase
{
  public:
    // The target platform lets class writers choose a layout; -2 writes for none in particular.
    static constexpr int32_t kNoTargetPlatform = -2;

    explicit BinaryWriteTransfer(uint32_t flags = 0, int32_t targetPlatform = kNoTargetPlatform)
        : TransferBase(flags), m_TargetPlatform(targetPlatform)
    {
    }

    static constexpr bool IsWriting() { return true; }

    BlockWriter& GetWriter() { return m_Writer; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);

    void Align() { m_Writer.Align(); }
    // A reference field: the instance ID as (file ID, path ID) in content files (transfer flag
    // 0x1), else (instance ID, 0).
    template <class T> void TransferPPtr(PPtr<T>& reference) { reference.Transfer(*this); }
    void TransferRawDataLength(const char* name, uint32_t& length, uint32_t metaFlags = 0)
    {
        m_Writer.Write4(&length);
    }
    // The bytes, then padding (also for a length of 0).
    void TransferRawDataPayload(uint32_t length, const void* data)
    {
        m_Writer.WriteBulk(data, length);
        m_Writer.Align();
    }

  private:
    template <class T> void WriteBasic(const T& data);
    void WriteString(const std::string& data);
    template <class Container> void WriteArray(Container& data);

    BlockWriter m_Writer;
    int32_t m_TargetPlatform;
};

template <class T> void BinaryWriteTransfer::WriteBasic(const T& data)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        const uint8_t byte = data ? 1 : 0;
        m_Writer.Write1(&byte);
    }
    else if constexpr (sizeof(T) == 1)
        m_Writer.Write1(&data);
    else if constexpr (sizeof(T) == 2)
        m_Writer.Write2(&data);
    else if constexpr (sizeof(T) == 4)
        m_Writer.Write4(&data);
    else
        m_Writer.Write8(&data);
}

template <class Container> void BinaryWriteTransfer::WriteArray(Container& data)
{
    typedef typename SerializeArrayTraits<Container>::Element Element;
    const uint32_t count = uint32_t(data.size());
    m_Writer.Write4(&count);
    if constexpr (SerializeArrayTraits<Container>::kContiguous && kIsBasicSerializeType<Element> &&
                  !std::is_same_v<Element, bool>)
    {
        if (count > 0)
            m_Writer.WriteBulk(data.data(), uint32_t(count * sizeof(Element)));
    }
    else if constexpr (SerializeArrayTraits<Container>::kAssociative)
    {
        for (const auto& element : data)
        {
            // Keys of associative arrays are const: written from a copy.
            Element copy(element);
            Transfer(copy, "data");
        }
    }
    else
    {
        for (Element& element : data)
            Transfer(element, "data");
    }
}

template <class T> void BinaryWriteTransfer::Transfer(T& data, const char* name, uint32_t metaFlags)
{
    if constexpr (kIsBasicSerializeType<T>)
        WriteBasic(data);
    else if constexpr (std::is_same_v<T, std::string>)
        WriteString(data);
    else if constexpr (SerializeArrayTraits<T>::kIsArray)
        WriteArray(data);
    else if constexpr (IsSerializePair<T>::value)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else
        data.Transfer(*this);
}
