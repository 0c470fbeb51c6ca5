#pragma once
// The 2D physics module: one Box2D world for the whole game with its shared static ground
// body, the contact listener and filter, and the manager that steps the world in the fixed
// step, writes simulated poses back into transforms (parents before children) and
// interpolates them between steps. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Physics2D/RaycastHit2D.h"

class b2World;
class b2Body;
class Rigidbody2D;
class CollisionListener2D;
class Collider2D;

class Physics2DManager : public IPhysics2D
{
  public:
    static constexpr int kDepthListCount = 64;

    Physics2DManager();
    ~Physics2DManager() override;

    // One world step with the time manager's fixed delta, pose write-back and contact messages.
    void FixedUpdate() override;
    // Once per frame: interpolated or extrapolated poses of the bodies that ask for them.
    void InterpolatePoses() override;

    // (Re)inserts the rigidbody in the list of its current hierarchy depth.
    void AddRigidbody(Rigidbody2D& rigidbody);
    void RemoveRigidbody(Rigidbody2D& rigidbody);

    // Off while the manager writes poses, so that colliders do not rebuild their shapes for
    // the manager's own writes.
    void SetColliderTransformMessagesEnabled(bool enabled);
    bool GetColliderTransformMessagesEnabled() const { return m_ColliderTransformMessagesEnabled; }

    // Queries. Colliders are filtered by layer mask and by their transform's world z within
    // [minDepth, maxDepth] (swapped when reversed); triggers only while the settings let
    // queries hit them.
    // The nearest (smallest z) collider containing the point, or null.
    Collider2D* OverlapPoint(const Vector2f& point, int32_t layerMask, float minDepth, float maxDepth);
    // Every collider containing the point, once each, nearest first.
    int OverlapPointAll(const Vector2f& point, int32_t layerMask, float minDepth, float maxDepth,
                        dynamic_array<Collider2D*>& colliders);
    // Every collider the segment crosses, once each, by fraction; colliders holding the start
    // come first with fraction 0.
    int LinecastAll(const Vector2f& start, const Vector2f& end, int32_t layerMask, float minDepth,
                    float maxDepth, dynamic_array<RaycastHit2D>& hits);
    // Colliders a 3D ray meets, each taken to lie in the plane z = its transform's world z, in
    // the order the ray reaches those planes. A ray that keeps its depth meets nothing.
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                           int32_t layerMask, dynamic_array<RaycastHit2D>& hits);
    int GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction, float distance,
                                   int32_t layerMask, RaycastHit2D* results, int length);

  private:
    void WriteBackPoses();

    List<Rigidbody2D> m_DepthLists[kDepthListCount];
    List<Rigidbody2D> m_InterpolationList;
    dynamic_array<int32_t> m_ColliderClasses;
    bool m_ColliderTransformMessagesEnabled = true;
    bool m_ListsDirty = true;
};

// Null before CreatePhysics2DModule and after DestroyPhysics2DModule.
Physics2DManager* GetPhysics2DManager();
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
CollisionListener2D* GetCollisionListener2D();

// Creates manager, world, ground body, listener and filter and fills the player-loop hooks.
// Creating an existing module does nothing.
void CreatePhysics2DModule();
// Destroys the world (every body, fixture and joint) after telling the components that held
// them, deletes the manager and clears the hooks and the module slot.
void DestroyPhysics2DModule();
