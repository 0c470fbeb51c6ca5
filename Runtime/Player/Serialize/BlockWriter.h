#pragma once
// The cursor every serialized write goes through: it holds the block of the sink that takes
// the next byte, and stores 1, 2, 4 and 8 bytes inline while they fit strictly inside it. A
// write that would fill the block exactly takes the slow path, so the block of the next byte
// is always the one held.
#include <cstdint>
#include <cstring>

#include "Runtime/Player/Serialize/CacheWriterBase.h"

class BlockWriter
{
  public:
    // Holds block 0 of the sink.
    void Begin(CacheWriterBase& sink);
    // Releases the block and finishes the sink at the position reached; false when the sink
    // could not keep the bytes or a block could not be had while writing.
    bool End();

    void Write1(const void* data) { WriteInline<1>(data); }
    void Write2(const void* data) { WriteInline<2>(data); }
    void Write4(const void* data) { WriteInline<4>(data); }
    void Write8(const void* data) { WriteInline<8>(data); }
    // Slow path: at most one block size.
    void Write(const void* data, uint32_t size);
    void WriteBulk(const void* data, uint32_t size);
    // Zero bytes up to the next multiple of 4.
    void Align();
    uint32_t GetPosition() const
    {
        return uint32_t(m_Current - m_BlockBegin) + uint32_t(m_BlockIndex) * m_BlockSize;
    }
    void Seek(uint32_t position);

  private:
    template <uint32_t N> void WriteInline(const void* data)
    {
        if (uint32_t(m_BlockEnd - m_Current) > N)
        {
            memcpy(m_Current, data, N);
            m_Current += N;
        }
        else
        {
            Write(data, N);
        }
    }

    uint8_t* m_Current = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int32_t m_BlockIndex = -1;
    uint32_t m_BlockSize = 1;
    CacheWriterBase* m_Sink = nullptr;
    // A block the sink could not give: bytes written to it are lost and End fails.
    bool m_Failed = false;
};
