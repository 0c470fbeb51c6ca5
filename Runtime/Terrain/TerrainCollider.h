#pragma once
// TerrainCollider: a terrain's collision surface, a height-field shape over its terrain data's
// grid, placed at the game object's position (its rotation and scale are ignored), and while
// the simulation runs a static capsule for every tree whose prefab carries a capsule
// collider. It sits in the heightmap's collider list while it has a shape, so that changed
// heights rebuild it, and lets go of everything when its terrain data is destroyed.
#include <vector>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Terrain/TerrainData.h"

class TerrainCollider : public Collider
{
    VANTU_OBJECT_CLASS(TerrainCollider, Collider)
  public:
    explicit TerrainCollider(MemoryLabel label) : Collider(label) {}
    ~TerrainCollider() override;

    bool SupportsMaterial() const override { return false; }
    void CreateShape(Rigidbody* ignore) override;
    void ScaleChanged() override {}
    void ReleaseShape() override;
    void TransformChanged(uint32_t changeFlags) override;
    void SetStaticPoseFromTransform() override;

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetTerrainData(PPtr<TerrainData> data);
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    const std::vector<Kit::Shape*>& GetTreeShapes() const { return m_TreeShapes; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static void OnTerrainChanged(Object* receiver, int32_t, MessageData& data);

  private:
    void CreateTreeColliders(TerrainData& data);
    void ReleaseTreeShapes();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders = true;
    Heightmap* m_LinkedHeightmap = nullptr;
    std::vector<Kit::Shape*> m_TreeShapes;
};

template <class TransferFunction> void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_TerrainData, "m_TerrainData");
        return;
    }
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}

void RegisterClass_TerrainCollider();
