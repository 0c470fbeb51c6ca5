#pragma once
// The platform side of scripts' web requests: a connection delegate that owns one URL
// connection, collects the response and the body, answers authentication challenges and reports
// every event to its owner (the engine's request object, known to it only as an untyped
// pointer); a request provider that builds the request; and the plain functions through which
// the owner starts, queries, aborts and destroys a connection.
//
// Which delegate and provider classes are used is fixed by the build (VANTU_WWW_DELEGATE_CLASS,
// VANTU_WWW_REQUEST_PROVIDER_CLASS). The default delegate lets the system verify server
// certificates; "VantuWWWConnectionSelfSignedCertDelegate" accepts the certificate a server
// presents — for the request's own host only.
//
// Credentials in the URL ("user:password@host") are taken out of it and offered once per request,
// and only to that host.
//
// Main thread only: the connection's events arrive through the main queue.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Web/URLConnection.h"

typedef Platform::HeaderList WWWHeaderDictionary;

// The most of a body buffer reserved on the word of a response's announced length.
constexpr size_t kMaximumReservedBodyBytes = 4u << 20;

// What the owner of a connection hears from it (the request object implements it); the
// delegate's `udata` points to one.
class WWWConnectionOwner
{
  public:
    virtual ~WWWConnectionOwner() = default;
    virtual void ReportStatusError(int32_t status, const char* statusText) = 0;
    virtual void ReportResponse(int32_t status, uint32_t expectedLength, const char* headers) = 0;
    virtual void ReportReceivedData(uint32_t received, uint32_t expectedLength) = 0;
    virtual void ReportFailed(const char* error) = 0;
    virtual void ReportFinished() = 0;
    virtual void ReportSentBody(int32_t totalWritten, int32_t totalExpected) = 0;
};

// The owner callbacks; the first argument is the delegate's `udata` (a WWWConnectionOwner).
void ReportWWWStatusError(void* udata, int32_t status, const char* statusText);
void ReportWWWResponse(void* udata, int32_t status, uint32_t expectedLength, const char* headers);
void ReportWWWReceivedData(void* udata, uint32_t received, uint32_t expectedLength);
void ReportWWWFailed(void* udata, const char* error);
void ReportWWWFinished(void* udata);
void ReportWWWSentBody(void* udata, int32_t totalWritten, int32_t totalExpected);

class VantuWWWRequestProvider
{
  public:
    virtual ~VantuWWWRequestProvider() = default;
    // A new request, owned by the caller.
    virtual Platform::URLRequest* AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                            const WWWHeaderDictionary& headers) = 0;
};

class VantuWWWRequestDefaultProvider : public VantuWWWRequestProvider
{
  public:
    Platform::URLRequest* AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                    const WWWHeaderDictionary& headers) override;
};

