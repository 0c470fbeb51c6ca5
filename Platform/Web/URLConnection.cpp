/*
 * Runs one URL request on a worker thread of its own and reports to a delegate through calls
 * posted to the main thread. Start creates a shared State and its worker, which reads a local file
 * or loops over libcurl transfers, one for each redirect, credential answer or server trust
 * answer. The libcurl callbacks feed head lines to ResponseHead and body blocks to TakeBody, which
 * posts them as long as the main thread keeps up. Questions to the delegate block the worker until
 * the main thread has answered. Cancel sets a flag and wakes whichever wait the worker is in, and
 * posted calls that find the flag set do nothing. A finish or a failure is the last event posted.
 */
#include "Platform/Web/URLConnection.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "Platform/Threads/MainQueue.h"
#include "Platform/Web/CurlTransfer.h"

namespace Platform
{
// Run puts one of these names into the ProtectionSpace it passes to Ask. With the server trust
// name, Ask first lets the delegate say whether it wants the question at all; the other two go
// straight to the challenge.
const char* const kAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";
const char* const kAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
const char* const kAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";

namespace
{
// Compared in Run with the count of loop rounds, which a retry with credentials or with an
// accepted server trust raises as well as a redirect.
constexpr int kMaximumRedirects = 16;
constexpr size_t kFileBlockBytes = 16384;

const char kTimedOut[] = "The request timed out.";
const char kUnsupportedURL[] = "unsupported URL";

// Guards g_Limits, which is copied in and out as a whole, so a reader never sees half of a new
// set.
std::mutex g_LimitsMutex;
URLConnectionLimits g_Limits;

// Connections whose worker waits for the main thread to take what it already sent.
std::mutex g_HeldBackMutex;
std::condition_variable g_HeldBackChanged;
// One count for the whole process, not for a single connection.
size_t g_HeldBack = 0;

// Calls must come in pairs, true before the wait and false after it: a missing false would leave
// the count above zero for good, and an extra one would wrap the unsigned count. DeliverData calls
// this with its State mutex held, so the order is State mutex first, then g_HeldBackMutex; code
// that takes both must keep to it.
void CountHeldBack(bool waiting)
{
    {
        std::lock_guard<std::mutex> hold(g_HeldBackMutex);
        waiting ? ++g_HeldBack : --g_HeldBack;
    }
    g_HeldBackChanged.notify_all();
}

typedef std::chrono::steady_clock Clock;

// The cast to unsigned char matters, because tolower is undefined for negative values other than
// EOF, and a char above 127 can be negative. The length stays the same, so an offset found in the
// lowered text fits the original; Run relies on that when it cuts out the realm.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Also takes off the CR LF that ends a header line, so the blank line closing a head becomes "".
// Text of nothing but white space gives "" too.
std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Scheme, host and port of a URL, as libcurl parses it; false for a URL it cannot parse.
bool ParseURL(const std::string& url, std::string& scheme, std::string& host, int32_t& port)
{
    CURLU* parsed = curl_url();
    bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    // Each part libcurl hands out is a string of its own that must go back through curl_free.
    // Where a part is missing, the output keeps its cleared value: "" or port 0.
    char* part = nullptr;
    scheme.clear();
    host.clear();
    port = 0;
    if (ok && curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK)
    {
        scheme = Lower(part);
        curl_free(part);
    }
    if (ok && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK)
    {
        host = Lower(part);
        curl_free(part);
    }
    // The flag fills in the scheme's usual port when the URL names none, so an https URL without a
    // port gives 443. That makes it compare equal to one that writes :443 when Run matches hosts
    // and ports.
    if (ok && curl_url_get(parsed, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK)
    {
        port = atoi(part);
        curl_free(part);
    }
    curl_url_cleanup(parsed);
    return ok;
}

bool HasLocation(const HeaderList& headers)
{
    for (const auto& header : headers)
        if (Lower(header.first) == "location")
            return true;
    return false;
}

// Other 3xx statuses, such as 300 and 304, are left out and so reach the delegate as ordinary
// responses.
bool IsRedirect(int32_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsWebScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https";
}

// The scheme of a URL as written ("" when it has none); schemes libcurl does not know included.
std::string SchemeOf(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::string();
    // Any other character before the first colon means that the colon does not end a scheme:
    // "/a:b" gives "". A bare "host:80/x" gives "host", which Run then refuses as unsupported.
    for (size_t i = 0; i < colon; ++i)
        if (!isalnum(static_cast<unsigned char>(url[i])) && url[i] != '+' && url[i] != '-' && url[i] != '.')
            return std::string();
    return Lower(url.substr(0, colon));
}

// Whether a response of this status to a GET or POST carries a body.
bool HasBody(int32_t status)
{
    // Run uses this to decide whether missing bytes are an error. A 304 may announce the length of
    // the body it leaves out, and must not fail because none of it came.
    return status >= 200 && status != 204 && status != 304;
}

// The local path a file URL names; false for one with a host other than this machine.
bool FilePathOf(const std::string& url, std::string& path)
{
    CURLU* parsed = curl_url();
    bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* part = nullptr;
    if (ok && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK)
    {
        const std::string host = Lower(part);
        curl_free(part);
        // A URL with an empty host, three slashes after the colon, is the usual form; "localhost"
        // means the same machine.
        ok = host.empty() || host == "localhost";
    }
    if (ok && curl_url_get(parsed, CURLUPART_PATH, &part, CURLU_URLDECODE) == CURLUE_OK)
    {
        path = part;
        curl_free(part);
        // A decoded NUL would cut the path short of what the URL says.
        ok = path.find('\0') == std::string::npos && !path.empty();
    }
    else
        ok = false;
    curl_url_cleanup(parsed);
    return ok;
}
} // namespace

URLConnectionLimits GetURLConnectionLimits()
{
    std::lock_guard<std::mutex> hold(g_LimitsMutex);
    return g_Limits;
}

void SetURLConnectionLimits(const URLConnectionLimits& limits)
{
    std::lock_guard<std::mutex> hold(g_LimitsMutex);
    g_Limits = limits;
}

// Returns true at once if a worker is already being held back, and false when the time runs out
// first. The predicate covers wake-ups that come without a change.
bool WaitForConnectionHeldBack(double seconds)
{
    std::unique_lock<std::mutex> hold(g_HeldBackMutex);
    return g_HeldBackChanged.wait_for(hold, std::chrono::duration<double>(seconds),
                                      [] { return g_HeldBack > 0; });
}

// Takes one header line as libcurl delivers it, and gives a verdict other than kMore only at the
// blank line that ends a head. The verdict rests on the status and the headers gathered since the
// last status line.
ResponseHead::Outcome ResponseHead::AddLine(const char* data, size_t length)
{
    // Not reset when a new block begins, so the size limit in OnHeader covers all heads of one
    // transfer together.
    bytes += length;
    const std::string line(data, length);
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // A new response block: the first, or one after a 100 Continue or a 401 that libcurl
        // answered itself.
        headers.clear();
        m_Index.clear();
        challenge.clear();
        // The status is the number after the first blank: "HTTP/1.1 404 Not Found" has it at index
        // 8, and atoi stops after 404. A line with no blank gives 0.
        const size_t blank = line.find(' ');
        status = blank == std::string::npos ? 0 : atoi(line.c_str() + blank + 1);
        return kMore;
    }
    const std::string trimmed = Trim(line);
    if (trimmed.empty())
    {
        // An interim answer such as 100 ends with a blank line as well, but the real head is still
        // to come.
        if (status >= 100 && status < 200)
            return kMore;
        // A 401 without a WWW-Authenticate header offers nothing to answer, so it falls through
        // and is delivered as a normal response. The same goes for a redirect status without a
        // Location.
        if (status == 401 && !challenge.empty())
            return kAsksForCredentials;
        if (IsRedirect(status) && HasLocation(headers))
            return kRedirect;
        return kFinal;
    }
    const size_t colon = trimmed.find(':');
    if (colon == std::string::npos)
        return kMore;
    const std::string name = Trim(trimmed.substr(0, colon));
    const std::string value = Trim(trimmed.substr(colon + 1));
    const std::string lowered = Lower(name);
    // Only the first challenge is kept here for Run to parse; later ones are still joined into the
    // header list below.
    if (lowered == "www-authenticate" && challenge.empty())
        challenge = value;
    // Found by name in one step: a head of many headers costs no more than its length.
    const auto found = m_Index.find(lowered);
    if (found != m_Index.end())
    {
        // A repeated header stays one entry, with the spelling of its first name and the values in
        // order: two lines "A: 1" and "a: 2" become "A" with "1, 2".
        headers[found->second].second += ", " + value;
        return kMore;
    }
    // The index stores a position rather than a pointer, since the list may move its entries as it
    // grows. It must be taken before the entry is appended.
    m_Index.emplace(lowered, headers.size());
    headers.emplace_back(name, value);
    return kMore;
}

// The name must be given in lower case, as the index keys are; "Content-Length" would find
// nothing. The pointer holds until the next line is added.
const std::string* ResponseHead::Find(const char* lowerCaseName) const
{
    const auto found = m_Index.find(lowerCaseName);
    return found == m_Index.end() ? nullptr : &headers[found->second].second;
}

// Gives -1 when the header is absent and kInvalidLength when it can't be relied on. "5, 5" gives
// 5, while "5, 6", "+5" and an empty value are invalid.
int64_t ResponseHead::GetContentLength() const
{
    const std::string* text = Find("content-length");
    if (!text)
        return -1;
    // Repeated headers arrive joined with ", ": every value must be the same number.
    int64_t length = -1;
    size_t at = 0;
    // The comparison includes the end of the text so that a trailing comma is noticed: for "5,"
    // the second round starts at 2, equal to the size, finds no digits and rejects the value.
    while (at <= text->size())
    {
        size_t end = text->find(',', at);
        if (end == std::string::npos)
            end = text->size();
        const std::string digits = Trim(text->substr(at, end - at));
        if (digits.empty())
            return kInvalidLength;
        int64_t value = 0;
        for (char c : digits)
        {
            if (c < '0' || c > '9')
                return kInvalidLength;
            // Tests before multiplying, as signed overflow is undefined. With 922337203685477580
            // read so far, a further 7 gives exactly INT64_MAX and passes, while an 8 is refused.
            if (value > (INT64_MAX - (c - '0')) / 10)
                return kInvalidLength;
            value = value * 10 + (c - '0');
        }
        if (length >= 0 && value != length)
            return kInvalidLength;
        length = value;
        at = end + 1;
    }
    return length;
}

// When this is true, AcceptFinalHead ignores any Content-Length, even a malformed one.
bool ResponseHead::HasTransferEncoding() const
{
    return Find("transfer-encoding") != nullptr;
}

// The first answer given to a challenge stands: here, in UseServerTrust and in Cancel, a later
// call changes nothing.
void AuthenticationChallenge::UseCredential(const std::string& user, const std::string& password)
{
    if (m_Answer != kNoAnswer)
        return;
    m_Answer = kCredential;
    m_User = user;
    m_Password = password;
}

void AuthenticationChallenge::UseServerTrust()
{
    if (m_Answer == kNoAnswer)
        m_Answer = kServerTrust;
}

void AuthenticationChallenge::Cancel()
{
    if (m_Answer == kNoAnswer)
        m_Answer = kCancelled;
}

// Shared by the URLConnection, the worker and the calls posted to the main thread, each holding a
// shared_ptr, so a call still queued after the connection is gone finds a live object. The worker
// writes transfer without a lock, so main thread code must not touch it; what both sides change is
// either atomic or guarded by mutex.
struct URLConnection::State : std::enable_shared_from_this<URLConnection::State>
{
    URLRequest request;
    URLConnectionLimits limits;
    // Neither delegate nor owner is kept alive by this pointer. Both are set before the worker
    // starts and used by posted calls only after these have seen that cancelled is false, so the
    // delegate must last until the connection ends or is cancelled.
    URLConnectionDelegate* delegate = nullptr;
    URLConnection* owner = nullptr;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    std::thread worker;

