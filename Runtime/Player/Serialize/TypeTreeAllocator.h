#pragma once
// Standard-library allocator for type trees: nodes and their names are accounted under the
// TypeTree label.
#include <cstddef>
#include <limits>
#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"

template <class T> class TypeTreeAllocator
{
  public:
    typedef T value_type;

    TypeTreeAllocator() = default;
    template <class U> TypeTreeAllocator(const TypeTreeAllocator<U>&) {}

    T* allocate(size_t count)
    {
        // Like the engine's operator new: a failure is reported by the memory manager.
        return static_cast<T*>(MemoryAllocate(count * sizeof(T), alignof(T) < 16 ? 16 : alignof(T),
                                              kMemTypeTree, 0, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t) { MemoryFree(p, kMemTypeTree); }

    template <class U> bool operator==(const TypeTreeAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const TypeTreeAllocator<U>&) const { return false; }
};

typedef std::basic_string<char, std::char_traits<char>, TypeTreeAllocator<char>> TypeTreeString;
