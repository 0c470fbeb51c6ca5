#pragma once
// NavMesh: a scene's baked navigation mesh as an asset: its tile set in "m_MeshData" and the
// terrains it was baked over. Its run-time objects (the tiled mesh, a query with 2048 nodes and
// at most one height query) are built when it or the scene's NavMeshSettings load.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Navigation/HeightMeshQuery.h"
#include "Runtime/Navigation/NavMeshQuery.h"

class NavMesh : public NamedObject
{
    VANTU_OBJECT_CLASS(NavMesh, NamedObject)
  public:
    static constexpr int32_t kQueryNodes = 2048;

    explicit NavMesh(MemoryLabel label) : NamedObject(label) {}
    ~NavMesh() override;

    void AwakeAfterLoad(int32_t awakeMode) override;

    // (Re)builds the run-time objects; a set that cannot be loaded is reported ("Creating NavMesh
    // failed") and leaves none. An empty set or one without tiles leaves none, silently.
    void CreateRuntime();
    void DestroyRuntime();

    const std::vector<uint8_t>& GetMeshData() const { return m_MeshData; }
    void SetMeshData(const std::vector<uint8_t>& data) { m_MeshData = data; }
    std::vector<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

    dtNavMesh* GetRuntimeNavMesh() const { return m_NavMesh; }
    dtNavMeshQuery* GetQuery() const { return m_Query; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void BuildRuntime();

    std::vector<uint8_t> m_MeshData;
    std::vector<HeightmapData> m_Heightmaps;
    dtNavMesh* m_NavMesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightMeshQuery = nullptr;
};

template <class TransferFunction> void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        for (HeightmapData& heightmap : m_Heightmaps)
            transfer.Transfer(heightmap.terrainData, "terrainData");
        return;
    }
    TransferVector(transfer, m_MeshData, "m_MeshData");
    transfer.Align();
    TransferVector(transfer, m_Heightmaps, "m_Heightmaps");
}

void RegisterClass_NavMesh();
