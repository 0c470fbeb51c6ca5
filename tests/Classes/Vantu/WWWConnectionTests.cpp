// Scripts' web requests on the platform side: the connection delegate against a loopback
// server that a child process runs (plain HTTP, and HTTPS with a self-signed certificate the
// test makes), events pumped from the main queue the way the run loop delivers them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestTemporaryRoot.h"
#include "Classes/Vantu/WWWConnection.h"
#include "Classes/Vantu/iPhoneWWW.h"
#include "Platform/Threads/MainQueue.h"
#include "tests/LogCapture.h"

extern char** environ;

namespace
{
// Paths: /text, /nolength, /missing (404), /error (500), /redirect (to /text), /elsewhere (to
// /auth on "localhost", another host name for the same server), /auth (Basic, ann:secret),
// /cookies (two Set-Cookie headers), /echo (answers with what it received), /stall (headers,
// then nothing), /large (1 MB in pieces).
const char kServer[] = R"PY(
import base64, socketserver, ssl, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def log_message(self, *args): pass
    def send(self, status, body, headers=(), length=True):
        self.send_response(status)
        for k, v in headers: self.send_header(k, v)
        if length: self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self): self.route(b"")
    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0"))
        self.route(self.rfile.read(n))
    def route(self, body):
        p = self.path
        if p == "/text": self.send(200, b"hello")
        elif p == "/nolength": self.send(200, b"no length here", length=False)
        elif p == "/missing": self.send(404, b"gone")
        elif p == "/error": self.send(500, b"broken")
        elif p == "/redirect": self.send(302, b"", [("Location", "/text")])
        elif p == "/elsewhere": self.send(302, b"", [("Location", "http://localhost:%d/auth" % self.server.server_port)])
        elif p == "/auth":
            good = "Basic " + base64.b64encode(b"ann:secret").decode()
            if self.headers.get("Authorization") == good: self.send(200, b"welcome")
            else: self.send(401, b"who?", [("WWW-Authenticate", 'Basic realm="test"')])
        elif p == "/cookies": self.send(200, b"c", [("Set-Cookie", "a=1"), ("Set-Cookie", "b=2")])
        elif p == "/echo":
            seen = self.command + "\n" + "".join("%s: %s\n" % (k, v) for k, v in self.headers.items()) + "\n"
            self.send(200, seen.encode() + body)
        elif p == "/stall":
            self.send_response(200); self.send_header("Content-Length", "100"); self.end_headers()
            self.wfile.flush(); time.sleep(20)
        elif p == "/large":
            data = bytes(range(256)) * 4096
            self.send_response(200); self.send_header("Content-Length", str(len(data))); self.end_headers()
            for i in range(0, len(data), 65536): self.wfile.write(data[i:i + 65536]); self.wfile.flush()
        else: self.send(404, b"")

plain = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
secure = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
secure.socket = context.wrap_socket(secure.socket, server_side=True)
for s in (plain, secure):
    s.daemon_threads = True
    threading.Thread(target=s.serve_forever, daemon=True).start()
print(plain.server_port, secure.server_port, flush=True)
time.sleep(60)
)PY";

