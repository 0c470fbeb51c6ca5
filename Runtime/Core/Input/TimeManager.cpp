#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Input/TimeManagerFrameStep.h"

#include <cmath>

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
TimeManagerClock g_Clock = nullptr;
float g_ClockFrameStep = 0.0f;

double ReadClock()
{
    return g_Clock ? g_Clock() : Platform::GetTimeSinceStartup();
}

constexpr float kDefaultFixedDeltaTime = 0.02f;
constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
// The step of a frame that must not measure real time (after a reset, a load or a pause).
constexpr float kNominalStep = 0.02f;
// Every frame moves the clock at least this far, so that no delta is ever 0 at speed.
constexpr float kMinimumStep = 0.00001f;
constexpr float kMinimumFixedDeltaTime = 0.0001f;
constexpr float kMaximumFixedDeltaTime = 10.0f;
constexpr float kMaximumTimeScale = 100.0f;
} // namespace

void SetTimeManagerClock(TimeManagerClock clock)
{
    g_Clock = clock;
}

void SetTimeManagerClockFrameStep(float frameStep)
{
    g_ClockFrameStep = frameStep > 0.0f ? frameStep : 0.0f;
}

double GetTimeManagerFrameClock()
{
    return g_ClockFrameStep > 0.0f ? ReadClock() : -1.0;
}

namespace
{
float NominalStep()
{
    return g_ClockFrameStep > 0.0f ? g_ClockFrameStep : kNominalStep;
}
} // namespace

TimeManager::TimeManager(MemoryLabel label)
    : GlobalGameManager(label), m_FixedTime(), m_FrameTime(), m_ActiveTime(), m_SkipNextUpdate(0),
      m_UseNominalStep(0), m_FirstFixedStep(0), m_FrameCount(0), m_RenderFrameCount(0), m_ZeroTime(0.0),
      m_StartupTime(0.0), m_LevelLoadOffset(0.0), m_RealtimeSinceStartup(0.0), m_RealDeltaTime(0.0),
      m_InFixedStep(0), m_TimeScale(1.0f), m_MaximumTimestep(kDefaultMaximumTimestep)
{
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    ResetTime();
}

void TimeManager::UpdateDerivedValues(TimeRecord& record)
{
    record.inverseDeltaTime = record.deltaTime > kMinimumStep ? 1.0f / record.deltaTime : 1.0f;
    // The weight starts at 0, so the first delta after a reset is taken as it is.
    record.smoothingWeight = record.smoothingWeight * 0.8f + 0.2f;
    const float newWeight = 0.2f / record.smoothingWeight;
    record.smoothDeltaTime = (1.0f - newWeight) * record.smoothDeltaTime + newWeight * record.deltaTime;
}

