/*
 * Keeps a kit joint in step with the component's fields through a descriptor that is read back
 * from the live joint, changed and loaded again. A full apply starts in the concrete class, which
 * fills its own fields and then calls FinishApplySettings; that fills the common part and either
 * updates the live joint or creates one. Setters for anchors and axis store the field first and
 * then ask ApplyFrames to rewrite just the affected frames. The shared state is m_NxJoint: filling
 * the common part may release it, so it has to be tested again afterwards.
 */
#include "Runtime/Physics/Joint.h"

#include <cfloat>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace Vantu
{
namespace
{
JointLocalBoundsFunction g_LocalBounds = nullptr;

// Looked up on each call rather than cached, so a body added or removed since the last apply is
// noticed. Null when there is no game object or it has no Rigidbody.
Rigidbody* OwnBodyOf(Joint& joint)
{
    GameObject* gameObject = joint.GetGameObject();
    return gameObject ? static_cast<Rigidbody*>(gameObject->QueryComponentDerivedFrom(ClassID_Rigidbody))
                      : nullptr;
}

// The connected body when it counts: it exists and its game object is active.
Rigidbody* LiveConnectedBody(PPtr<Rigidbody> connected)
{
    Rigidbody* body = connected;
    GameObject* gameObject = body ? body->GetGameObject() : nullptr;
    return gameObject && gameObject->IsActiveInHierarchy() ? body : nullptr;
}
} // namespace

void SetJointLocalBoundsFunction(JointLocalBoundsFunction function)
{
    g_LocalBounds = function;
}

Joint::~Joint()
{
    ReleaseNxJoint();
}

// Applies on an active object only. On an inactive one it drops the joint, so a kit joint does not
// outlive the active state.
void Joint::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObject();
    if (gameObject && gameObject->IsActiveInHierarchy())
        ApplySettings();
    else
        ReleaseNxJoint();
}

// A body cannot be joined to itself, so such a reference is cleared, which leaves the joint tied
// to the world instead.
void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    Rigidbody* own = OwnBodyOf(*this);
    if (own && static_cast<Rigidbody*>(m_ConnectedBody) == own)
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0, 0, 0);
    Vector3f center, extents;
    // Puts the anchor at the top of the bounds, on the object's own vertical axis. With center.y
    // 0.5 and extents.y 1 it becomes (0, 1.5, 0); center.x and center.z are not used.
    if (GameObject* gameObject = GetGameObject())
        if (g_LocalBounds && g_LocalBounds(*gameObject, center, extents))
            m_Anchor = Vector3f(0, center.y + extents.y, 0);
    m_ConnectedAnchor = Vector3f(0, 0, 0);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
}

