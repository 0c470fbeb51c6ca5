/*
 * Drives the frame clock and the fixed-step clock from a fake time source, so each test chooses
 * how much time passes and none has to wait. Frame moves the source forward and then runs one
 * Update. The two frames after a reset do not follow the source, so tests that want real-time
 * steps call WarmUp first. StepFixedTime is called until it returns false, and in between the
 * general getters answer from the fixed clock instead of the frame clock. The other tests cover
 * the time scale range, the serialized settings and the global getter.
 */
#include <cmath>
#include <limits>

#include "Core/Objects/ObjectTestSupport.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"

namespace
{
double g_TimeManagerNow = 0.0;
double TimeManagerFakeClock()
{
    return g_TimeManagerNow;
}

struct TimeManagerTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // The start is not zero, so elapsed times such as the 10.1 s expected below come out only
        // if the manager subtracts the reading it started from.
        g_TimeManagerNow = 1000.0;
        // The clock goes in before the manager is made, so that any reading taken during creation
        // already comes from the fake.
        SetTimeManagerClock(&TimeManagerFakeClock);
        time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
    }
    void TearDown() override
    {
        // The clock function is set globally and not per manager, so the fake must be taken out
        // before other tests run.
        SetTimeManagerClock(nullptr);
        ObjectFixture::TearDown();
    }
    void Frame(double seconds)
    {
        g_TimeManagerNow += seconds;
        time->Update();
    }
    // Past the two frames that follow a reset: the clock follows real time from here on.
    void WarmUp()
    {
        // Frames of zero seconds are enough: the first one holds the clock and the second moves it
        // by the nominal step, whatever the source says. The frame time is then 0.02.
        Frame(0.0);
        Frame(0.0);
    }
    // Runs fixed steps until none is due and returns how many ran. The final call, which returns
    // false, also puts the getters back on the frame clock. The limit of 100 keeps an endless loop
    // from hanging the test.
    int CountFixedSteps()
    {
        int steps = 0;
        while (time->StepFixedTime() && steps < 100)
            ++steps;
        return steps;
    }

    TimeManager* time = nullptr;
};
} // namespace

TEST_F(TimeManagerTests, AfterAResetTheFirstFrameHoldsTheSecondIsNominalThenRealTime)
{
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f); // the simulation runs
    EXPECT_FLOAT_EQ(time->GetInverseDeltaTime(), 50.0f);

    // The held frame is counted, but neither game time nor the real time at frame start moves,
    // although 5 s have passed.
    Frame(5.0);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetFrameCount(), 1);
    EXPECT_EQ(time->GetRealtimeSinceStartupAtFrameStart(), 0.0);

    Frame(5.0);
    // The step is a float, so the expected value is the float 0.02 widened to double, which
    // differs slightly from the double 0.02.
    EXPECT_DOUBLE_EQ(time->GetCurTime(), double(0.02f));
    EXPECT_EQ(time->GetFrameRecord().smoothingWeight, 0.0f);

    Frame(0.1);
    EXPECT_NEAR(time->GetCurTime(), double(0.02f) + 0.1, 1e-9);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(time->GetSmoothDeltaTime(), 0.1f); // first step after a zero weight: raw
    EXPECT_EQ(time->GetFrameCount(), 3);
    EXPECT_EQ(time->GetRenderFrameCount(), 3);
    // Real time counts every second since the reset; its delta spans the held frames.
    EXPECT_NEAR(time->GetRealtimeSinceStartupAtFrameStart(), 10.1, 1e-9);
    EXPECT_NEAR(time->GetUnscaledDeltaTime(), 10.1, 1e-9);
    // The clock moves without an Update, which shows that this getter reads it live: 10.1 + 0.5 =
    // 10.6.
    g_TimeManagerNow += 0.5;
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 10.6, 1e-9);
}

