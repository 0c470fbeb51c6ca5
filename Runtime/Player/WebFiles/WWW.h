#pragma once
// The engine's web request. The platform layer derives the request object that runs the
// transfer; this base recognises a web file at the start of the received bytes and feeds them to
// a WebFileDownload (the web stream), which decodes it on a worker of its own. A response that is
// not a web file is only downloaded.
//
// Two kinds: a plain request (kind 1) keeps the data in memory; a cached request (kind 2)
// carries its URL and version to the download, whose files then go through the disk-cache streams
// into the web player cache.
//
// Every request is made by WWW::Create, which completes the headers and asks the platform's
// factory (installed by the platform layer at start) for the object.
//
// Reference counted (atomically): the creator holds the first reference. The queries and the
// feeding run on the main thread; only the release of a script's handle may come from another
// thread (ReleaseFromAnyThread).
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class FileStream;
class Object;
class WebFileDownload;

enum WebRequestKind
{
    kWebRequestPlain = 1,
    kWebRequestCached = 2,
};

class WWW
{
  public:
    typedef std::map<std::string, std::string> Headers;

    // Every web request starts here: copies the headers, applies the version header and makes
    // the platform's request. Null (logged) when no factory is installed or the URL is null.
    static WWW* Create(const char* url, const void* postData, int32_t postLength, const Headers& headers,
                       bool cached, int32_t version, uint32_t crc);

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetReceivedData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetReceivedSize() = 0;
    virtual double GetTimeRemaining() = 0;
    virtual void LockReceivedData() = 0;
    virtual void UnlockReceivedData() = 0;
    virtual void Abort() = 0;
    virtual float GetDownloadProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Null while there is no error. The base's: its own text, else the web stream's error
    // followed by " URL: " and the URL (kept as its own text from then on).
    virtual const char* GetError();
    virtual void SetError(const std::string& error) { m_Error = error; }
    virtual std::string GetUrl() = 0;
    virtual std::string GetResponseHeaders() { return m_ResponseHeaders; }
    virtual bool IsDataReady() = 0;
    // Blocks until the web stream's worker has ended, then lets it count its finished files.
    virtual void WaitForWebStream() = 0;
    virtual int GetCrossDomainAccess() { return 1; }
    virtual int GetKind() = 0;
    // Null until the response was recognised as a web file.
    virtual WebFileDownload* GetWebStream() const { return m_WebStream; }
    // With a web stream: whether it writes into the disk cache (holds a cache name); without
    // one, the request's cached flag.
    virtual bool IsCachedDownload();
    // The web stream worker's priority (Thread priorities), now and for a stream made later.
    virtual void SetThreadPriority(int32_t priority);
    virtual ~WWW();
    virtual bool IsTransferDone() = 0;

    // Hands the bytes received since the last call to the web stream, making the stream once the
    // data's start reads as a web file header; `final` when no more bytes will come.
    void FeedWebStream(bool final);
    // The web stream's decoded files once the stream reports itself ready; null before, and
    // without a stream.
    FileStream* GetStreamResult() const;
    // The web file's announced complete size once known, else 0.
    int32_t GetWebStreamSize() const;
    // With a web stream: its readiness, once the transfer has ended too. Without one: the
    // transfer has ended.
    bool IsDone();
    int32_t GetCacheVersion() const { return m_CacheVersion; }

    // A reply larger than `bytes` is cut off while it arrives: the request ends failed with
    // kReplyTooLargeText and one warning line that names `service` ("The hardware report").
    // 0 (the default) leaves only the connection's own bound. Main thread, right after Create.
    void LimitReply(size_t bytes, const std::string& service);
    // The platform's request asks this as bytes arrive; true once they have passed the limit,
    // when the line has been logged and the request must be aborted.
    bool IsPastReplyLimit(size_t received);

    void Retain();
    void Release();
    // A script handle's release, which the collector's finalizer thread makes too: off the main
    // thread it waits for ProcessDeferredReleases, since the request may only go on the main
    // thread.
    void ReleaseFromAnyThread();
    // Main thread; the player's per-frame download update calls it.
    static void ProcessDeferredReleases();

    // A coroutine waiting for the request: checked after each frame's update from the next
    // frame on; once the request is done, callback(owner, userData) runs once. The request is
    // retained until then; cleanup(userData) runs when the wait ends either way (done, owner
    // gone, calls dropped). Main thread.
    typedef void DoneCallback(Object* owner, void* userData);
    typedef void CleanupCallback(void* userData);
    static void CallWhenDone(WWW* request, DoneCallback* callback, Object* owner, void* userData,
                             CleanupCallback* cleanup);
    // The delayed call behind CallWhenDone: cancelling an owner's calls of it ends its waits.
    static void CheckRequestDone(Object* owner, void* payload);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

  protected:
    WWW(bool cached, int32_t version, uint32_t crc);

  private:
    WebFileDownload* m_WebStream = nullptr;
    bool m_WebStreamChecked = false;
    size_t m_BytesFed = 0;
    std::string m_Error;
    bool m_Cached;
    int32_t m_CacheVersion;
    uint32_t m_Crc;
    int32_t m_ThreadPriority;
    std::string m_ResponseHeaders;
    size_t m_ReplyLimit = 0;
    std::string m_ReplyService;
    std::atomic<int32_t> m_References{1};
};

// The error of a request whose reply passed the limit its maker gave it.
extern const char kReplyTooLargeText[];

// A URL longer than three characters that begins with "http" (so the secure scheme too) carries
// the engine's version under "X-Vantu-Version", replacing a header of that name in any case.
void ApplyVersionHeader(const std::string& url, WWW::Headers& headers);

// The platform's request object: (URL, body or null, body length, completed headers, cached,
// version, crc) -> a started request holding one reference.
typedef WWW* WWWFactoryFunction(const char* url, const void* body, int32_t length,
                                const WWW::Headers& headers, bool cached, int32_t version, uint32_t crc);
void SetWWWFactory(WWWFactoryFunction* factory);
WWWFactoryFunction* GetWWWFactory();

// Seconds until the body is complete at the rate seen since `startTime` (at least 0.1 s back):
// infinite with nothing received yet.
double EstimateRemainingTime(uint32_t downloaded, uint32_t total, double startTime);
