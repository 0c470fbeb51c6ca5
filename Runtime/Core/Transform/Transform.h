#pragma once
// Transform: the component that places a game object in space and in the scene tree. It keeps
// its pose relative to its parent, its parent and its ordered children. World values are
// derived on demand by walking up the parent chain; only the local-to-world matrix is cached,
// with the scale kind of the chain. Every change is reported down the subtree: caches are
// invalidated, the has-changed flag is raised, and components that asked for it receive
// "OnTransformChanged". Main thread only; nothing is locked.
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/GameObject.h"

// The kind of a scale, shared with the renderers and the graphics device. A local scale kind
// is 0, 1, 2 or 6 (a mirroring scale always counts as non-uniform). For a chain, flags 1 and 2
// are ORed over the levels, flag 4 is the parity of the mirroring levels, and flag 1 is
// cleared whenever flag 2 is set.
enum ScaleKind : uint8_t
{
    kScaleKindNone = 0,
    kScaleKindUniform = 1,
    kScaleKindNonUniform = 2,
    kScaleKindMirrored = 4,
};

class Transform : public Vantu::Component
{
    VANTU_OBJECT_CLASS(Transform, Vantu::Component)
  public:
    // What a change notification reports.
    enum ChangeFlags : uint32_t
    {
        kPositionChanged = 0x1,
        kRotationChanged = 0x2,
        kScaleChanged = 0x8,
        kParentingChanged = 0x20,
        kPositionAndRotationChanged = kPositionChanged | kRotationChanged,
        kPoseRestored = kPositionChanged | kRotationChanged | kScaleChanged,
        kEverythingChanged = kPoseRestored | kParentingChanged,
    };
    // SetParent options.
    enum SetParentOptions : uint32_t
    {
        kWorldPositionStays = 0x1,
        // No pose restore and no notification.
        kNoPoseRestoreOrNotification = 0x8,
    };

    explicit Transform(MemoryLabel label);
    ~Transform() override = default;

    // Local pose.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    // Stored normalised.
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void SetLocalScale(const Vector3f& scale);
    ScaleKind GetLocalScaleKind() const { return ScaleKind(m_LocalScaleKind); }
    // Writers for batches (animation sampling): nothing is told; the caller sends one
    // NotifyTransformChanged per batch, which also drops the cached matrices.
    void SetLocalPositionQuietly(const Vector3f& position) { m_LocalPosition = position; }
    void SetLocalRotationQuietly(const Quaternionf& normalizedRotation)
    {
        m_LocalRotation = normalizedRotation;
    }
    void SetLocalScaleQuietly(const Vector3f& scale)
    {
        m_LocalScale = scale;
        UpdateLocalScaleKind();
    }