    std::mutex mutex; // guards multi, the challenge's answer and the bytes in flight
    std::condition_variable answered;
    std::condition_variable roomMade;
    // Null whenever no transfer is set up. Cancel reads it under mutex to wake the worker.
    CURLM* multi = nullptr;
    size_t bytesInFlight = 0; // body bytes posted to the main thread and not yet run or dropped

    // Why the worker stopped a transfer itself; its failure text then replaces libcurl's.
    enum Stop
    {
        kNotStopped,
        kBodySkipped, // the body of a redirect or a challenge, not wanted
        kStalled,
        kTooLarge,
        kBadLength,
        kHeadTooLarge,
    };

    // One transfer's view of the response, worker only.
    struct Transfer
    {
        ResponseHead head;
        bool responseDelivered = false;
        bool isHTTP = false;
        bool challenged = false;
        bool redirected = false;
        curl_off_t uploaded = 0;
        int64_t announcedLength = -1;
        uint64_t bodyBytes = 0;
        Stop stop = kNotStopped;
        // The stall check: bytes moved in either direction, and the window they are counted in.
        uint64_t moved = 0;
        uint64_t windowMoved = 0;
        Clock::time_point windowStart;
        CURL* handle = nullptr;
    } transfer;

    // A block of body bytes on its way to the main thread: its bytes count as in flight until
    // the call that carries it has run or been dropped.
    struct Block
    {
        std::shared_ptr<State> state;
        std::vector<uint8_t> bytes;
        Block(std::shared_ptr<State> owner, const uint8_t* data, size_t length)
            : state(std::move(owner)), bytes(data, data + length)
        {
        }
        // Also runs for a call that returned early because of a cancel, so its bytes are given
        // back either way. It takes the State mutex, so the last reference to a block must not be
        // dropped while the same thread holds it.
        ~Block()
        {
            std::lock_guard<std::mutex> hold(state->mutex);
            state->bytesInFlight -= bytes.size();
            state->roomMade.notify_all();
        }
    };

