/*
 * Runs HTTP requests against a loopback server in the same process and checks what arrives on both
 * sides. Each test sets up a canned response, starts a request and, before looking at the final
 * outcome, waits for it to end. Body pieces come through a callback on a worker thread, so the
 * gathering helper guards its text with a mutex. The server's recorded request heads show what was
 * really sent.
 */
#include "Platform/Web/HttpRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "LoopbackHttpServer.h"

namespace
{
// A request whose body pieces are gathered, with the thread that delivered them.
struct Download
{
    // The callback keeps a pointer to this object, so a Download must stay in place until its
    // request has ended; the tests call Wait before it goes out of scope.
    bool Start(const std::string& url)
    {
        return request.Start(url,
                             [this](const uint8_t* bytes, size_t length)
                             {
                                 std::lock_guard<std::mutex> hold(mutex);
                                 body.append(reinterpret_cast<const char*>(bytes), length);
                                 ++pieces;
                                 onWorker = std::this_thread::get_id() != mainThread;
                             });
    }
    // Copies under the lock because the worker may still be appending. The piece count and thread
    // flag are read without it, and so only after Wait.
    std::string Body()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return body;
    }

    Platform::HttpRequest request;
    std::mutex mutex;
    std::string body;
    int pieces = 0;
    bool onWorker = false;
    // Taken at construction, so a Download has to be created on the thread that the worker is
    // compared with.
    std::thread::id mainThread = std::this_thread::get_id();
};

std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    // The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is 1792
    // + 1, which is 1 in eight bits. Lost or swapped chunks therefore show up in a comparison.
    for (size_t i = 0; i < size; ++i)
        text[i] = char(i * 7 + i / 251);
    return text;
}
} // namespace

TEST(HttpRequestTests, GetDeliversTheBodyOnTheWorkerWithTheVersionHeader)
{
    LoopbackHttpServer::Response response;
    response.body = Pattern(300000);
    response.chunkSize = 65536;
    LoopbackHttpServer server(response);
    ASSERT_TRUE(server.IsListening());

    Download download;
    ASSERT_TRUE(download.Start(server.URL("/bundles/level.bundle")));
    EXPECT_FALSE(download.request.Start(server.URL("/again"), nullptr)); // runs once
    download.request.Wait();

    EXPECT_TRUE(download.request.IsDone());
    EXPECT_EQ(download.request.GetError(), "");
    EXPECT_EQ(download.request.GetStatusCode(), 200);
    EXPECT_EQ(download.Body(), response.body);
    EXPECT_TRUE(download.onWorker);
    // 300000 bytes leave in five chunks, but the client may receive them split differently, so
    // only more than one piece is required.
    EXPECT_GT(download.pieces, 1);
    EXPECT_EQ(download.request.GetBytesReceived(), 300000);
    EXPECT_EQ(download.request.GetExpectedSize(), 300000);
    EXPECT_FLOAT_EQ(download.request.GetProgress(), 1.0f);

    std::vector<std::string> heads = server.GetRequestHeads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].rfind("GET /bundles/level.bundle HTTP/1.1\r\n", 0), 0u) << heads[0];
    EXPECT_NE(heads[0].find("\r\nX-Vantu-Version: 4.5.4p2"), std::string::npos) << heads[0];
}

