#pragma once
// The trees of a terrain data asset: the prototypes (a prefab and how much it bends), the
// instances (where each tree stands in terrain-normalised coordinates, its scales and tints)
// and, per prototype, a prepared record with the prefab's mesh, copies of its materials for
// instanced and for billboard drawing, and the sizes the tree renderers need.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Rendering/AABB.h"

class TerrainData;
class Mesh;
namespace Vantu
{
class Material;
}

struct TreeInstance
{
    Vector3f position;
    float widthScale = 1;
    float heightScale = 1;
    ColorRGBA color{255, 255, 255, 255};
    ColorRGBA lightmapColor{255, 255, 255, 255};
    int32_t index = 0;
    // Not stored: the squared horizontal distance to the camera of the last tree render.
    float sqrDistance = 0;

    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position", 0x200000);
        transfer.Transfer(widthScale, "widthScale");
        transfer.Transfer(heightScale, "heightScale");
        transfer.Transfer(color, "color");
        transfer.Transfer(lightmapColor, "lightmapColor");
        transfer.Transfer(index, "index");
    }
};

struct TreePrototype
{
    PPtr<Vantu::GameObject> prefab;
    float bendFactor = 1;

    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }
};

struct PreparedTreePrototype
{
    int32_t prefab = 0;
    PPtr<Mesh> mesh;
    std::vector<float> inverseCutoffs;
    std::vector<Vantu::Material*> instancedMaterials;
    std::vector<ColorRGBAf> colours;
    std::vector<Vantu::Material*> billboardMaterials;
    float height = 1;
    float top = 1;
    float width = 1;
    float aspect = 1;
    AABB bounds;
    float bendFactor = 0;

    PreparedTreePrototype() = default;
    ~PreparedTreePrototype();
    PreparedTreePrototype(const PreparedTreePrototype&) = delete;
    PreparedTreePrototype& operator=(const PreparedTreePrototype&) = delete;

    // Fills the record from the prototype's prefab; reports a missing prefab (an error with the
    // terrain data), a prefab without a usable mesh renderer or with a missing material, and a
    // shader without a billboard shader (warnings with the prefab).
    void Prepare(const TreePrototype& prototype, TerrainData* terrainData);
    // The sizes from a mesh's local bounds; an aspect only for a positive height.
    void SetSizes(const AABB& meshBounds);
    void DestroyMaterials();
};

class TreeInstanceStore
{
  public:
    TerrainData* owner = nullptr;
    std::vector<TreePrototype> prototypes;
    std::vector<TreeInstance> instances;
    // One record per prototype, same order; rebuilt by RefreshPrototypes.
    std::vector<std::unique_ptr<PreparedTreePrototype>> prepared;

    TreeInstanceStore() = default;
    // The store of a terrain data: its owner, lists empty.
    explicit TreeInstanceStore(TerrainData* terrainData) : owner(terrainData) {}
    TreeInstanceStore(const TreeInstanceStore&) = delete;
    TreeInstanceStore& operator=(const TreeInstanceStore&) = delete;

    // Prepares one record per prototype again, then tells the terrain data's users (8).
    void RefreshPrototypes();
    // Clamps positions to 0..1 and removes instances whose prototype index is out of range,
    // with one "Tree removed: invalid prototype index %d" per distinct index, ascending.
    void ValidateTrees();
    // Whether an instance's index names a prepared prototype.
    bool IsValidIndex(int32_t index) const { return index >= 0 && size_t(index) < prepared.size(); }
};