class ServerProcess
{
  public:
    ServerProcess()
    {
        m_Folder = TestTemporaryRoot() + "/WWWConnectionTests-" + std::to_string(getpid());
        const std::string make = "mkdir -p '" + m_Folder + "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                 "-keyout '" + m_Folder + "/key.pem' -out '" + m_Folder + "/cert.pem' >/dev/null 2>&1";
        if (system(make.c_str()) != 0)
            return;
        std::ofstream(m_Folder + "/server.py") << kServer;
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = m_Folder + "/server.py", cert = m_Folder + "/cert.pem", key = m_Folder + "/key.pem";
        const char* argv[] = {"python3", script.c_str(), cert.c_str(), key.c_str(), nullptr};
        if (posix_spawnp(&m_Pid, "python3", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* reader = fdopen(out[0], "r");
        if (m_Pid > 0 && reader && fscanf(reader, "%d %d", &m_Port, &m_SecurePort) != 2)
            m_Port = 0;
        if (reader)
            fclose(reader);
    }
    ~ServerProcess()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        system(("rm -rf '" + m_Folder + "'").c_str());
    }
    bool Running() const { return m_Port > 0; }
    std::string URL(const std::string& path, const std::string& host = "127.0.0.1") const
    {
        return "http://" + host + ":" + std::to_string(m_Port) + path;
    }
    std::string SecureURL(const std::string& path) const
    {
        return "https://127.0.0.1:" + std::to_string(m_SecurePort) + path;
    }

  private:
    std::string m_Folder;
    pid_t m_Pid = -1;
    int m_Port = 0, m_SecurePort = 0;
};

ServerProcess& Server()
{
    static ServerProcess server;
    return server;
}

struct RecordingOwner : WWWConnectionOwner
{
    void ReportStatusError(int32_t status, const char* text) override
    {
        events.push_back("status " + std::to_string(status) + " " + text);
        done = true;
    }
    void ReportResponse(int32_t status, uint32_t expected, const char* headerText) override
    {
        events.push_back("response " + std::to_string(status) + " " + std::to_string(expected));
        headers = headerText ? headerText : "(null)";
    }
    void ReportReceivedData(uint32_t received, uint32_t expected) override { this->received = received; }
    void ReportFailed(const char* error) override
    {
        events.push_back(std::string("failed ") + error);
        done = true;
    }
    void ReportFinished() override
    {
        events.push_back("finished");
        done = true;
    }
    void ReportSentBody(int32_t written, int32_t expected) override { sent = written; }
    std::vector<std::string> events;
    std::string headers;
    uint32_t received = 0;
    int32_t sent = 0;
    bool done = false;
};

// Delivers main-queue calls until the owner is done, or fails the test after a while.
bool PumpUntilDone(RecordingOwner& owner, double seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!owner.done)
    {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        if (Platform::WaitForMainThreadCalls(left))
            Platform::RunMainThreadCalls();
    }
    Platform::RunMainThreadCalls();
    return true;
}

std::string Body(VantuWWWConnectionDelegate* delegate)
{
    const uint8_t* bytes = GetWWWConnectionDataBytes(delegate);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), GetWWWConnectionDataLength(delegate)) : "";
}

class WWWConnectionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!Server().Running())
            GTEST_SKIP() << "the loopback server (python3, openssl) could not start";
    }
    void TearDown() override
    {
        OverrideWWWConnectionClassNames(nullptr, nullptr);
        Platform::ClearMainThreadCalls();
    }
    VantuWWWConnectionDelegate* Get(RecordingOwner& owner, const std::string& url, const WWWHeaderDictionary& headers = {})
    {
        return StartWWWGetConnection(&owner, headers, url.c_str());
    }
};
} // namespace

TEST(WWWConnectionURL, CredentialsAreTakenOutOfTheURL)
{
    VantuWWWConnectionDelegate delegate;
    delegate.InitWithURL("http://ann:secret@example.invalid:8080/a/b.txt?q=1#part", nullptr);
    ASSERT_NE(delegate.GetUser(), nullptr);
    EXPECT_EQ(*delegate.GetUser(), "ann");
    EXPECT_EQ(*delegate.GetPassword(), "secret");
    EXPECT_EQ(delegate.GetURL(), "http://example.invalid:8080/a/b.txt?q=1#part"); // the query stays

    VantuWWWConnectionDelegate plain;
    plain.InitWithURL("http://example.invalid/x?y=2", nullptr);
    EXPECT_EQ(plain.GetUser(), nullptr);
    EXPECT_EQ(plain.GetURL(), "http://example.invalid/x?y=2");

    const WWWHeaderDictionary dictionary = MakeHeaderDictionary({{"B", "2"}, {"A", "1"}});
    EXPECT_EQ(dictionary, (WWWHeaderDictionary{{"A", "1"}, {"B", "2"}}));
}

