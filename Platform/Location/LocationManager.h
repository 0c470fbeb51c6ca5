#pragma once
// The platform's location service: a manager reports location and heading updates and
// failures to its delegate on the main run loop. The stand-in has no receiver: updates are
// handed to the delegate by whoever drives it (a test), exactly as the platform would.
//
// Main thread only.
namespace Platform
{
struct Location
{
    double timestamp = 0.0; // seconds since 1970
    double latitude = 0.0, longitude = 0.0;
    double altitude = 0.0;
    double horizontalAccuracy = 0.0, verticalAccuracy = 0.0;
};

struct Heading
{
    double magneticHeading = 0.0, trueHeading = 0.0; // degrees
    double x = 0.0, y = 0.0, z = 0.0;                // raw magnetometer
    double timestamp = 0.0;                          // seconds since 1970
};

// Accuracy in metres as the platform names it.
constexpr double kLocationAccuracyKilometer = 1000.0;

class LocationManagerDelegate
{
  public:
    virtual ~LocationManagerDelegate() = default;
    virtual void DidUpdateToLocation(const Location& location, const Location* from) = 0;
    virtual void DidUpdateHeading(const Heading& heading) = 0;
    virtual bool ShouldDisplayHeadingCalibration() = 0;
    virtual void DidFailWithError(int error) = 0;
};
} // namespace Platform
