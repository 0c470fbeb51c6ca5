#include "Runtime/Gaitrix/Animator/Animator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Gaitrix/Animator/AnimatorManager.h"
#include "Runtime/Gaitrix/Animator/AnimatorUpdate.h"
#include "Runtime/Gaitrix/Animator/AnimatorScripting.h"
#include "Runtime/Gaitrix/Animator/GaitrixAnimation.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Gaitrix/AvatarRootSearch.h"
#include "Runtime/Gaitrix/CurveBindingNames.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/Renderer.h"

using namespace gaitrix;

namespace
{
float4 ToFloat4(const Vector3f& v, float w)
{
    return float4{v.x, v.y, v.z, w};
}

float4 ToFloat4(const Quaternionf& q)
{
    return float4{q.x, q.y, q.z, q.w};
}

void CopyTransformToAvatarX(Transform& transform, AvatarMemory& memory)
{
    memory.m_AvatarX.t = ToFloat4(transform.GetPosition(), 0);
    memory.m_AvatarX.q = ToFloat4(transform.GetRotation());
    memory.m_AvatarX.s = ToFloat4(transform.GetLossyScale(), 1);
}
} // namespace

Animator::Animator(MemoryLabel label)
    : Behaviour(label), m_Allocator(kMemAnimation), m_Renderers(kMemDynamicArray), m_AvatarUser(this),
      m_ControllerUser(this)
{
}

Animator::~Animator()
{
    m_AvatarUser.Unlink();
    m_ControllerUser.Unlink();
    ClearRenderers();
    m_Renderers.clear();
    ResetSamplingWorkspace();
    m_SamplingAllocator.Reset();
    // An animator destroyed without deactivation (never active) may still hold blocks.
    DestroyWorkspace(m_Workspace, m_Allocator, true);
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = 0;
    m_UpdateMode = 0;
    m_ApplyRootMotion = true;
    m_HasTransformHierarchy = true;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and manager membership

void Animator::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    const int32_t mode = GetUpdateMode();
    const bool rightList = (mode != kUpdateAnimatePhysics && m_NormalListIndex != -1) ||
                           (mode == kUpdateAnimatePhysics && m_FixedListIndex != -1);
    if (!rightList)
        LeaveUpdateLists();
    CreateBindings();
    InitializeVisibilityCulling();
    ReconcileManagerMembership();
}

void Animator::ReconcileManagerMembership()
{
    AnimatorManager* manager = GetAnimatorManager();
    if (!manager)
        return;
    const bool listed = m_NormalListIndex != -1 || m_FixedListIndex != -1;
    const bool should = HasController() && IsInUpdateLists();
    if (listed && !should)
        manager->RemoveAnimator(*this);
    else if (!listed && should)
        manager->AddAnimator(*this);
}

void Animator::JoinUpdateLists()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        if (m_NormalListIndex == -1 && m_FixedListIndex == -1)
            manager->AddAnimator(*this);
}

void Animator::LeaveUpdateLists()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

void Animator::Deactivate(int32_t deactivationMode)
{
    Super::Deactivate(deactivationMode);
    ClearBindings();
    ClearRenderers();
}

// ---------------------------------------------------------------------------------------------
// Assets

Avatar* Animator::GetAvatar() const
{
    return m_Avatar;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller;
}

bool Animator::IsHuman() const
{
    Avatar* avatar = GetAvatar();
    return avatar && avatar->IsHuman();
}

bool Animator::IsBoundNow() const
{
    return m_Workspace.avatarMemory && !m_Workspace.avatarMemory->m_ControllerMemory.IsNull();
}

bool Animator::IsBound()
{
    if (IsBoundNow())
        return true;
    CreateBindings();
    return IsBoundNow();
}

const AvatarConstant* Animator::GetAvatarConstant()
{
    if (!m_Workspace.avatarMemory)
        CreateBindings();
    return m_Workspace.avatarConstant;
}

const SkeletonPose* Animator::GetSkeletonPoseOutput() const
{
    if (!m_Workspace.avatarConstant || !m_Workspace.avatarMemory || !m_Workspace.avatarOutput ||
        !m_Workspace.avatarMemory->m_SkeletonPoseOutputReady)
        return nullptr;
    return m_Workspace.avatarOutput->m_SkeletonPose;
}

