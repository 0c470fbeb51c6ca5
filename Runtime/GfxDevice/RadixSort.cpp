/*
 * Orders indices by their keys, one byte per pass from the lowest up. Each pass reads m_Ranks,
 * writes m_Ranks2 and swaps them, so the result ends in m_Ranks, where the next Sort picks it up.
 */
#include "Runtime/GfxDevice/RadixSort.h"

#include <utility>

RadixSort::RadixSort() : m_Ranks(kMemGfxDevice), m_Ranks2(kMemGfxDevice) {}

bool RadixSort::ResetRanks(uint32_t count)
{
    if (!m_Ranks.resize(count) || !m_Ranks2.resize(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        m_Ranks[i] = i;
    m_Count = count;
    return true;
}

bool RadixSort::IsSortedInCurrentOrder(const uint32_t* keys) const
{
    for (uint32_t i = 1; i < m_Count; ++i)
        if (keys[m_Ranks[i]] < keys[m_Ranks[i - 1]])
            return false;
    return true;
}

bool RadixSort::Sort(const uint32_t* keys, uint32_t count)
{
    // A different count starts from the identity order; the same count refines the last one.
    if (count != m_Count && !ResetRanks(count))
        return false;
    // Zero keys also end here, so keys[0] below is read only when there is one.
    if (IsSortedInCurrentOrder(keys))
        return true;

    // Byte counts do not depend on the order, so one scan serves all four passes.
    uint32_t histogram[4][256] = {};
    for (uint32_t i = 0; i < count; ++i)
        for (int pass = 0; pass < 4; ++pass)
            ++histogram[pass][(keys[i] >> (8 * pass)) & 0xFF];

    for (int pass = 0; pass < 4; ++pass)
    {
        const int shift = 8 * pass;
        // All keys share this byte: the pass would not move anything.
        if (histogram[pass][(keys[0] >> shift) & 0xFF] == count)
            continue;
        uint32_t offsets[256];
        uint32_t running = 0;
        for (int b = 0; b < 256; ++b)
        {
            // Start of each bucket: counts 2, 0, 3 give offsets 0, 2, 2.
            offsets[b] = running;
            running += histogram[pass][b];
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            // Walking the current order keeps equal bytes in it, which preserves the work of
            // earlier passes.
            const uint32_t index = m_Ranks[i];
            m_Ranks2[offsets[(keys[index] >> shift) & 0xFF]++] = index;
        }
        std::swap(m_Ranks, m_Ranks2);
    }
    return true;
}
