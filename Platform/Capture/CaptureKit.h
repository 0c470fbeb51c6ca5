#pragma once
// Video capture as the platform's capture framework offers it to the camera texture, with no
// camera behind it: every device is a stand-in whose running session produces a moving test
// pattern (TestPatternPixel) in 32-bit BGRA pixel buffers at the size of the session's preset
// and at the device's active frame rate, delivered to the output's sample-buffer delegate on
// its serial queue, or on the main thread's queue when it has none.
//
// The device list is the process's; it starts with one back camera, "Test Pattern Camera".
// Frames come from a clock thread per running session unless manual frames are switched on,
// in which case only EmitFrame makes them (tests use that to know which frame they see).
//
// Sessions, inputs and outputs are configured on the main thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Media/SampleBuffer.h"

namespace Platform
{
class DispatchQueue;

enum CaptureDevicePosition : int32_t
{
    kCaptureDevicePositionUnspecified = 0,
    kCaptureDevicePositionBack = 1,
    kCaptureDevicePositionFront = 2,
};

// Durations in seconds.
struct FrameRateRange
{
    double minFrameRate = 1.0;
    double maxFrameRate = 30.0;
    double minFrameDuration = 1.0 / 30.0;
    double maxFrameDuration = 1.0;
};

struct CaptureDeviceDescription
{
    std::string localizedName;
    int32_t position = kCaptureDevicePositionBack;
    std::vector<FrameRateRange> frameRateRanges{FrameRateRange()};
    // Presets wider than this are refused by sessions on the device.
    int32_t maxPresetWidth = 1920;
    // An input for the device cannot be made (another application holds it).
    bool inUse = false;
};

class CaptureDevice
{
  public:
    explicit CaptureDevice(const CaptureDeviceDescription& description) : m_Description(description) {}
    const std::string& GetLocalizedName() const { return m_Description.localizedName; }
    int32_t GetPosition() const { return m_Description.position; }
    const std::vector<FrameRateRange>& GetActiveFormatFrameRateRanges() const
    {
        return m_Description.frameRateRanges;
    }
    const CaptureDeviceDescription& GetDescription() const { return m_Description; }

    bool LockForConfiguration();
    void UnlockForConfiguration() { m_Locked = false; }
    bool IsLockedForConfiguration() const { return m_Locked; }
    // Take effect only while locked; 0 is the device's default.
    void SetActiveVideoMinFrameDuration(double seconds);
    void SetActiveVideoMaxFrameDuration(double seconds);
    double GetActiveVideoMinFrameDuration() const { return m_MinFrameDuration.load(std::memory_order_relaxed); }
    double GetActiveVideoMaxFrameDuration() const { return m_MaxFrameDuration.load(std::memory_order_relaxed); }

  private:
    CaptureDeviceDescription m_Description;
    bool m_Locked = false;
    // The clock thread of a running session on the device reads them for each frame while the
    // main thread configures the device for another session.
    std::atomic<double> m_MinFrameDuration{0.0};
    std::atomic<double> m_MaxFrameDuration{0.0};
};

// Whether the capture framework exists on this system (it always does, unless a test says not).
bool IsCaptureAvailable();
void SetCaptureAvailable(bool available);
// The video capture devices in platform order.
const std::vector<std::shared_ptr<CaptureDevice>>& GetVideoCaptureDevices();
void SetVideoCaptureDevices(const std::vector<CaptureDeviceDescription>& devices);
// Back to the one test pattern camera, capture available, frames on their clock.
void ResetCaptureDevices();
// Frames only from EmitFrame (true) or from each running session's clock (false).
void SetManualCaptureFrames(bool manual);

// BGRA bytes packed little-endian (blue in the low byte) of pixel (x, y) of frame n, y from
// the top row: blue follows x and moves with the frame, green follows y, red counts frames.
uint32_t TestPatternPixel(uint32_t frame, uint32_t x, uint32_t y);

class CaptureDeviceInput
{
  public:
    // Null when the device is null or in use.
    static std::unique_ptr<CaptureDeviceInput> Create(const std::shared_ptr<CaptureDevice>& device);
    const std::shared_ptr<CaptureDevice>& GetDevice() const { return m_Device; }

  private:
    std::shared_ptr<CaptureDevice> m_Device;
};

class CaptureVideoDataOutput
{
  public:
    typedef std::function<void(SampleBuffer& sample)> SampleBufferDelegate;

    void SetAlwaysDiscardsLateVideoFrames(bool discard) { m_DiscardsLate = discard; }
    bool GetAlwaysDiscardsLateVideoFrames() const { return m_DiscardsLate; }
    // Used where the device takes no active frame durations; 0 for the device's default.
    void SetMinFrameDuration(double seconds) { m_MinFrameDuration = seconds; }
    double GetMinFrameDuration() const { return m_MinFrameDuration; }
    // The pixel format of the frames (only 32-bit BGRA, 'BGRA', is produced).
    void SetPixelFormatType(uint32_t format) { m_PixelFormat = format; }
    uint32_t GetPixelFormatType() const { return m_PixelFormat; }
    // Not owned; null queue delivers on the main thread's queue. The sample is valid during
    // the call; the delegate retains it to keep it.
    void SetSampleBufferDelegate(SampleBufferDelegate delegate, DispatchQueue* queue);

  private:
    friend class CaptureSession;
    SampleBufferDelegate m_Delegate;
    DispatchQueue* m_Queue = nullptr;
    bool m_DiscardsLate = false;
    double m_MinFrameDuration = 0.0;
    uint32_t m_PixelFormat = 0;
};

enum CaptureSessionPreset : int32_t
{
    kCaptureSessionPresetLow,
    kCaptureSessionPresetMedium,
    kCaptureSessionPreset640x480,
    kCaptureSessionPreset1280x720,
    kCaptureSessionPreset1920x1080,
    kCaptureSessionPresetCount,
};
// The frame size of a preset.
void GetCaptureSessionPresetSize(int32_t preset, int32_t& width, int32_t& height);

class CaptureSession
{
  public:
    CaptureSession() = default;
    // Stops running.
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Not owned; they must outlive the session or be removed first.
    void AddInput(CaptureDeviceInput* input) { m_Input = input; }
    void AddOutput(CaptureVideoDataOutput* output) { m_Output = output; }
    void RemoveInput(CaptureDeviceInput* input);
    void RemoveOutput(CaptureVideoDataOutput* output);

    bool CanSetSessionPreset(int32_t preset) const;
    // Also while running: the next frame has the new size.
    void SetSessionPreset(int32_t preset);
    int32_t GetSessionPreset() const { return m_Preset; }

    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Running; }
    // One frame of the pattern, delivered as a running session delivers its frames; nothing
    // when not running or without input and output. Frames are numbered from 0 per session.
    // With manual frames, a frame for a serial queue has been delivered when this returns; one
    // for the main thread waits in its queue.
    void EmitFrame();

  private:
    void Clock();
    double FramePeriod() const;

    CaptureDeviceInput* m_Input = nullptr;
    CaptureVideoDataOutput* m_Output = nullptr;
    int32_t m_Preset = kCaptureSessionPresetMedium;
    bool m_Running = false;
    uint32_t m_Frame = 0;
    std::mutex m_Mutex; // the frame counter and the preset between the clock and the main thread
    std::condition_variable m_Stop;
    bool m_Stopping = false;
    std::thread m_ClockThread;
};

constexpr uint32_t kPixelFormat32BGRA = 0x42475241; // 'BGRA'
} // namespace Platform
