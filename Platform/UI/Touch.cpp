/*
 * Converts touch points from window to view coordinates by subtracting the view's frame origin
 * summed with those of its superviews.
 */
#include "Platform/UI/Touch.h"

namespace Platform
{
Point GetViewOriginInWindow(const View* view)
{
    Point origin;
    // A null view skips the loop, so the origin stays 0,0 and points remain in window coordinates.
    for (const View* v = view; v; v = v->GetSuperview())
    {
        origin.x += v->GetFrame().x;
        origin.y += v->GetFrame().y;
    }
    return origin;
}

namespace
{
Point InView(const Point& window, const View* in)
{
    const Point origin = GetViewOriginInWindow(in);
    return {window.x - origin.x, window.y - origin.y};
}
} // namespace

Point Touch::LocationInView(const View* in) const
{
    return InView(windowLocation, in);
}

Point Touch::PreviousLocationInView(const View* in) const
{
    return InView(previousWindowLocation, in);
}
} // namespace Platform
