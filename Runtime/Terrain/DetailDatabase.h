#pragma once
// The detail records of a terrain data asset: the patch grid with its per-layer object counts,
// the detail prototypes (a mesh or a generated quad, a texture in the shared atlas) and the
// grass wind settings. Each patch's objects are placed from its counts when its mesh is built:
// a seeded generator per cell gives the same places, sizes and tints every time.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Shaders/Textures/Rectf.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Terrain/TerrainLimits.h"
#include "Runtime/Terrain/TreeInstanceStore.h"

class Mesh;
class TerrainData;

enum DetailRenderMode : int32_t
{
    kDetailBillboard = 0, // grass always facing the camera
    kDetailMeshLit = 1,   // vertex-lit mesh
    kDetailMeshGrass = 2, // grass mesh waving in the wind
};

// Four floats, as colours of the terrain records are stored.
struct TerrainColorTransfer
{
    ColorRGBAf& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r");
        transfer.Transfer(color.g, "g");
        transfer.Transfer(color.b, "b");
        transfer.Transfer(color.a, "a");
    }
};

struct DetailPatch
{
    AABB bounds;
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "bounds");
        TransferVector(transfer, layerIndices, "layerIndices");
        transfer.Align();
        TransferVector(transfer, numberOfObjects, "numberOfObjects");
        transfer.Align();
    }
};

struct DetailPrototype
{
    PPtr<Vantu::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1, maxWidth = 2, minHeight = 1, maxHeight = 2;
    float noiseSpread = 10;
    float bendFactor = 1;
    ColorRGBAf healthyColor{67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1};
    ColorRGBAf dryColor{205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1};
    float lightmapFactor = 1;
    int32_t renderMode = 2;
    int32_t usePrototypeMesh = 0;
    // Not stored: the prepared geometry (empty when the prototype cannot be drawn).
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(prototype, "prototype");
        transfer.Transfer(prototypeTexture, "prototypeTexture");
        transfer.Transfer(minWidth, "minWidth");
        transfer.Transfer(maxWidth, "maxWidth");
        transfer.Transfer(minHeight, "minHeight");
        transfer.Transfer(maxHeight, "maxHeight");
        transfer.Transfer(noiseSpread, "noiseSpread");
        transfer.Transfer(bendFactor, "bendFactor");
        TerrainColorTransfer healthy{healthyColor};
        transfer.Transfer(healthy, "healthyColor");
        TerrainColorTransfer dry{dryColor};
        transfer.Transfer(dry, "dryColor");
        transfer.Transfer(lightmapFactor, "lightmapFactor");
        transfer.Transfer(renderMode, "renderMode");
        transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    }
};

// The detail database: the stored form (the two tree lists of the tree store are transferred
// inside it, between the wind settings and the preload list), the prototypes' prepared
// geometry with the atlas their textures are packed into, and the patch meshes built from the
// stored counts at deterministic places on the ground.
class DetailDatabase
{
  public:
    std::vector<DetailPatch> patches;
    std::vector<DetailPrototype> prototypes;
    int32_t patchCount = 0;
    int32_t patchSamples = 8;
    std::vector<Vector3f> randomRotations;
    ColorRGBAf wavingGrassTint{0.7f, 0.6f, 0.5f, 0};
    float wavingGrassStrength = 0.5f;
    float wavingGrassAmount = 0.5f;
    float wavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> preloadTextureAtlasData;
    TreeInstanceStore* trees = nullptr;
    TerrainData* owner = nullptr;

    DetailDatabase() = default;
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    void SetDirty() { m_Dirty = true; }
    bool IsDirty() const { return m_Dirty; }
    void RefreshPrototypesIfDirty();
    // Every prototype's geometry again, and the atlas, then no longer dirty.
    void RefreshPrototypes();
    // Per prototype its geometry and the texture it puts into the atlas (or null).
    void RefreshPrototypeGeometry(std::vector<Texture2D*>& textures);
    // On the loading thread: the preload textures packed into an atlas (not uploaded) with
    // one rectangle per texture, which the main thread's RefreshPrototypes then uses.
    void SetupPreloadedAtlas();
    Texture2D* GetAtlas() const;
    const std::vector<Rectf>& GetAtlasRects() const { return m_AtlasRects; }
    bool IsPatchEmpty(int32_t x, int32_t y) const;

    // Whether the stored patch grid can be used (checked on load, reported once); a database
    // that fails draws no details.
    bool Validate();
    bool IsValid() const { return m_Valid; }

    // The mesh of one patch in one render mode, null when nothing is placed there.
    Mesh* BuildPatchMesh(int32_t px, int32_t py, const Vector3f& terrainSize, int32_t lightmapIndex,
                         int32_t renderMode, float density);
    void CountPatchGeometry(const DetailPatch& patch, int32_t renderMode, float density, int32_t& vertexTotal,
                            int32_t& indexTotal) const;
    void FillPatchMesh(Mesh& mesh, int32_t px, int32_t py, const Vector3f& terrainSize, int32_t renderMode,
                       float density, int32_t vertexTotal, int32_t indexTotal);

    // The xorshift128 generator the placement draws from.
    void Seed(uint32_t seed);
    uint32_t NextRandom();
    float RandomValue();
    const uint32_t* GetRandomState() const { return m_Random; }

    // Density is clamped to 0..1; a negative value becomes 0, and so does one that is not a
    // number (it would make the counts undefined).
    static float UsableDensity(float density) { return HoldToRange(density, 0.0f, 1.0f); }

    // At most this many vertices in one patch mesh (its indices are 16-bit).
    static constexpr int32_t kMaxPatchVertices = 50000;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferVector(transfer, patches, "m_Patches");
        TransferVector(transfer, prototypes, "m_DetailPrototypes");
        transfer.Transfer(patchCount, "m_PatchCount");
        transfer.Transfer(patchSamples, "m_PatchSamples");
        TransferVector(transfer, randomRotations, "m_RandomRotations");
        TerrainColorTransfer tint{wavingGrassTint};
        transfer.Transfer(tint, "WavingGrassTint");
        transfer.Transfer(wavingGrassStrength, "m_WavingGrassStrength");
        transfer.Transfer(wavingGrassAmount, "m_WavingGrassAmount");
        transfer.Transfer(wavingGrassSpeed, "m_WavingGrassSpeed");
        TransferVector(transfer, trees->instances, "m_TreeInstances");
        TransferVector(transfer, trees->prototypes, "m_TreePrototypes");
        TransferVector(transfer, preloadTextureAtlasData, "m_PreloadTextureAtlasData");
    }

  private:
    // The prototype of a patch layer that takes part in this render mode, or null.
    const DetailPrototype* LayerPrototype(const DetailPatch& patch, size_t layer, int32_t renderMode) const;
    // Whether the patch's count array is as long as its layers need.
    bool HasUsableCounts(const DetailPatch& patch) const;

    bool m_Dirty = true;
    bool m_Valid = true;
    bool m_FailureReported = false;
    void DestroyAtlas();

    Texture2D* m_Atlas = nullptr;
    int32_t m_AtlasID = 0;
    // The atlas was packed on the loading thread and is still to be uploaded.
    bool m_AtlasFromLoadingThread = false;
    std::vector<Rectf> m_AtlasRects;
    uint32_t m_Random[4] = {0, 1, 1812433254u, 1900727103u};
};

// Each channel of the colours becomes (c x (tint + 1)) >> 8.
void ModulateColors32(const ColorRGBA* source, ColorRGBA* destination, ColorRGBA tint, size_t first,
                      size_t count);
