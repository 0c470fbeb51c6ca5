#include "Runtime/Core/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/RectTransformInterface.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
constexpr float kScaleKindEpsilon = 1e-4f;
constexpr float kReciprocalEpsilon = 1e-5f;
constexpr float kDegreesToRadians = 0.017453294f;
constexpr float kRadiansToDegrees = 57.295776f;
// Entries of the array that GetLocalToWorldMatrix fills top-down in one call: this
// transform and up to 30 ancestors.
constexpr int kMaxCachedChainLength = 31;
constexpr int kMaxPathSearchDepth = 2000;

int g_PathSearchDepth = 0;

// Zero-length (and non-finite) rotations become the identity.
Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (!(length >= 1e-5f))
        return Quaternionf::identity();
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

Quaternionf AxisAngle(const Vector3f& unitAxis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(angle * 0.5f));
}

float SafeReciprocal(float s)
{
    return std::fabs(s) > kReciprocalEpsilon ? 1.0f / s : 0.0f;
}

Matrix3x3f RotationScaleMatrix(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    Matrix3x3f s;
    s.SetScale(scale);
    m *= s;
    return m;
}

// The chain rule for scale kinds, one level at a time.
uint32_t CombineScaleKinds(uint32_t chain, uint32_t level)
{
    uint32_t combined = (chain | level) & (kScaleKindUniform | kScaleKindNonUniform);
    combined |= (chain ^ level) & kScaleKindMirrored;
    if (combined & kScaleKindNonUniform)
        combined &= ~uint32_t(kScaleKindUniform);
    return combined;
}

bool IsFiniteBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

void ZeroNonFinite(float& value)
{
    if (!IsFiniteBits(value))
        value = 0.0f;
}

GameObject* GameObjectOf(const Transform* transform)
{
    return transform ? transform->GetGameObject() : nullptr;
}
} // namespace

Transform::Transform(MemoryLabel label)
    : Vantu::Component(label), m_LocalRotation(Quaternionf::identity()), m_LocalPosition(Vector3f::zero),
      m_LocalScale(Vector3f::zero)
{
}

// ---------------------------------------------------------------------------------------------
// Local pose

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    NotifyTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    NotifyTransformChanged(kRotationChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(EulerToQuaternion(degrees * kDegreesToRadians));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * kRadiansToDegrees;
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    UpdateLocalScaleKind();
    NotifyTransformChanged(kPoseRestored);
}

void Transform::UpdateLocalScaleKind()
{
    const Vector3f& s = m_LocalScale;
    if (std::fabs(s.x - s.y) < kScaleKindEpsilon && std::fabs(s.y - s.z) < kScaleKindEpsilon)
    {
        if (std::fabs(s.x - 1.0f) < kScaleKindEpsilon)
            m_LocalScaleKind = kScaleKindNone;
        else if (s.x < 0.0f)
            m_LocalScaleKind = kScaleKindNonUniform | kScaleKindMirrored;
        else
            m_LocalScaleKind = kScaleKindUniform;
        return;
    }
    m_LocalScaleKind =
        s.x * s.y * s.z < 0.0f ? kScaleKindNonUniform | kScaleKindMirrored : uint8_t(kScaleKindNonUniform);
}

ScaleKind Transform::ResolveScaleKindParity(uint32_t kind) const
{
    if (kind & kScaleKindMirrored)
    {
        uint32_t chain = 0;
        for (const Transform* t = this; t; t = t->GetParent())
        {
            chain |= t->m_LocalScaleKind & (kScaleKindUniform | kScaleKindNonUniform);
            chain ^= t->m_LocalScaleKind & kScaleKindMirrored;
        }
        kind = (kind & ~uint32_t(kScaleKindMirrored)) | chain;
    }
    if (kind & kScaleKindNonUniform)
        kind &= ~uint32_t(kScaleKindUniform);
    return ScaleKind(kind);
}

// ---------------------------------------------------------------------------------------------
// World pose

Vector3f Transform::GetPosition()
{
    Vector3f v = m_LocalPosition;
    for (const Transform* p = GetParent(); p; p = p->GetParent())
        v = p->m_LocalPosition + RotateVectorByQuat(p->m_LocalRotation, Scale(p->m_LocalScale, v));
    return v;
}

