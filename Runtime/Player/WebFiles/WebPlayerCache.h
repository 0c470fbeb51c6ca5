#pragma once
// The web player cache: downloaded web files kept on disk, one folder per URL and version,
// below the application's library folder.
//
//   <root>                    library folder + "VantuCache"
//   <root>/Shared             the one cache; its info file "__info"
//   <root>/Shared/<40 hex>    one committed download: its files and a folder info file "__info"
//   <root>/Temp/<32 hex>      a download in progress, holding "__lock" open while it lives
//
// A cache accounts the bytes its folders use against a quota, lets folders expire after a
// delay, and evicts the oldest folders that are not in use when a download needs room. Its
// scan thread accounts the folders already on disk when the cache is created; downloads may
// commit folders at the same time. The cache's mutex guards the bytes used, the entries and
// the writing of the cache info file after the scan. The path helpers share no state.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

// The root, or "" when the platform has no library folder.
std::string GetWebCacheRoot();
// The root joined with the relative path; an empty path without `create` is the root. With
// `create` the folders are created, and the result is "" when that fails.
std::string GetWebCachePath(const std::string& relativePath, bool create);

// Deletes every folder below <root>/Temp except those whose "__lock" a live download holds.
void CleanWebCacheTempFolders();

// The folder info file: "-1", the commit time, the name count, then one name per line.
// Returns the bytes written, 0 on failure.
size_t WriteWebCacheFolderInfo(const std::string& folder, const std::vector<std::string>& names,
                               uint64_t time);
// False for a missing or malformed file (first line not negative, fewer names than counted).
bool ReadWebCacheFolderInfo(const std::string& folder, uint64_t& time, std::vector<std::string>* names);

// Names of the files inside the cache's folders.
constexpr const char* kWebCacheInfoFileName = "__info";
constexpr const char* kWebCacheLockFileName = "__lock";

// One committed folder.
struct WebCacheEntry
{
    std::string path;
    uint32_t size;
    int32_t version; // the number after the last "@" of the folder name, else 0
    uint64_t time;   // commit time from the folder info file; 0 when it could not be read

    // Oldest first; the multiset puts an entry with an equal time after the ones it has.
    bool operator<(const WebCacheEntry& other) const { return time < other.time; }
};

class WebCache
{
  public:
    static constexpr int64_t kLargestQuota = 0x7FFFFFFFFFFFFFFFll;
    static constexpr uint32_t kExpirationDelay = 12960000; // 150 days in seconds

    // Creates the cache named `name` below the root and starts its scan thread.
    WebCache(const std::string& name, int64_t quota);
    // Stops the scan thread and waits for it.
    ~WebCache();
    // The same, leaving the cache usable (its accounting is then what the scan reached).
    void StopScan();
    WebCache(const WebCache&) = delete;
    WebCache& operator=(const WebCache&) = delete;

    // The root joined with the cache's name and `name` (see GetWebCachePath).
    std::string GetPath(const std::string& name, bool create) const;
    // The folder a download of the URL and version commits to: 40 lowercase hex digits.
    static std::string GetFolderName(const std::string& url, int32_t version);
    // A new, created folder below <root>/Temp; "" when it cannot be created.
    static std::string CreateTempFolder();
    // True when the free space (quota minus used) reaches `bytes`, evicting the oldest folders
    // that are not in use until it does.
    bool MakeRoom(int64_t bytes);
    // Accounts a committed folder (in place of an entry of the same path), or deletes it when
    // its info file says it has expired.
    void AddFolder(const std::string& folder, uint32_t size);

    const std::string& GetName() const { return m_Name; }
    int64_t GetQuota() const { return m_Quota; }
    int64_t GetBytesUsed();
    int64_t GetFreeSpace();
    int32_t GetExpirationDate() const { return m_ExpirationDate; }
    bool IsScanComplete() const { return m_ScanStop.load(); }
    // Copies of the entries, oldest first.
    std::vector<WebCacheEntry> GetEntries();

  private:
    static void* ScanEntry(void* self);
    void Scan();
    // Caller holds the mutex (or no other thread runs yet).
    void WriteCacheInfo();
    bool ReadCacheInfo();

    std::string m_Name;
    int32_t m_ExpirationDate = 0x7FFFFFFF;
    int64_t m_BytesUsed = 0;
    int64_t m_Quota = kLargestQuota;
    uint32_t m_ExpirationDelay = kExpirationDelay;
    Thread m_ScanThread;
    // Set to stop the scan early, and by the scan itself when it has finished.
    std::atomic<bool> m_ScanStop{false};
    Mutex m_Mutex;
    std::multiset<WebCacheEntry> m_Entries;
};

// Holds a temporary folder's "__lock" open with an advisory lock, which is how the cache's
// clean-up and eviction see that a download is still writing there.
class WebCacheLockFile
{
  public:
    WebCacheLockFile() = default;
    ~WebCacheLockFile() { Close(); }
    WebCacheLockFile(const WebCacheLockFile&) = delete;
    WebCacheLockFile& operator=(const WebCacheLockFile&) = delete;

    // Creates (or truncates) folder/__lock and locks it; false when either fails.
    bool Open(const std::string& folder);
    void Close();
    bool IsOpen() const { return m_Stream != nullptr; }

  private:
    FILE* m_Stream = nullptr;
};
