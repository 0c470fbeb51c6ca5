#pragma once
// One bit per 16-byte granule of the user address space (47 bits), set for every pointer the
// default heap handed out, so that ownership is answered without touching the block. Four
// levels of tables: bits 46..32, 31..18, 17..13, and 8 KB leaves (16 words indexed by bits
// 12..9, the bit chosen by bits 8..4, plus a count of set bits). Tables come zero-filled from
// the low-level allocator; leaves go when their count drops to 0, upper tables stay until the
// bitmap is destroyed. Not thread-safe: the owner locks.
#include <cstddef>
#include <cstdint>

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

    AddressBitmap() = default;
    ~AddressBitmap();
    AddressBitmap(const AddressBitmap&) = delete;
    AddressBitmap& operator=(const AddressBitmap&) = delete;

    // Sets the bit of `p`, creating missing tables; adds the bytes of the tables created to
    // `bookKeeping`. False when a table cannot be had or `p` lies outside the address space.
    bool Set(const void* p, size_t& bookKeeping);
    // Clears the bit of `p`; answers the bytes of the leaf that went with it, if one did.
    size_t Clear(const void* p);
    bool Test(const void* p) const;

  private:
    Leaf* FindLeaf(uintptr_t address) const;

    Level1* m_Root = nullptr;
};
