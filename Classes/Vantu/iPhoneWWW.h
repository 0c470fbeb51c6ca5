#pragma once
// The platform's web request object: one stands behind every request the engine makes
// (WWW::Create), whatever the URL's scheme. The transfer runs over a connection delegate; its
// events, which arrive on the main thread through the main queue, become the state the engine's
// WWW operations report.
#include <cstdint>
#include <string>

#include "Classes/Vantu/WWWConnection.h"
#include "Runtime/Player/WebFiles/WWW.h"

class iPhoneWWW : public WWW, private WWWConnectionOwner
{
  public:
    // A body of at least one byte is posted; otherwise the request is a GET.
    iPhoneWWW(const char* url, const void* body, int32_t length, const Headers& headers, bool cached, int32_t version,
              uint32_t crc);
    ~iPhoneWWW() override;

    const uint8_t* GetData() override;
    const uint8_t* GetReceivedData() override { return GetData(); }
    size_t GetSize() override;
    size_t GetReceivedSize() override { return GetSize(); }
    double GetTimeRemaining() override { return m_Done ? 0.0 : m_TimeRemaining; }
    // The received bytes change only on the main thread, in the connection's callbacks.
    void LockReceivedData() override {}
    void UnlockReceivedData() override {}
    // Stops the transfer at once; a request not yet done ends as failed with "cancelled".
    void Abort() override;
    float GetDownloadProgress() override;
    float GetUploadProgress() override { return m_ResponseReceived ? 1.0f : float(m_UploadProgress); }
    // Only this request's own error: a status refused by the server or a transport failure.
    const char* GetError() override { return m_Error.empty() ? nullptr : m_Error.c_str(); }
    std::string GetUrl() override;
    std::string GetResponseHeaders() override { return m_ResponseHeaders; }
    bool IsDataReady() override { return m_Done; }
    void WaitForWebStream() override;
    // A request made for the web cache is of the cached kind, so that its bundle is read from the
    // files the cache committed.
    int GetKind() override { return IsCachedDownload() ? kWebRequestCached : kWebRequestPlain; }
    bool IsTransferDone() override { return m_Done; }
    // The announced length, else the web file's own.
    int32_t GetExpectedSize() const { return m_ExpectedLength != 0 ? m_ExpectedLength : GetWebStreamSize(); }

  private:
    void ReportStatusError(int32_t status, const char* statusText) override;
    void ReportResponse(int32_t status, uint32_t expectedLength, const char* headers) override;
    void ReportReceivedData(uint32_t received, uint32_t expectedLength) override;
    void ReportFailed(const char* error) override;
    void ReportFinished() override;
    void ReportSentBody(int32_t totalWritten, int32_t totalExpected) override;

    VantuWWWConnectionDelegate* m_Delegate = nullptr;
    std::string m_ResponseHeaders;
    std::string m_Error;
    double m_StartTime = 0.0;
    double m_TimeRemaining = 0.0;
    double m_UploadProgress = 0.0;
    int32_t m_ExpectedLength = 0;
    bool m_Done = false;
    bool m_ResponseReceived = false;
};

// Installs iPhoneWWW as the object WWW::Create makes, and the image decoding of WWW.texture;
// RemovePlatformWWW takes both out again.
void InstallPlatformWWW();
void RemovePlatformWWW();