TEST(WWWConnectionURL, UnsuitableClassSettingsAreAssertions)
{
    LogCapture log;
    OverrideWWWConnectionClassNames("NoSuchDelegate", nullptr);
    EXPECT_EQ(StartWWWGetConnection(nullptr, {}, "http://127.0.0.1:1/"), nullptr);
    OverrideWWWConnectionClassNames(nullptr, "NoSuchProvider");
    EXPECT_EQ(StartWWWGetConnection(nullptr, {}, "http://127.0.0.1:1/"), nullptr);
    OverrideWWWConnectionClassNames(nullptr, nullptr);
    const std::string text = log.Text();
    EXPECT_NE(text.find("You MUST subclass VantuWWWConnectionDelegate"), std::string::npos);
    EXPECT_NE(text.find("You MUST implement VantuWWWRequestProvider protocol"), std::string::npos);
    EXPECT_STREQ(GetWWWConnectionDelegateClassName(), "VantuWWWConnectionDelegate");
}

TEST_F(WWWConnectionTest, ResponsesStatusesAndBodies)
{
    struct Case
    {
        const char* path;
        std::vector<std::string> events;
        const char* body;
    };
    for (const Case& c : {Case{"/text", {"response 200 5", "finished"}, "hello"},
                          Case{"/nolength", {"response 200 0", "finished"}, "no length here"},
                          Case{"/redirect", {"response 200 5", "finished"}, "hello"},
                          Case{"/missing", {"status 404 not found", "response 404 4"}, ""},
                          Case{"/error", {"status 500 internal server error", "response 500 6"}, ""}})
    {
        RecordingOwner owner;
        VantuWWWConnectionDelegate* delegate = Get(owner, Server().URL(c.path));
        ASSERT_TRUE(PumpUntilDone(owner)) << c.path;
        EXPECT_EQ(owner.events, c.events) << c.path;
        EXPECT_EQ(Body(delegate), c.body) << c.path;
        EXPECT_NE(owner.headers.find("Server: "), std::string::npos) << c.path;
        DestroyWWWConnection(delegate);
    }
    // A refused connection fails with the transport's description.
    RecordingOwner refused;
    VantuWWWConnectionDelegate* delegate = Get(refused, "http://127.0.0.1:1/");
    ASSERT_TRUE(PumpUntilDone(refused));
    ASSERT_EQ(refused.events.size(), 1u);
    EXPECT_EQ(refused.events[0].compare(0, 7, "failed "), 0);
    DestroyWWWConnection(delegate);
}

TEST_F(WWWConnectionTest, RepeatedHeadersKeepEveryValue)
{
    RecordingOwner owner;
    VantuWWWConnectionDelegate* delegate = Get(owner, Server().URL("/cookies"));
    ASSERT_TRUE(PumpUntilDone(owner));
    EXPECT_NE(owner.headers.find("Set-Cookie: a=1, b=2\n"), std::string::npos) << owner.headers;
    DestroyWWWConnection(delegate);
}

