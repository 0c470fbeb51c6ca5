/*
 * Runs one web request from start to end. A start function creates a delegate for the URL, has a
 * provider build the request from the delegate's cleaned URL, and starts a platform connection
 * that the delegate then owns. The connection's events come back to the delegate, which stores
 * status, headers and body and reports progress and endings to the owner behind an untyped
 * pointer. The owner reads the body from the delegate through the query functions, so it must copy
 * what it needs before it calls DestroyWWWConnection.
 */
#include "Classes/Vantu/WWWConnection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include "Platform/Web/CurlTransfer.h"

#include "Runtime/Core/Utilities/Log.h"

#ifndef VANTU_WWW_DELEGATE_CLASS
// The value must be a name that AllocDelegateOfClass knows; with any other, no delegate is made
// and every start returns null.
#define VANTU_WWW_DELEGATE_CLASS "VantuWWWConnectionDelegate"
#endif
#ifndef VANTU_WWW_REQUEST_PROVIDER_CLASS
#define VANTU_WWW_REQUEST_PROVIDER_CLASS "VantuWWWRequestDefaultProvider"
#endif

namespace
{
// Both overrides are kept as bare pointers, not copied, so the strings given must stay alive while
// they are set.
const char* g_DelegateClassOverride = nullptr;
const char* g_ProviderClassOverride = nullptr;

struct URLParts
{
    // Scheme, host and path have no flag because ExtractUserPassFromUrl writes them
    // unconditionally. The flags of the others decide whether their separator is written as well.
    std::string scheme, user, password, host, port, path, query, fragment;
    bool hasUser = false, hasPassword = false, hasPort = false, hasQuery = false, hasFragment = false;
};

// Copies one part of the URL into text. A part that is absent gives false and leaves text as it
// was.
bool GetPart(CURLU* url, CURLUPart part, std::string& text, unsigned flags = 0)
{
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || !value)
        return false;
    text = value;
    // curl allocates the returned string for the caller, so it is released here, after the copy is
    // made.
    curl_free(value);
    return true;
}

// On failure the parts keep their empty defaults; the curl handle is released on both paths.
bool SplitURL(const std::string& text, URLParts& parts)
{
    // CURLU_NON_SUPPORT_SCHEME lets a URL parse even when curl itself cannot transfer its scheme,
    // since curl serves only as a parser here.
    CURLU* url = curl_url();
    const bool ok = curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    if (ok)
    {
        GetPart(url, CURLUPART_SCHEME, parts.scheme);
        // User and password are decoded because they are handed over as plain text: "p%40ss"
        // becomes "p@ss". The parts below stay encoded, so the URL can be put together again from
        // them.
        parts.hasUser = GetPart(url, CURLUPART_USER, parts.user, CURLU_URLDECODE);
        parts.hasPassword = GetPart(url, CURLUPART_PASSWORD, parts.password, CURLU_URLDECODE);
        GetPart(url, CURLUPART_HOST, parts.host);
        // No default port is asked for, so a URL without a port reports none and gains none when
        // it is rebuilt.
        parts.hasPort = GetPart(url, CURLUPART_PORT, parts.port);
        GetPart(url, CURLUPART_PATH, parts.path);
        parts.hasQuery = GetPart(url, CURLUPART_QUERY, parts.query);
        parts.hasFragment = GetPart(url, CURLUPART_FRAGMENT, parts.fragment);
    }
    curl_url_cleanup(url);
    return ok;
}

