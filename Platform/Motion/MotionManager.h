#pragma once
// The device's motion sensors. The accelerometer pushes its samples to a handler on an
// operation queue, at most one sample per update interval as the hardware would; the gyroscope
// and device motion are read by polling. The stand-in device has an accelerometer and neither
// a gyroscope nor device motion. Its samples come from outside (a script of input events, a
// test): FeedAccelerometerSample hands one to every manager whose accelerometer is running,
// and the handler runs on that manager's queue, never on the caller's thread.
//
// Managers are made and started on the main thread; FeedAccelerometerSample may come from any
// thread.
#include <functional>
#include <mutex>

namespace Platform
{
class OperationQueue;

struct Acceleration
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct AccelerometerData
{
    Acceleration acceleration;
    double timestamp = 0.0; // seconds of the platform clock
};

struct RotationRate
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct GyroData
{
    RotationRate rotationRate;
};

struct Quaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct DeviceMotion
{
    Quaternion attitude;
    RotationRate rotationRate;
    Acceleration gravity;
    Acceleration userAcceleration;
};

class MotionManager
{
  public:
    // The data is null when the platform reports an error (the error is then non-zero).
    typedef std::function<void(const AccelerometerData* data, int error)> AccelerometerHandler;

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool IsAccelerometerAvailable() const { return true; }
    bool IsGyroAvailable() const { return false; }
    bool IsDeviceMotionAvailable() const { return false; }

    // Not owned; the queue outlives the updates.
    void StartAccelerometerUpdatesToQueue(OperationQueue* queue, AccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const;
    void SetAccelerometerUpdateInterval(double seconds);
    double GetAccelerometerUpdateInterval() const;

    void StartGyroUpdates() {}
    void StopGyroUpdates() {}
    void SetGyroUpdateInterval(double) {}
    void StartDeviceMotionUpdates() {}
    void StopDeviceMotionUpdates() {}
    void SetDeviceMotionUpdateInterval(double) {}
    // Null while the sensor does not run (always, on the stand-in).
    const GyroData* GetGyroData() const { return nullptr; }
    const DeviceMotion* GetDeviceMotion() const { return nullptr; }

    // The stand-in's sensor measured a sample: it goes to the handler of every manager with a
    // running accelerometer, on that manager's queue.
    static void FeedAccelerometerSample(const AccelerometerData& sample);
    // A failed reading: the handlers get no data and a non-zero error.
    static void FeedAccelerometerError();

  private:
    void Deliver(const AccelerometerData* sample);

    mutable std::mutex m_Mutex;
    OperationQueue* m_Queue = nullptr;
    AccelerometerHandler m_Handler;
    double m_Interval = 0.0;
};
} // namespace Platform
