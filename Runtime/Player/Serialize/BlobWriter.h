#pragma once
// Writes an in-memory object graph as a blob: one contiguous, relocatable block in which every
// pointer (OffsetPtr) holds the distance from the pointer field to its target. The root object
// opens the first block at position 0; each non-null pointer's target is appended at the end
// of the output (aligned for its type) and transferred there, so a blob is laid out depth
// first. Plain values are written in place, byte-swapped when the options ask for it; bytes
// skipped for alignment stay zero. The caller copies the finished bytes into one allocation.
//
// Types take part through a member `template <class T> void Transfer(T& transfer)` that calls
// `transfer.Transfer(field, "name")` for each field in declaration order. One writer per
// thread; the output array belongs to the caller.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/OffsetPtr.h"

// Target platforms whose pointers are 8 bytes wide.
bool IsWidePointerPlatform(int32_t targetPlatform);

struct BlobBlock
{
    uint32_t position; // of the block in the output
    uint32_t cursor;   // bytes of the block filled so far
    const void* source;
    uint32_t size;
};

// Where a pointer field went: all three 0xfffff for a null pointer.
struct BlobLink
{
    static constexpr uint32_t kNull = 0xfffff;
    uint32_t fieldPosition = kNull;
    uint32_t targetPosition = kNull;
    uint32_t outputSize = kNull;
};

class BlobWriter
{
  public:
    static constexpr uint32_t kSwapEndianess = 0x200;
    static constexpr int32_t kRunningPlatform = -2;

    explicit BlobWriter(dynamic_array<uint8_t>& output, uint32_t options = 0,
                        int32_t targetPlatform = kRunningPlatform);

    // Opens a block of size bytes (zero) for the source at the end of the output, aligned.
    void PushBlock(uint32_t size, const void* source, uint32_t alignment);
    void PopBlock() { m_Blocks.pop_back(); }
    // Writes the distance of the top block's next pointer field to where its target will go.
    void WriteOffsetField(bool nonNull, BlobLink* link, uint32_t alignment);
    // Stores one offset at an output position (8 bytes with wide offsets, else 4).
    void WriteWord(uint32_t position, uint32_t low, uint32_t high);
    bool IsRunningPlatform() const { return m_TargetPlatform == kRunningPlatform; }

    // Rounds the top block's cursor up so that position + cursor is a multiple of alignment.
    void AlignCursor(uint32_t alignment);

    template <class T> void Transfer(T& data, const char* name)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            TransferValue(data);
        else if constexpr (IsOffsetPtr<T>::value)
            TransferOffsetPtr(data);
        else
            TransferStruct(data);
    }

    bool IsPushPending() const { return m_PushPending; }
    bool HasWideOffsets() const { return m_WideOffsets; }
    bool IsSwapping() const { return m_Swap; }
    const BlobBlock& GetTopBlock() const { return m_Blocks.back(); }
    size_t GetBlockDepth() const { return m_Blocks.size(); }

  private:
    template <class T> void TransferValue(T& value)
    {
        const bool opens = m_PushPending;
        if (opens)
            PushBlock(sizeof(T), &value, alignof(T));
        AlignCursor(alignof(T));
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        if (m_Swap)
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        BlobBlock& top = m_Blocks.back();
        memcpy(m_Output.data() + top.position + top.cursor, bytes, sizeof(T));
        top.cursor += sizeof(T);
        if (opens)
            PopBlock();
    }

    template <class T> void TransferStruct(T& data)
    {
        const bool opens = m_PushPending;
        if (opens)
            PushBlock(sizeof(T), &data, alignof(T));
        else
            AlignCursor(alignof(T));
        const uint32_t start = m_Blocks.back().cursor;
        data.Transfer(*this);
        // The tail padding belongs to the value, as in memory.
        m_Blocks.back().cursor = start + uint32_t(sizeof(T));
        if (opens)
            PopBlock();
    }

    template <class T> void TransferOffsetPtr(T& pointer)
    {
        typedef typename T::ValueType Target;
        const bool opens = m_PushPending;
        if (opens)
            PushBlock(sizeof(T), &pointer, alignof(T));
        AlignCursor(alignof(T));
        Target* target = pointer.Get();
        WriteOffsetField(target != nullptr, nullptr, alignof(Target));
        if (target)
            Transfer(*target, "data");
        if (opens)
            PopBlock();
    }

    uint32_t AlignedOutputSize(uint32_t alignment) const;

    uint32_t m_Options;
    dynamic_array<uint8_t>& m_Output;
    int32_t m_TargetPlatform;
    bool m_PushPending = true;
    bool m_WideOffsets;
    bool m_Swap;
    std::vector<BlobBlock> m_Blocks;
};
