/*
 * Keeps an obstacle component in step with the two systems that can act on it, the crowd's
 * obstacle table and the carving. Joining the update lists registers it with the manager, tries to
 * enter the crowd, then lets the carve setting swap that entry for a carving shape. Transform and
 * velocity messages arrive through the callbacks at the end and reach the crowd at once, while for
 * carving a transform change only sets flags that NeedsCarveUpdate weighs and CaptureCarveShape
 * clears. An index of -1 means "no entry there", and the membership tests rely on it.
 */
#include "Runtime/Navigation/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// Null also while the manager has no mesh loaded, so adding and writing through it wait for a
// mesh. RemoveFromCrowd asks the manager directly instead, because an entry must be removable
// without a mesh too.
AgentCrowd* Crowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager && manager->GetLoadedQuery() ? manager->GetCrowd() : nullptr;
}

NavMeshCarving* Carving()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager ? manager->GetCarving() : nullptr;
}

// The size when it is above the floor, at most the crowd's size bound; the floor otherwise (one
// that is not a number too).
float BoundedSize(float value)
{
    return value > 1e-5f ? std::min(value, AgentCrowd::kMaxSize) : 1e-5f;
}

float QuaternionDot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
} // namespace

NavMeshObstacle::NavMeshObstacle(MemoryLabel label) : Behaviour(label)
{
    Reset();
}

NavMeshObstacle::~NavMeshObstacle()
{
    // Does nothing more when the update lists were left first: the indices are -1 by then.
    RemoveFromManager();
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_MoveThreshold = 0.0f;
    m_Carve = false;
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = BoundedSize(m_Radius);
    m_Height = BoundedSize(m_Height);
    // Squared in the carve test: held where its square stays finite.
    m_MoveThreshold = m_MoveThreshold > 0.0f ? std::min(m_MoveThreshold, AgentCrowd::kMaxSize) : 0.0f;
}

uint32_t NavMeshObstacle::QueryMessageMask()
{
    return kSupportsVelocityChanged;
}

void NavMeshObstacle::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // SetCarve changes the field alone; for a registered obstacle it takes effect here. This may
    // add or remove the crowd entry, so it comes before the IsInCrowd test below.
    if (m_ManagerIndex >= 0)
        UpdateCarveRegistration();
    if (IsInCrowd() && Crowd())
        WriteShape();
}

