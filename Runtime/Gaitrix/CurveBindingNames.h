#pragma once
// The 134 channels a clip made for a human avatar animates instead of bones: the motion and
// root transforms, the four goals, the 52 body muscles and the 2 × 20 finger muscles, each with
// the curve attribute name the clip stores it under. A channel's number is its place in the
// list, and the clip's index array maps it to a curve, so the order is part of the clip format.
#include <cstdint>

#include "Runtime/Gaitrix/ClipEvaluation.h"
#include "Runtime/Gaitrix/ClipMuscleConstant.h"
#include "Runtime/Gaitrix/GaitrixMath.h"

namespace gaitrix
{
constexpr int32_t kCurveBindingChannelCount = ClipMuscleConstant::kIndexCount;
constexpr int32_t kCurveBindingNameSize = 128; // bytes per name, terminator included
// The first channel of each group.
constexpr int32_t kMotionChannels = 0;
constexpr int32_t kRootChannels = 7;
constexpr int32_t kGoalChannels = 14; // seven per goal
constexpr int32_t kBodyMuscleChannels = 42;
constexpr int32_t kLeftFingerChannels = 94;
constexpr int32_t kRightFingerChannels = 114;

struct CurveBindingNameID
{
    int32_t m_Channel = 0;
    uint32_t m_ID = 0; // the CRC-32 of the name
};

// Fills the name table and the name-ID table (sorted by ID). The tables are built once; every
// later call, and every reader below, finds them built.
void BuildCurveBindingNames();
// The channel's name; the empty string outside 0 to 133.
const char* GetCurveBindingName(int32_t channel);
// The 134 records in ascending ID order.
const CurveBindingNameID* GetCurveBindingNameIDs();

// A transform's seven channels (T x, y, z, Q x, y, z, w) read at the clip time through the
// constant's index array: an unbound channel reads 0, the rotation's w 1; the rotation is
// normalised and the scale is 1. A curve index the clip does not have counts as unbound.
void GetMotionX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time);
void GetRootX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time);
// goal: 0 left foot, 1 right foot, 2 left hand, 3 right hand.
void GetGoalX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time, int32_t goal);
} // namespace gaitrix
