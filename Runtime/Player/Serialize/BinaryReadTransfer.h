#pragma once
// Reads the binary form of an object's fields from a block reader positioned on its data:
// values at their natural width, little-endian, with explicit alignment; strings and arrays
// as an int32 count and then their elements; raw data as an int32 length and the bytes.
// Counts and lengths read from the data are checked against the bytes left in the object's
// range before anything is allocated: a count that cannot fit marks the reader out of bounds
// (a reported corruption) and leaves the field empty.
//
// While the reader has an active resource image, an array of plain values is stored as its
// element count and an offset into the image, and is copied out of the image.
#include <cstring>
#include <string>

#include "Runtime/Player/Serialize/BlockReader.h"
#include "Runtime/Player/Serialize/SerializeTraits.h"
#include "Runtime/Player/Serialize/TransferBase.h"

template <class T> class PPtr;

class BinaryReadTransfer : public TransferBase
{
  public:
    explicit BinaryReadTransfer(uint32_t flags = 0) : TransferBase(flags) {}

    static constexpr bool IsReading() { return true; }

    BlockReader& GetReader() { return m_Reader; }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);

    void ReadDirect(void* buffer, uint32_t size) { m_Reader.ReadBulk(buffer, size); }
    // A reference field: (file ID, path ID) converted to the instance ID in content files
    // (transfer flag 0x1), else the first word as the instance ID and the second ignored.
    template <class T> void TransferPPtr(PPtr<T>& reference) { reference.Transfer(*this); }
    void Align() { m_Reader.Align(); }
    // A length that the rest of the object cannot hold reads as 0 (and is reported).
    void TransferRawDataLength(const char* name, uint32_t& length, uint32_t metaFlags = 0);
    // Into the buffer, or skipped when it is null, then aligned; nothing for a length of 0.
    void TransferRawDataPayload(uint32_t length, void* buffer);
    // The vector fields of core classes (TransferContainers.h) ask before they grow: every
    // element takes at least one byte, so a count beyond the bytes left is a corruption
    // (reported, and the reader marked) and reads as an empty array.
    bool IsArraySizeValid(int32_t count) { return count >= 0 && m_Reader.CanRead(uint64_t(count)); }

  private:
    template <class T> void ReadBasic(T& data);
    void ReadString(std::string& data);
    template <class Container> void ReadArray(Container& data);
    template <class Container> void ReadArrayFromResourceImage(Container& data);
    // The count, when the elements it announces can still be in the object's range.
    bool ReadCount(uint32_t& count, uint64_t minimumElementSize);

    BlockReader m_Reader;
};

template <class T> void BinaryReadTransfer::ReadBasic(T& data)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        // Any nonzero byte is true: a corrupted byte must not become an invalid bool.
        uint8_t byte;
        m_Reader.Read1(&byte);
        data = byte != 0;
    }
    else if constexpr (sizeof(T) == 1)
        m_Reader.Read1(&data);
    else if constexpr (sizeof(T) == 2)
        m_Reader.Read2(&data);
    else if constexpr (sizeof(T) == 4)
        m_Reader.Read4(&data);
    else
        m_Reader.Read8(&data);
}

template <class Container> void BinaryReadTransfer::ReadArrayFromResourceImage(Container& data)
{
    typedef typename SerializeArrayTraits<Container>::Element Element;
    uint32_t count = 0, offset = 0;
    m_Reader.Read4(&count);
    m_Reader.Read4(&offset);
    data.clear();
    const uint64_t bytes = uint64_t(count) * sizeof(Element);
    const uint8_t* image =
        bytes <= UINT32_MAX ? m_Reader.GetResourceImageData(offset, uint32_t(bytes)) : nullptr;
    if (image && ResizeSerializeArray(data, count) && bytes > 0)
        memcpy(data.data(), image, size_t(bytes));
}

template <class Container> void BinaryReadTransfer::ReadArray(Container& data)
{
    typedef SerializeArrayTraits<Container> Traits;
    typedef typename Traits::Element Element;
    constexpr bool kPlainBytes = kIsBasicSerializeType<Element> && !std::is_same_v<Element, bool>;
    if constexpr (Traits::kContiguous && kPlainBytes)
    {
        if (m_Reader.GetActiveResourceImage())
        {
            ReadArrayFromResourceImage(data);
            return;
        }
    }
    uint32_t count = 0;
    data.clear();
    if (!ReadCount(count, MinimumSerializedSize<Element>()))
        return;
    if constexpr (Traits::kAssociative)
    {
        for (uint32_t i = 0; i < count && !m_Reader.IsOutOfBounds(); ++i)
        {
            Element element;
            Transfer(element, "data");
            data.insert(std::move(element));
        }
    }
    else
    {
        if (!ResizeSerializeArray(data, count))
            return;
        if constexpr (kPlainBytes)
        {
            if (count > 0)
                m_Reader.ReadBulk(data.data(), uint32_t(count * sizeof(Element)));
        }
        else
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }
}

template <class T> void BinaryReadTransfer::Transfer(T& data, const char* name, uint32_t metaFlags)
{
    if constexpr (kIsBasicSerializeType<T>)
        ReadBasic(data);
    else if constexpr (std::is_same_v<T, std::string>)
        ReadString(data);
    else if constexpr (SerializeArrayTraits<T>::kIsArray)
        ReadArray(data);
    else if constexpr (IsSerializePair<T>::value)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    else
        data.Transfer(*this);
}
