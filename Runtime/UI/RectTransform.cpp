/*
 * Computes a UI rectangle from the parent's rectangle, anchors, size delta and pivot, and moves
 * the Transform to its pivot. Setters, waking and re-parenting lead to UpdateTransform, which
 * updates this component, walks down through children while their rectangles change, and then
 * sends one message. The stored rectangle is relative to the own pivot, and children measure
 * against it, so a parent has to be current before its children. A single static object carries
 * the rectangle and world position across a change of parent.
 */
#include "Runtime/UI/RectTransform.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/RectTransformInterface.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Shaders/Textures/Sprite.h"

namespace UI
{
namespace
{
// The local-position change a layout reports: the position, and that layout moved it.
constexpr uint32_t kLayoutMovedTransform = 65;
// Awake mode bit: the anchored position follows the stored local position.
constexpr int32_t kAwakeTakesLocalPosition = 16;

bool IsZero(const Rectf& r)
{
    return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0;
}

void SendDimensionsChange(Transform& transform)
{
    MessageData data;
    transform.SendMessageToHierarchy(kOnRectTransformDimensionsChange, data);
}

// Re-parenting keeps the world position: the values captured before the transform changed
// parent, for the re-anchoring after it. Re-parenting does not nest, so one slot serves.
class RectTransformReparenting : public RectTransformInterface
{
  public:
    // The component must be a RectTransform, as the cast is unchecked. The world position comes
    // from the caller, so the one that the capture reads is thrown away.
    void RecordBeforeReparent(Vantu::Component& component, const Vector3f& worldPosition) override
    {
        RectTransform& rect = static_cast<RectTransform&>(component);
        Vector3f ignored;
        rect.CaptureRectAndPosition(m_Rect, ignored);
        m_Position = worldPosition;
        m_Owner = rect.GetInstanceID();
    }
    void ReanchorAfterReparent(Vantu::Component& component) override
    {
        // An instance ID of 0 means nothing is recorded. Clearing the owner uses the record up, so
        // a second call for the same component does nothing.
        if (component.GetInstanceID() != m_Owner)
            return;
        m_Owner = 0;
        static_cast<RectTransform&>(component).RestoreRectAndPosition(m_Position, m_Rect);
    }

  private:
    Rectf m_Rect;
    Vector3f m_Position;
    int32_t m_Owner = 0;
};

RectTransformReparenting g_Reparenting;

// Registered for transform changes and deliberately empty: the notice that a layout raises by
// moving its own transform starts no further layout here.
void IgnoreTransformChanged(Object*, int32_t, MessageData&) {}
} // namespace

RectTransform* GetRectTransform(Vantu::GameObject* gameObject)
{
    return gameObject
               ? static_cast<RectTransform*>(gameObject->QueryComponentByExactClassID(ClassID_RectTransform))
               : nullptr;
}

// Null while the component has no game object; callers test for it.
Transform* RectTransform::GetOwnTransform() const
{
    Vantu::GameObject* gameObject = GetGameObject();
    return gameObject ? gameObject->GetTransform() : nullptr;
}

void RectTransform::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    Transform* transform = GetOwnTransform();
    if (!transform)
        return;
    // Has to precede the layout below, which would otherwise overwrite the local position with one
    // derived from the old anchored position.
    if (awakeMode & kAwakeTakesLocalPosition)
        m_AnchoredPosition = Vector2f(transform->GetLocalPosition().x, transform->GetLocalPosition().y);
    UpdateTransform();
}

