#include "Runtime/Player/WebFiles/WebCacheAccess.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "Runtime/Player/WebFiles/WebCacheManager.h"

namespace
{
// Every call goes to the current cache of the manager, which the first call creates.
WebCache& Cache()
{
    return GetWebCacheManager().GetCurrentCache();
}

bool CreateTemporaryFolder(std::string& path)
{
    path = WebCache::CreateTempFolder();
    return !path.empty();
}

int64_t GetFreeSpace()
{
    return Cache().GetFreeSpace();
}

bool MakeRoom(uint64_t size)
{
    return Cache().MakeRoom(int64_t(std::min<uint64_t>(size, uint64_t(WebCache::kLargestQuota))));
}

bool EnsureCacheFolder()
{
    return !Cache().GetPath(std::string(), true).empty();
}

uint64_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t time)
{
    return WriteWebCacheFolderInfo(folder, names, uint64_t(std::max<int64_t>(time, 0)));
}

std::string GetFolderName(const std::string& url, int32_t version)
{
    return WebCache::GetFolderName(url, version);
}

std::string GetFolderPath(const std::string& folderName)
{
    if (folderName.empty())
        return std::string();
    return Cache().GetPath(folderName, false);
}

void RecordFolder(const std::string& folderName, uint64_t size)
{
    if (folderName.empty())
        return;
    Cache().AddFolder(Cache().GetPath(folderName, false), uint32_t(std::min<uint64_t>(size, UINT32_MAX)));
}

// Constant-initialised: a download may ask for the table at any time.
constexpr WebCacheAccess s_WebPlayerCache = {&CreateTemporaryFolder, &GetFreeSpace,  &MakeRoom,
                                             &EnsureCacheFolder,     &WriteInfoFile, &GetFolderName,
                                             &GetFolderPath,         &RecordFolder};
// Read by download workers while a test may swap it on the main thread.
std::atomic<const WebCacheAccess*> s_Current{&s_WebPlayerCache};
} // namespace

const WebCacheAccess& GetWebCacheAccess()
{
    return *s_Current.load(std::memory_order_acquire);
}

void SetWebCacheAccess(const WebCacheAccess* access)
{
    s_Current.store(access ? access : &s_WebPlayerCache, std::memory_order_release);
}