void NavMeshObstacle::ResetToBounds()
{
    Vector3f center, extents;
    GameObject* gameObject = GetGameObject();
    NavigationLocalBoundsFunction bounds = GetNavigationLocalBoundsFunction();
    if (gameObject && bounds && bounds(*gameObject, center, extents))
    {
        // The wider of the two horizontal reaches gives the radius. With the centre at the origin
        // and extents (0.5, 1, 0.25) the radius is 0.5 and the height 2.
        SetRadius(std::max(center.x + extents.x, center.z + extents.z));
        SetHeight(2.0f * (center.y + extents.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

// Pushes place and size together, so any change of either can call it. It does nothing outside the
// crowd, which lets the setters call it unconditionally. Rotation plays no part, as the cylinder
// stays upright.
void NavMeshObstacle::WriteShape()
{
    AgentCrowd* crowd = Crowd();
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!crowd || !IsInCrowd() || !transform)
        return;
    const Vector3f position = transform->GetPosition();
    const Vector3f scale = transform->GetLossyScale();
    const float p[3] = {position.x, position.y, position.z};
    // Absolute values keep a mirrored scale from giving a negative size. Scale (-2, 1, 3) with
    // radius 0.5 and height 2 gives a radius of 1.5 and a height of 2.
    crowd->setObstaclePosition(m_CrowdIndex, p);
    // The crowd holds the scaled sizes to its bound too (a scale may carry them past it).
    crowd->setObstacleSize(m_CrowdIndex, std::max(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius,
                           std::fabs(scale.y) * m_Height);
}

void NavMeshObstacle::SetRadius(float radius)
{
    m_Radius = BoundedSize(radius);
    WriteShape();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = BoundedSize(height);
    WriteShape();
}

void NavMeshObstacle::SetMoveThreshold(float threshold)
{
    m_MoveThreshold = threshold;
    // Brings the raw value just stored into its range; one that is negative or not a number
    // becomes 0.
    CheckConsistency();
}

void NavMeshObstacle::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (!manager)
        return;
    if (m_ManagerIndex < 0)
        manager->RegisterObstacle(*this, m_ManagerIndex);
    // The crowd comes first: UpdateCarveRegistration takes the entry out again when it adds a
    // carving shape. Without a loaded mesh AddToCrowd does nothing and OnNavMeshChanged tries
    // again.
    AddToCrowd();
    UpdateCarveRegistration();
}

void NavMeshObstacle::RemoveFromManager()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager(); manager && m_ManagerIndex >= 0)
        manager->UnregisterObstacle(m_ManagerIndex);
    m_ManagerIndex = -1;
    // The place the shape covered is restored at the next step.
    if (NavMeshCarving* carving = Carving(); carving && m_CarveShapeIndex >= 0)
        carving->RemoveShape(m_CarveShapeIndex);
    m_CarveShapeIndex = -1;
}

void NavMeshObstacle::UpdateCarveRegistration()
{
    NavMeshCarving* carving = Carving();
    if (!carving)
        return;
    if (m_Carve && m_CarveShapeIndex < 0)
    {
        m_CarveShapeIndex = carving->AddShape(*this);
        RemoveFromCrowd();
    }
    else if (!m_Carve && m_CarveShapeIndex >= 0)
    {
        carving->RemoveShape(m_CarveShapeIndex);
        AddToCrowd();
    }
    // Set even when nothing was swapped, so that values just loaded are captured whatever the
    // threshold.
    m_ChangeFlags |= kForce;
}

// Changes are measured against the last captured pose, and the flags stay set on a false result.
// Small moves therefore add up until their sum passes the threshold.
bool NavMeshObstacle::NeedsCarveUpdate()
{
    if (m_ChangeFlags == 0)
        return false;
    if (m_ChangeFlags & kForce)
        return true;
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!transform)
        return false;
    // All tests compare squares with a strict "greater than", so a threshold of 0 accepts any
    // measurable change but not a flag without one.
    const float t2 = m_MoveThreshold * m_MoveThreshold;
    if (m_ChangeFlags & kMoved)
    {
        const Vector3f d = transform->GetPosition() - m_CapturedPosition;
        if (SqrMagnitude(d) > t2)
            return true;
    }
    if (m_ChangeFlags & kRotated)
    {
        // A quaternion and its negative are the same rotation, hence the absolute value. The upper
        // limit keeps rounding above 1 from making acos return NaN.
        const float cosine =
            std::min(std::fabs(QuaternionDot(m_CapturedRotation, transform->GetRotation())), 1.0f);
        const float angle = 2.0f * std::acos(cosine);
        // Angle times size estimates how far the box's outer parts swung. With m_CarveSizeSqr 1,
        // captured scale (1, 1, 1) and threshold 0.3, it takes 3 * angle * angle > 0.09, about
        // 0.173 radians or 10 degrees.
        if (angle * angle * m_CarveSizeSqr * SqrMagnitude(m_CapturedScale) > t2)
            return true;
    }
    if (m_ChangeFlags & kScaled)
    {
        if (m_CarveSizeSqr * SqrMagnitude(m_CapturedScale - transform->GetLossyScale()) > t2)
            return true;
    }
    return false;
}

