/*
 * Copies serialized bytes into a sink one block at a time, with Seek as the one place that swaps
 * the held block. Write copies up to the block's end and seeks on, WriteBulk splits large data
 * into block-sized Writes, and a failed acquire leaves null pointers that later writes detect.
 * Begin must come first, and End last.
 */
#include "Runtime/Player/Serialize/BlockWriter.h"

#include <algorithm>

void BlockWriter::Begin(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_BlockSize = std::max<uint32_t>(sink.GetBlockSize(), 1);
    m_Failed = false;
    m_BlockIndex = 0;
    m_Sink->AcquireBlock(0, m_BlockBegin, m_BlockEnd);
    if (!m_BlockBegin)
    {
        m_Failed = true;
        m_BlockEnd = nullptr;
    }
    m_Current = m_BlockBegin;
}

void BlockWriter::Seek(uint32_t position)
{
    const int32_t index = int32_t(position / m_BlockSize);
    if (index != m_BlockIndex)
    {
        m_Sink->ReleaseBlock(m_BlockIndex);
        m_BlockIndex = index;
        m_Sink->AcquireBlock(index, m_BlockBegin, m_BlockEnd);
    }
    const uint32_t offset = position - uint32_t(index) * m_BlockSize;
    // An offset equal to the block's length is accepted.
    if (!m_BlockBegin || uint32_t(m_BlockEnd - m_BlockBegin) < offset)
    {
        // Nothing to write into: later writes go nowhere and End reports the failure.
        m_Failed = true;
        m_BlockBegin = m_BlockEnd = m_Current = nullptr;
        return;
    }
    m_Current = m_BlockBegin + offset;
}

void BlockWriter::Write(const void* data, uint32_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        if (!m_Current)
        {
            m_Failed = true;
            return;
        }
        const uint32_t position = GetPosition();
        const uint32_t count = std::min(size, uint32_t(m_BlockEnd - m_Current));
        memcpy(m_Current, in, count);
        // Seeking after each piece swaps in the next block: with 8-byte blocks, 4 bytes at
        // position 6 go as 2, then 2 at position 8.
        Seek(position + count);
        in += count;
        size -= count;
    }
}

void BlockWriter::WriteBulk(const void* data, uint32_t size)
{
    // Strictly greater, so an exact fill goes through Write, which moves on to the next block.
    if (uint32_t(m_BlockEnd - m_Current) > size)
    {
        if (size > 0)
            memcpy(m_Current, data, size);
        m_Current += size;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        const uint32_t count = std::min(size, m_BlockSize);
        Write(in, count);
        in += count;
        size -= count;
    }
}

void BlockWriter::Align()
{
    static const uint8_t kZero = 0;
    // Offset 6 gives 2 bytes of padding; the outer remainder turns 4 into 0 when already aligned.
    for (uint32_t padding = (4 - uint32_t(m_Current - m_BlockBegin) % 4) % 4; padding > 0; --padding)
        Write1(&kZero);
}

bool BlockWriter::End()
{
    // Without a block the sink is finished at length 0.
    const uint32_t position = m_Current ? GetPosition() : 0;
    m_Sink->ReleaseBlock(m_BlockIndex);
    m_BlockIndex = -1;
    const bool finished = m_Sink->FinishWriting(position);
    m_Current = m_BlockBegin = m_BlockEnd = nullptr;
    return finished && !m_Failed;
}
