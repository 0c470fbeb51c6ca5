#pragma once
// The engine's web request for web files: one HTTP GET (Platform::HttpRequest) whose response,
// once its first bytes parse as a web file header, is handed piece by piece to a
// WebFileDownload, which decodes it on a worker of its own. Until then the bytes are kept and
// the header is parsed again on every arrival; a response that is not a web file is only
// downloaded.
//
// Two kinds: a plain request (kind 1) keeps the data in memory; the player creates every
// request this way, with caching off, cache version 0 and CRC 0. A cached request (kind 2)
// carries its URL and a version to the download, whose files then go through the disk-cache
// streams into the web player cache.
//
// Reference counted (atomically): the creator holds the first reference; the last Release
// aborts the transfer, waits for it and gives up the download. The queries are for the main
// thread; the response bytes arrive on the transfer's own thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Web/HttpRequest.h"

class WebFileDownload;

enum WebRequestKind
{
    kWebRequestPlain = 1,
    kWebRequestCached = 2,
};

class WebRequest
{
  public:
    // Starts a GET of the URL with caching off, cache version 0 and CRC 0.
    static WebRequest* Create(const std::string& url);
    // Starts a GET whose download is cached under (url, version); crc 0 checks nothing.
    static WebRequest* CreateCached(const std::string& url, int32_t version, uint32_t crc);

    void Retain();
    void Release();

    // With a download: the download's readiness. Without one: the transfer has ended.
    bool IsDone() const;
    // Blocks until the download's worker has ended, then lets it count its finished files.
    void WaitForWebStream();
    int GetKind() const { return m_Cached ? kWebRequestCached : kWebRequestPlain; }
    // The download of the web file; null until the response was recognised as one.
    WebFileDownload* GetWebStream() const { return m_Download.load(std::memory_order_acquire); }
    const std::string& GetUrl() const { return m_URL; }
    int32_t GetCacheVersion() const { return m_CacheVersion; }
    // "" while all is well; the transfer's error first, else the download's followed by the URL.
    std::string GetError() const;
    // From the web file header's complete size once it is known, else the transfer's own.
    float GetProgress() const;
    void Abort() { m_Transfer.Abort(); }
    // The download worker's priority (Thread priorities), now and for a download made later.
    void SetThreadPriority(int32_t priority);

  private:
    WebRequest(const std::string& url, bool cached, int32_t version, uint32_t crc);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // The transfer's thread.
    void ReceiveData(const uint8_t* bytes, size_t length);
    void TransferFinished();
    void CreateDownload();

    std::string m_URL;
    bool m_Cached;
    int32_t m_CacheVersion;
    uint32_t m_Crc;
    std::atomic<int32_t> m_References{1};
    std::atomic<WebFileDownload*> m_Download{nullptr};
    // The bytes kept while the header is incomplete, and whether to go on trying; transfer
    // thread only.
    std::vector<uint8_t> m_Pending;
    bool m_HeaderDecided = false;
    // Guards the download's creation against a priority change from the main thread.
    std::mutex m_PriorityMutex;
    int32_t m_ThreadPriority;
    // Last: destroyed first, so that no response byte arrives while the rest goes.
    Platform::HttpRequest m_Transfer;
};
