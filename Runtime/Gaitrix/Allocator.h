#pragma once
// The allocators through which every gaitrix structure gets its memory. The owner passes one in
// and so decides where the memory comes from: the engine's memory manager one block at a time
// (GaitrixAllocator), a caller's buffer (InPlaceAllocator), or a chain of large blocks freed in
// one go (ChainedAllocator, for constants and workspaces).
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace gaitrix
{
namespace memory
{
// The two operations are the whole interface; owners hold a concrete allocator and never delete
// one through this base, so its destructor is protected and adds no slot.
class Allocator
{
  public:
    // Null when the memory cannot be had. The alignment is a power of two.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

    // An array of count value-initialised elements; null for a count of 0 or when out of memory.
    template <class T> T* AllocateArray(size_t count, size_t alignment = alignof(T))
    {
        if (count == 0 || count > SIZE_MAX / sizeof(T))
            return nullptr;
        void* memory = Allocate(sizeof(T) * count, alignment < alignof(T) ? alignof(T) : alignment);
        if (!memory)
            return nullptr;
        T* elements = static_cast<T*>(memory);
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T();
        return elements;
    }
    template <class T> T* Construct(size_t alignment = alignof(T)) { return AllocateArray<T>(1, alignment); }
    // For the trivially destructible elements these structures hold.
    template <class T> void DeallocateArray(T* elements)
    {
        if (elements)
            Deallocate(elements);
    }

  protected:
    Allocator() = default;
    Allocator(const Allocator&) = default;
    Allocator& operator=(const Allocator&) = default;
    ~Allocator() = default;
};

// Byte counts of blocks that content sizes, for the checks before they are made: a product or a
// sum past 64 bits stands at the largest count rather than wrapping.
inline uint64_t BytesOf(uint64_t count, uint64_t size)
{
    return size != 0 && count > UINT64_MAX / size ? UINT64_MAX : count * size;
}
inline uint64_t AddBytes(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// One allocation of the memory manager per request, under the allocator's label.
class GaitrixAllocator final : public Allocator
{
  public:
    explicit GaitrixAllocator(MemoryLabel label) : m_Label(label) {}
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

  private:
    MemoryLabel m_Label;
};

// Carves allocations from a buffer the caller owns; never frees anything.
class InPlaceAllocator final : public Allocator
{
  public:
    InPlaceAllocator(void* buffer, size_t size)
        : m_Cursor(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size)
    {
    }
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

  private:
    uint8_t* m_Cursor;
    uint8_t* m_Start;
    size_t m_Size;
};

// Allocations carved from a chain of blocks of at least the block size, under the animation
// label; single allocations are never freed, Reset gives back every block at once.
class ChainedAllocator final : public Allocator
{
  public:
    explicit ChainedAllocator(size_t blockSize) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() { Reset(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    void Reset();
    // Makes room for length bytes before a series of allocations: the next block (the first
    // one, or one chained after the current) gets at least that much data. False when the
    // block could not be had.
    bool Reserve(size_t length);

    struct Block
    {
        Block* next;
        uint8_t* data;
        size_t capacity;
    };
    // The block header and the slack that aligns the data after it to 16. The header holds two
    // addresses and a size: 12 bytes where addresses take 32 bits, 24 where they take 64.
    static constexpr size_t kBlockOverhead = sizeof(Block) + 15;

    const Block* GetFirstBlock() const { return m_First; }
    const Block* GetCurrentBlock() const { return m_Current; }
    const uint8_t* GetCursor() const { return m_Cursor; }
    size_t GetBlockSize() const { return m_BlockSize; }

  private:
    Block* NewBlock(size_t capacity);

    Block* m_First = nullptr;
    Block* m_Current = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
};
} // namespace memory
} // namespace gaitrix
