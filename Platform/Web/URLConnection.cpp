#include "Platform/Web/URLConnection.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/Threads/MainQueue.h"
#include "Platform/Web/CurlTransfer.h"

namespace Platform
{
const char* const kAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";
const char* const kAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
const char* const kAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";

namespace
{
constexpr int kMaximumRedirects = 16;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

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

bool IsRedirect(int32_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

ResponseHead::Outcome ResponseHead::AddLine(const char* data, size_t length)
{
    const std::string line(data, length);
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // A new response block: the first, or one after a 100 Continue or a 401 that libcurl
        // answered itself.
        headers.clear();
        challenge.clear();
        const size_t blank = line.find(' ');
        status = blank == std::string::npos ? 0 : atoi(line.c_str() + blank + 1);
        return kMore;
    }
    const std::string trimmed = Trim(line);
    if (trimmed.empty())
    {
        if (status >= 100 && status < 200)
            return kMore;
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
    if (lowered == "www-authenticate" && challenge.empty())
        challenge = value;
    for (auto& header : headers)
        if (Lower(header.first) == lowered)
        {
            header.second += ", " + value;
            return kMore;
        }
    headers.emplace_back(name, value);
    return kMore;
}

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

struct URLConnection::State : std::enable_shared_from_this<URLConnection::State>
{
    URLRequest request;
    URLConnectionDelegate* delegate = nullptr;
    URLConnection* owner = nullptr;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    std::thread worker;

    std::mutex mutex; // guards multi and the challenge's answer
    std::condition_variable answered;
    CURLM* multi = nullptr;

    // One transfer's view of the response, worker only.
    struct Transfer
    {
        ResponseHead head;
        bool responseDelivered = false;
        bool isHTTP = false;
        bool challenged = false;
        bool redirected = false;
        curl_off_t uploaded = 0;
        CURL* handle = nullptr;
    } transfer;

    // Runs the call on the main thread unless the connection has been cancelled by then; the
    // last event marks the connection ended before it is delivered.
    void Deliver(std::function<void(URLConnectionDelegate&, URLConnection&)> call, bool last = false)
    {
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
        auto pending = std::make_shared<Pending>();
        std::shared_ptr<State> self = shared_from_this();
        PostToMainThread(
            [self, pending, space, failures]
            {
                AuthenticationChallenge::Answer answer = AuthenticationChallenge::kCancelled;
                std::string user, password;
                if (!self->cancelled.load() && self->delegate && self->owner)
                {
                    const bool asks = space.authenticationMethod != kAuthenticationMethodServerTrust ||
                                      self->delegate->ConnectionCanAuthenticateAgainstProtectionSpace(*self->owner,
                                                                                                      space);
                    if (asks)
                    {
                        AuthenticationChallenge challenge(space, failures);
                        self->delegate->ConnectionDidReceiveAuthenticationChallenge(*self->owner, challenge);
                        answer = challenge.GetAnswer() == AuthenticationChallenge::kNoAnswer
                                     ? AuthenticationChallenge::kCancelled
                                     : challenge.GetAnswer();
                        user = challenge.GetUser();
                        password = challenge.GetPassword();
                    }
                }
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
            curl_off_t length = -1;
            if (curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
                response.expectedContentLength = length;
            response.headers = t.head.headers;
        }
        Deliver([response](URLConnectionDelegate& d, URLConnection& c) { d.ConnectionDidReceiveResponse(c, response); });
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self)
    {
        State& state = *static_cast<State*>(self);
        Transfer& t = state.transfer;
        const size_t length = size * count;
        if (!t.isHTTP)
            return length;
        switch (t.head.AddLine(data, length))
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
            state.DeliverResponse();
            break;
        }
        return length;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self)
    {
        State& state = *static_cast<State*>(self);
        Transfer& t = state.transfer;
        const size_t length = size * count;
        if (state.cancelled.load())
            return 0;
        if (t.challenged || t.redirected)
            return length; // the body of a response that is not the one delivered
        if (!t.isHTTP)
            state.DeliverResponse();
        if (length > 0)
        {
            auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + length);
            state.Deliver([bytes](URLConnectionDelegate& d, URLConnection& c)
                          { d.ConnectionDidReceiveData(c, bytes->data(), bytes->size()); });
        }
        return length;
    }

    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
    {
        State& state = *static_cast<State*>(self);
        Transfer& t = state.transfer;
        if (state.cancelled.load())
            return 1;
        if (uploaded > t.uploaded)
        {
            const int64_t written = uploaded - t.uploaded;
            t.uploaded = uploaded;
            const int64_t total = uploaded, expected = uploadTotal;
            state.Deliver([written, total, expected](URLConnectionDelegate& d, URLConnection& c)
                          { d.ConnectionDidSendBodyData(c, written, total, expected); });
        }
        return 0;
    }

    void Fail(const std::string& description)
    {
        Deliver([description](URLConnectionDelegate& d, URLConnection& c) { d.ConnectionDidFailWithError(c, description); },
                true);
    }

    void Run();
};

void URLConnection::State::Run()
{
    std::string url = request.url;
    std::string method = request.method;
    std::vector<uint8_t> body = request.body;
    std::string credentialHost, user, password, trustedHost;
    int32_t credentialPort = 0, trustedPort = 0;
    int32_t failures = 0;
    for (int hop = 0;; ++hop)
    {
        if (cancelled.load())
            return;
        std::string scheme, host;
        int32_t port = 0;
        if (!ParseURL(url, scheme, host, port))
        {
            Fail("unsupported URL");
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
        transfer.isHTTP = scheme == "http" || scheme == "https";
        char errorText[CURL_ERROR_SIZE] = {};
        curl_slist* headers = nullptr;
        for (const auto& header : request.headers)
            headers = curl_slist_append(headers, (header.first + ": " + header.second).c_str());
        // Keep libcurl from adding headers of its own the request did not ask for.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &State::OnHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &State::OnBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &State::OnProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
        if (method == "POST")
        {
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        }
        else if (method != "GET")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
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
            std::lock_guard<std::mutex> hold(mutex);
            multi = curl_multi_init();
            curl_multi_add_handle(multi, handle);
        }
        const CURLcode result = RunCurlTransfer(multi, cancelled);
        char* redirectURL = nullptr;
        std::string next;
        if (transfer.redirected && curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &redirectURL) == CURLE_OK &&
            redirectURL)
            next = redirectURL;
        {
            std::lock_guard<std::mutex> hold(mutex);
            curl_multi_remove_handle(multi, handle);
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        curl_easy_cleanup(handle);
        curl_slist_free_all(headers);
        const Transfer done = transfer;
        if (cancelled.load())
            return;

        if (result == CURLE_PEER_FAILED_VERIFICATION && !done.responseDelivered)
        {
            std::string unusedUser, unusedPassword;
            const ProtectionSpace space{host, port, kAuthenticationMethodServerTrust, ""};
            if (trustedHost.empty() && Ask(space, 0, unusedUser, unusedPassword) == AuthenticationChallenge::kServerTrust)
            {
                trustedHost = host;
                trustedPort = port;
                continue;
            }
            if (cancelled.load())
                return;
            Fail(std::string("The certificate for this server is invalid. ") + (errorText[0] ? errorText : ""));
            return;
        }
        if (result != CURLE_OK)
        {
            Fail(errorText[0] ? errorText : curl_easy_strerror(result));
            return;
        }
        if (done.challenged)
        {
            const std::string& challengeHeader = done.head.challenge;
            const std::string lowered = Lower(challengeHeader);
            const bool digest = lowered.compare(0, 6, "digest") == 0;
            std::string realm;
            const size_t at = lowered.find("realm=\"");
            if (at != std::string::npos)
            {
                const size_t end = challengeHeader.find('"', at + 7);
                realm = challengeHeader.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
            }
            const ProtectionSpace space{host, port, digest ? kAuthenticationMethodHTTPDigest : kAuthenticationMethodHTTPBasic,
                                        realm};
            std::string answerUser, answerPassword;
            if (Ask(space, failures, answerUser, answerPassword) == AuthenticationChallenge::kCredential)
            {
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
            if (next.empty() || hop + 1 > kMaximumRedirects)
            {
                Fail("too many HTTP redirects");
                return;
            }
            // As browsers do: a 303, and a 301 or 302 answering a POST, are followed with a GET.
            const int32_t status = done.head.status;
            if (status == 303 || ((status == 301 || status == 302) && method == "POST"))
            {
                method = "GET";
                body.clear();
            }
            url = next;
            continue;
        }
        if (!done.responseDelivered)
        {
            transfer.handle = nullptr;
            transfer.responseDelivered = false;
            URLResponse response;
            response.isHTTP = done.isHTTP;
            response.statusCode = done.isHTTP ? done.head.status : 0;
            response.headers = done.isHTTP ? done.head.headers : HeaderList();
            Deliver([response](URLConnectionDelegate& d, URLConnection& c) { d.ConnectionDidReceiveResponse(c, response); });
        }
        Deliver([](URLConnectionDelegate& d, URLConnection& c) { d.ConnectionDidFinishLoading(c); }, true);
        return;
    }
}

std::unique_ptr<URLConnection> URLConnection::Start(const URLRequest& request, URLConnectionDelegate* delegate)
{
    InitializeCurlOnce();
    auto state = std::make_shared<State>();
    state->request = request;
    state->delegate = delegate;
    std::unique_ptr<URLConnection> connection(new URLConnection(state));
    state->owner = connection.get();
    state->worker = std::thread([state] { state->Run(); });
    return connection;
}

URLConnection::~URLConnection()
{
    Cancel();
    if (m_State->worker.joinable())
        m_State->worker.join();
}

void URLConnection::Cancel()
{
    m_State->cancelled.store(true);
    std::lock_guard<std::mutex> hold(m_State->mutex);
    if (m_State->multi)
        curl_multi_wakeup(m_State->multi);
    m_State->answered.notify_all();
}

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
    static const Text kTexts[] = {
        {100, "continue"}, {101, "switching protocols"}, {200, "no error"}, {201, "created"}, {202, "accepted"},
        {203, "non-authoritative information"}, {204, "no content"}, {205, "reset content"},
        {206, "partial content"}, {300, "multiple choices"}, {301, "moved permanently"}, {302, "found"},
        {303, "see other"}, {304, "not modified"}, {305, "needs proxy"}, {307, "temporarily redirected"},
        {308, "permanently redirected"}, {400, "bad request"}, {401, "unauthorized"}, {402, "payment required"},
        {403, "forbidden"}, {404, "not found"}, {405, "method not allowed"}, {406, "unacceptable"},
        {407, "proxy authentication required"}, {408, "request timed out"}, {409, "conflict"}, {410, "no longer exists"},
        {411, "length required"}, {412, "precondition failed"}, {413, "request too large"},
        {414, "requested URL too long"}, {415, "unsupported media type"}, {416, "requested range not satisfiable"},
        {417, "expectation failed"}, {429, "too many requests"}, {500, "internal server error"},
        {501, "unimplemented"}, {502, "bad gateway"}, {503, "service unavailable"}, {504, "gateway timed out"},
        {505, "unsupported version"}};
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
