#include "Runtime/Player/Serialize/BlockReader.h"

#include <algorithm>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Mode of the range errors of corrupted files.
constexpr uint32_t kCorruptedFileMode = 17;
} // namespace

void BlockReader::InitRead()
{
    m_Current = m_BlockBegin = m_BlockEnd = nullptr;
    m_Source = nullptr;
    m_BlockIndex = -1;
    m_BlockSize = 1;
    m_RangeBegin = m_RangeEnd = 0;
    m_OutOfBounds = false;
    m_ActiveImage = nullptr;
    for (ResourceImage*& image : m_Images)
        image = nullptr;
}

void BlockReader::SetResourceImages(ResourceImage* const images[kResourceImageCount])
{
    for (int i = 0; i < kResourceImageCount; ++i)
        m_Images[i] = images ? images[i] : nullptr;
}

void BlockReader::AcquireBlockOf(uint64_t position)
{
    m_BlockIndex = int32_t(position / m_BlockSize);
    m_Source->AcquireBlock(m_BlockIndex, m_BlockBegin, m_BlockEnd);
    if (!m_BlockBegin)
        m_BlockEnd = nullptr;
}

void BlockReader::Begin(CacheReaderBase& source, uint32_t position, uint32_t size)
{
    m_Source = &source;
    m_BlockSize = std::max<uint32_t>(source.GetBlockSize(), 1);
    m_RangeBegin = position;
    m_RangeEnd = uint64_t(position) + size;
    AcquireBlockOf(position);
    // The first block ends at the range end; later blocks are only checked on the slow path.
    if (m_BlockBegin)
    {
        const uint64_t limit = m_RangeEnd - uint64_t(uint32_t(m_BlockIndex)) * m_BlockSize;
        if (uint64_t(m_BlockEnd - m_BlockBegin) > limit)
            m_BlockEnd = m_BlockBegin + limit;
    }
    m_Current = m_BlockBegin;
    Seek(position);
}

void BlockReader::CheckReadRange(uint64_t position, uint64_t size)
{
    if (m_OutOfBounds)
        return;
    const uint64_t end = position + size;
    const uint64_t length = m_Source ? m_Source->GetLength() : 0;
    // The name is a copy: it is made only for a report, never on every read.
    auto report = [&](const char* relation, uint64_t limit)
    {
        const std::string name = m_Source ? m_Source->GetSourceName() : std::string();
        std::string message = FormatString("The file '%s' is corrupted! Remove it and launch vantu "
                                           "again!\n[Position out of bounds! %zu %s %zu]",
                                           name.c_str(), size_t(end), relation, size_t(limit));
        ReportLogMessage(message.c_str(), 0, "", __LINE__, kCorruptedFileMode, 0, 0);
        m_OutOfBounds = true;
    };
    // All three checks run, each reporting for itself.
    if (end > length)
        report(">", length);
    if (end > m_RangeEnd)
        report(">", m_RangeEnd);
    if (position < m_RangeBegin)
        report("<", m_RangeBegin);
}

void BlockReader::Seek(uint64_t position)
{
    CheckReadRange(position, 0);
    if (m_OutOfBounds)
        return;
    if (position / m_BlockSize != uint64_t(uint32_t(m_BlockIndex)))
    {
        m_Source->ReleaseBlock(m_BlockIndex);
        AcquireBlockOf(position);
    }
    const uint64_t offset = position - uint64_t(uint32_t(m_BlockIndex)) * m_BlockSize;
    // Only a block past the end of the source has no memory; the one position it can hold is
    // its first.
    if (!m_BlockBegin && offset != 0)
    {
        m_OutOfBounds = true;
        return;
    }
    m_Current = m_BlockBegin ? m_BlockBegin + offset : nullptr;
}

