#include "Runtime/Player/Serialize/FileCacherRead.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

FileCacherRead::FileCacherRead(const std::string& path, uint32_t blockSize, uint32_t blockLimit)
    : m_BlockSize(blockSize ? blockSize : 1), m_BlockLimit(blockLimit), m_Path(MakeAbsolutePath(path))
{
    // Positions are 32-bit: a larger file is read as its first 4 GB.
    m_FileSize = uint32_t(std::min<size_t>(FileSize(m_Path), UINT32_MAX));
    // Content is read only from regular files: a FIFO in its place would block the open.
    if (!m_File.Open(m_Path, File::kReadMode, File::kSilent | File::kRegularOnly))
    {
        std::string message = FormatString("Could not open file %s for read", m_Path.c_str());
        ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeError, 0, 0);
    }
}

FileCacherRead::~FileCacherRead()
{
    for (std::map<int32_t, CachedBlock>::value_type& entry : m_Blocks)
        MemoryFree(entry.second.data, kMemFile);
    m_Blocks.clear();
    if (m_File.IsOpen())
        m_File.Close();
}

uint32_t FileCacherRead::BlockLength(int32_t blockIndex) const
{
    const uint64_t start = uint64_t(uint32_t(blockIndex)) * m_BlockSize;
    if (blockIndex < 0 || start >= m_FileSize)
        return 0;
    return uint32_t(std::min<uint64_t>(m_BlockSize, m_FileSize - start));
}

uint32_t FileCacherRead::ReadFromFile(void* buffer, uint64_t position, uint32_t size)
{
    // The engine file object seeks with 32-bit signed positions.
    size_t count = 0;
    if (m_File.IsOpen() && position <= uint64_t(INT32_MAX))
        count = std::min<size_t>(m_File.Read(int32_t(position), buffer, size), size);
    if (count < size)
    {
        // Never hand the parser bytes the file did not give: the rest reads as zeros, and the
        // file is reported once (a file that did not open was reported when it was opened).
        memset(static_cast<uint8_t*>(buffer) + count, 0, size - count);
        if (m_File.IsOpen() && !m_ReportedShortRead)
        {
            m_ReportedShortRead = true;
            std::string message = FormatString(
                "The file '%s' is corrupted! Remove it and launch vantu again!\n[Read %zu of %u bytes at %llu]",
                m_Path.c_str(), count, size, (unsigned long long)position);
            ReportLogMessage(message.c_str(), 0, "", __LINE__, 17, 0, 0);
        }
    }
    return uint32_t(count);
}

void FileCacherRead::AcquireBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    std::map<int32_t, CachedBlock>::iterator found = m_Blocks.find(blockIndex);
    if (found == m_Blocks.end())
    {
        if (m_Blocks.size() >= m_BlockLimit)
            EvictBlock();
        uint8_t* data =
            static_cast<uint8_t*>(MemoryAllocate(m_BlockSize, 16, kMemFile, 0, __FILE__, __LINE__));
        if (!data)
        {
            begin = end = nullptr;
            return;
        }
        const uint32_t count = BlockLength(blockIndex);
        if (count >= 1)
        {
            const uint64_t start = uint64_t(uint32_t(blockIndex)) * m_BlockSize;
            const uint32_t got = ReadFromFile(data, start, count);
            // The file is shorter than it was when opened: from now on it ends where the read
            // stopped, so readers see the end and report positions past it.
            if (got < count)
                m_FileSize = uint32_t(start + got);
        }
        found = m_Blocks.emplace(blockIndex, CachedBlock{data, blockIndex, 0, 0}).first;
    }
    CachedBlock& block = found->second;
    block.lastUse = ++m_UseCounter;
    ++block.acquireCount;
    begin = block.data;
    end = block.data + BlockLength(blockIndex);
}

void FileCacherRead::ReleaseBlock(int32_t blockIndex)
{
    std::map<int32_t, CachedBlock>::iterator found = m_Blocks.find(blockIndex);
    if (found == m_Blocks.end())
        return;
    if (--found->second.acquireCount == 0 && m_Blocks.size() > m_BlockLimit)
        EvictBlock();
}

bool FileCacherRead::EvictBlock()
{
    // Block-index order; a later block must be strictly older to win, so ties go low.
    std::map<int32_t, CachedBlock>::iterator oldest = m_Blocks.end();
    for (std::map<int32_t, CachedBlock>::iterator it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
        if (it->second.acquireCount == 0 &&
            (oldest == m_Blocks.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest == m_Blocks.end())
        return false;
    MemoryFree(oldest->second.data, kMemFile);
    m_Blocks.erase(oldest);
    return true;
}

void FileCacherRead::ReadRange(void* buffer, uint32_t position, uint32_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ReportLogMessage("m_FileSize - position < size", 0, "", __LINE__, 32785, 0, 0);
    ReadFromFile(buffer, position, size);
}
