#pragma once
// EdgeCollider2D: an open chain of line segments, solid from both sides.
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    VANTU_OBJECT_CLASS(EdgeCollider2D, Collider2D)
  public:
    explicit EdgeCollider2D(MemoryLabel label);

    void Reset() override;
    void ResetToBounds() override;
    void CreateShapes(Rigidbody2D* ignore) override;

    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }
    // Fewer than two points: false and nothing changes.
    bool SetPoints(const Vector2f* points, int count);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        TransferVector(transfer, m_Points, "m_Points", 0, 0x200000);
    }

  private:
    dynamic_array<Vector2f> m_Points;
};

void RegisterClass_EdgeCollider2D();
