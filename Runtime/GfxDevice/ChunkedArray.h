#pragma once
// Growable array of 32-bit values kept as a chain of chunks (the first 4096 bytes, each next
// one twice as large), so that appending never moves what is already stored.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

class ChunkedArray
{
  public:
    ChunkedArray();
    ~ChunkedArray();
    ChunkedArray(const ChunkedArray&) = delete;
    ChunkedArray& operator=(const ChunkedArray&) = delete;

    // False when memory could not be had; the value is then not stored.
    bool Append(uint32_t value);
    size_t GetSize() const { return m_Size; }
    // Copies everything into one contiguous block owned by the array (replacing an earlier
    // one) and returns it; null when the array is empty or memory could not be had.
    const uint32_t* Collapse();
    void Clear();

  private:
    struct Chunk
    {
        uint32_t* data;
        size_t capacity;
        size_t size;
    };

    dynamic_array<Chunk> m_Chunks;
    uint32_t* m_Collapsed = nullptr;
    size_t m_Size = 0;
};
