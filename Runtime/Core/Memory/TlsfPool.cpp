#include "Runtime/Core/Memory/TlsfPool.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace TlsfPool;

namespace
{
// Layout, as byte offsets from the pool's start. A block is named by the offset of its
// header: [+0] previous physical block (valid only while that block is free; it overlaps the
// last word of the previous block's payload), [+4] size word, [+8] next free and [+12]
// previous free (free blocks only, the first 8 bytes of the payload). The payload starts at
// +8; the physical successor's header starts at payload + size - 4.
constexpr uint32_t kNullBlock = 0; // the header every empty list points at
constexpr uint32_t kFirstLevelBitmap = 16;
constexpr uint32_t kSecondLevelBitmaps = 20;
constexpr uint32_t kListHeads = kSecondLevelBitmaps + 4 * kFirstLevelCount;
constexpr uint32_t kFirstBlock = kControlSize - 4;
static_assert(kListHeads + 4 * kFirstLevelCount * kSecondLevelCount == kControlSize);

constexpr uint32_t kFreeBit = 1;
constexpr uint32_t kPrevFreeBit = 2;
constexpr uint32_t kSizeMask = ~uint32_t(3);
constexpr uint32_t kPayloadOffset = 8;
constexpr uint32_t kUsedOverhead = 4;
constexpr size_t kSplitThreshold = 16; // a remainder needs a header and a minimum payload
constexpr int kSmallBlockSize = 128;

inline int FindFirstSet(uint32_t word)
{
    return __builtin_ctz(word);
}
inline int FloorLog2(size_t size)
{
    return 63 - __builtin_clzll(uint64_t(size));
}

// Sizes below 128 share class 0 in steps of 4; above, the power of two and 32 subdivisions.
inline void Mapping(size_t size, int& first, int& second)
{
    if (size < size_t(kSmallBlockSize))
    {
        first = 0;
        second = int(size / 4);
        return;
    }
    const int high = FloorLog2(size);
    first = high - 6;
    second = int(size >> (high - 5)) - kSecondLevelCount;
}

// Rounds a request up so that any block of the list found is large enough.
inline void SearchMapping(size_t size, int& first, int& second)
{
    if (size >= 32)
        size += (size_t(1) << (FloorLog2(size) - 5)) - 1;
    Mapping(size, first, second);
}

class Pool
{
  public:
    explicit Pool(tlsf_pool pool) : m_Base(static_cast<char*>(pool)) {}

    uint32_t& Word(uint32_t offset) const { return *reinterpret_cast<uint32_t*>(m_Base + offset); }
    uint32_t& PrevPhys(uint32_t block) const { return Word(block); }
    uint32_t& SizeWord(uint32_t block) const { return Word(block + 4); }
    uint32_t& NextFree(uint32_t block) const { return Word(block + 8); }
    uint32_t& PrevFree(uint32_t block) const { return Word(block + 12); }
    uint32_t& FirstLevel() const { return Word(kFirstLevelBitmap); }
    uint32_t& SecondLevel(int first) const { return Word(kSecondLevelBitmaps + 4 * first); }
    uint32_t& Head(int first, int second) const
    {
        return Word(kListHeads + 4 * (first * kSecondLevelCount + second));
    }

    uint32_t Size(uint32_t block) const { return SizeWord(block) & kSizeMask; }
    void SetSize(uint32_t block, uint32_t size) const
    {
        SizeWord(block) = size | (SizeWord(block) & ~kSizeMask);
    }
    bool IsFree(uint32_t block) const { return SizeWord(block) & kFreeBit; }
    bool IsPrevFree(uint32_t block) const { return SizeWord(block) & kPrevFreeBit; }
    void SetFree(uint32_t block, bool on) const { SetBit(block, kFreeBit, on); }
    void SetPrevFree(uint32_t block, bool on) const { SetBit(block, kPrevFreeBit, on); }

    uint32_t Next(uint32_t block) const { return block + kUsedOverhead + Size(block); }
    void* Payload(uint32_t block) const { return m_Base + block + kPayloadOffset; }
    uint32_t FromPayload(const void* ptr) const
    {
        return uint32_t(static_cast<const char*>(ptr) - m_Base) - kPayloadOffset;
    }

    // The physical successor, with its previous-physical link pointed back at `block`.
    uint32_t LinkNext(uint32_t block) const
    {
        const uint32_t next = Next(block);
        PrevPhys(next) = block;
        return next;
    }
    void MarkFree(uint32_t block) const
    {
        SetPrevFree(LinkNext(block), true);
        SetFree(block, true);
    }
    void MarkUsed(uint32_t block) const
    {
        SetPrevFree(Next(block), false);
        SetFree(block, false);
    }

    void Insert(uint32_t block) const;
    void Remove(uint32_t block) const;
    uint32_t Search(int& first, int& second) const;
    uint32_t Split(uint32_t block, uint32_t size) const;
    uint32_t Absorb(uint32_t previous, uint32_t block) const;
    uint32_t MergePrevious(uint32_t block) const;
    uint32_t MergeNext(uint32_t block) const;
    void TrimFree(uint32_t block, uint32_t size) const;
    void TrimUsed(uint32_t block, uint32_t size) const;

