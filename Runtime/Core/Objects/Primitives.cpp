#include "Runtime/Core/Objects/Primitives.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/ComponentAddition.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/PrimitiveSupportInterface.h"

namespace
{
enum ColliderSetup
{
    kKeepReset,     // the collider's own Reset already fits the shape
    kCapsuleHeight, // the capsule stretched to the shape's height
    kRefit,         // reset again now that the mesh is there
};

struct PrimitiveKind
{
    const char* name;
    const char* colliderClass;
    const char* meshName;
    ColliderSetup setup;
};

// The cylinder collides as a capsule: there is no cylinder collider.
constexpr PrimitiveKind kKinds[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kKeepReset},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kCapsuleHeight},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kCapsuleHeight},
    {"Cube", "BoxCollider", "Cube.fbx", kRefit},
    {"Plane", "MeshCollider", "New-Plane.fbx", kRefit},
    {"Quad", "MeshCollider", "Quad.fbx", kRefit},
};

constexpr float kPrimitiveCapsuleHeight = 2.0f;

void SetUpCollider(Vantu::GameObject& gameObject, ColliderSetup setup, PrimitiveSupportInterface& support)
{
    if (setup == kCapsuleHeight)
    {
        if (Vantu::Component* capsule = gameObject.QueryComponentDerivedFrom(ClassID_CapsuleCollider))
            support.SetCapsuleColliderHeight(*capsule, kPrimitiveCapsuleHeight);
    }
    else if (setup == kRefit)
    {
        if (Vantu::Component* collider = gameObject.QueryComponentDerivedFrom(ClassID_Collider))
            ResetAndAwake(*collider);
    }
}
} // namespace

Vantu::GameObject* CreatePrimitive(uint32_t type)
{
    if (type >= sizeof(kKinds) / sizeof(kKinds[0]))
        return nullptr;
    const PrimitiveKind& kind = kKinds[type];
    PrimitiveSupportInterface& support = GetPrimitiveSupportInterface();

    Vantu::GameObject* gameObject = CreateGameObject(kind.name, nullptr);
    if (!gameObject)
        return nullptr;
    // The mesh filter brings the Transform it requires, so the order comes out as Transform,
    // mesh filter, collider, renderer.
    support.AddPrimitiveComponent(*gameObject, "MeshFilter");
    support.AddPrimitiveComponent(*gameObject, kind.colliderClass);
    support.AddPrimitiveComponent(*gameObject, "MeshRenderer");

    if (Vantu::Component* meshFilter = gameObject->QueryComponentDerivedFrom(ClassID_MeshFilter))
        support.SetMeshFilterMesh(*meshFilter, support.GetBuiltinMesh(kind.meshName));
    SetUpCollider(*gameObject, kind.setup, support);
    if (Vantu::Component* renderer = gameObject->QueryComponentDerivedFrom(ClassID_Renderer))
        support.SetRendererMaterial(*renderer, 0, support.GetDefaultMaterial());
    return gameObject;
}
