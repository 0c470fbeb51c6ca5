#pragma once
// Building state and state machine constants in memory (a controller assembled from parts, the
// one-state controller that plays one clip), in the content format of the controller constant.
// The builders point to the parts they are given without copying them: the parts must outlive
// the result and come from the same allocator's memory.
#include <cstdint>

#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Gaitrix/ControllerConstant.h"

namespace gaitrix
{
// One blend tree per motion set; a null tree leaves its motion set without motion. Null when
// the allocator runs out.
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount,
                                   float speed, bool ikOnFeet, bool mirror, float cycleOffset,
                                   BlendTreeConstant* const* blendTrees, uint32_t blendTreeCount,
                                   uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop,
                                   memory::Allocator& allocator);

StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount,
                                                 uint32_t defaultState,
                                                 TransitionConstant* const* anyStateTransitions,
                                                 uint32_t anyStateTransitionCount, uint32_t motionSetCount,
                                                 memory::Allocator& allocator);
} // namespace gaitrix
