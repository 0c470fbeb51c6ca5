#pragma once
// Collider2D: the base of the 2D collider components. A collider turns its shape into Box2D
// fixtures on the body of the Rigidbody2D it belongs to (its own game object's or the nearest
// ancestor's) or, without one, on the world's ground body; the shape classes only build
// shapes. Fixtures exist while the collider is enabled in an active game object and are
// rebuilt on shape, trigger, transform and rigidbody changes. Main thread only.
#include <box2d/b2_fixture.h>

#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

class Rigidbody2D;
class b2Body;
class b2Shape;

enum ShapeStatus2D : int32_t
{
    kShapesBuilt = 0,
    kNoShapeBuilt = 1,
    kSomeShapesDropped = 2,
};

class Collider2D : public Behaviour
{
    VANTU_OBJECT_CLASS(Collider2D, Behaviour)
  public:
    explicit Collider2D(MemoryLabel label);
    ~Collider2D() override;

    void Reset() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    // The component's hooks are its life cycle operations below.
    void Deactivate(int32_t deactivationMode) override { DeactivateComponent(deactivationMode); }
    void JoinUpdateLists() override { AddToManager(); }
    void LeaveUpdateLists() override { RemoveFromManager(); }
    // Enabled in an active game object: the fixtures are built when there are none.
    void AddToManager();
    // Disabled or inactive: the fixtures go, their contacts without exit messages.
    void RemoveFromManager();
    // The behaviour part, then the fixtures and every contact record of the collider.
    void DeactivateComponent(int32_t deactivationMode);

    // Builds the shape(s) and hands them to CreateFixtures; `ignore` is a rigidbody that is
    // going away and must not carry them.
    virtual void CreateShapes(Rigidbody2D* ignore) = 0;
    // Fits the shape to what the game object shows (its renderer's or mesh's bounds, for a
    // polygon its sprite's outline); the defaults without them.
    virtual void ResetToBounds() {}

    // The body the fixtures go on and the matrix that maps collider-local points into its frame.
    void FindAttachedBody(Rigidbody2D* ignore, b2Body*& body, Matrix4x4f& toBody);
    void Recreate(bool keepContacts, Rigidbody2D* ignore);
    void DestroyFixtures(bool keepContacts);
    // The rigidbody whose body carries the fixtures; null on the ground body or without fixtures.
    Rigidbody2D* GetAttachedRigidbody() const;
    // The world took the fixtures with it (the module went away).
    void ForgetFixtures();

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PhysicsMaterial2D* GetMaterial() const { return m_Material; }
    void SetMaterial(PhysicsMaterial2D* material);
    bool OverlapPoint(const Vector2f& point) const;

    int32_t GetShapeStatus() const { return m_ShapeStatus; }
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    bool IsEnabledInActiveGameObject() const;
    // A convex piece of the shape could not be built; the others were.
    void MarkPiecesDropped() { m_ShapeStatus = kSomeShapesDropped; }

    // Handlers of "OnTransformChanged" and "OnLayersChanged".
    void TransformChanged(uint32_t changeFlags);
    void LayersChanged();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // One fixture per shape on the body; nothing when the game object is inactive or the
    // collider disabled. The definition brings the shape when `shapes` is null.
    void CreateFixtures(b2FixtureDef& definition, b2Body* body, const b2Shape* const* shapes, int count);

  protected:
    // The definition every shape class starts from.
    static b2FixtureDef MakeFixtureDefinition();
    bool IsGameObjectActive() const;

    int32_t m_ShapeStatus = kShapesBuilt;

  private:
    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;
    dynamic_array<b2Fixture*> m_Fixtures;
};

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Align();
}

// The rigidbody (other than `ignore`) on the game object or else on its nearest ancestor whose
// game object is active.
Rigidbody2D* FindRigidbody2DInParents(GameObject* gameObject, Rigidbody2D* ignore);
// Maps a collider-local point through the matrix of FindAttachedBody (z taken as 0).
inline b2Vec2 MapToBody(const Matrix4x4f& m, float x, float y)
{
    return b2Vec2(m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3),
                  m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3));
}

void RegisterClass_Collider2D();