TEST_F(WWWConnectionTest, PostsSendTheBodyWithItsOwnLength)
{
    // The caller's "Content-Length" gives way to the body's, an empty body's too.
    const struct
    {
        std::string body, given;
    } cases[] = {{std::string("a=1&b=") + std::string(3000, 'x'), "3"}, {"", "10"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("body of " + std::to_string(c.body.size()) + " bytes");
        RecordingOwner owner;
        VantuWWWConnectionDelegate* delegate =
            StartWWWPostConnection(&owner, {{"Content-Length", c.given}, {"X-Test", "yes"}},
                                   Server().URL("/echo").c_str(), c.body.data(), int32_t(c.body.size()));
        ASSERT_TRUE(PumpUntilDone(owner));
        const std::string seen = Body(delegate);
        EXPECT_EQ(seen.compare(0, 5, "POST\n"), 0) << seen;
        EXPECT_NE(seen.find("Content-Length: " + std::to_string(c.body.size()) + "\n"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("Content-Length: " + c.given + "\n"), std::string::npos) << seen;
        EXPECT_NE(seen.find("X-Test: yes\n"), std::string::npos);
        EXPECT_EQ(seen.substr(seen.find("\n\n") + 2), c.body);
        EXPECT_EQ(owner.sent, int32_t(c.body.size()));
        DestroyWWWConnection(delegate);
    }
}

TEST_F(WWWConnectionTest, CredentialsGoOnceAndOnlyToTheirHost)
{
    RecordingOwner owner;
    VantuWWWConnectionDelegate* delegate = Get(owner, "http://ann:secret@127.0.0.1:" +
                                                          Server().URL("").substr(Server().URL("").rfind(':') + 1) + "/auth");
    ASSERT_TRUE(PumpUntilDone(owner));
    EXPECT_EQ(owner.events, (std::vector<std::string>{"response 200 7", "finished"}));
    EXPECT_EQ(Body(delegate), "welcome");
    DestroyWWWConnection(delegate);

    // Wrong credentials are offered once, then the challenge is cancelled; a redirect to another
    // host never gets the URL's credentials; no credentials at all cancel at once.
    const std::string port = Server().URL("").substr(Server().URL("").rfind(':') + 1);
    for (const std::string& url : {"http://ann:wrong@127.0.0.1:" + port + "/auth",
                                   "http://ann:secret@127.0.0.1:" + port + "/elsewhere", Server().URL("/auth")})
    {
        RecordingOwner refused;
        VantuWWWConnectionDelegate* d = Get(refused, url);
        ASSERT_TRUE(PumpUntilDone(refused)) << url;
        ASSERT_EQ(refused.events.size(), 1u) << url;
        EXPECT_EQ(refused.events[0].compare(0, 7, "failed "), 0) << url;
        DestroyWWWConnection(d);
    }
}

TEST_F(WWWConnectionTest, SelfSignedCertificatesOnlyWithTheSetting)
{
    RecordingOwner refused;
    VantuWWWConnectionDelegate* delegate = Get(refused, Server().SecureURL("/text"));
    ASSERT_TRUE(PumpUntilDone(refused));
    ASSERT_EQ(refused.events.size(), 1u);
    EXPECT_NE(refused.events[0].find("certificate"), std::string::npos) << refused.events[0];
    DestroyWWWConnection(delegate);

    OverrideWWWConnectionClassNames("VantuWWWConnectionSelfSignedCertDelegate", nullptr);
    RecordingOwner accepted;
    delegate = Get(accepted, Server().SecureURL("/text"));
    ASSERT_TRUE(PumpUntilDone(accepted));
    EXPECT_EQ(accepted.events, (std::vector<std::string>{"response 200 5", "finished"}));
    EXPECT_EQ(Body(delegate), "hello");
    DestroyWWWConnection(delegate);
}

TEST_F(WWWConnectionTest, AbortEndsAStalledRequestAtOnce)
{
    RecordingOwner owner;
    VantuWWWConnectionDelegate* delegate = Get(owner, Server().URL("/stall"));
    // The response arrives, then nothing.
    while (owner.events.empty())
        if (Platform::WaitForMainThreadCalls(10))
            Platform::RunMainThreadCalls();
    const auto start = std::chrono::steady_clock::now();
    AbortWWWConnection(delegate);
    EXPECT_TRUE(owner.done);
    EXPECT_EQ(owner.events.back(), "failed cancelled");
    DestroyWWWConnection(delegate); // joins the transfer's thread
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    // Nothing is delivered after the cancel.
    const size_t events = owner.events.size();
    Platform::RunMainThreadCalls();
    EXPECT_EQ(owner.events.size(), events);
}

TEST_F(WWWConnectionTest, LargeBodiesArriveInBlocks)
{
    RecordingOwner owner;
    VantuWWWConnectionDelegate* delegate = Get(owner, Server().URL("/large"));
    ASSERT_TRUE(PumpUntilDone(owner, 20));
    EXPECT_EQ(owner.received, 1048576u);
    const std::string body = Body(delegate);
    ASSERT_EQ(body.size(), 1048576u);
    EXPECT_EQ(uint8_t(body[1000]), uint8_t(1000 % 256));
    DestroyWWWConnection(delegate);
}

// ----- the request object every engine request is -----

namespace
{
class iPhoneWWWTest : public WWWConnectionTest
{
  protected:
    void SetUp() override
    {
        WWWConnectionTest::SetUp();
        InstallPlatformWWW();
    }
    void TearDown() override
    {
        RemovePlatformWWW();
        WWWConnectionTest::TearDown();
    }
};

// Delivers main-queue calls until the request's transfer is done; `each` runs after every turn.
bool PumpUntilDone(WWW& request, const std::function<void()>& each = {}, double seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!request.IsTransferDone())
    {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        if (Platform::WaitForMainThreadCalls(left))
            Platform::RunMainThreadCalls();
        if (each)
            each();
    }
    return true;
}

std::string Text(WWW& request)
{
    const uint8_t* bytes = request.GetData();
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), request.GetSize()) : "";
}

