#include "Runtime/Physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/ManagedCollision.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

uint32_t ControllerHitReport::OnShapeHit(const Kit::ControllerHit& hit)
{
    CharacterController* controller = static_cast<CharacterController*>(Kit::GetUserData(*hit.controller));
    Vantu::GameObject* gameObject = controller ? controller->GetGameObject() : nullptr;
    if (!gameObject || !gameObject->WillHandleMessage(kOnControllerColliderHit))
        return 0;
    ControllerHit record;
    record.collider = static_cast<Collider*>(Kit::GetUserData(*hit.shape));
    record.point = Vector3f(float(hit.worldPosition[0]), float(hit.worldPosition[1]), float(hit.worldPosition[2]));
    record.normal = FromKit(hit.worldNormal);
    record.direction = FromKit(hit.direction);
    record.length = hit.length;
    hits.push_back(record);
    return 0;
}

// Controllers meeting each other send no message.
uint32_t ControllerHitReport::OnControllerHit(const Kit::ControllerPairHit&)
{
    return 0;
}

namespace
{
// The kit controller's interaction and climbing modes every capsule is made with.
constexpr uint32_t kControllerInteractionMode = 2;
constexpr uint32_t kControllerClimbingMode = 1;

ControllerHitReport g_ControllerHitReport;

// The holder of the kit's controller manager and the allocator handed to it.
struct ControllerManagerHolder
{
    ControllerManagerAllocator allocator;
    Kit::CharacterControllerManager* manager = nullptr;
};
ControllerManagerHolder g_ControllerManager;
} // namespace

void* ControllerManagerAllocator::Allocate(size_t size, const char*, const char*, int)
{
    return std::malloc(size);
}

void* ControllerManagerAllocator::Reallocate(void* block, size_t size)
{
    return std::realloc(block, size);
}

void ControllerManagerAllocator::Free(void* block)
{
    std::free(block);
}

void CreateControllerManager()
{
    if (!g_ControllerManager.manager)
        g_ControllerManager.manager = Kit::CreateCharacterControllerManager(g_ControllerManager.allocator);
}

void DestroyControllerManager()
{
    Kit::ReleaseCharacterControllerManager(g_ControllerManager.manager);
    g_ControllerManager.manager = nullptr;
}

Kit::CharacterControllerManager* GetControllerManager()
{
    return g_ControllerManager.manager;
}

CharacterController::~CharacterController()
{
    CharacterController::ReleaseShape();
}

// The capsule stands around the transform's origin (its centre is left alone) and reaches the
// far side of the bounds.
void CharacterController::ResetToBounds()
{
    Vector3f center, extents;
    if (GetColliderLocalBounds(*this, center, extents))
    {
        SetRadius(std::max(center.x + extents.x, center.z + extents.z));
        SetHeight(2.0f * (center.y + extents.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::Reset()
{
    Super::Reset();
    m_Height = 2;
    m_Radius = 0.3f;
    m_SlopeLimit = 45;
    m_StepOffset = 0.3f;
    m_SkinWidth = 0.08f;
    m_MinMoveDistance = 0;
    m_Center = Vector3f::zero;
}

void CharacterController::AwakeAfterLoad(int32_t awakeMode)
{
    if (IsLive())
        CreateShape(nullptr);
    Super::AwakeAfterLoad(awakeMode);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    m_IsTrigger = false;
}

Vector3f CharacterController::WorldCenter()
{
    Transform* transform = GetComponentTransform(*this);
    return transform ? transform->TransformPoint(m_Center) : m_Center;
}

float CharacterController::GetGlobalRadius()
{
    Transform* transform = GetComponentTransform(*this);
    Vector3f s = transform ? transform->GetLossyScale() : Vector3f::one;
    return std::max(kMinimumKitSize, m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)));
}

float CharacterController::GetGlobalHeight()
{
    Transform* transform = GetComponentTransform(*this);
    Vector3f s = transform ? transform->GetLossyScale() : Vector3f::one;
    float total = std::max(kMinimumKitSize, std::fabs(m_Height * s.y));
    return std::max(kMinimumKitSize, total - 2 * m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)));
}

