/*
 * Drives one crowd agent per component and copies the crowd's result back to the game object.
 * Joining the update lists registers the component with the manager and tries to enter the crowd;
 * from then on m_CrowdHandle, at least 0 while inside, decides whether the other methods act on
 * the crowd. Settings flow in through CheckConsistency and BuildSettings, and destinations are
 * snapped to a polygon before they become move targets. UpdateAfterStep then decides on arrival
 * and path renewal, while SyncTransform writes position and yaw to the transform. Moves made by
 * other code come back through TransformChanged, which g_WritingTransforms silences during the
 * agent's own writes.
 */
#include "Runtime/Navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Navigation/NavGeometry.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// Serves as the "unset" mark for the cached yaw and the initial destinations, and as the remaining
// distance of an agent outside the crowd.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265358979f;
NavigationLocalBoundsFunction g_LocalBounds = nullptr;
// While agents write their own transforms, their "OnTransformChanged" handling is off.
bool g_WritingTransforms = false;

// Null also when the manager exists but has no query loaded, so callers treat "no mesh" and "no
// manager" alike.
AgentCrowd* Crowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager && manager->GetLoadedQuery() ? manager->GetCrowd() : nullptr;
}

// The value when it is above low, at most high; low otherwise (a value that is not a number too).
float BoundedAbove(float value, float low, float high)
{
    // A comparison with a NaN is false, so it yields low; +infinity passes the test and is cut to
    // high.
    return value > low ? std::min(value, high) : low;
}

// The origin's height above the feet goes into the transform: one that is not a number is none,
// and it is held to the size bound either way.
float BoundedOffset(float offset)
{
    return std::isfinite(offset) ? std::clamp(offset, -AgentCrowd::kMaxSize, AgentCrowd::kMaxSize) : 0.0f;
}

void Warn(const char* message, int32_t instanceID)
{
    ReportLogMessage(message, 0, "", __LINE__, LogModeWarning, instanceID, 0);
}
} // namespace

void SetNavigationLocalBoundsFunction(NavigationLocalBoundsFunction function)
{
    g_LocalBounds = function;
}

NavigationLocalBoundsFunction GetNavigationLocalBoundsFunction()
{
    return g_LocalBounds;
}

// The destinations start infinite because no place has been asked for yet, and the infinite yaw
// makes the first SyncTransform read the transform's own heading.
NavMeshAgent::NavMeshAgent(MemoryLabel label)
    : Behaviour(label), m_Destination(kInfinity, kInfinity, kInfinity),
      m_RequestedDestination(kInfinity, kInfinity, kInfinity), m_CachedYaw(kInfinity)
{
    Reset();
}

NavMeshAgent::~NavMeshAgent()
{
    // Gives up the crowd agent and the manager's entry before the object's memory goes.
    RemoveFromManager();
}

// Restores the tunable settings and leaves the crowd handle, destinations and manager index alone.
// The crowd sees the new values at the next UpdateSettings.
void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Speed = 3.5f;
    m_Acceleration = 8.0f;
    m_AvoidancePriority = 50;
    m_AngularSpeed = 120.0f;
    m_StoppingDistance = 0.0f;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_WalkableMask = 0xFFFFFFFFu;
    m_ObstacleAvoidanceType = 4;
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    // Written so that a value that is not a number falls to the low end like a negative one
    // (a clamp would let it through); the high ends are the crowd's bounds.
    m_Speed = BoundedAbove(m_Speed, 0.0f, AgentCrowd::kMaxSpeed);
    // Has no crowd bound, since the distance is compared here and not handed to the crowd; an
    // infinite value becomes the largest finite float.
    m_StoppingDistance = BoundedAbove(m_StoppingDistance, 0.0f, std::numeric_limits<float>::max());
    m_Acceleration = BoundedAbove(m_Acceleration, 0.0f, AgentCrowd::kMaxSpeed);
    m_AngularSpeed = BoundedAbove(m_AngularSpeed, 0.0f, AgentCrowd::kMaxSpeed);
    // Height and radius keep a small positive floor, so neither a zero nor a negative size reaches
    // the crowd.
    m_Height = BoundedAbove(m_Height, 1e-5f, AgentCrowd::kMaxSize);
    m_Radius = BoundedAbove(m_Radius, 1e-5f, AgentCrowd::kMaxSize);
    m_BaseOffset = BoundedOffset(m_BaseOffset);
    // A quality outside the table would index past the crowd's avoidance settings.
    m_ObstacleAvoidanceType = std::clamp(m_ObstacleAvoidanceType, 0, AgentCrowd::kAvoidanceQualityCount - 1);
}

