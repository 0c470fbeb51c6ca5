// Sampling one clip through an animator (a throw-away one-layer, one-state controller on the
// animator's sampling workspace), sampling a clip onto a game object, and the bone matrices and
// skinning job that skinned meshes without bone transforms use.
#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Gaitrix/Animator/GaitrixAnimation.h"
#include "Runtime/Gaitrix/AnimatorEvaluation.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Gaitrix/BlendTree.h"
#include "Runtime/Gaitrix/HumanClip.h"
#include "Runtime/Gaitrix/HumanPasses.h"
#include "Runtime/Gaitrix/HumanPoseToSkeleton.h"
#include "Runtime/Gaitrix/StateConstantBuilders.h"

using namespace gaitrix;

namespace
{
Vector3f ToVector3(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The throw-away controller of one clip: one layer with the full body mask on one state machine
// of one state that plays the clip, no parameters.
ControllerConstant* CreateSingleClipController(uint32_t clipID, memory::Allocator& allocator)
{
    // Each step runs only if the one before it gave a result, so a failure anywhere ends with null
    // defaults and the single check on them below covers the whole chain.
    BlendTreeConstant* tree = CreateSingleClipBlendTree(clipID, allocator);
    if (!tree)
        return nullptr;
    StateConstant* state =
        CreateStateConstant(nullptr, 0, 1.0f, false, false, 0, &tree, 1, clipID, clipID, 0, false, allocator);
    StateMachineConstant* machine =
        state ? CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator) : nullptr;
    LayerConstant* layer = machine ? CreateLayerConstant(0, 0, allocator) : nullptr;
    ValueArrayConstant* values = layer ? allocator.Construct<ValueArrayConstant>() : nullptr;
    ValueArray* defaults = values ? CreateValueArray(*values, allocator) : nullptr;
    if (!defaults)
        return nullptr;
    InitFullHumanPoseMask(layer->m_BodyMask);
    layer->m_SkeletonMask.Reset(nullptr);
    return CreateControllerConstant(1, &layer, 1, &machine, values, defaults, allocator);
}

// The change bits of both bindings are merged, so the animator's own transform gets one
// notification, or none when nothing was changed.
void NotifyOwnTransform(Transform& transform, const AnimatorWorkspace& workspace)
{
    uint32_t bits = 0;
    if (workspace.genericBindings)
        bits |= uint32_t(workspace.genericBindings->changeMask);
    if (workspace.avatarBindings)
        bits |= uint32_t(workspace.avatarBindings->changeBits);
    if (bits)
        transform.NotifyTransformChanged(bits);
}
} // namespace