void TimeManager::SetTime(double time, double clock)
{
    m_FrameTime.previousTime = m_FrameTime.currentTime;
    m_FrameTime.currentTime = time;
    m_FrameTime.deltaTime = float(time - m_FrameTime.previousTime);
    UpdateDerivedValues(m_FrameTime);
    m_ActiveTime = m_FrameTime;
    // The next frame measures from where the game clock is now, not from real time.
    m_ZeroTime = clock - m_FrameTime.currentTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    if (m_SkipNextUpdate)
    {
        m_SkipNextUpdate = 0;
        return;
    }

    const double current = m_FrameTime.currentTime;
    if (m_UseNominalStep)
    {
        m_UseNominalStep = 0;
        SetTime(current + double(NominalStep() * m_TimeScale), ReadClock());
        m_FrameTime.smoothingWeight = 0.0f;
        m_ActiveTime.smoothingWeight = 0.0f;
        return;
    }

    const double clock = ReadClock();
    const double realtime = clock - m_StartupTime;
    m_RealDeltaTime = realtime - m_RealtimeSinceStartup;
    m_RealtimeSinceStartup = realtime;

    const double elapsed = clock - m_ZeroTime;
    const double step = elapsed - current;
    if (step > m_MaximumTimestep)
        SetTime(current + double(m_MaximumTimestep * m_TimeScale), clock);
    else if (step < kMinimumStep)
        SetTime(current + double(kMinimumStep * m_TimeScale), clock);
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // At normal speed the game clock stays locked to real time.
        m_FrameTime.previousTime = current;
        m_FrameTime.currentTime = elapsed;
        m_FrameTime.deltaTime = float(step);
        UpdateDerivedValues(m_FrameTime);
        m_ActiveTime = m_FrameTime;
    }
    else
        SetTime(current + step * m_TimeScale, clock);
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.currentTime + m_FixedTime.deltaTime;
    if (next > m_FrameTime.currentTime)
    {
        if (!m_FirstFixedStep)
        {
            // The frame's remainder waits for the next frame.
            m_ActiveTime = m_FrameTime;
            m_InFixedStep = 0;
            return false;
        }
        // The very first step after a reset runs at the fixed time it has.
        m_FixedTime.previousTime = m_FixedTime.currentTime;
    }
    else
    {
        m_FixedTime.previousTime = m_FixedTime.currentTime;
        if (!m_FirstFixedStep)
            m_FixedTime.currentTime = next;
    }
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = 1;
    m_FirstFixedStep = 0;
    return true;
}

void TimeManager::ResetTime()
{
    m_FrameTime = TimeRecord();
    if (IsSimulationRunning())
    {
        m_FrameTime.deltaTime = NominalStep();
        m_FrameTime.inverseDeltaTime = 1.0f / NominalStep();
    }
    m_FixedTime.currentTime = 0.0;
    m_FixedTime.previousTime = 0.0;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_ActiveTime = m_FrameTime;

    m_SkipNextUpdate = 1;
    m_UseNominalStep = 1;
    m_FirstFixedStep = 1;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    const double clock = ReadClock();
    m_ZeroTime = clock;
    m_StartupTime = clock;
    m_LevelLoadOffset = 0.0;
    m_RealtimeSinceStartup = 0.0;
    m_RealDeltaTime = 0.0;
}

void TimeManager::MarkLevelLoaded()
{
    m_LevelLoadOffset = -m_ActiveTime.currentTime;
    // The frames spent loading are not game time.
    m_SkipNextUpdate = 1;
    m_UseNominalStep = 1;
}

void TimeManager::SetTimeScale(float scale)
{
    // Written so that NaN fails the test.
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return ReadClock() - m_StartupTime;
}

void TimeManager::AwakeAfterLoad(int32_t awakeMode)
{
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    // The comparisons are written so that NaN takes the lower end of each range.
    float& fixedDelta = m_FixedTime.deltaTime;
    if (!(fixedDelta >= kMinimumFixedDeltaTime))
        fixedDelta = kMinimumFixedDeltaTime;
    else if (fixedDelta > kMaximumFixedDeltaTime)
        fixedDelta = kMaximumFixedDeltaTime;
    if (!(m_MaximumTimestep >= fixedDelta))
        m_MaximumTimestep = fixedDelta;
    // A stored scale outside what SetTimeScale accepts would run the clock backwards or
    // make it NaN; it is brought into range like the other settings.
    if (std::isnan(m_TimeScale))
        m_TimeScale = 1.0f;
    else if (m_TimeScale < 0.0f)
        m_TimeScale = 0.0f;
    else if (m_TimeScale > kMaximumTimeScale)
        m_TimeScale = kMaximumTimeScale;
}

TimeManager* GetTimeManager()
{
    return static_cast<TimeManager*>(GlobalManagerTable::GetSlot(kTimeManagerSlot));
}

void RegisterClass_TimeManager()
{
    RegisterClassCallbacks(ClassID_TimeManager, &RegisterObjectClass<TimeManager>, nullptr, nullptr, nullptr);
}
