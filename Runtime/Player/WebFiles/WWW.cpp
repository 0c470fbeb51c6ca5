#include "Runtime/Player/WebFiles/WWW.h"

#include <cstring>
#include <strings.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <mutex>
#include <vector>

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/WebFiles/WebFileDownload.h"
#include "Runtime/Player/WebFiles/WebFileHeader.h"

namespace
{
WWWFactoryFunction* g_Factory = nullptr;

// Whether the bytes so far are the start of one of the web file signatures (with its NUL).
bool MayBeginWebFileSignature(const uint8_t* data, size_t size)
{
    for (const char* signature : {kWebFileSignatureCompressed, kWebFileSignatureRaw})
    {
        const size_t length = std::min(size, strlen(signature) + 1);
        if (memcmp(data, signature, length) == 0)
            return true;
    }
    return false;
}
} // namespace

const char kReplyTooLargeText[] = "The service's reply is too large";

void WWW::LimitReply(size_t bytes, const std::string& service)
{
    m_ReplyLimit = bytes;
    m_ReplyService = service;
}

bool WWW::IsPastReplyLimit(size_t received)
{
    if (m_ReplyLimit == 0 || received <= m_ReplyLimit)
        return false;
    const std::string line = m_ReplyService + " was given up: " + kReplyTooLargeText + " (more than " +
                             std::to_string(m_ReplyLimit) + " bytes)";
    WarningString(line.c_str());
    // Said once: the request ends here.
    m_ReplyLimit = 0;
    return true;
}

void SetWWWFactory(WWWFactoryFunction* factory)
{
    g_Factory = factory;
}

WWWFactoryFunction* GetWWWFactory()
{
    return g_Factory;
}

void ApplyVersionHeader(const std::string& url, WWW::Headers& headers)
{
    if (url.size() <= 3 || url.compare(0, 4, "http") != 0)
        return;
    // Header names are case-insensitive: a script's header in any case gives way.
    for (WWW::Headers::iterator it = headers.begin(); it != headers.end();)
        it = strcasecmp(it->first.c_str(), "X-Vantu-Version") == 0 ? headers.erase(it) : std::next(it);
    headers["X-Vantu-Version"] = kEngineVersion;
}

WWW* WWW::Create(const char* url, const void* postData, int32_t postLength, const Headers& headers,
                 bool cached, int32_t version, uint32_t crc)
{
    if (!url)
    {
        ErrorString("WWW::Create: no URL given");
        return nullptr;
    }
    if (!g_Factory)
    {
        ErrorString("WWW::Create: this build has no web requests");
        return nullptr;
    }
    Headers completed = headers;
    ApplyVersionHeader(url, completed);
    return g_Factory(url, postData, postLength, completed, cached, version, crc);
}

double EstimateRemainingTime(uint32_t downloaded, uint32_t total, double startTime)
{
    const double missing = total > downloaded ? double(total - downloaded) : 0.0;
    const double seconds = std::max(Platform::GetTimeSinceStartup() - startTime, 0.1);
    const double rate = double(downloaded) / seconds;
    if (rate == 0.0)
        return missing > 0.0 ? std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::quiet_NaN();
    return missing / rate;
}

WWW::WWW(bool cached, int32_t version, uint32_t crc)
    : m_Cached(cached), m_CacheVersion(version), m_Crc(crc), m_ThreadPriority(Thread::kNormalPriority)
{
}

WWW::~WWW()
{
    if (m_WebStream)
        m_WebStream->Release();
}

const char* WWW::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    if (m_WebStream && m_WebStream->HasFailed())
    {
        m_Error = m_WebStream->GetError() + " URL: " + GetUrl();
        return m_Error.c_str();
    }
    return nullptr;
}

bool WWW::IsCachedDownload()
{
    if (m_WebStream)
        return !m_WebStream->GetCacheURL().empty();
    return m_Cached;
}

void WWW::SetThreadPriority(int32_t priority)
{
    m_ThreadPriority = priority;
    if (m_WebStream)
        m_WebStream->GetThread().SetPriority(priority);
}