std::string ErrorOf(WWW& request)
{
    const char* error = request.GetError();
    return error ? error : "(null)";
}
} // namespace

TEST_F(iPhoneWWWTest, GetsAndPostsThroughCreate)
{
    const std::string form = "a=1&b=" + std::string(3000, 'x');
    struct Case
    {
        const char* what;
        const char* path;
        const char* body;
        int32_t length;
        const char* error;   // "(null)", or the error's start
        const char* answer;  // the response body's start
    };
    const Case cases[] = {
        {"GET", "/text", nullptr, -1, "(null)", "hello"},
        {"redirected", "/redirect", nullptr, -1, "(null)", "hello"},
        {"POST", "/echo", form.c_str(), int32_t(form.size()), "(null)", "POST\n"},
        {"POST of no body is a GET", "/echo", nullptr, 5, "(null)", "GET\n"},
        {"POST of an empty body is a GET", "/echo", "", 0, "(null)", "GET\n"},
        {"refused", "/error", nullptr, -1, "500: ", ""},
        {"missing", "/missing", nullptr, -1, "404: ", ""},
    };
    for (const Case& c : cases)
    {
        const std::string url = Server().URL(c.path);
        WWW* request = WWW::Create(url.c_str(), c.body, c.length, {{"X-Test", "yes"}}, false, 0, 0);
        ASSERT_NE(request, nullptr) << c.what;
        EXPECT_EQ(request->GetKind(), kWebRequestPlain);
        ASSERT_TRUE(PumpUntilDone(*request)) << c.what;
        // Nothing more arrives after a refused status: no finish replaces its error.
        Platform::RunMainThreadCalls();
        EXPECT_TRUE(request->IsDone() && request->IsDataReady()) << c.what;
        EXPECT_EQ(ErrorOf(*request).rfind(c.error, 0), 0u) << c.what << ": " << ErrorOf(*request);
        const std::string answer = Text(*request);
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << c.what << ": " << answer;
        EXPECT_EQ(request->GetUrl(), url);
        EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 1.0f) << c.what;
        EXPECT_FLOAT_EQ(request->GetUploadProgress(), 1.0f) << c.what;
        EXPECT_EQ(request->GetTimeRemaining(), 0.0) << c.what;
        EXPECT_NE(request->GetResponseHeaders().find("Server: "), std::string::npos) << c.what;
        if (std::string(c.path) == "/echo")
        {
            EXPECT_NE(answer.find("X-Test: yes\n"), std::string::npos) << c.what;
            EXPECT_NE(answer.find("X-Vantu-Version: 4.5.4p2\n"), std::string::npos) << c.what;
            if (c.body && c.length > 0)
                EXPECT_EQ(answer.substr(answer.find("\n\n") + 2), form);
        }
        request->Release();
    }
}

