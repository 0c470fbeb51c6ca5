/*
 * Steps a list of animators through one or both passes. Pass 1 evaluates state machines and layers
 * in jobs, then fires clip events and applies root motion on the calling thread. Pass 2 solves
 * human poses and IK, writes transforms and sets the other bound values. The steps share their
 * results through each animator's workspace, where m_IKPending and m_WritePending say which work
 * is still due. Scripts can run between the steps and disable objects or drop bindings, so
 * StillUsable is asked again before work on an animator goes on.
 */
#include "Runtime/Gaitrix/Animator/AnimatorUpdate.h"

#include <algorithm>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/RootMotionRecord.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Gaitrix/AnimatorEvaluation.h"
#include "Runtime/Gaitrix/AvatarRoot.h"
#include "Runtime/Gaitrix/HumanPasses.h"

using namespace gaitrix;

namespace
{
// The game object's scripts handle "OnAnimatorMove" / "OnAnimatorIK".
constexpr uint32_t kHandlesAnimatorMove = 0x40;
constexpr uint32_t kHandlesAnimatorIK = 0x80;

typedef std::vector<Animator*> AnimatorList;

// Scripts run from the passes cannot destroy objects at once: the lists hold raw pointers.
struct ScriptCallbackScope
{
    // The earlier setting is put back instead of plain false, so an inner scope does not lift the
    // ban of an outer one.
    bool saved;
    ScriptCallbackScope() : saved(IsDestroyImmediateDisallowed()) { SetDisallowDestroyImmediate(true); }
    ~ScriptCallbackScope() { SetDisallowDestroyImmediate(saved); }
};

// Still to be stepped after a script may have run: bound (without binding on demand) on an
// active game object.
bool StillUsable(Animator& animator)
{
    Vantu::GameObject* gameObject = animator.GetGameObject();
    return animator.IsBoundNow() && gameObject && gameObject->IsActiveInHierarchy();
}

// Each animator picks its delta by its mode: at a time scale of 0 one in unscaled-time mode may
// get 0.016 while the others get 0.
float DeltaTimeOf(const Animator& animator, float deltaTime, float unscaledDeltaTime)
{
    return animator.GetUpdateMode() == Animator::kUpdateUnscaledTime ? unscaledDeltaTime : deltaTime;
}

// One job per animator of the list that is still usable; without a scheduler (or a free group)
// the jobs run here.
void RunJobGroup(const AnimatorList& list, JobFunction function)
{
    // Filtering comes first because the group is created with the exact number of jobs that will
    // be submitted.
    AnimatorList usable;
    usable.reserve(list.size());
    for (Animator* animator : list)
        if (StillUsable(*animator))
            usable.push_back(animator);
    JobScheduler* scheduler = GetJobScheduler();
    const int group = scheduler ? scheduler->CreateJobGroup(int(usable.size())) : -1;
    if (group < 0)
    {
        for (Animator* animator : usable)
            function(animator);
        return;
    }
    for (Animator* animator : usable)
        scheduler->SubmitJob(group, function, animator, nullptr);
    // Waiting here lets callers read the results on the calling thread right after RunJobGroup
    // returns, and start a following group that builds on them.
    scheduler->WaitForJobGroup(group);
}

Vector3f ToVector3(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

float4 ToFloat4(const Vector3f& v, float w)
{
    return float4{v.x, v.y, v.z, w};
}

float4 ToFloat4(const Quaternionf& q)
{
    return float4{q.x, q.y, q.z, q.w};
}

bool HasRootMotionSource(const AvatarConstant& avatar)
{
    return AvatarIsHuman(avatar) || AvatarHasRootMotionBone(avatar);
}

// ---------------------------------------------------------------------------------------------
// Jobs: each touches only its animator's blocks and the shared constants.

int32_t HumanPassJob(void* data)
{
    // The blocks are used without null checks because RunJobGroup hands over only animators that
    // are still bound.
    AnimatorWorkspace& w = static_cast<Animator*>(data)->GetWorkspace();
    EvaluateHumanPass(*w.avatarConstant, *w.avatarInput, *w.avatarOutput, *w.avatarMemory, *w.avatarWorkspace,
                      w.controllerConstant);
    return 0;
}

int32_t IKJob(void* data)
{
    AnimatorWorkspace& w = static_cast<Animator*>(data)->GetWorkspace();
    ControllerWorkspace* controller = w.avatarWorkspace->m_ControllerWorkspace;
    // In the layer rounds of RunPass2 this flag is set only for animators whose layer asks for IK,
    // so the others keep the pose they have.
    if (!controller || !controller->m_IKPending)
        return 0;
    EvaluateIKPass(*w.avatarConstant, *w.avatarInput, *w.avatarOutput, *w.avatarMemory, *w.avatarWorkspace,
                   w.controllerConstant);
    // Must follow the IK pass: retargeting carries the human pose over to the avatar's skeleton,
    // and without it the IK result would not reach the bones.
    EvaluateRetargetPass(*w.avatarConstant, *w.avatarInput, *w.avatarOutput, *w.avatarMemory,
                         *w.avatarWorkspace);
    return 0;
}

// The part of the write that stays in the animator's blocks: the skeleton pose of an animator
// without transform hierarchy. Animators that keep their hierarchy write transforms, which is
// done on the calling thread (two animators may reach the same transform).
int32_t PoseJob(void* data)
{
    Animator& animator = *static_cast<Animator*>(data);
    AnimatorWorkspace& w = animator.GetWorkspace();
    ControllerWorkspace* controller = w.avatarWorkspace->m_ControllerWorkspace;
    if (!controller || !controller->m_WritePending || animator.m_HasTransformHierarchy)
        return 0;
    // Clearing the flag keeps a later WriteStep in the same pass from doing the work twice. It
    // happens before the checks below, so a pose that does not fit is given up for this round and
    // not tried again.
    controller->m_WritePending = false;
    const AvatarConstant& avatar = *w.avatarConstant;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    SkeletonPose* pose = w.avatarOutput->m_SkeletonPose;
    const SkeletonPose* defaults = avatar.m_DefaultPose.Get();
    // The pose, the defaults and the skeleton are walked with the same node index, so their counts
    // must agree.
    if (!skeleton || skeleton->m_Count == 0 || !pose || pose->m_Count != skeleton->m_Count || !defaults ||
        defaults->m_Count != skeleton->m_Count || !w.avatarOutput->m_Values)
        return 0;
    const bool human = AvatarIsHuman(avatar);
    // The map from avatar nodes to human nodes is passed only if it has one entry per skeleton
    // node; otherwise it could be read past its end.
    const int32_t* nodeMap = human && avatar.m_HumanSkeletonReverseIndexCount == skeleton->m_Count
                                 ? avatar.m_HumanSkeletonReverseIndexArray.Get()
                                 : nullptr;
    SkeletonPoseFromValues(*skeleton, *defaults, *w.avatarOutput->m_Values, w.valueState.m_Skeleton, *pose,
                           nodeMap, 1);
    // Has to happen before the global step, which carries node 0 on to its children. It puts a
    // generic skeleton at the animator's root motion position.
    if (!human)
        pose->m_X.Get()[0] = w.avatarMemory->m_AvatarX;
    SkeletonPoseComputeGlobal(*skeleton, *pose, *pose);
    // Set last, once the pose is global; NotifyAndApplyValues writes the exposed transforms only
    // when this is true.
    w.avatarMemory->m_SkeletonPoseOutputReady = true;
    return 0;
}

// The write step of an animator that keeps its transform hierarchy (calling thread only).
void WriteTransformsNow(Animator& animator)
{
    AnimatorWorkspace& w = animator.GetWorkspace();
    ControllerWorkspace* controller = w.avatarWorkspace->m_ControllerWorkspace;
    if (!controller || !controller->m_WritePending || !animator.m_HasTransformHierarchy)
        return;
    controller->m_WritePending = false;
    const SkeletonPose* pose = w.avatarOutput->m_SkeletonPose;
    // Skeleton first, generic values second: a transform bound in both ends with the generic
    // value.
    if (AvatarIsHuman(*w.avatarConstant) && w.avatarBindings && pose)
        AnimatorBindings::WriteSkeletonPose(*w.avatarBindings, pose->m_X.Get(), int32_t(pose->m_Count));
    // The root's own values are written with the root motion of pass 1.
    if (w.genericBindings && w.avatarOutput->m_Values)
        AnimatorBindings::WriteTransforms(*w.genericBindings, *w.avatarOutput->m_Values, w.avatarRoot);
}

// The two halves complement each other. PoseJob turns away animators with a transform hierarchy
// and WriteTransformsNow those without, so each pending animator is written by one of them.
void WriteStep(const AnimatorList& list)
{
    RunJobGroup(list, &PoseJob);
    for (Animator* animator : list)
        if (StillUsable(*animator))
            WriteTransformsNow(*animator);
}

// ---------------------------------------------------------------------------------------------
// Calling-thread steps

// The events of the clips the animator played this step, each once, in the direction played.
void FireClipEvents(Animator& animator, float deltaTime)
{
    RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController();
    ControllerWorkspace* workspace = animator.GetWorkspace().avatarWorkspace->m_ControllerWorkspace;
    if (!controller || !workspace || workspace->m_ClipEventCount == 0)
        return;
    const RuntimeAnimatorController::AnimationClips clips = controller->GetAnimationClips();
    // The records are copied: a script may clear the bindings, and their blocks with them.
    const std::vector<ClipEventRecord> records(workspace->m_ClipEvents,
                                               workspace->m_ClipEvents + workspace->m_ClipEventCount);
    for (const ClipEventRecord& record : records)
    {
        // The event of an earlier clip may have disabled the animator or unbound it, and then the
        // remaining events are dropped.
        if (!StillUsable(animator))
            return;
        // An override controller's list can be shorter than the one the set was built from.
        if (record.m_ClipIndex < 0 || size_t(record.m_ClipIndex) >= clips.size())
            continue;
        AnimationClip* clip = clips[size_t(record.m_ClipIndex)];
        if (!clip)
            continue;
        // Two reversals cancel out: a delta of -0.02 on a clip that plays in reverse runs forward
        // again, so the two signs are compared and not combined with or.
        const bool backward = (deltaTime < 0) != record.m_Reverse;
        ScriptCallbackScope scope;
        // Apart from a loop wrap, the lower time goes first: a clip played backward from 0.8 to
        // 0.5 asks for the events between 0.5 and 0.8.
        if (backward)
            clip->FireEvents(record.m_Time, record.m_PreviousTime, animator);
        else
            clip->FireEvents(record.m_PreviousTime, record.m_Time, animator);
    }
}

// Moves the game object in one of three ways, tried in order. A script that handles OnAnimatorMove
// takes over completely; otherwise root motion from m_AvatarX is applied if it is switched on and
// the avatar has a source for it; otherwise bound root values are written as they are. Whichever
// way is taken, the transform's place is read back at the end.
void ApplyRootMotion(Animator& animator)
{
    Vantu::GameObject* gameObject = animator.GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!transform)
        return;
    AnimatorWorkspace& w = animator.GetWorkspace();
    if (gameObject->GetSupportedMessages() & kHandlesAnimatorMove)
    {
        ScriptCallbackScope scope;
        MessageData data;
        animator.SendMessage(kOnAnimatorMove, data);
    }
    else if (animator.m_ApplyRootMotion && HasRootMotionSource(*w.avatarConstant))
    {
        const xform& x = w.avatarMemory->m_AvatarX;
        // The motion is first offered to built-in receivers by message. Only if none of them sets
        // handled is the transform moved directly, so the object is not moved twice.
        RootMotionRecord record;
        record.deltaPosition = animator.GetDeltaPosition();
        record.rotation = ToQuaternion(AnimatorBindings::NormalizeRotation(x.q));
        record.gravityWeight =
            w.avatarOutput->m_MotionOutput ? w.avatarOutput->m_MotionOutput->m_GravityWeight : 0;
        record.handled = 0;
        MessageData data = MessageData::Pointer(&record, kRootMotionArgument);
        {
            ScriptCallbackScope scope;
            animator.SendMessage(kOnAnimatorMoveBuiltin, data);
        }
        // The receiver may have deactivated the object or cleared the bindings, so this is checked
        // before the transform is touched.
        if (!record.handled && StillUsable(animator))
            transform->SetPositionAndRotation(ToVector3(x.t), record.rotation);
    }
    else if (w.genericBindings && w.avatarRoot && w.avatarOutput->m_Values &&
             AnimatorBindings::HasRootBindings(*w.genericBindings))
        AnimatorBindings::WriteRootTransform(*w.genericBindings, *w.avatarOutput->m_Values, *w.avatarRoot);
    // A receiver may have dropped the bindings.
    if (!StillUsable(animator))
        return;
    // The workspace is fetched anew because scripts may have run since. Reading the transform back
    // makes the next step start from where the object really is: if the motion aimed at x = 1.2
    // but a receiver stopped it at 1.1, the next step starts from 1.1.
    xform& x = animator.GetWorkspace().avatarMemory->m_AvatarX;
    x.t = ToFloat4(transform->GetPosition(), 0);
    x.q = ToFloat4(transform->GetRotation());
}

// Last step of pass 2. The transforms were written quietly before, and here their listeners are
// told once; then float and object values are set.
void NotifyAndApplyValues(Animator& animator, float deltaTime)
{
    AnimatorWorkspace& w = animator.GetWorkspace();
    Transform* transform = animator.GetGameObject()->GetTransform();
    if (animator.m_HasTransformHierarchy)
    {
        if (transform && w.genericBindings)
        {
            // Without avatar bindings there is no finer record of what has changed, so each direct
            // child is notified with the merged change bits.
            if (w.avatarBindings)
                AnimatorBindings::NotifyTransforms(*transform, *w.genericBindings, *w.avatarBindings, true);
            else
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    if (Transform* child = transform->GetChild(i); child && w.genericBindings->changeMask)
                        child->NotifyTransformChanged(uint32_t(w.genericBindings->changeMask));
        }
    }
    else if (w.avatarConstant && w.avatarMemory->m_SkeletonPoseOutputReady &&
             w.avatarOutput->m_SkeletonPose && w.avatarBindings)
    {
        const SkeletonPose& pose = *w.avatarOutput->m_SkeletonPose;
        // Without a hierarchy only the exposed transforms exist, and they are filled from the
        // global pose made by PoseJob.
        AnimatorBindings::WriteExposedTransforms(*w.avatarBindings, pose.m_X.Get(), int32_t(pose.m_Count));
    }
    if (w.genericBindings && w.avatarOutput->m_Values)
    {
        // Setting a float can have side effects on the object, so the animator is checked again
        // and its workspace fetched anew before the object values.
        AnimatorBindings::SetFloatValues(*w.genericBindings, *w.avatarOutput->m_Values);
        if (StillUsable(animator))
            AnimatorBindings::SetObjectValues(*w.genericBindings,
                                              *animator.GetWorkspace().avatarOutput->m_Values);
    }
    // A step with a delta of 0 leaves the mark in place, so the first step in which time moves
    // still counts as the first.
    if (StillUsable(animator) && deltaTime != 0)
        animator.GetWorkspace().avatarMemory->m_FirstEval = false;
}

void RunPass1(const AnimatorList& all, float deltaTime, float unscaledDeltaTime)
{
    AnimatorList list;
    // IsBound may bind on demand, so it is called here on the calling thread before any job
    // starts.
    for (Animator* animator : all)
        if (animator->IsBound())
            list.push_back(animator);
    if (list.empty())
    {
        RunJobGroup(list, &EvaluateAnimatorStep);
        return;
    }
    // The delta is stored per animator before the jobs start, because one list can hold scaled and
    // unscaled animators.
    for (Animator* animator : list)
        animator->GetWorkspace().avatarInput->m_DeltaTime =
            DeltaTimeOf(*animator, deltaTime, unscaledDeltaTime);
    RunJobGroup(list, &EvaluateAnimatorStep);
    // All animators fire their events before the first one is moved, so event scripts see the
    // objects where they were before this step's root motion.
    for (Animator* animator : list)
        if (StillUsable(*animator))
            FireClipEvents(*animator, DeltaTimeOf(*animator, deltaTime, unscaledDeltaTime));
    for (Animator* animator : list)
        if (StillUsable(*animator))
            ApplyRootMotion(*animator);
}

void RunPass2(const AnimatorList& all, float deltaTime, float unscaledDeltaTime)
{
    AnimatorList draw, human;
    uint32_t layers = 0;
    for (Animator* animator : all)
    {
        // An animator that is not visible skips the whole of pass 2. Its state machines and root
        // motion still go on in pass 1; only the pose and the bound values are not written.
        if (!animator->IsBound() || !StillUsable(*animator) || !animator->IsVisible())
            continue;
        draw.push_back(animator);
        AnimatorWorkspace& w = animator->GetWorkspace();
        w.avatarWorkspace->m_ControllerWorkspace->m_WritePending = true;
        if (animator->IsHuman() && AvatarIsHuman(*w.avatarConstant))
        {
            human.push_back(animator);
            w.avatarWorkspace->m_ControllerWorkspace->m_IKPending = true;
        }
        // The rounds below follow the animator with the most layers. With animators of one and
        // three layers there are three rounds, and the first animator has no IK in rounds 1 and 2.
        layers = std::max(layers, w.controllerConstant->m_LayerCount);
    }
    // One full round without scripts comes first: human pose, IK and retargeting, then the write.
    // The bones are thus at this step's pose before the first OnAnimatorIK callback reads them.
    RunJobGroup(human, &HumanPassJob);
    RunJobGroup(human, &IKJob);
    WriteStep(human);
    for (uint32_t layer = 0; layer < layers; ++layer)
    {
        // Within a layer all callbacks come first and the jobs follow as one group, so no script
        // runs while a job works on an animator.
        for (Animator* animator : human)
        {
            if (!StillUsable(*animator))
                continue;
            AnimatorWorkspace& w = animator->GetWorkspace();
            const bool ikLayer = layer < w.controllerConstant->m_LayerCount &&
                                 w.controllerConstant->Layer(layer).m_IKPass &&
                                 (animator->GetGameObject()->GetSupportedMessages() & kHandlesAnimatorIK);
            // A script sets its IK goals for this layer in the callback, and the IKJob below picks
            // them up.
            if (ikLayer)
            {
                ScriptCallbackScope scope;
                MessageData data = MessageData::Int(int32_t(layer));
                animator->SendMessage(kOnAnimatorIK, data);
            }
            if (!StillUsable(*animator))
                continue;
            ControllerWorkspace* controller = animator->GetWorkspace().avatarWorkspace->m_ControllerWorkspace;
            // Both flags are set for every animator in every round, which also clears a request
            // left from the layer before.
            controller->m_IKPending = ikLayer;
            controller->m_WritePending = ikLayer;
        }
        RunJobGroup(human, &IKJob);
        WriteStep(human);
    }
    // Generic animators are written here for the first time. Humans already written have their
    // flag cleared and pass through without effect.
    WriteStep(draw);
    for (Animator* animator : draw)
        if (StillUsable(*animator))
            NotifyAndApplyValues(*animator, DeltaTimeOf(*animator, deltaTime, unscaledDeltaTime));
}
} // namespace

