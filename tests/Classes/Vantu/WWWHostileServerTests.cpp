// Scripts' web requests against hostile peers: servers that redirect into local files, send
// bodies without end, lie about lengths, drip or stall, and URLs of schemes that name devices or
// other protocols. Whatever the peer does, the request ends, with an error, holding no more than
// a request may hold, and the main thread keeps its turns.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestTemporaryRoot.h"
#include "Classes/Vantu/WWWConnection.h"
#include "Classes/Vantu/iPhoneWWW.h"
#include "Platform/Threads/MainQueue.h"
#include "Platform/Web/URLConnection.h"
#include "ReplayServer.h"

namespace
{
constexpr uint64_t kTestBodyLimit = 4u << 20;

class HostileServerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InstallPlatformWWW();
        Platform::URLConnectionLimits limits;
        limits.timeoutSeconds = 1.0;
        limits.maximumBodyBytes = kTestBodyLimit;
        Platform::SetURLConnectionLimits(limits);
    }
    void TearDown() override
    {
        Platform::SetURLConnectionLimits(Platform::URLConnectionLimits());
        RemovePlatformWWW();
        Platform::ClearMainThreadCalls();
    }

    // Runs main-queue turns until the request's transfer is done or the seconds pass; `each`
    // runs after every turn with the number of calls that turn ran.
    static bool Pump(WWW& request, const std::function<void(size_t)>& each = {}, double seconds = 15)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!request.IsTransferDone())
        {
            const double left =
                std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            size_t ran = 0;
            if (Platform::WaitForMainThreadCalls(left))
                ran = Platform::RunMainThreadCalls();
            if (each)
                each(ran);
        }
        return true;
    }

    static WWW* Get(const std::string& url)
    {
        return WWW::Create(url.c_str(), nullptr, 0, {}, false, 0, 0);
    }

    static std::string ErrorOf(WWW& request)
    {
        const char* error = request.GetError();
        return error ? error : "(null)";
    }
};

std::string Repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}
} // namespace

TEST_F(HostileServerTest, RedirectsLeadOnlyToTheWeb)
{
    for (const char* target :
         {"file:///etc/passwd", "file:///proc/self/mem", "ftp://127.0.0.1/x", "gopher://127.0.0.1/",
          "dict://127.0.0.1/d", "scp://127.0.0.1/x", "data:text/plain,hi", "/etc/passwd"})
    {
        // A path alone is relative to the server: the redirect stays on it (and loops).
        ReplayServer::Answer answer;
        answer.bytes =
            std::string("HTTP/1.1 302 Found\r\nLocation: ") + target + "\r\nContent-Length: 0\r\n\r\n";
        ReplayServer server(answer);
        ASSERT_TRUE(server.IsListening());
        WWW* request = Get(server.URL("/r"));
        ASSERT_TRUE(Pump(*request)) << target;
        EXPECT_TRUE(request->IsDone()) << target;
        EXPECT_NE(ErrorOf(*request), "(null)") << target;
        EXPECT_EQ(request->GetSize(), 0u) << target;
        request->Release();
    }
}

