#pragma once
// The least that copying an object's state needs, below the serialized files: a memory
// stream of 256-byte blocks, a write and a read transfer over it that lay out each field at
// its natural width (strings and arrays as an int32 count and the elements, then padding to 4),
// and a reference-remap transfer that hands every object reference to a GenerateIDFunctor.
// A class takes part through its one templated Transfer function, entered in the copy table
// below (a class without an entry uses its nearest base's). Main thread only.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "Runtime/Core/Objects/GenerateIDFunctor.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

// Growable memory of fixed 256-byte blocks, reused for every object of a copy: rewinding
// keeps the blocks, so only the largest object decides how many there are.
class ObjectCopyStream
{
  public:
    static constexpr size_t kBlockSize = 256;

    explicit ObjectCopyStream(MemoryLabel label = kMemTempAlloc);
    ~ObjectCopyStream();
    ObjectCopyStream(const ObjectCopyStream&) = delete;
    ObjectCopyStream& operator=(const ObjectCopyStream&) = delete;

    // Writing starts over from position 0; reading starts at 0 over what was written.
    void BeginWriting();
    void BeginReading();
    void Write(const void* data, size_t size);
    // Past the written length: reported, and the rest reads as zeros.
    bool Read(void* data, size_t size);
    // Pads (writing) or skips (reading) to a multiple of 4.
    void Align();
    size_t GetLength() const { return m_Length; }
    size_t GetRemaining() const { return m_Length - m_Position; }
    size_t GetBlockCount() const { return m_Blocks.size(); }

  private:
    uint8_t* Block(size_t index);

    dynamic_array<uint8_t*> m_Blocks;
    MemoryLabel m_Label;
    size_t m_Position = 0;
    size_t m_Length = 0;
    bool m_Reading = false;
};

// What the three copy transfers share: the flags word and the questions the classes ask.
class ObjectCopyTransferBase
{
  public:
    explicit ObjectCopyTransferBase(uint32_t flags) : m_Flags(flags) {}
    uint32_t GetFlags() const { return m_Flags; }
    void SetVersion(int) {}
    bool IsWriteBack() const { return false; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return nullptr; }
    uint32_t GetMetaFlags() const { return 0; }

  protected:
    uint32_t m_Flags;
};

template <class T> constexpr bool kIsCopyValueType = std::is_arithmetic_v<T> || std::is_enum_v<T>;

class ObjectCopyWriteTransfer : public ObjectCopyTransferBase
{
  public:
    ObjectCopyWriteTransfer(ObjectCopyStream& stream, uint32_t flags)
        : ObjectCopyTransferBase(flags), m_Stream(stream)
    {
    }
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    void Align() { m_Stream.Align(); }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            const uint8_t byte = data ? 1 : 0;
            m_Stream.Write(&byte, 1);
        }
        else if constexpr (kIsCopyValueType<T>)
            m_Stream.Write(&data, sizeof(T));
        else if constexpr (std::is_same_v<T, std::string>)
        {
            const int32_t length = int32_t(data.size());
            m_Stream.Write(&length, sizeof(length));
            m_Stream.Write(data.data(), data.size());
            m_Stream.Align();
        }
        else
            data.Transfer(*this);
    }

  private:
    ObjectCopyStream& m_Stream;
};

class ObjectCopyReadTransfer : public ObjectCopyTransferBase
{
  public:
    ObjectCopyReadTransfer(ObjectCopyStream& stream, uint32_t flags)
        : ObjectCopyTransferBase(flags), m_Stream(stream)
    {
    }
    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    void Align() { m_Stream.Align(); }
    // Every element takes at least one byte: a count beyond what is left is refused.
    bool IsArraySizeValid(int32_t count) const
    {
        return count >= 0 && size_t(count) <= m_Stream.GetRemaining();
    }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte = 0;
            m_Stream.Read(&byte, 1);
            data = byte != 0;
        }
        else if constexpr (kIsCopyValueType<T>)
            m_Stream.Read(&data, sizeof(T));
        else if constexpr (std::is_same_v<T, std::string>)
        {
            int32_t length = 0;
            m_Stream.Read(&length, sizeof(length));
            if (!IsArraySizeValid(length))
                length = 0;
            data.assign(size_t(length), '\0');
            m_Stream.Read(data.data(), size_t(length));
            m_Stream.Align();
        }
        else
            data.Transfer(*this);
    }

  private:
    ObjectCopyStream& m_Stream;
};

class ObjectCopyRemapTransfer : public ObjectCopyTransferBase
{
  public:
    ObjectCopyRemapTransfer(GenerateIDFunctor& functor, bool writeBack, uint32_t flags)
        : ObjectCopyTransferBase(flags), m_Functor(functor), m_WriteBack(writeBack)
    {
    }
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return true; }
    bool IsWriteBack() const { return m_WriteBack; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return &m_Functor; }
    uint32_t GetMetaFlags() const { return m_MetaFlags; }
    void Align() {}

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if constexpr (!kIsCopyValueType<T> && !std::is_same_v<T, std::string>)
        {
            const uint32_t outer = m_MetaFlags;
            m_MetaFlags |= metaFlags;
            data.Transfer(*this);
            m_MetaFlags = outer;
        }
    }

  private:
    GenerateIDFunctor& m_Functor;
    bool m_WriteBack;
    uint32_t m_MetaFlags = 0;
};

// The copy table: a class's Transfer instantiated for the three copy transfers.
struct ObjectCopyFunctions
{
    void (*write)(Object& object, ObjectCopyWriteTransfer& transfer);
    void (*read)(Object& object, ObjectCopyReadTransfer& transfer);
    void (*remap)(Object& object, ObjectCopyRemapTransfer& transfer);
};

// Class IDs outside the registry's range are ignored; a later entry replaces an earlier one.
void SetObjectCopyFunctions(int32_t classID, const ObjectCopyFunctions& functions);
// The entry of the class or of its nearest base that has one; null when none has.
const ObjectCopyFunctions* FindObjectCopyFunctions(int32_t classID);

template <class T, class TransferFunction> void TransferObjectCopy(Object& object, TransferFunction& transfer)
{
    static_cast<T&>(object).Transfer(transfer);
}

template <class T> void RegisterObjectCopyFunctions()
{
    SetObjectCopyFunctions(T::kClassID, ObjectCopyFunctions{&TransferObjectCopy<T, ObjectCopyWriteTransfer>,
                                                            &TransferObjectCopy<T, ObjectCopyReadTransfer>,
                                                            &TransferObjectCopy<T, ObjectCopyRemapTransfer>});
}
