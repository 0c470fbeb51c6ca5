#pragma once
// Stable ascending LSD radix sort of 32-bit keys (four passes of 8 bits) that yields ranks
// (indices into the key array) rather than moving the keys. Successive sorts with the same
// count refine the previous order, so sorting by the least significant key first and the
// most significant last gives a lexicographic order. Linear time.
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

class RadixSort
{
  public:
    RadixSort();

    // False when the working memory cannot be had; the ranks are then unspecified.
    bool Sort(const uint32_t* keys, uint32_t count);
    // keys[GetRanks()[0]] is the smallest key.
    const uint32_t* GetRanks() const { return m_Ranks.data(); }

  private:
    bool ResetRanks(uint32_t count);
    bool IsSortedInCurrentOrder(const uint32_t* keys) const;

    dynamic_array<uint32_t> m_Ranks;
    dynamic_array<uint32_t> m_Ranks2;
    uint32_t m_Count = 0;
};
