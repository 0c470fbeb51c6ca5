#pragma once
// A device camera shown as a texture: it lists the cameras, opens the chosen one through its
// capture controller at the size and rate closest to the request, and moves each new frame
// into the texture, as a CPU copy uploaded here when the texture is readable or as a platform
// video texture shared with the graphics device when it is not. Updated once per frame by the
// audio module while playing. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Audio/VideoTexture.h"

class MyAVController;

// A camera as scripts see it.
struct WebCamDevice
{
    std::string name;
    int isFrontFacing = 0;
};

class WebCamTexture : public BaseWebCamTexture
{
    VANTU_OBJECT_CLASS(WebCamTexture, Texture)
  public:
    explicit WebCamTexture(MemoryLabel label);
    ~WebCamTexture() override;

    static void GetDevices(std::vector<WebCamDevice>& devices);
    // The device index of the name ("" for the first camera); -1 with an error when none.
    static int FindDevice(const std::string& name);

    void Play() override;
    void Pause() override;
    void Stop() override;
    void UpdateFrame() override;
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    int GetTextureFormat() const override { return kTexFormatBGRA32; }
    bool CanSetReadable(bool readable) const override;

    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    bool IsCaptureInitialized() const { return m_CaptureInitialized; }
    // Null when stopped.
    MyAVController* GetController() const { return m_Controller.get(); }

  private:
    void InitCapture();

    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    bool m_CaptureInitialized = false;
    std::unique_ptr<MyAVController> m_Controller;
};

void RegisterClass_WebCamTexture();
