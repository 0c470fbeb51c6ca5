#pragma once
// PhysicsManager: the global manager of 3D physics. It owns the kit's scenes (created once per
// process when the class initialises, so they live beside the class), keeps the serialized
// settings (gravity, default material, the kit-held thresholds, solver iterations, whether rays
// hit triggers, the layer collision matrix), steps the active scene once per fixed time step,
// writes simulated poses back into transforms parents first, interpolates between steps, and
// dispatches the step's trigger, contact and joint-break reports as script messages. Reached
// through manager slot 9. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Physics/CollisionReports.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/RaycastHit.h"

class PhysicMaterial;
class Rigidbody;
struct InterpolationEntry;

// Appends every hit the kit reports for a ray to a list, converted to engine records, and
// asks for more.
class RaycastCollector : public Platform::PhysicsKit::RaycastReportCallback
{
  public:
    explicit RaycastCollector(std::vector<RaycastHit>& hits) : m_Hits(hits) {}
    bool OnHit(const Platform::PhysicsKit::RaycastHit& hit) override;

  private:
    std::vector<RaycastHit>& m_Hits;
};

class PhysicsManager : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
  public:
    static constexpr int kDepthListCount = 64;

    explicit PhysicsManager(MemoryLabel label);
    ~PhysicsManager() override;

    void Reset() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Class hooks: the kit, the scenes, the module interfaces and the player-loop hooks.
    static void InitializeClass();
    static void CleanupClass();
    // After a level's objects are gone: an empty active scene is made anew (materials, reports,
    // gravity, matrix and the kit-held thresholds carried over); a scene that still holds
    // actors (objects kept across the load) stays.
    static void RecreateScene();
    // A loaded material and the kit descriptor it had when its kit material was released.
    struct SavedMaterial
    {
        int32_t instanceID;
        Kit::MaterialDesc desc;
    };
    // Every loaded material saves its kit material's descriptor and releases the kit material,
    // in collection order; the saved descriptors are what a new scene recreates them from.
    static std::vector<SavedMaterial> ReleaseMaterialsForRecreation();
    // The process's kit scenes: the inactive scene once, a new active scene, the cloth scene
    // pool sized with every slot empty, the contact-report levels of the actor groups, and the
    // scene's materials 1 and 2.
    static void CreateScenes();
    // Installs the active scene's report callbacks, bound to this manager's queues, after
    // removing whatever was installed; and removes them.
    void SetupReports();
    void ReleaseReports();

    // Player-loop work.
    void FixedUpdate();
    void ResetInterpolations();
    void Interpolate();
    void StepZeroTime();
    void ProcessReports();

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    uint32_t GetLayerCollisionMask(int layer) const;
    // Stores a row and applies the matrix (the layer interface of scripts sets rows so).
    void SetLayerCollisionMask(int layer, uint32_t mask);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    int32_t GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);
    // Group collision flag (i, j) = bit j of row i, for i <= j: only the lower layer's row counts.
    void ApplyLayerCollisionMatrix();
    void ApplyDefaultMaterial();
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }

    // Ray queries; the direction is normalised, infinity is the largest finite distance.
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask);
    // One list, reused by every call; hits in the kit's order.
    const std::vector<RaycastHit>& RaycastAll(const Vector3f& origin, const Vector3f& direction,
                                              float maxDistance, uint32_t layerMask);

    // While false, the fixed step is writing poses: the classes of the collider class list do
    // not receive "OnTransformChanged" (their bit of the message-handler table is off) and rigid
    // bodies, which keep receiving it, consult the flag themselves.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }

    // Rigid bodies in the active scene, by the number of ancestors of their transform: the node
    // leaves whatever list holds it and is linked first in the list of that depth (63 or more
    // is reported and taken as 63). Constant time, as is the removal.
    void AddRigidbodyToDepthList(int depth, ListNode<Rigidbody>& node);
    void RemoveRigidbodyFromDepthList(ListNode<Rigidbody>& node);
    const List<Rigidbody>& GetDepthList(int depth) const { return m_DepthLists[depth]; }
    // The interpolation list. A rigidbody links its entry first and unlinks it through these,
    // so that a walk of the list in progress steps past an entry that leaves.
    void LinkInterpolationEntry(InterpolationEntry& entry);
    void UnlinkInterpolationEntry(InterpolationEntry& entry);
    const List<InterpolationEntry>& GetInterpolationList() const { return m_InterpolationList; }

    CollisionReportQueues& GetReportQueues() { return m_Reports; }

    // The cloth scene pool (the slots live beside the class): the scene a new skinned cloth
    // goes into, and the once-a-frame step of every scene that holds cloths, one job each,
    // joined by FinishClothScenes.
    Kit::Scene* FindLeastLoadedClothScene();
    void StartClothScenes();
    void FinishClothScenes();
    // On a worker: reads only the gravity and the smoothed frame time, written before the jobs.
    void SimulateClothSceneJob(Kit::Scene& scene);
    float GetSmoothedFrameTime() const { return m_SmoothedFrameTime; }
    // One entry of the cloth jobs' scratch array: what a job needs to find its work.
    struct ClothSceneJob
    {
        PhysicsManager* manager;
        Kit::Scene* scene;
    };

  private:
    // A walk of one of the lists in progress: the node it visits next. Unlinking a node
    // through the manager moves every walk that was to visit it on to the node after it, so
    // what a visit calls (transform messages, scripts' velocity messages) may unlink, relink or
    // destroy any body. Walks nest (outer is the walk this one runs inside).
    template <class T> struct ListWalk
    {
        ListNode<T>* next;
        ListWalk* outer;
    };
    template <class T, class Visit> static void Walk(List<T>& list, ListWalk<T>*& walks, Visit visit);
    template <class T> static void Unlink(ListNode<T>& node, ListWalk<T>* walks);

    void WriteBackPoses();

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int32_t m_SolverIterationCount;
    bool m_RaycastsHitTriggers;
    std::vector<uint32_t> m_LayerCollisionMatrix;

    bool m_TransformMessageEnabled = true;
    // Every concrete class deriving from Collider, collected when the manager is made.
    dynamic_array<int32_t> m_ColliderClasses;
    PhysicMaterial* m_CachedDefaultMaterial = nullptr;
    CollisionReportQueues m_Reports;
    // Each list holds its newest body first.
    List<Rigidbody> m_DepthLists[kDepthListCount];
    List<InterpolationEntry> m_InterpolationList;
    ListWalk<Rigidbody>* m_DepthWalks = nullptr;
    ListWalk<InterpolationEntry>* m_InterpolationWalks = nullptr;
    std::vector<RaycastHit> m_RaycastAllHits;

    float m_SmoothedFrameTime = 0;
    int m_ClothJobGroup = -1;
    std::vector<ClothSceneJob> m_ClothJobs;
};