void BlockReader::Read(void* buffer, uint32_t size)
{
    uint64_t position = GetPosition();
    CheckReadRange(position, size);
    if (m_OutOfBounds)
    {
        ZeroFill(buffer, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (size > 0)
    {
        Seek(position);
        const uint32_t available =
            m_OutOfBounds || !m_Current || m_Current > m_BlockEnd ? 0 : uint32_t(m_BlockEnd - m_Current);
        if (available == 0)
        {
            // The source holds less than it claims: what is missing reads as zeros.
            m_OutOfBounds = true;
            ZeroFill(out, size);
            return;
        }
        const uint32_t count = std::min(size, available);
        memcpy(out, m_Current, count);
        m_Current += count;
        out += count;
        position += count;
        size -= count;
    }
}

void BlockReader::ReadBulk(void* buffer, uint32_t size)
{
    if (m_Current <= m_BlockEnd && uint64_t(m_BlockEnd - m_Current) >= size)
    {
        if (size > 0)
            memcpy(buffer, m_Current, size);
        m_Current += size;
        return;
    }
    uint64_t position = GetPosition();
    CheckReadRange(position, size);
    if (m_OutOfBounds)
    {
        ZeroFill(buffer, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Up to the next block boundary through the cache.
    if (position % m_BlockSize != 0)
    {
        const uint32_t count = uint32_t(std::min<uint64_t>(m_BlockSize - position % m_BlockSize, size));
        Read(out, count);
        out += count;
        position += count;
        size -= count;
    }
    // Whole blocks straight from the source. current is moved past the held block, which keeps
    // the derived position right; the next slow read acquires the right block.
    const uint64_t wholeBlocks =
        (std::min<uint64_t>(m_Source->GetLength(), position + size) - position) / m_BlockSize;
    if (wholeBlocks >= 1 && !m_OutOfBounds)
    {
        const uint32_t count = uint32_t(wholeBlocks * m_BlockSize);
        m_Source->ReadRange(out, uint32_t(position), count);
        m_Current += count;
        out += count;
        position += count;
        size -= count;
    }
    while (size > 0)
    {
        const uint32_t count = std::min(size, m_BlockSize);
        Read(out, count);
        out += count;
        size -= count;
    }
}

void BlockReader::Skip(uint32_t size)
{
    if (m_Current <= m_BlockEnd && uint64_t(m_BlockEnd - m_Current) >= size)
        m_Current += size;
    else
        Seek(GetPosition() + size);
}

void BlockReader::Align()
{
    // Padding counts from where the read began (an object's start, as the writer counts it),
    // not from the source's start: a file held at any offset of a larger source, as a file in
    // a downloaded web file's stored data is, reads the same as on its own.
    const uint64_t within = GetPosition() - m_RangeBegin;
    m_Current += ((within + 3) & ~uint64_t(3)) - within;
}

uint32_t BlockReader::End()
{
    const uint64_t position = GetPosition();
    CheckReadRange(position, 0);
    if (m_Source)
        m_Source->ReleaseBlock(m_BlockIndex);
    m_BlockIndex = -1;
    m_Current = m_BlockBegin = m_BlockEnd = nullptr;
    return uint32_t(std::min<uint64_t>(position, UINT32_MAX));
}

const uint8_t* BlockReader::GetResourceImageData(uint32_t offset, uint32_t size)
{
    if (!m_ActiveImage || uint64_t(offset) + size > m_ActiveImage->GetSize() ||
        (size > 0 && !m_ActiveImage->GetData()))
    {
        std::string message = "Resource image for '" +
                              (m_Source ? m_Source->GetSourceName() : std::string()) +
                              "' couldn't be loaded!";
        ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeError, 0, 0);
        return nullptr;
    }
    return m_ActiveImage->GetData() ? m_ActiveImage->GetData() + offset : nullptr;
}

void BlockReader::FillStreamedDataRef(uint32_t offset, uint32_t size, StreamedDataRef& out) const
{
    out.offset = offset;
    out.size = size;
    out.path = m_ActiveImage ? m_ActiveImage->GetPath() : std::string();
}
