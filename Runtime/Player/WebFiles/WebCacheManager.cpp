#include "Runtime/Player/WebFiles/WebCacheManager.h"

#include <mutex>

#include "Runtime/Core/Utilities/RuntimeStatic.h"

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

namespace
{
WebCacheManager* s_Manager = nullptr;
std::once_flag s_ManagerOnce;

void CreateNothing() {}

// At exit the scan thread is waited for, so that no thread outlives the process's statics;
// the manager itself is kept (never destroyed, so that a download worker still running at
// exit never sees it go).
void StopWebCacheScan()
{
    if (s_Manager)
        s_Manager->GetCurrentCache().StopScan();
}

void* const s_ManagerStatic = RegisterRuntimeStaticObject(&s_Manager, &CreateNothing, &StopWebCacheScan, 0);
} // namespace

WebCacheManager& GetWebCacheManager()
{
    std::call_once(s_ManagerOnce,
                   []
                   {
                       WebCacheManager* manager = new WebCacheManager();
                       manager->Initialize();
                       s_Manager = manager;
                   });
    return *s_Manager;
}
