/*
 * Runs one HTTP request per object on a worker thread of its own. Start stores the request and
 * launches Run, which sets up the libcurl handles, drives the transfer and cleans up, while the
 * static callbacks pass headers, body and progress back into the object. Other threads follow it
 * through atomic counters and through texts guarded by m_ErrorMutex, which also guards the multi
 * handle that Abort wakes. Both data and finish callbacks run on the worker, except that nothing
 * runs when Start refuses.
 */
#include "Platform/Web/HttpRequest.h"

#include <strings.h>

#include <cstring>

#include "Platform/Web/CurlTransfer.h"

namespace Platform
{
// The worker uses this object until Run returns, so it is told to stop and then joined before the
// members go away.
HttpRequest::~HttpRequest()
{
    Abort();
    Wait();
}

bool HttpRequest::Start(const std::string& url, DataCallback onData, FinishedCallback onFinished)
{
    return Start(url, {}, nullptr, std::move(onData), std::move(onFinished));
}

bool HttpRequest::Start(const std::string& url, std::vector<std::string> headers,
                        const std::vector<uint8_t>* body, DataCallback onData, FinishedCallback onFinished)
{
    // The URL is tested first, so an empty one does not use up the object; after that the exchange
    // lets a single Start through, even when two threads race.
    if (url.empty() || m_Started.exchange(true))
        return false;
    m_URL = url;
    m_Headers = std::move(headers);
    // Kept apart from the bytes, so that an empty body still makes a POST while a null one does
    // not.
    m_Post = body != nullptr;
    if (body)
        m_Body = *body;
    m_OnData = std::move(onData);
    m_OnFinished = std::move(onFinished);
    InitializeCurlOnce();
    m_Worker = std::thread([this] { Run(); });
    return true;
}

void HttpRequest::Abort()
{
    // The flag is set before the wake: if m_Multi is still null, the worker finds the flag before
    // its first perform. Holding the mutex during the wake keeps Run from destroying the multi
    // handle meanwhile.
    m_AbortRequested.store(true);
    std::lock_guard<std::mutex> hold(m_ErrorMutex);
    if (m_Multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
}

// Not for use inside the callbacks: they run on the worker, which cannot join itself.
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
    // With no known size the progress stays 0 until the request is done. Otherwise 50 of 200 bytes
    // gives 0.25, and 300 of 200 is capped at 1.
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

std::string HttpRequest::GetResponseHeaders() const
{
    std::lock_guard<std::mutex> hold(m_ErrorMutex);
    return m_ResponseHeaders;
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
    static size_t ReceiveHeader(char* data, size_t size, size_t count, void* self);
};

size_t HttpRequestCallbacks::ReceiveHeader(char* data, size_t size, size_t count, void* self)
{
    HttpRequest& request = *static_cast<HttpRequest*>(self);
    const size_t length = size * count;
    std::lock_guard<std::mutex> hold(request.m_ErrorMutex);
    // An interim answer's head is replaced by the final one.
    if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
        request.m_ResponseHeaders.clear();
    // The data has no terminating zero, so its length is passed along.
    request.m_ResponseHeaders.append(data, length);
    return length;
}

size_t HttpRequestCallbacks::ReceiveBody(char* data, size_t size, size_t count, void* self)
{
    HttpRequest& request = *static_cast<HttpRequest*>(self);
    const size_t length = size * count;
    if (request.m_AbortRequested.load())
        return 0; // ends the transfer with a write error
    // Status and size are stored before the data callback, so it can already read them; the byte
    // count grows only after it, and so leaves out the current chunk.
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
    CURLM* multi = curl ? curl_multi_init() : nullptr;
    if (!multi)
    {
        if (curl)
            curl_easy_cleanup(curl);
        SetError("Could not create the request");
        if (m_OnFinished)
            m_OnFinished();
        m_Done.store(true);
        return;
    }
    m_Handle = curl;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    bool versionGiven = false;
    for (const std::string& header : m_Headers)
    {
        // The 16 characters include the colon, and case is ignored: "x-vantu-version: 2" counts as
        // given, and no second one is added.
        versionGiven = versionGiven || strncasecmp(header.c_str(), "X-Vantu-Version:", 16) == 0;
        headers = curl_slist_append(headers, header.c_str());
    }
    // The prefix matches "https" too; URLs of other schemes go without the version header.
    if (m_URL.compare(0, 4, "http") == 0 && !versionGiven)
        headers = curl_slist_append(headers, kWebRequestVersionHeader);
    if (m_Post)
    {
        // The body goes as it is, at once: no interim "continue" round trip.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes. libcurl does not copy the body, so
        // m_Body must stay unchanged until the transfer ends; the "" stands in for an empty
        // vector's pointer, which may be null.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_Body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS,
                         m_Body.empty() ? "" : reinterpret_cast<const char*>(m_Body.data()));
    }
    curl_easy_setopt(curl, CURLOPT_URL, m_URL.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpRequestCallbacks::ReceiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpRequestCallbacks::ReceiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    // Without this libcurl would not call the progress function, which also carries the abort.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpRequestCallbacks::ReportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);

    curl_multi_add_handle(multi, curl);
    {
        std::lock_guard<std::mutex> hold(m_ErrorMutex);
        m_Multi = multi;
    }
    // The multi handle lets Abort wake the wait at once instead of at the next progress call.
    const CURLcode result = RunCurlTransfer(multi, m_AbortRequested);
    {
        // Cleared under the lock before the cleanup below, so a late Abort finds null instead of a
        // freed handle.
        std::lock_guard<std::mutex> hold(m_ErrorMutex);
        m_Multi = nullptr;
    }
    long status = 0;
    // Read again because an answer without a body never reaches ReceiveBody; it stays 0 when no
    // answer came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    m_StatusCode.store(int(status));
    // Tested first, since an aborted transfer can end with CURLE_OK or a write error. An HTTP
    // status such as 404 sets no error here: callers must look at the status code.
    if (m_AbortRequested.load())
        SetError("Aborted");
    else if (result != CURLE_OK)
        SetError(errorText[0] ? errorText : curl_easy_strerror(result));
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    m_Handle = nullptr;
    if (m_OnFinished)
        m_OnFinished();
    // Set last, so whoever sees it knows that the finish callback has returned.
    m_Done.store(true);
}
} // namespace Platform
