#pragma once
// What the disk-cache streams of web file downloads need of the web player cache. The table in
// use by default is the process's web player cache (WebCacheManager's current cache), created
// on the first call of one of these functions; tests may put another table in its place.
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
    // The folder name for a URL and version, and its full path inside the cache ("" for an
    // empty name, so that nothing is ever committed over the cache's own folder).
    std::string (*GetFolderName)(const std::string& url, int32_t version) = nullptr;
    std::string (*GetFolderPath)(const std::string& folderName) = nullptr;
    // Records a committed folder and its size.
    void (*RecordFolder)(const std::string& folderName, uint64_t size) = nullptr;
};

// The table in use; never null.
const WebCacheAccess& GetWebCacheAccess();
// Replaces the table (tests); null restores the web player cache.
void SetWebCacheAccess(const WebCacheAccess* access);
