#pragma once
// The process's web player cache manager: created and initialised on first use, it holds the
// current cache ("Shared", the largest quota) and lives to the end of the process. Only the
// disk-cache streams of downloads use it; in this player no request asks for caching, so
// nothing creates it unless such a request comes.
#include "Runtime/Player/WebFiles/WebPlayerCache.h"

class WebCacheManager
{
  public:
    WebCacheManager() = default;
    ~WebCacheManager();
    WebCacheManager(const WebCacheManager&) = delete;
    WebCacheManager& operator=(const WebCacheManager&) = delete;

    // Stops and deletes any current cache, creates "Shared", cleans the temporary folders and
    // marks the manager ready.
    void Initialize();
    WebCache& GetCurrentCache() { return *m_CurrentCache; }
    bool IsReady() const { return m_Ready; }

  private:
    WebCache* m_CurrentCache = nullptr;
    bool m_Ready = false;
};

// Creates and initialises the manager on first use; thread-safe.
WebCacheManager& GetWebCacheManager();
