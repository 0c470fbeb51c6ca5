#pragma once
// PhysicsMaterial2D: the surface of 2D colliders. A collider copies friction and bounciness
// into each fixture when it builds it, so a change reaches a collider only when it rebuilds.
#include "Runtime/Core/Objects/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
    VANTU_OBJECT_CLASS(PhysicsMaterial2D, NamedObject)
  public:
    explicit PhysicsMaterial2D(MemoryLabel label) : NamedObject(label) {}

    void Reset() override;
    void CheckConsistency() override;

    float GetFriction() const { return m_Friction; }
    // The fixture's restitution.
    float GetBounciness() const { return m_Bounciness; }
    void SetFriction(float friction) { m_Friction = friction; }
    void SetBounciness(float bounciness) { m_Bounciness = bounciness; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Friction, "friction", 2048);
        transfer.Transfer(m_Bounciness, "bounciness", 2048);
    }

  private:
    float m_Friction = 0.4f;
    float m_Bounciness = 0.0f;
};

void RegisterClass_PhysicsMaterial2D();