    // Runs the call on the main thread unless the connection has been cancelled by then; the
    // last event marks the connection ended before it is delivered.
    void Deliver(std::function<void(URLConnectionDelegate&, URLConnection&)> call, bool last = false)
    {
        // The posted call holds the State itself, so a delegate may destroy the connection from
        // inside the call. For that reason nothing touches owner once call has returned.
        std::shared_ptr<State> self = shared_from_this();
        PostToMainThread(
            [self, call, last]
            {
                if (self->cancelled.load() || !self->delegate || !self->owner)
                    return;
                if (last)
                    self->ended.store(true);
                call(*self->delegate, *self->owner);
            });
    }

    // Waits while the main thread has not yet taken what was sent before, then sends the block.
    // False when the connection was cancelled meanwhile.
    bool DeliverData(const uint8_t* data, size_t length)
    {
        {
            std::unique_lock<std::mutex> hold(mutex);
            // The test comes before the new block is added, so the total can pass kBytesInFlight
            // by up to one block. In return, a block of any size gets through once the count is
            // under the mark.
            if (bytesInFlight >= kBytesInFlight)
            {
                const Clock::time_point waiting = Clock::now();
                CountHeldBack(true);
                // Blocking here keeps the worker from reading more from the server or the file,
                // which bounds the memory a slow main thread can pile up. Cancel has to notify
                // roomMade, or this wait could outlast the connection.
                roomMade.wait(hold, [&] { return cancelled.load() || bytesInFlight < kBytesInFlight; });
                CountHeldBack(false);
                // Time spent waiting for the main thread is not the server's.
                transfer.windowStart += Clock::now() - waiting;
            }
            if (cancelled.load())
                return false;
            bytesInFlight += length;
        }
        // The lock is released by now, and has to be: should the posted call be dropped or run at
        // once, the Block's destructor takes the same mutex.
        auto block = std::make_shared<Block>(shared_from_this(), data, length);
        Deliver([block](URLConnectionDelegate& d, URLConnection& c)
                { d.ConnectionDidReceiveData(c, block->bytes.data(), block->bytes.size()); });
        return true;
    }