std::string Lower(std::string text)
{
    // tolower is undefined for negative values, which a plain char above 127 can be; hence the
    // cast to unsigned char.
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// The fixed list of delegate classes that can be chosen by name. A new subclass must be added here
// before a build setting or an override can select it.
VantuWWWConnectionDelegate* AllocDelegateOfClass(const char* name)
{
    if (!name)
        return nullptr;
    if (strcmp(name, "VantuWWWConnectionDelegate") == 0)
        return new VantuWWWConnectionDelegate();
    if (strcmp(name, "VantuWWWConnectionSelfSignedCertDelegate") == 0)
        return new VantuWWWConnectionSelfSignedCertDelegate();
    return nullptr;
}

// Unlike a delegate, the provider is one shared object that callers must not delete. It keeps no
// state between requests, so sharing it mixes nothing up.
VantuWWWRequestProvider* ProviderOfClass(const char* name)
{
    static VantuWWWRequestDefaultProvider defaultProvider;
    if (name && strcmp(name, "VantuWWWRequestDefaultProvider") == 0)
        return &defaultProvider;
    return nullptr;
}

// Recorded difference: a broken delegate or provider is reported at assert level and the call
// makes no connection, where the device's assertion handler raises; raising would end the
// application for a programming error the caller can see in the log (a crash avoided).
void Assertion(const char* message)
{
    ReportLogMessage(message, 0, "Classes/Vantu/WWWConnection", __LINE__, LogModeAssert, 0, 0);
}

// The pointer must have been a WWWConnectionOwner* when it became void*. An object with several
// bases has to be cast to that base first, or the address may be the wrong one.
WWWConnectionOwner* Owner(void* udata)
{
    return static_cast<WWWConnectionOwner*>(udata);
}

// The delegate comes first because the request is built from its GetURL, which no longer holds the
// credentials. The caller owns the returned delegate; null means nothing was started and the owner
// hears no report.
VantuWWWConnectionDelegate* StartConnection(void* owner, const WWWHeaderDictionary& headers, const char* url,
                                            const char* method, const void* body, int32_t length)
{
    VantuWWWConnectionDelegate* delegate = VantuWWWConnectionDelegate::NewDelegateWithCStringURL(url, owner);
    if (!delegate)
        return nullptr;
    std::unique_ptr<Platform::URLRequest> request(
        VantuWWWConnectionDelegate::NewRequestForHTTPMethod(method, delegate->GetURL(), headers));
    if (!request)
    {
        delete delegate;
        return nullptr;
    }
    // The comparison is case-sensitive; the two start functions pass exactly "GET" and "POST".
    if (strcmp(method, "POST") == 0)
    {
        // Every POST carries its own body's length, an empty one too ("Content-Length: 0"), so
        // that a length the caller's headers gave cannot leave the server waiting for bytes.
        if (body && length > 0)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(body);
            request->body.assign(bytes, bytes + length);
        }
        else
            request->body.clear();
        char lengthText[16];
        snprintf(lengthText, sizeof(lengthText), "%d", int(length));
        // Header names are compared in lower case, so every spelling of the caller's field goes.
        // With "content-length: 99" and a body of 5 bytes, only "Content-Length: 5" remains. The
        // loop continues from the iterator erase returns, because erasing invalidates the old one.
        Platform::HeaderList& fields = request->headers;
        for (auto it = fields.begin(); it != fields.end();)
            it = Lower(it->first) == "content-length" ? fields.erase(it) : it + 1;
        fields.emplace_back("Content-Length", lengthText);
    }
    // Delegate and connection refer to each other: the delegate owns the connection, which calls
    // back into the delegate. Cleanup therefore has to cancel it before the delegate goes.
    delegate->SetConnection(Platform::URLConnection::Start(*request, delegate));
    return delegate;
}
} // namespace

// Like the report functions after it, this does nothing when udata is null, so a delegate may run
// without an owner.
void ReportWWWStatusError(void* udata, int32_t status, const char* statusText)
{
    if (udata)
        Owner(udata)->ReportStatusError(status, statusText);
}

void ReportWWWResponse(void* udata, int32_t status, uint32_t expectedLength, const char* headers)
{
    if (udata)
        Owner(udata)->ReportResponse(status, expectedLength, headers);
}

void ReportWWWReceivedData(void* udata, uint32_t received, uint32_t expectedLength)
{
    if (udata)
        Owner(udata)->ReportReceivedData(received, expectedLength);
}

void ReportWWWFailed(void* udata, const char* error)
{
    if (udata)
        Owner(udata)->ReportFailed(error);
}

void ReportWWWFinished(void* udata)
{
    if (udata)
        Owner(udata)->ReportFinished();
}

void ReportWWWSentBody(void* udata, int32_t totalWritten, int32_t totalExpected)
{
    if (udata)
        Owner(udata)->ReportSentBody(totalWritten, totalExpected);
}

// The setting is looked up each time a delegate is made, so an override affects later connections
// and leaves running ones alone.
const char* GetWWWConnectionDelegateClassName()
{
    return g_DelegateClassOverride ? g_DelegateClassOverride : VANTU_WWW_DELEGATE_CLASS;
}