void Joint::Deactivate(int32_t)
{
    ReleaseNxJoint();
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    ApplyFrames(kFrameAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplyFrames(kFrameAnchors);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    ApplyFrames(kFrameAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    ApplyFrames(kFrameAll);
}

// The normal is made perpendicular to the axis from the anchor's direction. Axis (1, 0, 0) and
// anchor (0, 2, 0) have the cross product (0, 0, 2), so the normal is (0, 0, 1). A zero anchor, or
// one parallel to the axis, gives a zero product and leaves the choice of normal to
// OrthoNormalize.
void Joint::CalculateGlobalJointFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal)
{
    // The threshold is on the squared length, so an axis shorter than about 0.003 is replaced by
    // x; normalizing it would give no usable direction.
    Vector3f localAxis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
    Vector3f localNormal = Cross(localAxis, m_Anchor);
    OrthoNormalize(&localAxis, &localNormal);
    Transform* transform = GetComponentTransform(*this);
    if (!transform)
    {
        anchor = m_Anchor;
        axis = localAxis;
        normal = localNormal;
        return;
    }
    anchor = transform->TransformPoint(m_Anchor);
    axis = transform->TransformDirection(localAxis);
    normal = transform->TransformDirection(localNormal);
}

// Returns a world position in every case, but in automatic mode also overwrites m_ConnectedAnchor.
// With the own anchor at world (5, 1, 0) and an unrotated, unscaled connected body at (2, 0, 0),
// it stores (3, 1, 0) and returns (5, 1, 0). Without a connected body the stored anchor is itself
// a world position.
Vector3f Joint::GetConnectedAnchorInWorld()
{
    Rigidbody* connected = m_ConnectedBody;
    Transform* connectedTransform = connected ? GetComponentTransform(*connected) : nullptr;
    if (m_AutoConfigureConnectedAnchor)
    {
        Transform* own = GetComponentTransform(*this);
        Vector3f worldAnchor = own ? own->TransformPoint(m_Anchor) : m_Anchor;
        if (!connectedTransform)
        {
            m_ConnectedAnchor = worldAnchor;
            return worldAnchor;
        }
        m_ConnectedAnchor = connectedTransform->InverseTransformPoint(worldAnchor);
    }
    return connectedTransform ? connectedTransform->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::ComputeJointFrames(Kit::JointDesc& desc, int flags, int ownSlot)
{
    const int otherSlot = 1 - ownSlot;
    Vector3f anchor, axis, normal;
    CalculateGlobalJointFrame(anchor, axis, normal);
    // Called even when only the axes are wanted, so an automatic connected anchor is refreshed by
    // any frame update.
    const Vector3f connectedAnchor = GetConnectedAnchorInWorld();
    if (Transform* own = GetComponentTransform(*this))
    {
        // The position is already subtracted, so what remains is an offset and is turned as a
        // direction; InverseTransformPoint would subtract the position a second time.
        if (flags & kFrameAnchors)
            desc.localAnchor[ownSlot] = ToKit(own->InverseTransformDirection(anchor - own->GetPosition()));
        if (flags & kFrameAxes)
        {
            desc.localNormal[ownSlot] = ToKit(own->InverseTransformDirection(normal));
            desc.localAxis[ownSlot] = ToKit(own->InverseTransformDirection(axis));
        }
    }
    // A connected body whose game object is inactive leaves the world in its slot: that slot's
    // frame is then written in world space, not in the body's local space.
    Rigidbody* connected = LiveConnectedBody(m_ConnectedBody);
    Transform* connectedTransform = connected ? GetComponentTransform(*connected) : nullptr;
    if (connectedTransform)
    {
        if (flags & kFrameAnchors)
            desc.localAnchor[otherSlot] = ToKit(connectedTransform->InverseTransformDirection(
                connectedAnchor - connectedTransform->GetPosition()));
        if (flags & kFrameAxes)
        {
            desc.localAxis[otherSlot] = ToKit(connectedTransform->InverseTransformDirection(axis));
            desc.localNormal[otherSlot] = ToKit(connectedTransform->InverseTransformDirection(normal));
        }
    }
    else
    {
        if (flags & kFrameAnchors)
            desc.localAnchor[otherSlot] = ToKit(connectedAnchor);
        if (flags & kFrameAxes)
        {
            desc.localAxis[otherSlot] = ToKit(axis);
            desc.localNormal[otherSlot] = ToKit(normal);
        }
    }
}

// Makes sure both bodies have actors at their current poses, then compares these with the actors
// in the descriptor. A joint tied to other actors is released here, and the caller creates a new
// one from the same descriptor.
void Joint::FillCommonJointDesc(Kit::JointDesc& desc, int ownSlot)
{
    const int otherSlot = 1 - ownSlot;
    // Positive infinity, the default limit, means unbreakable and is passed as FLT_MAX, so the kit
    // gets a finite number.
    desc.maxForce = std::isinf(m_BreakForce) && m_BreakForce > 0 ? FLT_MAX : m_BreakForce;
    desc.maxTorque = std::isinf(m_BreakTorque) && m_BreakTorque > 0 ? FLT_MAX : m_BreakTorque;
    // Leads from the kit joint back to this component.
    desc.userData = this;
    desc.jointFlags = m_EnableCollision ? (desc.jointFlags | Kit::kJointCollisionEnabled)
                                        : (desc.jointFlags & ~uint32_t(Kit::kJointCollisionEnabled));

    bool changed = false;
    Kit::Actor* ownActor = nullptr;
    if (Rigidbody* own = OwnBodyOf(*this))
    {
        own->CreateOrMoveActor(true);
        own->SetPoseFromTransform();
        ownActor = own->GetActor();
    }
    if (desc.actor[ownSlot] != ownActor)
    {
        desc.actor[ownSlot] = ownActor;
        changed = true;
    }
    Kit::Actor* connectedActor = nullptr;
    if (Rigidbody* connected = LiveConnectedBody(m_ConnectedBody))
    {
        connected->CreateOrMoveActor(true);
        connected->SetPoseFromTransform();
        connectedActor = connected->GetActor();
    }
    if (desc.actor[otherSlot] != connectedActor)
    {
        desc.actor[otherSlot] = connectedActor;
        ReleaseNxJoint();
    }
    else if (changed)
    {
        ReleaseNxJoint();
    }
    // An intact joint keeps the frames that were read back from it. Computing them again here
    // would take the bodies' present poses as the rest pose, and a joint under strain would lose
    // its original alignment.
    if (!m_FramesComputed || !m_NxJoint)
    {
        ComputeJointFrames(desc, kFrameAll, ownSlot);
        m_FramesComputed = true;
    }
}

void Joint::ReleaseNxJoint()
{
    if (!m_NxJoint)
        return;
    if (Kit::Scene* scene = GetDynamicsScene())
        Kit::ReleaseJoint(*scene, m_NxJoint);
    // Cleared even when there is no scene to release it from, so a second call does nothing.
    m_NxJoint = nullptr;
}

// Must run before the concrete class writes its fields, since it overwrites the descriptor. If the
// joint is absent or no longer simulating, the descriptor keeps what the caller put in it.
void Joint::ReadBackLiveJoint(Kit::JointDesc& desc)
{
    if (m_NxJoint && Kit::GetJointState(*m_NxJoint) == Kit::kJointSimulating)
        Kit::SaveToDesc(*m_NxJoint, desc);
}

bool Joint::CanMakeKitJoint()
{
    return GetDynamicsScene() && OwnBodyOf(*this);
}

void Joint::CreateKitJoint(Kit::JointDesc& desc)
{
    Kit::Scene* scene = GetDynamicsScene();
    if (!scene)
        return;
    m_NxJoint = Kit::CreateJoint(*scene, desc);
}

void Joint::FinishApplySettings(Kit::JointDesc& desc)
{
    if (!CanMakeKitJoint())
    {
        ReleaseNxJoint();
        return;
    }
    // Comes before the test of m_NxJoint because it may release the joint, which turns an update
    // into a creation.
    FillCommonJointDesc(desc, 0);
    if (m_NxJoint)
        Kit::LoadFromDesc(*m_NxJoint, desc);
    else
        CreateKitJoint(desc);
}

bool Joint::IsLive()
{
    GameObject* gameObject = GetGameObject();
    return gameObject && gameObject->IsActiveInHierarchy() && m_NxJoint;
}

// The frames not named in flags keep their read-back values. Without a live joint nothing happens,
// and the field stored by the setter waits for the next ApplySettings. The descriptor must be of
// the joint's own kind.
void Joint::ApplyFramesWith(Kit::JointDesc& desc, int flags, void (*adjust)(Kit::JointDesc&), int ownSlot)
{
    if (!IsLive() || !Kit::SaveToDesc(*m_NxJoint, desc))
        return;
    ComputeJointFrames(desc, flags, ownSlot);
    if (adjust)
        adjust(desc);
    Kit::LoadFromDesc(*m_NxJoint, desc);
}

void Joint::SetEnableCollisionWith(Kit::JointDesc& desc, bool enable, void (*adjust)(Kit::JointDesc&))
{
    if (m_NxJoint && Kit::SaveToDesc(*m_NxJoint, desc))
    {
        desc.jointFlags = enable ? (desc.jointFlags | Kit::kJointCollisionEnabled)
                                 : (desc.jointFlags & ~uint32_t(Kit::kJointCollisionEnabled));
        if (adjust)
            adjust(desc);
        Kit::LoadFromDesc(*m_NxJoint, desc);
    }
    // Stored whether or not a joint exists, so that FillCommonJointDesc applies it on the next
    // full apply.
    m_EnableCollision = enable;
}

namespace
{
void RegisterJointClass()
{
    RegisterObjectClass<Joint>();
    RegisterObjectTransfers<Joint>();
}
} // namespace
} // namespace Vantu

void RegisterClass_Joint()
{
    RegisterClassCallbacks(ClassID_Joint, &Vantu::RegisterJointClass, nullptr, nullptr, nullptr);
}
