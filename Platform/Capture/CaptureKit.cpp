/*
 * Plays a moving test pattern through sessions that tie one input to one output. StartRunning
 * launches a thread in Clock, which calls EmitFrame once per period; EmitFrame paints a pixel
 * buffer, wraps it in a timed sample and queues a call of the output's delegate. With manual
 * frames no thread starts and the caller drives EmitFrame. The device list and the two switches
 * live in one process-wide state.
 */
#include "Platform/Capture/CaptureKit.h"

#include <chrono>

#include "Platform/Threads/DispatchQueue.h"
#include "Platform/Threads/MainQueue.h"

namespace Platform
{
namespace
{
struct CaptureState
{
    bool available = true;
    bool manualFrames = false;
    std::vector<std::shared_ptr<CaptureDevice>> devices;
};

CaptureState& State()
{
    // Built on first use and never deleted, so code that runs during process exit can still reach
    // it.
    static CaptureState* state = []
    {
        CaptureState* made = new CaptureState();
        CaptureDeviceDescription camera;
        camera.localizedName = "Test Pattern Camera";
        made->devices.push_back(std::make_shared<CaptureDevice>(camera));
        return made;
    }();
    return *state;
}
} // namespace

bool CaptureDevice::LockForConfiguration()
{
    m_Locked = true;
    return true;
}

void CaptureDevice::SetActiveVideoMinFrameDuration(double seconds)
{
    if (m_Locked)
        m_MinFrameDuration.store(seconds, std::memory_order_relaxed);
}

void CaptureDevice::SetActiveVideoMaxFrameDuration(double seconds)
{
    if (m_Locked)
        m_MaxFrameDuration.store(seconds, std::memory_order_relaxed);
}

bool IsCaptureAvailable()
{
    return State().available;
}

void SetCaptureAvailable(bool available)
{
    State().available = available;
}

const std::vector<std::shared_ptr<CaptureDevice>>& GetVideoCaptureDevices()
{
    return State().devices;
}

void SetVideoCaptureDevices(const std::vector<CaptureDeviceDescription>& devices)
{
    // An input shares ownership of its device, so a device dropped from the list lives on while an
    // input uses it.
    State().devices.clear();
    for (const CaptureDeviceDescription& description : devices)
        State().devices.push_back(std::make_shared<CaptureDevice>(description));
}

void ResetCaptureDevices()
{
    CaptureDeviceDescription camera;
    camera.localizedName = "Test Pattern Camera";
    SetVideoCaptureDevices({camera});
    State().available = true;
    State().manualFrames = false;
}

void SetManualCaptureFrames(bool manual)
{
    State().manualFrames = manual;
}

uint32_t TestPatternPixel(uint32_t frame, uint32_t x, uint32_t y)
{
    // Each channel wraps at 256: pixel (2, 3) of frame 1 has blue 16, green 12 and red 48, packed
    // as 0xff300c10.
    const uint32_t blue = (x * 4 + frame * 8) & 0xff;
    const uint32_t green = (y * 4) & 0xff;
    const uint32_t red = (frame * 32 + 16) & 0xff;
    return blue | green << 8 | red << 16 | 0xffu << 24;
}

std::unique_ptr<CaptureDeviceInput> CaptureDeviceInput::Create(const std::shared_ptr<CaptureDevice>& device)
{
    if (!device || device->GetDescription().inUse)
        return nullptr;
    std::unique_ptr<CaptureDeviceInput> input(new CaptureDeviceInput());
    input->m_Device = device;
    return input;
}

void CaptureVideoDataOutput::SetSampleBufferDelegate(SampleBufferDelegate delegate, DispatchQueue* queue)
{
    m_Delegate = std::move(delegate);
    m_Queue = queue;
}

void GetCaptureSessionPresetSize(int32_t preset, int32_t& width, int32_t& height)
{
    static const int32_t sizes[kCaptureSessionPresetCount][2] = {
        {192, 144}, {480, 360}, {640, 480}, {1280, 720}, {1920, 1080}};
    // An unknown preset such as -1 or 5 falls back to 480 by 360, which keeps the index inside the
    // table.
    const int32_t index = preset >= 0 && preset < kCaptureSessionPresetCount ? preset : 1;
    width = sizes[index][0];
    height = sizes[index][1];
}

CaptureSession::~CaptureSession()
{
    // Clock uses this object's members, and destroying a joinable std::thread ends the process, so
    // the thread is joined first.
    StopRunning();
}

void CaptureSession::RemoveInput(CaptureDeviceInput* input)
{
    if (m_Input == input)
        m_Input = nullptr;
}

void CaptureSession::RemoveOutput(CaptureVideoDataOutput* output)
{
    if (m_Output == output)
        m_Output = nullptr;
}

bool CaptureSession::CanSetSessionPreset(int32_t preset) const
{
    if (preset < 0 || preset >= kCaptureSessionPresetCount)
        return false;
    int32_t width = 0, height = 0;
    GetCaptureSessionPresetSize(preset, width, height);
    // With a limit of 1280, the 1280x720 preset passes and 1920x1080 fails; without an input every
    // listed preset passes.
    return !m_Input || width <= m_Input->GetDevice()->GetDescription().maxPresetWidth;
}

void CaptureSession::SetSessionPreset(int32_t preset)
{
    if (!CanSetSessionPreset(preset))
        return;
    std::lock_guard<std::mutex> hold(m_Mutex);
    m_Preset = preset;
}

double CaptureSession::FramePeriod() const
{
    double period = 0.0;
    if (m_Input)
        period = m_Input->GetDevice()->GetActiveVideoMinFrameDuration();
    // The device's duration wins over the output's, and 30 frames a second applies when neither is
    // set.
    if (period <= 0.0 && m_Output)
        period = m_Output->GetMinFrameDuration();
    return period > 0.0 ? period : 1.0 / 30.0;
}

void CaptureSession::StartRunning()
{
    if (m_Running)
        return;
    m_Running = true;
    if (State().manualFrames)
        return;
    // Still true after an earlier StopRunning; left so, it would end the new thread at its first
    // wait.
    m_Stopping = false;
    m_ClockThread = std::thread([this] { Clock(); });
}

void CaptureSession::StopRunning()
{
    if (!m_Running)
        return;
    {
        // Setting the flag under the mutex keeps Clock from missing the wake-up between its check
        // and its sleep. The lock ends before the join because Clock must retake it to return.
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Stopping = true;
    }
    m_Stop.notify_all();
    if (m_ClockThread.joinable())
        m_ClockThread.join();
    m_Running = false;
}

void CaptureSession::Clock()
{
    // The device's frame clock: one frame per period until the session stops.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(FramePeriod()));
    // Deadlines add up from this start, so the time spent on a frame causes no drift; overdue ones
    // pass without waiting.
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> hold(m_Mutex);
    for (;;)
    {
        next += period;
        if (m_Stop.wait_until(hold, next, [this] { return m_Stopping; }))
            return;
        // EmitFrame locks the same non-recursive mutex, so holding it here would deadlock.
        hold.unlock();
        EmitFrame();
        hold.lock();
    }
}

void CaptureSession::EmitFrame()
{
    if (!m_Running || !m_Input || !m_Output || !m_Output->m_Delegate)
        return;
    uint32_t frame = 0;
    int32_t width = 0, height = 0;
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        frame = m_Frame++;
        GetCaptureSessionPresetSize(m_Preset, width, height);
    }
    PixelBuffer* pixels = PixelBuffer::Create(uint32_t(width), uint32_t(height));
    if (!pixels)
        return;
    uint32_t* row = reinterpret_cast<uint32_t*>(pixels->GetBaseAddress());
    for (int32_t y = 0; y < height; ++y, row += width)
        for (int32_t x = 0; x < width; ++x)
            row[x] = TestPatternPixel(frame, uint32_t(x), uint32_t(y));
    // The time comes from the frame number, not from a clock: at 30 frames a second, frame 45 is
    // stamped 1.5 seconds.
    SampleBuffer* sample = new SampleBuffer(pixels, MediaTime::FromSeconds(frame * FramePeriod(), 600));
    ReleaseTextureCacheObject(pixels);
    // The queued call gets its own copy, so replacing the delegate later does not affect a frame
    // already on its way.
    CaptureVideoDataOutput::SampleBufferDelegate delegate = m_Output->m_Delegate;
    auto deliver = [delegate, sample]
    {
        delegate(*sample);
        ReleaseTextureCacheObject(sample);
    };
    if (m_Output->m_Queue)
    {
        m_Output->m_Queue->Async(deliver);
        // A frame made on demand has been delivered when EmitFrame returns.
        if (State().manualFrames)
            m_Output->m_Queue->WaitUntilIdle();
    }
    else
        PostToMainThread(deliver);
}
} // namespace Platform