// The first pass of one animator, run as a job. State machines come first because the layers blend
// what they have chosen, and the root is advanced last because it uses the motion of the layers.
// Scripts are not called from here, so events and root motion are left to the calling thread.
int32_t EvaluateAnimatorStep(void* data)
{
    Animator& animator = *static_cast<Animator*>(data);
    AnimatorWorkspace& w = animator.GetWorkspace();
    // Reset first, so an animator without root motion reports no movement and not that of an
    // earlier step.
    animator.SetDeltaPosition(Vector3f(0, 0, 0));
    const AvatarConstant& avatar = *w.avatarConstant;
    const AnimationSet* set = w.animationSetBindings ? w.animationSetBindings->setConstant : nullptr;
    EvaluateStateMachines(avatar, *w.avatarInput, *w.avatarOutput, *w.avatarMemory, *w.avatarWorkspace,
                          w.controllerConstant, set);
    EvaluateLayers(w.valueState, *w.avatarInput, *w.avatarOutput, *w.avatarMemory, *w.avatarWorkspace,
                   *w.animationSetMemory);
    const bool human = AvatarIsHuman(avatar);
    const bool rootBone = AvatarHasRootMotionBone(avatar);
    if (!human && !rootBone)
        return 0;
    const xform& x = w.avatarMemory->m_AvatarX;
    const MotionOutput* motion = w.avatarOutput->m_MotionOutput;
    if (motion)
    {
        // The motion is in the avatar's own space and is scaled, then turned into world space. A
        // step of (0, 0, 0.02) with unit scale and a human scale of 0.9 becomes (0, 0, 0.018), and
        // for an avatar turned 90 degrees about y the delta is (0.018, 0, 0).
        float4 step = x.s * motion->m_DX.t;
        if (human)
            step = avatar.m_Human->m_Scale * step;
        const float4 delta = QuatRotate(AnimatorBindings::NormalizeRotation(x.q), step);
        animator.SetDeltaPosition(ToVector3(delta));
    }
    // Must stay below the delta computation, which needs the rotation and scale from before this
    // step.
    UpdateAvatarX(avatar, *w.avatarInput, *w.avatarOutput, *w.avatarMemory, *w.avatarWorkspace);
    return 0;
}

