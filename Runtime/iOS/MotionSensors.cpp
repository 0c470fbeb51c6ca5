#include "Runtime/iOS/MotionSensors.h"

#include <atomic>
#include <memory>

#include "Classes/RegisterMonoModules.h"
#include "Classes/VantuAppController.h"
#include "Platform/Motion/MotionManager.h"
#include "Platform/Motion/OperationQueue.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/iOS/TouchTable.h"

float motionUpdateInterval = 0.0f;

namespace
{
std::unique_ptr<Platform::MotionManager> g_MotionManager;
std::unique_ptr<Platform::OperationQueue> g_MotionQueue;

bool g_CompensateSensors = true;
// What the accelerometer's thread reads: copies the main thread keeps current.
std::atomic<bool> g_CompensateCopy{true};
std::atomic<int32_t> g_OrientationCopy{1};

// The acceleration lock and what it guards.
Mutex g_AccelerationLock;
AccelerationVector g_Acceleration = {0, 0, 0};
std::vector<AccelerationEvent> g_AccelerationEvents;
double g_LastTimestamp = -1.0;
uint32_t g_LastFrame = 0;

GyroState g_Gyro = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};

void RefreshThreadCopies()
{
    g_CompensateCopy.store(g_CompensateSensors);
    g_OrientationCopy.store(GetScreenOrientationFromView());
}

AccelerationVector Compensated(double x, double y, double z)
{
    return CompensateSensorVector({float(x), float(y), float(z)}, GetScreenOrientationFromView(),
                                  g_CompensateSensors);
}

void AccelerometerHandler(const Platform::AccelerometerData* data, int)
{
    AccelerationVector vector = {0, 0, 0};
    double timestamp = 0.0;
    if (data)
    {
        vector = CompensateSensorVector(
            {float(data->acceleration.x), float(data->acceleration.y), float(data->acceleration.z)},
            g_OrientationCopy.load(), g_CompensateCopy.load());
        timestamp = data->timestamp;
    }
    QueueAccelerationEvent(vector, timestamp);
}
} // namespace

void SetCompensateSensors(bool compensate)
{
    g_CompensateSensors = compensate;
    g_CompensateCopy.store(compensate);
}

bool GetCompensateSensors()
{
    return g_CompensateSensors;
}

AccelerationVector CompensateSensorVector(const AccelerationVector& v, int32_t orientation, bool compensate)
{
    if (!compensate)
        return v;
    switch (orientation)
    {
    case 2:
        return {-v.x, -v.y, v.z};
    case 3:
        return {-v.y, v.x, v.z};
    case 4:
        return {v.y, -v.x, v.z};
    default:
        return v;
    }
}

AttitudeQuaternion ConvertAttitudeForOrientation(const AttitudeQuaternion& a)
{
    return ConvertAttitudeForOrientation(a, GetScreenOrientationFromView(), g_CompensateSensors);
}

AttitudeQuaternion ConvertAttitudeForOrientation(const AttitudeQuaternion& a, int32_t orientation,
                                                 bool compensate)
{
    if (!compensate)
        return a;
    AttitudeQuaternion q;
    switch (orientation)
    {
    case 2:
        q = {0.0f, 0.0f, 1.0f, 0.0f};
        break;
    case 3:
        q = {0.0f, 0.0f, 0.70710677f, -0.70710677f};
        break;
    case 4:
        q = {0.0f, 0.0f, -0.70710677f, -0.70710677f};
        break;
    default:
        return a;
    }
    return {a.w * q.x + a.x * q.w + a.y * q.z - a.z * q.y, a.w * q.y - a.x * q.z + a.y * q.w + a.z * q.x,
            a.w * q.z + a.x * q.y - a.y * q.x + a.z * q.w, a.w * q.w - a.x * q.x - a.y * q.y - a.z * q.z};
}

void StartMotionSensors()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    StartMotionSensorsAtFrequency(settings ? settings->GetAccelerometerFrequency() : 0);
}

void StartMotionSensorsAtFrequency(int32_t frequency)
{
    RefreshThreadCopies();
    if (!g_MotionQueue)
        g_MotionQueue = std::make_unique<Platform::OperationQueue>();
    const bool existed = g_MotionManager != nullptr;
    if (!existed)
        g_MotionManager = std::make_unique<Platform::MotionManager>();
    if (gyroscopeEnabled)
    {
        if (g_MotionManager->IsGyroAvailable())
        {
            g_MotionManager->StartGyroUpdates();
            g_MotionManager->SetGyroUpdateInterval(motionUpdateInterval);
        }
        if (g_MotionManager->IsDeviceMotionAvailable())
        {
            g_MotionManager->StartDeviceMotionUpdates();
            g_MotionManager->SetDeviceMotionUpdateInterval(motionUpdateInterval);
        }
    }
    if (existed)
        return;
    if (g_MotionManager->IsAccelerometerAvailable() && frequency >= 1)
    {
        g_MotionManager->StartAccelerometerUpdatesToQueue(g_MotionQueue.get(), AccelerometerHandler);
        g_MotionManager->SetAccelerometerUpdateInterval(1.0f / float(frequency));
    }
}

