#pragma once
// The allocator interface through which the animator hands memory to the structures it asks the
// animation code to build (animation sets, controller bindings), and its plain implementation
// under one memory label. Everything such a structure holds comes from the allocator it was made
// with and goes back to the same allocator.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace gaitrix
{
namespace memory
{
class IAllocator
{
  public:
    virtual ~IAllocator() = default;
    // Null when the memory cannot be had.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

    // An array of count value-initialised elements; null for a count of 0 or when out of memory.
    template <class T> T* AllocateArray(size_t count)
    {
        if (count == 0)
            return nullptr;
        void* memory = Allocate(sizeof(T) * count, alignof(T) < 16 ? 16 : alignof(T));
        if (!memory)
            return nullptr;
        T* elements = static_cast<T*>(memory);
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T();
        return elements;
    }
    // For the trivially destructible elements these structures hold.
    template <class T> void DeallocateArray(T* elements)
    {
        if (elements)
            Deallocate(elements);
    }
};

class GaitrixAllocator : public IAllocator
{
  public:
    explicit GaitrixAllocator(MemoryLabel label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        return MemoryAllocate(size, alignment, m_Label, 0, __FILE__, __LINE__);
    }
    void Deallocate(void* pointer) override
    {
        if (pointer)
            MemoryFree(pointer, m_Label);
    }

  private:
    MemoryLabel m_Label;
};
} // namespace memory
} // namespace gaitrix
