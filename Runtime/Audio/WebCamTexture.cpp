/*
 * Connects a named camera to a video texture through a MyAVController that is created on Play and
 * destroyed on Stop. Play opens the device on first use and Pause keeps it open, so the next Play
 * resumes the same session. UpdateFrame takes the newest frame under the controller's mutex, sizes
 * the texture when needed and uploads. The readable state is passed on when the device is opened,
 * which is why it cannot change during play.
 */
#include "Runtime/Audio/WebCamTexture.h"

#include <cstdio>

#include "Platform/Capture/CaptureKit.h"
#include "Runtime/Audio/MyAVController.h"
#include "Runtime/Audio/VideoTextureCacheServices.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Textures/ScreenManager.h"

WebCamTexture::WebCamTexture(MemoryLabel label) : BaseWebCamTexture(label) {}

// Capture must end before the base destructor frees the pixel buffer, because the callback may
// still be copying into it.
WebCamTexture::~WebCamTexture()
{
    if (m_Controller)
        m_Controller->Stop();
    m_Controller.reset();
}

// Adds one record per platform device in the same order, so an index into this list is also the
// index the controller expects. Without capture support the list stays empty.
void WebCamTexture::GetDevices(std::vector<WebCamDevice>& devices)
{
    devices.clear();
    if (!Platform::IsCaptureAvailable())
    {
        ErrorString(
            "Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer");
        return;
    }
    for (const auto& device : Platform::GetVideoCaptureDevices())
    {
        std::string name = device->GetLocalizedName();
        auto taken = [&devices](const std::string& candidate)
        {
            for (const WebCamDevice& record : devices)
                if (record.name == candidate)
                    return true;
            return false;
        };
        // Suffixes accumulate until the name is unique. Three devices called Cam become "Cam",
        // "Cam 1" and "Cam 1 2", since the third finds both earlier names taken.
        for (int counter = 1; taken(name); ++counter)
        {
            char suffix[16];
            std::snprintf(suffix, sizeof(suffix), " %d", counter);
            name += suffix;
        }
        devices.push_back({name, device->GetPosition() == Platform::kCaptureDevicePositionFront ? 1 : 0});
    }
}

// An empty name picks index 0, any other must match exactly, including an added suffix. Failure is
// logged and returns -1.
int WebCamTexture::FindDevice(const std::string& name)
{
    std::vector<WebCamDevice> devices;
    GetDevices(devices);
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == name)
                return int(i);
        ErrorString(("Cannot find webcam device " + name + ".").c_str());
        return -1;
    }
    if (!devices.empty())
        return 0;
    ErrorString(
        "No available webcams are found. Either there is no webcam connected, or they are all in use by "
        "other applications (like Skype).");
    return -1;
}

void WebCamTexture::InitCapture()
{
    const int index = FindDevice(GetDevice());
    if (index == -1)
        return;
    m_Controller.reset(new MyAVController());
    if (!m_Controller->InitCaptureWidthHeightFpsReadable(index, m_RequestedWidth, m_RequestedHeight,
                                                         int(m_RequestedFPS), IsReadable()))
    {
        // Stop discards the half-built controller and m_CaptureInitialized stays false, so a later
        // Play tries to open the device again.
        Stop();
        return;
    }
    m_CaptureInitialized = true;
}

void WebCamTexture::Play()
{
    if (!m_CaptureInitialized)
        InitCapture();
    if (m_CaptureInitialized)
        m_Controller->Start();
    BaseWebCamTexture::Play();
}

void WebCamTexture::Pause()
{
    if (m_CaptureInitialized)
        m_Controller->Pause();
    BaseWebCamTexture::Pause();
}

void WebCamTexture::Stop()
{
    if (m_Controller)
    {
        // The shared platform texture goes with the controller: the device must not delete its
        // name again later.
        if (void* shared = m_Controller->GetTextureCacheTexture())
        {
            // The name has to be compared before the controller stops, because that releases the
            // platform texture. The mapping is cleared only if the ID still points to that
            // texture.
            const VideoTextureCacheServices& cache = GetVideoTextureCacheServices();
            if (cache.getTextureName &&
                LookupTextureIDMap(GetTextureID()) == intptr_t(cache.getTextureName(shared)))
                InsertTextureIDMap(GetTextureID(), 0);
        }
        m_Controller->Stop();
        m_Controller.reset();
        m_CaptureInitialized = false;
        // Freed after the controller has stopped, so no callback can still write to the buffer.
        ReleaseVideoMemory();
    }
    BaseWebCamTexture::Stop();
}

void WebCamTexture::UpdateFrame()
{
    if (!m_Controller)
        return;
    // Held to the end of the update, so a frame arriving on the capture queue waits and cannot
    // change the size or the pixels during allocation and upload.
    std::lock_guard<std::mutex> hold(m_Controller->GetMutex());
    if (!m_Controller->IsUpdated())
        return;
    // The first frame only supplies the size: its pixels came before there was a buffer or cache
    // to take them, so the picture appears with the following frame. A change of size on the CPU
    // route passes through here again.
    if (m_Controller->NeedInitTexture())
    {
        InitVideoMemory(m_Controller->GetWidth(), m_Controller->GetHeight());
        m_Controller->InitTexture(IsReadable() ? GetImageBuffer() : nullptr);
    }
    // Both calls are made on either route: UpdateTexture returns at once without a cache, and
    // UploadTextureData without a CPU copy just sets the frame flag.
    m_Controller->UpdateTexture(GetTextureID());
    UploadTextureData();
    // Cleared under the same lock that covered the upload, so the flag of a newer frame cannot be
    // lost.
    m_Controller->SetUpdated(false);
}

// Orientations 1 and 2 give the same angle for both camera positions, while 3 and 4 swap 0 and 180
// for a front camera. A screen manager of another type counts as orientation 0 and gives 0.
int WebCamTexture::GetVideoRotationAngle() const
{
    const ScreenManager* screen = dynamic_cast<const ScreenManager*>(&GetScreenManagerInterface());
    const int orientation = screen ? screen->GetScreenOrientation() : 0;
    const bool front = m_Controller && m_Controller->IsFrontFacing();
    switch (orientation)
    {
    case 1:
        return 90;
    case 2:
        return 270;
    case 3:
        return front ? 180 : 0;
    case 4:
        return front ? 0 : 180;
    default:
        return 0;
    }
}

// False on the CPU route, where the controller has already reversed the rows while copying, and
// before a platform texture exists.
bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    void* shared = m_Controller ? m_Controller->GetTextureCacheTexture() : nullptr;
    const VideoTextureCacheServices& cache = GetVideoTextureCacheServices();
    return shared && cache.isTextureFlipped && cache.isTextureFlipped(shared);
}

// During play both values are refused, even the current one. Otherwise true is accepted, and false
// needs the texture cache, since the image then has no CPU copy to come from.
bool WebCamTexture::CanSetReadable(bool readable) const
{
    if (IsPlaying())
    {
        ErrorString("Can't change readable state while already playing.");
        return false;
    }
    if (readable || IsVideoTextureCacheSupported())
        return true;
    WarningString("Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}

namespace
{
void RegisterWebCamTextureClass()
{
    RegisterObjectClass<WebCamTexture>();
}
} // namespace

void RegisterClass_WebCamTexture()
{
    RegisterClassCallbacks(ClassID_WebCamTexture, &RegisterWebCamTextureClass, nullptr, nullptr, nullptr);
}