    // Counts bytes the transfer moved; true when it has stalled: fewer than kStallBytes in a
    // whole time-out. Time spent waiting for the main thread is not the server's.
    bool Moved(uint64_t bytes)
    {
        Transfer& t = transfer;
        // Added before the time check, so the piece that closes a window still counts in it.
        t.moved += bytes;
        const Clock::time_point now = Clock::now();
        if (std::chrono::duration<double>(now - t.windowStart).count() < limits.timeoutSeconds)
            return false;
        // Windows follow one another and are judged by the first call after they run out. With a
        // time-out of 60 seconds, a window opened at 1000 bytes and closed at 1400 has moved 400,
        // and that is what is compared with kStallBytes.
        if (t.moved - t.windowMoved < kStallBytes)
        {
            t.stop = kStalled;
            return true;
        }
        t.windowStart = now;
        t.windowMoved = t.moved;
        return false;
    }

    // Needed after each fresh Transfer, whose windowStart is the clock's epoch: the first call to
    // Moved would otherwise see a window that ran out long ago with hardly any bytes in it, and
    // report a stall.
    void RestartStallWindow()
    {
        transfer.windowStart = Clock::now();
        transfer.windowMoved = transfer.moved;
    }

    // Asks the delegate on the main thread and waits for its answer (or the cancel).
    AuthenticationChallenge::Answer Ask(const ProtectionSpace& space, int32_t failures, std::string& user,
                                        std::string& password)
    {
        struct Pending
        {
            bool done = false;
            AuthenticationChallenge::Answer answer = AuthenticationChallenge::kCancelled;
            std::string user, password;
        };
        // Shared rather than on the worker's stack, because a cancel lets the worker leave while
        // the posted call is still queued and will write its answer later.
        auto pending = std::make_shared<Pending>();
        std::shared_ptr<State> self = shared_from_this();
        PostToMainThread(
            [self, pending, space, failures]
            {
                AuthenticationChallenge::Answer answer = AuthenticationChallenge::kCancelled;
                std::string user, password;
                if (!self->cancelled.load() && self->delegate && self->owner)
                {
                    // For server trust, a delegate that declines the protection space gets no
                    // challenge, and the answer stays kCancelled.
                    const bool asks =
                        space.authenticationMethod != kAuthenticationMethodServerTrust ||
                        self->delegate->ConnectionCanAuthenticateAgainstProtectionSpace(*self->owner, space);
                    if (asks)
                    {
                        AuthenticationChallenge challenge(space, failures);
                        self->delegate->ConnectionDidReceiveAuthenticationChallenge(*self->owner, challenge);
                        // The challenge lives only for this call, so the delegate must answer
                        // before it returns. No answer counts as a cancel, since the worker would
                        // otherwise wait without end.
                        answer = challenge.GetAnswer() == AuthenticationChallenge::kNoAnswer
                                     ? AuthenticationChallenge::kCancelled
                                     : challenge.GetAnswer();
                        user = challenge.GetUser();
                        password = challenge.GetPassword();
                    }
                }
                // Taken only after the delegate has returned: a delegate that calls Cancel from
                // its callback needs this same mutex.
                std::lock_guard<std::mutex> hold(self->mutex);
                pending->done = true;
                pending->answer = answer;
                pending->user = user;
                pending->password = password;
                self->answered.notify_all();
            });
        std::unique_lock<std::mutex> hold(mutex);
        answered.wait(hold, [&] { return pending->done || cancelled.load(); });
        if (!pending->done)
            return AuthenticationChallenge::kCancelled;
        user = pending->user;
        password = pending->password;
        return pending->answer;
    }

