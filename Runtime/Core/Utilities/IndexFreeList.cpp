#include "Runtime/Core/Utilities/IndexFreeList.h"

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

IndexFreeList::IndexFreeList() : m_Slots(kMemDynamicArray), m_NextFree(1)
{
    m_Slots.push_back(2);
}

uint32_t IndexFreeList::Allocate()
{
    uint32_t index = m_NextFree;
    if (index > m_Slots.size()) // only when the first slot could not be had
        return 0;
    if (index == m_Slots.size() && !m_Slots.push_back(int32_t(index + 1)))
        return 0;
    m_NextFree = uint32_t(m_Slots[index]);
    return index;
}

void IndexFreeList::Release(uint32_t index)
{
    // Writing outside the array would corrupt memory; a bad index is a caller's bug.
    if (index == 0 || index >= m_Slots.size())
    {
        ErrorString(FormatString("IndexFreeList: cannot release index %u", index).c_str());
        return;
    }
    m_Slots[index] = int32_t(m_NextFree);
    m_NextFree = index;
}
