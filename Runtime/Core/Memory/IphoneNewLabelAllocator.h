#pragma once
// The allocator behind operator new: plain C-heap blocks with no header and no statistics
// (they stay zero). Ownership is the C heap's own size query: a block is ours when its size
// is non-zero. Thread safety is the C heap's.
#include "Runtime/Core/Memory/BaseAllocator.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
  public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override { return MallocSize(p) != 0; }
    size_t GetPtrSize(const void* p) const override { return MallocSize(p); }

    // The C heap's size of the block; 0 for memory it did not hand out.
    virtual size_t MallocSize(const void* p) const;
};
