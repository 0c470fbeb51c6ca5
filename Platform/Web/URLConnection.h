#pragma once
// The phone's URL connection, as a stand-in over libcurl: one request (method, URL, headers,
// body) run on a worker thread of its own, whose events reach the delegate on the main thread
// through the main queue (Platform/Threads/MainQueue), in this order: upload progress, then the
// response (after redirects, which the connection follows itself, at most 16), the body in
// blocks, and last exactly one of finished or failed. Cancel stops it at once: no event is
// delivered after Cancel returns, whatever was already queued.
//
// Authentication: a server that asks for HTTP credentials (401 with a Basic or Digest
// challenge), and a TLS server whose certificate the system does not trust, give the delegate an
// authentication challenge (when the delegate takes server-trust challenges at all, for the
// latter); the answer — a user and password, trust in the server, or cancel — decides whether
// the request is made again with it. Credentials answer for the challenge's host only: a
// redirect to another host never carries them, and trust given to a server holds for that host
// only. A cancelled challenge ends the request as failed.
//
// Schemes: a request is made over http or https, or reads a local file (file://, regular files
// only: a device, a pipe or a folder fails, as does a read error). Any other scheme fails at
// once with "unsupported URL", and a redirect is followed only to http or https: one that leads
// anywhere else fails the request.
//
// Hostile servers: every transfer is bounded by the limits below. A body larger than a request
// may hold fails (at once when its Content-Length already says so); a Content-Length that does
// not parse, overflows or disagrees with itself fails, and so does a body that ends short of it;
// a response head of more than kMaximumResponseHeadBytes fails; a transfer that moves fewer
// than kStallBytes in the time-out fails with "The request timed out.". The worker hands body
// blocks to the main thread only while fewer than kBytesInFlight of them wait there, so a
// server faster than the frames holds no more than that in the main queue.
//
// No cache or cookie policy beyond libcurl's defaults. The request objects are created and
// cancelled on the main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform
{
typedef std::vector<std::pair<std::string, std::string>> HeaderList;

// What bounds every connection (read when it starts). The time-out is the platform's default
// request time-out.
struct URLConnectionLimits
{
    double timeoutSeconds = 60.0;
    uint64_t maximumBodyBytes = 256u << 20;
};
URLConnectionLimits GetURLConnectionLimits();
// Tests shorten the limits; they restore the defaults after.
void SetURLConnectionLimits(const URLConnectionLimits& limits);

constexpr size_t kMaximumResponseHeadBytes = 256u << 10;
constexpr uint64_t kStallBytes = 1024;
constexpr size_t kBytesInFlight = 1u << 20;
// Blocks until some connection is holding its body back because kBytesInFlight already wait
// for the main thread, or the seconds have passed; true when one is. What a test of the
// hold-back waits on instead of guessing how long a transfer takes.
bool WaitForConnectionHeldBack(double seconds);

struct URLRequest
{
    std::string url;
    std::string method = "GET";
    HeaderList headers;
    std::vector<uint8_t> body;
};

struct URLResponse
{
    // False for a URL of another scheme (a file URL): no status, length or headers.
    bool isHTTP = false;
    int32_t statusCode = 0;
    int64_t expectedContentLength = -1; // -1 when the response gives none
    // In arrival order; a header that came several times holds its values joined with ", ".
    HeaderList headers;
};

// A response head read line by line as it arrives (status line, header lines, the blank line).
struct ResponseHead
{
    int32_t status = 0;
    HeaderList headers;    // repeated names joined with ", "
    std::string challenge; // the first WWW-Authenticate value
    size_t bytes = 0;      // every line seen, interim heads included
    enum Outcome
    {
        kMore,               // the head goes on (or an interim 1xx head ended)
        kFinal,              // the response the request gets
        kAsksForCredentials, // a 401 with a challenge
        kRedirect,           // a 3xx with a Location
    };
    // One line, with or without its line end; a status line starts a new head.
    Outcome AddLine(const char* data, size_t length);

    // The body length the head announces: -1 for none, -2 for a Content-Length that does not
    // parse, overflows or repeats with another value.
    static constexpr int64_t kInvalidLength = -2;
    int64_t GetContentLength() const;
    // Whether the body is framed by a transfer coding (Content-Length does not count then).
    bool HasTransferEncoding() const;
    const std::string* Find(const char* lowerCaseName) const;

  private:
    std::map<std::string, size_t> m_Index; // lower-case name -> position in headers
};

extern const char* const kAuthenticationMethodServerTrust; // "NSURLAuthenticationMethodServerTrust"
extern const char* const kAuthenticationMethodHTTPBasic;
extern const char* const kAuthenticationMethodHTTPDigest;

struct ProtectionSpace
{
    std::string host;
    int32_t port = 0;
    std::string authenticationMethod;
    std::string realm;
};

class AuthenticationChallenge
{
  public:
    const ProtectionSpace& GetProtectionSpace() const { return m_Space; }
    int32_t GetPreviousFailureCount() const { return m_PreviousFailureCount; }
    // One answer counts; later ones are ignored. No answer at all cancels.
    void UseCredential(const std::string& user, const std::string& password);
    void UseServerTrust();
    void Cancel();

    enum Answer
    {
        kNoAnswer,
        kCredential,
        kServerTrust,
        kCancelled
    };
    Answer GetAnswer() const { return m_Answer; }
    const std::string& GetUser() const { return m_User; }
    const std::string& GetPassword() const { return m_Password; }

    AuthenticationChallenge(ProtectionSpace space, int32_t previousFailureCount)
        : m_Space(std::move(space)), m_PreviousFailureCount(previousFailureCount)
    {
    }

  private:
    ProtectionSpace m_Space;
    int32_t m_PreviousFailureCount;
    Answer m_Answer = kNoAnswer;
    std::string m_User, m_Password;
};

class URLConnection;

class URLConnectionDelegate
{
  public:
    virtual ~URLConnectionDelegate() = default;
    virtual void ConnectionDidReceiveResponse(URLConnection& connection, const URLResponse& response) {}
    virtual void ConnectionDidReceiveData(URLConnection& connection, const uint8_t* bytes, size_t length) {}
    virtual void ConnectionDidFailWithError(URLConnection& connection,
                                            const std::string& localizedDescription)
    {
    }
    virtual void ConnectionDidFinishLoading(URLConnection& connection) {}
    virtual void ConnectionDidSendBodyData(URLConnection& connection, int64_t bytesWritten,
                                           int64_t totalWritten, int64_t totalExpected)
    {
    }
    virtual void ConnectionDidReceiveAuthenticationChallenge(URLConnection& connection,
                                                             AuthenticationChallenge& challenge)
    {
        challenge.Cancel();
    }
    // Whether server-trust challenges reach the delegate; without it the system decides (and
    // refuses a certificate it does not trust).
    virtual bool ConnectionCanAuthenticateAgainstProtectionSpace(URLConnection& connection,
                                                                 const ProtectionSpace& space)
    {
        return space.authenticationMethod != kAuthenticationMethodServerTrust;
    }
};

class URLConnection
{
  public:
    // Starts the request at once; the delegate is not owned and must outlive the connection or
    // its Cancel.
    static std::unique_ptr<URLConnection> Start(const URLRequest& request, URLConnectionDelegate* delegate);
    ~URLConnection(); // cancels
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    void Cancel();
    // Cancelled, or its last event (finished or failed) delivered.
    bool HasEnded() const;
    const std::string& GetURL() const;

    struct State;

  private:
    explicit URLConnection(std::shared_ptr<State> state) : m_State(std::move(state)) {}
    std::shared_ptr<State> m_State;
};

// The system's text for an HTTP status ("not found" for 404); "server error" for a 5xx it has
// no text for, "client error" for a 4xx, and so on.
std::string LocalizedStringForStatusCode(int32_t status);
} // namespace Platform
