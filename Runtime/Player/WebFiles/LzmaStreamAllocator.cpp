/*
 * Lends one retained dictionary buffer to one decoder at a time and serves other requests from the
 * ordinary allocator. AllocateForDecoder marks the buffer busy; FreeForDecoder recognises it by
 * its address and only clears the mark, both under the dictionary's mutex. A runtime static
 * creates and destroys the shared state.
 */
#include "Runtime/Player/WebFiles/LzmaStreamAllocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
struct SharedDictionary
{
    Mutex mutex; // guards both fields
    void* buffer = nullptr;
    bool busy = false;
};

SharedDictionary* s_Shared = nullptr;

void CreateSharedDictionary()
{
    s_Shared = new SharedDictionary();
}

void DestroySharedDictionary()
{
    if (!s_Shared)
        return;
    if (s_Shared->buffer)
        VANTU_FREE(kMemFile, s_Shared->buffer);
    delete s_Shared;
    s_Shared = nullptr;
}

void* const s_SharedStatic =
    RegisterRuntimeStaticObject(&s_Shared, &CreateSharedDictionary, &DestroySharedDictionary, 0);

void* AllocateForDecoder(void*, size_t size)
{
    if (size == kSharedLzmaDictionarySize && s_Shared)
    {
        MutexLock lock(s_Shared->mutex);
        if (!s_Shared->busy)
        {
            if (!s_Shared->buffer)
                s_Shared->buffer = MemoryAllocate(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory,
                                                  __FILE__, __LINE__);
            if (s_Shared->buffer)
            {
                s_Shared->busy = true;
                return s_Shared->buffer;
            }
        }
    }
    // Reached for other sizes, while another decoder holds the buffer, or when the buffer could
    // not be allocated; the result may be null.
    return MemoryAllocate(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FreeForDecoder(void*, void* address)
{
    if (!address)
        return;
    if (s_Shared)
    {
        MutexLock lock(s_Shared->mutex);
        if (address == s_Shared->buffer)
        {
            // The memory is kept for the next decoder; freeing it here would leave the buffer
            // pointer dangling.
            s_Shared->busy = false;
            return;
        }
    }
    VANTU_FREE(kMemFile, address);
}

ISzAlloc s_Allocator = {&AllocateForDecoder, &FreeForDecoder};
} // namespace

ISzAlloc* GetWebStreamLzmaAllocator()
{
    return &s_Allocator;
}

bool IsSharedLzmaDictionaryBusy()
{
    if (!s_Shared)
        return false;
    MutexLock lock(s_Shared->mutex);
    return s_Shared->busy;
}
