#include "Runtime/Player/WebFiles/DiskCacheFileStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Folders/BackupExclusion.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/WebFiles/WebCacheAccess.h"

namespace
{
const char kWriteError[] = "Couldn't write to cache file!";
} // namespace

DiskCacheWriter::DiskCacheWriter(const std::string& url, int32_t version) : m_URL(url), m_Version(version) {}

DiskCacheWriter::~DiskCacheWriter()
{
    // A folder that was not moved into place holds nothing worth keeping.
    CloseFiles();
    if (m_FolderExists)
        DeleteFileAtPath(m_TemporaryFolder);
}

void DiskCacheWriter::CloseFiles()
{
    if (m_DataFile.IsOpen())
        m_DataFile.Close();
    if (m_LockFile.IsOpen())
        m_LockFile.Close();
}

bool DiskCacheWriter::Open(FileStream& stream)
{
    if (!GetWebCacheAccess().CreateTemporaryFolder(m_TemporaryFolder))
    {
        stream.SetError(kWriteError);
        return false;
    }
    m_FolderExists = true;
    if (!m_LockFile.Open(m_TemporaryFolder))
    {
        stream.SetError(kWriteError);
        return false;
    }
    return true;
}

bool DiskCacheWriter::CheckSpace(FileStream& stream, uint32_t totalSize)
{
    const WebCacheAccess& cache = GetWebCacheAccess();
    if (cache.GetFreeSpace() < int64_t(totalSize) && !cache.MakeRoom(totalSize))
    {
        stream.SetError("Not enough space in cache to write file.");
        return false;
    }
    return true;
}

bool DiskCacheWriter::WritePass(FileStream& stream, uint32_t offset, const uint8_t* data, uint32_t count)
{
    bool skipped = false;
    const uint32_t end = offset + count;
    MutexLock lock(stream.GetEntryMutex());
    const dynamic_array<FileStreamEntry>& entries = stream.GetEntries();
    if (m_Written.size() < entries.size())
        m_Written.resize(entries.size(), 0);
    for (size_t index = 0; index < entries.size(); ++index)
    {
        const FileStreamEntry& entry = entries[index];
        // Only what this entry has not been given yet: a byte written in an earlier pass (or
        // piece) is never written again, so the passes end and the size counts each byte once.
        const uint32_t from = std::max({offset, entry.start, entry.start + m_Written[index]});
        const uint32_t to = std::min(end, entry.end);
        if (from >= to)
            continue;
        if (index != m_CurrentEntry)
        {
            if (m_DataFile.IsOpen())
            {
                skipped = true;
                continue;
            }
            // A file left unfinished by an earlier pass is opened again where it stands.
            if (!m_DataFile.Open(m_TemporaryFolder + "/" + entry.name, File::kReadWriteMode, File::kSilent) &&
                !m_DataFile.Open(m_TemporaryFolder + "/" + entry.name, File::kWriteMode, File::kSilent))
            {
                stream.SetError(kWriteError);
                // Not tried again in these bytes' passes.
                m_Written[index] = to - entry.start;
                continue;
            }
            m_CurrentEntry = index;
            m_CurrentFileName = entry.name;
        }
        if (!m_DataFile.Write(int32_t(from - entry.start), data + (from - offset), to - from))
            stream.SetError(kWriteError);
        m_BytesWritten += to - from;
        m_Written[index] = to - entry.start;
        if (to == entry.end)
            CloseDataFile();
    }
    // The open file has had every byte of these that it takes (it was walked above): it gives
    // way to the entries it kept out of this pass, and is opened again for later bytes.
    if (skipped)
        CloseDataFile();
    return skipped;
}

void DiskCacheWriter::CloseDataFile()
{
    if (m_DataFile.IsOpen())
        m_DataFile.Close();
    m_CurrentEntry = kNoEntry;
    m_CurrentFileName.clear();
}

void DiskCacheWriter::Write(FileStream& stream, uint32_t offset, const uint8_t* data, uint32_t count,
                            uint32_t totalSize)
{
    if (offset >= totalSize)
        return;
    count = std::min(count, totalSize - offset);
    while (WritePass(stream, offset, data, count))
    {
    }
}

