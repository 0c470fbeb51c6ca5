/*
 * Passes container requests to MemoryAllocate and MemoryFree under the compile-time Label; the
 * object holds no state, so a block allocated through one instance can be released through another
 * with the same Label.
 */
#pragma once
// Standard-library allocator whose memory is accounted under one memory label. Carries the
// full classic allocator interface, which the sparsehash containers still use.
#include <cstddef>
#include <limits>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"

template <class T, MemoryLabel Label> class LabelledAllocator
{
  public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    // Needed explicitly: Label is a non-type parameter, so std::allocator_traits cannot derive the
    // rebound type itself.
    template <class U> struct rebind
    {
        typedef LabelledAllocator<U, Label> other;
    };

    LabelledAllocator() = default;
    template <class U> LabelledAllocator(const LabelledAllocator<U, Label>&) {}

    pointer allocate(size_type count)
    {
        // Alignment is at least 16: an alignof of 4 becomes 16, one of 32 stays. Options of 0
        // leave the out-of-memory report on.
        return static_cast<pointer>(MemoryAllocate(count * sizeof(T), alignof(T) < 16 ? 16 : alignof(T),
                                                   Label, 0, __FILE__, __LINE__));
    }
    void deallocate(pointer p, size_type) { MemoryFree(p, Label); }
    size_type max_size() const { return std::numeric_limits<size_type>::max() / sizeof(T); }
    pointer address(reference value) const { return &value; }
    const_pointer address(const_reference value) const { return &value; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        // The cast is std::forward spelled out, keeping rvalues movable.
        new (p) U(static_cast<Args&&>(args)...);
    }
    template <class U> void destroy(U* p) { p->~U(); }

    template <class U> bool operator==(const LabelledAllocator<U, Label>&) const { return true; }
    template <class U> bool operator!=(const LabelledAllocator<U, Label>&) const { return false; }
};