  private:
    void SetBit(uint32_t block, uint32_t bit, bool on) const
    {
        if (on)
            SizeWord(block) |= bit;
        else
            SizeWord(block) &= ~bit;
    }
    void RemoveFromList(uint32_t block, int first, int second) const;

    char* m_Base;
};

// 0 for requests that cannot be served; else a multiple of 4, at least the minimum block.
uint32_t AdjustRequest(size_t size)
{
    if (size == 0 || size >= kMaxBlockSize)
        return 0;
    const size_t aligned = (size + 3) & ~size_t(3);
    return uint32_t(aligned < kMinBlockSize ? kMinBlockSize : aligned);
}

inline void Pool::Insert(uint32_t block) const
{
    int first = 0, second = 0;
    Mapping(Size(block), first, second);
    const uint32_t current = Head(first, second);
    NextFree(block) = current;
    PrevFree(block) = kNullBlock;
    PrevFree(current) = block;
    Head(first, second) = block;
    FirstLevel() |= 1u << first;
    SecondLevel(first) |= 1u << second;
}

inline void Pool::RemoveFromList(uint32_t block, int first, int second) const
{
    const uint32_t previous = PrevFree(block);
    const uint32_t next = NextFree(block);
    PrevFree(next) = previous;
    NextFree(previous) = next;
    if (Head(first, second) != block)
        return;
    Head(first, second) = next;
    if (next != kNullBlock)
        return;
    SecondLevel(first) &= ~(1u << second);
    if (SecondLevel(first) == 0)
        FirstLevel() &= ~(1u << first);
}

inline void Pool::Remove(uint32_t block) const
{
    int first = 0, second = 0;
    Mapping(Size(block), first, second);
    RemoveFromList(block, first, second);
}

// The head of the first non-empty list at or above (first, second), or the null block.
inline uint32_t Pool::Search(int& first, int& second) const
{
    if (first >= kFirstLevelCount)
        return kNullBlock;
    uint32_t secondMap = SecondLevel(first) & (~0u << second);
    if (secondMap == 0)
    {
        const uint32_t firstMap = FirstLevel() & (~0u << (first + 1));
        if (firstMap == 0)
            return kNullBlock;
        first = FindFirstSet(firstMap);
        secondMap = SecondLevel(first);
    }
    second = FindFirstSet(secondMap);
    return Head(first, second);
}

// Cuts `block` to `size` and answers the free remainder (not yet on a list).
inline uint32_t Pool::Split(uint32_t block, uint32_t size) const
{
    const uint32_t remainder = block + kUsedOverhead + size;
    const uint32_t remainderSize = Size(block) - size - kUsedOverhead;
    SetSize(remainder, remainderSize);
    SetSize(block, size);
    MarkFree(remainder);
    return remainder;
}

inline uint32_t Pool::Absorb(uint32_t previous, uint32_t block) const
{
    SetSize(previous, Size(previous) + Size(block) + kUsedOverhead);
    LinkNext(previous);
    return previous;
}

inline uint32_t Pool::MergePrevious(uint32_t block) const
{
    if (!IsPrevFree(block))
        return block;
    const uint32_t previous = PrevPhys(block);
    Remove(previous);
    return Absorb(previous, block);
}

inline uint32_t Pool::MergeNext(uint32_t block) const
{
    const uint32_t next = Next(block);
    if (!IsFree(next))
        return block;
    Remove(next);
    return Absorb(block, next);
}

// `block` is free and about to be used: give back what lies beyond `size`.
inline void Pool::TrimFree(uint32_t block, uint32_t size) const
{
    if (Size(block) < size + kSplitThreshold)
        return;
    const uint32_t remainder = Split(block, size);
    LinkNext(block);
    SetPrevFree(remainder, true);
    Insert(remainder);
}

// `block` is used: give back what lies beyond `size`, joined with a free successor.
inline void Pool::TrimUsed(uint32_t block, uint32_t size) const
{
    if (Size(block) < size + kSplitThreshold)
        return;
    uint32_t remainder = Split(block, size);
    SetPrevFree(remainder, false);
    remainder = MergeNext(remainder);
    Insert(remainder);
}

void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", unsigned(size),
           static_cast<void*>(static_cast<char*>(ptr) - kPayloadOffset));
}

struct IntegrityState
{
    Pool pool;
    bool previousFree;
    int status;
};

void IntegrityWalker(void* ptr, size_t size, int used, void* user)
{
    IntegrityState& state = *static_cast<IntegrityState*>(user);
    const uint32_t block = state.pool.FromPayload(ptr);
    if (state.pool.IsPrevFree(block) != state.previousFree)
        --state.status;
    if (size != state.pool.Size(block))
        --state.status;
    state.previousFree = state.pool.IsFree(block);
}

