#pragma once
// The engine's clocks: the scaled game time that scripts and components read, the frame
// counters, the fixed time step that physics and fixed updates advance by, the time scale and
// the unscaled real time. The player loop advances it once per frame (Update) and then steps
// the fixed time (StepFixedTime) until it answers false. Main thread only; no locks.
#include <cstdint>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/TransferFlags.h"

// The wall clock the manager reads: seconds since the clock's first use. Tests install their
// own to drive frame time deterministically; null restores the platform clock.
typedef double (*TimeManagerClock)();
void SetTimeManagerClock(TimeManagerClock clock);

class TimeManager : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(TimeManager, GlobalGameManager)
  public:
    // One clock: where it is, where it was, and how fast it moved.
    struct TimeRecord
    {
        double currentTime;
        double previousTime;
        float deltaTime;
        float smoothDeltaTime;
        float smoothingWeight; // grows from 0 towards 1
        float inverseDeltaTime;
    };

    explicit TimeManager(MemoryLabel label);

    void AwakeAfterLoad(int32_t awakeMode) override;
    // Repairs loaded settings instead of reporting them.
    void CheckConsistency() override;

    // Once per frame.
    virtual void Update();
    // While it answers true the player loop runs one fixed step of work.
    bool StepFixedTime();
    void ResetTime();
    void UseNominalStepNextFrame() { m_UseNominalStep = 1; }
    void MarkLevelLoaded();
    // Accepts 0 to 100 (both included); anything else, NaN too, is reported and ignored.
    void SetTimeScale(float scale);
    double GetRealtimeSinceStartup() const;

    // What everything else reads: the active record, which is the fixed record while a fixed
    // step runs and the frame record otherwise.
    double GetCurTime() const { return m_ActiveTime.currentTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInverseDeltaTime() const { return m_ActiveTime.inverseDeltaTime; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    // Advanced and reset with the frame count; caches age their entries by it.
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.currentTime + m_LevelLoadOffset; }
    // Sampled at the start of the frame.
    double GetRealtimeSinceStartupAtFrameStart() const { return m_RealtimeSinceStartup; }
    double GetUnscaledDeltaTime() const { return m_RealDeltaTime; }
    bool IsInFixedStep() const { return m_InFixedStep != 0; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    float GetMaximumTimestep() const { return m_MaximumTimestep; }
    const TimeRecord& GetFrameRecord() const { return m_FrameTime; }
    const TimeRecord& GetFixedRecord() const { return m_FixedTime; }

    // Only the three settings are stored.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", 0x800);
        transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", 0x800);
        transfer.Transfer(m_TimeScale, "m_TimeScale", 0x800);
    }

  private:
    // Moves the frame clock to `time`; `clock` is the wall-clock reading of this frame.
    void SetTime(double time, double clock);
    // Steps 2 and 3 of every frame-clock move: inverse delta and smoothing.
    static void UpdateDerivedValues(TimeRecord& record);

    TimeRecord m_FixedTime;
    TimeRecord m_FrameTime;
    TimeRecord m_ActiveTime;
    uint8_t m_SkipNextUpdate;
    uint8_t m_UseNominalStep;
    uint8_t m_FirstFixedStep;
    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    // The clock reading at which game time would have been 0 had it run at real speed.
    double m_ZeroTime;
    double m_StartupTime;
    // Minus the current time at the last completed level load.
    double m_LevelLoadOffset;
    double m_RealtimeSinceStartup;
    double m_RealDeltaTime;
    uint8_t m_InFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
};

// The manager in its global-manager slot, or null before the managers exist.
TimeManager* GetTimeManager();

// Class-list stub.
void RegisterClass_TimeManager();
