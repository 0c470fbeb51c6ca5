/*
 * Builds a capture session from one input and one video output and passes the newest frame on by
 * one of two routes. Initialisation assembles the session without running it; after Start, frames
 * reach the output callback, which records their size. The owner answers the first frame with
 * InitTexture, which picks the route: a pixel buffer owned by the caller and filled in the
 * callback, or a texture cache from the installed service table, read by UpdateTexture. Callback
 * and owner share the frame fields under m_Mutex, and Stop cuts the callback off before it frees
 * what the callback uses.
 */
#include "Runtime/Audio/MyAVController.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/Threads/DispatchQueue.h"
#include "Runtime/Audio/VideoTextureCacheServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

namespace
{
VideoTextureCacheServices g_CacheServices;
bool g_HasCacheServices = false;

constexpr int32_t kGL_RGBA = 0x1908;
constexpr int32_t kGL_BGRA = 0x80E1;
constexpr int32_t kGL_UNSIGNED_BYTE = 0x1401;

void ReleaseCacheObject(void* object)
{
    if (object && g_CacheServices.release)
        g_CacheServices.release(object);
}
} // namespace

void SetVideoTextureCacheServices(const VideoTextureCacheServices* services)
{
    // A null argument stores a default table whose entries are all null, so the null checks made
    // before an entry is called also cover the removed state.
    g_CacheServices = services ? *services : VideoTextureCacheServices();
    g_HasCacheServices = services != nullptr;
}

const VideoTextureCacheServices& GetVideoTextureCacheServices()
{
    return g_CacheServices;
}

bool IsVideoTextureCacheSupported()
{
    return g_HasCacheServices && g_CacheServices.isSupported && g_CacheServices.isSupported();
}

MyAVController::MyAVController() = default;

MyAVController::~MyAVController()
{
    Stop();
}

// Drops the previous frame state, then opens the device. A bad index or an input that cannot be
// created returns false before a new session is made. True means the session is assembled; frames
// need Start.
bool MyAVController::InitCaptureWidthHeightFpsReadable(int deviceIndex, int width, int height, int fps,
                                                       bool readable)
{
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_ImageBuffer = nullptr;
        m_BufferWidth = m_BufferHeight = m_Width = m_Height = 0;
        Platform::ReleaseTextureCacheObject(cvImageBuffer);
        cvImageBuffer = nullptr;
        m_IsUpdated = false;
    }
    const auto& devices = Platform::GetVideoCaptureDevices();
    if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size())
        return false;
    const std::shared_ptr<Platform::CaptureDevice>& device = devices[size_t(deviceIndex)];
    m_Input = Platform::CaptureDeviceInput::Create(device);
    if (!m_Input)
        return false;
    m_isFrontFacing = device->GetPosition() == Platform::kCaptureDevicePositionFront;

    m_Output.reset(new Platform::CaptureVideoDataOutput());
    m_Output->SetAlwaysDiscardsLateVideoFrames(true);

    if (device->LockForConfiguration())
    {
        // The achievable rate nearest the request decides the frame durations.
        double best = std::numeric_limits<double>::infinity();
        // A range that contains the request has distance 0. For 60 fps, a range of 1 to 30 gives
        // 30 (distance 30) and a range of 1 to 120 gives 60 (distance 0), so the second wins. The
        // strict comparison keeps the earlier of two equal ranges. The durations set are the
        // limits of the range itself, not the requested rate.
        for (const Platform::FrameRateRange& range : device->GetActiveFormatFrameRateRanges())
        {
            const double achievable = std::clamp(double(fps), range.minFrameRate, range.maxFrameRate);
            const double distance = std::fabs(achievable - double(fps));
            if (distance < best)
            {
                best = distance;
                device->SetActiveVideoMinFrameDuration(range.minFrameDuration);
                device->SetActiveVideoMaxFrameDuration(range.maxFrameDuration);
            }
        }
        device->UnlockForConfiguration();
    }

    // The callback holds its own reference to this block, so a delivery that runs late still finds
    // a valid mutex and a null target instead of a destroyed controller.
    m_Delivery = std::make_shared<Delivery>();
    m_Delivery->target = this;
    std::shared_ptr<Delivery> delivery = m_Delivery;
    if (readable)
        m_Queue.reset(new Platform::DispatchQueue("cameraQueue"));
    m_Output->SetSampleBufferDelegate(
        [delivery](Platform::SampleBuffer& sample)
        {
            std::lock_guard<std::mutex> hold(delivery->mutex);
            if (delivery->target)
                delivery->target->CaptureOutputDidOutputSampleBuffer(sample);
        },
        m_Queue.get());
    m_Output->SetPixelFormatType(Platform::kPixelFormat32BGRA);

    m_Session.reset(new Platform::CaptureSession());
    m_Session->AddInput(m_Input.get());
    m_Session->AddOutput(m_Output.get());

    // The first preset the session takes, replaced by any later one whose width is closer.
    int chosen = -1;
    int chosenDistance = 0;
    // Only widths are compared. For a request of 640, accepted presets 352, 1280 and 640 wide have
    // distances 288, 640 and 0, so the last is chosen; on a tie the earlier preset stays. If the
    // session accepts none, its preset is left alone and initialisation still succeeds.
    for (int preset = 0; preset < Platform::kCaptureSessionPresetCount; ++preset)
    {
        if (!m_Session->CanSetSessionPreset(preset))
            continue;
        int32_t presetWidth = 0, presetHeight = 0;
        Platform::GetCaptureSessionPresetSize(preset, presetWidth, presetHeight);
        const int distance = std::abs(presetWidth - width);
        if (chosen < 0 || distance < chosenDistance)
        {
            chosen = preset;
            chosenDistance = distance;
        }
    }
    if (chosen >= 0)
        m_Session->SetSessionPreset(chosen);
    (void)height;
    return true;
}