Quaternionf Transform::GetRotation()
{
    Quaternionf r = m_LocalRotation;
    for (const Transform* p = GetParent(); p; p = p->GetParent())
        r = p->m_LocalRotation * r;
    return r;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation)
{
    Vector3f v = m_LocalPosition;
    Quaternionf r = m_LocalRotation;
    for (const Transform* p = GetParent(); p; p = p->GetParent())
    {
        v = p->m_LocalPosition + RotateVectorByQuat(p->m_LocalRotation, Scale(p->m_LocalScale, v));
        r = p->m_LocalRotation * r;
    }
    position = v;
    rotation = r;
}

ScaleKind Transform::GetPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation)
{
    Vector3f v = m_LocalPosition;
    Quaternionf r = m_LocalRotation;
    uint32_t kind = m_LocalScaleKind;
    for (const Transform* p = GetParent(); p; p = p->GetParent())
    {
        v = p->m_LocalPosition + RotateVectorByQuat(p->m_LocalRotation, Scale(p->m_LocalScale, v));
        r = p->m_LocalRotation * r;
        kind = CombineScaleKinds(kind, p->m_LocalScaleKind);
    }
    position = v;
    rotation = r;
    return ScaleKind(CombineScaleKinds(kind, 0));
}

Matrix3x3f Transform::GetWorldRotationScaleMatrix()
{
    // parent chain x R x S, accumulated from this level upwards.
    Matrix3x3f m = RotationScaleMatrix(m_LocalRotation, m_LocalScale);
    for (const Transform* p = GetParent(); p; p = p->GetParent())
    {
        Matrix3x3f level = RotationScaleMatrix(p->m_LocalRotation, p->m_LocalScale);
        level *= m;
        m = level;
    }
    return m;
}

Vector3f Transform::GetLossyScale()
{
    Matrix3x3f m;
    QuaternionToMatrix(Conjugate(GetRotation()), m);
    m *= GetWorldRotationScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void Transform::SetPosition(const Vector3f& position)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent ? parent->InverseTransformPoint(position) : position;
    NotifyTransformChanged(kPositionChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalRotation = NormalizeSafe(parent ? Conjugate(parent->GetRotation()) * rotation : rotation);
    NotifyTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent ? parent->InverseTransformPoint(position) : position;
    m_LocalRotation = NormalizeSafe(parent ? Conjugate(parent->GetRotation()) * rotation : rotation);
    NotifyTransformChanged(kPositionAndRotationChanged);
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalRotation = parent ? Conjugate(parent->GetRotation()) * rotation : rotation;
    NotifyTransformChanged(kRotationChanged);
}

void Transform::SetPositionSilently(const Vector3f& position)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent ? parent->InverseTransformPoint(position) : position;
}

void Transform::SetRotationSilently(const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalRotation = parent ? Conjugate(parent->GetRotation()) * rotation : rotation;
}

void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent ? parent->InverseTransformPoint(position) : position;
    m_LocalRotation = NormalizeSafe(parent ? Conjugate(parent->GetRotation()) * rotation : rotation);
}

Vector3f Transform::CalculatePositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    return worldTarget - (TransformPoint(localPoint) - GetPosition());
}

void Transform::MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    SetPosition(CalculatePositionForLocalPoint(worldTarget, localPoint));
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle)
{
    if (!(SqrMagnitude(localAxis) > 1e-5f))
        return;
    m_LocalRotation = NormalizeSafe(AxisAngle(Normalize(localAxis), angle) * m_LocalRotation);
    NotifyTransformChanged(kRotationChanged);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    const Vector3f axis = InverseTransformDirection(worldAxis);
    if (!(SqrMagnitude(axis) > 1e-5f))
        return;
    m_LocalRotation = NormalizeSafe(m_LocalRotation * AxisAngle(Normalize(axis), angle));
    NotifyTransformChanged(kRotationChanged);
}

// ---------------------------------------------------------------------------------------------
// Conversions

Vector3f Transform::TransformPoint(const Vector3f& point)
{
    Vector3f v = point;
    for (const Transform* t = this; t; t = t->GetParent())
        v = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, v));
    return v;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point)
{
    Transform* parent = GetParent();
    Vector3f v = parent ? parent->InverseTransformPoint(point) : point;
    v = RotateVectorByQuat(Conjugate(m_LocalRotation), v - m_LocalPosition);
    if (m_LocalScaleKind != kScaleKindNone)
    {
        v.x *= SafeReciprocal(m_LocalScale.x);
        v.y *= SafeReciprocal(m_LocalScale.y);
        v.z *= SafeReciprocal(m_LocalScale.z);
    }
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction)
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction)
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