TEST(HttpRequestTests, FailuresAreErrorsAndStatusesAreResponses)
{
    // An HTTP error status such as 404 is a normal response with an empty error. What fails is a
    // body shorter than its announced length: 500 of 1000 bytes sent, or 1000 where 5000 were
    // promised.
    struct Case
    {
        const char* name;
        int status;
        int64_t announced;
        size_t sendLimit;
        bool fails;
    } cases[] = {
        {"not found", 404, -1, SIZE_MAX, false},
        {"truncated body", 200, -1, 500, true},
        {"length lies upward", 200, 5000, SIZE_MAX, true},
    };
    for (const Case& c : cases)
    {
        LoopbackHttpServer::Response response;
        response.status = c.status;
        response.body = Pattern(1000);
        response.announcedLength = c.announced;
        response.sendLimit = c.sendLimit;
        LoopbackHttpServer server(response);
        Download download;
        ASSERT_TRUE(download.Start(server.URL("/x")));
        download.request.Wait();
        EXPECT_EQ(download.request.GetStatusCode(), c.status) << c.name;
        EXPECT_EQ(!download.request.GetError().empty(), c.fails)
            << c.name << ": " << download.request.GetError();
        // Bytes received before a failure are still delivered. A limit of SIZE_MAX makes substr
        // return the whole body.
        EXPECT_EQ(download.Body(), response.body.substr(0, c.sendLimit)) << c.name;
    }

    // Nobody listens on the port of a stopped server.
    LoopbackHttpServer stopped(LoopbackHttpServer::Response{});
    const std::string url = stopped.URL("/gone");
    stopped.Stop();
    Download refused;
    // Start succeeds even though the connection will be refused; that shows only after Wait, with
    // status 0 as no response came. An empty URL, in contrast, is turned down by Start itself.
    ASSERT_TRUE(refused.Start(url));
    refused.request.Wait();
    EXPECT_NE(refused.request.GetError(), "");
    EXPECT_EQ(refused.request.GetStatusCode(), 0);
    EXPECT_FALSE(Platform::HttpRequest().Start("", nullptr));
}

TEST(HttpRequestTests, AbortStopsASlowTransferAndReportsProgress)
{
    LoopbackHttpServer::Response response;
    response.body = Pattern(100000);
    response.chunkSize = 1000;
    response.chunkDelaySeconds = 0.02; // two seconds for the whole body
    LoopbackHttpServer server(response);

    Download download;
    ASSERT_TRUE(download.Start(server.URL("/slow")));
    const auto started = std::chrono::steady_clock::now();
    // Waits for some progress, about three of the hundred chunks, and gives up after five seconds
    // so that a stalled transfer cannot hang the test.
    while (download.request.GetBytesReceived() < 3000 &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(download.request.IsDone());
    EXPECT_EQ(download.request.GetExpectedSize(), 100000);
    EXPECT_GT(download.request.GetProgress(), 0.0f);
    EXPECT_LT(download.request.GetProgress(), 1.0f);

    download.request.Abort();
    download.request.Wait();
    // The full body needs 100 delays of 0.02 seconds, so ending within 1.9 seconds shows that
    // Abort cut the transfer short.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900));
    EXPECT_EQ(download.request.GetError(), "Aborted");
    EXPECT_LT(download.request.GetBytesReceived(), 100000);
    server.Stop();
}

TEST(HttpRequestTests, PostsTheBodyWithTheCallersHeadersAndKeepsTheResponseHead)
{
    LoopbackHttpServer::Response response;
    response.body = "ok";
    LoopbackHttpServer server(response);
    // The zero byte checks that the length comes from the vector: all five bytes count, not just
    // the three before it.
    const std::vector<uint8_t> body = {'a', '=', '1', 0, 255};
    Platform::HttpRequest request;
    ASSERT_TRUE(request.Start(server.URL("/form"), {"X-Test: yes", "X-Vantu-Version: 9"}, &body, nullptr));
    request.Wait();
    EXPECT_EQ(request.GetError(), "");

    std::vector<std::string> heads = server.GetRequestHeads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].rfind("POST /form HTTP/1.1\r\n", 0), 0u) << heads[0];
    EXPECT_NE(heads[0].find("\r\nX-Test: yes"), std::string::npos) << heads[0];
    EXPECT_NE(heads[0].find("\r\nContent-Length: 5"), std::string::npos) << heads[0];
    // The caller's version header stands alone; no interim answer is asked for.
    EXPECT_NE(heads[0].find("\r\nX-Vantu-Version: 9"), std::string::npos) << heads[0];
    EXPECT_EQ(heads[0].find("4.5.4p2"), std::string::npos) << heads[0];
    EXPECT_EQ(heads[0].find("Expect:"), std::string::npos) << heads[0];

    const std::string responseHead = request.GetResponseHeaders();
    EXPECT_EQ(responseHead.rfind("HTTP/1.1 200 ", 0), 0u) << responseHead;
    // The line ends on both sides make the match exact, so a length of 20 would not pass for 2.
    EXPECT_NE(responseHead.find("\r\nContent-Length: 2\r\n"), std::string::npos) << responseHead;
}