AABB CharacterController::GetBounds()
{
    if (!m_Controller)
        return Super::GetBounds();
    float r = GetGlobalRadius(), h = GetGlobalHeight();
    return AABB(WorldCenter(), Vector3f(r, h / 2 + r, r));
}

void CharacterController::CreateShape(Rigidbody*)
{
    Kit::Scene* scene = GetDynamicsScene();
    Kit::CharacterControllerManager* manager = GetControllerManager();
    Vantu::GameObject* gameObject = GetGameObject();
    if (!scene || !manager || !gameObject)
        return;
    ReleaseShape();
    Kit::ControllerDesc desc;
    Vector3f center = WorldCenter();
    // A NaN or infinite centre would place the kit's capsule nowhere and reach every sweep and
    // pose taken from it: no controller, and the invalid-parameter message.
    if (!IsFiniteVector(center))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    desc.position[0] = center.x;
    desc.position[1] = center.y;
    desc.position[2] = center.z;
    desc.upDirection = Kit::kControllerUpY;
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit * 2 * 3.1415927f / 360));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.radius = GetGlobalRadius();
    desc.height = GetGlobalHeight();
    desc.userData = this;
    desc.callback = &g_ControllerHitReport;
    desc.interactionMode = kControllerInteractionMode;
    desc.climbingMode = kControllerClimbingMode;
    m_Controller = Kit::CreateController(*manager, *scene, desc);
    if (!m_Controller)
    {
        // The kit refuses a negative skin width or step offset: no controller rather than a
        // clamped one that would move differently from what the values say.
        ErrorStringObject(
            "The character controller could not be created: its skin width and step offset must not "
            "be negative.",
            GetInstanceID());
        return;
    }
    Kit::Actor& actor = Kit::GetControllerActor(*m_Controller);
    m_Shape = Kit::GetShape(actor, 0);
    Kit::SetUserData(*m_Shape, this);
    Kit::SetGroup(*m_Shape, int(gameObject->GetLayer()));
    Kit::SetCollisionEnabled(*m_Controller, m_CollisionEnabled);
}

