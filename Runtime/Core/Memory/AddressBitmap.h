#pragma once
// One bit per 16-byte granule of the user address space (47 bits), set for every pointer the
// default heap handed out, so that ownership is answered without touching the block. Four
// levels of tables: bits 46..32, 31..18, 17..13, and 8 KB leaves (16 words indexed by bits
// 12..9, the bit chosen by bits 8..4, plus a count of set bits). Tables come zero-filled from
// the low-level allocator; leaves go when their count drops to 0, upper tables stay until the
// bitmap is destroyed. Not thread-safe: the owner locks.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/LowLevelAllocator.h"

class AddressBitmap
{
  public:
    struct Leaf
    {
        uint32_t bits[16];
        uint32_t count;
    };
    struct Level3
    {
        Leaf* leaves[32];
        uintptr_t count;
    };
    struct Level2
    {
        Level3* tables[1 << 14];
        uintptr_t count;
    };
    struct Level1
    {
        Level2* tables[1 << 15];
        uintptr_t count;
    };

    using TableCalloc = void* (*)(size_t count, size_t size);
    using TableFree = void (*)(void* p);

    // Tables held back so that one Set cannot fail for want of memory. A reallocation needs
    // it: once the system heap has moved the block, the old one is gone, and the new address
    // must be marked whatever the heap has left.
    struct Reserve
    {
        Level2* level2 = nullptr;
        Level3* level3 = nullptr;
        Leaf* leaf = nullptr;
    };

    // The tables come from `calloc` (zero-filled) and go back through `free`.
    explicit AddressBitmap(TableCalloc calloc = &LowLevelAllocator::Calloc,
                           TableFree free = &LowLevelAllocator::Free);
    ~AddressBitmap();
    AddressBitmap(const AddressBitmap&) = delete;
    AddressBitmap& operator=(const AddressBitmap&) = delete;

    // Sets the bit of `p`, creating missing tables; adds the bytes of the tables created to
    // `bookKeeping`. False when a table cannot be had or `p` lies outside the address space.
    // A table that cannot be allocated is taken from `reserve` when one is given.
    bool Set(const void* p, size_t& bookKeeping, Reserve* reserve = nullptr);
    // Clears the bit of `p`; answers the bytes of the leaf that went with it, if one did.
    size_t Clear(const void* p);
    bool Test(const void* p) const;

    // Fills `reserve` with one table of each level below the root, from the spares kept or
    // newly allocated, and creates the root if it is missing; the bytes of the tables created
    // are added to `bookKeeping`. False, with nothing held, when a table cannot be had.
    bool TakeReserve(Reserve& reserve, size_t& bookKeeping);
    // Keeps the tables `reserve` still holds as spares for the next reservation; answers the
    // bytes of those freed because a spare of their level was already kept.
    size_t GiveBack(Reserve& reserve);

  private:
    Leaf* FindLeaf(uintptr_t address) const;
    template <typename Table>
    Table* Child(Table*& slot, uintptr_t& parentCount, size_t& bookKeeping, Table** spare);
    template <typename Table> void Make(Table*& spare, size_t& bookKeeping);
    template <typename Table> size_t Keep(Table*& spare, Table*& table);

    TableCalloc m_Calloc;
    TableFree m_Free;
    Level1* m_Root = nullptr;
    Reserve m_Spares;
};