Transform* Animator::GetAvatarRoot()
{
    Vantu::GameObject* gameObject = GetGameObject();
    Transform* own = gameObject ? gameObject->GetTransform() : nullptr;
    if (!own)
        return nullptr;
    Avatar* avatar = GetAvatar();
    const AvatarConstant* constant = avatar ? avatar->GetAsset() : nullptr;
    if (!constant || !constant->m_AvatarSkeleton.Get())
        return own;
    Transform* found = FindAvatarRoot(*constant->m_AvatarSkeleton, constant->m_SkeletonNameIDArray.Get(),
                                      *own, m_HasTransformHierarchy);
    return found ? found : own;
}

// ---------------------------------------------------------------------------------------------
// Bindings

void Animator::SetupAvatar(AnimatorWorkspace& workspace, AvatarConstant* constant,
                           memory::Allocator& allocator)
{
    workspace.avatarConstant = constant;
    if (!constant)
    {
        workspace.ownsAvatarConstant = true;
        workspace.avatarConstant =
            CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
        if (!workspace.avatarConstant)
            return;
    }
    const AvatarConstant& avatar = *workspace.avatarConstant;
    workspace.avatarMemory = CreateAvatarMemory(allocator);
    workspace.avatarInput = CreateAvatarInput(allocator);
    workspace.avatarWorkspace = CreateAvatarWorkspace(avatar, allocator);
    workspace.avatarOutput = CreateAvatarOutput(avatar, m_HasTransformHierarchy, allocator);
    Transform* root = GetAvatarRoot();
    workspace.avatarRoot = root;
    if (root && avatar.m_AvatarSkeleton.Get())
        workspace.avatarBindings =
            m_HasTransformHierarchy
                ? AnimatorBindings::CreateSkeletonBindings(*root, avatar, allocator)
                : AnimatorBindings::CreateExposedBindings(*root, avatar, allocator);
    if (workspace.avatarMemory)
        if (Transform* own = GetGameObject() ? GetGameObject()->GetTransform() : nullptr)
            CopyTransformToAvatarX(*own, *workspace.avatarMemory);
}

bool Animator::SetupController(AnimatorWorkspace& workspace, const ControllerConstant& constant,
                               const AnimatorBindings::AnimationSetBindings& set,
                               memory::Allocator& allocator)
{
    workspace.controllerConstant = &constant;
    workspace.animationSetBindings = &set;
    Transform* root = GetAvatarRoot();
    if (!root || !set.setConstant || !set.setConstant->m_BoundValues || !workspace.avatarConstant ||
        !workspace.avatarMemory || !workspace.avatarWorkspace || !workspace.avatarOutput ||
        !workspace.avatarInput)
        return false;
    const bool hasSkeleton = workspace.avatarConstant->m_AvatarSkeleton.Get() != nullptr;
    workspace.genericBindings = m_HasTransformHierarchy
                                    ? AnimatorBindings::CreateControllerBindings(
                                          set, *root, hasSkeleton ? workspace.avatarConstant : nullptr,
                                          constant, m_AllowConstantClipSamplingOptimization, allocator)
                                    : AnimatorBindings::CreateOptimizedControllerBindings(
                                          set, *root, *workspace.avatarConstant, constant,
                                          m_AllowConstantClipSamplingOptimization, allocator);
    if (!workspace.genericBindings || !workspace.genericBindings->state)
        return false;
    const AnimatorBindings::AnimatorValueState& state = *workspace.genericBindings->state;
    const ValueArrayConstant& values = *set.setConstant->m_BoundValues;
    ValueStateView& view = workspace.valueState;
    view.m_BoundValues = &values;
    view.m_DefaultValues = &state.values;
    view.m_Skeleton.m_NodeCount = state.nodeCount;
    view.m_Skeleton.m_PositionIndex = state.nodePositionIndex;
    view.m_Skeleton.m_RotationIndex = state.nodeRotationIndex;
    view.m_Skeleton.m_ScaleIndex = state.nodeScaleIndex;
    view.m_LayerRootFlags = state.layerFlags;
    view.m_Avatar = workspace.avatarConstant;
    view.m_Controller = &constant;
    view.m_AnimationSet = set.setConstant;

    ControllerMemory* controllerMemory =
        CreateControllerMemory(constant, *workspace.avatarConstant, values, allocator);
    workspace.avatarMemory->m_ControllerMemory.Reset(controllerMemory);
    workspace.animationSetMemory = CreateAnimationSetMemory(
        *set.setConstant,
        m_AllowConstantClipSamplingOptimization && workspace.genericBindings->allConstantsMatch, allocator);
    workspace.avatarWorkspace->m_ControllerWorkspace =
        CreateControllerWorkspace(constant, *workspace.avatarConstant, *set.setConstant, values, allocator);
    workspace.avatarOutput->m_Values = CreateValueArray(values, allocator);
    workspace.avatarInput->m_GotoStateInfos = allocator.AllocateArray<GotoStateInfo>(constant.m_LayerCount);
    // Without every block the animator cannot evaluate: it counts as unbound.
    const bool complete = controllerMemory && workspace.animationSetMemory &&
                          workspace.avatarWorkspace->m_ControllerWorkspace &&
                          workspace.avatarOutput->m_Values &&
                          (constant.m_LayerCount == 0 || workspace.avatarInput->m_GotoStateInfos);
    if (!complete && controllerMemory)
    {
        DestroyControllerMemory(controllerMemory, allocator);
        workspace.avatarMemory->m_ControllerMemory.Reset(nullptr);
    }
    return complete;
}

