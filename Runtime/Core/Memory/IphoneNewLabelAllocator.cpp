#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include "Platform/CHeap/CHeap.h"

// The C heap's blocks are 16-byte aligned, which is the manager's minimum; larger alignments
// (aligned operator new) are passed on so that they hold too.
void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    return CHeapAllocate(size, size_t(alignment));
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, int alignment)
{
    return CHeapReallocate(p, size, size_t(alignment));
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    CHeapFree(p);
}

size_t IphoneNewLabelAllocator::MallocSize(const void* p) const
{
    return CHeapBlockSize(p);
}
