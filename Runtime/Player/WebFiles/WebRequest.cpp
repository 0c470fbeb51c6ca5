#include "Runtime/Player/WebFiles/WebRequest.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/WebFiles/WebFileDownload.h"
#include "Runtime/Player/WebFiles/WebFileHeader.h"

namespace
{
// The reason phrase of the head's status line ("Not Found" of "HTTP/1.1 404 Not Found").
std::string StatusText(const std::string& head)
{
    const size_t lineEnd = head.find_first_of("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const size_t code = line.find(' ');
    const size_t text = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
    return text == std::string::npos ? std::string() : line.substr(text + 1);
}
} // namespace

WebRequest* WebRequest::Create(const std::string& url)
{
    return new WebRequest(url, false, 0, 0);
}

WebRequest* WebRequest::CreateCached(const std::string& url, int32_t version, uint32_t crc)
{
    return new WebRequest(url, true, version, crc);
}

WebRequest* WebRequest::CreateScriptRequest(const std::string& url, const std::vector<uint8_t>* body,
                                            Headers headers)
{
    ApplyVersionHeader(url, headers);
    return new WebRequest(url, body, headers);
}

void WebRequest::ApplyVersionHeader(const std::string& url, Headers& headers)
{
    if (url.size() <= 3 || url.compare(0, 4, "http") != 0)
        return;
    // Header names are case-insensitive: a script's header in any case gives way.
    for (Headers::iterator it = headers.begin(); it != headers.end();)
        it = strcasecmp(it->first.c_str(), "X-Vantu-Version") == 0 ? headers.erase(it) : std::next(it);
    headers["X-Vantu-Version"] = kEngineVersion;
}

WebRequest::WebRequest(const std::string& url, bool cached, int32_t version, uint32_t crc)
    : m_URL(url), m_Cached(cached), m_CacheVersion(version), m_Crc(crc),
      m_ThreadPriority(Thread::kNormalPriority)
{
    StartTransfer({}, nullptr);
}

WebRequest::WebRequest(const std::string& url, const std::vector<uint8_t>* body, const Headers& headers)
    : m_URL(url), m_Cached(false), m_CacheVersion(0), m_Crc(0), m_KeepsData(true),
      m_ThreadPriority(Thread::kNormalPriority)
{
    std::vector<std::string> lines;
    for (const auto& header : headers)
        lines.push_back(header.first + ": " + header.second);
    StartTransfer(std::move(lines), body);
}

void WebRequest::StartTransfer(std::vector<std::string> headers, const std::vector<uint8_t>* body)
{
    // An empty URL starts nothing; the transfer then reports its end at once.
    if (!m_Transfer.Start(
            m_URL, std::move(headers), body,
            [this](const uint8_t* bytes, size_t length) { ReceiveData(bytes, length); },
            [this] { TransferFinished(); }))
        m_HeaderDecided = true;
}

std::vector<uint8_t> WebRequest::GetData() const
{
    std::lock_guard<std::mutex> hold(m_DataMutex);
    return m_Data;
}

WebRequest::~WebRequest()
{
    // No byte may arrive for a download that is being given up.
    m_Transfer.Abort();
    m_Transfer.Wait();
    if (WebFileDownload* download = m_Download.exchange(nullptr))
        download->Release();
}

void WebRequest::Retain()
{
    m_References.fetch_add(1, std::memory_order_relaxed);
}

void WebRequest::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

namespace
{
std::mutex g_DeferredMutex;
std::vector<WebRequest*> g_DeferredReleases;
} // namespace

void WebRequest::ReleaseFromAnyThread()
{
    if (CurrentThread::IsMainThread())
    {
        Release();
        return;
    }
    std::lock_guard<std::mutex> hold(g_DeferredMutex);
    g_DeferredReleases.push_back(this);
}

void WebRequest::ProcessDeferredReleases()
{
    std::vector<WebRequest*> pending;
    {
        std::lock_guard<std::mutex> hold(g_DeferredMutex);
        pending.swap(g_DeferredReleases);
    }
    for (WebRequest* request : pending)
        request->Release();
}

bool WebRequest::IsDone() const
{
    // Read first: the download is made on the transfer's thread before the transfer reports
    // its end, so a finished transfer without a download never had one.
    const bool transferDone = m_Transfer.IsDone() || m_URL.empty();
    if (WebFileDownload* download = GetWebStream())
        return download->IsReady();
    return transferDone;
}

void WebRequest::WaitForWebStream()
{
    if (WebFileDownload* download = GetWebStream())
        download->WaitAndUpdate();
}

std::string WebRequest::GetError() const
{
    if (m_URL.empty())
        return "Empty URL";
    std::string error = m_Transfer.GetError();
    if (!error.empty())
        return error;
    // A script's request that the server refused: the status and the server's text for it.
    const int status = m_Transfer.GetStatusCode();
    if (m_KeepsData && m_Transfer.IsDone() && status != 0 && (status < 200 || status > 299))
        return std::to_string(status) + ": " + StatusText(m_Transfer.GetResponseHeaders());
    WebFileDownload* download = GetWebStream();
    if (download && download->HasFailed())
        return download->GetError() + " URL: " + m_URL;
    return std::string();
}

float WebRequest::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    WebFileDownload* download = GetWebStream();
    // The header's complete size is known once the download exists: a response may announce
    // no length at all.
    if (download && download->GetStream() && download->GetHeader().completeFileSize > 0)
    {
        const double ratio =
            double(m_Transfer.GetBytesReceived()) / double(download->GetHeader().completeFileSize);
        return float(std::min(ratio, 1.0));
    }
    return m_Transfer.GetProgress();
}

