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
// A script's request (CreateScriptRequest) is a plain request that may post a body and carry
// headers of its own; it also keeps every response byte and the response head for the script.
//
// Reference counted (atomically): the creator holds the first reference; the last Release
// aborts the transfer, waits for it and gives up the download. The queries are for the main
// thread; the response bytes arrive on the transfer's own thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Web/HttpRequest.h"

class Object;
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
    typedef std::map<std::string, std::string> Headers;
    // A script's request: a POST of the body when there is one, else a GET; the headers after
    // ApplyVersionHeader.
    static WebRequest* CreateScriptRequest(const std::string& url, const std::vector<uint8_t>* body,
                                           Headers headers);
    // A URL longer than three characters that begins with "http" (so the secure scheme too)
    // carries the engine's version under "X-Vantu-Version", replacing a script's header of
    // that name.
    static void ApplyVersionHeader(const std::string& url, Headers& headers);

    void Retain();
    void Release();
    // A script handle's release, which the collector's finalizer thread makes too: off the main
    // thread it waits for ProcessDeferredReleases, since the last release waits for the
    // transfer's worker.
    void ReleaseFromAnyThread();
    // Main thread; the player's per-frame download update calls it.
    static void ProcessDeferredReleases();

    // With a download: the download's readiness. Without one: the transfer has ended.
    bool IsDone() const;
    // Blocks until the download's worker has ended, then lets it count its finished files.
    void WaitForWebStream();
    // Blocks until the transfer has ended (succeeded, failed or aborted). Main thread.
    void WaitForTransfer() { m_Transfer.Wait(); }
    int GetKind() const { return m_Cached ? kWebRequestCached : kWebRequestPlain; }
    // The download of the web file; null until the response was recognised as one.
    WebFileDownload* GetWebStream() const { return m_Download.load(std::memory_order_acquire); }
    const std::string& GetUrl() const { return m_URL; }
    int32_t GetCacheVersion() const { return m_CacheVersion; }
    // "" while all is well; the transfer's error first; for a script's request answered with a
    // status outside 200 to 299, the status, ": " and the server's text for it; else the
    // download's error followed by the URL.
    std::string GetError() const;
    // From the web file header's complete size once it is known, else the transfer's own.
    float GetProgress() const;
    void Abort() { m_Transfer.Abort(); }
    // A script's request: the response bytes received so far, and its head (status line and
    // header lines, each ended by CR LF).
    std::vector<uint8_t> GetData() const;
    std::string GetResponseHeaders() const { return m_Transfer.GetResponseHeaders(); }
    // The download worker's priority (Thread priorities), now and for a download made later.
    void SetThreadPriority(int32_t priority);

    // A coroutine waiting for the request: checked after each frame's update from the next
    // frame on; once the request is done, callback(owner, userData) runs once. The request is
    // retained until then; cleanup(userData) runs when the wait ends either way (done, owner
    // gone, calls dropped). Main thread.
    typedef void DoneCallback(Object* owner, void* userData);
    typedef void CleanupCallback(void* userData);
    static void CallWhenDone(WebRequest* request, DoneCallback* callback, Object* owner, void* userData,
                             CleanupCallback* cleanup);

  private:
    WebRequest(const std::string& url, bool cached, int32_t version, uint32_t crc);
    WebRequest(const std::string& url, const std::vector<uint8_t>* body, const Headers& headers);
    void StartTransfer(std::vector<std::string> headers, const std::vector<uint8_t>* body);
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
    // A script's request keeps the whole response here.
    bool m_KeepsData = false;
    mutable std::mutex m_DataMutex;
    std::vector<uint8_t> m_Data;
    bool m_HeaderDecided = false;
    // Guards the download's creation against a priority change from the main thread.
    std::mutex m_PriorityMutex;
    int32_t m_ThreadPriority;
    // Last: destroyed first, so that no response byte arrives while the rest goes.
    Platform::HttpRequest m_Transfer;
};