// ---------------------------------------------------------------------------------------------
// Matrices

Matrix4x4f Transform::GetLocalMatrix() const
{
    Matrix4x4f m;
    if (m_LocalScaleKind != kScaleKindNone)
        m.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        m.SetTR(m_LocalPosition, m_LocalRotation);
    return m;
}

Matrix4x4f Transform::GetLocalInverseMatrix() const
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalScaleKind != kScaleKindNone)
    {
        Matrix4x4f scale;
        scale.SetScale(Vector3f(SafeReciprocal(m_LocalScale.x), SafeReciprocal(m_LocalScale.y),
                                SafeReciprocal(m_LocalScale.z)));
        MultiplyMatrices4x4(&scale, &m, &m);
    }
    return m;
}

void Transform::ComputeCacheUncached()
{
    // Local matrices multiplied from the left up to the first cached ancestor (or the root).
    Matrix4x4f m = GetLocalMatrix();
    uint32_t kind = m_LocalScaleKind;
    for (const Transform* p = GetParent(); p; p = p->GetParent())
    {
        if (p->m_HasCachedLocalToWorld)
        {
            MultiplyMatrices4x4(&p->m_CachedLocalToWorld, &m, &m);
            kind |= p->m_CachedScaleKind;
            break;
        }
        const Matrix4x4f level = p->GetLocalMatrix();
        MultiplyMatrices4x4(&level, &m, &m);
        kind |= p->m_LocalScaleKind;
    }
    m_CachedLocalToWorld = m;
    m_CachedScaleKind = ResolveScaleKindParity(kind);
    m_HasCachedLocalToWorld = 1;
}

