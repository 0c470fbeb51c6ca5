#pragma once
// HeightMeshQuery: the ground height under a point of a ground polygon, for meshes whose
// polygons alone are too coarse: the polygon's detail triangles (on a height-mesh tile, several
// surfaces above one another) and the terrains the mesh was baked over, whichever lies nearest
// the point's height (raised by an offset).
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Navigation/NavMeshQuery.h"

struct HeightmapData
{
    Vector3f position;
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position", 0x200000);
        transfer.Transfer(terrainData, "terrainData");
    }
};

class HeightMeshQuery : public dtHeightQuery
{
  public:
    HeightMeshQuery() = default;
    ~HeightMeshQuery() override = default;

    // The terrain references are the owner's and are referred to, not copied.
    void Init(const std::vector<HeightmapData>* heightmaps, float offset)
    {
        m_Heightmaps = heightmaps;
        m_Offset = offset;
    }
    float GetOffset() const { return m_Offset; }

    NavStatus getHeight(const dtMeshTile* tile, const NavPolygon* polygon, const float* position,
                        float* outHeight) const override;

  private:
    const std::vector<HeightmapData>* m_Heightmaps = nullptr;
    float m_Offset = 0.0f;
};
