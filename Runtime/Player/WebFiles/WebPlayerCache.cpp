/*
 * Keeps finished downloads as folders on disk and mirrors them in memory as entries ordered by
 * commit time, with a running byte count. The constructor settles the dates and the quota, then
 * starts a thread that passes the folders it finds to AddFolder, the same way in that a new commit
 * takes. MakeRoom works in the other direction, deleting folders and giving their bytes back.
 * Small line-based text files carry the times between runs, and a lock file marks a folder that is
 * still being written.
 */
#include "Runtime/Player/WebFiles/WebPlayerCache.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "Platform/Folders/SearchPathDirectory.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Player/WebFiles/SHA1Hex.h"

namespace
{
constexpr const char* kTempFolderName = "Temp";

uint64_t Now()
{
    return uint64_t(time(nullptr));
}

// The non-empty lines of a text file.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::string text;
    if (!ReadWholeFile(text, path))
        return lines;
    size_t start = 0;
    while (start < text.size())
    {
        // The last line may lack its newline. Blank lines are dropped, so "-1", a blank line and
        // "5" come back as two lines.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Fails when the text does not start with a number or the number overflows. Text after the digits
// is tolerated: "12abc" gives 12.
bool ParseSigned(const std::string& text, long long& value)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would be
    // mistaken for one here.
    errno = 0;
    value = strtoll(text.c_str(), &end, 10);
    return end != text.c_str() && errno == 0;
}

bool ParseUnsigned(const std::string& text, unsigned long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = strtoull(text.c_str(), &end, 10);
    return end != text.c_str() && errno == 0;
}

// Sum of the sizes of every file below the folder.
uint64_t FolderSize(const std::string& folder)
{
    std::set<std::string> contents;
    GetFolderContents(folder, contents);
    uint64_t size = 0;
    for (const std::string& item : contents)
        size += IsDirectory(item) ? FolderSize(item) : FileSize(item);
    return size;
}

} // namespace

void CleanWebCacheTempFolders()
{
    std::set<std::string> contents;
    GetFolderContents(GetWebCachePath(kTempFolderName, false), contents);
    for (const std::string& folder : contents)
    {
        if (!IsDirectory(folder))
            continue;
        // A folder without a lock file counts as abandoned, so this must not run between
        // CreateTempFolder and WebCacheLockFile::Open.
        const bool live =
            IsRegularFile(JoinPath(folder, kWebCacheLockFileName)) && IsFileOrFolderInUse(folder);
        if (!live)
            DeleteFileAtPath(folder);
    }
}

std::string GetWebCacheRoot()
{
    const std::string library = Platform::GetSearchPathDirectory(Platform::kLibraryDirectory);
    if (library.empty())
        return library;
    return JoinPath(library, "VantuCache");
}