void NavMeshAgent::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    UpdateSettings();
}

// Fits the agent to the local bounds measured from the origin. With centre 0 and extents (0.5, 1,
// 0.25) the radius is 0.5, the height 2 and the base offset 1, which puts the feet one unit below
// the origin. Without a bounds function, or when it returns false, the default size is used.
void NavMeshAgent::ResetToBounds()
{
    Vector3f center, extents;
    GameObject* gameObject = GetGameObject();
    if (gameObject && g_LocalBounds && g_LocalBounds(*gameObject, center, extents))
    {
        m_Radius = std::max(std::max(center.x + extents.x, center.z + extents.z), 1e-5f);
        m_Height = std::max(2.0f * (center.y + extents.y), 1e-5f);
        UpdateSettings();
        SetBaseOffset(center.y + extents.y);
        return;
    }
    m_Radius = 0.5f;
    m_Height = 2.0f;
    UpdateSettings();
    SetBaseOffset(0.0f);
}

// Turns the component's fields into world-size crowd settings. The wider horizontal scale wins and
// signs are dropped: radius 0.5 under scale (2, 1, -3) gives 0.5 * 3 = 1.5. Speed, acceleration
// and quality are copied as they are, so CheckConsistency must have run first.
CrowdAgentSettings NavMeshAgent::BuildSettings()
{
    Vector3f scale(1, 1, 1);
    if (GameObject* gameObject = GetGameObject())
        if (Transform* transform = gameObject->GetTransform())
            scale = transform->GetLossyScale();
    CrowdAgentSettings settings;
    // A scale that is not a number, or one that carries the size past the bound, is held there.
    settings.radius = BoundedAbove(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z)), 1e-5f,
                                   AgentCrowd::kMaxSize);
    settings.height = BoundedAbove(m_Height * std::fabs(scale.y), 1e-5f, AgentCrowd::kMaxSize);
    settings.maxAcceleration = m_Acceleration;
    settings.maxSpeed = m_Speed;
    // The crowd's number runs the other way: 0 here becomes 99 there, and 50 becomes 49. The clamp
    // to 0..99 keeps the result in the same range.
    settings.priority = 99 - m_AvoidancePriority;
    // Avoidance type 0 clears the avoidance flag; the other types set it and also select the
    // quality.
    settings.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? CrowdAgentSettings::kAvoidance : 0) |
                                   (m_AutoTraverseOffMeshLink ? CrowdAgentSettings::kAutoTraverseLinks : 0) |
                                   (m_AutoBraking ? CrowdAgentSettings::kAutoBraking : 0));
    settings.avoidanceQuality = uint8_t(m_ObstacleAvoidanceType);
    settings.walkableMask = m_WalkableMask;
    return settings;
}

// Clamps even when the agent is outside the crowd, so the fields are already valid when it joins
// later.
void NavMeshAgent::UpdateSettings()
{
    CheckConsistency();
    if (AgentCrowd* crowd = Crowd(); crowd && IsInCrowd())
        crowd->updateAgentSettings(m_CrowdHandle, BuildSettings());
}

void NavMeshAgent::SetRadius(float radius)
{
    m_Radius = radius;
    UpdateSettings();
}

void NavMeshAgent::SetHeight(float height)
{
    m_Height = height;
    UpdateSettings();
}

void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = speed;
    UpdateSettings();
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    m_Acceleration = acceleration;
    UpdateSettings();
}

void NavMeshAgent::SetStoppingDistance(float distance)
{
    m_StoppingDistance = distance;
    // The stopping distance is not part of the crowd settings, so clamping is enough;
    // UpdateAfterStep reads the field directly.
    CheckConsistency();
}

void NavMeshAgent::SetAngularSpeed(float degrees)
{
    m_AngularSpeed = degrees;
    UpdateSettings();
}

void NavMeshAgent::SetAvoidancePriority(int32_t priority)
{
    m_AvoidancePriority = priority;
    UpdateSettings();
}

void NavMeshAgent::SetObstacleAvoidanceType(int32_t type)
{
    m_ObstacleAvoidanceType = type;
    UpdateSettings();
}

// Changes the height of the origin over the feet. The crowd agent's position is the fixed point:
// the transform is moved so that its local point (0, -offset, 0) lands there. Outside the crowd
// just the field changes.
void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = BoundedOffset(offset);
    AgentCrowd* crowd = Crowd();
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!crowd || !IsInCrowd() || !transform)
        return;
    const float* p = crowd->agentOf(m_CrowdHandle)->position;
    transform->MoveLocalPointTo(Vector3f(p[0], p[1], p[2]), Vector3f(0, -m_BaseOffset, 0));
}

