#pragma once
// What building primitive game objects needs of the classes that draw and collide them and of
// the engine's built-in assets: adding the mesh filter, collider and mesh renderer, the
// built-in mesh and the default material, and the mesh, capsule-height and material setters.
// Until the rendering, physics and asset code install theirs, the default adds the component
// classes that are registered (silently skipping the others), finds no mesh and no material,
// sets capsule heights through the physics module when there is one, and sets nothing else.
// Main thread only.
#include <cstdint>

class Object;
namespace Vantu
{
class GameObject;
class Component;
} // namespace Vantu

class PrimitiveSupportInterface
{
  public:
    virtual ~PrimitiveSupportInterface() = default;
    // Adds a component by class name, reporting a refusal as adding by name does.
    virtual void AddPrimitiveComponent(Vantu::GameObject& gameObject, const char* className);
    // The built-in mesh of that name, or null.
    virtual Object* GetBuiltinMesh(const char* name) { return nullptr; }
    // `meshFilter` derives from MeshFilter; the setter also tells the game object's renderer.
    virtual void SetMeshFilterMesh(Vantu::Component& meshFilter, Object* mesh) {}
    // `capsuleCollider` derives from CapsuleCollider.
    virtual void SetCapsuleColliderHeight(Vantu::Component& capsuleCollider, float height);
    // The engine's default material, or null when there is none.
    virtual Object* GetDefaultMaterial() { return nullptr; }
    // `renderer` derives from Renderer; a null material empties the slot.
    virtual void SetRendererMaterial(Vantu::Component& renderer, int index, Object* material) {}
};

// Never null.
PrimitiveSupportInterface& GetPrimitiveSupportInterface();
// Null restores the default.
void SetPrimitiveSupportInterface(PrimitiveSupportInterface* support);
