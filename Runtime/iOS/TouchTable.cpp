/*
 * Turns touch events into a table of slots that is read once per frame, and derives a mouse from
 * it. Events stamp their slot with the current input frame counter; aging then stamps the running
 * slots that had no event and advances the counter, so an owned slot is visible when its stamp is
 * one behind. Finished slots are not restamped, so they drop out of view after one frame and are
 * freed at a later event. ResetTouchTable has to run before the first touch, since it gives the
 * slots their finger IDs.
 */
#include "Runtime/iOS/TouchTable.h"

#include <algorithm>
#include <cfloat>
#include <set>

#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/UI/Device.h"
#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/iOS/GameControllers.h"
#include "Runtime/iOS/MotionSensors.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
TouchTable g_Table = {};
std::set<const Platform::View*> g_IgnoredTouchViews;
std::set<const Platform::View*> g_ForwardedTouchViews;

// The emulated mouse across frames.
bool g_ButtonWasDown[2] = {false, false};
uint32_t g_PreviousActiveCount = 0;
float g_LastMousePosition[2] = {0.0f, 0.0f};

bool IsFinished(int32_t phase)
{
    return phase == Platform::kTouchPhaseEnded || phase == Platform::kTouchPhaseCancelled;
}

// A touch updated at counter 7 shows once the counter is 8. The owner test matters after a reset,
// when the counter is 1 and the free slots carry stamp 0.
bool IsVisible(const TouchSlot& slot, uint32_t counter)
{
    return slot.owner && slot.frameStamp + 1 == counter;
}

// Still running for the frame counter: nothing has ended it, now or held back.
bool IsRunning(const TouchSlot& slot, uint32_t counter)
{
    // ProcessTouchEvents has already freed older slots with a finished phase, so a held-back end
    // is all that is left to test.
    if (slot.frameStamp < counter)
        return !IsFinished(slot.pendingPhase);
    return !IsFinished(slot.touch.phase) && !IsFinished(slot.pendingPhase);
}

// Scales by the view's size and turns y over. In a 320 by 480 view on a 640 by 960 screen, (80,
// 120) lies at a quarter of each side and gives (160, 720).
Platform::Point ConvertViewPointToScreen(const Platform::Point& point, const Platform::View* view)
{
    const ScreenState& screen = GetScreenState();
    const float w = view ? view->GetBounds().width : 0.0f;
    const float h = view ? view->GetBounds().height : 0.0f;
    // A view without size maps everything to its origin rather than dividing by zero.
    const float x = w > 0.0f ? point.x / w : 0.0f;
    const float y = h > 0.0f ? point.y / h : 0.0f;
    return {x * float(screen.width), (1.0f - y) * float(screen.height)};
}

// A touch object can come back as a new finger while its former slot still waits to show its end.
// That slot is not running, so the new finger gets another one. Null means that the table is full
// and the touch is dropped.
TouchSlot* FindSlot(const Platform::Touch* touch, uint32_t counter)
{
    for (TouchSlot& slot : g_Table.slots)
        if (slot.owner == touch && IsRunning(slot, counter))
            return &slot;
    for (TouchSlot& slot : g_Table.slots)
        if (!slot.owner)
        {
            slot.owner = touch;
            return &slot;
        }
    return nullptr;
}

void ResetFrameData(TouchSlot& slot, int32_t phase)
{
    slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
    slot.touch.deltaTime = 0.0f;
    slot.touch.tapCount = 0;
    slot.touch.phase = phase;
    slot.pendingPhase = 0;
}

