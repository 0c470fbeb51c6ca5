#pragma once
// Heightmap: the height grid of a terrain data asset. 16-bit samples (x-major), the world
// height of a sample is sample x scale.y / 32766. It answers clamped height reads, heights on
// the cell triangles (each cell split on its diagonal from (x, z) to (x + 1, z + 1)), Sobel
// normals, the fixed patch layout of 16 x 16 steps per level-0 patch with its baked error and
// height-range tables, the 17 x 17 vertices of any patch, and the kit height field on which
// terrain colliders build their shapes.
//
// A loaded grid is checked (square, 16 x 2^levels + 1 samples a side, as many samples and
// patch entries as the layout needs); one that fails is reported once and answers as an empty
// grid: height 0, normal (0, 1, 0), no patches, no height field.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Rendering/AABB.h"

namespace Platform
{
namespace PhysicsKit
{
class HeightField;
}
} // namespace Platform

class TerrainData;
class TerrainCollider;
class PatchLodTree;
class VBO;

class Heightmap
{
  public:
    static constexpr int32_t kPatchSize = 16;
    static constexpr int32_t kPatchVertices = 17;
    // Levels beyond this would need more samples than any file can hold.
    static constexpr int32_t kMaxLevels = 12;

    explicit Heightmap(TerrainData* owner) : m_Owner(owner) {}
    virtual ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;
    // Does nothing; kept for the operation it stands for.
    virtual void Unused(int32_t) {}

    // The sizes the queries use: 0 for a grid that failed its check.
    int32_t GetWidth() const { return m_Valid ? m_Width : 0; }
    int32_t GetHeight() const { return m_Valid ? m_Height : 0; }
    int32_t GetLevels() const { return m_Valid ? m_Levels : 0; }
    const Vector3f& GetScale() const { return m_Scale; }

    float GetHeight(int32_t x, int32_t z) const;
    float SampleHeight(float u, float v) const;
    Vector3f GetSobelNormal(int32_t x, int32_t z) const;
    // The same, reading samples past this grid from the terrains linked to the patch tree.
    Vector3f GetSobelNormalAcrossNeighbours(int32_t x, int32_t z, const PatchLodTree* tree) const;
    float GetHeightAcrossNeighbours(int32_t x, int32_t z, const PatchLodTree* tree) const;
    Vector3f SampleNormal(float u, float v) const;
    Vector3f GetWorldSize() const;

    int32_t GetPatchCount() const;
    int32_t GetPatchIndex(int32_t px, int32_t pz, int32_t level) const;
    float GetPatchError(int32_t px, int32_t pz, int32_t level) const;
    AABB GetPatchBounds(int32_t px, int32_t pz, int32_t level) const;
    // The 17 x 17 vertices of a patch, vertex u x 17 + i at (u along x, i along z), into
    // strided streams (any may be null); normals read across the tree's neighbours.
    void FillPatchVertices(int32_t px, int32_t pz, int32_t level, Vector3f* positions, size_t positionStride,
                           Vector3f* normals, size_t normalStride, Vector2f* uvs, size_t uvStride,
                           const PatchLodTree* tree = nullptr) const;
    // A patch's 289 vertices (position, normal, one UV set read by both UV channels) into a
    // device buffer; the draw record (first index, count, topology, first vertex, vertex
    // count) takes the vertex count, and the patch's local bounds follow the written heights.
    void WritePatchVertexBuffer(VBO& buffer, int32_t* drawRecord, AABB& localBounds, int32_t px, int32_t pz,
                                int32_t level, int32_t mask, const PatchLodTree* tree) const;
    // The stitched index list of the edge mask into the buffer; the record takes its count and
    // topology.
    void WritePatchIndexBuffer(VBO& buffer, int32_t* drawRecord, int32_t px, int32_t pz, int32_t level,
                               int32_t mask) const;

    // The kit height field, made on first demand; null without the physics module or samples.
    Platform::PhysicsKit::HeightField* GetHeightField();
    int32_t GetDefaultMaterialIndex() const;
    // The packed kit sample of grid point (x, z).
    uint32_t GetPackedSample(int32_t x, int32_t z) const;
    // Pushes the samples into the kit, then rebuilds every terrain collider's shape once.
    void RefreshColliders();
    void AddCollider(TerrainCollider* collider);
    void RemoveCollider(TerrainCollider* collider);
    const std::vector<TerrainCollider*>& GetColliders() const { return m_Colliders; }

    // Checks the loaded grid; the first failure of this asset is reported with it.
    void Validate(int32_t ownerInstanceID);
    bool IsValid() const { return m_Valid; }

    // Writing tests and tools only: the raw tables.
    void SetGrid(int32_t width, int32_t height, int32_t levels, const std::vector<int16_t>& heights,
                 const Vector3f& scale);
    std::vector<int16_t>& GetHeights() { return m_Heights; }
    std::vector<float>& GetPrecomputedError() { return m_PrecomputedError; }
    std::vector<float>& GetMinMaxPatchHeights() { return m_MinMaxPatchHeights; }
    void SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material) { m_DefaultPhysicMaterial = material; }
    PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }

    static const char* GetTypeString() { return "Heightmap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    template <class TransferFunction> void TransferReferences(TransferFunction& transfer)
    {
        transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    }

  private:
    // A fresh grid is checked at once: colliders may ask for it before its asset awakes.
    void ValidateAfterRead();
    void CreateHeightField();
    void ReleaseHeightField();
    int32_t RawSample(int32_t x, int32_t z) const
    {
        return m_Heights[size_t(x) * size_t(m_Height) + size_t(z)];
    }

    TerrainData* m_Owner;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    std::vector<TerrainCollider*> m_Colliders;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    Vector3f m_Scale{1, 1, 1};
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    Platform::PhysicsKit::HeightField* m_HeightField = nullptr;
    bool m_Valid = true;
    bool m_FailureReported = false;
};

template <class TransferFunction> void Heightmap::Transfer(TransferFunction& transfer)
{
    TransferVector(transfer, m_Heights, "m_Heights");
    transfer.Align();
    TransferVector(transfer, m_PrecomputedError, "m_PrecomputedError");
    TransferVector(transfer, m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale", 0x200000);
    if (transfer.IsReading())
        ValidateAfterRead();
}
