#include "Platform/Web/HttpRequest.h"

#include <curl/curl.h>

namespace Platform
{
namespace
{
void InitializeCurlOnce()
{
    // libcurl's global set-up is not thread-safe: once per process, before any handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

HttpRequest::~HttpRequest()
{
    Abort();
    Wait();
}

bool HttpRequest::Start(const std::string& url, DataCallback onData, FinishedCallback onFinished)
{
    if (url.empty() || m_Started.exchange(true))
        return false;
    m_URL = url;
    m_OnData = std::move(onData);
    m_OnFinished = std::move(onFinished);
    InitializeCurlOnce();
    m_Worker = std::thread([this] { Run(); });
    return true;
}

void HttpRequest::Abort()
{
    m_AbortRequested.store(true);
}

void HttpRequest::Wait()
{
    if (m_Worker.joinable())
        m_Worker.join();
}

float HttpRequest::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    const int64_t expected = GetExpectedSize();
    if (expected <= 0)
        return 0.0f;
    const double ratio = double(GetBytesReceived()) / double(expected);
    return float(ratio > 1.0 ? 1.0 : ratio);
}

std::string HttpRequest::GetError() const
{
    std::lock_guard<std::mutex> hold(m_ErrorMutex);
    return m_Error;
}

void HttpRequest::SetError(const std::string& error)
{
    std::lock_guard<std::mutex> hold(m_ErrorMutex);
    m_Error = error;
}

struct HttpRequestCallbacks
{
    static size_t ReceiveBody(char* data, size_t size, size_t count, void* self);
    static int ReportProgress(void* self, curl_off_t total, curl_off_t, curl_off_t, curl_off_t);
};

size_t HttpRequestCallbacks::ReceiveBody(char* data, size_t size, size_t count, void* self)
{
    HttpRequest& request = *static_cast<HttpRequest*>(self);
    const size_t length = size * count;
    if (request.m_AbortRequested.load())
        return 0; // ends the transfer with a write error
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(request.m_Handle), CURLINFO_RESPONSE_CODE, &status);
    request.m_StatusCode.store(int(status));
    curl_off_t expected = -1;
    if (curl_easy_getinfo(static_cast<CURL*>(request.m_Handle), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                          &expected) == CURLE_OK &&
        expected >= 0)
        request.m_ExpectedSize.store(int64_t(expected));
    if (request.m_OnData && length > 0)
        request.m_OnData(reinterpret_cast<const uint8_t*>(data), length);
    request.m_BytesReceived.fetch_add(int64_t(length));
    return length;
}

int HttpRequestCallbacks::ReportProgress(void* self, curl_off_t total, curl_off_t, curl_off_t, curl_off_t)
{
    HttpRequest& request = *static_cast<HttpRequest*>(self);
    if (total > 0)
        request.m_ExpectedSize.store(int64_t(total));
    // Non-zero ends the transfer; libcurl calls this about once a second even while no data
    // arrives, and more often while it does.
    return request.m_AbortRequested.load() ? 1 : 0;
}

void HttpRequest::Run()
{
    CURL* curl = curl_easy_init();
    if (!curl)
    {
        SetError("Could not create the request");
        if (m_OnFinished)
            m_OnFinished();
        m_Done.store(true);
        return;
    }
    m_Handle = curl;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    if (m_URL.compare(0, 4, "http") == 0)
        headers = curl_slist_append(headers, kWebRequestVersionHeader);
    curl_easy_setopt(curl, CURLOPT_URL, m_URL.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpRequestCallbacks::ReceiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpRequestCallbacks::ReportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    m_StatusCode.store(int(status));
    if (m_AbortRequested.load())
        SetError("Aborted");
    else if (result != CURLE_OK)
        SetError(errorText[0] ? errorText : curl_easy_strerror(result));
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    m_Handle = nullptr;
    if (m_OnFinished)
        m_OnFinished();
    m_Done.store(true);
}
} // namespace Platform
