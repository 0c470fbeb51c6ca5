#pragma once
// What the disk-cache streams of web file downloads need of the web player cache. The cache
// fills this table when it starts; until then every call answers "no cache" (no folder, no
// space, nothing written), so a cached download falls back to memory.
#include <cstdint>
#include <string>
#include <vector>

struct WebCacheAccess
{
    // A fresh temporary folder for one download's files; false when none can be made.
    bool (*CreateTemporaryFolder)(std::string& path) = nullptr;
    // The quota minus the space in use.
    int64_t (*GetFreeSpace)() = nullptr;
    // Evicts old folders until size bytes fit; false when they cannot.
    bool (*MakeRoom)(uint64_t size) = nullptr;
    // Makes sure the cache's own folder exists.
    bool (*EnsureCacheFolder)() = nullptr;
    // Writes the "__info" file of a folder listing the names, with the given time; the bytes
    // written, 0 on failure.
    uint64_t (*WriteInfoFile)(const std::string& folder, const std::vector<std::string>& names,
                              int64_t time) = nullptr;
    // The folder name for a URL and version, and its full path inside the cache.
    std::string (*GetFolderName)(const std::string& url, int32_t version) = nullptr;
    std::string (*GetFolderPath)(const std::string& folderName) = nullptr;
    // Records a committed folder and its size.
    void (*RecordFolder)(const std::string& folderName, uint64_t size) = nullptr;
};

// The table in use; never null.
const WebCacheAccess& GetWebCacheAccess();
// Replaces the table (the cache at start-up, tests); null restores the "no cache" answers.
void SetWebCacheAccess(const WebCacheAccess* access);
