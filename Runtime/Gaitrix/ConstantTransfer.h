#pragma once
// How the parts of a gaitrix constant take part in the engine's transfers. A constant is one
// relocatable block: objects refer to each other through OffsetPtr, arrays are a count and an
// OffsetPtr to the elements. In the stored form a pointer to one object is that object's
// fields inline ("OffsetPtr" holding "data"), and an array is a "vector" of its elements.
//
// Reading allocates from the gaitrix allocator that the reader carries as its user data; a
// previous array is abandoned to that allocator, never freed. A count whose elements cannot
// fit in what is left of the object marks the reader out of bounds (the read fails) instead of
// allocating. While the reader has an active resource image an array is stored as its count
// and an offset into the image: both are consumed, the array is left as it was and the reader
// leaves resource-image mode.
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Player/Serialize/OffsetPtr.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

namespace gaitrix
{
// The fewest stored bytes of one element: a type says so with kSerializedSize.
template <class T> constexpr uint64_t StoredElementSize()
{
    if constexpr (IsOffsetPtr<T>::value)
        return StoredElementSize<typename T::ValueType>(); // the record is stored in its place
    else if constexpr (requires { T::kSerializedSize; })
        return T::kSerializedSize;
    else
        return MinimumSerializedSize<T>();
}

template <class T> struct OffsetPtrObjectField;

// The prototype element of a counted array of pointers in a type tree: an "OffsetPtr" node
// holding one default record.
template <class T> struct OffsetPtrPrototype
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        T prototype{};
        transfer.Transfer(prototype, "data");
    }
};

// The element type a type tree shows for an array of T.
template <class T> struct ArrayElementPrototype
{
    typedef T Type;
};
template <class T> struct ArrayElementPrototype<OffsetPtr<T>>
{
    typedef OffsetPtrPrototype<T> Type;
};

template <class TransferFunction> memory::Allocator* TransferAllocator(TransferFunction& transfer)
{
    return static_cast<memory::Allocator*>(transfer.GetUserData());
}

// Marks a reading transfer as failed: the rest of the object reads as nothing.
template <class TransferFunction> void FailRead(TransferFunction& transfer)
{
    if constexpr (requires { transfer.GetReader(); })
    {
        const uint64_t position = transfer.GetReader().GetPosition();
        transfer.GetReader().CheckReadRange(position, UINT64_MAX - position);
    }
}

template <class TransferFunction> bool ReadFailed(TransferFunction& transfer)
{
    if constexpr (requires { transfer.GetReader(); })
        return transfer.GetReader().IsOutOfBounds();
    else
        return false;
}

// The "Array" node of a counted array. An array of OffsetPtr holds one pointer per element, each
// to its own record (of the given element alignment), which the stored form carries in place.
template <class T> struct CountedArrayNode
{
    uint32_t& count;
    OffsetPtr<T>& data;
    size_t alignment;
    size_t elementAlignment = 4;

    static const char* GetTypeString() { return "Array"; }
    T* begin() const { return data.Get(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
            Read(transfer);
        else if constexpr (TransferFunction::IsWriting())
        {
            int32_t size = int32_t(count);
            transfer.Transfer(size, "size");
            T* elements = data.Get();
            for (uint32_t i = 0; i < count; ++i)
                TransferElement(transfer, elements[i]);
        }
    }

  private:
    template <class TransferFunction> void Read(TransferFunction& transfer)
    {
        if (ConsumeResourceImageArray<T>(transfer))
            return;
        int32_t size = 0;
        transfer.Transfer(size, "size");
        if (ReadFailed(transfer))
            return;
        if (size < 0)
        {
            FailRead(transfer);
            return;
        }
        if constexpr (requires { transfer.GetReader(); })
        {
            if (!transfer.GetReader().CanRead(uint64_t(size) * StoredElementSize<T>()))
                return;
        }
        count = uint32_t(size);
        if (size == 0)
        {
            data.Reset(nullptr);
            return;
        }
        memory::Allocator* allocator = TransferAllocator(transfer);
        T* elements = allocator ? allocator->AllocateArray<T>(size_t(size), alignment) : nullptr;
        if (!elements)
        {
            count = 0;
            data.Reset(nullptr);
            FailRead(transfer);
            return;
        }
        data.Reset(elements);
        for (int32_t i = 0; i < size && !ReadFailed(transfer); ++i)
            TransferElement(transfer, elements[i]);
    }

    template <class TransferFunction> void TransferElement(TransferFunction& transfer, T& element)
    {
        if constexpr (IsOffsetPtr<T>::value)
        {
            OffsetPtrObjectField<typename T::ValueType> field{element, elementAlignment};
            transfer.Transfer(field, "data");
        }
        else
            transfer.Transfer(element, "data");
    }
};

// A counted array as a "vector" field.
template <class T> struct CountedArrayField
{
    uint32_t& count;
    OffsetPtr<T>& data;
    size_t alignment;
    bool alignAfter = false;
    size_t elementAlignment = 4;

    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        CountedArrayNode<T> node{count, data, alignment, elementAlignment};
        transfer.Transfer(node, "Array");
        if (alignAfter)
            transfer.Align();
    }
};

template <class TransferFunction, class T>
void TransferCountedArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name,
                          size_t alignment = alignof(T), bool alignAfter = false)
{
    CountedArrayField<T> field{count, data, alignment, alignAfter};
    transfer.Transfer(field, name);
    if (alignAfter)
        transfer.Align();
}

// A counted array of pointers, each to its own record of the given alignment.
template <class TransferFunction, class T>
void TransferCountedPointerArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<OffsetPtr<T>>& data,
                                 const char* name, size_t elementAlignment = alignof(T))
{
    CountedArrayField<OffsetPtr<T>> field{count, data, 4, false, elementAlignment};
    transfer.Transfer(field, name);
}

// A pointer to one object: read into in place, or into a new default object when null.
// Written as the object; a null pointer first gets a default object from the transfer's
// allocator (or, without one, a default object is written).
template <class T> struct OffsetPtrObjectField
{
    OffsetPtr<T>& pointer;
    size_t alignment;

    static const char* GetTypeString() { return "OffsetPtr"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
        {
            if (pointer.IsNull())
            {
                memory::Allocator* allocator = TransferAllocator(transfer);
                T* object = allocator ? allocator->Construct<T>(alignment) : nullptr;
                if (!object)
                {
                    FailRead(transfer);
                    return;
                }
                pointer.Reset(object);
            }
            transfer.Transfer(*pointer.Get(), "data");
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            // A null pointer gets a default object first, so the stream is complete.
            if (pointer.IsNull())
                if (memory::Allocator* allocator = TransferAllocator(transfer))
                    pointer.Reset(allocator->Construct<T>(alignment));
            if (T* object = pointer.Get())
                transfer.Transfer(*object, "data");
            else
            {
                T prototype{};
                transfer.Transfer(prototype, "data");
            }
        }
        else
        {
            T prototype{};
            transfer.Transfer(prototype, "data");
        }
    }
};

template <class TransferFunction, class T>
void TransferOffsetPtrObject(TransferFunction& transfer, OffsetPtr<T>& pointer, const char* name,
                             size_t alignment = alignof(T))
{
    OffsetPtrObjectField<T> field{pointer, alignment};
    transfer.Transfer(field, name);
}
} // namespace gaitrix

template <class T> struct IsArrayFieldNode<gaitrix::CountedArrayNode<T>> : std::true_type
{
    typedef typename gaitrix::ArrayElementPrototype<T>::Type Element;
};
