// Script control of an animator's states: the name hash, layer validation, jumps to a state and
// the state information of a layer. Failures are logged as errors without an object and leave
// the animator as it was.
#include <cmath>
#include <cstring>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Gaitrix/StateMachine.h"

using namespace gaitrix;

namespace
{
void ReportError(const char* message)
{
    ReportLogMessage(message, 0, "", 0, LogModeError, 0, 0);
}

bool IsSynchronized(const LayerConstant& layer)
{
    // Motion set 0 marks a layer that drives its state machine itself. FindLayerAndState skips the
    // others and GotoState refuses them.
    return layer.m_StateMachineMotionSetIndex != 0;
}

const StateConstant* StateAt(const StateMachineConstant& machine, uint32_t index)
{
    if (index >= machine.m_StateConstantCount)
        return nullptr;
    return machine.m_StateConstantArray.Get()[index].Get();
}
} // namespace

uint32_t Animator::StringToHash(const char* text)
{
    // Null text gives 0, the ID that GotoState treats as no particular state when it has to pick a
    // layer.
    return text ? ComputeNameID(text, std::strlen(text)) : 0;
}

// Guards the workspace access of its callers: true means that the animator is bound, the index is
// in range and the layer has a state machine index. An index out of range is logged, while an
// unbound animator or a layer without a state machine gives false silently. The machine index
// itself is not compared with the machine count, so callers do that themselves.
bool Animator::ValidateLayer(int32_t layer)
{
    if (!IsBoundNow())
        return false;
    const ControllerConstant& constant = *m_Workspace.controllerConstant;
    if (layer < 0 || uint32_t(layer) >= constant.m_LayerCount)
    {
        ReportError("Invalid Layer Index");
        return false;
    }
    return constant.Layer(uint32_t(layer)).m_StateMachineIndex != LayerConstant::kNoStateMachine;
}

// Layers are searched from 0 upwards and the first match wins, so an ID found in layers 1 and 2
// resolves to layer 1. Without a match both outputs stay as they were.
bool Animator::FindLayerAndState(const ControllerConstant& constant, uint32_t id, int32_t& layer,
                                 int32_t& stateIndex)
{
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& entry = constant.Layer(l);
        if (IsSynchronized(entry) || entry.m_StateMachineIndex >= constant.m_StateMachineCount)
            continue;
        const int32_t found = FindStateIndexByID(constant.StateMachine(entry.m_StateMachineIndex), id);
        if (found >= 0)
        {
            layer = int32_t(l);
            stateIndex = found;
            return true;
        }
    }
    return false;
}

// Checks the request and leaves it for the next evaluation; the jump itself does not happen here.
// Layer -1 means that the layer is to be found from the state ID. A second request for the same
// layer before that evaluation overwrites the first.
void Animator::GotoState(int32_t layer, uint32_t id, float normalizedTime, float transitionDuration,
                         float transitionTime)
{
    // Minus infinity is a request of its own (below); other times that are not finite would
    // stay in the layer's state time until a later request.
    const bool playUnlessPlaying = std::isinf(normalizedTime) && normalizedTime < 0;
    // NaN and plus infinity are refused as a normalized time and minus infinity passes; the two
    // transition values must be finite without exception.
    if ((!playUnlessPlaying && !std::isfinite(normalizedTime)) || !std::isfinite(transitionDuration) ||
        !std::isfinite(transitionTime))
    {
        ErrorStringObject(kNonFiniteParameterMessage, GetInstanceID());
        return;
    }
    if (!IsBound())
        return;
    const ControllerConstant& constant = *m_Workspace.controllerConstant;
    // After a failed search the layer is still -1, and ValidateLayer below ends the call.
    if (layer == -1)
    {
        int32_t stateIndex = -1;
        if (id == 0)
            layer = 0;
        else if (!FindLayerAndState(constant, id, layer, stateIndex))
            ReportError("Animator.GotoState: State could not be found");
    }
    if (!ValidateLayer(layer))
        return;
    const LayerConstant& entry = constant.Layer(uint32_t(layer));
    const uint32_t machine = entry.m_StateMachineIndex;
    if (machine == LayerConstant::kNoStateMachine)
        return;
    if (machine >= constant.m_StateMachineCount)
    {
        ReportError("Animator.GotoState: Cannot find statemachine");
        return;
    }
    if (IsSynchronized(entry))
    {
        ReportError("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    // Minus infinity: play unless that state already plays.
    if (playUnlessPlaying)
    {
        AnimatorStateInfoRecord current;
        std::memset(&current, 0, sizeof(current));
        // The ID may be the hash of the state's full path or of its short name, so either match
        // counts as already playing.
        if (GetAnimatorStateInfo(layer, true, current) && (current.pathID == id || current.nameID == id))
            return;
        // The infinity must not reach the stored request; the state starts from its beginning
        // instead.
        normalizedTime = 0;
    }
    ControllerMemory& memory = *m_Workspace.avatarMemory->m_ControllerMemory;
    if (machine >= memory.m_StateMachineCount)
        return;
    // The flag belongs to the state machine but the parameters belong to the layer, hence the two
    // different indices.
    memory.m_StateMachineMemory.Get()[machine]->m_ActiveGotoState = true;
    GotoStateInfo& info = m_Workspace.avatarInput->m_GotoStateInfos[layer];
    info.m_StateID = id;
    info.m_NormalizedTime = normalizedTime;
    info.m_TransitionDuration = transitionDuration;
    info.m_TransitionTime = transitionTime;
}

// With current false this asks for the state being blended in, which exists only during a
// transition; otherwise the result is false. The record is written only after the checks have
// passed, so on false it is unchanged.
bool Animator::GetAnimatorStateInfo(int32_t layer, bool current, AnimatorStateInfoRecord& out)
{
    if (!ValidateLayer(layer))
        return false;
    const ControllerConstant& constant = *m_Workspace.controllerConstant;
    const uint32_t machineIndex = constant.Layer(uint32_t(layer)).m_StateMachineIndex;
    const ControllerMemory& memory = *m_Workspace.avatarMemory->m_ControllerMemory;
    // The constant and the memory are separate blocks with counts of their own, and the index must
    // fit both.
    if (machineIndex >= constant.m_StateMachineCount || machineIndex >= memory.m_StateMachineCount)
        return false;
    const StateMachineConstant& machine = constant.StateMachine(machineIndex);
    const StateMachineMemory& state = *memory.m_StateMachineMemory.Get()[machineIndex];
    uint32_t index;
    if (current)
        index = state.m_CurrentStateIndex;
    else if (state.m_InTransition)
        index = state.m_NextStateIndex;
    else
        return false;
    const StateConstant* entry = StateAt(machine, index);
    if (!entry)
        return false;
    out.nameID = entry->m_NameID;
    out.pathID = entry->m_PathID;
    out.tagID = entry->m_TagID;
    out.loop = entry->m_Loop ? 1 : 0;
    // The time is the one stored by the state machine at its last evaluation, so it does not move
    // between two steps.
    out.normalizedTime = current ? state.m_CurrentStatePreviousTime : state.m_NextStatePreviousTime;
    out.length = current ? state.m_CurrentStateDuration : state.m_NextStateDuration;
    return true;
}