// Merges one event into the slot. The first event of a frame clears the deltas and later ones add
// to them, so moves of 4 and 6 pixels in one frame give 10.
void UpdateSlot(TouchSlot& slot, const Platform::Touch& touch, uint32_t counter)
{
    const int32_t phase = touch.phase;
    if (phase == Platform::kTouchPhaseBegan)
    {
        slot.lastTimestamp = float(touch.timestamp);
        ResetFrameData(slot, phase);
    }
    else if (slot.frameStamp < counter)
        ResetFrameData(slot, phase);
    else if (IsFinished(phase))
    {
        // A finger that lands and lifts within one frame must still be seen as began. With both
        // events at counter 5, readers get began at counter 6 and ended at 7.
        if (slot.touch.phase == Platform::kTouchPhaseBegan)
            slot.pendingPhase = phase;
        else
            slot.touch.phase = phase;
    }
    else if (phase == Platform::kTouchPhaseMoved && slot.touch.phase == Platform::kTouchPhaseStationary)
        slot.touch.phase = phase;

    const Platform::View* reference = touch.view;
    if (g_ForwardedTouchViews.count(touch.view))
        reference = GetMainVantuView();
    const Platform::Point location = touch.LocationInView(reference);
    const Platform::Point previous = touch.PreviousLocationInView(reference);
    const Platform::Point screen = ConvertViewPointToScreen(location, reference);
    const Platform::Point screenPrevious = ConvertViewPointToScreen(previous, reference);
    slot.touch.position[0] = screen.x;
    slot.touch.position[1] = screen.y;
    slot.touch.rawPosition[0] = location.x;
    slot.touch.rawPosition[1] = location.y;
    slot.touch.deltaPosition[0] += screen.x - screenPrevious.x;
    slot.touch.deltaPosition[1] += screen.y - screenPrevious.y;
    slot.touch.tapCount = touch.tapCount;
    // The last timestamp carries over between frames, so a new frame's first event counts the time
    // since the touch's previous one. Rounding it to float can put it past the double, hence the
    // limit at zero.
    slot.touch.deltaTime += float(std::max(0.0, touch.timestamp - double(slot.lastTimestamp)));
    // Set after the phase was chosen, which needs the old stamp to tell a new frame from the same
    // one.
    slot.frameStamp = counter;
    slot.touch.deltaTime = std::max(0.0f, slot.touch.deltaTime);
    slot.lastTimestamp = std::max(0.0f, float(touch.timestamp));
}

void ResetSlots()
{
    for (int i = 0; i < kTouchSlotCount; ++i)
    {
        TouchSlot& slot = g_Table.slots[i];
        slot.touch.fingerId = i;
        slot.owner = nullptr;
        slot.frameStamp = 0;
        slot.touch.phase = Platform::kTouchPhaseCancelled;
        slot.pendingPhase = 0;
    }
}

InputEvent MouseEvent(int32_t type, int32_t button, uint32_t activeCount)
{
    const InputManager* input = GetInputManager();
    InputEvent event;
    event.type = type;
    event.button = button;
    event.mousePositionX = input->GetMousePositionX();
    // The manager's y counts from the bottom and the event's from the top: 720 on a 960 high
    // screen becomes 240.
    event.mousePositionY = float(GetScreenState().height) - input->GetMousePositionY();
    event.deltaX = input->GetMouseDelta(0);
    event.deltaY = input->GetMouseDelta(1);
    event.pressure = 1.0f;
    int32_t clicks = 1;
    const uint32_t counter = g_Table.inputFrameCounter.load(std::memory_order_relaxed);
    uint32_t seen = 0;
    for (const TouchSlot& slot : g_Table.slots)
        if (seen < activeCount && IsVisible(slot, counter))
        {
            clicks = std::max(clicks, slot.touch.tapCount);
            ++seen;
        }
    event.clickCount = clicks;
    return event;
}

void QueueMouseEvents(const bool buttonDown[3], uint32_t activeCount)
{
    InputEventQueue* queue = GetInputEventQueue();
    const InputManager* input = GetInputManager();
    if (!queue || !input)
        return;
    const float dx = input->GetMouseDelta(0), dy = input->GetMouseDelta(1), dz = input->GetMouseDelta(2);
    // The length is squared, so a move has to exceed a thousandth of a pixel. It is queued before
    // the button changes, so a press follows the move to its place.
    if (dx * dx + dy * dy + dz * dz > 1e-6f)
    {
        int32_t type = kInputEventMouseMove, button = 0;
        if (buttonDown[0] && g_ButtonWasDown[0])
            type = kInputEventMouseDrag;
        if (buttonDown[1] && g_ButtonWasDown[1])
        {
            type = kInputEventMouseDrag;
            button = 1;
        }
        queue->Push(MouseEvent(type, button, activeCount));
    }
    // The third button reaches the key states but gets no events here.
    for (int button = 0; button < 2; ++button)
    {
        if (buttonDown[button] == g_ButtonWasDown[button])
            continue;
        queue->Push(
            MouseEvent(buttonDown[button] ? kInputEventMouseDown : kInputEventMouseUp, button, activeCount));
        if (!buttonDown[button])
        {
            // Moves the pointer out of every area.
            InputEvent away;
            away.type = kInputEventMouseUp;
            away.mousePositionX = away.mousePositionY = FLT_MAX;
            queue->Push(away);
        }
        g_ButtonWasDown[button] = buttonDown[button];
    }
}
} // namespace