// Writes the fields directly, without the setters, so no layout runs from here.
void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f();
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::ResetWithDependencies()
{
    Reset();
    Vantu::GameObject* gameObject = GetGameObject();
    SpriteRenderer* renderer =
        gameObject
            ? static_cast<SpriteRenderer*>(gameObject->QueryComponentDerivedFrom(ClassID_SpriteRenderer))
            : nullptr;
    if (!renderer)
        return;
    Sprite* sprite = renderer->GetSprite();
    if (!sprite)
    {
        SetSizeDelta(Vector2f(1, 1));
        return;
    }
    const float pixelsPerUnit = sprite->GetPixelsToUnits();
    // Pixels become units: a sprite 200 pixels wide at 100 pixels per unit gives a size of 2.
    const Vector2f size(sprite->GetRect().width / pixelsPerUnit, sprite->GetRect().height / pixelsPerUnit);
    SetSizeDelta(size);
    // Guards the divisions below. The pivot is where the sprite's origin falls within its size:
    // bounds starting at -0.5 with a size of 2 give 0.25.
    if (size.x != 0 && size.y != 0)
    {
        const SpriteBounds bounds = sprite->GetBounds();
        const Vector3f min = bounds.center - bounds.extents;
        SetPivot(Vector2f(-min.x / size.x, -min.y / size.y));
    }
}

void RectTransform::Deactivate(int32_t deactivationMode)
{
    Super::Deactivate(deactivationMode);
    // Other kinds of deactivation send nothing; the message tells the hierarchy that this
    // component alone is going away.
    if (deactivationMode != Vantu::kWillDestroySingleComponentDeactivate)
        return;
    if (Transform* transform = GetOwnTransform())
    {
        MessageData data;
        transform->SendMessageToHierarchy(kOnRectTransformRemoved, data);
    }
}

const Rectf& RectTransform::GetRect()
{
    // All zero doubles as the mark for a rect not yet computed. A rect whose size really is zero
    // also has a zero offset from its pivot, so it is recomputed on each call. This getter can
    // therefore move the transform and send its change notice.
    if (IsZero(m_Rect))
        UpdateLocalPositionAndRect();
    return m_Rect;
}

// An equal value returns early and costs no layout. A differing one runs the layout at once, so
// changing several properties in a row runs it several times.
#define VANTU_RECT_SETTER(Name, field)                                                                       \
    void RectTransform::Set##Name(const Vector2f& value)                                                     \
    {                                                                                                        \
        if (field == value)                                                                                  \
            return;                                                                                          \
        field = value;                                                                                       \
        UpdateTransform();                                                                                   \
    }
VANTU_RECT_SETTER(AnchorMin, m_AnchorMin)
VANTU_RECT_SETTER(AnchorMax, m_AnchorMax)
VANTU_RECT_SETTER(AnchoredPosition, m_AnchoredPosition)
VANTU_RECT_SETTER(SizeDelta, m_SizeDelta)
VANTU_RECT_SETTER(Pivot, m_Pivot)
#undef VANTU_RECT_SETTER

Rectf RectTransform::CalculateRect()
{
    // Stays all zero when the direct parent has no rect transform; the anchors then have no effect
    // and the size delta is the whole size.
    Rectf p;
    Transform* transform = GetOwnTransform();
    Transform* parent = transform ? transform->GetParent() : nullptr;
    // Asking for the parent's rect may compute it first, and that in turn may climb further up the
    // hierarchy.
    if (RectTransform* parentRect = parent ? GetRectTransform(parent->GetGameObject()) : nullptr)
        p = parentRect->GetRect();
    const float x0 = p.x + p.width * m_AnchorMin.x;
    const float y0 = p.y + p.height * m_AnchorMin.y;
    Rectf r;
    r.x = x0 + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    r.y = y0 + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    // The distance between the anchors plus the size delta. In a parent 100 wide, anchors 0 and 1
    // with a size delta of -20 give 80; with both anchors at 0.5 the parent's width cancels out
    // and the size delta alone remains.
    r.width = (p.x + p.width * m_AnchorMax.x) - x0 + m_SizeDelta.x;
    r.height = (p.y + p.height * m_AnchorMax.y) - y0 + m_SizeDelta.y;
    return r;
}