std::string GetWebCachePath(const std::string& relativePath, bool create)
{
    if (relativePath.empty() && !create)
        return GetWebCacheRoot();
    const std::string path = JoinPath(GetWebCacheRoot(), relativePath);
    // The path itself becomes a folder, so a path that names a file has to be requested without
    // `create`.
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

// Two names "a" and "b" with time 1000 give the lines -1, 1000, 2, a, b and a result of 14. A name
// must be non-empty and free of newlines, or the reader's lines no longer match the count.
size_t WriteWebCacheFolderInfo(const std::string& folder, const std::vector<std::string>& names,
                               uint64_t time)
{
    std::string text = FormatString("%d\n%llu\n%d\n", -1, (unsigned long long)time, int(names.size()));
    for (const std::string& name : names)
        text += name + "\n";
    if (!WriteWholeFile(text.data(), text.size(), JoinPath(folder, kWebCacheInfoFileName)))
        return 0;
    return text.size();
}

bool ReadWebCacheFolderInfo(const std::string& folder, uint64_t& time, std::vector<std::string>* names)
{
    const std::vector<std::string> lines = ReadLines(JoinPath(folder, kWebCacheInfoFileName));
    long long marker = 0, count = 0;
    unsigned long long commitTime = 0;
    // The size test comes first: it makes the three indexes valid and keeps lines.size() - 3 below
    // from wrapping. The cache's own info file has the same name but starts with a date, so the
    // marker test refuses it.
    if (lines.size() < 3 || !ParseSigned(lines[0], marker) || marker >= 0 ||
        !ParseUnsigned(lines[1], commitTime) || !ParseSigned(lines[2], count))
        return false;
    // A negative count names nothing; a count larger than the lines present is refused
    // without allocating for it.
    if (count > 0 && uint64_t(count) > lines.size() - 3)
        return false;
    // The outputs are written only after every check has passed; a failed read leaves them as they
    // were.
    time = commitTime;
    if (names)
    {
        names->clear();
        for (long long i = 0; i < count; ++i)
            names->push_back(lines[size_t(3 + i)]);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// WebCache

WebCache::WebCache(const std::string& name, int64_t quota) : m_Name(name)
{
    const uint64_t now = Now();
    // The sum is made in 64 bits and then capped, since the date is kept as a signed 32-bit
    // number: 1700000000 + 12960000 gives 1712960000, which still fits.
    auto delayedExpiration = [&] { return int32_t(std::min<uint64_t>(now + m_ExpirationDelay, INT32_MAX)); };
    if (IsDirectory(GetPath(std::string(), false)))
    {
        m_ExpirationDate = delayedExpiration();
        WriteCacheInfo();
    }
    m_Quota = quota;
    m_ExpirationDate = delayedExpiration();
    ReadCacheInfo();
    {
        MutexLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_Entries.clear();
    }
    m_ScanThread.SetName("VantuWebCacheScan");
    // Started last, because the scan uses the members set above, and resetting the accounting
    // after this point would lose folders already added.
    m_ScanThread.Run(&WebCache::ScanEntry, this);
}

WebCache::~WebCache()
{
    // The mutex and the entries are declared after the thread and so are destroyed before it; the
    // scan must have ended by then.
    StopScan();
}

void WebCache::StopScan()
{
    // Scan looks at the flag once per folder, so the wait can last as long as measuring one folder
    // takes.
    m_ScanStop.store(true);
    m_ScanThread.WaitForExit(false);
}

std::string WebCache::GetPath(const std::string& name, bool create) const
{
    return GetWebCachePath(JoinPath(m_Name, name), create);
}

std::string WebCache::GetFolderName(const std::string& url, int32_t version)
{
    // The file's name and the cache version key the folder: the same file fetched from a mirror
    // or with changing query tokens finds its earlier download.
    std::string text = GetLastPathComponent(url);
    // A last component "scene.bin?t=5" with version 3 is hashed as "scene.bin@3"; version 0 adds
    // no suffix.
    const size_t query = text.find('?');
    if (query != std::string::npos)
        text.erase(query);
    if (version != 0)
        text += FormatString("@%d", version);
    return ComputeSHA1Hex(text.data(), text.size());
}

std::string WebCache::CreateTempFolder()
{
    uint32_t guid[4];
    GenerateGUID(guid);
    // The folder lies beside the cache's own folder, not inside it, so the scan does not count
    // unfinished downloads.
    return GetWebCachePath(JoinPath(kTempFolderName, GUIDToString(guid)), true);
}

// With quota 100, 90 used and 30 wanted, evicting folders of 15 and 20 raises the free space from
// 10 to 25 to 45 and stops there. The room is not reserved: the count grows only when AddFolder is
// called. On false, the folders evicted on the way stay deleted.
bool WebCache::MakeRoom(int64_t bytes)
{
    MutexLock lock(m_Mutex);
    std::multiset<WebCacheEntry>::iterator entry = m_Entries.begin();
    while (m_Quota - m_BytesUsed < bytes && entry != m_Entries.end())
    {
        // A folder that has vanished from disk still has its bytes counted, so its entry is
        // dropped as well. One that is in use or cannot be deleted keeps its entry and its bytes.
        const bool gone = !IsDirectory(entry->path);
        if (gone || (!IsFileOrFolderInUse(entry->path) && DeleteFileAtPath(entry->path)))
        {
            m_BytesUsed -= entry->size;
            entry = m_Entries.erase(entry);
        }
        else
            ++entry;
    }
    return m_Quota - m_BytesUsed >= bytes;
}

void WebCache::AddFolder(const std::string& folder, uint32_t size)
{
    uint64_t time = 0;
    // Time 0 means unknown: such a folder does not expire, but it sorts first and is the first
    // candidate for eviction.
    if (!ReadWebCacheFolderInfo(folder, time, nullptr))
        time = 0;
    const uint64_t now = Now();
    // The middle test keeps the unsigned subtraction from wrapping. At now = 20000000 the limit is
    // 7040000, and folders committed before that are deleted.
    if (time > 0 && now > m_ExpirationDelay && time < now - m_ExpirationDelay)
    {
        DeleteFileAtPath(folder);
        return;
    }
    int32_t version = 0;
    const std::string name = GetLastPathComponent(folder);
    const size_t at = name.rfind('@');
    if (at != std::string::npos)
        version = int32_t(atoi(name.c_str() + at + 1));
    // Taken only after the file access above, so other threads do not wait for the disk.
    MutexLock lock(m_Mutex);
    // A commit that replaced a folder of the same name replaces its entry too: the old size
    // is no longer on disk, and evicting the old entry would delete the new folder.
    for (std::multiset<WebCacheEntry>::iterator entry = m_Entries.begin(); entry != m_Entries.end(); ++entry)
    {
        // The entries are ordered by time, so a path needs a linear search. One match is enough,
        // because each insertion removes its predecessor first.
        if (entry->path == folder)
        {
            m_BytesUsed -= entry->size;
            m_Entries.erase(entry);
            break;
        }
    }
    // The count and the entries change under the same lock, so the count stays the sum of the
    // entry sizes.
    m_BytesUsed += size;
    m_Entries.insert(WebCacheEntry{folder, size, version, time});
}

int64_t WebCache::GetBytesUsed()
{
    MutexLock lock(m_Mutex);
    return m_BytesUsed;
}

int64_t WebCache::GetFreeSpace()
{
    MutexLock lock(m_Mutex);
    // Can be negative, since AddFolder does not compare with the quota: 130 bytes found under a
    // quota of 100 give -30.
    return m_Quota - m_BytesUsed;
}

std::vector<WebCacheEntry> WebCache::GetEntries()
{
    MutexLock lock(m_Mutex);
    return std::vector<WebCacheEntry>(m_Entries.begin(), m_Entries.end());
}

void* WebCache::ScanEntry(void* self)
{
    static_cast<WebCache*>(self)->Scan();
    return nullptr;
}

void WebCache::Scan()
{
    std::set<std::string> contents;
    GetFolderContents(GetPath(std::string(), false), contents);
    for (const std::string& item : contents)
    {
        if (m_ScanStop.load())
            break;
        // Plain files such as the cache's info file are passed over. An entry holds its size in 32
        // bits, so a larger folder is counted as UINT32_MAX.
        if (IsDirectory(item))
            AddFolder(item, uint32_t(std::min<uint64_t>(FolderSize(item), UINT32_MAX)));
    }
    MutexLock lock(m_Mutex);
    WriteCacheInfo();
    m_ScanStop.store(true);
}

void WebCache::WriteCacheInfo()
{
    // The first entry is the oldest because the set is ordered by time.
    const unsigned long long oldest = m_Entries.empty() ? 0 : m_Entries.begin()->time;
    const std::string text =
        FormatString("%llu\n%d\n%llu\n", (unsigned long long)m_ExpirationDate, 1, oldest);
    // A cache whose info cannot be written still works; the next start writes it again.
    const std::string folder = GetPath(std::string(), false);
    if (IsDirectory(folder))
        WriteWholeFile(text.data(), text.size(), JoinPath(folder, kWebCacheInfoFileName));
}

bool WebCache::ReadCacheInfo()
{
    const std::vector<std::string> lines = ReadLines(GetPath(kWebCacheInfoFileName, false));
    unsigned long long expiration = 0;
    long long valid = 0;
    // The third line must be present but is not parsed. On failure the expiration date keeps the
    // value it had.
    if (lines.size() < 3 || !ParseUnsigned(lines[0], expiration) || !ParseSigned(lines[1], valid) ||
        valid <= 0)
        return false;
    m_ExpirationDate = int32_t(std::min<unsigned long long>(expiration, INT32_MAX));
    return true;
}

// ---------------------------------------------------------------------------------------------
// WebCacheLockFile

bool WebCacheLockFile::Open(const std::string& folder)
{
    Close();
    m_Stream = fopen(JoinPath(folder, kWebCacheLockFileName).c_str(), "wb");
    if (!m_Stream)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking. The system drops the
    // lock when the process ends, so a crashed download does not keep its folder marked as live.
    if (flock(fileno(m_Stream), LOCK_EX | LOCK_NB) != 0)
    {
        Close();
        return false;
    }
    return true;
}

void WebCacheLockFile::Close()
{
    if (!m_Stream)
        return;
    // Closing the stream releases the lock.
    fclose(m_Stream);
    // Makes a second Close, such as the destructor's, do nothing.
    m_Stream = nullptr;
}