    // May be called more than once in a transfer, as TakeBody does for each block of a file, but
    // posts the response once. A file's response keeps the default status, length and headers.
    void DeliverResponse()
    {
        Transfer& t = transfer;
        if (t.responseDelivered)
            return;
        t.responseDelivered = true;
        URLResponse response;
        response.isHTTP = t.isHTTP;
        if (t.isHTTP)
        {
            response.statusCode = t.head.status;
            response.expectedContentLength = t.announcedLength;
            response.headers = t.head.headers;
        }
        Deliver([response](URLConnectionDelegate& d, URLConnection& c)
                { d.ConnectionDidReceiveResponse(c, response); });
    }

    // The final head has come: its length is checked before anything of the body is taken.
    bool AcceptFinalHead()
    {
        Transfer& t = transfer;
        t.announcedLength = -1;
        // A transfer coding decides where the body ends, so a Content-Length beside it is not used
        // and the length stays unknown. The size limit is then enforced by TakeBody as the bytes
        // arrive.
        if (!t.head.HasTransferEncoding())
        {
            const int64_t length = t.head.GetContentLength();
            if (length == ResponseHead::kInvalidLength)
            {
                t.stop = kBadLength;
                return false;
            }
            t.announcedLength = length;
        }
        // Refused before DeliverResponse, so the delegate hears of the failure without having seen
        // a response. The check for a positive value also keeps -1 from turning into a huge
        // unsigned number.
        if (t.announcedLength > 0 && uint64_t(t.announcedLength) > limits.maximumBodyBytes)
        {
            t.stop = kTooLarge;
            return false;
        }
        DeliverResponse();
        return true;
    }

    // Returning anything but the full length makes libcurl end the transfer with a write error.
    // The stop reason set beforehand is what lets Run report the real cause.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self)
    {
        State& state = *static_cast<State*>(self);
        Transfer& t = state.transfer;
        const size_t length = size * count;
        if (!t.isHTTP)
            return length;
        if (state.Moved(length))
            return 0;
        const ResponseHead::Outcome outcome = t.head.AddLine(data, length);
        if (t.head.bytes > kMaximumResponseHeadBytes)
        {
            t.stop = kHeadTooLarge;
            return 0;
        }
        switch (outcome)
        {
        case ResponseHead::kMore:
            break;
        case ResponseHead::kAsksForCredentials:
            t.challenged = true;
            t.redirected = false;
            break;
        case ResponseHead::kRedirect:
            t.challenged = false;
            t.redirected = true;
            break;
        case ResponseHead::kFinal:
            // A head after one libcurl answered itself (its own credentials round) is the response.
            t.challenged = t.redirected = false;
            if (!state.AcceptFinalHead())
                return 0;
            break;
        }
        return length;
    }

    // A body block, from libcurl or the file reader; false stops the transfer.
    bool TakeBody(const uint8_t* data, size_t length)
    {
        Transfer& t = transfer;
        if (cancelled.load())
            return false;
        // Ends the transfer on purpose. Run recognises kBodySkipped together with libcurl's write
        // error as a normal end and goes on to the redirect or the challenge.
        if (t.challenged || t.redirected)
        {
            // The body of a response that is not the one delivered: not read at all.
            t.stop = kBodySkipped;
            return false;
        }
        if (Moved(length))
            return false;
        // A file has no head to trigger the response, so its first block does. This comes before
        // the test for an empty block, so an empty file gets a response too.
        if (!t.isHTTP)
            DeliverResponse();
        if (length == 0)
            return true;
        t.bodyBytes += length;
        // Counted before delivery, so the block that crosses the limit is not handed on. A body of
        // exactly the maximum passes.
        if (t.bodyBytes > limits.maximumBodyBytes)
        {
            t.stop = kTooLarge;
            return false;
        }
        return DeliverData(data, length);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self)
    {
        const size_t length = size * count;
        return static_cast<State*>(self)->TakeBody(reinterpret_cast<const uint8_t*>(data), length) ? length
                                                                                                   : 0;
    }

    // A nonzero return makes libcurl abort. It also runs when nothing arrives, and passing 0 bytes
    // to Moved then is how a silent server is found to have stalled.
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
    {
        State& state = *static_cast<State*>(self);
        Transfer& t = state.transfer;
        if (state.cancelled.load())
            return 1;
        int64_t written = 0;
        // Reports growth only: going from 100 to 250 uploaded bytes sends 150 written and 250 in
        // total. A count that has not passed the earlier mark sends nothing.
        if (uploaded > t.uploaded)
        {
            written = uploaded - t.uploaded;
            t.uploaded = uploaded;
            const int64_t total = uploaded, expected = uploadTotal;
            state.Deliver([written, total, expected](URLConnectionDelegate& d, URLConnection& c)
                          { d.ConnectionDidSendBodyData(c, written, total, expected); });
        }
        return state.Moved(uint64_t(written)) ? 1 : 0;
    }

    // Posted as the last event, so HasEnded is already true inside the delegate's call. Callers
    // return right after it, since a connection gets one ending.
    void Fail(const std::string& description)
    {
        Deliver([description](URLConnectionDelegate& d, URLConnection& c)
                { d.ConnectionDidFailWithError(c, description); },
                true);
    }

