#include "Runtime/Core/Memory/AddressBitmap.h"

#include "Runtime/Core/Memory/LowLevelAllocator.h"

namespace
{
constexpr int kAddressBits = 47;

inline size_t Level1Index(uintptr_t a)
{
    return (a >> 32) & ((1u << 15) - 1);
}
inline size_t Level2Index(uintptr_t a)
{
    return (a >> 18) & ((1u << 14) - 1);
}
inline size_t Level3Index(uintptr_t a)
{
    return (a >> 13) & 31;
}
inline size_t WordIndex(uintptr_t a)
{
    return (a >> 9) & 15;
}
inline uint32_t BitMask(uintptr_t a)
{
    return 1u << ((a >> 4) & 31);
}

inline bool InAddressSpace(uintptr_t a)
{
    return (a >> kAddressBits) == 0;
}

// Finds or creates the child table in `slot`, counting a new one in its parent.
template <typename Table> Table* Child(Table*& slot, uintptr_t& parentCount, size_t& bookKeeping)
{
    if (!slot)
    {
        slot = static_cast<Table*>(LowLevelAllocator::Calloc(1, sizeof(Table)));
        if (!slot)
            return nullptr;
        bookKeeping += sizeof(Table);
        ++parentCount;
    }
    return slot;
}
} // namespace

bool AddressBitmap::Set(const void* p, size_t& bookKeeping)
{
    const uintptr_t a = uintptr_t(p);
    if (!InAddressSpace(a))
        return false;
    uintptr_t rootCount = 0;
    Level1* root = Child(m_Root, rootCount, bookKeeping);
    if (!root)
        return false;
    Level2* level2 = Child(root->tables[Level1Index(a)], root->count, bookKeeping);
    if (!level2)
        return false;
    Level3* level3 = Child(level2->tables[Level2Index(a)], level2->count, bookKeeping);
    if (!level3)
        return false;
    Leaf*& leafSlot = level3->leaves[Level3Index(a)];
    if (!leafSlot)
    {
        leafSlot = static_cast<Leaf*>(LowLevelAllocator::Calloc(1, sizeof(Leaf)));
        if (!leafSlot)
            return false;
        bookKeeping += sizeof(Leaf);
        ++level3->count;
    }
    uint32_t& word = leafSlot->bits[WordIndex(a)];
    if (!(word & BitMask(a)))
    {
        word |= BitMask(a);
        ++leafSlot->count;
    }
    return true;
}

AddressBitmap::Leaf* AddressBitmap::FindLeaf(uintptr_t a) const
{
    if (!m_Root || !InAddressSpace(a))
        return nullptr;
    const Level2* level2 = m_Root->tables[Level1Index(a)];
    if (!level2)
        return nullptr;
    const Level3* level3 = level2->tables[Level2Index(a)];
    return level3 ? level3->leaves[Level3Index(a)] : nullptr;
}

size_t AddressBitmap::Clear(const void* p)
{
    const uintptr_t a = uintptr_t(p);
    Leaf* leaf = FindLeaf(a);
    if (!leaf || !(leaf->bits[WordIndex(a)] & BitMask(a)))
        return 0;
    leaf->bits[WordIndex(a)] &= ~BitMask(a);
    if (--leaf->count != 0)
        return 0;
    Level3* level3 = m_Root->tables[Level1Index(a)]->tables[Level2Index(a)];
    level3->leaves[Level3Index(a)] = nullptr;
    --level3->count;
    LowLevelAllocator::Free(leaf);
    return sizeof(Leaf);
}

bool AddressBitmap::Test(const void* p) const
{
    const uintptr_t a = uintptr_t(p);
    const Leaf* leaf = FindLeaf(a);
    return leaf && (leaf->bits[WordIndex(a)] & BitMask(a)) != 0;
}

AddressBitmap::~AddressBitmap()
{
    if (!m_Root)
        return;
    for (Level2* level2 : m_Root->tables)
    {
        if (!level2)
            continue;
        for (Level3* level3 : level2->tables)
        {
            if (!level3)
                continue;
            for (Leaf* leaf : level3->leaves)
                LowLevelAllocator::Free(leaf);
            LowLevelAllocator::Free(level3);
        }
        LowLevelAllocator::Free(level2);
    }
    LowLevelAllocator::Free(m_Root);
}