TEST_F(TimeManagerTests, FrameStepsAreClampedAndScaled)
{
    // The expected advance is the game time gained by one frame after clamping and scaling;
    // inverseDelta belongs to that scaled step.
    struct Case
    {
        float scale;
        double frame;
        double advance;
        float inverseDelta;
    };
    // The clamp comes before the scale: 10 s at scale 0.5 is cut to 1/3 and then halved to 1/6,
    // with inverse 6. At scale 2, 0.016 becomes 0.032, with inverse 31.25. A zero delta has no
    // reciprocal, so the inverse is 1 there.
    const Case cases[] = {
        {1.0f, 10.0, double(1.0f / 3.0f), 3.0f},  // a stall moves at most the maximum step
        {1.0f, 0.016, 0.016, 62.5f},              // locked to real time
        {1.0f, 0.000005, double(0.00001f), 1.0f}, // at least the minimum step; tiny deltas invert to 1
        {2.0f, 0.016, 0.032, 31.25f},
        {0.0f, 0.016, 0.0, 1.0f},
        {0.0f, 10.0, 0.0, 1.0f},
        {0.5f, 10.0, double(1.0f / 3.0f * 0.5f), 6.0f},
    };
    for (const Case& c : cases)
    {
        // Each case starts over and passes the held and nominal frames, which would otherwise
        // ignore the frame length under test.
        time->ResetTime();
        WarmUp();
        time->SetTimeScale(c.scale);
        // Twice: the second frame measures from where the first left the game clock.
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            const double before = time->GetCurTime();
            Frame(c.frame);
            EXPECT_NEAR(time->GetCurTime() - before, c.advance, 1e-7) << c.scale << " " << c.frame;
            EXPECT_NEAR(time->GetInverseDeltaTime(), c.inverseDelta, 1e-3) << c.scale << " " << c.frame;
        }
    }
}

TEST_F(TimeManagerTests, LevelLoadAndPauseChangeMakeTheNextFramesNominal)
{
    WarmUp();
    Frame(1.0 / 3.0);
    const double loadedAt = time->GetCurTime();
    time->MarkLevelLoaded();
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.0, 1e-12);
    Frame(4.0); // held
    EXPECT_EQ(time->GetCurTime(), loadedAt);
    Frame(4.0); // nominal
    // Eight seconds went by in the two frames, but only the nominal 0.02 counts towards the level
    // time.
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02, 1e-7);

    time->SetTimeScale(0.5f);
    // No held frame comes first here: the very next frame takes the nominal step, scaled to 0.02 *
    // 0.5 = 0.01, and the 30 s do not show.
    time->UseNominalStepNextFrame();
    const double before = time->GetCurTime();
    Frame(30.0); // paused meanwhile
    EXPECT_NEAR(time->GetCurTime() - before, 0.01, 1e-7);
    Frame(0.016);
    // The 30 s are not made up later either, since this frame measures only its own 0.016 s,
    // halved by the scale.
    EXPECT_NEAR(time->GetDeltaTime(), 0.008, 1e-6);
}

TEST_F(TimeManagerTests, FixedStepsCatchUpWithTheFrameInWholeSteps)
{
    // Right after a reset one step runs at fixed time 0 although the frame time is 0.
    EXPECT_TRUE(time->StepFixedTime());
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_TRUE(time->IsInFixedStep());
    // The call that returns false is what ends the fixed step. A loop that stopped earlier would
    // leave the getters on fixed time.
    EXPECT_FALSE(time->StepFixedTime());
    EXPECT_FALSE(time->IsInFixedStep());

    WarmUp(); // frame time 0.02
    EXPECT_EQ(CountFixedSteps(), 1);
    Frame(0.03); // frame time 0.05
    // Fixed time stands at 0.02 and the frame at 0.05, so a step to 0.04 fits and one to 0.06 does
    // not. The 0.01 s left over waits for a later frame.
    EXPECT_TRUE(time->StepFixedTime());
    EXPECT_NEAR(time->GetCurTime(), 0.04, 1e-7);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_NEAR(time->GetFixedRecord().previousTime, 0.02, 1e-7);
    EXPECT_FALSE(time->StepFixedTime());
    // Outside the steps everyone reads the frame clock again.
    EXPECT_NEAR(time->GetCurTime(), 0.05, 1e-7);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.03f);
    Frame(0.01); // the remaining 0.01 s is stepped now
    EXPECT_EQ(CountFixedSteps(), 1);
    EXPECT_NEAR(time->GetFixedRecord().currentTime, 0.06, 1e-7);
}