// The result tells SampleClipOnGameObject whether to go on: 0 makes it sample curve by curve, 1
// means the clip was dealt with here. A clip without runtime asset gives 0 even after the initial
// pose has been written, so its curves are still sampled on top of that pose. A controller that
// cannot be set up gives 1, and no fallback follows.
int32_t Animator::SampleClip(AnimationClip& clip, float time)
{
    if (!clip.IsAnimatorMotion())
        return 0;
    // Sampling builds its blocks in its own workspace and allocator, so the state machine memory
    // of the playing animator in m_Workspace is not advanced.
    ResetSamplingWorkspace();
    Vantu::GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!transform)
        return 0;
    memory::Allocator& allocator = m_SamplingAllocator;
    AnimatorWorkspace& w = m_SamplingWorkspace;
    Avatar* avatar = GetAvatar();
    SetupAvatar(w, avatar ? const_cast<AvatarConstant*>(avatar->GetAsset()) : nullptr, allocator);
    // All five blocks are used without further checks below, so a partly built workspace ends the
    // call here.
    if (!w.avatarConstant || !w.avatarMemory || !w.avatarInput || !w.avatarOutput || !w.avatarWorkspace)
        return 0;
    const bool human = AvatarIsHuman(*w.avatarConstant);
    const ClipMuscleConstant* muscle = clip.GetRuntimeAsset();
    if (!muscle)
    {
        // The humanoid stands in its initial pose.
        if (human && w.avatarOutput->m_OutputPose && w.avatarOutput->m_SkeletonPose &&
            w.avatarWorkspace->m_HumanLocalPose && w.avatarWorkspace->m_HumanGlobalPose)
        {
            HumanPose initial;
            InitHumanPose(initial);
            w.avatarMemory->m_AvatarX = xform();
            HumanPoseToSkeleton(*w.avatarConstant->m_Human, initial, nullptr, xform(),
                                *w.avatarOutput->m_OutputPose, *w.avatarWorkspace->m_HumanLocalPose,
                                *w.avatarWorkspace->m_HumanGlobalPose);
            EvaluateRetargetPass(*w.avatarConstant, *w.avatarInput, *w.avatarOutput, *w.avatarMemory,
                                 *w.avatarWorkspace);
            if (w.avatarBindings)
            {
                const SkeletonPose& pose = *w.avatarOutput->m_SkeletonPose;
                AnimatorBindings::WriteSkeletonPose(*w.avatarBindings, pose.m_X.Get(), int32_t(pose.m_Count));
                AnimatorBindings::NotifyTransforms(*transform, *w.avatarBindings, false, 1 | 2 | 8);
            }
        }
        return 0;
    }
    // The name hash serves as the clip's ID in the blend tree and in the state of the throw-away
    // controller.
    const uint32_t clipID = Animator::StringToHash(clip.GetName());
    ControllerConstant* controller = CreateSingleClipController(clipID, allocator);
    AnimatorBindings::AnimationSetBindings* set =
        controller
            ? AnimatorBindings::CreateAnimationSet(*controller, {PPtr<AnimationClip>(&clip)}, allocator)
            : nullptr;
    if (!set || !SetupController(w, *controller, *set, allocator) || !set->setConstant ||
        set->setConstant->m_ClipCount == 0)
        return 1;
    // The controller plays a single clip, so entry 0 of the set and slot 0 of its memory belong to
    // it.
    const AnimationSetClip& entry = set->setConstant->m_Clips[0];
    ClipMemory* clipMemory =
        w.animationSetMemory->m_ClipMemory ? w.animationSetMemory->m_ClipMemory[0] : nullptr;
    ClipOutput* curves = w.animationSetMemory->m_ClipOutput;
    ControllerWorkspace& controllerWorkspace = *w.avatarWorkspace->m_ControllerWorkspace;
    ValueArray& values = *w.avatarOutput->m_Values;
    if (clipMemory && curves && entry.m_Clip)
    {
        // The order matters: the curves are evaluated, the mask is cleared and the defaults fill
        // the values, and then BindClipValues lays the clip's curves over them. Values the clip
        // does not animate thus end at their defaults and not at something left from before.
        EvaluateClip(gaitrix::GetClip(*muscle), time, *clipMemory, curves->m_Values);
        if (controllerWorkspace.m_LeafMask)
            SetValueArrayMask(*controllerWorkspace.m_LeafMask, false);
        ValueArrayCopy(*w.valueState.m_DefaultValues, values);
        if (controllerWorkspace.m_LeafMask)
            BindClipValues(*w.valueState.m_DefaultValues, entry, *curves, set->setConstant->m_IntegerStride,
                           values, *controllerWorkspace.m_LeafMask);
        // A humanoid's pose is read from the clip's muscle curves into the base pose and copied to
        // the output pose, which the human and retarget passes then work on. Pass 2 of the frame
        // update uses the same order, with an IK pass in between.
        if (human && w.avatarOutput->m_BasePose && w.avatarOutput->m_OutputPose)
        {
            GetHumanPoseFromValues(*muscle, *curves, *w.avatarOutput->m_BasePose);
            *w.avatarOutput->m_OutputPose = *w.avatarOutput->m_BasePose;
            EvaluateHumanPass(*w.avatarConstant, *w.avatarInput, *w.avatarOutput, *w.avatarMemory,
                              *w.avatarWorkspace, controller);
            EvaluateRetargetPass(*w.avatarConstant, *w.avatarInput, *w.avatarOutput, *w.avatarMemory,
                                 *w.avatarWorkspace);
        }
    }
    // The skeleton pose goes first and the generic values second, as in WriteTransformsNow, so a
    // transform bound in both keeps the generic value.
    if (human && w.avatarBindings && w.avatarOutput->m_SkeletonPose)
        AnimatorBindings::WriteSkeletonPose(*w.avatarBindings, w.avatarOutput->m_SkeletonPose->m_X.Get(),
                                            int32_t(w.avatarOutput->m_SkeletonPose->m_Count));
    // Null stands where WriteTransformsNow passes the avatar root: sampling has no root motion
    // step that would write the root's values on their own.
    if (w.genericBindings)
        AnimatorBindings::WriteTransforms(*w.genericBindings, values, nullptr);
    NotifyOwnTransform(*transform, w);
    if (w.genericBindings)
    {
        // Float and object values are set after the transforms have been written and notified.
        AnimatorBindings::SetFloatValues(*w.genericBindings, values);
        AnimatorBindings::SetObjectValues(*w.genericBindings, values);
    }
    return 1;
}

// An animator on the game object has the first say. The wrap mode counts only for the curve by
// curve fallback; SampleClip gets the time as it came in.
void SampleClipOnGameObject(Vantu::GameObject& gameObject, AnimationClip& clip, float time, int32_t wrapMode)
{
    if (!gameObject.GetTransform())
        return;
    if (auto* animator = static_cast<Animator*>(gameObject.QueryComponentDerivedFrom(ClassID_Animator)))
        if (animator->SampleClip(clip, time) != 0)
            return;
    // Curve by curve at the wrapped time, through the curve binder; curves of fewer than two keys
    // are left out.
    SampleAnimation(gameObject, clip, time, wrapMode);
}