TouchTable& GetTouchTable()
{
    return g_Table;
}

uint32_t GetInputFrameCounter()
{
    return g_Table.inputFrameCounter.load(std::memory_order_relaxed);
}

void ProcessTouchEvents(const Platform::TouchSet& touches, const Platform::TouchSet& allTouches)
{
    const uint32_t counter = GetInputFrameCounter();
    // Freeing waits for a later frame so that readers can see the end. It comes before the new
    // touches are placed, which can then reuse the slots.
    for (TouchSlot& slot : g_Table.slots)
        if (slot.frameStamp < counter && slot.owner && IsFinished(slot.touch.phase))
            slot.owner = nullptr;

    for (const Platform::Touch* touch : touches)
    {
        if (!touch || g_IgnoredTouchViews.count(touch->view))
            continue;
        if (TouchSlot* slot = FindSlot(touch, counter))
            UpdateSlot(*slot, *touch, counter);
    }

    // A touch missing from the event's full set has vanished without an end, and aging would keep
    // its slot stationary for ever. Slots with a held-back end are passed over, as their touch has
    // already finished.
    for (TouchSlot& slot : g_Table.slots)
    {
        if (!slot.owner || IsFinished(slot.touch.phase) || IsFinished(slot.pendingPhase))
            continue;
        if (std::find(allTouches.begin(), allTouches.end(), slot.owner) != allTouches.end())
            continue;
        slot.touch.phase = Platform::kTouchPhaseCancelled;
        ReportLogMessage("Stale touch detected!", 0, "", 311, LogModeError, 0, 0);
    }
}

void TouchesBegan(const Platform::TouchSet& touches, const Platform::TouchEvent& event)
{
    ProcessTouchEvents(touches, event.allTouches);
}

void TouchesMoved(const Platform::TouchSet& touches, const Platform::TouchEvent& event)
{
    ProcessTouchEvents(touches, event.allTouches);
}

void TouchesEnded(const Platform::TouchSet& touches, const Platform::TouchEvent& event)
{
    ProcessTouchEvents(touches, event.allTouches);
}

void TouchesCancelled(const Platform::TouchSet& touches, const Platform::TouchEvent& event)
{
    ProcessTouchEvents(touches, event.allTouches);
}

void AgeTouchesAndUpdateInput()
{
    const uint32_t counter = GetInputFrameCounter();
    // Held-back ends go first. If the stationary loop ran before this one, it would restamp these
    // slots every frame and their end would never show.
    for (TouchSlot& slot : g_Table.slots)
        if (slot.frameStamp < counter && slot.owner && !IsFinished(slot.touch.phase) &&
            IsFinished(slot.pendingPhase))
        {
            slot.touch.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
            slot.frameStamp = counter;
        }
    for (TouchSlot& slot : g_Table.slots)
        if (slot.frameStamp < counter && slot.owner && !IsFinished(slot.touch.phase))
        {
            slot.touch.phase = Platform::kTouchPhaseStationary;
            slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
            slot.frameStamp = counter;
        }
    // Advanced after the stamping and before the emulation, which finds the visible touches by the
    // new value.
    g_Table.inputFrameCounter.store(counter + 1, std::memory_order_relaxed);
    SimulateMouseWithTouches();
    UpdateGameControllers();
}

