#pragma once
// The platform's interface orientation and the engine's screen orientation (1 portrait,
// 2 upside down, 3 landscape left, 4 landscape right; the same numbers), the rotation that shows
// a view in a screen orientation, and that rotation applied to a view with the bounds it implies.
#include <cstdint>

#include "Platform/UI/View.h"

// 1 to 4 pass through; any other value is portrait (1).
int32_t InterfaceToScreenOrientation(int32_t interfaceOrientation);
// The same; the flag, when asked for, receives the orientation's bit (1, 2, 4, 8), 1 outside.
int32_t InterfaceToScreenOrientationAndFlag(int32_t interfaceOrientation, int32_t* flag);
// 2: a half turn; 3: a quarter turn; 4: a quarter turn back; anything else: none.
Platform::AffineTransform RotationTransformForOrientation(int32_t orientation);
// The view takes the rotation and the bounds seen through it (width and height swap between
// portrait and landscape). A null view is ignored.
void ApplyOrientationToView(Platform::View* view, int32_t orientation);
