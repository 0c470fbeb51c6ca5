// The engine-wide global operators: every C++ allocation in the process goes through the
// memory manager under the "NewDelete" label. They report failure and return null; they
// never throw.
#include <new>
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
inline void* NewImpl(size_t size, size_t alignment, const char* site)
{
    if (size == 0)
        size = 4;
    return MemoryAllocate(size, alignment, kMemNewDelete, 0, site, 0);
}
} // namespace

void* operator new(size_t size)
{
    return NewImpl(size, 16, "Overloaded New");
}
void* operator new[](size_t size)
{
    return NewImpl(size, 16, "Overloaded New[]");
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewImpl(size, 16, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewImpl(size, 16, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t al)
{
    return NewImpl(size, size_t(al), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t al)
{
    return NewImpl(size, size_t(al), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return NewImpl(size, size_t(al), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    return NewImpl(size, size_t(al), "Overloaded New[]");
}

void operator delete(void* p) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete[](void* p) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete(void* p, size_t) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete[](void* p, size_t) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    MemoryFree(p, kMemNewDelete);
}