    // The failure text of a transfer the worker stopped itself.
    std::string StopDescription(Stop stop) const
    {
        // Stops without a text of their own, kNotStopped and kBodySkipped, give "". Run doesn't
        // ask for those.
        switch (stop)
        {
        case kStalled:
            return kTimedOut;
        case kTooLarge:
            return "The response is larger than a request may hold (" +
                   std::to_string(limits.maximumBodyBytes) + " bytes)";
        case kBadLength:
            return "The response's Content-Length is not valid";
        case kHeadTooLarge:
            return "The response's header is too large";
        default:
            return std::string();
        }
    }

    void ReadFile(const std::string& url);
    void Run();
};

// A local file, read on the worker in blocks as a body would arrive. Only a regular file: a
// device or a pipe could be endless or block, a folder is no file.
void URLConnection::State::ReadFile(const std::string& url)
{
    transfer = Transfer();
    transfer.isHTTP = false;
    RestartStallWindow();
    std::string path;
    if (!FilePathOf(url, path))
    {
        Fail(kUnsupportedURL);
        return;
    }
    // O_NONBLOCK keeps open from waiting for a writer when the path is a pipe, which the check
    // below can refuse only after opening. O_NOCTTY keeps a terminal from becoming the controlling
    // one.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0)
    {
        Fail(std::string("The file could not be opened: ") + strerror(errno));
        return;
    }
    struct stat status = {};
    // Asks about the open descriptor rather than the path, so the file checked is the one read
    // even if the path is replaced in between.
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(file);
        Fail("The URL names no regular file");
        return;
    }
    std::vector<uint8_t> block(kFileBlockBytes);
    for (;;)
    {
        const ssize_t read = ::read(file, block.data(), block.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
        {
            // Copied before close, which may change errno.
            const std::string reason = strerror(errno);
            close(file);
            if (!cancelled.load())
                Fail("The file could not be read: " + reason);
            return;
        }
        // Called for the final read of 0 bytes as well, before the loop ends, so that even an
        // empty file has its response posted before the finish.
        if (!TakeBody(block.data(), size_t(read)))
        {
            close(file);
            if (!cancelled.load())
                Fail(StopDescription(transfer.stop));
            return;
        }
        if (read == 0)
            break;
    }
    close(file);
    Deliver([](URLConnectionDelegate& d, URLConnection& c) { d.ConnectionDidFinishLoading(c); }, true);
}

void URLConnection::State::Run()
{
    // The worker changes copies, since redirects rewrite the URL, the method and the body, while
    // GetURL may read the original request from another thread.
    std::string url = request.url;
    std::string method = request.method;
    std::vector<uint8_t> body = request.body;
    // These outlive a loop round, so later hops remember which host and port were given
    // credentials or trust. Each holds one host at a time; a newer credential answer replaces the
    // older one.
    std::string credentialHost, user, password, trustedHost;
    int32_t credentialPort = 0, trustedPort = 0;
    int32_t failures = 0;
    const std::string requested = SchemeOf(url);
    if (requested == "file")
    {
        ReadFile(url);
        return;
    }
    if (!IsWebScheme(requested))
    {
        Fail(kUnsupportedURL);
        return;
    }
    // Each round is one complete transfer with handles of its own. An accepted trust question,
    // given credentials or a redirect continue the loop; every other outcome returns.
    for (int hop = 0;; ++hop)
    {
        if (cancelled.load())
            return;
        std::string scheme, host;
        int32_t port = 0;
        if (!ParseURL(url, scheme, host, port) || !IsWebScheme(scheme))
        {
            Fail(kUnsupportedURL);
            return;
        }
        CURL* handle = curl_easy_init();
        if (!handle)
        {
            Fail("The request could not be created");
            return;
        }
        transfer = Transfer();
        transfer.handle = handle;
        transfer.isHTTP = true;
        RestartStallWindow();
        char errorText[CURL_ERROR_SIZE] = {};
        curl_slist* headers = nullptr;
        for (const auto& header : request.headers)
            headers = curl_slist_append(headers, (header.first + ": " + header.second).c_str());
        // Keep libcurl from adding headers of its own the request did not ask for.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        // Whatever the URL or a redirect says, libcurl speaks nothing but these.
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        // Keeps libcurl from using signals for time-outs, which would affect the whole process
        // rather than this worker.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        // The connection and its TLS handshake get the time-out as a whole, too.
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(limits.timeoutSeconds * 1000.0));
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &State::OnHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &State::OnBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
        // libcurl leaves out the progress callback unless this is set to 0, and the stall check of
        // a silent connection depends on that callback.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &State::OnProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
        if (method == "POST")
        {
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            // libcurl keeps this pointer without copying, so body must stay unchanged until the
            // handle is cleaned up. An empty body passes "" because a null pointer would make
            // libcurl ask a read callback for the data.
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS,
                             body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        }
        else if (method != "GET")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
        // Credentials go only to the host and port that asked for them; a redirect to a different
        // host or port is requested without them. With both methods allowed, libcurl picks one
        // from the server's 401 and repeats the request itself.
        if (!credentialHost.empty() && host == credentialHost && port == credentialPort)
        {
            curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
            curl_easy_setopt(handle, CURLOPT_USERNAME, user.c_str());
            curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str());
        }
        if (!trustedHost.empty() && host == trustedHost && port == trustedPort)
        {
            curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
        }

