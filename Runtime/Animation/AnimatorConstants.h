#pragma once
// What the animator's compiled data offers the animation code that binds clips for it: the
// layers and parameters of a compiled controller, the skeleton of an avatar, the animation set
// (gaitrix's) that the binding sets fill per clip, and the value array an evaluation writes
// into. The animator owns and builds the controller and avatar constants; the animation code
// only reads them.
#include <cstdint>

#include "Runtime/Gaitrix/AnimationSet.h"
#include "Runtime/Gaitrix/AvatarConstant.h"
#include "Runtime/Gaitrix/ClipMuscleConstant.h"
#include "Runtime/Gaitrix/ControllerConstant.h"
#include "Runtime/Gaitrix/ValueArray.h"
#include "Runtime/Core/Objects/PPtr.h"

namespace gaitrix
{
// Value kinds of a value-array constant entry.
enum ValueKind : uint32_t
{
    kFloatValue = 1,
    kObjectValue = 3,
    kPositionValue = 6,
    kRotationValue = 7,
    kScaleValue = 8,
    kParameterValue = 10, // an animator parameter driven by a curve: no value-array slot
};

} // namespace gaitrix