void WWW::FeedWebStream(bool final)
{
    if (!m_WebStreamChecked)
    {
        LockReceivedData();
        const uint8_t* data = GetReceivedData();
        const size_t size = data ? GetReceivedSize() : 0;
        WebFileHeader header;
        int result =
            size > 0 ? ParseWebFileHeader(header, data, data + size) : int(kWebFileHeaderNeedsMoreData);
        // Bytes that begin neither signature are no web file, however long they go on.
        if (result == kWebFileHeaderNeedsMoreData && size > 0 && !MayBeginWebFileSignature(data, size))
            result = kWebFileHeaderInvalid;
        // A header the download could not take from its first chunk never will be complete: the
        // stream is made anyway and fails on it, instead of parsing ever more bytes here.
        if (result == kWebFileHeaderNeedsMoreData && size > kWebDownloadChunkSize)
            result = kWebFileHeaderComplete;
        if (result != kWebFileHeaderNeedsMoreData)
        {
            m_WebStreamChecked = true;
            if (result == kWebFileHeaderComplete)
            {
                // Only a cached request hands its URL to the stream: that is what picks the disk cache.
                const std::string url = m_Cached ? GetUrl() : std::string();
                m_WebStream = new WebFileDownload(m_Cached ? url.c_str() : nullptr,
                                                  m_Cached ? m_CacheVersion : 0, m_Crc);
                m_WebStream->Retain();
                m_WebStream->GetThread().SetPriority(m_ThreadPriority);
            }
        }
        UnlockReceivedData();
    }
    if (!m_WebStream)
        return;
    LockReceivedData();
    const uint8_t* data = GetReceivedData();
    const size_t size = data ? GetReceivedSize() : 0;
    if (size > m_BytesFed || final)
        m_WebStream->AppendData(size > m_BytesFed ? data + m_BytesFed : nullptr,
                                size - std::min(size, m_BytesFed), final);
    m_BytesFed = std::max(m_BytesFed, size);
    UnlockReceivedData();
}

int32_t WWW::GetWebStreamSize() const
{
    if (m_WebStream && m_WebStream->GetStream())
        return int32_t(m_WebStream->GetHeader().completeFileSize);
    return 0;
}

FileStream* WWW::GetStreamResult() const
{
    if (m_WebStream && m_WebStream->IsReady())
        return m_WebStream->GetStream();
    return nullptr;
}

bool WWW::IsDone()
{
    // A stream ready (or failed) before the body has ended does not end the request: until the
    // transfer is done the bundle loader has no data to read (a script resumed then would get
    // no bundle), and waiting for the stream's worker would block on bytes that only the main
    // thread delivers.
    if (m_WebStream)
        return m_WebStream->IsReady() && IsTransferDone();
    return IsTransferDone();
}

void WWW::Retain()
{
    m_References.fetch_add(1, std::memory_order_seq_cst);
}

void WWW::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

namespace
{
std::mutex g_DeferredMutex;
std::vector<WWW*> g_DeferredReleases;
} // namespace

void WWW::ReleaseFromAnyThread()
{
    if (CurrentThread::IsMainThread())
    {
        Release();
        return;
    }
    std::lock_guard<std::mutex> hold(g_DeferredMutex);
    g_DeferredReleases.push_back(this);
}

void WWW::ProcessDeferredReleases()
{
    std::vector<WWW*> pending;
    {
        std::lock_guard<std::mutex> hold(g_DeferredMutex);
        pending.swap(g_DeferredReleases);
    }
    for (WWW* request : pending)
        request->Release();
}

namespace
{
struct WaitForRequest
{
    WWW* request;
    WWW::DoneCallback* callback;
    void* userData;
    WWW::CleanupCallback* cleanup;
};

bool IsThisWait(void* payload, void* wait)
{
    return payload == wait;
}
} // namespace

void WWW::CheckRequestDone(Object* owner, void* payload)
{
    WaitForRequest* wait = static_cast<WaitForRequest*>(payload);
    if (!wait->request->IsDone())
        return;
    WWW::DoneCallback* callback = wait->callback;
    wait->callback = nullptr;
    // Resumed before the cancel, whose release gives the waiter's reference back; a coroutine
    // that waits on the request again gets a wait of its own. The cancel frees `wait`.
    if (callback)
        callback(owner, wait->userData);
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelDelayedCalls(PPtr<Object>(owner), &CheckRequestDone, &IsThisWait, wait);
}

namespace
{
void EndWaitForRequest(void* payload)
{
    WaitForRequest* wait = static_cast<WaitForRequest*>(payload);
    wait->request->Release();
    if (wait->cleanup)
        wait->cleanup(wait->userData);
    delete wait;
}
} // namespace

void WWW::CallWhenDone(WWW* request, DoneCallback* callback, Object* owner, void* userData,
                       CleanupCallback* cleanup)
{
    DelayedCallManager* calls = GetDelayedCallManager();
    if (!calls || !request)
    {
        if (cleanup)
            cleanup(userData);
        return;
    }
    request->Retain();
    WaitForRequest* wait = new WaitForRequest{request, callback, userData, cleanup};
    // A negative interval repeats the check at once in every later pass until it is cancelled.
    calls->QueueDelayedCall(&CheckRequestDone, PPtr<Object>(owner), 0.0f, wait, -1.0f, &EndWaitForRequest,
                            kCallAfterUpdate | kCallNotBeforeNextFrame);
}
