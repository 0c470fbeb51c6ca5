#pragma once
// BoxCollider2D: an axis-aligned box in the collider's local space, built in the frame of the
// body it attaches to. A size below 0.0001 is raised to it, so the world never gets a
// degenerate box.
#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    VANTU_OBJECT_CLASS(BoxCollider2D, Collider2D)
  public:
    explicit BoxCollider2D(MemoryLabel label) : Collider2D(label) {}

    void Reset() override;
    void ResetToBounds() override;
    void CheckConsistency() override;
    void CreateShapes(Rigidbody2D* ignore) override;

    const Vector2f& GetSize() const { return m_Size; }
    const Vector2f& GetCenter() const { return m_Center; }
    // The same value again rebuilds nothing; a change rebuilds keeping contacts.
    void SetSize(const Vector2f& size);
    void SetCenter(const Vector2f& center);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Size, "m_Size", 0x200000);
        transfer.Transfer(m_Center, "m_Center", 0x200000);
    }

  private:
    Vector2f m_Size{1.0f, 1.0f};
    Vector2f m_Center;
};

void RegisterClass_BoxCollider2D();
