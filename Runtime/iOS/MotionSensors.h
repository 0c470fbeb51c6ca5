#pragma once
// The engine's view of the motion sensors: the current acceleration and the acceleration
// samples of the current input frame (pushed by the accelerometer on a queue of its own, under
// the recursive acceleration lock), and the gyroscope and device-motion values polled once per
// frame on the main thread. Readings are turned to the interface orientation while sensor
// compensation is on. Gyroscope and device motion stay off in this build (the start-up
// registration clears gyroscopeEnabled).
#include <cstdint>
#include <vector>

struct AccelerationVector
{
    float x, y, z;
};

struct AccelerationEvent
{
    float x, y, z, deltaTime;
};

struct AttitudeQuaternion
{
    float x, y, z, w;
};

// Read on the main thread; the registration clears gyroscopeEnabled (RegisterMonoModules.h).
extern float motionUpdateInterval;

// The orientation compensation flag of the scripts (main thread). The accelerometer's thread
// reads a copy that the main thread keeps current.
void SetCompensateSensors(bool compensate);
bool GetCompensateSensors();

// The accelerometer runs at the player settings' frequency (samples per second); 0 leaves it off.
void StartMotionSensors();
void StartMotionSensorsAtFrequency(int32_t frequency);
// The interval the accelerometer was given, 0 without one.
double GetAccelerometerUpdateInterval();
void StopMotionSensors();
// Blocks until the accelerometer's queue has handled every sample handed to it so far.
void WaitForMotionSamples();
void QueueAccelerationEvent(const AccelerationVector& acceleration, double timestamp);
void ClearAccelerationEvents();
AccelerationVector GetAcceleration();
// A copy of the samples of the current input frame, taken under the lock.
std::vector<AccelerationEvent> GetAccelerationEvents();
void SampleMotionSensors();

// Turns a vector by the orientation (1 to 4) while compensation is on.
AccelerationVector CompensateSensorVector(const AccelerationVector& vector, int32_t orientation,
                                          bool compensate);
AttitudeQuaternion ConvertAttitudeForOrientation(const AttitudeQuaternion& attitude);
AttitudeQuaternion ConvertAttitudeForOrientation(const AttitudeQuaternion& attitude, int32_t orientation,
                                                 bool compensate);

void SetGyroRotationRate(float x, float y, float z);
void SetGyroRotationRateUnbiased(float x, float y, float z);
void SetGyroGravity(float x, float y, float z);
void SetGyroUserAcceleration(float x, float y, float z);
void SetGyroAttitude(float x, float y, float z, float w);

struct GyroState
{
    AccelerationVector rotationRate, rotationRateUnbiased, gravity, userAcceleration;
    AttitudeQuaternion attitude;
};
const GyroState& GetGyroState();
// Whether the accelerometer handler is registered, for tests.
bool IsAccelerometerRunning();
// Back to the state at program start (the lock's fields and the gyroscope values), for tests.
void ResetMotionStateForTests();
