/*
 * Turns a stream's stored data into a list of complete files and serves reads from them.
 * ParseDirectory walks the directory and hands each file to the subclass's AddEntry, which may
 * list it through PushEntry; ParseDirectoryFromBlocks does this for block storage and can be
 * repeated while data arrives. CheckCrc runs over the files listed by then. One mutex guards the
 * list and the error text, and calls that hold it take it again, so it must be recursive.
 */
#include "Runtime/Player/WebFiles/FileStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Player/WebFiles/Crc32.h"
#include "Runtime/Player/WebFiles/StreamBlocks.h"

const char kWebFileDirectoryError[] = "Invalid Vantu Web File (Can't read Directory).";

namespace
{
bool ReadBigEndian(const uint8_t* data, uint32_t length, uint32_t& position, uint32_t& value)
{
    // position never passes length, so this subtraction cannot wrap, as position + 4 could.
    if (length - position < 4)
        return false;
    const uint8_t* p = data + position;
    value = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    position += 4;
    return true;
}
} // namespace

FileStream::FileStream() = default;

FileStream::~FileStream() = default;

std::string FileStream::GetError() const
{
    MutexLock lock(m_Mutex);
    return m_Error;
}

void FileStream::SetError(const std::string& error)
{
    MutexLock lock(m_Mutex);
    m_Error = error;
    // Stored after the text, so a thread that sees the flag without the lock finds the text
    // through GetError. An empty text clears it.
    m_HasError.store(!error.empty(), std::memory_order_release);
}

bool FileStream::ParseDirectory(const uint8_t* data, uint32_t length)
{
    MutexLock lock(m_Mutex);
    m_Entries.clear();
    uint32_t position = 0, count = 0;
    bool ok = data != nullptr && ReadBigEndian(data, length, position, count);
    const uint64_t totalSize = GetTotalSize();
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        // The search ends with the given bytes, so a name without its NUL counts as a cut
        // directory.
        const void* nul = memchr(data + position, 0, length - position);
        if (!nul)
        {
            ok = false;
            break;
        }
        const char* name = reinterpret_cast<const char*>(data + position);
        position = uint32_t(static_cast<const uint8_t*>(nul) - data) + 1;
        uint32_t offset = 0, size = 0;
        ok = ReadBigEndian(data, length, position, offset) && ReadBigEndian(data, length, position, size);
        // A file that would end beyond the stored data is as broken as a cut directory.
        ok = ok && uint64_t(offset) + size <= totalSize;
        if (ok)
            AddEntry(name, offset, offset + size);
    }
    if (!ok)
    {
        m_Entries.clear();
        SetError(kWebFileDirectoryError);
    }
    return ok;
}

bool FileStream::ParseDirectoryFromBlocks(uint8_t* const* blocks, uint32_t available, bool tolerant)
{
    if (available == 0 || !blocks || !blocks[0])
        return true;
    MutexLock lock(m_Mutex);
    const bool hadError = !m_Error.empty();
    // Only bytes within one block are contiguous, so the directory must fit into the first 102400.
    const bool ok = ParseDirectory(blocks[0], std::min(available, kWebStreamBlockSize));
    // With 6 bytes arrived and a count of 1, the record is cut and the parse fails; that error is
    // taken back, but a stream that had failed before stays failed.
    if (!ok && tolerant && !hadError)
        SetError(std::string());
    return ok;
}

void FileStream::PushEntry(const char* name, uint32_t start, uint32_t end, uint8_t* const* blocks)
{
    FileStreamEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    entry.blocks = blocks;
    MutexLock lock(m_Mutex);
    m_Entries.push_back(entry);
}

void FileStream::CheckCrc()
{
    if (m_ExpectedCrc == 0)
        return;
    uint32_t crc = Crc32Init();
    {
        MutexLock lock(m_Mutex);
        uint8_t buffer[4096];
        for (const FileStreamEntry& entry : m_Entries)
        {
            // Disk-cache entries have no bytes in memory and stay out of the sum.
            if (!entry.blocks)
                continue;
            for (uint32_t offset = entry.start; offset < entry.end;)
            {
                const uint32_t part = std::min<uint32_t>(sizeof(buffer), entry.end - offset);
                StreamBlocks::Read(entry.blocks, offset, buffer, part);
                crc = Crc32Update(crc, buffer, part);
                offset += part;
            }
        }
    }
    crc = Crc32Final(crc);
    if (crc != m_ExpectedCrc)
        SetError(FormatString(
            "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
            m_ExpectedCrc, crc));
}

bool FileStream::FindEntry(const char* name, FileStreamEntry& entry) const
{
    MutexLock lock(m_Mutex);
    for (const FileStreamEntry& candidate : m_Entries)
        if (candidate.name == name)
        {
            entry = candidate;
            return true;
        }
    return false;
}

bool FileStream::ReadEntryBytes(const FileStreamEntry& entry, uint32_t offset, void* destination,
                                uint32_t length)
{
    // Comparing with what is left after offset avoids a sum that could wrap: for size 100 and
    // offset 90, a length of 11 is refused.
    if (!entry.blocks || offset > entry.GetSize() || length > entry.GetSize() - offset)
        return false;
    StreamBlocks::Read(entry.blocks, entry.start + offset, destination, length);
    return true;
}