// True before the first InitTexture, and again after a frame of another size has made the callback
// drop the buffer.
bool MyAVController::NeedInitTexture() const
{
    return !cvTextureCache && !m_ImageBuffer;
}

void MyAVController::InitTexture(uint32_t* buffer)
{
    // An existing cache is kept, so repeated calls do not create a second one.
    if (!buffer && !cvTextureCache && IsVideoTextureCacheSupported() && g_CacheServices.createCache)
        cvTextureCache = g_CacheServices.createCache();
    m_ImageBuffer = buffer;
    // Takes the size of the newest frame, so the caller must hold the mutex from reading that size
    // and allocating the buffer until this call returns.
    m_BufferWidth = m_Width;
    m_BufferHeight = m_Height;
}

// Runs once per delivered sample. A sample without an image still drops the retained frame, but
// leaves the size and the updated flag as they were.
void MyAVController::CaptureOutputDidOutputSampleBuffer(Platform::SampleBuffer& sample)
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    Platform::ReleaseTextureCacheObject(cvImageBuffer);
    cvImageBuffer = nullptr;
    Platform::PixelBuffer* image = sample.GetImageBuffer();
    if (!image)
        return;
    if (cvTextureCache)
    {
        // The frame is used after this callback has returned, so it needs its own reference. The
        // next sample, a new initialisation or Stop gives it back.
        image->Retain();
        cvImageBuffer = image;
    }
    m_Width = int(image->GetWidth());
    m_Height = int(image->GetHeight());
    if (m_ImageBuffer)
    {
        if (m_Width != m_BufferWidth || m_Height != m_BufferHeight)
        {
            // The capture size changed: the buffer is the old size's. The texture makes a new
            // one for this size at its next update; this frame is not shown.
            m_ImageBuffer = nullptr;
        }
        else
        {
            // The row length must equal the padded width that InitVideoMemory gave the buffer, or
            // the rows would shear. Without non-power-of-two support a 640 pixel row takes 641
            // pixels, while a 512 pixel row stays at 512.
            const bool padded = !IsPowerOfTwo(m_Width) && GetGraphicsCaps().npotSupport == 0;
            const size_t rowBytes = size_t(GetRowSize(padded ? m_Width + 1 : m_Width, kTexFormatBGRA32));
            // Source rows may be shorter or longer than the buffer's; the smaller length keeps the
            // copy inside both.
            const size_t copyBytes = std::min(rowBytes, size_t(image->GetBytesPerRow()));
            uint8_t* destination = reinterpret_cast<uint8_t*>(m_ImageBuffer);
            const uint8_t* source = image->GetBaseAddress();
            // Source row 0 lands in the last video row: with a height of 480, row 0 goes to 479
            // and row 479 to 0.
            for (int y = 0; y < m_Height; ++y)
                std::memcpy(destination + rowBytes * size_t(m_Height - 1 - y),
                            source + size_t(image->GetBytesPerRow()) * size_t(y), copyBytes);
        }
    }
    // Set even when nothing was copied, because the owner's update must run to create a buffer of
    // the new size.
    m_IsUpdated = true;
}