// Conditions on one list (first, second); answers minus the number that fail.
int CheckList(const Pool& pool, int first, int second)
{
    int status = 0;
    auto insist = [&status](bool condition) { status -= condition ? 0 : 1; };
    const bool firstBit = pool.FirstLevel() & (1u << first);
    const uint32_t secondList = pool.SecondLevel(first);
    const bool secondBit = secondList & (1u << second);
    uint32_t block = pool.Head(first, second);
    if (!firstBit)
        insist(!secondBit);
    if (!secondBit)
    {
        insist(block == kNullBlock);
        return status;
    }
    insist(secondList != 0);
    insist(block != kNullBlock);
    for (; block != kNullBlock; block = pool.NextFree(block))
    {
        insist(pool.IsFree(block));
        insist(!pool.IsPrevFree(block));
        insist(!pool.IsFree(pool.Next(block)));
        insist(pool.IsPrevFree(pool.Next(block)));
        insist(pool.Size(block) >= kMinBlockSize);
        int mappedFirst = 0, mappedSecond = 0;
        Mapping(pool.Size(block), mappedFirst, mappedSecond);
        insist(mappedFirst == first && mappedSecond == second);
    }
    return status;
}
} // namespace

void TlsfPool::MapInsert(size_t size, int& first, int& second)
{
    Mapping(size, first, second);
}

void TlsfPool::MapSearch(size_t size, int& first, int& second)
{
    SearchMapping(size, first, second);
}

tlsf_pool tlsf_create(void* memory, size_t bytes)
{
    const size_t usable = bytes >= kPoolOverhead ? (bytes - kPoolOverhead) & ~size_t(3) : 0;
    if (usable < kMinBlockSize || usable > kMaxBlockSize)
    {
        printf("tlsf_create: Pool size must be between %u and %u bytes.\n",
               unsigned(kPoolOverhead + kMinBlockSize), unsigned(kPoolOverhead + kMaxBlockSize));
        return nullptr;
    }
    if (!memory || (uintptr_t(memory) & 3) != 0)
        return nullptr;
    Pool pool(memory);
    memset(memory, 0, kControlSize); // clears both bitmap levels, points every link at the null block
    pool.SizeWord(kFirstBlock) = uint32_t(usable) | kFreeBit;
    pool.Insert(kFirstBlock);
    const uint32_t sentinel = pool.LinkNext(kFirstBlock);
    pool.SizeWord(sentinel) = kPrevFreeBit;
    return memory;
}

void tlsf_destroy(tlsf_pool) {}

void* tlsf_malloc(tlsf_pool handle, size_t size)
{
    const uint32_t request = AdjustRequest(size);
    if (request == 0)
        return nullptr;
    Pool pool(handle);
    int first = 0, second = 0;
    SearchMapping(request, first, second);
    const uint32_t block = pool.Search(first, second);
    if (block == kNullBlock)
        return nullptr;
    pool.Remove(block);
    pool.TrimFree(block, request);
    pool.MarkUsed(block);
    return pool.Payload(block);
}

void tlsf_free(tlsf_pool handle, void* ptr)
{
    if (!ptr)
        return;
    Pool pool(handle);
    uint32_t block = pool.FromPayload(ptr);
    pool.MarkFree(block);
    block = pool.MergePrevious(block);
    block = pool.MergeNext(block);
    pool.Insert(block);
}

void* tlsf_realloc(tlsf_pool handle, void* ptr, size_t size)
{
    if (ptr && size == 0)
    {
        tlsf_free(handle, ptr);
        return nullptr;
    }
    if (!ptr)
        return tlsf_malloc(handle, size);
    const uint32_t request = AdjustRequest(size);
    if (request == 0)
        return nullptr; // too large for any pool: the old block stays as it is
    Pool pool(handle);
    const uint32_t block = pool.FromPayload(ptr);
    const uint32_t next = pool.Next(block);
    const size_t current = pool.Size(block);
    const size_t combined = current + pool.Size(next) + kUsedOverhead;
    if (request > current && (!pool.IsFree(next) || request > combined))
    {
        void* moved = tlsf_malloc(handle, size);
        if (moved)
        {
            memcpy(moved, ptr, current < size ? current : size);
            tlsf_free(handle, ptr);
        }
        return moved;
    }
    if (request > current)
    {
        pool.MergeNext(block);
        pool.MarkUsed(block);
    }
    pool.TrimUsed(block, request);
    return ptr;
}

void tlsf_walk_heap(tlsf_pool handle, tlsf_walker walker, void* user)
{
    if (!walker)
        walker = DefaultWalker;
    Pool pool(handle);
    for (uint32_t block = kFirstBlock; pool.Size(block) != 0; block = pool.Next(block))
        walker(pool.Payload(block), pool.Size(block), !pool.IsFree(block), user);
}

int tlsf_check_heap(tlsf_pool handle)
{
    Pool pool(handle);
    IntegrityState state{pool, false, 0};
    tlsf_walk_heap(handle, IntegrityWalker, &state);
    int status = state.status;
    for (int first = 0; first < kFirstLevelCount; ++first)
        for (int second = 0; second < kSecondLevelCount; ++second)
            status += CheckList(pool, first, second);
    return status;
}