void DiskCacheWriter::Commit(FileStream& stream)
{
    const WebCacheAccess& cache = GetWebCacheAccess();
    std::vector<std::string> names;
    {
        MutexLock lock(stream.GetEntryMutex());
        for (const FileStreamEntry& entry : stream.GetEntries())
            names.push_back(entry.name);
    }
    cache.EnsureCacheFolder();
    const uint64_t infoSize = cache.WriteInfoFile(m_TemporaryFolder, names, int64_t(time(nullptr)));
    if (infoSize == 0)
    {
        stream.SetError("Couldn't write cache header file.");
        return;
    }
    m_BytesWritten += infoSize;
    const std::string folderName = cache.GetFolderName(m_URL, m_Version);
    const std::string finalPath = cache.GetFolderPath(folderName);
    if (IsDirectory(finalPath) && !DeleteFileAtPath(finalPath))
    {
        stream.SetError("Couldn't remove existing cached file.");
        return;
    }
    CloseFiles();
    DeleteFileAtPath(m_TemporaryFolder + "/" + kWebCacheLockFileName);
    if (!RenameFile(m_TemporaryFolder, finalPath))
    {
        stream.SetError("Couldn't move cache data into place.");
        return;
    }
    m_FolderExists = false;
    for (const std::string& name : names)
        Platform::ExcludeFromBackup(finalPath + "/" + name);
    PrintConsole("%s cached to %s\n", m_URL.c_str(), finalPath.c_str());
    cache.RecordFolder(folderName, m_BytesWritten);
}

// ----- compressed -----

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int32_t version)
    : m_Writer(url, version)
{
    m_Writer.Open(*this);
}

void CompressedFileStreamDiskCache::AddEntry(const char* name, uint32_t start, uint32_t end)
{
    PushEntry(name, start, end, nullptr);
}

void CompressedFileStreamDiskCache::ProcessDecompressed(uint32_t count)
{
    if (m_FirstBytes)
    {
        m_FirstBytes = false;
        if (!m_Writer.CheckSpace(*this, GetTotalSize()) || !ParseDirectory(GetOutputBuffer(), count))
            return;
    }
    m_Writer.Write(*this, GetProcessedSize(), GetOutputBuffer(), count, GetTotalSize());
}

void CompressedFileStreamDiskCache::Finish()
{
    // Data known to be incomplete is not moved into the cache.
    if (!HasError() && GetProcessedSize() == GetTotalSize() && !m_FirstBytes)
        m_Writer.Commit(*this);
    CompressedFileStream::Finish();
}

// ----- stored -----

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(uint32_t totalSize, const std::string& url,
                                                                 int32_t version)
    : UncompressedFileStream(totalSize), m_Writer(url, version)
{
    if (m_Writer.Open(*this))
        m_Staging = static_cast<uint8_t*>(MemoryAllocate(
            kDiskCacheStagingSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!m_Staging && !HasError())
        SetError("Couldn't write to cache file!");
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache()
{
    if (m_Staging)
        VANTU_FREE(kMemFile, m_Staging);
}

void UncompressedFileStreamDiskCache::AddEntry(const char* name, uint32_t start, uint32_t end)
{
    PushEntry(name, start, end, nullptr);
}

void UncompressedFileStreamDiskCache::WritePart(const uint8_t* data, uint32_t length)
{
    const uint32_t offset = GetProcessedSize();
    memcpy(m_Staging, data, length);
    if (!m_DirectoryRead)
    {
        // The directory may span pieces: it is read again from all bytes so far until it reads.
        m_DirectoryBytes.append(reinterpret_cast<const char*>(data), length);
        const bool hadError = HasError();
        if (ParseDirectory(reinterpret_cast<const uint8_t*>(m_DirectoryBytes.data()),
                           uint32_t(m_DirectoryBytes.size())))
        {
            m_DirectoryRead = true;
            if (!m_Writer.CheckSpace(*this, GetTotalSize()))
                return;
            m_Writer.Write(*this, 0, reinterpret_cast<const uint8_t*>(m_DirectoryBytes.data()),
                           uint32_t(m_DirectoryBytes.size()), GetTotalSize());
            m_DirectoryBytes.clear();
            AddReceived(length);
            return;
        }
        if (!hadError)
            SetError(std::string());
        if (offset + length >= std::min(GetTotalSize(), kWebStreamBlockSize))
            SetError(kWebFileDirectoryError);
        AddReceived(length);
        return;
    }
    m_Writer.Write(*this, offset, m_Staging, length, GetTotalSize());
    AddReceived(length);
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* data, uint32_t length)
{
    if (HasError() || !m_Staging)
        return;
    length = AcceptedLength(length);
    while (length > 0 && !HasError())
    {
        const uint32_t part = std::min(length, kDiskCacheStagingSize);
        WritePart(data, part);
        data += part;
        length -= part;
    }
}

void UncompressedFileStreamDiskCache::Finish()
{
    if (!HasError() && m_DirectoryRead && GetProcessedSize() == GetTotalSize())
        m_Writer.Commit(*this);
}
