/*
 * Owns the physics kit's SDK and scenes, steps the active scene and carries the results back to
 * the transforms. InitializeClass creates the kit objects and hangs the stepping functions into
 * the player loop; CleanupClass undoes this. A fixed step records the old poses, simulates, writes
 * the new poses back and then handles the queued reports, while Interpolate smooths the poses
 * shown between steps. The SDK and scenes are shared globals, whereas settings, body lists and
 * report queues belong to a manager object. RecreateScene swaps in a fresh scene after an unload
 * and restores settings and materials.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Platform/PhysicsKit/PhysicsKitJoints.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/ClothScenePool.h"
#include "Runtime/Physics/KitServices.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysXRaycast.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Player/Loading/LevelActivation.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

using Vantu::GameObject;

namespace
{
Kit::SDK* g_PhysicsSDK = nullptr;
Kit::Scene* g_DynamicsScene = nullptr;
// Made once and kept when the active scene is recreated; CleanupClass releases it.
Kit::Scene* g_InactiveScene = nullptr;
// The manager whose queues the installed report objects fill.
PhysicsManager* g_ReportOwner = nullptr;
// Whether the last step dropped contact pairs: a run of such steps is reported once.
bool g_DroppingContactPairs = false;

void ReportDroppedContactPairs()
{
    const size_t dropped = Kit::GetDroppedContactPairs(*g_DynamicsScene);
    if (dropped && !g_DroppingContactPairs)
    {
        const std::string message = "Physics: more than " + std::to_string(Kit::GetMaxContactPairs()) +
                                    " pairs of colliders touch; " + std::to_string(dropped) +
                                    " more pass through each other until fewer touch";
        ReportLogMessage(message.c_str(), 0, __FILE__, __LINE__, LogModeWarning, 0, 0);
    }
    // Remembering the last step limits the log to one line per run: dropped counts of 0, 5, 7, 0,
    // 3 warn at the 5 and at the 3.
    g_DroppingContactPairs = dropped != 0;
}

const Vector3f kDefaultGravity(0, -9.81f, 0);

// Each report object installed on the active scene is read, its slot emptied, and deleted.
void ReleaseInstalledReports()
{
    if (g_DynamicsScene)
    {
        Kit::TriggerReportCallback* triggers = Kit::GetTriggerReportCallback(*g_DynamicsScene);
        // The slot is emptied before the delete so that the scene is not left pointing at a freed
        // report object.
        Kit::SetTriggerReportCallback(*g_DynamicsScene, nullptr);
        delete triggers;
        Kit::ContactReportCallback* contacts = Kit::GetContactReportCallback(*g_DynamicsScene);
        Kit::SetContactReportCallback(*g_DynamicsScene, nullptr);
        delete contacts;
        Kit::JointBreakCallback* notify = Kit::GetJointBreakCallback(*g_DynamicsScene);
        Kit::SetJointBreakCallback(*g_DynamicsScene, nullptr);
        delete notify;
    }
    g_ReportOwner = nullptr;
}

// The kit keeps both for its whole life, and may free memory until the process ends: made
// once and never destroyed.
NovodexAllocator& KitAllocator()
{
    static NovodexAllocator* allocator = new NovodexAllocator();
    return *allocator;
}

ErrorStream& KitErrorStream()
{
    static ErrorStream* stream = new ErrorStream();
    return *stream;
}

float FixedDeltaTime()
{
    TimeManager* time = GetTimeManager();
    // Without a time manager the step is 0.02 seconds, which is 50 steps per second.
    return time ? time->GetFixedDeltaTime() : 0.02f;
}

void FixedStepHook()
{
    // The loop hooks look the manager up on every call instead of keeping a pointer, so an empty
    // slot merely skips the work.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}
void ResetInterpolationsHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetInterpolations();
}
void InterpolateHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Interpolate();
}
void ZeroTimeHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->StepZeroTime();
}
} // namespace

PhysicsManager& GetPhysicsManager()
{
    // Requires a manager in the slot, because the pointer is not checked. Code that can run
    // without one uses GetPhysicsManagerPtr.
    return *GetPhysicsManagerPtr();
}

Kit::SDK* GetPhysicsSDK()
{
    return g_PhysicsSDK;
}

PhysicsManager* GetPhysicsManagerPtr()
{
    GameManager* manager = GlobalManagerTable::GetSlot(kPhysicsManagerSlot);
    // The slot holds a general GameManager, so its class is checked before the cast.
    return manager && manager->IsDerivedFrom(ClassID_PhysicsManager) ? static_cast<PhysicsManager*>(manager)
                                                                     : nullptr;
}

Kit::Scene* GetDynamicsScene()
{
    return g_DynamicsScene;
}

Kit::Scene* GetInactiveScene()
{
    return g_InactiveScene;
}

PhysicsManager::PhysicsManager(MemoryLabel label)
    : GlobalGameManager(label), m_Gravity(kDefaultGravity), m_SolverIterationCount(6),
      m_RaycastsHitTriggers(true), m_LayerCollisionMatrix(32, 0xFFFFFFFFu)
{
    // A manager built before the kit exists only stores its settings; it has no reports installed
    // and an empty list of collider classes.
    if (g_PhysicsSDK && g_DynamicsScene)
    {
        Kit::GetParameters(*g_DynamicsScene).minPenetrationForPenalty = 0.01f;
        ApplyDefaultMaterial();
        SetupReports();
        // SetTransformMessageEnabled later switches the transform message for each class gathered
        // here.
        Object::CollectDerivedClasses(ClassID_Collider, m_ColliderClasses, true);
    }
}

PhysicsManager::~PhysicsManager()
{
    FinishClothScenes();
    if (g_ReportOwner == this)
    {
        // The installed report objects write into this manager's queues, so they must go before
        // the queues do.
        ReleaseReports();
        // A manager that goes while the one of slot 9 stays (a copy made for a transfer) hands
        // the reports back: the staying manager would get none any more.
        PhysicsManager* staying = GetPhysicsManagerPtr();
        if (staying && staying != this && g_DynamicsScene)
            staying->SetupReports();
    }
    // The lists unlink their nodes as they go; the bodies and entries stay with their owners.
}

void PhysicsManager::Reset()
{
    Super::Reset();
    // Without a scene only the base part is reset.
    if (!g_DynamicsScene)
        return;
    // Gravity and the layer matrix are only stored here; AwakeAfterLoad hands them to the scene.
    // The solver values below go straight in.
    m_Gravity = kDefaultGravity;
    m_LayerCollisionMatrix.assign(32, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    Kit::SceneParameters& parameters = Kit::GetParameters(*g_DynamicsScene);
    parameters.solverIterations = 6;
    parameters.minPenetrationForPenalty = 0.01f;
}

void PhysicsManager::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (!g_DynamicsScene)
        return;
    // Loaded data is outside input: a gravity that is not finite would turn every body's
    // position and velocity into NaN at the next step, so the default takes its place.
    if (!IsFiniteVector(m_Gravity))
    {
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        m_Gravity = kDefaultGravity;
    }
    Kit::SetGravity(*g_DynamicsScene, ToKit(m_Gravity));
    Kit::GetParameters(*g_DynamicsScene).solverIterations = m_SolverIterationCount;
    ApplyLayerCollisionMatrix();
    // The scene has a single material 0, so a manager outside the slot, such as a temporary copy,
    // must not overwrite it.
    if (GetPhysicsManagerPtr() == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (!IsFiniteVector(gravity))
    {
        // A refused gravity leaves the previous one in force, both in the field and in the scene.
        ErrorStringObject(kInvalidParameterMessage, GetInstanceID());
        return;
    }
    // Stored even when there is no scene; AwakeAfterLoad passes it on once there is one.
    m_Gravity = gravity;
    if (g_DynamicsScene)
        Kit::SetGravity(*g_DynamicsScene, ToKit(gravity));
}

uint32_t PhysicsManager::GetLayerCollisionMask(int layer) const
{
    // A stored matrix may hold fewer rows than layers: a missing row lets its layer collide
    // with every layer, as a new matrix does.
    if (layer < 0 || layer >= 32 || size_t(layer) >= m_LayerCollisionMatrix.size())
        return 0xFFFFFFFFu;
    return m_LayerCollisionMatrix[size_t(layer)];
}

void PhysicsManager::SetLayerCollisionMask(int layer, uint32_t mask)
{
    if (layer < 0 || layer >= 32)
        return;
    // A short matrix is filled up with rows that collide with everything, so that storing one row
    // does not change the meaning of the missing ones.
    if (m_LayerCollisionMatrix.size() < 32)
        m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    // Only this row changes. For layers 3 and 8 the row of 3 decides, so clearing bit 8 in row 3
    // parts them, while clearing bit 3 in row 8 has no effect.
    m_LayerCollisionMatrix[size_t(layer)] = mask;
    ApplyLayerCollisionMatrix();
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    if (!g_DynamicsScene)
        return;
    // Only the row of the lower layer of a pair is consulted. The rows are read through
    // GetLayerCollisionMask: a short stored matrix must not be read past its end.
    for (int i = 0; i < 32; ++i)
        for (int j = i; j < 32; ++j)
            Kit::SetGroupCollisionFlag(*g_DynamicsScene, i, j, (GetLayerCollisionMask(i) >> j) & 1u);
}

void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultMaterial = material;
    ApplyDefaultMaterial();
}

void PhysicsManager::ApplyDefaultMaterial()
{
    if (!g_DynamicsScene)
        return;
    // Remembered so that PhysicMaterial::AwakeAfterLoad can recognise itself as the default and
    // refresh material 0 after a change.
    m_CachedDefaultMaterial = m_DefaultMaterial;
    if (m_CachedDefaultMaterial)
    {
        m_CachedDefaultMaterial->CopyToDefaultMaterial();
        return;
    }
    // With no default material set, material 0 gets friction 0.6 and otherwise the description's
    // initial values.
    Kit::MaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    Kit::LoadMaterial(*g_DynamicsScene, 0, desc);
}

// ---------------------------------------------------------------------------------------------
// Stepping

// The walks of the interpolation and depth lists; see ListWalk.
template <class T, class Visit> void PhysicsManager::Walk(List<T>& list, ListWalk<T>*& walks, Visit visit)
{
    // The walk's position lives on the stack and is linked into a chain of running walks, so
    // Unlink can find and correct it. Walks started from inside a visit link to the outer one.
    ListWalk<T> walk{list.First(), walks};
    walks = &walk;
    while (walk.next != list.End())
    {
        ListNode<T>* node = walk.next;
        // The position moves on before the visit, so the visited entry may unlink itself or be
        // destroyed.
        walk.next = node->GetNext();
        visit(*node->GetOwner());
    }
    // Leaving restores the outer walk as the head of the chain; walks must therefore end in the
    // reverse order of their start.
    walks = walk.outer;
}

template <class T> void PhysicsManager::Unlink(ListNode<T>& node, ListWalk<T>* walks)
{
    // A walk about to step on this node is moved past it. In a list A, B, C, when the visit to A
    // unlinks B, the walk goes on with C instead of following a removed node.
    for (; walks; walks = walks->outer)
        if (walks->next == &node)
            walks->next = node.GetNext();
    node.RemoveFromList();
}

void PhysicsManager::FixedUpdate()
{
    if (!g_DynamicsScene)
        return;
    // The pose before the step becomes the starting point for interpolation, so it must be read
    // before Simulate. Extrapolating bodies need no old pose, but their teleported mark is cleared
    // as well.
    Walk(m_InterpolationList, m_InterpolationWalks,
         [](InterpolationEntry& entry)
         {
             entry.teleported = 0;
             Rigidbody& body = *entry.body;
             if (body.GetInterpolation() == kInterpolate && body.GetActor())
             {
                 Kit::Pose pose = Kit::GetGlobalPose(*body.GetActor());
                 entry.position = FromKit(pose.position);
                 entry.rotation = FromKit(pose.rotation);
             }
         });
    Kit::Simulate(*g_DynamicsScene, FixedDeltaTime());
    ReportDroppedContactPairs();
    Kit::FetchResults(*g_DynamicsScene);
    // Writing the poses back would otherwise make colliders react as if a script had moved them;
    // MeshCollider::TransformChanged, for one, sets its shape's local pose again.
    SetTransformMessageEnabled(false);
    WriteBackPoses();
    SetTransformMessageEnabled(true);
    // Comes last so that whatever the reports set off sees the transforms of the finished step,
    // with collider messages switched on again.
    ProcessReports();
}

void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    // The message is switched per class, not per object, so the switch affects all colliders at
    // once and has to be turned back on after use.
    if (MessageHandler* handler = GetMessageHandlerPtr())
        for (int32_t classID : m_ColliderClasses)
            handler->SetMessageCallbackEnabled(classID, kOnTransformChanged.messageID, enabled);
    m_TransformMessageEnabled = enabled;
}

namespace
{
void SetRigidbodyTransformMessagesEnabled(bool enabled)
{
    // Kept apart from the collider switch because Interpolate must silence the bodies alone: the
    // colliders still get its transform changes.
    if (MessageHandler* handler = GetMessageHandlerPtr())
        handler->SetMessageCallbackEnabled(ClassID_Rigidbody, kOnTransformChanged.messageID, enabled);
}
} // namespace

void PhysicsManager::WriteBackPoses()
{
    // The lists run from shallow to deep. Moving a parent also moves its children, so a child body
    // must be written after its parent or its world pose would be shifted once more.
    for (List<Rigidbody>& list : m_DepthLists)
        Walk(list, m_DepthWalks,
             [](Rigidbody& body)
             {
                 Kit::Actor* actor = body.GetActor();
                 // A sleeping body has not moved, and a body moved as kinematic is not driven by
                 // the simulation's result here, so their transforms stay untouched.
                 if (!actor || Kit::IsSleeping(*actor) || body.IsMovedAsKinematic())
                     return;
                 Transform* transform = GetComponentTransform(body);
                 if (!transform)
                     return;
                 Kit::Pose pose = Kit::GetGlobalPose(*actor);
                 transform->SetPositionAndRotation(FromKit(pose.position), FromKit(pose.rotation));
                 GameObject* gameObject = body.GetGameObject();
                 // The velocity is fetched and sent only when the game object supports the
                 // message.
                 if (gameObject && (gameObject->GetSupportedMessages() & kSupportsVelocityChanged))
                 {
                     Vector3f velocity = FromKit(Kit::GetLinearVelocity(*actor));
                     // The message carries the address of a local variable, so a receiver must
                     // copy the velocity if it wants it after the call.
                     MessageData data = MessageData::Pointer(&velocity, kVelocityArgument);
                     gameObject->SendMessageToComponents(kOnDidVelocityChange, data);
                 }
             });
}

void PhysicsManager::ResetInterpolations()
{
    // Puts the simulated pose back in place of the one Interpolate displayed, so the coming fixed
    // steps start from transforms that agree with the kit. The silent setter is used because
    // nothing has really moved.
    Walk(m_InterpolationList, m_InterpolationWalks,
         [](InterpolationEntry& entry)
         {
             Kit::Actor* actor = entry.body->GetActor();
             Transform* transform = GetComponentTransform(*entry.body);
             if (!actor || !transform || Kit::IsSleeping(*actor))
                 return;
             Kit::Pose pose = Kit::GetGlobalPose(*actor);
             transform->SetPositionAndRotationSilently(FromKit(pose.position), FromKit(pose.rotation));
         });
}

void PhysicsManager::Interpolate()
{
    TimeManager* time = GetTimeManager();
    if (!time || m_InterpolationList.empty())
        return;
    // Time passed since the last fixed step. With a current time of 1.015, a fixed time of 1.0 and
    // a step of 0.02, elapsed is 0.015 and alpha 0.75.
    const float elapsed = float(time->GetCurTime()) - float(time->GetFixedRecord().currentTime);
    const float fixedDelta = time->GetFixedDeltaTime();
    // A fixed delta of zero would divide by zero; alpha 1 then shows the newest pose.
    float alpha = fixedDelta > 0 ? elapsed / fixedDelta : 1;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // The bodies' own handler must not push the interpolated poses back into the kit.
    SetRigidbodyTransformMessagesEnabled(false);
    Walk(m_InterpolationList, m_InterpolationWalks,
         [&](InterpolationEntry& entry)
         {
             Rigidbody& body = *entry.body;
             Kit::Actor* actor = body.GetActor();
             Transform* transform = GetComponentTransform(body);
             // A teleported body is left alone until the next step clears the mark, since blending
             // from its old pose would draw it sliding across the jump.
             if (entry.teleported || !actor || !transform || Kit::IsSleeping(*actor))
                 return;
             Kit::Pose pose = Kit::GetGlobalPose(*actor);
             Vector3f position = FromKit(pose.position);
             Quaternionf rotation = FromKit(pose.rotation);
             if (body.GetInterpolation() == kExtrapolate)
             {
                 // Extrapolation runs ahead of the newest pose by the elapsed time itself, not by
                 // the clamped alpha: 4 units per second over 0.015 seconds add 0.06.
                 position = position + FromKit(Kit::GetLinearVelocity(*actor)) * elapsed;
                 Vector3f w = FromKit(Kit::GetAngularVelocity(*actor));
                 float speed = Magnitude(w);
                 // Below this speed the axis w / speed would be unreliable or a division by zero,
                 // so the rotation is kept as it is.
                 if (speed > 1e-5f)
                 {
                     // A quaternion holds half the turning angle: 2 radians per second over 0.01
                     // seconds turn by 0.02, so half is 0.01.
                     float half = speed * elapsed * 0.5f;
                     Vector3f axis = w / speed * std::sin(half);
                     Quaternionf delta(axis.x, axis.y, axis.z, std::cos(half));
                     float length = Magnitude(delta);
                     // Scaled back to unit length so that rounding does not creep into the
                     // rotation; a length near zero gives no turn instead of a division by almost
                     // nothing.
                     delta = length < 1e-5f ? Quaternionf::identity()
                                            : Quaternionf(delta.x / length, delta.y / length,
                                                          delta.z / length, delta.w / length);
                     // With the delta on the left, the turn is applied after the body's own
                     // rotation, that is, about world axes.
                     rotation = delta * rotation;
                 }
             }
             else
             {
                 // Blends from the pose before the last step to the pose after it: from 1 to 2 at
                 // alpha 0.75 gives 1.75. The display thus trails the simulation by up to one
                 // step.
                 position = entry.position * (1 - alpha) + position * alpha;
                 rotation = QuaternionSlerp(entry.rotation, rotation, alpha);
             }
             transform->SetPositionAndRotation(position, rotation);
         });
    SetRigidbodyTransformMessagesEnabled(true);
}

void PhysicsManager::StepZeroTime()
{
    if (!g_DynamicsScene)
        return;
    // A step of no length lets the kit process changes and gather reports without advancing time.
    // No poses are written back afterwards.
    Kit::Simulate(*g_DynamicsScene, 0);
    Kit::FetchResults(*g_DynamicsScene);
    ProcessReports();
}

// ---------------------------------------------------------------------------------------------
// The lists

void PhysicsManager::AddRigidbodyToDepthList(int depth, ListNode<Rigidbody>& node)
{
    // Bodies at the last list's depth or deeper share that list, where a parent is no longer
    // certain to be written before its child; hence the message.
    if (depth >= kDepthListCount - 1)
    {
        ErrorStringObject(
            "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange",
            node.GetOwner()->GetInstanceID());
        depth = kDepthListCount - 1;
    }
    // A negative depth (no ancestor count gives one) would index before the lists.
    if (depth < 0)
        depth = 0;
    // The node may still be in another list, or be the next stop of a running walk, so it is taken
    // out through Unlink before it is linked again.
    Unlink(node, m_DepthWalks);
    // A node put at the front is not reached by a walk already under way in this list, so a body
    // re-added during its own visit is not visited there twice.
    m_DepthLists[depth].push_front(node);
}

void PhysicsManager::RemoveRigidbodyFromDepthList(ListNode<Rigidbody>& node)
{
    // Goes through Unlink rather than removing the node directly, because a message sent during
    // WriteBackPoses may lead here while the list is being walked.
    Unlink(node, m_DepthWalks);
}

void PhysicsManager::LinkInterpolationEntry(InterpolationEntry& entry)
{
    // Linking an entry twice is harmless: it is first taken out and so stays in the list once.
    Unlink(entry.node, m_InterpolationWalks);
    m_InterpolationList.push_front(entry.node);
}

void PhysicsManager::UnlinkInterpolationEntry(InterpolationEntry& entry)
{
    Unlink(entry.node, m_InterpolationWalks);
}

// ---------------------------------------------------------------------------------------------
// Ray queries

namespace
{
void FillHit(const Kit::RaycastHit& kitHit, RaycastHit& hit)
{
    hit.point = FromKit(kitHit.point);
    hit.normal = FromKit(kitHit.normal);
    hit.faceIndex = kitHit.faceIndex;
    hit.distance = kitHit.distance;
    hit.barycentricU = kitHit.u;
    hit.barycentricV = kitHit.v;
    // A shape's user data is the Collider that owns it; a hit without a shape gives a null
    // collider.
    hit.collider = kitHit.shape ? static_cast<Collider*>(Kit::GetUserData(*kitHit.shape)) : nullptr;
}

} // namespace

bool RaycastCollector::OnHit(const Kit::RaycastHit& kitHit)
{
    RaycastHit hit;
    // The values are copied into the engine's own hit type, so the collected list does not depend
    // on the kit's hit after this call.
    FillHit(kitHit, hit);
    m_Hits.push_back(hit);
    return true;
}

namespace
{
float FiniteDistance(float distance)
{
    // Infinity becomes the largest finite float. NaN would too, as the comparison fails for it,
    // but both ray functions refuse NaN beforehand.
    return distance <= FLT_MAX ? distance : FLT_MAX;
}
} // namespace

// The unit direction of a ray; false for a direction of no length or that is not finite.
static bool RayDirection(const Vector3f& direction, Vector3f& unit)
{
    if (!IsFiniteVector(direction))
        return false;
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Finite components can still fail here: 1e20 squared overflows a float to infinity, and 1e-30
    // squared vanishes to zero. Either would spoil the division below.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    unit = Vector3f(direction.x / length, direction.y / length, direction.z / length);
    return true;
}

bool PhysicsManager::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                             RaycastHit& hit, uint32_t layerMask)
{
    Vector3f unit;
    // A script's ray is outside input: an origin that is not finite or a NaN distance would
    // carry NaN into the kit's sweep, so such a ray hits nothing.
    if (!g_DynamicsScene || !IsFiniteVector(origin) || !RayDirection(direction, unit) ||
        std::isnan(maxDistance))
        return false;
    Kit::RaycastHit kitHit;
    // The kit gets a unit direction, so maxDistance and the returned distance are in world units
    // whatever the length of the caller's vector. The 3 takes in static and moving shapes.
    if (!Kit::RaycastClosest(*g_DynamicsScene, ToKit(origin), ToKit(unit), FiniteDistance(maxDistance), 3,
                             layerMask, kitHit))
        return false;
    // Reached only on a hit; the caller's structure is untouched when the result is false.
    FillHit(kitHit, hit);
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Vector3f& origin, const Vector3f& direction,
                                                          float maxDistance, uint32_t layerMask)
{
    // The result is a reference to this member, so the next call overwrites it; a caller that
    // needs the hits longer must copy them. Clearing first makes a refused ray return an empty
    // list.
    m_RaycastAllHits.clear();
    Vector3f unit;
    // Refused as in Raycast: NaN from the ray would reach the kit's sweep.
    if (!g_DynamicsScene || !IsFiniteVector(origin) || !RayDirection(direction, unit) ||
        std::isnan(maxDistance))
        return m_RaycastAllHits;
    RaycastCollector collector(m_RaycastAllHits);
    Kit::RaycastAll(*g_DynamicsScene, ToKit(origin), ToKit(unit), FiniteDistance(maxDistance), 3, layerMask,
                    collector);
    return m_RaycastAllHits;
}

// ---------------------------------------------------------------------------------------------
// Class hooks

void PhysicsManager::InitializeClass()
{
    // Lets data saved under the older field name load into the present one.
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    CreateRaycastInterface();
    CreatePhysicsModule();
    // Each stage below needs the one before it, and a failure returns early. The loop hooks are
    // set near the end, so a failed start leaves physics unstepped instead of half running.
    if (!g_PhysicsSDK)
        g_PhysicsSDK = Kit::CreateSDK(KitAllocator(), KitErrorStream());
    if (!g_PhysicsSDK)
    {
        ReportLogMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogModeInternalError, 0, 0);
        return;
    }
    if (!Kit::InitCooking(KitErrorStream()))
    {
        ReportLogMessage("Couldn't load physics ", 0, __FILE__, __LINE__, kLogModeInternalError, 0, 0);
        return;
    }
    CreateScenes();
    if (!g_DynamicsScene || !g_InactiveScene)
    {
        ReportLogMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogModeInternalError, 0, 0);
        return;
    }
    CreateControllerManager();
    RegisterPhysicsMessageHandlers();
    // From here on the player loop drives the manager, which is why the scenes have to exist by
    // now.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.PhysicsFixedStep = &FixedStepHook;
    hooks.PhysicsBeforeFirstFixedStep = &ResetInterpolationsHook;
    hooks.PhysicsInterpolate = &InterpolateHook;
    hooks.PhysicsRefreshWhilePaused = &ZeroTimeHook;
    InstallClothScenePool();
    // Each scene unload gives the chance to swap in a fresh kit scene; RecreateScene itself
    // decides whether that is possible.
    RegisterSceneUnloadedCallback(&PhysicsManager::RecreateScene);
}

void PhysicsManager::CreateScenes()
{
    // The descriptor's step and solver values are the kit's own here: the engine passes the
    // fixed delta time to every step itself.
    if (!g_InactiveScene)
        g_InactiveScene = Kit::CreateScene(ToKit(kDefaultGravity));
    // The old pointer is simply overwritten, so a caller replacing a scene must release the old
    // one first, as RecreateScene does.
    g_DynamicsScene = Kit::CreateScene(ToKit(kDefaultGravity));
    ResetClothScenePool();
    if (!g_DynamicsScene)
        return;
    // The contact-report levels: level 1 wants the start and the end of a touch, level 2 also
    // every step of touching. A pair is reported when either side wants it.
    const uint32_t levels[3] = {0, Kit::kStartTouch | Kit::kEndTouch,
                                Kit::kStartTouch | Kit::kEndTouch | Kit::kTouch};
    // The levels of both actors are joined: levels 1 and 2 together report start, end and every
    // touching step, while 0 with 0 reports nothing.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Kit::SetActorGroupPairFlags(*g_DynamicsScene, i, j, levels[i] | levels[j]);
    Kit::SetGroupCollisionFlag(*g_DynamicsScene, 3, 3, false);
    // Materials 1 and 2 exist for the engine's own use; 2 is the wheels'.
    Kit::MaterialDesc plain;
    // The indices follow from the order of creation in the new scene, where 0 is the default.
    // These two must therefore be made before any PhysicMaterial claims an index.
    Kit::CreateMaterial(*g_DynamicsScene, plain);
    Kit::MaterialDesc wheels;
    wheels.flags = 16;
    Kit::CreateMaterial(*g_DynamicsScene, wheels);
}

void PhysicsManager::SetupReports()
{
    // Whatever is installed goes first, even another manager's objects, since the scene has one
    // slot for each kind and overwriting it would leak the old object.
    ReleaseReports();
    if (!g_DynamicsScene)
        return;
    Kit::SetTriggerReportCallback(*g_DynamicsScene, new TriggerMessage(m_Reports.triggers));
    Kit::SetContactReportCallback(*g_DynamicsScene, new ContactMessage(m_Reports.collisions));
    Kit::SetJointBreakCallback(*g_DynamicsScene, new BrokenJointMessage(m_Reports.jointBreaks));
    g_ReportOwner = this;
}

void PhysicsManager::ReleaseReports()
{
    // Removes the installed objects whoever owns them, so the destructor checks g_ReportOwner
    // before calling this.
    ReleaseInstalledReports();
}

void PhysicsManager::RecreateScene()
{
    // A scene that still holds actors, joints or cloths (of objects kept across the load) stays:
    // releasing it would free them under their components.
    if (!g_DynamicsScene || Kit::GetActorCount(*g_DynamicsScene) != 0 ||
        Kit::GetJointCount(*g_DynamicsScene) != 0 || Kit::GetClothCount(*g_DynamicsScene) != 0)
        return;
    // The material values must be read while the old scene still exists.
    const std::vector<SavedMaterial> saved = ReleaseMaterialsForRecreation();
    // The thresholds are the kit's own and outlive the scene.
    const Kit::SceneParameters parameters = Kit::GetParameters(*g_DynamicsScene);
    // Noted before the release, which sets g_ReportOwner to null.
    PhysicsManager* owner = g_ReportOwner ? g_ReportOwner : GetPhysicsManagerPtr();
    if (owner)
        owner->ReleaseReports();
    // The pool's scenes are released and its slots emptied, except the scenes that still
    // simulate a skinned cloth kept across the load: releasing those would free the kit cloth
    // under its component (a crash when the component next touches it). They go back into the
    // new pool.
    const std::vector<Kit::Scene*> busyClothScenes = TakeBusyClothScenes();
    Kit::ReleaseScene(g_DynamicsScene);
    CreateScenes();
    // Handed back before the scene is checked, so that the cloth scenes still in use are not lost
    // when creating the new scene fails.
    ReturnClothScenes(busyClothScenes);
    if (!g_DynamicsScene)
    {
        ReportLogMessage("Couldn't load physics", 0, __FILE__, __LINE__, kLogModeInternalError, 0, 0);
        return;
    }
    Kit::GetParameters(*g_DynamicsScene) = parameters;
    if (owner)
        owner->SetupReports();
    for (const SavedMaterial& entry : saved)
    {
        // Materials are remembered by instance ID and looked up again, so one that no longer
        // exists is skipped.
        PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::IDToPointer(entry.instanceID));
        if (!material)
            continue;
        int index = Kit::CreateMaterial(*g_DynamicsScene, entry.desc);
        if (index < 0)
        {
            // Shapes of this material fall back to the default material; the scene's default
            // itself is left as it is.
            ErrorStringObject((std::string("Invalid physics material ") + material->GetName()).c_str(),
                              entry.instanceID);
            material->AdoptKitMaterial(-1);
            continue;
        }
        // The new index is set before AwakeAfterLoad, which then loads its values into that
        // material instead of creating a second one.
        material->AdoptKitMaterial(index);
        material->AwakeAfterLoad(0);
    }
    // The new scene starts with default settings. Waking the manager last gives it the stored
    // gravity, solver iterations, layer matrix and default material, the latter from materials
    // that are already back in the scene.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AwakeAfterLoad(0);
}

std::vector<PhysicsManager::SavedMaterial> PhysicsManager::ReleaseMaterialsForRecreation()
{
    std::vector<SavedMaterial> saved;
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID_PhysicMaterial, &materials, false);
    for (Object* object : materials)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(object);
        SavedMaterial entry{material->GetInstanceID(), material->BuildDesc()};
        // The entry starts with the values of the fields and is overwritten by what the scene
        // holds, if this material has a kit counterpart.
        if (g_DynamicsScene && material->GetKitMaterialIndex() >= 0)
            Kit::SaveMaterial(*g_DynamicsScene, material->GetKitMaterialIndex(), entry.desc);
        // Must follow the save, because it resets the index the save needs.
        material->ReleaseKitMaterial();
        saved.push_back(entry);
    }
    return saved;
}

void PhysicsManager::CleanupClass()
{
    // The hooks are cleared first so that the player loop can no longer reach the manager while
    // the kit is taken down.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.PhysicsFixedStep = nullptr;
    hooks.PhysicsBeforeFirstFixedStep = nullptr;
    hooks.PhysicsInterpolate = nullptr;
    hooks.PhysicsRefreshWhilePaused = nullptr;
    RemoveClothScenePool();
    ReleaseRaycastInterface();
    ReleasePhysicsModule();
    // Without an SDK no scenes were made either, so nothing further is left to release.
    if (!g_PhysicsSDK)
        return;
    DestroyControllerManager();
    // Called only for its releases; the saved values are dropped, as no new scene will follow.
    ReleaseMaterialsForRecreation();
    // The report objects are fetched from the active scene, so they must be deleted before that
    // scene is released.
    ReleaseInstalledReports();
    Kit::ReleaseScene(g_DynamicsScene);
    Kit::ReleaseScene(g_InactiveScene);
    g_DynamicsScene = nullptr;
    g_InactiveScene = nullptr;
    ReleaseClothScenes();
    // The SDK goes after everything created from it: materials, reports, scenes and cloth scenes.
    Kit::ReleaseSDK(g_PhysicsSDK);
    Kit::CloseCooking();
    g_PhysicsSDK = nullptr;
}

namespace
{
void RegisterPhysicsManagerClass()
{
    RegisterObjectClass<PhysicsManager>();
    RegisterObjectTransfers<PhysicsManager>();
}
} // namespace

void RegisterClass_PhysicsManager()
{
    // Registers InitializeClass and CleanupClass as the class's start and end callbacks; the kit's
    // lifetime hangs on them, not on any manager object.
    RegisterClassCallbacks(ClassID_PhysicsManager, &RegisterPhysicsManagerClass,
                           &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);
}
