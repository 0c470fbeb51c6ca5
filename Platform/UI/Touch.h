#pragma once
// Touches as the platform reports them to a view: one object per finger for as long as the
// finger is on the screen, with its phase, the view it started in, its point now and at its
// previous event, its time stamp (seconds of the platform clock) and its tap count. Touch sets
// are ordered lists of touch pointers, in the order the platform enumerates them.
//
// Points are kept in the coordinates of the window (origin top left); a point in a view is the
// window point less the view's origin within the window (views here are not transformed).
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Platform/UI/View.h"

namespace Platform
{
enum TouchPhase : int32_t
{
    kTouchPhaseBegan = 0,
    kTouchPhaseMoved = 1,
    kTouchPhaseStationary = 2,
    kTouchPhaseEnded = 3,
    kTouchPhaseCancelled = 4,
};

struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

// The view's top-left corner in its window's points: its frame origin and those of its
// superviews added up.
Point GetViewOriginInWindow(const View* view);

class Touch
{
  public:
    Touch() = default;
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    // Not owned.
    View* view = nullptr;
    int32_t phase = kTouchPhaseBegan;
    double timestamp = 0.0;
    int32_t tapCount = 1;
    Point windowLocation;
    Point previousWindowLocation;

    // Null measures in the window.
    Point LocationInView(const View* in) const;
    Point PreviousLocationInView(const View* in) const;
};

typedef std::vector<Touch*> TouchSet;

// One touch event: every touch on the screen at its time, whichever changed.
struct TouchEvent
{
    TouchSet allTouches;
};
} // namespace Platform
