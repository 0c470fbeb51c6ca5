#pragma once
// SplatMaterialSet: the materials a terrain's ground is drawn with for one patch tree: one
// pass material per four splat layers (the first from the first-pass shader, the others from
// the add-pass shader one render queue step later each, blending by one alphamap texture), and
// a base-map material for distant patches. The shaders come from the template material and its
// dependencies, else from the built-in terrain shaders found by name.
#include <cstdint>

class Shader;
class TerrainData;
namespace Vantu
{
class Material;
}

class SplatMaterialSet
{
  public:
    static constexpr int32_t kMaxPasses = 32;

    explicit SplatMaterialSet(TerrainData& terrainData);
    ~SplatMaterialSet();
    SplatMaterialSet(const SplatMaterialSet&) = delete;
    SplatMaterialSet& operator=(const SplatMaterialSet&) = delete;

    void UpdateShaders(Vantu::Material* materialTemplate);
    // The pass materials to draw and their count.
    Vantu::Material* const* GetSplatMaterials(Vantu::Material* materialTemplate, int32_t& outCount);
    Vantu::Material* GetBasemapMaterial(Vantu::Material* materialTemplate);
    void SetupSplat(Vantu::Material& material, int32_t channel, int32_t splatIndex, bool withNormals);
    // Destroys every material and forgets the shaders and the template.
    void Cleanup();

    Shader* GetFirstPassShader() const;
    Shader* GetAddPassShader() const;
    Shader* GetBasemapShader() const;

  private:
    TerrainData* GetTerrainData() const;
    Vantu::Material* NewMaterial(Shader* shader);

    int32_t m_TerrainData = 0;
    int32_t m_BasemapShader = 0;
    int32_t m_FirstPassShader = 0;
    int32_t m_AddPassShader = 0;
    Vantu::Material* m_PassMaterials[kMaxPasses] = {};
    Vantu::Material* m_BasemapMaterial = nullptr;
    // The materials' instance IDs: at shutdown every object may be gone before the set, so it
    // looks its materials up by ID, never through the pointers.
    int32_t m_PassMaterialIDs[kMaxPasses] = {};
    int32_t m_BasemapMaterialID = 0;
    int32_t m_Template = 0;
    bool m_HasTemplate = false;
    bool m_PassCapReported = false;
};

// The error of the terrain engine's missing shaders. The ground and grass materials report it
// once a process; the tree renderers log it each time one finds its billboard shader missing.
inline constexpr const char kMissingTerrainShadersMessage[] =
    "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
    "Graphics settings.";
void ReportMissingTerrainShaders();
