#pragma once
// The capture controller of a camera texture: it opens one capture device at the size and
// frame rate closest to the request and keeps the newest frame, either copied (vertically
// flipped) into the texture's pixel buffer when the texture is readable, or as a platform
// video texture shared with the graphics device when it is not.
//
// Frames of a readable texture arrive on the serial queue "cameraQueue" while the main thread
// uploads; the buffer, the frame fields and the updated flag are guarded by GetMutex(), which
// the texture holds while it re-initialises or uploads. Non-readable textures receive their
// frames on the main thread's queue. Everything else is main thread only.
#include <cstdint>
#include <memory>
#include <mutex>

#include "Platform/Capture/CaptureKit.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Platform
{
class DispatchQueue;
}

class MyAVController
{
  public:
    MyAVController();
    // Stops capture.
    ~MyAVController();
    MyAVController(const MyAVController&) = delete;
    MyAVController& operator=(const MyAVController&) = delete;

    bool InitCaptureWidthHeightFpsReadable(int deviceIndex, int width, int height, int fps, bool readable);
    bool NeedInitTexture() const;
    // A texture cache is made only for a null buffer; the buffer (padded rows of 32-bit pixels)
    // becomes the destination of the CPU copies.
    void InitTexture(uint32_t* buffer);
    void CaptureOutputDidOutputSampleBuffer(Platform::SampleBuffer& sample);
    void UpdateTexture(TextureID texture);
    void Start();
    void Pause();
    void Stop();

    std::mutex& GetMutex() { return m_Mutex; }
    // Read under the mutex.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsUpdated() const { return m_IsUpdated; }
    void SetUpdated(bool updated) { m_IsUpdated = updated; }
    bool IsFrontFacing() const { return m_isFrontFacing; }
    void* GetTextureCacheTexture() const { return cvTextureCacheTexture; }

    Platform::CaptureSession* captureSession() const { return m_Session.get(); }
    Platform::CaptureVideoDataOutput* captureOutput() const { return m_Output.get(); }
    Platform::CaptureDeviceInput* captureInput() const { return m_Input.get(); }

  private:
    // Lets queued frame deliveries find out that the controller has stopped.
    struct Delivery
    {
        std::mutex mutex;
        MyAVController* target = nullptr;
    };

    std::unique_ptr<Platform::CaptureSession> m_Session;
    std::unique_ptr<Platform::CaptureVideoDataOutput> m_Output;
    std::unique_ptr<Platform::CaptureDeviceInput> m_Input;
    std::unique_ptr<Platform::DispatchQueue> m_Queue;
    std::shared_ptr<Delivery> m_Delivery;

    std::mutex m_Mutex;
    uint32_t* m_ImageBuffer = nullptr;
    // The frame size m_ImageBuffer was made for: a frame of another size is never copied into it.
    int m_BufferWidth = 0, m_BufferHeight = 0;
    int m_Width = 0, m_Height = 0;
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    Platform::PixelBuffer* cvImageBuffer = nullptr;
    bool m_isFrontFacing = false;
    bool m_IsUpdated = false;
};
