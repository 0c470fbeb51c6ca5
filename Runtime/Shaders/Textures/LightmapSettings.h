#pragma once
// The scene's manager of baked lightmaps and light probes. Renderers refer to a lightmap by its
// index in the list; the render loops read the texture-ID cache (three IDs per lightmap). An
// additive level load appends its lightmaps, up to 254 in all.
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

// The light probes asset is not part of this build: the reference is kept and stored as is.
struct LightProbesReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<LightProbes>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t newInstanceID = 0;
        if (TransferInstanceIDReference(instanceID, newInstanceID, transfer))
            instanceID = newInstanceID;
    }
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    PPtr<Texture2D> m_ThirdLightmap; // not serialized: null after loading

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Lightmap);
        TRANSFER(m_IndirectLightmap);
    }
};

class LightmapSettings : public LevelGameManager
{
    VANTU_OBJECT_CLASS(LightmapSettings, LevelGameManager)
  public:
    static constexpr int kMaxLightmaps = 254;

    explicit LightmapSettings(MemoryLabel label) : LevelGameManager(label) {}
    ~LightmapSettings() override = default;

    void AwakeAfterLoad(int32_t awakeMode) override { RebuildTextureIDCache(); }

    Object* GetLightProbes() const;
    bool UseDualLightmapsInForward() const { return m_LightmapsMode == 1 && m_UseDualLightmapsInForward; }
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps)
    {
        m_Lightmaps = lightmaps;
        RebuildTextureIDCache();
    }
    int GetLightmapsMode() const { return m_LightmapsMode; }
    // Three texture IDs per lightmap, 0 for none; read by the render loops.
    const std::vector<TextureID>& GetTextureIDCache() const { return m_TextureIDCache; }
    int GetTextureIDCacheCount() const { return m_CacheCount; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_LightProbes, "m_LightProbes");
        TransferVector(transfer, m_Lightmaps, "m_Lightmaps");
        TRANSFER(m_LightmapsMode);
        TRANSFER(m_BakedColorSpace);
        TRANSFER(m_UseDualLightmapsInForward);
        transfer.Align();
    }

  private:
    void RebuildTextureIDCache();

    std::vector<TextureID> m_TextureIDCache;
    int m_CacheCount = 0;
    LightProbesReference m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode = 1;
    int m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
};

// The current scene's settings, or null.
LightmapSettings* GetLightmapSettings();

class ObjectAwakeQueue;
// An additive level's lightmaps join the current scene's: a different lightmaps mode is
// reported (the current one stays), the loaded renderers' lightmap indices and the loaded
// "Terrain" scripts are shifted by the current count, and the loaded lightmaps are appended.
// The level loader calls it before it destroys the loaded settings.
void MergeLoadedLightmaps(LightmapSettings& loaded, ObjectAwakeQueue& awakeQueue);
// Every loaded renderer that uses a lightmap gets its index raised by offset; every loaded
// "Terrain" script is sent "ShiftLightmapIndex" with the offset.
void ShiftLightmapIndices(ObjectAwakeQueue& awakeQueue, int offset);
// The renderers' side of the shift (the render pipeline installs it): raises one renderer's
// lightmap index when it uses a lightmap. Null: renderers are left alone.
typedef void (*RendererLightmapIndexShift)(Object& renderer, int offset);
void SetRendererLightmapIndexShift(RendererLightmapIndexShift shift);

void RegisterClass_LightmapSettings();