TEST_F(TimeManagerTests, TimeScaleOutsideZeroToHundredIsReportedAndKept)
{
    ConsoleCapture console;
    time->SetTimeScale(100.0f);
    time->SetTimeScale(0.0f);
    EXPECT_TRUE(console.lines.empty());
    time->SetTimeScale(3.0f);
    // NaN makes every ordered comparison false, so a check that only looks for values below 0 or
    // above 100 would let it through.
    for (float bad : {100.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()})
    {
        time->SetTimeScale(bad);
        EXPECT_EQ(time->GetTimeScale(), 3.0f);
    }
    ASSERT_EQ(console.lines.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // allows more text after it.
    EXPECT_EQ(console.lines[0].rfind("Time.timeScale is out of range. Needs to be between 0 and 100.\n", 0),
              0u);
}

TEST_F(TimeManagerTests, TransferCarriesTheThreeSettingsAndLoadedValuesAreRepaired)
{
    RecordingTransfer typeTree(RecordingTransfer::kTypeTree, 0);
    time->Transfer(typeTree);
    ASSERT_EQ(typeTree.fields.size(), 3u);
    const char* names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(typeTree.fields[i].name, names[i]);
        EXPECT_EQ(typeTree.fields[i].type, "float");
        EXPECT_EQ(typeTree.fields[i].metaFlags, 0x800u);
    }
    RecordingTransfer write(RecordingTransfer::kWrite, kReadWriteFromSerializedFile);
    time->Transfer(write);
    EXPECT_EQ(write.floats, (std::vector<float>{0.02f, 1.0f / 3.0f, 1.0f}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float fixed, maximum, scale;
        float fixedAfter, maximumAfter, scaleAfter;
    };
    // Unlike the setter, loading repairs bad values. The fixed step is limited to 0.0001 to 10,
    // the maximum is raised to at least the fixed step, and the scale is limited to 0 to 100, with
    // NaN becoming 1. So 20 and 0.5 load as 10 and 10.
    const Case cases[] = {
        {0.01f, 0.5f, 2.0f, 0.01f, 0.5f, 2.0f},     {0.0f, 0.5f, 1.0f, 0.0001f, 0.5f, 1.0f},
        {-1.0f, 0.5f, 1.0f, 0.0001f, 0.5f, 1.0f},   {nan, nan, nan, 0.0001f, 0.0001f, 1.0f},
        {20.0f, 0.5f, 1.0f, 10.0f, 10.0f, 1.0f},    {0.05f, 0.01f, -3.0f, 0.05f, 0.05f, 0.0f},
        {0.02f, 0.1f, 500.0f, 0.02f, 0.1f, 100.0f},
    };
    for (const Case& c : cases)
    {
        RecordingTransfer read(RecordingTransfer::kRead, kReadWriteFromSerializedFile);
        // The floats are consumed in field order: fixed step, maximum step, scale.
        read.floats = {c.fixed, c.maximum, c.scale};
        time->Transfer(read);
        time->CheckConsistency();
        time->AwakeAfterLoad(1);
        EXPECT_EQ(time->GetFixedDeltaTime(), c.fixedAfter) << c.fixed;
        EXPECT_EQ(time->GetMaximumTimestep(), c.maximumAfter) << c.maximum;
        EXPECT_EQ(time->GetTimeScale(), c.scaleAfter) << c.scale;
        // The fixed record must follow the repaired step and not the loaded one: a loaded 20 gives
        // 1/10.
        EXPECT_FLOAT_EQ(time->GetFixedRecord().inverseDeltaTime, 1.0f / c.fixedAfter);
        EXPECT_EQ(time->GetFixedRecord().smoothDeltaTime, c.fixedAfter);
    }
}

TEST_F(TimeManagerTests, GetterAnswersTheManagerInItsSlot)
{
    // The fixture makes a manager but does not register it, so the slot is still empty here.
    EXPECT_EQ(GetTimeManager(), nullptr);
    GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
    EXPECT_EQ(GetTimeManager(), time);
}