// The world position of the local point below the origin by the base offset, the inverse of what
// SyncTransform does. Without a transform it is a default Vector3f.
Vector3f NavMeshAgent::FeetPosition()
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    return transform ? transform->TransformPoint(Vector3f(0, -m_BaseOffset, 0)) : Vector3f();
}

void NavMeshAgent::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (!manager)
        return;
    // A non-negative index means already registered, so a repeated call adds no second entry.
    // Registration comes before the crowd and stays even if joining fails, which lets
    // OnNavMeshChanged try again.
    if (m_ManagerIndex < 0)
        manager->RegisterAgent(*this, m_ManagerIndex);
    AddToCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    // The crowd is left first, while the manager is still at hand; the index is cleared last
    // because UnregisterAgent needs it.
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager(); manager && m_ManagerIndex >= 0)
        manager->UnregisterAgent(m_ManagerIndex);
    m_ManagerIndex = -1;
}

// Places the agent on the mesh at its feet. It does nothing while the simulation is not running or
// when the agent is already inside; a missing mesh or a refused position gives a warning and
// leaves it outside.
void NavMeshAgent::AddToCrowd()
{
    if (!IsSimulationRunning() || IsInCrowd())
        return;
    AgentCrowd* crowd = Crowd();
    if (!crowd)
    {
        Warn("Failed to create agent because there is no valid NavMesh", 0);
        return;
    }
    CheckConsistency();
    const Vector3f feet = FeetPosition();
    const float position[3] = {feet.x, feet.y, feet.z};
    if (!crowd->addAgent(m_CrowdHandle, position, BuildSettings()))
    {
        // IsInCrowd tests just this handle, so it is put back to -1 whatever addAgent left in it.
        m_CrowdHandle = -1;
        Warn("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    const AgentCorridor& corridor = crowd->agentOf(m_CrowdHandle)->corridor;
    // The polygon the agent stands on counts as its first target, and both destinations become the
    // snapped position, so a new agent has nowhere to go.
    m_TargetPolygon = corridor.pathCount > 0 ? corridor.path[0] : 0;
    m_Destination = m_RequestedDestination =
        Vector3f(corridor.position[0], corridor.position[1], corridor.position[2]);
    m_CachedYaw = kInfinity;
    float costs[32];
    const NavMeshLayers* layers = GetNavMeshLayers();
    // Costs are given per agent at joining; without the layers object each of the 32 areas costs
    // 1.
    for (uint32_t i = 0; i < 32; ++i)
        costs[i] = layers ? layers->GetLayerCost(i) : 1.0f;
    crowd->setAreaCosts(m_CrowdHandle, costs, 32);
}

void NavMeshAgent::RemoveFromCrowd()
{
    // Asks the manager for the crowd directly instead of through Crowd(), which returns null once
    // no query is loaded; the agent must still be removed then.
    if (IsInCrowd())
        if (AgentCrowd* crowd = GetNavMeshManager() ? GetNavMeshManager()->GetCrowd() : nullptr)
            crowd->removeAgent(m_CrowdHandle);
    m_CrowdHandle = -1;
    m_TargetPolygon = NavPolyRef(-1);
}

NavPolyRef NavMeshAgent::GetCurrentOffMeshLink() const
{
    AgentCrowd* crowd = Crowd();
    return crowd && IsInCrowd() ? crowd->traversalOf(m_CrowdHandle)->linkRef : 0;
}

void NavMeshAgent::SetCurrentOffMeshLink(NavPolyRef ref)
{
    if (AgentCrowd* crowd = Crowd(); crowd && IsInCrowd())
        crowd->setTraversalLink(m_CrowdHandle, ref);
}

// Lets an outside agent try to join, and snaps an inside one onto the changed mesh. One that
// cannot be snapped leaves the crowd but stays registered for the next change.
void NavMeshAgent::OnNavMeshChanged()
{
    if (!IsInCrowd())
    {
        AddToCrowd();
        return;
    }
    // A polygon reference from before the change must not match a new one, so the next
    // SetDestination makes a full move request.
    m_TargetPolygon = NavPolyRef(-1);
    AgentCrowd* crowd = Crowd();
    if (!crowd || !crowd->resnapAgent(m_CrowdHandle))
    {
        RemoveFromCrowd();
        return;
    }
    if (m_AutoRepath && m_HasRequestedDestination)
        SetDestination(m_RequestedDestination);
}

// Finds the polygon nearest to the target and hands it to the crowd. True means the crowd took the
// target, not that a complete path to it exists.
bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    AgentCrowd* crowd = Crowd();
    if (!crowd || !IsInCrowd())
    {
        ErrorStringObject(
            "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.",
            GetInstanceID());
        return false;
    }
    // A point that is not finite names no place: nothing is searched or kept.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return false;
    // Kept before the search, so a target that fails now is still the one automatic repathing
    // tries later.
    m_RequestedDestination = target;
    m_HasRequestedDestination = true;
    const float point[3] = {target.x, target.y, target.z};
    NavPolyRef ref = 0;
    float nearest[3];
    if (NavStatusFailed(crowd->navQuery()->findNearestPoly(point, crowd->queryExtents(),
                                                           *crowd->filterOf(m_CrowdHandle), &ref, nearest)) ||
        !ref)
        return false;
    // A target that moves within the same polygon just adjusts the end of the current path.
    // Another polygon, no earlier target, or a corridor that needs a recheck calls for a new
    // request.
    const bool samePolygon = m_TargetPolygon != NavPolyRef(-1) && ref == m_TargetPolygon;
    if (!samePolygon || crowd->agentOf(m_CrowdHandle)->corridor.needsRecheck())
    {
        if (!crowd->requestMoveTarget(m_CrowdHandle, ref, nearest))
            return false;
        m_TargetPolygon = ref;
    }
    else if (!crowd->adjustMoveTarget(m_CrowdHandle, m_TargetPolygon, nearest))
        return false;
    // Holds the snapped point, while m_RequestedDestination keeps the caller's own point for
    // repathing.
    m_Destination = Vector3f(nearest[0], nearest[1], nearest[2]);
    return true;
}

float NavMeshAgent::GetRemainingDistance()
{
    AgentCrowd* crowd = Crowd();
    if (!crowd || !IsInCrowd())
    {
        ErrorStringObject("\"GetRemainingDistance\" can only be called on an active agent that has been "
                          "placed on a NavMesh.",
                          GetInstanceID());
        return kInfinity;
    }
    return crowd->remainingDistance(m_CrowdHandle);
}

bool NavMeshAgent::HasPath() const
{
    AgentCrowd* crowd = Crowd();
    if (!crowd || !IsInCrowd() || m_TargetPolygon == NavPolyRef(-1))
        return false;
    const CrowdAgentRecord& agent = *crowd->agentOf(m_CrowdHandle);
    // An agent at or on a link has a path even without corners; a moving one needs at least one
    // corner.
    return agent.state == kCrowdAgentCrossingLink || agent.state == kCrowdAgentWaitingAtLink ||
           (agent.state == kCrowdAgentMoving && agent.cornerCount > 0);
}

void NavMeshAgent::UpdateAfterStep()
{
    AgentCrowd* crowd = Crowd();
    if (!crowd || !IsInCrowd())
        return;
    const float remaining = GetRemainingDistance();
    // The test is strict: with a stopping distance of 2, a remaining 1.5 stops the agent and
    // exactly 2 does not. HasPath keeps an agent without a route from counting as arrived. Stop or
    // resume is sent on each call, so an agent whose remaining distance grows again walks on.
    m_Arrived = remaining < m_StoppingDistance && HasPath();
    if (m_Arrived)
        crowd->stopAgent(m_CrowdHandle);
    else
        crowd->resumeAgent(m_CrowdHandle);
    if (!m_AutoRepath || !m_HasRequestedDestination)
        return;
    const CrowdAgentRecord& agent = *crowd->agentOf(m_CrowdHandle);
    const AgentCorridor& corridor = agent.corridor;
    const bool invalid = !corridor.isValid();
    // A partial path ends short of the target. It is renewed when the agent is within its own
    // radius of that end and the corridor asks for a recheck, but not in the middle of a link. The
    // negated comparison also lets a NaN distance through.
    const bool stale = agent.state != kCrowdAgentCrossingLink &&
                       (corridor.corridorFlags & AgentCorridor::kPartial) && corridor.needsRecheck() &&
                       !(remaining > agent.settings.radius);
    if (invalid || stale)
    {
        // Clearing the target polygon forces a full request; otherwise the same polygon could lead
        // to a mere adjustment of the old path.
        m_TargetPolygon = NavPolyRef(-1);
        SetDestination(m_RequestedDestination);
    }
}

// Puts the feet on the crowd position and turns the object towards its velocity. Both writes are
// silent and followed by one notification, so listeners see position and rotation change together.
void NavMeshAgent::SyncTransform(float deltaTime)
{
    AgentCrowd* crowd = Crowd();
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    if (!crowd || !IsInCrowd() || !transform)
        return;
    const CrowdAgentRecord& agent = *crowd->agentOf(m_CrowdHandle);
    const Vector3f feet(agent.position[0], agent.position[1], agent.position[2]);
    transform->SetPositionSilently(
        transform->CalculatePositionForLocalPoint(feet, Vector3f(0, -m_BaseOffset, 0)));

    if (m_CachedYaw == kInfinity)
        m_CachedYaw = QuaternionToEuler(transform->GetRotation()).y;
    const float* v = agent.velocity;
    // Below about 0.03 units per second on the ground the direction means little, so the heading
    // is held.
    if (v[0] * v[0] + v[2] * v[2] > 0.001f)
    {
        // Yaw is measured from +z towards +x: velocity along +z gives 0, along +x a quarter turn.
        const float wanted = std::atan2(v[0], v[2]);
        float delta = wanted - m_CachedYaw;
        // Brings the difference into 0..2pi, and the next test into -pi..pi, so the turn takes the
        // short way. From yaw 3 to -3 the difference -6 becomes about 0.283, a small positive
        // turn. It also copes with a cached yaw that has grown past a full circle.
        delta -= 2.0f * kPi * std::floor(delta / (2.0f * kPi));
        if (delta > kPi)
            delta -= 2.0f * kPi;
        const float speed = std::sqrt(NavVecDot(v, v));
        const float rate = m_AngularSpeed * kPi / 180.0f;
        // The turn rate is the smaller of the angular speed and a rate that shrinks with the angle
        // left. At 120 degrees per second the cap is about 2.094 radians; with 0.1 left at speed 1
        // the rate is 0.1 * 2 = 0.2, which eases the turn out.
        const float step = deltaTime * std::min(rate, std::fabs(delta) * (speed + 1.0f));
        // Limiting the step to the angle left keeps a long frame from overshooting.
        m_CachedYaw += (delta >= 0.0f ? 1.0f : -1.0f) * std::min(step, std::fabs(delta));
    }
    // A pure rotation about y, so pitch and roll on the transform are replaced.
    transform->SetRotationSilently(
        Quaternionf(0, std::sin(m_CachedYaw * 0.5f), 0, std::cos(m_CachedYaw * 0.5f)));

    // Without the flag the notification would reach TransformChanged, which would send the
    // position back to the crowd and discard the cached yaw.
    g_WritingTransforms = true;
    transform->NotifyTransformChanged(Transform::kPositionAndRotationChanged);
    g_WritingTransforms = false;
}

// Takes over changes made by other code: a new position moves the crowd agent, a new rotation
// makes the yaw be read again, and a new scale rebuilds the radius and height.
void NavMeshAgent::TransformChanged(uint32_t changeMask)
{
    if (g_WritingTransforms || !IsInCrowd())
        return;
    AgentCrowd* crowd = Crowd();
    if (!crowd)
        return;
    if (changeMask & Transform::kPositionChanged)
    {
        const Vector3f feet = FeetPosition();
        const float position[3] = {feet.x, feet.y, feet.z};
        crowd->setAgentPosition(m_CrowdHandle, position);
    }
    if (changeMask & Transform::kRotationChanged)
        m_CachedYaw = kInfinity;
    if (changeMask & Transform::kScaleChanged)
        UpdateSettings();
}

namespace
{
void OnAgentTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The message's integer carries the change mask. The cast relies on the callback being
    // registered for this class's ID.
    static_cast<NavMeshAgent*>(receiver)->TransformChanged(uint32_t(data.GetInt()));
}

void InitializeNavMeshAgentClass()
{
    RegisterMessageCallback(ClassID_NavMeshAgent, kOnTransformChanged, &OnAgentTransformChanged,
                            kIntArgument);
}

void RegisterNavMeshAgentClass()
{
    RegisterObjectClass<NavMeshAgent>();
    RegisterObjectTransfers<NavMeshAgent>();
}
} // namespace

void RegisterClass_NavMeshAgent()
{
    RegisterClassCallbacks(ClassID_NavMeshAgent, &RegisterNavMeshAgentClass, &InitializeNavMeshAgentClass,
                           nullptr, nullptr);
}