ScaleKind Transform::GetLocalToWorldMatrix(Matrix4x4f& matrix)
{
    if (m_HasCachedLocalToWorld)
    {
        matrix = m_CachedLocalToWorld;
        return ScaleKind(m_CachedScaleKind);
    }

    Transform* chain[kMaxCachedChainLength];
    int count = 0;
    Transform* top = this;
    while (top && !top->m_HasCachedLocalToWorld && count < kMaxCachedChainLength)
    {
        chain[count++] = top;
        top = top->GetParent();
    }
    // A deeper chain: the next ancestor gets its matrix the uncached way and starts the fill.
    if (top && !top->m_HasCachedLocalToWorld)
        top->ComputeCacheUncached();

    uint32_t kind = top ? top->m_CachedScaleKind : 0;
    const Matrix4x4f* parentMatrix = top ? &top->m_CachedLocalToWorld : nullptr;
    for (int i = count - 1; i >= 0; --i)
    {
        Transform* level = chain[i];
        const Matrix4x4f local = level->GetLocalMatrix();
        if (parentMatrix)
            MultiplyMatrices4x4(parentMatrix, &local, &level->m_CachedLocalToWorld);
        else
            level->m_CachedLocalToWorld = local;
        kind |= level->m_LocalScaleKind;
        level->m_CachedScaleKind = level->ResolveScaleKindParity(kind);
        level->m_HasCachedLocalToWorld = 1;
        parentMatrix = &level->m_CachedLocalToWorld;
    }
    matrix = m_CachedLocalToWorld;
    return ScaleKind(m_CachedScaleKind);
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f m;
    GetLocalToWorldMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix()
{
    // This level's inverse, then each ancestor's applied after it: M x parent's inverse.
    Matrix4x4f m = GetLocalInverseMatrix();
    for (const Transform* p = GetParent(); p; p = p->GetParent())
    {
        const Matrix4x4f level = p->GetLocalInverseMatrix();
        MultiplyMatrices4x4(&m, &level, &m);
    }
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale()
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale()
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

ScaleKind Transform::GetWorldScaleShearMatrix(Matrix4x4f& matrix)
{
    Matrix4x4f world;
    const ScaleKind kind = GetLocalToWorldMatrix(world);
    if (!(kind & (kScaleKindUniform | kScaleKindNonUniform)))
    {
        matrix.SetIdentity();
        return kind;
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f inverse;
    inverse.SetTRInverse(position, rotation);
    MultiplyMatrices4x4(&inverse, &world, &matrix);
    matrix.Get(0, 3) = matrix.Get(1, 3) = matrix.Get(2, 3) = 0.0f;
    return kind;
}

ScaleKind Transform::CalculateTransformMatrixAndScale(Matrix4x4f& world, Matrix4x4f& scale,
                                                      float& uniformScale)
{
    world = GetLocalMatrix();
    uint32_t kind = CombineScaleKinds(m_LocalScaleKind, 0);
    uniformScale = m_LocalScale.x;
    for (const Transform* p = GetParent(); p; p = p->GetParent())
    {
        const Matrix4x4f level = p->GetLocalMatrix();
        MultiplyMatrices4x4(&level, &world, &world);
        kind = CombineScaleKinds(kind, p->m_LocalScaleKind);
        uniformScale *= p->m_LocalScale.x;
    }
    if (!(kind & kScaleKindNonUniform))
    {
        scale.SetIdentity();
        return ScaleKind(kind);
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f inverse;
    inverse.SetTRInverse(position, rotation);
    MultiplyMatrices4x4(&inverse, &world, &scale);
    scale.Get(0, 3) = scale.Get(1, 3) = scale.Get(2, 3) = 0.0f;
    world.SetTR(position, rotation);
    uniformScale = 1.0f;
    return ScaleKind(kind);
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || size_t(index) >= m_Children.size())
        return nullptr;
    return m_Children[index].Get();
}

int Transform::FindInParentList() const
{
    const Transform* parent = GetParent();
    if (!parent)
        return -1;
    for (size_t i = 0; i < parent->m_Children.size(); ++i)
        if (parent->m_Children[i].Get() == this)
            return int(i);
    return -1;
}

bool Transform::RemoveFromParentList()
{
    const int index = FindInParentList();
    if (index < 0)
        return false;
    ChildList& siblings = GetParent()->m_Children;
    siblings.erase(siblings.begin() + index);
    return true;
}

void Transform::UnlinkFromParentList()
{
    RemoveFromParentList();
}

void Transform::AppendCopiedChild(Transform& child)
{
    child.m_Father.Set(this);
    m_Children.push_back(LazyObjectPtr<Transform>(&child));
}

void Transform::DetachFromDestroyedParent()
{
    RemoveFromParentList();
    m_Father.Set(nullptr);
    InvalidateHierarchyCaches();
}

bool Transform::SetParent(Transform* parent, uint32_t options)
{
    GameObject* self = GetGameObject();
    GameObject* newParentObject = GameObjectOf(parent);
    if ((self && self->IsDestroying()) || (newParentObject && newParentObject->IsDestroying()))
        return false;
    GameObject* oldParentObject = GameObjectOf(GetParent());
    if ((oldParentObject && oldParentObject->IsActivating()) ||
        (newParentObject && newParentObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.",
                          GetInstanceID());
        return false;
    }
    // Never make a transform its own ancestor.
    for (const Transform* t = parent; t; t = t->GetParent())
        if (t == this)
            return false;

    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    const Matrix3x3f rotationScale = GetWorldRotationScaleMatrix();
    Vantu::Component* rectTransform = self ? self->QueryComponentDerivedFrom(ClassID_RectTransform) : nullptr;
    if (rectTransform)
        GetRectTransformInterface().RecordBeforeReparent(*rectTransform, position);

    RemoveFromParentList();
    if (parent)
        parent->m_Children.push_back(LazyObjectPtr<Transform>(this));
    m_Father.Set(parent);

    if (!(options & kNoPoseRestoreOrNotification))
    {
        if (options & kWorldPositionStays)
        {
            SetRotation(rotation);
            SetPosition(position);
            RestoreWorldRotationScale(rotationScale);
            if (rectTransform)
                GetRectTransformInterface().ReanchorAfterReparent(*rectTransform);
            NotifyTransformChanged(kParentingChanged);
        }
        else
        {
            NotifyTransformChanged(kEverythingChanged);
        }
    }
    InvalidateHierarchyCaches();
    return true;
}

void Transform::RestoreWorldRotationScale(const Matrix3x3f& worldRotationScale)
{
    m_LocalScale = Vector3f::one;
    Matrix3x3f n = GetWorldRotationScaleMatrix();
    // A singular chain (a zero scale above) inverts to zeros: the scale becomes zero.
    n.Invert();
    n *= worldRotationScale;
    m_LocalScale = Vector3f(n.Get(0, 0), n.Get(1, 1), n.Get(2, 2));
    UpdateLocalScaleKind();
    NotifyTransformChanged(kPoseRestored);
}

void Transform::SetAsLastSibling()
{
    Transform* parent = GetParent();
    if (!parent || parent->m_Children.size() < 2)
        return;
    const int index = FindInParentList();
    if (index < 0 || size_t(index) == parent->m_Children.size() - 1)
        return;
    RemoveFromParentList();
    parent->m_Children.push_back(LazyObjectPtr<Transform>(this));
    NotifyTransformChanged(kParentingChanged);
}

void Transform::SetAsFirstSibling()
{
    SetSiblingIndex(0);
}

void Transform::SetSiblingIndex(int index)
{
    Transform* parent = GetParent();
    if (!parent || parent->m_Children.size() < 2)
        return;
    const int count = int(parent->m_Children.size());
    if (index >= count - 1)
    {
        SetAsLastSibling();
        return;
    }
    index = std::max(index, 0);
    const int current = FindInParentList();
    if (current < 0 || current == index)
        return;
    RemoveFromParentList();
    ChildList& siblings = parent->m_Children;
    siblings.push_back(LazyObjectPtr<Transform>(this));
    std::rotate(siblings.begin() + index, siblings.end() - 1, siblings.end());
    NotifyTransformChanged(kParentingChanged);
}

int Transform::GetSiblingIndex() const
{
    return std::max(FindInParentList(), 0);
}

Transform* Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* parent = root->GetParent())
        root = parent;
    return root;
}

bool Transform::IsChildOf(const Transform* other) const
{
    for (const Transform* t = this; t; t = t->GetParent())
        if (t == other)
            return true;
    return false;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = GetParent(); t; t = t->GetParent())
        ++depth;
    return depth;
}

