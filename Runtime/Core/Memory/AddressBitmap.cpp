#include "Runtime/Core/Memory/AddressBitmap.h"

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
} // namespace

AddressBitmap::AddressBitmap(TableCalloc calloc, TableFree free) : m_Calloc(calloc), m_Free(free) {}

// Finds or creates the child table in `slot`, counting a new one in its parent; a table that
// cannot be allocated comes from `*spare` when there is one (counted when it was made).
template <typename Table>
Table* AddressBitmap::Child(Table*& slot, uintptr_t& parentCount, size_t& bookKeeping, Table** spare)
{
    if (!slot)
    {
        slot = static_cast<Table*>(m_Calloc(1, sizeof(Table)));
        if (slot)
            bookKeeping += sizeof(Table);
        else if (spare && *spare)
        {
            slot = *spare;
            *spare = nullptr;
        }
        if (!slot)
            return nullptr;
        ++parentCount;
    }
    return slot;
}

bool AddressBitmap::Set(const void* p, size_t& bookKeeping, Reserve* reserve)
{
    const uintptr_t a = uintptr_t(p);
    if (!InAddressSpace(a))
        return false;
    uintptr_t rootCount = 0;
    Level1* root = Child<Level1>(m_Root, rootCount, bookKeeping, nullptr);
    if (!root)
        return false;
    Level2* level2 =
        Child(root->tables[Level1Index(a)], root->count, bookKeeping, reserve ? &reserve->level2 : nullptr);
    if (!level2)
        return false;
    Level3* level3 = Child(level2->tables[Level2Index(a)], level2->count, bookKeeping,
                           reserve ? &reserve->level3 : nullptr);
    if (!level3)
        return false;
    Leaf* leafSlot =
        Child(level3->leaves[Level3Index(a)], level3->count, bookKeeping, reserve ? &reserve->leaf : nullptr);
    if (!leafSlot)
        return false;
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
    m_Free(leaf);
    return sizeof(Leaf);
}

bool AddressBitmap::Test(const void* p) const
{
    const uintptr_t a = uintptr_t(p);
    const Leaf* leaf = FindLeaf(a);
    return leaf && (leaf->bits[WordIndex(a)] & BitMask(a)) != 0;
}

bool AddressBitmap::TakeReserve(Reserve& reserve, size_t& bookKeeping)
{
    uintptr_t rootCount = 0;
    if (!Child<Level1>(m_Root, rootCount, bookKeeping, nullptr))
        return false;
    reserve = m_Spares;
    m_Spares = Reserve();
    Make(reserve.level2, bookKeeping);
    Make(reserve.level3, bookKeeping);
    Make(reserve.leaf, bookKeeping);
    if (reserve.level2 && reserve.level3 && reserve.leaf)
        return true;
    GiveBack(reserve);
    return false;
}

template <typename Table> void AddressBitmap::Make(Table*& spare, size_t& bookKeeping)
{
    if (spare)
        return;
    spare = static_cast<Table*>(m_Calloc(1, sizeof(Table)));
    if (spare)
        bookKeeping += sizeof(Table);
}

template <typename Table> size_t AddressBitmap::Keep(Table*& spare, Table*& table)
{
    if (!table)
        return 0;
    size_t freed = 0;
    if (spare)
    {
        m_Free(table);
        freed = sizeof(Table);
    }
    else
        spare = table;
    table = nullptr;
    return freed;
}

size_t AddressBitmap::GiveBack(Reserve& reserve)
{
    return Keep(m_Spares.level2, reserve.level2) + Keep(m_Spares.level3, reserve.level3) +
           Keep(m_Spares.leaf, reserve.leaf);
}

AddressBitmap::~AddressBitmap()
{
    m_Free(m_Spares.level2);
    m_Free(m_Spares.level3);
    m_Free(m_Spares.leaf);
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
                m_Free(leaf);
            m_Free(level3);
        }
        m_Free(level2);
    }
    m_Free(m_Root);
}
