#include <gtest/gtest.h>

#include <thread>

#include "Platform/Motion/MotionManager.h"
#include "Runtime/iOS/MotionSensors.h"
#include "Runtime/iOS/TouchTable.h"
#include "iOS/InputTestSupport.h"

namespace
{
struct MotionSensorsTests : InputFixture
{
    void Sample(double x, double y, double z, double t)
    {
        Platform::AccelerometerData data;
        data.acceleration = {x, y, z};
        data.timestamp = t;
        Platform::MotionManager::FeedAccelerometerSample(data);
    }
};

void ExpectVector(const AccelerationVector& v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}
} // namespace

TEST_F(MotionSensorsTests, SamplesOfOneInputFrameFromTheSensorsThread)
{
    StartMotionSensorsAtFrequency(60);
    ASSERT_TRUE(IsAccelerometerRunning());
    EXPECT_FLOAT_EQ(float(GetAccelerometerUpdateInterval()), 1.0f / 60.0f);
    // A second start does not register the handler again: one sample, one event.
    StartMotionSensorsAtFrequency(60);
    Sample(0.5, 0, -1, 10.0);
    WaitForMotionSamples();
    std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].deltaTime, 0.0f);
    ExpectVector(GetAcceleration(), 0.5f, 0.0f, -1.0f);

    Frame();
    Sample(0, 1, 0, 10.25);
    Sample(0, 2, 0, 10.5);
    Sample(0, 3, 0, 11.0);
    WaitForMotionSamples();
    events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FLOAT_EQ(events[0].deltaTime, 0.25f);
    EXPECT_FLOAT_EQ(events[2].deltaTime, 0.5f);
    ExpectVector(GetAcceleration(), 0.0f, 3.0f, 0.0f);

    // A failed reading stores a zero sample.
    Platform::MotionManager::FeedAccelerometerError();
    WaitForMotionSamples();
    ExpectVector(GetAcceleration(), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(GetAccelerationEvents().size(), 4u);
    ResetTouchTable();
    EXPECT_TRUE(GetAccelerationEvents().empty());
}

TEST_F(MotionSensorsTests, ManyFramesAgainstAStreamOfSamples)
{
    // The main thread ages the table while the sensor's thread stores samples: every list
    // holds only samples of one frame, and the lock keeps the readers consistent.
    StartMotionSensorsAtFrequency(100);
    std::thread sensor(
        [this]
        {
            for (int i = 1; i <= 2000; ++i)
                Sample(0, 0, double(i), double(i) * 0.001);
        });
    for (int frame = 0; frame < 200; ++frame)
    {
        Frame();
        for (const AccelerationEvent& event : GetAccelerationEvents())
            EXPECT_GE(event.deltaTime, 0.0f);
        GetAcceleration();
    }
    sensor.join();
    WaitForMotionSamples();
    EXPECT_EQ(GetAcceleration().z, 2000.0f);
}

TEST_F(MotionSensorsTests, FrequencyZeroLeavesTheAccelerometerOff)
{
    StartMotionSensorsAtFrequency(0);
    EXPECT_FALSE(IsAccelerometerRunning());
    Sample(1, 1, 1, 1.0);
    WaitForMotionSamples();
    ExpectVector(GetAcceleration(), 0.0f, 0.0f, 0.0f);
}

TEST_F(MotionSensorsTests, CompensationByInterfaceOrientation)
{
    struct Case
    {
        int32_t orientation;
        bool compensate;
        float x, y, z;
    };
    for (const Case& c : {Case{1, true, 1, 0, 0}, Case{2, true, -1, 0, 0}, Case{3, true, 0, 1, 0},
                          Case{4, true, 0, -1, 0}, Case{3, false, 1, 0, 0}, Case{4, false, 1, 0, 0}})
    {
        SCOPED_TRACE(c.orientation);
        ExpectVector(CompensateSensorVector({1, 0, 0}, c.orientation, c.compensate), c.x, c.y, c.z);
    }
    // Without gyroscope and device motion: zeros and the resting attitude (portrait here, as
    // no engine view exists).
    SampleMotionSensors();
    const GyroState& gyro = GetGyroState();
    ExpectVector(gyro.gravity, 0, 0, 0);
    EXPECT_EQ(gyro.attitude.w, 1.0f);
    const AttitudeQuaternion upsideDown = ConvertAttitudeForOrientation({0, 0, 0, 1}, 2, true);
    EXPECT_EQ(upsideDown.z, 1.0f);
    EXPECT_EQ(upsideDown.w, 0.0f);
    const AttitudeQuaternion left = ConvertAttitudeForOrientation({0, 0, 0, 1}, 3, true);
    EXPECT_FLOAT_EQ(left.z, 0.70710677f);
    EXPECT_FLOAT_EQ(left.w, -0.70710677f);
    EXPECT_EQ(ConvertAttitudeForOrientation({0, 0, 0, 1}, 2, false).w, 1.0f);
}
