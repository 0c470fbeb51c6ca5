#pragma once
// An allocator for the animator block tests that counts live blocks and calls and can be told
// to fail from a given call on, and adds up the bytes asked for.
#include <cstdlib>
#include <set>

#include "Runtime/Gaitrix/Allocator.h"

struct CountingAllocator final : gaitrix::memory::Allocator
{
    std::set<void*> live;
    int calls = 0;
    int failFrom = -1; // the call number from which every allocation fails; -1 never
    uint64_t bytes = 0; // the sizes asked for, added up

    void* Allocate(size_t size, size_t alignment) override
    {
        const int call = calls++;
        if (failFrom >= 0 && call >= failFrom)
            return nullptr;
        bytes += size;
        if (alignment < sizeof(void*))
            alignment = sizeof(void*);
        size = (size + alignment - 1) / alignment * alignment;
        void* block = std::aligned_alloc(alignment, size ? size : alignment);
        live.insert(block);
        return block;
    }
    void Deallocate(void* pointer) override
    {
        if (live.erase(pointer))
            std::free(pointer);
        else
            ADD_FAILURE() << "freed a block that is not live";
    }
    ~CountingAllocator()
    {
        for (void* block : live)
            std::free(block);
    }
};
