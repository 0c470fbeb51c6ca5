#pragma once
// The records a terrain data asset stores besides its height grid, in their serialized form:
// the splat layers and alphamaps, the detail patches and prototypes with the grass wind
// settings (with the tree store's two lists inside it). The splat layers make the splat
// materials and the base map; the detail records are kept and written back as read.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Terrain/TreeInstanceStore.h"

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

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize{15, 15};
    Vector2f tileOffset{0, 0};

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(normalMap, "normalMap");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(tileOffset, "tileOffset");
    }
};

class TerrainData;

// The splat layers, their alphamaps (four layers' weights a texture, in red, green, blue and
// alpha) and the base map: the whole terrain pre-blended into one texture for distant ground,
// computed in 16.16 fixed point with one nearest sample per layer and texel.
struct SplatDatabase
{
    static constexpr int32_t kDefaultResolution = 512;

    std::vector<SplatPrototype> splats;
    std::vector<PPtr<Texture2D>> alphaTextures;
    int32_t alphamapResolution = kDefaultResolution;
    int32_t baseMapResolution = kDefaultResolution;
    // Not stored: the owner, the base map this database made and whether it must be made again.
    TerrainData* owner = nullptr;
    int32_t basemap = 0;
    bool basemapDirty = true;
    bool resolutionReported = false;
    bool tileSizeReported = false;

    // Pixels of a base map computed on the loading thread, stored and uploaded by the main
    // thread's UploadBasemap.
    std::vector<uint8_t> pendingBasemap;
    int32_t pendingBasemapResolution = 0;
    int pendingBasemapColorSpace = 0;

    // Missing alphamaps are made (the first one showing the first layer); the base map is
    // marked for recomputing unless it was computed on the loading thread.
    void AwakeAfterLoad(int32_t awakeMode, bool computedOnLoadingThread = false);
    // On the main thread into the base map texture (uploaded when asked); on the loading thread
    // into the pending pixels, with references resolved by the thread-safe lookup, leaving the
    // base map dirty when a splat texture or an alphamap was not available.
    void RecalculateBasemap(bool upload);
    bool RecalculateBasemapIfDirty();
    void UploadBasemap();
    // Every weight: splat s at texel t is at t x splat count + s.
    void GetAlphamaps(std::vector<uint8_t>& buffer);
    Texture2D* AddAlphaTexture(const ColorRGBAf& color);
    // Null past the end of the list or when the texture is gone.
    Texture2D* GetAlphaTexture(int32_t index, bool threaded = false) const;
    Texture2D* GetBasemap() const;
    // Destroys the base map (with the asset).
    void DestroyBasemap();
    // The resolutions in use: out-of-range values are reported once and replaced by 512.
    int32_t GetUsableAlphamapResolution();
    int32_t GetUsableBasemapResolution();
    // A layer's tile size; one not above 0 is reported once and replaced by the terrain size.
    Vector2f GetUsableTileSize(int32_t splat);

  private:
    void GetAlphamaps(std::vector<uint8_t>& buffer, bool threaded, bool* missing);
    // False when a splat texture or an alphamap could not be resolved.
    bool ComputeBasemapPixels(int32_t resolution, bool threaded, uint8_t* out, int& colorSpace);
    void StoreBasemapPixels(int32_t resolution, const uint8_t* pixels, int colorSpace);
    // The base map texture at the resolution, made or resized; null when it cannot be.
    Texture2D* PrepareBasemap(int32_t resolution);

  public:
    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferVector(transfer, splats, "m_Splats");
        TransferVector(transfer, alphaTextures, "m_AlphaTextures");
        transfer.Transfer(alphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(baseMapResolution, "m_BaseMapResolution");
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

// The detail database's stored form; the two tree lists of the tree store are transferred
// inside it, between the wind settings and the preload list.
struct DetailDatabase
{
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
};