void StopMotionSensors()
{
    if (g_MotionManager)
    {
        g_MotionManager->StopGyroUpdates();
        g_MotionManager->StopDeviceMotionUpdates();
        g_MotionManager->StopAccelerometerUpdates();
        g_MotionManager.reset();
    }
    // Joins the queue's thread after the samples already handed to it.
    g_MotionQueue.reset();
}

void WaitForMotionSamples()
{
    if (g_MotionQueue)
        g_MotionQueue->WaitUntilAllOperationsAreFinished();
}

double GetAccelerometerUpdateInterval()
{
    return g_MotionManager ? g_MotionManager->GetAccelerometerUpdateInterval() : 0.0;
}

bool IsAccelerometerRunning()
{
    return g_MotionManager && g_MotionManager->IsAccelerometerActive();
}

void QueueAccelerationEvent(const AccelerationVector& acceleration, double timestamp)
{
    MutexLock hold(g_AccelerationLock);
    const uint32_t frame = GetInputFrameCounter();
    if (g_LastFrame != frame)
        ClearAccelerationEvents();
    const float deltaTime = g_LastTimestamp > 0.0 ? float(timestamp - g_LastTimestamp) : 0.0f;
    g_AccelerationEvents.push_back({acceleration.x, acceleration.y, acceleration.z, deltaTime});
    g_Acceleration = acceleration;
    g_LastTimestamp = timestamp;
    g_LastFrame = frame;
}

void ClearAccelerationEvents()
{
    MutexLock hold(g_AccelerationLock);
    g_AccelerationEvents.clear();
    g_Acceleration = {0, 0, 0};
}

AccelerationVector GetAcceleration()
{
    MutexLock hold(g_AccelerationLock);
    return g_Acceleration;
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    MutexLock hold(g_AccelerationLock);
    return g_AccelerationEvents;
}

void SampleMotionSensors()
{
    RefreshThreadCopies();
    const Platform::GyroData* gyro = g_MotionManager ? g_MotionManager->GetGyroData() : nullptr;
    const Platform::DeviceMotion* motion = g_MotionManager ? g_MotionManager->GetDeviceMotion() : nullptr;
    AccelerationVector rate =
        gyro ? Compensated(gyro->rotationRate.x, gyro->rotationRate.y, gyro->rotationRate.z)
             : Compensated(0, 0, 0);
    SetGyroRotationRate(rate.x, rate.y, rate.z);
    AttitudeQuaternion attitude = {0, 0, 0, 1};
    AccelerationVector unbiased = {0, 0, 0}, user = {0, 0, 0}, gravity = {0, 0, 0};
    if (motion)
    {
        attitude = {float(motion->attitude.x), float(motion->attitude.y), float(motion->attitude.z),
                    float(motion->attitude.w)};
        unbiased = Compensated(motion->rotationRate.x, motion->rotationRate.y, motion->rotationRate.z);
        user =
            Compensated(motion->userAcceleration.x, motion->userAcceleration.y, motion->userAcceleration.z);
        gravity = Compensated(motion->gravity.x, motion->gravity.y, motion->gravity.z);
    }
    SetGyroRotationRateUnbiased(unbiased.x, unbiased.y, unbiased.z);
    SetGyroUserAcceleration(user.x, user.y, user.z);
    SetGyroGravity(gravity.x, gravity.y, gravity.z);
    const AttitudeQuaternion turned = ConvertAttitudeForOrientation(attitude);
    SetGyroAttitude(turned.x, turned.y, turned.z, turned.w);
}

void SetGyroRotationRate(float x, float y, float z)
{
    g_Gyro.rotationRate = {x, y, z};
}

void SetGyroRotationRateUnbiased(float x, float y, float z)
{
    g_Gyro.rotationRateUnbiased = {x, y, z};
}

void SetGyroGravity(float x, float y, float z)
{
    g_Gyro.gravity = {x, y, z};
}

void SetGyroUserAcceleration(float x, float y, float z)
{
    g_Gyro.userAcceleration = {x, y, z};
}

void SetGyroAttitude(float x, float y, float z, float w)
{
    g_Gyro.attitude = {x, y, z, w};
}

const GyroState& GetGyroState()
{
    return g_Gyro;
}

void ResetMotionStateForTests()
{
    StopMotionSensors();
    MutexLock hold(g_AccelerationLock);
    ClearAccelerationEvents();
    g_LastTimestamp = -1.0;
    g_LastFrame = 0;
    g_Gyro = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};
    SetCompensateSensors(true);
}
