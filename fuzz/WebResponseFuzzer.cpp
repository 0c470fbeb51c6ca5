// Fuzz target of the web request path's response handling: the input is all that a server
// answers (head and body, any bytes), played by a loopback server to a real connection. Whatever
// it is, the connection ends (finished or failed) within its time-out, the body it delivers is no
// larger than a request may hold, and a finished response with a length delivered all of it.
// Never a crash, a hang or an unbounded allocation.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEngine.h"
#include "Platform/Threads/MainQueue.h"
#include "Platform/Web/URLConnection.h"
#include "tests/Classes/Vantu/ReplayServer.h"

namespace
{
constexpr uint64_t kBodyLimit = 1u << 20;

// Takes what the connection delivers, as the request's own delegate would.
struct Recorder : Platform::URLConnectionDelegate
{
    void ConnectionDidReceiveResponse(Platform::URLConnection&,
                                      const Platform::URLResponse& response) override
    {
        ++responses;
        announced = response.expectedContentLength;
        status = response.statusCode;
    }
    void ConnectionDidReceiveData(Platform::URLConnection&, const uint8_t*, size_t length) override
    {
        received += length;
    }
    void ConnectionDidFailWithError(Platform::URLConnection&, const std::string&) override { failed = true; }
    void ConnectionDidFinishLoading(Platform::URLConnection&) override { finished = true; }
    int responses = 0;
    int64_t announced = -1;
    int32_t status = 0;
    uint64_t received = 0;
    bool failed = false, finished = false;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (StartFuzzEngineOnce())
    {
        Platform::URLConnectionLimits limits;
        limits.timeoutSeconds = 0.5;
        limits.maximumBodyBytes = kBodyLimit;
        Platform::SetURLConnectionLimits(limits);
    }
    ReplayServer::Answer answer;
    answer.bytes.assign(reinterpret_cast<const char*>(data), size);
    ReplayServer server(answer, 30);
    if (!server.IsListening())
        return 0;
    Recorder recorder;
    Platform::URLRequest request;
    request.url = server.URL("/fuzz");
    std::unique_ptr<Platform::URLConnection> connection = Platform::URLConnection::Start(request, &recorder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!recorder.failed && !recorder.finished)
    {
        if (std::chrono::steady_clock::now() > deadline)
            __builtin_trap(); // a response that never ends the request
        if (Platform::WaitForMainThreadCalls(1))
            Platform::RunMainThreadCalls();
    }
    connection.reset();
    Platform::ClearMainThreadCalls();
    if (recorder.failed == recorder.finished || recorder.received > kBodyLimit || recorder.responses > 1)
        __builtin_trap();
    // A finished body with a length has all of it (a refused status is cut short by its owner).
    if (recorder.finished && recorder.announced >= 0 && recorder.status >= 200 && recorder.status != 204 &&
        recorder.status != 304 && recorder.received != uint64_t(recorder.announced))
        __builtin_trap();
    return 0;
}
