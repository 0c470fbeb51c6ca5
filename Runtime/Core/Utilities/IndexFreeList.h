#pragma once
// Hands out small integer IDs and takes them back for reuse. Index 0 is never handed out, so
// 0 can stand for "no ID". A released index is the next one handed out. Not locked.
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

class IndexFreeList
{
  public:
    IndexFreeList();

    // A free index (1, 2, 3... from a new list); 0 only when memory ran out.
    uint32_t Allocate();
    // Makes an index handed out by Allocate free again. Index 0 and indices never handed
    // out are refused with an error.
    void Release(uint32_t index);

  private:
    // A free slot holds the next free index; the slot at the array's size is fresh.
    dynamic_array<int32_t> m_Slots;
    uint32_t m_NextFree;
};
