#pragma once
// The layout component of the UI canvas: a rectangle placed relative to the rectangle of the
// parent's rect transform by anchors (fractions of the parent rect), an anchored position, a
// size delta and a pivot. It keeps the game object's Transform local position (x, y) at the
// pivot of that rectangle and stores the rectangle relative to the pivot. Every change updates
// the descendants' rectangles depth first and tells the hierarchy
// ("OnRectTransformDimensionsChange"). Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class Transform;

namespace UI
{
class RectTransform : public Vantu::Component
{
    VANTU_OBJECT_CLASS(RectTransform, Vantu::Component)
  public:
    // What UpdateLocalPositionAndRect changed.
    enum ChangeBits : uint32_t
    {
        kPositionChanged = 1,
        kRectChanged = 2,
    };

    explicit RectTransform(MemoryLabel label) : Vantu::Component(label) {}
    ~RectTransform() override = default;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void ResetWithDependencies() override;
    void Deactivate(int32_t deactivationMode) override;

    // The stored rect, computed first when it is all zero.
    const Rectf& GetRect();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // A value that differs is stored and the layout updated.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // This rect transform and its descendants recomputed; the hierarchy told when anything changed.
    void UpdateTransform();
    // Own rect and local position only; answers ChangeBits.
    uint32_t UpdateLocalPositionAndRect();
    // The rect against the parent's, relative to the parent's pivot (not yet to the own pivot).
    Rectf CalculateRect();

    // Re-parenting with the world position kept: what to keep before, and re-anchoring after.
    void CaptureRectAndPosition(Rectf& rect, Vector3f& worldPosition);
    void RestoreRectAndPosition(const Vector3f& worldPosition, const Rectf& rect);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    Transform* GetOwnTransform() const;
    void UpdateChildren(Transform& transform);

    Rectf m_Rect;
    Vector2f m_AnchorMin = Vector2f(0.5f, 0.5f);
    Vector2f m_AnchorMax = Vector2f(0.5f, 0.5f);
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta = Vector2f(100, 100);
    Vector2f m_Pivot = Vector2f(0.5f, 0.5f);
};

template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", 0x200000);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", 0x200000);
    transfer.Transfer(m_AnchoredPosition, "m_Position", 0x200000);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", 0x200000);
    transfer.Transfer(m_Pivot, "m_Pivot", 0x200000);
}

// The rect transform of the game object (exact class), or null.
RectTransform* GetRectTransform(Vantu::GameObject* gameObject);
} // namespace UI

void RegisterClass_RectTransform();
