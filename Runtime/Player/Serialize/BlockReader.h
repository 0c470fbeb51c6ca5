#pragma once
// The cursor every serialized read goes through: it holds one block of a source at a time and
// copies 1, 2, 4 and 8 bytes inline while they lie inside that block; only block crossings,
// bulk reads and range checks call out. It is a value embedded in the binary read transfer.
//
// Reads are limited to the range given to Begin and to the source's length. The first read
// outside them is reported as a corrupted file and marks the reader out of bounds: from then
// on every slow-path read yields zero bytes and Seek no longer moves, until InitRead.
#include <cstdint>
#include <cstring>

#include "Runtime/Player/Serialize/CacheReaderBase.h"
#include "Runtime/Player/Serialize/ResourceImage.h"

class BlockReader
{
  public:
    BlockReader() { InitRead(); }
    // Callers call End first; the destructor releases nothing.
    ~BlockReader() = default;

    void InitRead();
    // Reads [position, position + size) of the source, starting at position.
    void Begin(CacheReaderBase& source, uint32_t position, uint32_t size);
    // Releases the block held; the position reached.
    uint32_t End();

    void Read1(void* out) { ReadInline<1>(out); }
    void Read2(void* out) { ReadInline<2>(out); }
    void Read4(void* out) { ReadInline<4>(out); }
    void Read8(void* out) { ReadInline<8>(out); }
    // Slow path: any size, across block boundaries.
    void Read(void* buffer, uint32_t size);
    // Any size; whole blocks are read straight from the source into the buffer.
    void ReadBulk(void* buffer, uint32_t size);
    void Skip(uint32_t size);
    // To the next multiple of 4 of the source's position.
    void Align();
    void Seek(uint64_t position);

    // Reports and marks the reader out of bounds when [position, position + size) leaves the
    // source or the range. No effect once marked.
    void CheckReadRange(uint64_t position, uint64_t size);
    // CheckReadRange from the current position: whether size more bytes may be read. Counts
    // and lengths read from a file are checked with it before anything is allocated for them.
    bool CanRead(uint64_t size)
    {
        CheckReadRange(GetPosition(), size);
        return !m_OutOfBounds;
    }

    uint64_t GetPosition() const
    {
        return uint64_t(m_Current - m_BlockBegin) + uint64_t(uint32_t(m_BlockIndex)) * m_BlockSize;
    }
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // What is left of the object's range from the current position.
    uint64_t GetBytesLeft() const
    {
        const uint64_t position = GetPosition();
        return position < m_RangeEnd ? m_RangeEnd - position : 0;
    }
    CacheReaderBase* GetSource() const { return m_Source; }

    // Resource images of the file being read, in the order .resG, .res, .resS; not owned.
    void SetResourceImages(ResourceImage* const images[kResourceImageCount]);
    ResourceImage* GetResourceImage(int slot) const { return m_Images[slot]; }
    // The image the next bulk-data field refers to; null for none.
    void SetActiveResourceImage(ResourceImage* image) { m_ActiveImage = image; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveImage; }
    // Points into the active image; null, reported, without one or when the range does not
    // lie inside it.
    const uint8_t* GetResourceImageData(uint32_t offset, uint32_t size);
    void FillStreamedDataRef(uint32_t offset, uint32_t size, StreamedDataRef& out) const;

  private:
    template <uint32_t N> void ReadInline(void* out)
    {
        // current may lie past the block after a bulk read: then the slow path re-seeks.
        if (m_Current <= m_BlockEnd && uint32_t(m_BlockEnd - m_Current) >= N)
        {
            memcpy(out, m_Current, N);
            m_Current += N;
        }
        else
        {
            Read(out, N);
        }
    }
    void AcquireBlockOf(uint64_t position);
    void ZeroFill(void* buffer, uint32_t size) { memset(buffer, 0, size); }

    uint8_t* m_Current;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    CacheReaderBase* m_Source;
    int32_t m_BlockIndex;
    uint32_t m_BlockSize;
    // 64-bit so that a position plus a size read from a file cannot wrap.
    uint64_t m_RangeBegin;
    uint64_t m_RangeEnd;
    bool m_OutOfBounds;
    ResourceImage* m_ActiveImage;
    ResourceImage* m_Images[kResourceImageCount];
};
