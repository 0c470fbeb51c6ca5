/*
 * Supplies a circle to the fixture handling in Collider2D: CreateShapes is the hook the base calls
 * on every build, and the radius and center stored here are its input.
 */
#pragma once
// CircleCollider2D: a circle whose radius follows the larger absolute scale of its transform.
#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    VANTU_OBJECT_CLASS(CircleCollider2D, Collider2D)
  public:
    explicit CircleCollider2D(MemoryLabel label) : Collider2D(label) {}

    void Reset() override;
    void ResetToBounds() override;
    void CheckConsistency() override;
    void CreateShapes(Rigidbody2D* ignore) override;

    float GetRadius() const { return m_Radius; }
    const Vector2f& GetCenter() const { return m_Center; }
    // Clamped to [0.0001, 1000000]; a change rebuilds keeping contacts.
    void SetRadius(float radius);
    void SetCenter(const Vector2f& center);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        // The base transfer has already run at this point. A remap pass deals only with object
        // references, and the radius and center hold none, so it can stop here.
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Center, "m_Center", 0x200000);
    }

  private:
    float m_Radius = 0.5f;
    Vector2f m_Center;
};

void RegisterClass_CircleCollider2D();
