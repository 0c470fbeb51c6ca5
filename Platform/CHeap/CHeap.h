#pragma once
// C-heap stand-in: hands out C library heap blocks and answers the size of a block the way
// the phone's heap does, with 0 for any address it did not hand out (a foreign pointer, a
// block it already took back, an address inside a block). glibc's own size query would
// crash on such addresses, so this layer remembers its live blocks in a registry of its own.
//
// Contract:
// - CHeapAllocate(size, alignment): a block of at least `size` bytes (at least 1), aligned to
//   `alignment` (a power of two; 16 or less means the C library's own 16); null on failure.
// - CHeapReallocate(ptr, size, alignment): resizes a block of this heap (null ptr allocates),
//   keeping its contents; null on failure with the old block untouched. Null as well for a
//   pointer this heap does not own, which is left alone.
// - CHeapFree(ptr): returns a block of this heap; null and foreign pointers are ignored
//   (the answer says which happened).
// - CHeapBlockSize(ptr): the usable size of a live block of this heap, 0 for anything else.
// All four are thread-safe and never allocate through operator new.
#include <cstddef>

void* CHeapAllocate(size_t size, size_t alignment);
void* CHeapReallocate(void* ptr, size_t size, size_t alignment);
bool CHeapFree(void* ptr);
size_t CHeapBlockSize(const void* ptr);
