/*
 * Keeps a kit material in the active scene in step with this object's fields. AwakeAfterLoad turns
 * the fields into a kit description and creates the kit material or overwrites the existing one.
 * The material is known to the kit by index, and a negative index means there is none. If this is
 * the manager's default material, its values are also copied into the scene's material 0.
 */
#include "Runtime/Physics/PhysicMaterial.h"

#include <cmath>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"

PhysicMaterial::PhysicMaterial(MemoryLabel label) : NamedObject(label) {}

PhysicMaterial::~PhysicMaterial()
{
    ReleaseKitMaterial();
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    dynamicFriction = 0.4f;
    staticFriction = 0.4f;
    bounciness = 0;
    frictionCombine = 0;
    bounceCombine = 0;
    frictionDirection2 = Vector3f::zero;
    dynamicFriction2 = 0;
    staticFriction2 = 0;
}

Kit::MaterialDesc PhysicMaterial::BuildDesc() const
{
    Kit::MaterialDesc desc;
    desc.dynamicFriction = dynamicFriction;
    desc.staticFriction = staticFriction;
    // Restitution is held to 0..1: a bounciness of 1.5 gives 1 and -0.2 gives 0.
    desc.restitution = bounciness < 0 ? 0 : (bounciness > 1 ? 1 : bounciness);
    desc.dynamicFriction2 = dynamicFriction2;
    desc.staticFriction2 = staticFriction2;
    desc.anisotropyDirection = Kit::Vec3{1, 0, 0};
    desc.flags = 0;
    desc.frictionCombine = frictionCombine;
    desc.restitutionCombine = bounceCombine;
    return desc;
}

void PhysicMaterial::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    Kit::Scene* scene = GetDynamicsScene();
    if (!scene)
        return;
    m_KitDesc = BuildDesc();
    // Must follow BuildDesc, which fills in a fixed direction and clears the flags that are
    // decided here.
    ApplyAnisotropy();
    // Loading into the existing index keeps it valid for the shapes that already use it.
    if (m_KitMaterialIndex >= 0)
        Kit::LoadMaterial(*scene, m_KitMaterialIndex, m_KitDesc);
    else
        m_KitMaterialIndex = Kit::CreateMaterial(*scene, m_KitDesc);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager && manager->GetCachedDefaultMaterial() == this)
        CopyToDefaultMaterial();
}

void PhysicMaterial::ApplyAnisotropy()
{
    float length = Magnitude(frictionDirection2);
    // Written as a negated comparison so that a NaN length also turns anisotropy off. A direction
    // of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    if (!(length >= 0.1f))
    {
        m_KitDesc.anisotropyDirection = Kit::Vec3{0, 0, 0};
        m_KitDesc.flags &= ~1u;
        return;
    }
    m_KitDesc.anisotropyDirection = ToKit(frictionDirection2 / length);
    m_KitDesc.flags |= 1u;
}

bool PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterialIndex >= 0)
    {
        if (Kit::Scene* scene = GetDynamicsScene())
            Kit::ReleaseMaterial(*scene, m_KitMaterialIndex);
        // The index is dropped even without a scene, so a second call does nothing.
        m_KitMaterialIndex = -1;
    }
    return true;
}

void PhysicMaterial::CopyToDefaultMaterial()
{
    Kit::Scene* scene = GetDynamicsScene();
    if (!scene)
        return;
    Kit::MaterialDesc desc;
    // The values held by the scene are preferred; the fields serve when there is no kit material
    // or it cannot be read.
    if (m_KitMaterialIndex < 0 || !Kit::SaveMaterial(*scene, m_KitMaterialIndex, desc))
        desc = BuildDesc();
    Kit::LoadMaterial(*scene, 0, desc);
}

namespace
{
void RegisterPhysicMaterialClass()
{
    RegisterObjectClass<PhysicMaterial>();
    RegisterObjectTransfers<PhysicMaterial>();
}

// Old data wrote the bounciness under a misspelt name.
void InitializePhysicMaterialClass()
{
    RegisterFieldRename("PhysicMaterial", "bouncyness", "bounciness");
}
} // namespace

void RegisterClass_PhysicMaterial()
{
    RegisterClassCallbacks(ClassID_PhysicMaterial, &RegisterPhysicMaterialClass,
                           &InitializePhysicMaterialClass, nullptr, nullptr);
}