void Animator::CreateBindings()
{
    Vantu::GameObject* gameObject = GetGameObject();
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        return;
    ClearBindings();
    AvatarConstant* avatarConstant = nullptr;
    if (Avatar* avatar = GetAvatar())
    {
        avatarConstant = const_cast<AvatarConstant*>(avatar->GetAsset());
        avatar->GetDependents().Attach(m_AvatarUser);
    }
    SetupAvatar(m_Workspace, avatarConstant, m_Allocator);
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (!controller)
        return;
    controller->GetUsers().Attach(m_ControllerUser);
    const ControllerConstant* constant = controller->GetControllerConstant();
    const AnimatorBindings::AnimationSetBindings* set = controller->GetAnimationSetBindings();
    if (!constant || !set)
        return;
    SetupController(m_Workspace, *constant, *set, m_Allocator);
}

void Animator::DestroyWorkspace(AnimatorWorkspace& workspace, memory::Allocator& allocator, bool freeBlocks)
{
    if (freeBlocks)
    {
        DestroyAnimationSetMemory(workspace.animationSetMemory, allocator);
        AnimatorBindings::DestroyControllerBindings(workspace.genericBindings, allocator);
        AnimatorBindings::DestroySkeletonBindings(workspace.avatarBindings, allocator);
        if (workspace.avatarWorkspace)
            DestroyControllerWorkspace(workspace.avatarWorkspace->m_ControllerWorkspace, allocator);
        DestroyAvatarOutput(workspace.avatarOutput, allocator);
        DestroyAvatarInput(workspace.avatarInput, allocator);
        if (workspace.avatarMemory)
            DestroyControllerMemory(workspace.avatarMemory->m_ControllerMemory.Get(), allocator);
        DestroyAvatarMemory(workspace.avatarMemory, allocator);
        DestroyAvatarWorkspace(workspace.avatarWorkspace, allocator);
        if (workspace.ownsAvatarConstant)
            DestroyAvatarConstant(workspace.avatarConstant, allocator);
    }
    else
    {
        // Blocks of a chained allocator go with its reset; the bindings' event callbacks on the
        // scene's objects must still go.
        AnimatorBindings::DestroyControllerBindings(workspace.genericBindings, allocator);
        AnimatorBindings::DestroySkeletonBindings(workspace.avatarBindings, allocator);
    }
    workspace = AnimatorWorkspace();
}

void Animator::ClearBindings()
{
    // Listeners (skinned meshes) drop what they derived from the skeleton first.
    InvokeEventCallbacks(kAnimatorClearedEvent);
    DestroyWorkspace(m_Workspace, m_Allocator, true);
    m_AvatarUser.Unlink();
    m_ControllerUser.Unlink();
    ResetSamplingWorkspace();
}

void Animator::ResetSamplingWorkspace()
{
    DestroyWorkspace(m_SamplingWorkspace, m_SamplingAllocator, false);
    m_SamplingAllocator.Reset();
}

void Animator::OnTransformChanged(int32_t changeFlags)
{
    if (!IsBoundNow())
        return;
    Transform* transform = GetGameObject() ? GetGameObject()->GetTransform() : nullptr;
    if (!transform)
        return;
    xform& x = m_Workspace.avatarMemory->m_AvatarX;
    if (changeFlags & 1)
        x.t = ToFloat4(transform->GetPosition(), 0);
    if (changeFlags & 2)
        x.q = ToFloat4(transform->GetRotation());
    if (changeFlags & 8)
        x.s = ToFloat4(transform->GetLossyScale(), 1);
}

// ---------------------------------------------------------------------------------------------
// Culling by renderer visibility