const char* GetWWWRequestProviderClassName()
{
    return g_ProviderClassOverride ? g_ProviderClassOverride : VANTU_WWW_REQUEST_PROVIDER_CLASS;
}

// Both names are replaced together: passing null for one puts that one back to the build's setting
// even if it was overridden before.
void OverrideWWWConnectionClassNames(const char* delegateClass, const char* providerClass)
{
    g_DelegateClassOverride = delegateClass;
    g_ProviderClassOverride = providerClass;
}

// The body is not set here; StartConnection fills it in for a POST.
Platform::URLRequest*
VantuWWWRequestDefaultProvider::AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                          const WWWHeaderDictionary& headers)
{
    Platform::URLRequest* request = new Platform::URLRequest();
    request->url = url;
    request->method = method;
    request->headers = headers;
    return request;
}

VantuWWWConnectionDelegate* VantuWWWConnectionDelegate::NewDelegateWithURL(const std::string& url,
                                                                           void* udata)
{
    VantuWWWConnectionDelegate* delegate = AllocDelegateOfClass(GetWWWConnectionDelegateClassName());
    if (!delegate)
    {
        Assertion("You MUST subclass VantuWWWConnectionDelegate");
        return nullptr;
    }
    // InitWithURL returns true even for a URL that does not parse, so its result is not tested.
    delegate->InitWithURL(url, udata);
    return delegate;
}

VantuWWWConnectionDelegate* VantuWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url,
                                                                                  void* udata)
{
    // A std::string must not be built from a null pointer, so null becomes the empty URL.
    return NewDelegateWithURL(url ? url : "", udata);
}

Platform::URLRequest* VantuWWWConnectionDelegate::NewRequestForHTTPMethod(const std::string& method,
                                                                          const std::string& url,
                                                                          const WWWHeaderDictionary& headers)
{
    VantuWWWRequestProvider* provider = ProviderOfClass(GetWWWRequestProviderClassName());
    if (!provider)
    {
        Assertion("You MUST implement VantuWWWRequestProvider protocol");
        return nullptr;
    }
    return provider->AllocRequestForHTTPMethod(method, url, headers);
}

// Cancels the connection while the delegate's members still exist. After DestroyWWWConnection this
// is a second Cleanup, which finds nothing left to release.
VantuWWWConnectionDelegate::~VantuWWWConnectionDelegate()
{
    Cleanup();
}

bool VantuWWWConnectionDelegate::InitWithURL(const std::string& url, void* udata)
{
    m_RetryCount = 0;
    URLParts parts;
    const bool parsed = SplitURL(url, parts);
    // Only a URL with a user is rebuilt; any other is kept exactly as given. From
    // user:pw@Host:8080/a the URL keeps Host:8080/a, while m_User is "user", m_Password "pw" and
    // m_Host "host".
    m_URL = parsed && parts.hasUser ? ExtractUserPassFromUrl(url) : url;
    m_Host = parsed ? Lower(parts.host) : std::string();
    m_Udata = udata;
    return true;
}

// Replaces both stored credentials, so "user@host" leaves m_Password null and the default
// challenge answer then cancels. A URL that does not parse is returned unchanged and the stored
// credentials stay.
std::string VantuWWWConnectionDelegate::ExtractUserPassFromUrl(const std::string& url)
{
    URLParts parts;
    if (!SplitURL(url, parts))
        return url;
    m_User.reset(parts.hasUser ? new std::string(parts.user) : nullptr);
    m_Password.reset(parts.hasPassword ? new std::string(parts.password) : nullptr);
    // scheme://host[:port]path[?query][#fragment]: only the credentials leave the URL, so a
    // request that carries them still asks for the same resource.
    return parts.scheme + "://" + parts.host + (parts.hasPort ? ":" : "") +
           (parts.hasPort ? parts.port : "") + parts.path + (parts.hasQuery ? "?" : "") +
           (parts.hasQuery ? parts.query : "") + (parts.hasFragment ? "#" : "") +
           (parts.hasFragment ? parts.fragment : "");
}

// Cancel comes before the release so that the connection is stopped before it is destroyed.
// Dropping the data invalidates pointers from GetWWWConnectionDataBytes. A repeated call does
// nothing more.
void VantuWWWConnectionDelegate::Cleanup()
{
    if (m_Connection)
        m_Connection->Cancel();
    m_Connection.reset();
    m_Data.reset();
}