TEST_F(HostileServerTest, ScriptsAskForLocalFilesAndOtherSchemes)
{
    const std::string folder = TestTemporaryRoot() + "/HostileServerTest-" + std::to_string(getpid());
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    std::ofstream(folder + "/plain.txt") << "local bytes";
    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case
    {
        std::string url;
        const char* body; // null: the request fails
    };
    const Case cases[] = {
        {"file://" + folder + "/plain.txt", "local bytes"},
        {"file://localhost" + folder + "/plain.txt", "local bytes"},
        {"file:///proc/self/mem", nullptr}, // a read error is no empty file
        {"file:///dev/zero", nullptr},      // a device has no end
        {"file://" + fifo, nullptr},        // a pipe without writer would block for good
        {"file://" + folder, nullptr},      // a folder
        {"file://" + folder + "/none", nullptr},
        {"file://elsewhere.invalid/etc/passwd", nullptr},
        {"ftp://127.0.0.1:1/x", nullptr},
        {"gopher://127.0.0.1:1/", nullptr},
        {"dict://127.0.0.1:1/d", nullptr},
        {"telnet://127.0.0.1:1", nullptr},
        {"ldap://127.0.0.1:1/", nullptr},
        {"smb://127.0.0.1:1/share", nullptr},
        {"no scheme at all", nullptr},
    };
    for (const Case& c : cases)
    {
        WWW* request = Get(c.url);
        ASSERT_TRUE(Pump(*request)) << c.url;
        EXPECT_TRUE(request->IsDone()) << c.url;
        const uint8_t* data = request->GetData();
        const std::string body =
            data ? std::string(reinterpret_cast<const char*>(data), request->GetSize()) : "";
        if (c.body)
        {
            EXPECT_EQ(ErrorOf(*request), "(null)") << c.url;
            EXPECT_EQ(body, c.body) << c.url;
        }
        else
        {
            EXPECT_NE(ErrorOf(*request), "(null)") << c.url;
            EXPECT_EQ(body, "") << c.url;
        }
        request->Release();
    }
    system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(HostileServerTest, EveryHostileAnswerEndsWithAnError)
{
    struct Case
    {
        const char* what;
        ReplayServer::Answer answer;
        const char* error; // the error's start
        const char* scheme = "http";
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunk = "400\r\n" + std::string(1024, 'A') + "\r\n";
    const Case cases[] = {
        {"a body of no length and no end", {ok + "\r\n", std::string(65536, 'A')}, "The response is larger"},
        {"zeros of no length and no end", {ok + "\r\n", std::string(65536, '\0')}, "The response is larger"},
        {"a chunked body without end",
         {ok + "Transfer-Encoding: chunked\r\n\r\n", chunk},
         "The response is larger"},
        {"a length beyond what a request holds",
         {ok + "Content-Length: 5000000\r\n\r\nabc"},
         "The response is larger"},
        {"an overflowing length",
         {ok + "Content-Length: 99999999999999999999\r\n\r\nsix by"},
         "The response's Content-Length"},
        {"a length that is no number",
         {ok + "Content-Length: 12abc\r\n\r\nsix by"},
         "The response's Content-Length"},
        {"a negative length", {ok + "Content-Length: -6\r\n\r\nsix by"}, ""},
        {"two lengths",
         {ok + "Content-Length: 6\r\nContent-Length: 60\r\n\r\nsix by"},
         "The response's Content-Length"},
        {"a body short of its length", {ok + "Content-Length: 1000\r\n\r\nsix by"}, ""},
        {"a head without end",
         {ok, "X-More: " + std::string(1000, 'x') + "\r\n"},
         "The response's header is too large"},
        {"interim heads without end",
         {"", "HTTP/1.1 100 Continue\r\n\r\n"},
         "The response's header is too large"},
        {"a redirect with a body without end",
         {"HTTP/1.1 302 Found\r\nLocation: /again\r\n\r\n", "A"},
         "too many HTTP redirects"},
        {"a head, then nothing", {ok + "Content-Length: 100\r\n\r\n", "", true}, "The request timed out."},
        {"nothing at all", {"", "", true}, "The request timed out."},
        {"a dripped head",
         {ok + "Content-Length: 5\r\n\r\nhello", "", false, 0.05},
         "The request timed out."},
        {"a dripped body", {ok + "\r\n", "A", false, 0.05}, "The request timed out."},
        {"TLS to a plain server", {"", "", true}, "The request timed out.", "https"},
    };
    for (const Case& c : cases)
    {
        ReplayServer server(c.answer);
        ASSERT_TRUE(server.IsListening());
        WWW* request = Get(server.URL("/hostile", c.scheme));
        bool doneEarly = false, boundedTurns = true;
        // A case that never ends is reported with the others, then ended by its release.
        EXPECT_TRUE(Pump(*request,
                         [&](size_t ran)
                         {
                             boundedTurns = boundedTurns && ran <= Platform::kMainThreadCallsPerRun;
                             doneEarly = doneEarly || (request->IsDone() && !request->IsTransferDone());
                         }))
            << c.what;
        EXPECT_TRUE(request->IsDone()) << c.what;
        EXPECT_FALSE(doneEarly) << c.what;
        EXPECT_TRUE(boundedTurns) << c.what;
        const std::string error = ErrorOf(*request);
        EXPECT_NE(error, "(null)") << c.what;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
        EXPECT_LE(request->GetSize(), kTestBodyLimit) << c.what;
        request->Release();
    }
}

TEST_F(HostileServerTest, AFastServerWaitsForTheMainThread)
{
    // Nobody takes the blocks for a while: what waits in the main queue stays within the
    // transfer's window, and the download goes on once the main thread takes them again.
    ReplayServer::Answer answer;
    const size_t size = 3u << 20;
    answer.bytes =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + std::string(size, 'B');
    ReplayServer server(answer);
    WWW* request = Get(server.URL("/fast"));
    while (request->GetUploadProgress() < 1.0f) // the response has come
        if (Platform::WaitForMainThreadCalls(10))
            Platform::RunMainThreadCalls();
    const size_t before = request->GetSize();
    // The main thread busy elsewhere until the transfer holds the rest of the body back (were it
    // not held back, the whole body would queue and the wait would end empty).
    ASSERT_TRUE(Platform::WaitForConnectionHeldBack(10));
    // One run takes what was queued when it began (the worker refills the queue meanwhile).
    Platform::RunMainThreadCalls();
    EXPECT_LE(request->GetSize() - before, Platform::kBytesInFlight + 65536);
    ASSERT_TRUE(Pump(*request));
    EXPECT_EQ(ErrorOf(*request), "(null)");
    EXPECT_EQ(request->GetSize(), size);
    request->Release();
}

TEST_F(HostileServerTest, ALongBodyThatIsNoWebFileIsDoneOnlyAtItsEnd)
{
    // Text of no NUL byte runs past the web file check's first block: it is no web file, and the
    // request is done when its body has ended.
    ReplayServer::Answer answer;
    const std::string text = Repeat("plain text, no web file. ", 20000);
    answer.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n";
    answer.endless.clear();
    ReplayServer::Answer slow = answer;
    slow.bytes += text.substr(0, text.size() / 2);
    slow.hold = true; // the rest never comes: the request times out, never done early
    ReplayServer server(slow);
    WWW* request = Get(server.URL("/text"));
    bool doneEarly = false;
    ASSERT_TRUE(Pump(*request, [&](size_t)
                     { doneEarly = doneEarly || (request->IsDone() && !request->IsTransferDone()); }));
    EXPECT_FALSE(doneEarly);
    EXPECT_EQ(request->GetWebStream(), nullptr);
    EXPECT_EQ(ErrorOf(*request), "The request timed out.");
    request->Release();

    answer.bytes += text;
    ReplayServer whole(answer);
    request = Get(whole.URL("/text"));
    ASSERT_TRUE(Pump(*request));
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetWebStream(), nullptr);
    EXPECT_EQ(ErrorOf(*request), "(null)");
    EXPECT_EQ(request->GetSize(), text.size());
    request->Release();
}

TEST_F(HostileServerTest, AnAnnouncedLengthReservesOnlyWhatMayCome)
{
    // A few bytes announcing a body near the limit: the buffer is not made that large on the
    // server's word alone.
    Platform::URLConnectionLimits limits = Platform::GetURLConnectionLimits();
    limits.maximumBodyBytes = 256u << 20;
    Platform::SetURLConnectionLimits(limits);
    ReplayServer::Answer answer;
    answer.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 200000000\r\n\r\nsix by";
    answer.hold = true;
    ReplayServer server(answer);
    struct Owner : WWWConnectionOwner
    {
        void ReportStatusError(int32_t, const char*) override {}
        void ReportResponse(int32_t, uint32_t, const char*) override {}
        void ReportReceivedData(uint32_t received, uint32_t) override { this->received = received; }
        void ReportFailed(const char*) override {}
        void ReportFinished() override {}
        void ReportSentBody(int32_t, int32_t) override {}
        uint32_t received = 0;
    } owner;
    VantuWWWConnectionDelegate* delegate = StartWWWGetConnection(&owner, {}, server.URL("/big").c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (owner.received == 0 && std::chrono::steady_clock::now() < deadline)
        if (Platform::WaitForMainThreadCalls(1))
            Platform::RunMainThreadCalls();
    ASSERT_NE(delegate->GetData(), nullptr);
    EXPECT_EQ(delegate->GetData()->size(), 6u);
    EXPECT_LE(delegate->GetData()->capacity(), kMaximumReservedBodyBytes);
    DestroyWWWConnection(delegate);
}