void Animator::ClearRenderers()
{
    for (Renderer* renderer : m_Renderers)
        renderer->RemoveEventCallback(this, &Animator::OnRendererEvent);
    m_Renderers.clear();
}

void Animator::InitializeVisibilityCulling()
{
    Vantu::GameObject* gameObject = GetGameObject();
    if (!gameObject || !gameObject->IsActiveInHierarchy())
        return;
    ClearRenderers();
    if (GetCullingMode() != kCullBasedOnRenderers)
    {
        m_Visible = true;
        return;
    }
    // Depth first, own game object first, then each child in child order.
    std::vector<Transform*> pending;
    if (Transform* root = gameObject->GetTransform())
        pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Vantu::GameObject* owner = transform->GetGameObject())
            if (auto* renderer = static_cast<Renderer*>(owner->QueryComponentDerivedFrom(ClassID_Renderer)))
            {
                m_Renderers.push_back(renderer);
                renderer->AddEventCallback(this, &Animator::OnRendererEvent);
            }
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            if (Transform* child = transform->GetChild(i))
                pending.push_back(child);
    }
    if (m_Renderers.empty())
        m_Visible = false;
}

void Animator::OnRendererEvent(void* userData, Object* sender, int32_t eventType)
{
    auto* animator = static_cast<Animator*>(userData);
    auto anyVisible = [animator]
    {
        for (Renderer* renderer : animator->m_Renderers)
            if (renderer->IsVisibleInScene())
                return true;
        return false;
    };
    switch (eventType)
    {
    case 0:
        animator->SetVisible(true);
        break;
    case 1:
        animator->SetVisible(anyVisible());
        break;
    case 2:
    {
        dynamic_array<Renderer*>& list = animator->m_Renderers;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == sender)
            {
                list[i] = list.back();
                list.pop_back();
                break;
            }
        animator->SetVisible(anyVisible());
        break;
    }
    default:
        break;
    }
}

void Animator::SetVisible(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (becameVisible && IsSimulationRunning())
        CatchUpEvaluation(*this);
}

void Animator::Update(float deltaTime)
{
    // A time that is not finite would stay in every layer's state times until a later Play.
    if (!std::isfinite(deltaTime))
    {
        ErrorStringObject(kNonFiniteParameterMessage, GetInstanceID());
        return;
    }
    Animator* self = this;
    UpdateAnimators(&self, 1, deltaTime, true, true, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Class registration

namespace
{
Animator& AsAnimator(Object* receiver)
{
    return *static_cast<Animator*>(receiver);
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    AsAnimator(receiver).OnTransformChanged(data.GetInt());
}

void HandleModification(Object* receiver, int32_t, MessageData&)
{
    AsAnimator(receiver).ClearBindings();
}

void HandleAddedComponent(Object* receiver, int32_t, MessageData& data)
{
    Object* component = data.GetPointer<Object>();
    if (component && component->IsDerivedFrom(ClassID_Renderer))
        AsAnimator(receiver).InitializeVisibilityCulling();
}

void RegisterAnimatorClass()
{
    RegisterObjectClass<Animator>();
    RegisterObjectTransfers<Animator>();
}
} // namespace

void Animator::InitializeClass()
{
    RegisterMessageCallback(ClassID_Animator, kOnTransformChanged, &HandleTransformChanged, kIntArgument);
    RegisterMessageCallback(ClassID_Animator, kOnDidModifyAnimatorController, &HandleModification,
                            kNoArgument);
    RegisterMessageCallback(ClassID_Animator, kOnDidModifyMotion, &HandleModification, kNoArgument);
    RegisterMessageCallback(ClassID_Animator, kOnDidModifyAvatar, &HandleModification, kNoArgument);
    RegisterMessageCallback(ClassID_Animator, kOnDidAddComponent, &HandleAddedComponent, ClassID_Component);
    CreateAnimatorManager();
    CreateGaitrixAnimation();
    RegisterControllerConstantRenames();
    RegisterAvatarConstantRenames();
    BuildNameIDTable();
    BuildCurveBindingNames();
    InstallAnimatorScriptInterface();
}

void Animator::CleanupClass()
{
    RemoveAnimatorScriptInterface();
    DestroyAnimatorManager();
    DestroyGaitrixAnimation();
}

void RegisterClass_Animator()
{
    RegisterClassCallbacks(ClassID_Animator, &RegisterAnimatorClass, &Animator::InitializeClass, nullptr,
                           &Animator::CleanupClass);
}
