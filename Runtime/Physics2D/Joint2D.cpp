/*
 * Manages when a 2D joint component's Box2D joint is made and destroyed. Every rebuild runs
 * through RecreateJoint, which destroys the old joint and calls the concrete kind's CreateJoint;
 * that fills a definition and hands it to FinalizeCreateJoint, which adds the bodies and stores
 * the result in m_Joint. The world's joint points back to its component through its user data,
 * which is how ForEachJoint2D gets from a body to its components.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
bool IsActive(const Vantu::Component* component)
{
    GameObject* gameObject = component ? component->GetGameObject() : nullptr;
    return gameObject && gameObject->IsActiveInHierarchy();
}

// The lookup matches the exact class ID, which is what makes the static_cast valid.
Rigidbody2D* OwnRigidbody(const Vantu::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject
               ? static_cast<Rigidbody2D*>(gameObject->QueryComponentByExactClassID(ClassID_Rigidbody2D))
               : nullptr;
}

void WarnOnObject(const std::string& message, int32_t instanceID)
{
    ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeWarning, instanceID, 0);
}

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

void ForEachJoint2D(b2Body* body, void (*callback)(Joint2D& joint))
{
    if (!body)
        return;
    // The components are gathered first because a callback that rebuilds its joint frees the edge
    // the walk would be standing on. The callback must not delete a component still waiting in
    // this list.
    dynamic_array<Joint2D*> joints(kMemTempAlloc);
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next)
        if (Joint2D* joint = reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer))
            joints.push_back(joint);
    for (Joint2D* joint : joints)
        callback(*joint);
}

Joint2D::~Joint2D()
{
    // The derived parts are already gone here, so no override can run; the qualified name makes
    // that plain.
    Joint2D::DestroyJoint(false);
}

void Joint2D::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (awakeMode == kAwakeCreatedFromCode)
        RecreateJoint();
}

void Joint2D::Reset()
{
    Super::Reset();
    DestroyJoint(false);
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

void Joint2D::DeactivateComponent(int32_t deactivationMode)
{
    DestroyJoint(false);
    // The base version is named explicitly: the virtual Deactivate leads back to this method.
    Super::Deactivate(deactivationMode);
}

void Joint2D::RecreateJoint()
{
    // True lets the hinge and slider carry their reference angle over. If the bodies started
    // aligned and have since turned 0.5 rad, the reference stays 0 and the limits keep their
    // place; a fresh one would be 0.5. With no joint to read, they drop the stored angle instead.
    DestroyJoint(true);
    if (GetEnabled() && IsActive(this))
        CreateJoint();
}

void Joint2D::DestroyJoint(bool)
{
    if (!m_Joint)
        return;
    // Without a world only the pointer is cleared.
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

void Joint2D::SetConnectedBody(Rigidbody2D* rigidbody)
{
    m_ConnectedRigidBody = PPtr<Rigidbody2D>(rigidbody);
    RecreateJoint();
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    RecreateJoint();
}

b2Body* Joint2D::GetBodyA()
{
    Rigidbody2D* rigidbody = OwnRigidbody(*this);
    return rigidbody ? rigidbody->CreateBody() : nullptr;
}

b2Body* Joint2D::GetBodyB()
{
    if (Rigidbody2D* connected = m_ConnectedRigidBody)
        return connected->CreateBody();
    return GetPhysics2DGroundBody();
}

// A missing connected body passes, since the ground body stands in for it. The enabled state is
// checked in RecreateJoint, not here.
bool Joint2D::CanCreate()
{
    if (!IsActive(this))
        return false;
    Rigidbody2D* connected = m_ConnectedRigidBody;
    return !connected || IsActive(connected);
}

// Expects the previous joint to be destroyed already, as m_Joint is simply overwritten. On each
// early return it stays as it was.
void Joint2D::FinalizeCreateJoint(b2JointDef& definition)
{
    b2World* world = GetPhysics2DWorld();
    if (!IsActive(this) || !world)
        return;
    b2Body* a = GetBodyA();
    b2Body* b = GetBodyB();
    if (!a)
    {
        // Nothing would move: the joint's own end is the rigidbody on its game object.
        WarnOnObject(FormatString("Cannot create 2D joint on '%s' as it has no Rigidbody2D.\n",
                                  GetGameObject()->GetName()),
                     GetInstanceID());
        return;
    }
    // Happens when the connected rigidbody is the joint's own; Box2D asserts that the two bodies
    // differ.
    if (a == b)
    {
        WarnOnObject(FormatString("Cannot create 2D joint on '%s' as it connects to itself.\n",
                                  GetGameObject()->GetName()),
                     GetInstanceID());
        return;
    }
    definition.bodyA = a;
    definition.bodyB = b;
    definition.collideConnected = m_CollideConnected;
    // The component must outlive the joint because of this raw pointer; the destructor sees to it.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = world->CreateJoint(&definition);
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f();
    m_ConnectedAnchor = Vector2f();
}

// One bad coordinate resets the whole anchor: (NaN, 3) becomes (0, 0), not (0, 3).
void AnchoredJoint2D::RepairAnchors()
{
    if (!IsFinite(m_Anchor))
        m_Anchor = Vector2f();
    if (!IsFinite(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f();
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    RepairAnchors();
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = IsFinite(anchor) ? anchor : Vector2f();
    // With no joint the value is only stored, and the next creation reads it.
    if (m_Joint)
        RecreateJoint();
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = IsFinite(anchor) ? anchor : Vector2f();
    if (m_Joint)
        RecreateJoint();
}

// Box2D bodies carry no scale, so it is multiplied in here: anchor (0.5, 1) under scale (2, 3)
// gives (1, 3). The game object must exist, which CanCreate has checked for the joints that call
// this.
void AnchoredJoint2D::GetLocalAnchors(b2Vec2& anchorA, b2Vec2& anchorB)
{
    const Vector3f s = GetGameObject()->GetTransform()->GetLossyScale();
    anchorA.Set(m_Anchor.x * s.x, m_Anchor.y * s.y);
    Vector3f t(1, 1, 1);
    if (Rigidbody2D* connected = GetConnectedBody())
        if (GameObject* gameObject = connected->GetGameObject())
            t = gameObject->GetTransform()->GetLossyScale();
    anchorB.Set(m_ConnectedAnchor.x * t.x, m_ConnectedAnchor.y * t.y);
}

namespace
{
void RegisterJoint2DClass()
{
    RegisterObjectClass<Joint2D>();
    RegisterObjectTransfers<Joint2D>();
}

void RegisterAnchoredJoint2DClass()
{
    RegisterObjectClass<AnchoredJoint2D>();
    RegisterObjectTransfers<AnchoredJoint2D>();
}
} // namespace

void RegisterClass_Joint2D()
{
    RegisterClassCallbacks(ClassID_Joint2D, &RegisterJoint2DClass, nullptr, nullptr, nullptr);
}

void RegisterClass_AnchoredJoint2D()
{
    RegisterClassCallbacks(ClassID_AnchoredJoint2D, &RegisterAnchoredJoint2DClass, nullptr, nullptr, nullptr);
}
