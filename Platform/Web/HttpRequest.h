#pragma once
// The platform's web request: one HTTP GET or POST run on a worker thread of its own, as the
// phone's URL loading service runs it.
//
// Contract:
// - Start(url, onData) begins the request and returns at once; false (and nothing started)
//   for an empty URL or a request that was started before. Each request object runs once.
//   The form with headers sends each "Name: value" line as a request header, and with a body
//   makes the request a POST of exactly those bytes (no other body encoding, no expectation
//   of an interim answer).
// - onData is called on the worker thread, in order, with every piece of the response body
//   as it arrives; never after IsDone() has turned true. The bytes are valid only during the
//   call. onFinished, when given, is called once on the worker after the last onData, when
//   the transfer has ended (succeeded or not, GetError() already set), before IsDone() turns
//   true.
// - URLs that begin with "http" carry the header "X-Vantu-Version: 4.5.4p2" unless the caller
//   gave a header of that name. Redirects are not followed: a redirect is a finished response
//   with its 3xx status.
// - GetResponseHeaders() is the response's head as received so far: the status line and every
//   header line (repeated ones each on their own line), each ended by CR LF.
// - GetStatusCode() is the response's HTTP status once its headers have arrived, else 0.
//   Any status is a finished response (the body of a 404 arrives like any other); only a
//   transfer that could not complete sets an error.
// - GetError() is "" while all is well; after a failed transfer (cannot connect, the body
//   ended before its announced length, an abort) it holds the reason. "Aborted" after Abort.
// - GetBytesReceived() counts body bytes handed to onData; GetExpectedSize() is the announced
//   body length, -1 while unknown; GetProgress() is their ratio in [0, 1], 0 while unknown
//   and 1 once done.
// - Abort() wakes the worker, which stops the transfer at once, and Wait() blocks until the
//   worker has ended. Destroying the object aborts and waits.
// All queries may be made from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform
{
constexpr const char* kWebRequestVersionHeader = "X-Vantu-Version: 4.5.4p2";

class HttpRequest
{
  public:
    typedef std::function<void(const uint8_t* bytes, size_t length)> DataCallback;
    typedef std::function<void()> FinishedCallback;

    HttpRequest() = default;
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool Start(const std::string& url, DataCallback onData, FinishedCallback onFinished = nullptr);
    // Null body: a GET.
    bool Start(const std::string& url, std::vector<std::string> headers, const std::vector<uint8_t>* body,
               DataCallback onData, FinishedCallback onFinished = nullptr);
    void Abort();
    void Wait();

    bool IsDone() const { return m_Done.load(); }
    int GetStatusCode() const { return m_StatusCode.load(); }
    int64_t GetBytesReceived() const { return m_BytesReceived.load(); }
    int64_t GetExpectedSize() const { return m_ExpectedSize.load(); }
    float GetProgress() const;
    std::string GetError() const;
    std::string GetResponseHeaders() const;
    const std::string& GetURL() const { return m_URL; }

  private:
    // The transfer library's callbacks, in the implementation file.
    friend struct HttpRequestCallbacks;
    void Run();
    void SetError(const std::string& error);

    std::string m_URL;
    std::vector<std::string> m_Headers;
    bool m_Post = false;
    std::vector<uint8_t> m_Body;
    DataCallback m_OnData;
    FinishedCallback m_OnFinished;
    std::thread m_Worker;
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_AbortRequested{false};
    std::atomic<int> m_StatusCode{0};
    std::atomic<int64_t> m_BytesReceived{0};
    std::atomic<int64_t> m_ExpectedSize{-1};
    mutable std::mutex m_ErrorMutex;
    std::string m_Error;
    std::string m_ResponseHeaders;
    // The easy handle while the worker runs; only the worker touches it.
    void* m_Handle = nullptr;
    // The transfer's multi handle, which Abort wakes; guarded by m_ErrorMutex.
    void* m_Multi = nullptr;
};
} // namespace Platform
