/*
 * Adds finished work, capped at the total, and publishes the weighted fraction.
 */
#include "Runtime/Core/Utilities/LoadProgress.h"

#include <algorithm>

void LoadProgress::Advance(float count)
{
    m_Done = std::min(m_Done + count, m_Total);
    // 4 of 8 at weight 0.5 gives 0.25; a zero total gives 1 whatever the weight, avoiding a
    // division by zero.
    if (m_Output)
        *m_Output = m_Total == 0 ? 1.0f : m_Done * m_Weight / m_Total;
}
