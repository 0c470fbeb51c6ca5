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
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TreeInstanceStore.h"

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
    bool basemapFailureReported = false;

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
    // Reports the base map resolution as unusable (once) and takes the default.
    int32_t TakeDefaultBasemapResolution();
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