void NavMeshObstacle::CaptureCarveShape(Matrix4x4f& matrix, Vector3f& halfExtents)
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    halfExtents = Vector3f(m_Radius, m_Height, m_Radius);
    Vector3f center, extents;
    NavigationLocalBoundsFunction bounds = GetNavigationLocalBoundsFunction();
    if (gameObject && bounds && bounds(*gameObject, center, extents))
        halfExtents = extents; // the box is centred on the transform's origin
    // Without a transform the caller's matrix and the captured pose stay as they were.
    if (transform)
    {
        matrix = transform->GetLocalToWorldMatrix();
        m_CapturedPosition = transform->GetPosition();
        m_CapturedRotation = transform->GetRotation();
        m_CapturedScale = transform->GetLossyScale();
    }
    // Taken before scaling; the rotation test multiplies the captured scale in.
    m_CarveSizeSqr = SqrMagnitude(halfExtents);
    m_ChangeFlags = 0;
}

void NavMeshObstacle::AddToCrowd()
{
    AgentCrowd* crowd = Crowd();
    if (!IsSimulationRunning() || !crowd || IsInCrowd())
        return;
    // The crowd may refuse the obstacle. The index must then be negative again, since IsInCrowd
    // reads only its sign.
    if (!crowd->addObstacle(m_CrowdIndex))
    {
        m_CrowdIndex = -1;
        return;
    }
    // The stored velocity waits for the next report.
    WriteShape();
}

void NavMeshObstacle::RemoveFromCrowd()
{
    if (IsInCrowd())
        if (AgentCrowd* crowd = GetNavMeshManager() ? GetNavMeshManager()->GetCrowd() : nullptr)
            crowd->removeObstacle(m_CrowdIndex);
    m_CrowdIndex = -1;
}

void NavMeshObstacle::OnNavMeshChanged()
{
    AddToCrowd();
    m_ChangeFlags |= kForce;
}

void NavMeshObstacle::TransformChanged(uint32_t changeMask)
{
    if (changeMask & Transform::kPositionChanged)
        m_ChangeFlags |= kMoved;
    if (changeMask & Transform::kRotationChanged)
        m_ChangeFlags |= kRotated;
    if (changeMask & Transform::kScaleChanged)
        m_ChangeFlags |= kScaled;
    // Only place and scale alter the upright cylinder, so a pure turn is not sent to the crowd.
    if (IsInCrowd() && (changeMask & (Transform::kPositionChanged | Transform::kScaleChanged)))
        WriteShape();
}

void NavMeshObstacle::VelocityChanged(const Vector3f& velocity)
{
    // A velocity that is not finite or beyond the crowd's speed bound counts as still, here as
    // in the crowd.
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    // The component keeps the filtered value for GetVelocity, while the crowd below is handed the
    // raw one.
    m_Velocity = AgentCrowd::usableObstacleVelocity(v) ? velocity : Vector3f(0, 0, 0);
    AgentCrowd* crowd = Crowd();
    if (crowd && IsInCrowd())
        crowd->setObstacleVelocity(m_CrowdIndex, v);
}

namespace
{
void OnObstacleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The cast holds because the callback is registered for this class's ID alone.
    static_cast<NavMeshObstacle*>(receiver)->TransformChanged(uint32_t(data.GetInt()));
}

void OnObstacleVelocityChanged(Object* receiver, int32_t, MessageData& data)
{
    if (const Vector3f* velocity = data.GetPointer<Vector3f>())
        static_cast<NavMeshObstacle*>(receiver)->VelocityChanged(*velocity);
}

void InitializeNavMeshObstacleClass()
{
    RegisterMessageCallback(ClassID_NavMeshObstacle, kOnTransformChanged, &OnObstacleTransformChanged,
                            kIntArgument);
    RegisterMessageCallback(ClassID_NavMeshObstacle, kOnDidVelocityChange, &OnObstacleVelocityChanged,
                            kVelocityArgument);
}

void RegisterNavMeshObstacleClass()
{
    RegisterObjectClass<NavMeshObstacle>();
    RegisterObjectTransfers<NavMeshObstacle>();
}
} // namespace

void RegisterClass_NavMeshObstacle()
{
    RegisterClassCallbacks(ClassID_NavMeshObstacle, &RegisterNavMeshObstacleClass,
                           &InitializeNavMeshObstacleClass, nullptr, nullptr);
}