TEST_F(iPhoneWWWTest, ProgressFollowsTheAnnouncedLength)
{
    // No length announced: 0 until done, then 1.
    WWW* request = WWW::Create(Server().URL("/nolength").c_str(), nullptr, -1, {}, false, 0, 0);
    bool onlyZero = true;
    ASSERT_TRUE(PumpUntilDone(*request, [&] {
        if (!request->IsTransferDone())
            onlyZero = onlyZero && request->GetDownloadProgress() == 0.0f;
    }));
    EXPECT_TRUE(onlyZero);
    EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 1.0f);
    EXPECT_EQ(static_cast<iPhoneWWW*>(request)->GetExpectedSize(), 0); // and no web stream either
    request->Release();

    // A large body with its length: the fraction received, never falling.
    request = WWW::Create(Server().URL("/large").c_str(), nullptr, -1, {}, false, 0, 0);
    float last = 0.0f;
    bool rising = true;
    ASSERT_TRUE(PumpUntilDone(
        *request,
        [&] {
            const float now = request->GetDownloadProgress();
            rising = rising && now >= last && now <= 1.0f;
            last = now;
            if (request->GetUploadProgress() == 1.0f && !request->IsTransferDone())
                EXPECT_EQ(static_cast<iPhoneWWW*>(request)->GetExpectedSize(), 1048576);
        },
        20));
    EXPECT_TRUE(rising);
    EXPECT_EQ(request->GetSize(), 1048576u);
    EXPECT_EQ(ErrorOf(*request), "(null)");
    request->Release();
}

TEST_F(iPhoneWWWTest, AbortEndsTheRequestAtOnceAndAfterDoneChangesNothing)
{
    // Before any event, and against a stalled server once its response has come.
    WWW* early = WWW::Create(Server().URL("/stall").c_str(), nullptr, -1, {}, false, 0, 0);
    early->Abort();
    EXPECT_TRUE(early->IsDone());
    EXPECT_EQ(ErrorOf(*early), "cancelled");
    early->Release();

    WWW* stalled = WWW::Create(Server().URL("/stall").c_str(), nullptr, -1, {}, false, 0, 0);
    while (stalled->GetUploadProgress() < 1.0f)
        if (Platform::WaitForMainThreadCalls(10))
            Platform::RunMainThreadCalls();
    EXPECT_FALSE(stalled->IsDone());
    EXPECT_FLOAT_EQ(stalled->GetDownloadProgress(), 0.0f); // 100 bytes announced, none sent
    stalled->Abort();
    EXPECT_TRUE(stalled->IsDone());
    EXPECT_EQ(ErrorOf(*stalled), "cancelled");
    stalled->Release();

    WWW* done = WWW::Create(Server().URL("/text").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpUntilDone(*done));
    done->Abort();
    EXPECT_EQ(ErrorOf(*done), "(null)");
    EXPECT_EQ(Text(*done), "hello");
    done->Release();
}

TEST_F(iPhoneWWWTest, AReleasedRequestHearsNothingMore)
{
    // Released with events of its transfer still queued: none of them reaches it.
    WWW* request = WWW::Create(Server().URL("/large").c_str(), nullptr, -1, {}, false, 0, 0);
    while (request->GetSize() == 0)
        if (Platform::WaitForMainThreadCalls(10))
            Platform::RunMainThreadCalls();
    request->Release();
    Platform::WaitForMainThreadCalls(0.2);
    Platform::RunMainThreadCalls();
}