void SimulateMouseWithTouches()
{
    InputManager* input = GetInputManager();
    const uint32_t active = GetActiveTouchCount();
    bool down[3];
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Buttons follow the number of active touches, not particular fingers. Going from two to
        // one releases key 324 and keeps 323 down, whichever finger was lifted.
        down[i] = i < active;
        // The manager always emulates the mouse from touches on this platform.
        if (!input)
            continue;
        if (i < active)
            input->SetKeyState(kMouseButtonKeyCode + int32_t(i), true);
        else if (i < g_PreviousActiveCount)
            input->SetKeyState(kMouseButtonKeyCode + int32_t(i), false);
    }
    g_PreviousActiveCount = active;

    const uint32_t visible = GetTouchCount();
    // The pointer is the mean of the visible touches: (100, 200) and (300, 400) give (200, 300). A
    // finger that joins or leaves shifts the mean and shows up as a delta. With no visible touch
    // the position stays as it was.
    if (visible > 0 && input)
    {
        float sum[2] = {0.0f, 0.0f};
        const uint32_t counter = GetInputFrameCounter();
        for (const TouchSlot& slot : g_Table.slots)
            if (IsVisible(slot, counter))
            {
                sum[0] += slot.touch.position[0];
                sum[1] += slot.touch.position[1];
            }
        const float scale = 1.0f / float(visible);
        const float mean[2] = {sum[0] * scale, sum[1] * scale};
        input->SetMousePosition(mean[0], mean[1]);
        input->SetMouseDelta(mean[0] - g_LastMousePosition[0], mean[1] - g_LastMousePosition[1], 0.0f);
        g_LastMousePosition[0] = mean[0];
        g_LastMousePosition[1] = mean[1];
    }
    // Comes last because the events read position and delta back from the input manager.
    QueueMouseEvents(down, active);
}

uint32_t GetTouchCount()
{
    const uint32_t counter = GetInputFrameCounter();
    uint32_t count = 0;
    for (const TouchSlot& slot : g_Table.slots)
        count += IsVisible(slot, counter);
    return count;
}

// The index is not the finger ID: if only slot 2 is visible, index 0 returns finger 2. With a null
// out the result still tells whether the touch exists.
int GetTouch(uint32_t index, Touch* out)
{
    const uint32_t counter = GetInputFrameCounter();
    uint32_t seen = 0;
    for (const TouchSlot& slot : g_Table.slots)
    {
        if (!IsVisible(slot, counter))
            continue;
        if (seen++ == index)
        {
            if (out)
                *out = slot.touch;
            return 1;
        }
    }
    return 0;
}

// An ended touch is still visible in its last frame but no longer active. A held-back end counts
// as active, so a quick tap holds the button down for one frame.
uint32_t GetActiveTouchCount()
{
    uint32_t count = 0;
    for (const TouchSlot& slot : g_Table.slots)
        count += slot.owner && !IsFinished(slot.touch.phase);
    return count;
}

void ResetTouchTable()
{
    g_Table.inputFrameCounter.store(1, std::memory_order_relaxed);
    ResetSlots();
    ClearAccelerationEvents();
}

void ShutdownInput()
{
    ResetSlots();
    ClearAccelerationEvents();
    Platform::Device& device = Platform::Device::Current();
    if (device.IsGeneratingDeviceOrientationNotifications())
        device.EndGeneratingDeviceOrientationNotifications();
}

// Clearing first keeps a view in at most one of the two sets. They hold bare addresses, so a view
// has to be cleared before it is destroyed, or a later view at that address would take over its
// mode.
void SetViewTouchProcessing(const Platform::View* view, int mode)
{
    ClearViewTouchProcessing(view);
    if (mode == 0)
        g_IgnoredTouchViews.insert(view);
    else if (mode == 1)
        g_ForwardedTouchViews.insert(view);
}

void ClearViewTouchProcessing(const Platform::View* view)
{
    g_IgnoredTouchViews.erase(view);
    g_ForwardedTouchViews.erase(view);
}

void PlatformLevelLoadHook(void*) {}

void PlatformResumeHook(void*) {}

// Also forgets the views' touch modes; the slots and the frame counter keep their values.
void ResetMouseEmulationForTests()
{
    g_ButtonWasDown[0] = g_ButtonWasDown[1] = false;
    g_PreviousActiveCount = 0;
    g_LastMousePosition[0] = g_LastMousePosition[1] = 0.0f;
    g_IgnoredTouchViews.clear();
    g_ForwardedTouchViews.clear();
}