// Does nothing on the CPU copy route. The caller holds the mutex, since the callback replaces
// cvImageBuffer.
void MyAVController::UpdateTexture(TextureID texture)
{
    if (!cvTextureCache)
        return;
    // The previous platform texture is released before the flush and before its successor is made,
    // so at most one is held.
    ReleaseCacheObject(cvTextureCacheTexture);
    cvTextureCacheTexture = nullptr;
    if (g_CacheServices.flushCache)
        g_CacheServices.flushCache(cvTextureCache);
    if (!cvImageBuffer || !g_CacheServices.createTextureFromPixelBuffer)
        return;
    cvTextureCacheTexture = g_CacheServices.createTextureFromPixelBuffer(
        cvTextureCache, cvImageBuffer, int32_t(cvImageBuffer->GetWidth()),
        int32_t(cvImageBuffer->GetHeight()), kGL_BGRA, kGL_RGBA, kGL_UNSIGNED_BYTE);
    if (!cvTextureCacheTexture || !g_CacheServices.getTextureName)
        return;
    const intptr_t name = intptr_t(g_CacheServices.getTextureName(cvTextureCacheTexture));
    if (LookupTextureIDMap(texture) != name)
        InsertTextureIDMap(texture, name);
    if (GfxDevice* device = GetGfxDevice())
    {
        // The sampling set by CreateGfxTexture was applied before the ID was mapped to this
        // platform texture, so it is set here for each new one.
        device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
        device->SetTextureParams(texture, kTexDim2D, 1, 1, 1, false, 0);
    }
}

void MyAVController::Start()
{
    if (m_Session)
        m_Session->StartRunning();
}

void MyAVController::Pause()
{
    if (m_Session)
        m_Session->StopRunning();
}

// Can be called repeatedly, as the destructor does after an explicit Stop: the pointers are null
// by then. The caller must not hold m_Mutex, which is locked below and is not recursive.
void MyAVController::Stop()
{
    if (m_Session)
    {
        m_Session->StopRunning();
        m_Session->RemoveInput(m_Input.get());
        m_Session->RemoveOutput(m_Output.get());
    }
    if (m_Delivery)
    {
        // The callback keeps this mutex while it runs, so taking it waits for a frame in progress.
        // It is released before m_Mutex is taken; the callback takes the two in the order
        // delivery, then frame, and holding both here in reverse could deadlock.
        std::lock_guard<std::mutex> hold(m_Delivery->mutex);
        m_Delivery->target = nullptr;
    }
    // Frames still queued find no controller.
    m_Queue.reset();
    m_Delivery.reset();
    m_Session.reset();
    m_Output.reset();
    m_Input.reset();
    std::lock_guard<std::mutex> hold(m_Mutex);
    Platform::ReleaseTextureCacheObject(cvImageBuffer);
    cvImageBuffer = nullptr;
    ReleaseCacheObject(cvTextureCacheTexture);
    cvTextureCacheTexture = nullptr;
    ReleaseCacheObject(cvTextureCache);
    cvTextureCache = nullptr;
    // The buffer belongs to the texture, so it is forgotten here, not freed.
    m_ImageBuffer = nullptr;
    m_IsUpdated = false;
}
