#pragma once
// PhysicMaterial: friction and bounciness of surfaces. Each material owns one kit material in
// the active scene; colliders hand its index to their shapes. The manager's default material
// copies itself into the scene's material 0, which shapes without a material use.
#include <cstdint>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Physics/KitConversions.h"

class PhysicMaterial : public NamedObject
{
    VANTU_OBJECT_CLASS(PhysicMaterial, NamedObject)
  public:
    explicit PhysicMaterial(MemoryLabel label);
    ~PhysicMaterial() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;

    bool ReleaseKitMaterial();
    // The scene is being made anew: the kit material goes with it, the index is the new one
    // (-1: none, shapes use the default material).
    void AdoptKitMaterial(int index) { m_KitMaterialIndex = index; }
    void CopyToDefaultMaterial();
    // The kit's description of this material's fields.
    Kit::MaterialDesc BuildDesc() const;
    // -1 until the kit material exists.
    int GetKitMaterialIndex() const { return m_KitMaterialIndex; }
    const Kit::MaterialDesc& GetKitDesc() const { return m_KitDesc; }

    float dynamicFriction = 0.4f;
    float staticFriction = 0.4f;
    float bounciness = 0;
    int32_t frictionCombine = 0;
    int32_t bounceCombine = 0;
    Vector3f frictionDirection2;
    float dynamicFriction2 = 0;
    float staticFriction2 = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void ApplyAnisotropy();

    int m_KitMaterialIndex = -1;
    Kit::MaterialDesc m_KitDesc;
};

template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(dynamicFriction, "dynamicFriction", 0x800);
    transfer.Transfer(staticFriction, "staticFriction", 0x800);
    transfer.Transfer(bounciness, "bounciness", 0x800);
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
    transfer.Transfer(frictionDirection2, "frictionDirection2");
    transfer.Transfer(dynamicFriction2, "dynamicFriction2");
    transfer.Transfer(staticFriction2, "staticFriction2");
}

void RegisterClass_PhysicMaterial();