void VantuWWWConnectionDelegate::SetConnection(std::unique_ptr<Platform::URLConnection> connection)
{
    m_Connection = std::move(connection);
}

void VantuWWWConnectionDelegate::ConnectionDidReceiveResponse(Platform::URLConnection& connection,
                                                              const Platform::URLResponse& response)
{
    // A response that is not HTTP has no status of its own and counts as a success.
    m_Status = 200;
    if (response.isHTTP)
    {
        std::string text;
        text.reserve(1024);
        for (const auto& header : response.headers)
            text += header.first + ": " + header.second + "\n";
        // One "name: value" line per header, each ended by a newline, in the order the response
        // lists them.
        m_ResponseHeader.reset(new std::string(text));
        m_Status = response.statusCode;
        // Zero stands for an unknown length: an expected length of -1 is reported as 0.
        m_EstimatedLength = response.expectedContentLength > 0 ? uint32_t(response.expectedContentLength) : 0;
        // For a 404 the owner first hears the status error, then the connection is cancelled, and
        // the response report below still follows. An owner must accept a response after the
        // error; this is how it gets the headers of a refused request.
        if (m_Status < 200 || m_Status > 299)
        {
            const std::string statusText = Platform::LocalizedStringForStatusCode(m_Status);
            ReportWWWStatusError(m_Udata, m_Status, statusText.c_str());
            connection.Cancel();
        }
    }
    ReportWWWResponse(m_Udata, m_Status, m_EstimatedLength,
                      m_ResponseHeader ? m_ResponseHeader->c_str() : nullptr);
}

void VantuWWWConnectionDelegate::ConnectionDidReceiveData(Platform::URLConnection& connection,
                                                          const uint8_t* bytes, size_t length)
{
    if (!m_Data)
    {
        // Made with the first block, so a reply without a body leaves GetData null. An unknown
        // length reserves 1024 bytes; an announced 10 MiB reserves 4 MiB.
        m_Data.reset(new std::vector<uint8_t>());
        // The announced length is the server's word: only so much is taken on it before the
        // bytes have come; past that the buffer grows with what arrives.
        m_Data->reserve(
            std::min<size_t>(m_EstimatedLength ? m_EstimatedLength : 1024, kMaximumReservedBodyBytes));
    }
    // Appended before the report, so the owner can read the new block from inside its callback.
    // Growth may move the buffer, so a data pointer fetched earlier must be fetched again.
    m_Data->insert(m_Data->end(), bytes, bytes + length);
    // The count is the total so far: blocks of 100 and 50 bytes are reported as 100 and then 150.
    ReportWWWReceivedData(m_Udata, uint32_t(m_Data->size()), m_EstimatedLength);
    // Tested after the report, so a flag the owner sets during it stops the transfer at this
    // block.
    if (m_ShouldAbort)
        connection.Cancel();
}

void VantuWWWConnectionDelegate::ConnectionDidFailWithError(Platform::URLConnection&,
                                                            const std::string& description)
{
    // The text lives only during the call, so the owner must copy it. Body data received before
    // the failure stays readable.
    ReportWWWFailed(m_Udata, description.c_str());
}

void VantuWWWConnectionDelegate::ConnectionDidFinishLoading(Platform::URLConnection&)
{
    // The connection object stays with the delegate until Cleanup: it may be the one whose event
    // is being delivered. It has ended; nothing more comes from it.
    ReportWWWFinished(m_Udata);
}

void VantuWWWConnectionDelegate::ConnectionDidSendBodyData(Platform::URLConnection&, int64_t,
                                                           int64_t totalWritten, int64_t totalExpected)
{
    // Only the running totals are passed on; the size of the single write is dropped.
    ReportWWWSentBody(m_Udata, int32_t(totalWritten), int32_t(totalExpected));
}

void VantuWWWConnectionDelegate::ConnectionDidReceiveAuthenticationChallenge(
    Platform::URLConnection& connection, Platform::AuthenticationChallenge& challenge)
{
    // The hook goes first. A challenge it answers returns before the counter is touched and so
    // does not use up the one try with the URL's credentials.
    if (HasAuthenticationChallengeHook())
    {
        bool success = false;
        HandleAuthenticationChallenge(connection, challenge, &success);
        if (success)
            return;
    }
    // The first challenge sees 0 and goes on; the second sees 1 and is cancelled. Without this,
    // refused credentials would be offered again and again.
    if (m_RetryCount++ > 0)
    {
        challenge.Cancel();
        return;
    }
    // The URL's credentials are for the URL's own host: never for a host a redirect led to.
    const bool ownHost = Lower(challenge.GetProtectionSpace().host) == m_Host;
    // A missing or empty user or password counts as having no credentials, and the challenge is
    // cancelled.
    if (ownHost && m_User && m_Password && !m_User->empty() && !m_Password->empty())
        challenge.UseCredential(*m_User, *m_Password);
    else
        challenge.Cancel();
}

