/*
 * Manages the Box2D fixtures of a 2D collider from creation to removal. A derived class builds its
 * shapes in CreateShapes, with FindAttachedBody to choose the body and matrix and CreateFixtures
 * to attach the result. Changes to trigger, material or transform do not edit fixtures in place;
 * they go through Recreate, which destroys and rebuilds them and tells the contact listener
 * whether the contacts are ending or only being rebuilt. Each fixture carries its collider in its
 * user data, and a body carries its rigidbody, whose mass is updated whenever fixtures come or go.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_shape.h>

#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// Treats the rigidbody named by ignore as absent, so shapes can be rebuilt as if it were already
// gone. A rigidbody on an inactive object does not count either.
Rigidbody2D* UsableRigidbody(GameObject* gameObject, Rigidbody2D* ignore)
{
    Vantu::Component* component = gameObject->QueryComponentByExactClassID(ClassID_Rigidbody2D);
    Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(component);
    if (!rigidbody || rigidbody == ignore || !gameObject->IsActiveInHierarchy())
        return nullptr;
    return rigidbody;
}

// Gives null for a body with no rigidbody in its user data, and callers then skip the mass update.
Rigidbody2D* RigidbodyOfBody(b2Body* body)
{
    return body ? reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer) : nullptr;
}
} // namespace

Collider2D::Collider2D(MemoryLabel label) : Behaviour(label), m_Fixtures(label) {}

Collider2D::~Collider2D()
{
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveColliderContacts(this);
    DestroyFixtures(false);
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
}

bool Collider2D::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject && gameObject->IsActiveInHierarchy();
}

bool Collider2D::IsEnabledInActiveGameObject() const
{
    return GetEnabled() && IsGameObjectActive();
}

void Collider2D::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Nothing is built while the object is inactive, whatever the awake mode.
    if (!IsGameObjectActive())
        return;
    if (awakeMode == kAwakeCreatedFromCode || awakeMode == kAwakeAfterAddOrCopy)
        Recreate(false, nullptr);
    // The animation system wakes a component with 16 after writing one of its fields: the shape
    // is rebuilt from the written values, its contacts kept.
    else if (awakeMode == 16)
        Recreate(true, nullptr);
}

void Collider2D::AddToManager()
{
    // Fixtures may already exist from an earlier Recreate; building again would attach a second
    // set.
    if (m_Fixtures.empty())
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyFixtures(false);
}

void Collider2D::DeactivateComponent(int32_t deactivationMode)
{
    Super::Deactivate(deactivationMode);
    DestroyFixtures(false);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveColliderContacts(this);
}

Rigidbody2D* FindRigidbody2DInParents(GameObject* gameObject, Rigidbody2D* ignore)
{
    // The search starts at the object itself, so its own rigidbody wins over any ancestor's.
    for (Transform* transform = gameObject ? gameObject->GetTransform() : nullptr; transform;
         transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObject();
        if (!owner)
            return nullptr;
        if (Rigidbody2D* rigidbody = UsableRigidbody(owner, ignore))
            return rigidbody;
    }
    return nullptr;
}

// Walks up from the collider to the nearest usable rigidbody that already has a Box2D body, and
// returns that body with the matrix from collider space to body space. A rigidbody without a body
// is passed over and the walk goes on, unlike in FindRigidbody2DInParents. With none found, the
// shape goes on the ground body in world space.
void Collider2D::FindAttachedBody(Rigidbody2D* ignore, b2Body*& body, Matrix4x4f& toBody)
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    body = GetPhysics2DGroundBody();
    toBody = Matrix4x4f();
    if (!transform)
        return;
    for (Transform* at = transform; at; at = at->GetParent())
    {
        GameObject* owner = at->GetGameObject();
        if (!owner)
            break;
        Rigidbody2D* rigidbody = UsableRigidbody(owner, ignore);
        if (!rigidbody || !rigidbody->GetBody())
            continue;
        body = rigidbody->GetBody();
        if (at == transform)
        {
            // The body already carries this object's position and rotation, so only scale is left:
            // with scale (2, 3, 1) the local point (1, 1) becomes (2, 3).
            const Vector3f scale = transform->GetLossyScale();
            toBody.Get(0, 0) = scale.x;
            toBody.Get(1, 1) = scale.y;
            toBody.Get(2, 2) = scale.z;
        }
        else
        {
            // A body has no scale, so the ancestor's scale must stay in the shape. For an
            // unrotated ancestor at x 10 with scale 2, a child at local x 1 lies at world x 12 and
            // lands at 2 in body space, not 1.
            const Matrix4x4f toAncestor = at->GetWorldToLocalMatrixNoScale();
            const Matrix4x4f toWorld = transform->GetLocalToWorldMatrix();
            MultiplyMatrices4x4(&toAncestor, &toWorld, &toBody);
        }
        return;
    }
    toBody = transform->GetLocalToWorldMatrix();
}

// Starting values for a derived class. CreateFixtures overwrites friction, restitution, density
// and the sensor flag, while the filter set here stays: category 1, all 16 mask bits, group 0.
b2FixtureDef Collider2D::MakeFixtureDefinition()
{
    b2FixtureDef definition;
    definition.friction = 0.2f;
    definition.restitution = 0.0f;
    definition.density = 0.0f;
    definition.isSensor = false;
    definition.filter.categoryBits = 0x0001;
    definition.filter.maskBits = 0xFFFF;
    definition.filter.groupIndex = 0;
    return definition;
}

void Collider2D::CreateFixtures(b2FixtureDef& definition, b2Body* body, const b2Shape* const* shapes,
                                int count)
{
    // A disabled or inactive collider gets no fixtures, even if its shapes were already computed.
    if (!body || !IsEnabledInActiveGameObject())
        return;
    Physics2DSettings* settings = GetPhysics2DSettings();
    PhysicsMaterial2D* material = m_Material;
    // The collider's own material wins, then the default from the settings, then the constants
    // below.
    if (!material && settings)
        material = settings->GetDefaultMaterial();
    definition.friction = material ? material->GetFriction() : 0.4f;
    definition.restitution = material ? material->GetBounciness() : 0.0f;
    definition.restitutionThreshold = settings ? settings->GetVelocityThreshold() : 1.0f;
    // The body's mass follows the rigidbody's own rule, which counts every solid fixture at
    // density 1. The library sees density 0 and never computes a mass of its own: for tiny or
    // far-off shapes its computation fails its own inertia check.
    definition.density = 0.0f;
    definition.isSensor = m_IsTrigger;
    // Lets code that is handed a fixture find its way back to the collider.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Without a shape array, definition.shape must already be set and count is ignored. Box2D
    // clones the shape in CreateFixture, so the caller's shapes need not outlive this call.
    if (!shapes)
    {
        m_Fixtures.push_back(body->CreateFixture(&definition));
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            definition.shape = shapes[i];
            m_Fixtures.push_back(body->CreateFixture(&definition));
        }
    }
    // Runs once after the whole set is attached, so the mass counts every new fixture.
    if (Rigidbody2D* rigidbody = RigidbodyOfBody(body))
        rigidbody->UpdateMassData();
}

void Collider2D::Recreate(bool keepContacts, Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
    {
        DestroyFixtures(false);
        return;
    }
    // Contacts are marked as rebuilding only if a rebuild follows; a disabled collider has them
    // marked as removed.
    DestroyFixtures(GetEnabled() && keepContacts);
    if (GetEnabled())
        CreateShapes(ignore);
}

void Collider2D::DestroyFixtures(bool keepContacts)
{
    if (!m_Fixtures.empty())
    {
        // Marking has to come before the loop, because Box2D ends a fixture's contacts inside
        // DestroyFixture and the listener must know by then which kind of ending it is.
        if (CollisionListener2D* listener = GetCollisionListener2D())
            listener->MarkColliderContacts(this, keepContacts ? kContactRebuilding : kContactRemoved);
        // The body is read before the list is cleared, as the mass update below still needs it.
        // All fixtures of a collider sit on the same body, so the first one stands for the rest.
        b2Body* body = m_Fixtures[0]->GetBody();
        for (b2Fixture* fixture : m_Fixtures)
            body->DestroyFixture(fixture);
        m_Fixtures.clear();
        if (Rigidbody2D* rigidbody = RigidbodyOfBody(body))
            rigidbody->UpdateMassData();
    }
    // Reset even when there were no fixtures to destroy.
    m_ShapeStatus = kShapesBuilt;
}

// Drops the pointers without calling Box2D, the listener or the mass update. It fits the case
// where the fixtures died with their body, since destroying them again would touch freed memory.
void Collider2D::ForgetFixtures()
{
    m_Fixtures.clear();
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    if (m_Fixtures.empty())
        return nullptr;
    b2Body* body = m_Fixtures[0]->GetBody();
    // A static body, the ground body included, reports no rigidbody.
    return body->GetType() == b2_staticBody ? nullptr : RigidbodyOfBody(body);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    // The sensor flag is given to fixtures at creation, so they are rebuilt, and old contacts are
    // dropped instead of carried over. A collider that is off just stores the flag for its next
    // build.
    if (IsEnabledInActiveGameObject())
        Recreate(false, nullptr);
}

void Collider2D::SetMaterial(PhysicsMaterial2D* material)
{
    m_Material = PPtr<PhysicsMaterial2D>(material);
    // Friction and bounciness are copied into the fixtures when they are created, so a new
    // material needs a rebuild to take effect. Contacts survive it.
    if (IsEnabledInActiveGameObject())
        Recreate(true, nullptr);
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsGameObjectActive())
        return false;
    // The point is in world space, and one containing fixture is enough. Without fixtures the
    // answer is false.
    for (const b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}

void Collider2D::TransformChanged(uint32_t changeFlags)
{
    Physics2DManager* manager = GetPhysics2DManager();
    // The manager can switch off this reaction, and the change is then ignored rather than queued.
    if (!manager || !manager->GetColliderTransformMessagesEnabled())
        return;
    // A new parent matters here only if it changes which rigidbody the collider should hang on;
    // moving between parents under the same rigidbody does not pass this test.
    if ((changeFlags & Transform::kParentingChanged) &&
        GetAttachedRigidbody() != FindRigidbody2DInParents(GetGameObject(), nullptr))
        Recreate(true, nullptr);
    // The collider's transform relative to its body is baked into the shape, so any move, turn or
    // scaling rebuilds it.
    if (changeFlags & (Transform::kPositionChanged | Transform::kRotationChanged | Transform::kScaleChanged))
        Recreate(true, nullptr);
}

void Collider2D::LayersChanged()
{
    // Refilter makes Box2D run its contact filter again for existing contacts, so a layer change
    // needs no rebuild.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

namespace
{
void OnTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The change flags travel as a signed int in the message and are turned back into a bit mask
    // here.
    static_cast<Collider2D*>(receiver)->TransformChanged(uint32_t(data.GetInt()));
}

void OnLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Collider2D*>(receiver)->LayersChanged();
}

void InitializeCollider2DClass()
{
    // The declared argument kind has to match the handler: OnTransformChanged reads an int from
    // the message, OnLayersChanged reads nothing.
    RegisterMessageCallback(ClassID_Collider2D, kOnTransformChanged, &OnTransformChanged, kIntArgument);
    RegisterMessageCallback(ClassID_Collider2D, kOnLayersChanged, &OnLayersChanged, kNoArgument);
}

void RegisterCollider2DClass()
{
    RegisterObjectClass<Collider2D>();
    RegisterObjectTransfers<Collider2D>();
}
} // namespace

void RegisterClass_Collider2D()
{
    RegisterClassCallbacks(ClassID_Collider2D, &RegisterCollider2DClass, &InitializeCollider2DClass, nullptr,
                           nullptr);
}