    // World pose.
    Vector3f GetPosition();
    Quaternionf GetRotation();
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation);
    ScaleKind GetPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation);
    Vector3f GetLossyScale();
    Matrix3x3f GetWorldRotationScaleMatrix();
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    // For simulation components writing poses back: no notification and no cache invalidation.
    void SetPositionSilently(const Vector3f& position);
    void SetRotationSilently(const Quaternionf& rotation);
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    void MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint);
    Vector3f CalculatePositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint);
    // Angles in radians; an axis shorter than about 0.003 leaves the rotation unchanged.
    void RotateAround(const Vector3f& worldAxis, float angle);
    void RotateAroundLocal(const Vector3f& localAxis, float angle);

    // Conversions.
    Vector3f TransformPoint(const Vector3f& point);
    Vector3f InverseTransformPoint(const Vector3f& point);
    Vector3f TransformDirection(const Vector3f& direction);
    Vector3f InverseTransformDirection(const Vector3f& direction);

    // Matrices.
    ScaleKind GetLocalToWorldMatrix(Matrix4x4f& matrix);
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix();
    Matrix4x4f GetLocalToWorldMatrixNoScale();
    Matrix4x4f GetWorldToLocalMatrixNoScale();
    ScaleKind GetWorldScaleShearMatrix(Matrix4x4f& matrix);
    ScaleKind CalculateTransformMatrixAndScale(Matrix4x4f& world, Matrix4x4f& scale, float& uniformScale);

    // Hierarchy.
    Transform* GetParent() const { return m_Father.Get(); }
    int GetChildrenCount() const { return int(m_Children.size()); }
    // Null for an index out of range or a child that cannot be loaded.
    Transform* GetChild(int index) const;
    // False when a game object involved is being destroyed, when a game object involved is
    // being activated (reported), or when the new parent is this transform or a descendant.
    bool SetParent(Transform* parent, uint32_t options = kWorldPositionStays);
    void UnlinkFromParentList();
    // Leaves the parent's child list and forgets the parent, without notification: for a
    // subtree that outlives the parent being destroyed around it.
    void DetachFromDestroyedParent();
    // Appends child as the last child, without notification or checks: for copies whose
    // hierarchy is rebuilt link by link before anything else sees them.
    void AppendCopiedChild(Transform& child);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int index);
    int GetSiblingIndex() const;
    Transform* GetRoot();
    bool IsChildOf(const Transform* other) const;
    int GetDepth() const;
    Transform* FindChildByPath(const char* path);

    // Notifications.
    void NotifyTransformChanged(uint32_t changeFlags);
    void InvalidateHierarchyCaches();
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);
    bool GetHasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool changed) { m_HasChanged = changed ? 1 : 0; }
    bool HasCachedLocalToWorld() const { return m_HasCachedLocalToWorld != 0; }

    // Object-model hooks.
    void Reset() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    uint32_t QueryMessageMask() override;
    void ApplyMessageMask(uint32_t mask) override;

    void UpdateLocalScaleKind();
    // With flag 4: recomputes it as the parity over this transform and its ancestors; then
    // clears flag 1 when flag 2 is set.
    ScaleKind ResolveScaleKindParity(uint32_t kind) const;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    typedef dynamic_array<LazyObjectPtr<Transform>> ChildList;

    Matrix4x4f GetLocalMatrix() const;
    Matrix4x4f GetLocalInverseMatrix() const;
    void ComputeCacheUncached();
    void NotifySubtree(uint32_t changeFlags, bool reevaluateActivation);
    void RestoreWorldRotationScale(const Matrix3x3f& worldRotationScale);
    int FindInParentList() const;
    bool RemoveFromParentList();
    void RepairChildList();
    void BreakParentCycle();
    // Whether the candidate is this transform or one of its parents.
    bool IsSelfOrAncestor(const Transform* candidate);
    Transform* FindChildByPathImpl(const char* path, size_t length);

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    Matrix4x4f m_CachedLocalToWorld;
    uint8_t m_CachedScaleKind = 0;
    uint8_t m_HasCachedLocalToWorld = 0;
    uint8_t m_HasChanged = 0;
    uint8_t m_LocalScaleKind = 0;
    uint8_t m_NotifyComponents = 0;
    // Resolving writes the pointers back into the slots, also from const readers.
    mutable ChildList m_Children;
    mutable LazyObjectPtr<Transform> m_Father;

    friend Transform* FindGameObjectByPath(const char* path);
};

// The transform of an active game object named by the path (see Transform::FindChildByPath);
// a leading "/" allows only root transforms to start it.
Transform* FindGameObjectByPath(const char* path);

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (!transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x200800);
        transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x200800);
        transfer.Transfer(m_LocalScale, "m_LocalScale", 0x200800);
    }
    if (!(transfer.GetFlags() & kSkipHierarchyLinks))
    {
        TransferVector(transfer, m_Children, "m_Children", 0x10041);
        transfer.Transfer(m_Father, "m_Father", 0x10001);
    }
    if (transfer.IsReading())
        UpdateLocalScaleKind();
}

void RegisterClass_Transform();