void UpdateAnimators(Animator* const* animators, int32_t count, float deltaTime, bool pass1, bool pass2,
                     float unscaledDeltaTime)
{
    // The caller's array may be a manager list that scripts change meanwhile.
    const AnimatorList all(animators, animators + std::max(count, 0));
    if (pass1)
        RunPass1(all, deltaTime, unscaledDeltaTime);
    if (pass2)
        RunPass2(all, deltaTime, unscaledDeltaTime);
}

// Brings one animator up to date at once, outside the player loop's passes. Pass 2 is requested
// each time, pass 1 only if the animator has not had its first evaluation, so a running state
// machine is not advanced a second time.
void CatchUpEvaluation(Animator& animator)
{
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time ? time->GetDeltaTime() : 0;
    // An animator in neither list is not being played, and with a delta of 0 there is nothing to
    // catch up on.
    if ((animator.GetNormalListIndex() == -1 && animator.GetFixedListIndex() == -1) || deltaTime == 0 ||
        !animator.IsBound())
        return;
    AvatarMemory& memory = *animator.GetWorkspace().avatarMemory;
    // The old mark has to be read before it is set again, since it decides whether pass 1 runs.
    // NotifyAndApplyValues clears the new mark after a step with a nonzero delta.
    const bool firstEval = memory.m_FirstEval;
    memory.m_FirstEval = true;
    // The previous pose no longer counts as finished until PoseJob has built a new one.
    memory.m_SkeletonPoseOutputReady = false;
    Animator* self = &animator;
    UpdateAnimators(&self, 1, deltaTime, firstEval, true, 0);
}