void CharacterController::ReleaseShape()
{
    if (!m_Controller)
        return;
    // The manager went first only when the kit was shut down, and took its controllers along.
    if (Kit::CharacterControllerManager* manager = GetControllerManager())
        Kit::ReleaseController(*manager, m_Controller);
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::ScaleChanged()
{
    if (m_Controller)
        Kit::SetControllerSize(*m_Controller, GetGlobalRadius(), GetGlobalHeight());
}

void CharacterController::TransformChanged(uint32_t changeFlags)
{
    if (!m_Controller)
        return;
    if (changeFlags & Transform::kScaleChanged)
        ScaleChanged();
    if (changeFlags & Transform::kPositionChanged)
    {
        Vector3f center = WorldCenter();
        // A NaN or infinite centre would reach the kit controller: it stays where it was.
        if (!IsFiniteVector(center))
        {
            ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
            return;
        }
        const double position[3] = {center.x, center.y, center.z};
        Kit::SetPosition(*m_Controller, position);
        m_FallSpeed = 0;
    }
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

bool CharacterController::SendHitMessages(Vantu::GameObject* gameObject)
{
    std::vector<ControllerHit> hits;
    hits.swap(g_ControllerHitReport.hits);
    if (hits.empty() || !gameObject)
        return true;
    // A handler may disable the controller or deactivate its game object, but destroy nothing
    // at once while the list is sent.
    const bool previous = IsDestroyImmediateDisallowed();
    SetDisallowDestroyImmediate(true);
    for (const ControllerHit& hit : hits)
    {
        MessageData data;
        data.type = kScriptObjectArgument;
        data.scriptArgument = ToScriptingObject(
            NewControllerColliderHit(*this, hit.collider, hit.point, hit.normal, hit.direction, hit.length));
        gameObject->SendMessageToComponents(kOnControllerColliderHit, data);
        if (!m_Controller)
        {
            SetDisallowDestroyImmediate(previous);
            return false;
        }
    }
    SetDisallowDestroyImmediate(previous);
    return true;
}

uint32_t CharacterController::Move(const Vector3f& motion)
{
    if (!m_Controller)
        return 0;
    // A NaN or infinite motion would reach the kit controller and then the transform: no move.
    if (!IsFiniteVector(motion))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return 0;
    }
    double before[3];
    Kit::GetPosition(*m_Controller, before);
    Kit::InvalidateCache(*m_Controller);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Vantu::GameObject* gameObject = GetGameObject();
    uint32_t mask =
        manager && gameObject ? manager->GetLayerCollisionMask(int(gameObject->GetLayer())) : 0xFFFFFFFFu;
    // Sharpness 1: the kit does not smooth the height over steps; no group filters.
    uint32_t flags = Kit::Move(*m_Controller, ToKit(motion), mask, m_MinMoveDistance, 1.0f, nullptr);
    if (!SendHitMessages(gameObject))
        return flags;
    m_CollisionFlags = flags;
    if ((flags & Kit::kCollisionDown) && m_FallSpeed < 0)
        m_FallSpeed = 0;
    double after[3];
    Kit::GetPosition(*m_Controller, after);
    TimeManager* time = GetTimeManager();
    const float inverseDelta = time ? time->GetInverseDeltaTime() : 1;
    m_Velocity =
        Vector3f(float(after[0] - before[0]), float(after[1] - before[1]), float(after[2] - before[2])) *
        inverseDelta;
    if (Transform* transform = GetComponentTransform(*this))
    {
        // The controller already stands where the transform goes, so no character controller
        // hears of this write: not this one, nor one on a child carried along, which keeps its
        // own kit position and fall speed.
        MessageHandler* handler = GetMessageHandlerPtr();
        const bool wasEnabled =
            handler && handler->HasMessageCallback(ClassID_CharacterController, kOnTransformChanged.messageID);
        if (handler)
            handler->SetMessageCallbackEnabled(ClassID_CharacterController, kOnTransformChanged.messageID, false);
        transform->MoveLocalPointTo(Vector3f(float(after[0]), float(after[1]), float(after[2])), m_Center);
        // Set again as it was: a caller that had silenced the class keeps it silenced.
        if (handler)
            handler->SetMessageCallbackEnabled(ClassID_CharacterController, kOnTransformChanged.messageID,
                                               wasEnabled);
    }
    return flags;
}

void CharacterController::ApplyBuiltinRootMotion(RootMotionRecord& motion)
{
    if (!GetEnabled())
        return;
    TimeManager* time = GetTimeManager();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const float dt = time ? time->GetDeltaTime() : 0;
    if (manager)
        m_FallSpeed += manager->GetGravity().y * dt;
    const float w = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    Vector3f move = motion.deltaPosition;
    move.y = dt * m_FallSpeed * w + motion.deltaPosition.y * (1 - w);
    Move(move);
    // A rotation with NaN or infinity is not set: it would reach the transform and every pose
    // computed from it.
    if (Transform* transform = GetComponentTransform(*this))
        if (IsFiniteRotation(motion.rotation))
            transform->SetRotation(motion.rotation);
    motion.handled = 1;
}

void CharacterController::OnAnimatorMove(Object* receiver, int32_t, MessageData& data)
{
    if (RootMotionRecord* motion = data.GetPointer<RootMotionRecord>())
        static_cast<CharacterController*>(receiver)->ApplyBuiltinRootMotion(*motion);
}

namespace
{
void RegisterCharacterControllerClass()
{
    RegisterObjectClass<CharacterController>();
    RegisterObjectTransfers<CharacterController>();
}
} // namespace

void RegisterClass_CharacterController()
{
    RegisterClassCallbacks(ClassID_CharacterController, &RegisterCharacterControllerClass, nullptr, nullptr,
                           nullptr);
}