        {
            // Published under the mutex for Cancel. A cancel that came earlier found no handle to
            // wake, but it had already set the flag passed to RunCurlTransfer.
            std::lock_guard<std::mutex> hold(mutex);
            multi = curl_multi_init();
            curl_multi_add_handle(multi, handle);
        }
        const CURLcode result = RunCurlTransfer(multi, cancelled);
        char* redirectURL = nullptr;
        std::string next;
        // libcurl gives the Location resolved to a full URL. The string belongs to the easy
        // handle, so it is copied into next before the cleanup below.
        if (transfer.redirected &&
            curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &redirectURL) == CURLE_OK && redirectURL)
            next = redirectURL;
        {
            std::lock_guard<std::mutex> hold(mutex);
            // The easy handle leaves the multi handle before either is destroyed. Clearing multi
            // under the same lock means Cancel can't wake a handle that has been freed.
            curl_multi_remove_handle(multi, handle);
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        curl_easy_cleanup(handle);
        // Freed after the easy handle, which refers to the list without copying it.
        curl_slist_free_all(headers);
        const Transfer done = transfer;
        if (cancelled.load())
            return;

        // Comes before any look at result: a stop of our own shows up there only as a generic
        // write error or callback abort.
        if (done.stop != kNotStopped && done.stop != kBodySkipped)
        {
            Fail(StopDescription(done.stop));
            return;
        }
        if (result == CURLE_PEER_FAILED_VERIFICATION && !done.responseDelivered)
        {
            std::string unusedUser, unusedPassword;
            const ProtectionSpace space{host, port, kAuthenticationMethodServerTrust, ""};
            // The question is put while no host has been trusted yet in this request. A later
            // certificate failure, on the same host or another, goes straight to the error.
            if (trustedHost.empty() &&
                Ask(space, 0, unusedUser, unusedPassword) == AuthenticationChallenge::kServerTrust)
            {
                trustedHost = host;
                trustedPort = port;
                continue;
            }
            if (cancelled.load())
                return;
            Fail(std::string("The certificate for this server is invalid. ") +
                 (errorText[0] ? errorText : ""));
            return;
        }
        if (result == CURLE_OPERATION_TIMEDOUT)
        {
            Fail(kTimedOut);
            return;
        }
        if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && done.stop == kBodySkipped))
        {
            Fail(errorText[0] ? errorText : curl_easy_strerror(result));
            return;
        }
        if (done.challenged)
        {
            const std::string& challengeHeader = done.head.challenge;
            const std::string lowered = Lower(challengeHeader);
            // Anything that doesn't begin with "digest" is presented to the delegate as Basic.
            const bool digest = lowered.compare(0, 6, "digest") == 0;
            std::string realm;
            // Found in the lowered text but cut from the original, so the realm keeps its case.
            // For Digest realm="a", the name starts at 7, the value at 14 and the closing quote is
            // at 15, giving length 15 - 7 - 7 = 1. Without a closing quote the rest of the header
            // is taken.
            const size_t at = lowered.find("realm=\"");
            if (at != std::string::npos)
            {
                const size_t end = challengeHeader.find('"', at + 7);
                realm = challengeHeader.substr(at + 7,
                                               end == std::string::npos ? std::string::npos : end - at - 7);
            }
            const ProtectionSpace space{
                host, port, digest ? kAuthenticationMethodHTTPDigest : kAuthenticationMethodHTTPBasic, realm};
            std::string answerUser, answerPassword;
            if (Ask(space, failures, answerUser, answerPassword) == AuthenticationChallenge::kCredential)
            {
                // The delegate sees 0 with the first question and 1 if the server asks again after
                // one credential. Nothing here limits the rounds; they end when the delegate gives
                // no credential.
                ++failures;
                credentialHost = host;
                credentialPort = port;
                user = answerUser;
                password = answerPassword;
                continue;
            }
            if (cancelled.load())
                return;
            Fail("The operation couldn't be completed: the server asked for credentials that were not given");
            return;
        }
        if (done.redirected)
        {
            // With redirects alone, hops 0 to 15 are followed, as 15 + 1 is not above 16; the one
            // met at hop 16, the seventeenth, fails. An empty next means libcurl could give no
            // target.
            if (next.empty() || hop + 1 > kMaximumRedirects)
            {
                Fail("too many HTTP redirects");
                return;
            }
            // Only to the web: a redirect into local files or another protocol ends the request.
            if (!IsWebScheme(SchemeOf(next)))
            {
                Fail("The request was redirected to an unsupported URL");
                return;
            }
            // As browsers do: a 303, and a 301 or 302 answering a POST, are followed with a GET.
            const int32_t status = done.head.status;
            // Other cases keep method and body, so a 307 or 308 answering a POST sends the same
            // POST to the new address.
            if (status == 303 || ((status == 301 || status == 302) && method == "POST"))
            {
                method = "GET";
                body.clear();
            }
            url = next;
            continue;
        }
        // A body that ended short of its announced length is not the response the server meant.
        if (done.announcedLength >= 0 && HasBody(done.head.status) &&
            done.bodyBytes < uint64_t(done.announcedLength))
        {
            Fail("The response ended before the length it announced");
            return;
        }
        // Keeps the delegate's order, a response before the finish, when the transfer ended well
        // but no final head had posted one.
        if (!done.responseDelivered)
        {
            transfer.handle = nullptr;
            transfer.responseDelivered = false;
            URLResponse response;
            response.isHTTP = done.isHTTP;
            response.statusCode = done.isHTTP ? done.head.status : 0;
            response.headers = done.isHTTP ? done.head.headers : HeaderList();
            Deliver([response](URLConnectionDelegate& d, URLConnection& c)
                    { d.ConnectionDidReceiveResponse(c, response); });
        }
        Deliver([](URLConnectionDelegate& d, URLConnection& c) { d.ConnectionDidFinishLoading(c); }, true);
        return;
    }
}