// Null without a manager in slot 9.
PhysicsManager* GetPhysicsManagerPtr();
// The manager in slot 9, for callers that run only while it exists.
PhysicsManager& GetPhysicsManager();
// Null before the class initialised, and when the kit failed.
Kit::SDK* GetPhysicsSDK();
// Null before the class initialised, and when the kit failed.
Kit::Scene* GetDynamicsScene();
Kit::Scene* GetInactiveScene();

// The kit material of wheel colliders (scene material 2).
constexpr int kWheelMaterialIndex = 2;

template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);
        return;
    }
    transfer.Transfer(m_Gravity, "m_Gravity", 0x800);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);
    // The thresholds live in the kit; the transfer reads and writes them there.
    Kit::Scene* scene = GetDynamicsScene();
    Kit::SceneParameters defaults;
    Kit::SceneParameters& kit = scene ? Kit::GetParameters(*scene) : defaults;
    float bounceThreshold = kit.bounceThreshold;
    float sleepVelocity = kit.sleepLinearVelocity;
    float sleepAngularVelocity = kit.sleepAngularVelocity;
    float maxAngularVelocity = kit.maxAngularVelocity;
    float minPenetration = kit.minPenetrationForPenalty;
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    int32_t solverIterations = m_SolverIterationCount;
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    TransferVector(transfer, m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    if (transfer.IsReading())
    {
        if (scene)
        {
            kit.bounceThreshold = bounceThreshold;
            kit.sleepLinearVelocity = sleepVelocity;
            kit.sleepAngularVelocity = sleepAngularVelocity;
            kit.maxAngularVelocity = maxAngularVelocity;
            kit.minPenetrationForPenalty = minPenetration;
            m_SolverIterationCount =
                solverIterations < 1 ? 1 : (solverIterations > 100 ? 100 : solverIterations);
            kit.solverIterations = m_SolverIterationCount;
        }
    }
}

void RegisterClass_PhysicsManager();
