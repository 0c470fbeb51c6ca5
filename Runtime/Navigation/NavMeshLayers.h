#pragma once
// NavMeshLayers: the global manager that names the 32 navigation layers (the areas a polygon or
// off-mesh link carries) and gives each a traversal cost.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/GameManager.h"

struct NavMeshLayerData
{
    std::string name;
    float cost = 0.0f;
    int32_t editType = 0; // bit 0: the name may be edited; bit 1: the cost may be edited

    static const char* GetTypeString() { return "NavMeshLayerData"; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name", (editType & 1) ? 0 : 0x10);
        transfer.Align();
        transfer.Transfer(cost, "cost", (editType & 2) ? 0 : 0x10);
        transfer.Transfer(editType, "editType", 0x11);
    }
};

class NavMeshLayers : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(NavMeshLayers, GlobalGameManager)
  public:
    static constexpr int kLayerCount = 32;

    explicit NavMeshLayers(MemoryLabel label) : GlobalGameManager(label) {}

    // The largest cost a layer may have: a path's cost, its lengths (each below 2^24 units)
    // times their costs, stays far below the float range, where an infinite cost made
    // infinity minus infinity in the search.
    static constexpr float kMaxLayerCost = 1e15f;

    void Reset() override;
    // Costs read from content are held into 0..kMaxLayerCost (one that is not a number to 0),
    // each held one with a warning naming the layer: the path search needs finite costs that
    // are not negative.
    void CheckConsistency() override;
    // The type tree follows each entry's edit type.
    bool HasInstanceSpecificLayout() const override { return true; }

    // The layer's cost; an index outside 0..31 is reported ("Index out of bounds") and costs 0.
    float GetLayerCost(uint32_t index) const;
    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }
    NavMeshLayerData& GetLayer(int index) { return m_Layers[index]; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    static const char* LayerLabel(int index);

    NavMeshLayerData m_Layers[kLayerCount];
};

template <class TransferFunction> void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return; // the entries hold no references
    for (int i = 0; i < kLayerCount; ++i)
        transfer.Transfer(m_Layers[i], LayerLabel(i));
}

// The layers in their global-manager slot, or null.
NavMeshLayers* GetNavMeshLayers();

void RegisterClass_NavMeshLayers();