Transform* Transform::FindChildByPath(const char* path)
{
    return FindChildByPathImpl(path ? path : "", path ? strlen(path) : 0);
}

Transform* Transform::FindChildByPathImpl(const char* path, size_t length)
{
    struct DepthCount
    {
        DepthCount() { ++g_PathSearchDepth; }
        ~DepthCount() { --g_PathSearchDepth; }
    } depth;
    if (g_PathSearchDepth > kMaxPathSearchDepth)
        return nullptr;
    if (length == 0)
        return this;
    if (path[0] == '/')
        return FindGameObjectByPath(std::string(path, length).c_str());
    if (length >= 2 && path[0] == '.' && path[1] == '.')
    {
        if (length == 2)
            return GetParent();
        if (path[2] == '/')
        {
            Transform* parent = GetParent();
            return parent ? parent->FindChildByPathImpl(path + 3, length - 3) : nullptr;
        }
    }

    const char* slash = static_cast<const char*>(memchr(path, '/', length));
    const size_t segment = slash ? size_t(slash - path) : length;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        GameObject* childObject = GameObjectOf(child);
        if (!childObject)
            continue;
        const char* name = childObject->GetName();
        if (strlen(name) != segment || memcmp(name, path, segment) != 0)
            continue;
        if (!slash)
            return child;
        // Another child of the same name may still hold the rest.
        if (Transform* found = child->FindChildByPathImpl(slash + 1, length - segment - 1))
            return found;
    }
    return nullptr;
}

namespace
{
Transform* MatchActiveCandidate(GameObject* candidate, const char* path, bool rootsOnly)
{
    const char* name = candidate->GetName();
    const size_t nameLength = strlen(name);
    // The name is a prefix of the path; the character after it is not examined.
    if (strncmp(name, path, nameLength) != 0)
        return nullptr;
    const char* rest = path + nameLength;
    if (*rest == '/')
        ++rest;
    Transform* transform = candidate->GetTransform();
    if (!transform || (rootsOnly && transform->GetParent()))
        return nullptr;
    if (*rest == '\0')
        return candidate->IsActiveInHierarchy() ? transform : nullptr;
    Transform* found = transform->FindChildByPath(rest);
    GameObject* foundObject = GameObjectOf(found);
    return foundObject && foundObject->IsActiveInHierarchy() ? found : nullptr;
}
} // namespace