bool VantuWWWConnectionSelfSignedCertDelegate::ConnectionCanAuthenticateAgainstProtectionSpace(
    Platform::URLConnection&, const Platform::ProtectionSpace&)
{
    // Accepts every protection space; the choice by method and host is made in
    // HandleAuthenticationChallenge.
    return true;
}

void VantuWWWConnectionSelfSignedCertDelegate::HandleAuthenticationChallenge(
    Platform::URLConnection&, Platform::AuthenticationChallenge& challenge, bool* success)
{
    const Platform::ProtectionSpace& space = challenge.GetProtectionSpace();
    // For other methods *success stays false, so the base class goes on to the URL's credentials.
    // Both server trust answers set it, cancelling included, which ends the base's handling.
    if (space.authenticationMethod != Platform::kAuthenticationMethodServerTrust)
        return;
    // The server of the request's own host is trusted as it presents itself; any other host the
    // request reaches is left to the system's verification.
    if (Lower(space.host) == GetHost())
        challenge.UseServerTrust();
    else
        challenge.Cancel();
    *success = true;
}

VantuWWWConnectionDelegate* StartWWWGetConnection(void* owner, const WWWHeaderDictionary& headers,
                                                  const char* url)
{
    return StartConnection(owner, headers, url, "GET", nullptr, 0);
}

// The body is copied into the request before this returns, so the caller's buffer may be released
// afterwards.
VantuWWWConnectionDelegate* StartWWWPostConnection(void* owner, const WWWHeaderDictionary& headers,
                                                   const char* url, const void* body, int32_t length)
{
    return StartConnection(owner, headers, url, "POST", body, length);
}

// Null is allowed, so an owner whose start failed can call this without a test.
void DestroyWWWConnection(VantuWWWConnectionDelegate* delegate)
{
    if (!delegate)
        return;
    delegate->Cleanup();
    delete delegate;
}

// The bytes belong to the delegate and stay valid until the next block arrives or Cleanup runs.
// Null before the first block.
const uint8_t* GetWWWConnectionDataBytes(VantuWWWConnectionDelegate* delegate)
{
    return delegate && delegate->GetData() ? delegate->GetData()->data() : nullptr;
}

uint32_t GetWWWConnectionDataLength(VantuWWWConnectionDelegate* delegate)
{
    return delegate && delegate->GetData() ? uint32_t(delegate->GetData()->size()) : 0;
}

// This is the URL without user and password, not necessarily the text the connection was started
// with.
std::string GetWWWConnectionURLString(VantuWWWConnectionDelegate* delegate)
{
    return delegate ? delegate->GetURL() : std::string();
}

// Recorded difference: an abort cancels the connection at once and tells the owner "cancelled",
// where only the flag would be set and nothing would follow. Told nothing, the owner's request
// would never end and a script waiting on it would wait for ever (a hang).
void AbortWWWConnection(VantuWWWConnectionDelegate* delegate)
{
    if (!delegate)
        return;
    delegate->SetShouldAbort(true);
    Platform::URLConnection* connection = delegate->GetConnection();
    // A connection that has already ended is not reported a second time.
    if (connection && !connection->HasEnded())
    {
        connection->Cancel();
        // The owner's ReportFailed runs inside this call, so whatever it sets is in place when
        // AbortWWWConnection returns.
        ReportWWWFailed(delegate->GetUdata(), "cancelled");
    }
}

// The map is sorted, so the fields come out in key order. Keys that differ only in case remain
// separate fields.
WWWHeaderDictionary MakeHeaderDictionary(const std::map<std::string, std::string>& headers)
{
    WWWHeaderDictionary dictionary;
    dictionary.reserve(headers.size());
    for (const auto& header : headers)
        dictionary.emplace_back(header.first, header.second);
    return dictionary;
}
