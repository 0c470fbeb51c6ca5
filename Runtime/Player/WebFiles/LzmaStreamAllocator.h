#pragma once
// The allocator the LZMA decoder of the web streams gets. An 8 MB dictionary (the size the
// packer writes) comes from one buffer shared by all streams while it is free, so that
// successive downloads do not each allocate 8 MB; every other request is a labelled
// allocation. The shared buffer is made on first use and freed by a runtime static at exit.
#include <lzma/LzmaDec.h>

#include <cstddef>

constexpr size_t kSharedLzmaDictionarySize = 0x800000;

ISzAlloc* GetWebStreamLzmaAllocator();

// Whether a stream holds the shared dictionary now.
bool IsSharedLzmaDictionaryBusy();
