#include "Runtime/Player/WebFiles/WebCacheManager.h"

#include <mutex>

WebCacheManager::~WebCacheManager()
{
    delete m_CurrentCache;
}

void WebCacheManager::Initialize()
{
    delete m_CurrentCache;
    m_CurrentCache = new WebCache("Shared", WebCache::kLargestQuota);
    CleanWebCacheTempFolders();
    m_Ready = true;
}

WebCacheManager& GetWebCacheManager()
{
    // Kept for the life of the process (never destroyed, so that a download worker still
    // running at exit never sees it go).
    static WebCacheManager* manager = nullptr;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       manager = new WebCacheManager();
                       manager->Initialize();
                   });
    return *manager;
}
