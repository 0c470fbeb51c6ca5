#pragma once
// DetailRenderer: one terrain's grass and detail meshes for one camera. Per render mode it
// caches the patch meshes the detail database builds, picks every frame the patches near the
// camera and inside its frustum, hands the detail shaders their wind and camera values and
// queues one-frame mesh draws for the camera.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class FixedBlockAllocator;
class Mesh;
class TerrainData;
namespace Vantu
{
class Material;
}

struct DetailPatchMeshEntry
{
    Mesh* mesh = nullptr;
    int32_t meshID = 0;
    bool visible = false;
    bool empty = false;
    bool built = false;
    int32_t lastUsedFrame = 0;
    int32_t x = 0, y = 0;
};

// The cache map nodes of every detail renderer come from one fixed-block pool registered as
// "mempoolalloc", one node a block in 32 KB chunks, made at the first insertion; a request of
// another size goes to the memory manager.
void* AllocateDetailCacheNode(size_t size);
void FreeDetailCacheNode(void* node, size_t size);
// Null until a cache first needed a node, and again after the runtime statics are destroyed.
const FixedBlockAllocator* GetDetailCacheNodePool();

template <class T> class DetailCacheNodeAllocator
{
  public:
    typedef T value_type;
    DetailCacheNodeAllocator() = default;
    template <class U> DetailCacheNodeAllocator(const DetailCacheNodeAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(AllocateDetailCacheNode(count * sizeof(T))); }
    void deallocate(T* p, size_t count) { FreeDetailCacheNode(p, count * sizeof(T)); }
    template <class U> bool operator==(const DetailCacheNodeAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const DetailCacheNodeAllocator<U>&) const { return false; }
};

// One render mode's patch meshes, by x + y x patch count.
typedef std::map<uint32_t, DetailPatchMeshEntry, std::less<uint32_t>,
                 DetailCacheNodeAllocator<std::pair<const uint32_t, DetailPatchMeshEntry>>>
    DetailPatchCache;

// The patch window around the camera, each bound within 0..patch count - 1; empty (from above
// to) when the terrain size or the distance gives no finite window.
struct DetailPatchWindow
{
    int32_t minX = 0, maxX = -1, minZ = 0, maxZ = -1;
    bool Contains(int32_t x, int32_t z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};
DetailPatchWindow ComputeDetailPatchWindow(int32_t patchCount, const Vector3f& cameraRelative,
                                           const Vector3f& terrainSize, float distance);

class DetailRenderer
{
  public:
    static constexpr int kModeCount = 3;

    DetailRenderer(TerrainData& terrainData, const Vector3f& position, int32_t lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void Render(Camera& camera, float detailDistance, int32_t layer, float density, bool cacheTrimming);
    DetailPatchMeshEntry& GetPatchMesh(int32_t x, int32_t y, int32_t lightmapIndex, int32_t renderMode,
                                       float density);
    // The materials and every cached mesh are destroyed; entries stay, marked not built.
    void ReleaseResources();
    void ClearCache();
    // Kept as a byte, as renderers keep it: -1 (none) is 255. An index a byte cannot hold is
    // none too: cut to a byte it would light the grass from another lightmap.
    void SetLightmapIndex(int32_t index) { m_LightmapIndex = uint32_t(index) < 255 ? uint8_t(index) : 255; }
    int32_t GetLightmapIndex() const { return m_LightmapIndex == 255 ? -1 : m_LightmapIndex; }

    Vantu::Material* GetMaterial(int32_t mode) const;
    const DetailPatchCache& GetCache(int32_t mode) const { return m_Caches[mode]; }
    int32_t GetFrameCounter() const { return m_FrameCounter; }
    float GetWindTime() const { return m_WindTime; }

  private:
    void DestroyMesh(DetailPatchMeshEntry& entry);

    Vantu::Material* m_Materials[kModeCount] = {};
    int32_t m_MaterialIDs[kModeCount] = {};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    uint8_t m_LightmapIndex = 255;
    DetailPatchCache m_Caches[kModeCount];
    Vector3f m_Position;
    int32_t m_FrameCounter = 0;
    float m_WindTime = 0;
};