std::unique_ptr<URLConnection> URLConnection::Start(const URLRequest& request,
                                                    URLConnectionDelegate* delegate)
{
    // Done on the calling thread, before the worker exists and can make its first libcurl call.
    InitializeCurlOnce();
    auto state = std::make_shared<State>();
    state->request = request;
    // A copy taken now; limits set later apply to connections started after that.
    state->limits = GetURLConnectionLimits();
    state->delegate = delegate;
    std::unique_ptr<URLConnection> connection(new URLConnection(state));
    // Must be set before the thread starts: a posted call that finds owner null is silently
    // dropped.
    state->owner = connection.get();
    state->worker = std::thread([state] { state->Run(); });
    return connection;
}

// Blocks until the worker has ended. Cancel has to come first, as the worker may be waiting for an
// answer or for room that only the main thread can give.
URLConnection::~URLConnection()
{
    Cancel();
    if (m_State->worker.joinable())
        m_State->worker.join();
}

void URLConnection::Cancel()
{
    // Set before the wake-ups, so a woken worker sees it. Taking the mutex next closes a gap: a
    // worker that has just tested its condition is either asleep already or still holds the lock,
    // so the notification can't fall between its test and its sleep.
    m_State->cancelled.store(true);
    std::lock_guard<std::mutex> hold(m_State->mutex);
    if (m_State->multi)
        curl_multi_wakeup(m_State->multi);
    m_State->answered.notify_all();
    m_State->roomMade.notify_all();
}

// True as soon as Cancel was called, even if the worker is still winding down, and from within the
// last delegate call on. A finish that is posted but has not run yet doesn't count.
bool URLConnection::HasEnded() const
{
    return m_State->cancelled.load() || m_State->ended.load();
}

const std::string& URLConnection::GetURL() const
{
    return m_State->request.url;
}

std::string LocalizedStringForStatusCode(int32_t status)
{
    struct Text
    {
        int32_t status;
        const char* text;
    };
    static const Text kTexts[] = {{100, "continue"},
                                  {101, "switching protocols"},
                                  {200, "no error"},
                                  {201, "created"},
                                  {202, "accepted"},
                                  {203, "non-authoritative information"},
                                  {204, "no content"},
                                  {205, "reset content"},
                                  {206, "partial content"},
                                  {300, "multiple choices"},
                                  {301, "moved permanently"},
                                  {302, "found"},
                                  {303, "see other"},
                                  {304, "not modified"},
                                  {305, "needs proxy"},
                                  {307, "temporarily redirected"},
                                  {308, "permanently redirected"},
                                  {400, "bad request"},
                                  {401, "unauthorized"},
                                  {402, "payment required"},
                                  {403, "forbidden"},
                                  {404, "not found"},
                                  {405, "method not allowed"},
                                  {406, "unacceptable"},
                                  {407, "proxy authentication required"},
                                  {408, "request timed out"},
                                  {409, "conflict"},
                                  {410, "no longer exists"},
                                  {411, "length required"},
                                  {412, "precondition failed"},
                                  {413, "request too large"},
                                  {414, "requested URL too long"},
                                  {415, "unsupported media type"},
                                  {416, "requested range not satisfiable"},
                                  {417, "expectation failed"},
                                  {429, "too many requests"},
                                  {500, "internal server error"},
                                  {501, "unimplemented"},
                                  {502, "bad gateway"},
                                  {503, "service unavailable"},
                                  {504, "gateway timed out"},
                                  {505, "unsupported version"}};
    // Exact statuses come first, then the class decides: 418 is not listed and gives "client
    // error". What lies outside 100 to 499 and the table, 0 included, ends as "server error".
    for (const Text& text : kTexts)
        if (text.status == status)
            return text.text;
    if (status >= 100 && status < 200)
        return "informational";
    if (status >= 200 && status < 300)
        return "success";
    if (status >= 300 && status < 400)
        return "redirected";
    if (status >= 400 && status < 500)
        return "client error";
    return "server error";
}
} // namespace Platform
