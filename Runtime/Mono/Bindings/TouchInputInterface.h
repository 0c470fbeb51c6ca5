#pragma once
// What the scripts' Input class needs of the platform layer's touch table and motion sensors:
// the touches visible in this frame, the device's acceleration and the flag that rotates motion
// data to the interface orientation. The platform layer installs its table; until then the
// default has no touches, no acceleration and ignores the flag.
//
// Main thread only: the platform layer writes its table between frames.
#include <cstdint>

// One touch, laid out as the managed Touch value (40 bytes, copied whole).
struct ScriptTouch
{
    int32_t fingerId;
    float position[2];
    float rawPosition[2];
    float deltaPosition[2];
    float deltaTime;
    int32_t tapCount;
    int32_t phase; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
};
static_assert(sizeof(ScriptTouch) == 40, "the managed Touch value is 40 bytes");

class TouchInputInterface
{
  public:
    virtual ~TouchInputInterface() = default;
    // Touch slots in use that were updated in the previous frame.
    virtual int32_t GetTouchCount() { return 0; }
    // The index-th visible touch in slot order; false when there is none.
    virtual bool GetTouch(int32_t index, ScriptTouch& touch) { return false; }
    virtual void GetAcceleration(float acceleration[3])
    {
        acceleration[0] = acceleration[1] = acceleration[2] = 0.0f;
    }
    virtual void SetCompensateSensors(bool compensate) {}
};

// Never null.
TouchInputInterface& GetTouchInputInterface();
// Null restores the default.
void SetTouchInputInterface(TouchInputInterface* implementation);
