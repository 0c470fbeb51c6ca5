#include "Runtime/Player/WebFiles/WebRequest.h"

#include <algorithm>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/WebFiles/WebFileDownload.h"
#include "Runtime/Player/WebFiles/WebFileHeader.h"

WebRequest* WebRequest::Create(const std::string& url)
{
    return new WebRequest(url, false, 0, 0);
}

WebRequest* WebRequest::CreateCached(const std::string& url, int32_t version, uint32_t crc)
{
    return new WebRequest(url, true, version, crc);
}

WebRequest::WebRequest(const std::string& url, bool cached, int32_t version, uint32_t crc)
    : m_URL(url), m_Cached(cached), m_CacheVersion(version), m_Crc(crc),
      m_ThreadPriority(Thread::kNormalPriority)
{
    // An empty URL starts nothing; the transfer then reports its end at once below.
    if (!m_Transfer.Start(
            url, [this](const uint8_t* bytes, size_t length) { ReceiveData(bytes, length); },
            [this] { TransferFinished(); }))
        m_HeaderDecided = true;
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