// ---------------------------------------------------------------------------------------------
// Bone matrices

namespace
{
// Past the pose (an unmapped bone, or a table made for another avatar): the identity.
Matrix4x4f NodeMatrix(const SkeletonPose& pose, uint16_t index)
{
    Matrix4x4f matrix;
    if (index >= pose.m_Count)
    {
        matrix.SetIdentity();
        return matrix;
    }
    const xform& x = pose.m_X.Get()[index];
    // The rotation is brought to unit length first, so that it adds no scale of its own to the
    // matrix.
    const float4 q = AnimatorBindings::NormalizeRotation(x.q);
    matrix.SetTRS(ToVector3(x.t), Quaternionf(q.x, q.y, q.z, q.w), ToVector3(x.s));
    return matrix;
}
} // namespace

// Fills one matrix per bone index from the best pose at hand: the animator's finished skeleton
// pose if there is one, else the avatar's default pose placed at the game object. It returns false
// only when no avatar constant can be found, and then leaves the output untouched. The output must
// have room for boneCount matrices.
bool GetBoneMatrices(Animator& animator, const uint16_t* boneIndices, int32_t boneCount, Matrix4x4f* output)
{
    if (const SkeletonPose* ready = animator.GetSkeletonPoseOutput())
    {
        for (int32_t i = 0; i < boneCount; ++i)
            output[i] = NodeMatrix(*ready, boneIndices[i]);
        return true;
    }
    // An animator that has no constant of its own yet can still answer from its avatar asset.
    const AvatarConstant* constant = animator.GetAvatarConstant();
    if (!constant)
        if (Avatar* avatar = animator.GetAvatar())
            constant = avatar->GetAsset();
    if (!constant)
        return false;
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    const SkeletonPose* defaults = constant->m_DefaultPose.Get();
    Vantu::GameObject* gameObject = animator.GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    memory::GaitrixAllocator allocator(kMemAnimation);
    SkeletonPose* pose = skeleton ? CreateSkeletonPose(*skeleton, allocator) : nullptr;
    // The default pose is used only if it has as many nodes as the skeleton, because the copy goes
    // node by node.
    if (pose && defaults && defaults->m_Count == pose->m_Count && pose->m_Count > 0)
    {
        SkeletonPoseCopy(*defaults, *pose);
        if (transform)
        {
            // Node 0 takes the world position, rotation and lossy scale of the game object before
            // the global step, which carries them down the skeleton. With the object at (5, 0, 0),
            // unrotated and unscaled, a child whose default offset is (0, 1, 0) comes out at (5,
            // 1, 0).
            xform& root = pose->m_X.Get()[0];
            const Vector3f p = transform->GetPosition(), s = transform->GetLossyScale();
            const Quaternionf r = transform->GetRotation();
            root.t = float4{p.x, p.y, p.z, 0};
            root.q = float4{r.x, r.y, r.z, r.w};
            root.s = float4{s.x, s.y, s.z, 1};
        }
        SkeletonPoseComputeGlobal(*skeleton, *pose, *pose);
    }
    SkeletonPose empty;
    const SkeletonPose& source = pose ? *pose : empty;
    for (int32_t i = 0; i < boneCount; ++i)
        output[i] = NodeMatrix(source, boneIndices[i]);
    // The pose lives only for this call; the matrices have been copied out by now.
    DestroySkeletonPose(pose, allocator);
    return true;
}

// Computes root space times node times bind pose for each bone. The first loop leaves the node
// matrices in the output array and the second reads them back from there, so the output doubles as
// scratch space and needs no allocation. Without bind poses the last factor is left out.
int32_t ComputeSkinMatricesJob(void* data)
{
    const SkinPoseJobRecord& record = *static_cast<const SkinPoseJobRecord*>(data);
    // An incomplete or empty record is no error: the job ends and writes nothing.
    if (!record.output || !record.boneIndices || record.boneCount <= 0)
        return 0;
    SkeletonPose empty;
    const SkeletonPose& pose = record.pose ? *record.pose : empty;
    for (int32_t i = 0; i < record.boneCount; ++i)
        record.output[i] = NodeMatrix(pose, record.boneIndices[i]);
    for (int32_t i = 0; i < record.boneCount; ++i)
    {
        // The product goes through a local matrix, so that output[i] is never both a factor and
        // the result of one multiplication.
        Matrix4x4f bone;
        MultiplyMatrices4x4(&record.rootSpace, &record.output[i], &bone);
        if (record.bindPoses)
            MultiplyMatrices4x4(&bone, &record.bindPoses[i], &record.output[i]);
        else
            record.output[i] = bone;
    }
    return 0;
}
