#pragma once
// The root motion an animator hands its game object with "OnAnimatorMoveBuiltin": the move of
// this frame, the rotation to take and how much the receiver's own gravity still counts. The
// receivers (the 2D and 3D rigid bodies and the character controller) are tried in turn; the
// first that applies the motion marks it handled, and the others leave it alone.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct RootMotionRecord
{
    Vector3f deltaPosition;
    Quaternionf rotation;
    // 1: the receiver keeps falling as its gravity says; 0: the motion's own vertical move.
    float gravityWeight = 0.0f;
    uint8_t handled = 0;
};
