/*
 * Puts the engine's web request on top of a connection delegate: the constructor starts a GET or a
 * POST, and the delegate's reports then fill in error, headers, progress and the done flag. The
 * body is not copied; it stays in the delegate, which lives until this object is destroyed. The
 * install functions at the end register the factory and image decoder for such requests.
 */
#include "Classes/Vantu/iPhoneWWW.h"

#include <cstdio>

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/Bindings/WWWTextureInterface.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureDecoding.h"
#include "Runtime/Player/WebFiles/WebFileDownload.h"

iPhoneWWW::iPhoneWWW(const char* url, const void* body, int32_t length, const Headers& headers, bool cached,
                     int32_t version, uint32_t crc)
    : WWW(cached, version, crc)
{
    // Taken before the connection starts, so the estimate of the remaining time counts the
    // connecting too.
    m_StartTime = Platform::GetTimeSinceStartup();
    // An empty URL names nothing to connect to: the request ends at once.
    if (!url || !*url)
    {
        m_Error = "Empty URL";
        m_Done = true;
        return;
    }
    const WWWHeaderDictionary dictionary = MakeHeaderDictionary(headers);
    // The connection's owner is this object as the connection's callbacks know it.
    void* owner = static_cast<WWWConnectionOwner*>(this);
    // Only a body of at least one byte makes a POST; a non-null body of length 0 is sent as a GET.
    if (body && length >= 1)
        m_Delegate = StartWWWPostConnection(owner, dictionary, url, body, length);
    else
        m_Delegate = StartWWWGetConnection(owner, dictionary, url);
    // Without a connection nothing would ever end the request, and a script waiting on it would
    // wait forever.
    if (!m_Delegate)
    {
        m_Error = "The request could not be started";
        m_Done = true;
    }
}

iPhoneWWW::~iPhoneWWW()
{
    // No callback arrives after this.
    DestroyWWWConnection(m_Delegate);
}

const uint8_t* iPhoneWWW::GetData()
{
    return GetWWWConnectionDataBytes(m_Delegate);
}

size_t iPhoneWWW::GetSize()
{
    return GetWWWConnectionDataLength(m_Delegate);
}

// A request that is done keeps its result; otherwise the abort would replace its error with
// "cancelled". The abort comes back through ReportFailed, which sets m_Done.
void iPhoneWWW::Abort()
{
    if (!m_Done)
        AbortWWWConnection(m_Delegate);
}

float iPhoneWWW::GetDownloadProgress()
{
    // Tested first, so a request that ended reads 1 even if it failed or its length was unknown.
    // While running, 512 of 2048 bytes gives 0.25.
    if (m_Done)
        return 1.0f;
    if (m_ExpectedLength == 0)
        return 0.0f;
    return float(int32_t(GetSize())) / float(uint32_t(m_ExpectedLength));
}

std::string iPhoneWWW::GetUrl()
{
    return GetWWWConnectionURLString(m_Delegate);
}

void iPhoneWWW::WaitForWebStream()
{
    if (WebFileDownload* stream = GetWebStream())
        stream->WaitAndUpdate();
}

void iPhoneWWW::ReportStatusError(int32_t status, const char* statusText)
{
    // Room for eight characters and the terminator: "404: " takes five. snprintf cuts off anything
    // longer.
    char code[9];
    std::snprintf(code, sizeof(code), "%d: ", status);
    m_Error = std::string(code) + (statusText ? statusText : "");
    m_Done = true;
}

// Also called after ReportStatusError, so it leaves m_Error and m_Done alone.
void iPhoneWWW::ReportResponse(int32_t, uint32_t expectedLength, const char* headers)
{
    m_ResponseReceived = true;
    m_ExpectedLength = int32_t(expectedLength);
    if (headers)
        m_ResponseHeaders = headers;
}

void iPhoneWWW::ReportReceivedData(uint32_t received, uint32_t expectedLength)
{
    // The delegate has already appended the new block, so GetSize includes it.
    if (IsPastReplyLimit(GetSize()))
    {
        // What arrived past the limit is never handed on; the request ends as that failure.
        Abort();
        // Set after Abort, because Abort runs ReportFailed, which writes "cancelled" into m_Error.
        m_Error = kReplyTooLargeText;
        return;
    }
    m_TimeRemaining = EstimateRemainingTime(received, expectedLength, m_StartTime);
    FeedWebStream(false);
}

// The flag and the error are set before the stream is fed, so the request already reads as ended
// at that point.
void iPhoneWWW::ReportFailed(const char* error)
{
    m_Done = true;
    m_Error = error ? error : "";
    FeedWebStream(true);
}

void iPhoneWWW::ReportFinished()
{
    m_Done = true;
    FeedWebStream(true);
}

void iPhoneWWW::ReportSentBody(int32_t totalWritten, int32_t totalExpected)
{
    // A body of unknown length gives no fraction.
    if (totalExpected == 0)
        return;
    // 256 of 1024 bytes written gives 0.25.
    m_UploadProgress = double(float(uint32_t(totalWritten)) / float(uint32_t(totalExpected)));
}

namespace
{
WWW* NewiPhoneWWW(const char* url, const void* body, int32_t length, const WWW::Headers& headers, bool cached,
                  int32_t version, uint32_t crc)
{
    return new iPhoneWWW(url, body, length, headers, cached, version, crc);
}

bool DecodeDownloadedImage(Object& texture, const uint8_t* bytes, size_t length, bool markNonReadable)
{
    // The cast below is unchecked, so any object that is not a Texture2D has to be turned away
    // here.
    if (!texture.IsDerivedFrom(ClassID_Texture2D))
        return false;
    return LoadMemoryImageIntoTexture(static_cast<Texture2D&>(texture), bytes, length, false, markNonReadable);
}
} // namespace

void InstallPlatformWWW()
{
    SetWWWFactory(&NewiPhoneWWW);
    SetWWWImageDecoder(&DecodeDownloadedImage);
}

// Clears both hooks that InstallPlatformWWW sets.
void RemovePlatformWWW()
{
    SetWWWFactory(nullptr);
    SetWWWImageDecoder(nullptr);
}
