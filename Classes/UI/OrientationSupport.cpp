#include "Classes/UI/OrientationSupport.h"

#include <cmath>

namespace
{
const int32_t kScreenOrientations[4] = {1, 2, 3, 4};
const int32_t kOrientationFlags[4] = {1, 2, 4, 8};
} // namespace

int32_t InterfaceToScreenOrientation(int32_t interfaceOrientation)
{
    return InterfaceToScreenOrientationAndFlag(interfaceOrientation, nullptr);
}

int32_t InterfaceToScreenOrientationAndFlag(int32_t interfaceOrientation, int32_t* flag)
{
    const bool known = interfaceOrientation >= 1 && interfaceOrientation <= 4;
    if (flag)
        *flag = known ? kOrientationFlags[interfaceOrientation - 1] : 1;
    return known ? kScreenOrientations[interfaceOrientation - 1] : 1;
}

Platform::AffineTransform RotationTransformForOrientation(int32_t orientation)
{
    Platform::AffineTransform t;
    switch (orientation)
    {
    case 2:
        t = Platform::AffineTransform::Rotation(3.1415927f);
        break;
    case 3:
        t = Platform::AffineTransform::Rotation(1.5707964f);
        break;
    case 4:
        t = Platform::AffineTransform::Rotation(-1.5707964f);
        break;
    default:
        return t;
    }
    // The float angles miss the exact turns by a few parts in 10^8: a 320-point side would
    // come out as 319.99997 points and lose a pixel when the view's size is truncated to
    // pixels. The entries of a quarter or half turn are exactly 0 or 1.
    for (float* entry : {&t.a, &t.b, &t.c, &t.d})
        *entry = std::round(*entry);
    return t;
}

void ApplyOrientationToView(Platform::View* view, int32_t orientation)
{
    if (!view)
        return;
    const Platform::AffineTransform t = RotationTransformForOrientation(orientation);
    const double w = view->GetBounds().width;
    const double h = view->GetBounds().height;
    const Platform::AffineTransform m = view->GetTransform().Inverted().Concat(t);
    view->SetTransform(t);
    Platform::Rect bounds;
    bounds.width = float(std::fabs(w * m.a + h * m.c));
    bounds.height = float(std::fabs(w * m.b + h * m.d));
    view->SetBounds(bounds);
}