void WebRequest::SetThreadPriority(int32_t priority)
{
    std::lock_guard<std::mutex> hold(m_PriorityMutex);
    m_ThreadPriority = priority;
    if (WebFileDownload* download = GetWebStream())
        download->GetThread().SetPriority(priority);
}

void WebRequest::CreateDownload()
{
    // Only a cached request hands its URL to the download: that is what picks the disk cache.
    WebFileDownload* download =
        new WebFileDownload(m_Cached ? m_URL.c_str() : nullptr, m_CacheVersion, m_Crc);
    download->Retain();
    std::lock_guard<std::mutex> hold(m_PriorityMutex);
    download->GetThread().SetPriority(m_ThreadPriority);
    m_Download.store(download, std::memory_order_release);
}

void WebRequest::ReceiveData(const uint8_t* bytes, size_t length)
{
    if (m_KeepsData)
    {
        std::lock_guard<std::mutex> hold(m_DataMutex);
        m_Data.insert(m_Data.end(), bytes, bytes + length);
    }
    if (WebFileDownload* download = GetWebStream())
    {
        download->AppendData(bytes, length, false);
        return;
    }
    if (m_HeaderDecided)
        return;
    m_Pending.insert(m_Pending.end(), bytes, bytes + length);
    WebFileHeader header;
    int result = ParseWebFileHeader(header, m_Pending.data(), m_Pending.data() + m_Pending.size());
    // A header the download could not take from its first chunk never will be complete: the
    // download is made anyway and fails on it, instead of keeping the whole response here.
    if (result == kWebFileHeaderNeedsMoreData && m_Pending.size() > kWebDownloadChunkSize)
        result = kWebFileHeaderComplete;
    if (result == kWebFileHeaderNeedsMoreData)
        return;
    m_HeaderDecided = true;
    if (result == kWebFileHeaderComplete)
    {
        CreateDownload();
        GetWebStream()->AppendData(m_Pending.data(), m_Pending.size(), false);
    }
    // Not a web file: nothing more is kept.
    std::vector<uint8_t>().swap(m_Pending);
}

void WebRequest::TransferFinished()
{
    if (WebFileDownload* download = GetWebStream())
        download->AppendData(nullptr, 0, true);
    std::vector<uint8_t>().swap(m_Pending);
}

namespace
{
struct WaitForRequest
{
    WebRequest* request;
    WebRequest::DoneCallback* callback;
    void* userData;
    WebRequest::CleanupCallback* cleanup;
};

bool IsThisWait(void* payload, void* wait)
{
    return payload == wait;
}

void CheckRequestDone(Object* owner, void* payload)
{
    WaitForRequest* wait = static_cast<WaitForRequest*>(payload);
    if (!wait->request->IsDone())
        return;
    WebRequest::DoneCallback* callback = wait->callback;
    wait->callback = nullptr;
    // Resumed before the cancel, whose release gives the waiter's reference back; a coroutine
    // that waits on the request again gets a wait of its own. The cancel frees `wait`.
    if (callback)
        callback(owner, wait->userData);
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelDelayedCalls(PPtr<Object>(owner), &CheckRequestDone, &IsThisWait, wait);
}

void EndWaitForRequest(void* payload)
{
    WaitForRequest* wait = static_cast<WaitForRequest*>(payload);
    wait->request->Release();
    if (wait->cleanup)
        wait->cleanup(wait->userData);
    delete wait;
}
} // namespace

void WebRequest::CallWhenDone(WebRequest* request, DoneCallback* callback, Object* owner, void* userData,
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