class VantuWWWConnectionDelegate : public Platform::URLConnectionDelegate
{
  public:
    // A new delegate of the build's delegate class, owned by the caller; null (with the
    // assertion's line logged) when the setting names no delegate class.
    static VantuWWWConnectionDelegate* NewDelegateWithURL(const std::string& url, void* udata);
    static VantuWWWConnectionDelegate* NewDelegateWithCStringURL(const char* url, void* udata);
    // A new request from the build's provider class, owned by the caller; null (logged) when
    // the setting names no provider.
    static Platform::URLRequest* NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                         const WWWHeaderDictionary& headers);

    VantuWWWConnectionDelegate() = default;
    ~VantuWWWConnectionDelegate() override;
    bool InitWithURL(const std::string& url, void* udata);
    // Keeps the URL's user and password and answers the URL without them (and without its query).
    std::string ExtractUserPassFromUrl(const std::string& url);
    // Cancels and releases the connection, releases the data.
    void Cleanup();

    const std::string& GetURL() const { return m_URL; }
    const std::string* GetUser() const { return m_User.get(); }
    const std::string* GetPassword() const { return m_Password.get(); }
    // Null before the first block of body data.
    const std::vector<uint8_t>* GetData() const { return m_Data.get(); }
    Platform::URLConnection* GetConnection() const { return m_Connection.get(); }
    void SetConnection(std::unique_ptr<Platform::URLConnection> connection);
    void* GetUdata() const { return m_Udata; }
    bool GetShouldAbort() const { return m_ShouldAbort; }
    void SetShouldAbort(bool abort) { m_ShouldAbort = abort; }
    int32_t GetStatus() const { return m_Status; }

    // The connection's events.
    void ConnectionDidReceiveResponse(Platform::URLConnection& connection,
                                      const Platform::URLResponse& response) override;
    void ConnectionDidReceiveData(Platform::URLConnection& connection, const uint8_t* bytes,
                                  size_t length) override;
    void ConnectionDidFailWithError(Platform::URLConnection& connection,
                                    const std::string& description) override;
    void ConnectionDidFinishLoading(Platform::URLConnection& connection) override;
    void ConnectionDidSendBodyData(Platform::URLConnection& connection, int64_t bytesWritten,
                                   int64_t totalWritten, int64_t totalExpected) override;
    void ConnectionDidReceiveAuthenticationChallenge(Platform::URLConnection& connection,
                                                     Platform::AuthenticationChallenge& challenge) override;

  protected:
    // The optional hook of a subclass: answering the challenge itself sets *success.
    virtual bool HasAuthenticationChallengeHook() const { return false; }
    virtual void HandleAuthenticationChallenge(Platform::URLConnection& connection,
                                               Platform::AuthenticationChallenge& challenge, bool* success)
    {
    }
    // The host the delegate's URL names (lower case).
    const std::string& GetHost() const { return m_Host; }

  private:
    void* m_Udata = nullptr;
    std::unique_ptr<Platform::URLConnection> m_Connection;
    std::string m_URL;
    std::string m_Host;
    std::unique_ptr<std::string> m_User;
    std::unique_ptr<std::string> m_Password;
    std::unique_ptr<std::string> m_ResponseHeader;
    int32_t m_Status = 0;
    uint32_t m_EstimatedLength = 0;
    int32_t m_RetryCount = 0;
    std::unique_ptr<std::vector<uint8_t>> m_Data;
    bool m_ShouldAbort = false;
};

class VantuWWWConnectionSelfSignedCertDelegate : public VantuWWWConnectionDelegate
{
  public:
    bool ConnectionCanAuthenticateAgainstProtectionSpace(Platform::URLConnection& connection,
                                                         const Platform::ProtectionSpace& space) override;

  protected:
    bool HasAuthenticationChallengeHook() const override { return true; }
    void HandleAuthenticationChallenge(Platform::URLConnection& connection,
                                       Platform::AuthenticationChallenge& challenge, bool* success) override;
};

// The build's class-name settings.
const char* GetWWWConnectionDelegateClassName();
const char* GetWWWRequestProviderClassName();
// Tests stand in another class name; null restores the build's.
void OverrideWWWConnectionClassNames(const char* delegateClass, const char* providerClass);

// The owner's functions.
VantuWWWConnectionDelegate* StartWWWGetConnection(void* owner, const WWWHeaderDictionary& headers,
                                                  const char* url);
VantuWWWConnectionDelegate* StartWWWPostConnection(void* owner, const WWWHeaderDictionary& headers,
                                                   const char* url, const void* body, int32_t length);
void DestroyWWWConnection(VantuWWWConnectionDelegate* delegate);
const uint8_t* GetWWWConnectionDataBytes(VantuWWWConnectionDelegate* delegate);
uint32_t GetWWWConnectionDataLength(VantuWWWConnectionDelegate* delegate);
std::string GetWWWConnectionURLString(VantuWWWConnectionDelegate* delegate);
// Stops the transfer at once: the owner hears that the request failed with "cancelled" (when it
// had not ended yet), and nothing after it.
void AbortWWWConnection(VantuWWWConnectionDelegate* delegate);
WWWHeaderDictionary MakeHeaderDictionary(const std::map<std::string, std::string>& headers);