Transform* FindGameObjectByPath(const char* path)
{
    if (!path)
        return nullptr;
    const bool rootsOnly = path[0] == '/';
    if (rootsOnly)
        ++path;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (*path == '\0' || !lists)
        return nullptr;
    for (const List<GameObject>* list : {&lists->tagged, &lists->untagged})
        for (ListNode<GameObject>* node = list->First(); node != list->End(); node = node->GetNext())
            if (Transform* found = MatchActiveCandidate(node->GetOwner(), path, rootsOnly))
                return found;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Notifications

void Transform::NotifyTransformChanged(uint32_t changeFlags)
{
    NotifySubtree(changeFlags, true);
}

void Transform::NotifySubtree(uint32_t changeFlags, bool reevaluateActivation)
{
    m_HasCachedLocalToWorld = 0;
    m_HasChanged = 1;
    GameObject* gameObject = GetGameObject();
    if (m_NotifyComponents && gameObject)
    {
        MessageData data = MessageData::Int(int32_t(changeFlags));
        gameObject->SendMessageToComponents(kOnTransformChanged, data);
    }
    // One re-evaluation at the top covers the whole subtree: the activation walk visits every
    // descendant.
    if (reevaluateActivation && (changeFlags & kParentingChanged) && gameObject)
        gameObject->ReevaluateActivation();
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i].Get())
            child->NotifySubtree(changeFlags | kPositionChanged, false);
}

void Transform::InvalidateHierarchyCaches()
{
    m_HasCachedLocalToWorld = 0;
    m_HasChanged = 1;
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i].Get())
            child->InvalidateHierarchyCaches();
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObject())
        gameObject->SendMessageToComponents(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i].Get())
            child->SendMessageToHierarchy(message, data);
}

// ---------------------------------------------------------------------------------------------
// Object-model hooks

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    UpdateLocalScaleKind();
    m_HasCachedLocalToWorld = 0;
    m_HasChanged = 1;
    if (GetGameObject())
        NotifyTransformChanged(kEverythingChanged);
}

void Transform::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    InvalidateHierarchyCaches();
    if (awakeMode & 2)
        return;
    UpdateLocalScaleKind();
    NotifyTransformChanged(kPoseRestored);
}

void Transform::RepairChildList()
{
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i].Get();
        if (!child)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (IsSelfOrAncestor(child))
        {
            // Loaded data can list a transform under itself or under one of its descendants;
            // every walk down the hierarchy would then go round for ever.
            ErrorStringObject(
                "CheckConsistency: Transform child is the transform itself or one of its parents; "
                "removed from the child list",
                child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        Transform* childParent = child->GetParent();
        if (childParent && childParent != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removed = false;
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j].Get() == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
                continue;
            }
            ++j;
        }
        if (removed)
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed "
                              "extraneous links "
                              "from parent",
                              child->GetInstanceID());
        ++i;
    }
}

bool Transform::IsSelfOrAncestor(const Transform* candidate)
{
    // The parent chain is free of cycles here: the consistency check breaks them first.
    for (Transform* walk = this; walk; walk = walk->GetParent())
        if (walk == candidate)
            return true;
    return false;
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    float* pose[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                     &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                     &m_LocalScale.y,    &m_LocalScale.z};
    for (float* value : pose)
        ZeroNonFinite(*value);
    m_LocalRotation = NormalizeSafe(m_LocalRotation);

    BreakParentCycle();
    Transform* parent = GetParent();
    if (parent && FindInParentList() < 0)
        parent->m_Children.push_back(LazyObjectPtr<Transform>(this));
    RepairChildList();
}

void Transform::BreakParentCycle()
{
    // Loaded data can chain parents into a loop, which every walk up the chain would follow
    // for ever. Two walkers at different speeds meet only inside a loop; the loop is cut
    // where they meet, and that member becomes a root.
    Transform* slow = this;
    Transform* fast = this;
    while (fast && fast->GetParent())
    {
        slow = slow->GetParent();
        fast = fast->GetParent()->GetParent();
        if (slow != fast)
            continue;
        ErrorStringObject("CheckConsistency: Transform parents form a cycle; the transform becomes a root",
                          slow->GetInstanceID());
        slow->RemoveFromParentList();
        slow->m_Father.Set(nullptr);
        return;
    }
}

uint32_t Transform::QueryMessageMask()
{
    GameObject* gameObject = GetGameObject();
    const MessageHandler* handler = GetMessageHandlerPtr();
    if (!gameObject || !handler)
        return 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (handler->HasMessageCallback(gameObject->GetComponentClassIDAtIndex(i),
                                        kOnTransformChanged.messageID))
            return kSupportsTransformChanged;
    return 0;
}

void Transform::ApplyMessageMask(uint32_t mask)
{
    m_NotifyComponents = (mask & kSupportsTransformChanged) ? 1 : 0;
}

void RegisterClass_Transform()
{
    RegisterClassCallbacks(ClassID_Transform, &RegisterObjectClass<Transform>, nullptr, nullptr, nullptr);
}
