#pragma once
// The touch table: the platform's touch events become the engine's per-frame touch list (16
// slots, a finger's ID is its slot's number, a 17th finger is ignored), and the first three
// active touches drive an emulated mouse (keys 323 to 325, position, delta and mouse events in
// the input event queue). The engine view hands every touch set to ProcessTouchEvents; the
// frame update calls AgeTouchesAndUpdateInput once per displayed frame, which finishes the
// previous frame's touches, advances the input frame counter, emulates the mouse and polls the
// game controllers. Main thread only, except that the accelerometer reads the input frame
// counter from its own thread.
#include <atomic>
#include <cstdint>

#include "Platform/UI/Touch.h"

// The engine's touch record, as GetTouch hands it out.
struct Touch
{
    int32_t fingerId;
    float position[2];      // engine screen pixels, origin bottom left
    float rawPosition[2];   // points of the reference view, origin top left
    float deltaPosition[2]; // movement of position since the touch's first event this frame
    float deltaTime;        // seconds between the touch's events this frame, never negative
    int32_t tapCount;
    int32_t phase; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
};

struct TouchSlot
{
    Touch touch;
    const Platform::Touch* owner; // not retained; null for a free slot
    uint32_t frameStamp;          // the input frame counter at the slot's last update
    float lastTimestamp;
    int32_t pendingPhase; // 0, or ended/cancelled held back for the next frame
};

constexpr int kTouchSlotCount = 16;

struct TouchTable
{
    TouchSlot slots[kTouchSlotCount];
    // Written by the main thread only; the accelerometer's thread reads it.
    std::atomic<uint32_t> inputFrameCounter;
};

TouchTable& GetTouchTable();
uint32_t GetInputFrameCounter();

void ProcessTouchEvents(const Platform::TouchSet& touches, const Platform::TouchSet& allTouches);
// The four entry points of the engine view: each hands its set with the event's set of all
// touches to ProcessTouchEvents.
void TouchesBegan(const Platform::TouchSet& touches, const Platform::TouchEvent& event);
void TouchesMoved(const Platform::TouchSet& touches, const Platform::TouchEvent& event);
void TouchesEnded(const Platform::TouchSet& touches, const Platform::TouchEvent& event);
void TouchesCancelled(const Platform::TouchSet& touches, const Platform::TouchEvent& event);

void AgeTouchesAndUpdateInput();
void SimulateMouseWithTouches();

// Plain C entry points, so that script code can also import them from the process.
extern "C" uint32_t GetTouchCount();
// The index-th visible touch in slot order: 1 with the record copied, 0 (out untouched) when
// there is none.
extern "C" int GetTouch(uint32_t index, Touch* out);
extern "C" uint32_t GetActiveTouchCount();

void ResetTouchTable();
void ShutdownInput();

// Mode 0 ignores the view's touches, 1 measures them in the main engine view, anything else
// gives default processing.
void SetViewTouchProcessing(const Platform::View* view, int mode);
void ClearViewTouchProcessing(const Platform::View* view);

// The player's level-load and resume hooks; nothing to do on this platform.
void PlatformLevelLoadHook(void* argument);
void PlatformResumeHook(void* argument);

// The emulated mouse's memory back to its start, for tests.
void ResetMouseEmulationForTests();