uint32_t RectTransform::UpdateLocalPositionAndRect()
{
    uint32_t bits = 0;
    const Rectf r = CalculateRect();
    // The pivot point in the parent's space becomes the local position. A rect from 0 to 20 with
    // pivot 0.5 puts it at 10, and the stored rect then starts at -10.
    const Vector2f position(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y);
    if (Transform* transform = GetOwnTransform())
    {
        const Vector3f local = transform->GetLocalPosition();
        if (local.x != position.x || local.y != position.y)
        {
            // The layout sets x and y and keeps z as it was. Setting quietly and then notifying
            // lets the notice carry the layout's own change bits.
            transform->SetLocalPositionQuietly(Vector3f(position.x, position.y, local.z));
            transform->NotifyTransformChanged(kLayoutMovedTransform);
            bits |= kPositionChanged;
        }
    }
    // Taking the pivot out means that a plain move leaves the rect as it was, so the children,
    // which measure against this rect, need no update.
    const Rectf rect(r.x - position.x, r.y - position.y, r.width, r.height);
    if (!(rect == m_Rect))
    {
        m_Rect = rect;
        bits |= kRectChanged;
    }
    return bits;
}

void RectTransform::UpdateChildren(Transform& transform)
{
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        RectTransform* rect = child ? GetRectTransform(child->GetGameObject()) : nullptr;
        // The descent stops at a child without a rect transform or whose rect did not change.
        // Nothing below it is missed, since rects depend on the direct parent alone.
        if (rect && (rect->UpdateLocalPositionAndRect() & kRectChanged))
            UpdateChildren(*child);
    }
}

void RectTransform::UpdateTransform()
{
    const uint32_t bits = UpdateLocalPositionAndRect();
    Transform* transform = GetOwnTransform();
    if (!transform)
        return;
    // Children come before the message, so receivers find the layout below already updated. A mere
    // move skips them but is still announced.
    if (bits & kRectChanged)
        UpdateChildren(*transform);
    if (bits)
        SendDimensionsChange(*transform);
}

void RectTransform::CaptureRectAndPosition(Rectf& rect, Vector3f& worldPosition)
{
    rect = GetRect();
    Transform* transform = GetOwnTransform();
    worldPosition = transform ? transform->GetPosition() : Vector3f::zero;
}

void RectTransform::RestoreRectAndPosition(const Vector3f& worldPosition, const Rectf& rect)
{
    Transform* transform = GetOwnTransform();
    if (!transform)
        return;
    // Measures the rect under the new parent. The size delta adds directly to width and height, so
    // the difference restores the old size: 100 kept against 140 now lowers it by 40.
    UpdateLocalPositionAndRect();
    m_SizeDelta.x += rect.width - m_Rect.width;
    m_SizeDelta.y += rect.height - m_Rect.height;
    UpdateLocalPositionAndRect();
    // Taken after the layout has placed the transform under the new parent, so it is the world
    // offset still to be made up.
    const Vector3f d = worldPosition - transform->GetPosition();
    Transform* parent = transform->GetParent();
    // The world-to-local matrix: the transform's own inverse multiplied through its parents, a
    // scale near 0 inverting to 0.
    const Matrix4x4f m = (parent ? parent : transform)->GetWorldToLocalMatrix();
    // The offset is a difference of positions, so the matrix's translation is left out. Under a
    // parent scaled by 2, a world offset of 10 adds 5 to the anchored position.
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdateTransform();
}
} // namespace UI

namespace
{
void RegisterRectTransformClass()
{
    RegisterObjectClass<UI::RectTransform>();
    RegisterObjectTransfers<UI::RectTransform>();
}

void InitializeRectTransformClass()
{
    RegisterMessageCallback(ClassID_RectTransform, kOnTransformChanged, &UI::IgnoreTransformChanged, 0);
    // The pointer refers to a static object and stays installed until cleanup sets it back to
    // null.
    SetRectTransformInterface(&UI::g_Reparenting);
}

void CleanupRectTransformClass()
{
    SetRectTransformInterface(nullptr);
}
} // namespace

void RegisterClass_RectTransform()
{
    // Hands over the functions above as callbacks; nothing is registered or installed by this call
    // itself beyond that.
    RegisterClassCallbacks(ClassID_RectTransform, &RegisterRectTransformClass, &InitializeRectTransformClass,
                           nullptr, &CleanupRectTransformClass);
}
