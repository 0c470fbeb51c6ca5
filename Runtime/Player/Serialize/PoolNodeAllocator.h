#pragma once
// A standard-library allocator that serves single nodes of a node-based container (map, set)
// from a fixed-block pool, so that filling the container with thousands of entries does not
// go to the general allocator per entry. Requests that do not fit a block (several elements,
// or a node larger than the pool's blocks) go to the memory manager. Locked by the pool's
// owner, as the pool is.
#include <cstddef>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"

template <class T> class PoolNodeAllocator
{
  public:
    typedef T value_type;

    explicit PoolNodeAllocator(FixedBlockAllocator* pool) : m_Pool(pool) {}
    template <class U> PoolNodeAllocator(const PoolNodeAllocator<U>& other) : m_Pool(other.GetPool()) {}

    T* allocate(size_t count)
    {
        if (count == 1 && sizeof(T) <= m_Pool->GetBlockSize() && alignof(T) <= 8 &&
            m_Pool->GetBlockSize() % alignof(T) == 0)
            if (void* block = m_Pool->Allocate(sizeof(T)))
                return static_cast<T*>(block);
        return static_cast<T*>(MemoryAllocate(count * sizeof(T), alignof(T) < 16 ? 16 : alignof(T),
                                              m_Pool->GetLabel(), 0, __FILE__, __LINE__));
    }

    void deallocate(T* pointer, size_t count)
    {
        if (count == 1 && sizeof(T) <= m_Pool->GetBlockSize() && alignof(T) <= 8 &&
            m_Pool->GetBlockSize() % alignof(T) == 0)
            m_Pool->Deallocate(pointer);
        else
            MemoryFree(pointer, m_Pool->GetLabel());
    }

    FixedBlockAllocator* GetPool() const { return m_Pool; }
    template <class U> bool operator==(const PoolNodeAllocator<U>& other) const
    {
        return m_Pool == other.GetPool();
    }
    template <class U> bool operator!=(const PoolNodeAllocator<U>& other) const
    {
        return m_Pool != other.GetPool();
    }

  private:
    FixedBlockAllocator* m_Pool;
};

// The block size that holds one node of an ordered map or set of `Value` (a tree node: a
// colour word and three links ahead of the value).
template <class Value> constexpr uint32_t OrderedNodeBlockSize()
{
    struct Node
    {
        int colour;
        void* links[3];
        Value value;
    };
    return uint32_t(sizeof(Node));
}
