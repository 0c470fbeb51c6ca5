#include "Runtime/Terrain/Tree.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/WindZone.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"

Tree::Tree(MemoryLabel label) : Super(label) {}

Tree::~Tree() = default;

void Tree::OnWillRenderObject(Object* receiver, int32_t, MessageData&)
{
    Tree& tree = *static_cast<Tree*>(receiver);
    Vantu::GameObject* go = tree.GetGameObject();
    // The renderer that takes the wind is the mesh renderer (class 23, or a class derived from
    // it), not any renderer (class 25): tree prototypes are prepared only from prefabs with a
    // mesh renderer, so every tree is drawn by one, and another kind of renderer on the object
    // (sprite, particles, skinned mesh) is left without the tree's wind.
    Renderer* renderer =
        go ? static_cast<Renderer*>(go->QueryComponentDerivedFrom(ClassID_MeshRenderer)) : nullptr;
    if (!renderer)
        return;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    const Vector4Wind wind = ComputeTotalWind(GetWindSourceList(), bounds);
    Vector3f local(wind.x, wind.y, wind.z);
    if (Transform* transform = go->GetTransform())
        local = transform->InverseTransformDirection(local);
    const float value[4] = {local.x, local.y, local.z, wind.w};
    const FastPropertyName windName("_Wind");
    CustomPropertyBlock& block = renderer->GetOrCreateCustomProperties();
    block.Clear();
    block.AddPropertyVector(windName.index, value);
    renderer->UpdateCustomPropertiesHash();
}

namespace
{
void RegisterTreeClass()
{
    RegisterObjectClass<Tree>();
    RegisterObjectTransfers<Tree>();
}

void InitializeTreeClass()
{
    RegisterMessageCallback(ClassID_Tree, kOnWillRenderObject, &Tree::OnWillRenderObject, 0);
}
} // namespace

void RegisterClass_Tree()
{
    RegisterClassCallbacks(ClassID_Tree, &RegisterTreeClass, &InitializeTreeClass, nullptr, nullptr);
}
