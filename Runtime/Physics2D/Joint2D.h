#pragma once
// The bases of the 2D joints. A joint connects the body of the Rigidbody2D on its own game
// object (body A) with another rigidbody's body or, without one, the world's ground body. The
// bases own the Box2D joint: created while the component is enabled and active, destroyed when
// it stops being so or when either body goes, re-created on every parameter change. The
// concrete joints only fill their kind's definition. Main thread only.
#include <box2d/b2_joint.h>

#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

class b2Body;

class Joint2D : public Behaviour
{
    VANTU_OBJECT_CLASS(Joint2D, Behaviour)
  public:
    explicit Joint2D(MemoryLabel label) : Behaviour(label) {}
    ~Joint2D() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    // The core's hooks under the names the joints give them: the named operations do the work.
    void Deactivate(int32_t deactivationMode) override { DeactivateComponent(deactivationMode); }
    void JoinUpdateLists() override { AddToManager(); }
    void LeaveUpdateLists() override { RemoveFromManager(); }
    void DeactivateComponent(int32_t deactivationMode);
    // The behaviour became enabled and active: the joint is made.
    void AddToManager() { RecreateJoint(); }
    // It stopped being enabled and active: the joint goes.
    void RemoveFromManager() { DestroyJoint(false); }

    // Builds this kind's definition and creates the joint through FinalizeCreateJoint.
    virtual void CreateJoint() = 0;
    // Destroys the joint (keeping the hinge's and slider's reference angle when asked) and
    // creates it again while the component is enabled and active.
    virtual void RecreateJoint();
    virtual void DestroyJoint(bool keepReferenceAngle);
    // The world took the joint with it (the module went away).
    void ForgetJoint() { m_Joint = nullptr; }

    b2Joint* GetJoint() const { return m_Joint; }
    Rigidbody2D* GetConnectedBody() const { return m_ConnectedRigidBody; }
    void SetConnectedBody(Rigidbody2D* rigidbody);
    bool GetCollideConnected() const { return m_CollideConnected; }
    void SetCollideConnected(bool collide);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The body of the rigidbody on this game object, or null.
    b2Body* GetBodyA();
    // The connected rigidbody's body, else the ground body.
    b2Body* GetBodyB();
    // Completes the definition with the bodies and creates the joint; refuses a joint that
    // connects a body to itself, with a warning.
    void FinalizeCreateJoint(b2JointDef& definition);

    // The data model: the stored fields, then the joint in the world.
    bool m_CollideConnected = false;
    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    b2Joint* m_Joint = nullptr;

  protected:
    // The two ends are active; false when nothing may be created.
    bool CanCreate();
};

class AnchoredJoint2D : public Joint2D
{
    VANTU_OBJECT_CLASS(AnchoredJoint2D, Joint2D)
  public:
    explicit AnchoredJoint2D(MemoryLabel label) : Joint2D(label) {}

    void Reset() override;
    void CheckConsistency() override;

    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    // A non-finite anchor is stored as (0, 0), as the consistency check repairs a stored one:
    // it would reach the world as a NaN joint frame.
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Anchor, "m_Anchor", 0x200000);
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x200000);
    }

  protected:
    // The anchors scaled by the lossy scales of the joint's and the connected body's transforms
    // (the connected anchor is a world point on the ground body and stays as it is).
    void GetLocalAnchors(b2Vec2& anchorA, b2Vec2& anchorB);
    void RepairAnchors();

  public:
    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};

template <class TransferFunction> void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (!transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_CollideConnected, "m_CollideConnected");
        transfer.Align();
    }
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

// Every joint attached to the body, with the callback; the body's own joint list may change
// while the callback runs.
void ForEachJoint2D(b2Body* body, void (*callback)(Joint2D& joint));

void RegisterClass_Joint2D();
void RegisterClass_AnchoredJoint2D();
