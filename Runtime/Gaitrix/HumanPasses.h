#pragma once
// A humanoid's blended pose put on its skeleton: the human pass (pose to skeleton, then the
// feet goals held back to the speed the feet and the avatar really move at), and the IK pass
// that pulls the limbs to the goals set for this frame and then forgets them.
#include "Runtime/Gaitrix/AnimatorMemory.h"

namespace gaitrix
{
// Angular thresholds are 10 and 100 degrees per second, the translation threshold 0.1 per
// second; a limit above 1 (or 100 degrees) is doubled. A delta time of 0 keeps the stored
// foot.
void StabilizeFoot(bool left, const AvatarConstant& avatar, const AvatarInput& input, AvatarMemory& memory,
                   AvatarWorkspace& workspace, AvatarOutput& output);
void EvaluateHumanPass(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace,
                       const ControllerConstant* controller);
void EvaluateIKPass(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, const ControllerConstant* controller);
} // namespace gaitrix
