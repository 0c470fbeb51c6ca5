#pragma once
// The engine's main heap: system-heap blocks with the shared block header, and an address
// bitmap that answers ownership without touching the block. Thread-safe: a mutex guards the
// accounting and the bitmap; calls into the system heap happen outside it.
#include "Runtime/Core/Memory/AddressBitmap.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

template <class LLAlloc> class VantuDefaultAllocator : public BaseAllocator
{
  public:
    explicit VantuDefaultAllocator(const char* name);

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    // By 16-byte granule: an address in the granule of a returned pointer counts as contained.
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) const override;
    void* GetAllocationHeader(void* p) override { return p; }

  private:
    // Both run under the mutex.
    bool RegisterBlock(const void* p, size_t size, AddressBitmap::Reserve* reserve = nullptr);
    void UnregisterBlock(const void* p, size_t size);

    AddressBitmap m_Bitmap;
    Mutex m_Mutex;
};

extern template class VantuDefaultAllocator<LowLevelAllocator>;
