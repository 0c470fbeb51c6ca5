/*
 * Builds and keeps the materials for a terrain's ground, starting from an optional template
 * material. Both material getters first run UpdateShaders, which resolves three shaders and, on a
 * change of template, discards the old materials through Cleanup. GetSplatMaterials then fills
 * passes of four layers, with SetupSplat binding one layer at a time, while GetBasemapMaterial
 * keeps a single material that shows the splat database's base map. Terrain data and shaders are
 * held as instance IDs and looked up at each use, so a destroyed one reads as null and not as a
 * dangling pointer.
 */
#include "Runtime/Terrain/SplatMaterialSet.h"

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Hidden, not saved.
constexpr uint32_t kHideAndDontSave = 13;

struct PropertyNames
{
    FastPropertyName mainTex{"_MainTex"};
    FastPropertyName control{"_Control"};
    FastPropertyName splat[4] = {FastPropertyName("_Splat0"), FastPropertyName("_Splat1"),
                                 FastPropertyName("_Splat2"), FastPropertyName("_Splat3")};
    FastPropertyName normal[4] = {FastPropertyName("_Normal0"), FastPropertyName("_Normal1"),
                                  FastPropertyName("_Normal2"), FastPropertyName("_Normal3")};
};

// Looked up on each use: the name table may be rebuilt while a set lives.
PropertyNames Names()
{
    return PropertyNames();
}

// Turns a stored instance ID back into a typed pointer. The result is null when no object has the
// ID or when the object is of another class, so callers must test it; the class test is what makes
// the static_cast valid.
template <class T> T* Live(int32_t id)
{
    Object* object = Object::IDToPointer(id);
    return object && object->IsDerivedFrom(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

// The reverse of Live: null becomes 0, the value the ID fields start with and the one given to
// SetTexture to clear a slot.
int32_t IDOf(Object* object)
{
    return object ? object->GetInstanceID() : 0;
}

Shader* FindByName(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper ? mapper->FindShader(name) : nullptr;
}

bool g_ShaderErrorReported = false;
} // namespace

void ReportMissingTerrainShaders()
{
    if (!g_ShaderErrorReported)
        ErrorString(kMissingTerrainShadersMessage);
    g_ShaderErrorReported = true;
}

SplatMaterialSet::SplatMaterialSet(TerrainData& terrainData) : m_TerrainData(terrainData.GetInstanceID()) {}

SplatMaterialSet::~SplatMaterialSet()
{
    Cleanup();
}

TerrainData* SplatMaterialSet::GetTerrainData() const
{
    return Live<TerrainData>(m_TerrainData);
}

Shader* SplatMaterialSet::GetFirstPassShader() const
{
    return Live<Shader>(m_FirstPassShader);
}

Shader* SplatMaterialSet::GetAddPassShader() const
{
    return Live<Shader>(m_AddPassShader);
}

Shader* SplatMaterialSet::GetBasemapShader() const
{
    return Live<Shader>(m_BasemapShader);
}

void SplatMaterialSet::Cleanup()
{
    // Covers the whole array, because passes made for an earlier, larger layer count stay in it:
    // going from 8 layers to 4 leaves the material of pass 1 here.
    for (int32_t pass = 0; pass < kMaxPasses; ++pass)
    {
        Vantu::Material*& material = m_PassMaterials[pass];
        // Compares addresses without reading through the pointer, so a material that is already
        // gone is not deleted a second time.
        if (material && Object::IDToPointer(m_PassMaterialIDs[pass]) == material)
            Object::Delete(material);
        material = nullptr;
        m_PassMaterialIDs[pass] = 0;
    }
    if (m_BasemapMaterial && Object::IDToPointer(m_BasemapMaterialID) == m_BasemapMaterial)
        Object::Delete(m_BasemapMaterial);
    m_BasemapMaterial = nullptr;
    m_BasemapMaterialID = 0;
    m_BasemapShader = m_FirstPassShader = m_AddPassShader = 0;
    m_Template = 0;
    m_HasTemplate = false;
}

// Resolves the three shader IDs for a template, which may be null. Nothing is done while the
// template's ID is unchanged and the base-map shader is still alive, so calling it before each use
// is cheap.
void SplatMaterialSet::UpdateShaders(Vantu::Material* materialTemplate)
{
    const int32_t templateID = IDOf(materialTemplate);
    if (templateID == m_Template && GetBasemapShader())
        return;
    // When the template is the same and just the base-map shader has died, this is skipped: the
    // shaders are resolved again but the existing materials are kept.
    if (templateID != m_Template || m_HasTemplate != (materialTemplate != nullptr))
    {
        Cleanup();
        m_Template = templateID;
        m_HasTemplate = materialTemplate != nullptr;
    }
    Shader* firstPass = nullptr;
    Shader* addPass = nullptr;
    Shader* basemap = nullptr;
    // Each shader falls back on its own. A template shader without a "BaseMapShader" dependency
    // still supplies the first pass, and the base map alone takes "Diffuse".
    if (materialTemplate)
        if (Shader* shader = materialTemplate->GetShaderReference())
        {
            firstPass = shader;
            addPass = shader->GetDependency("AddPassShader");
            basemap = shader->GetDependency("BaseMapShader");
        }
    if (!basemap)
        basemap = FindByName("Diffuse");
    if (!firstPass)
        firstPass = FindByName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (!addPass)
        addPass = FindByName("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    if (!firstPass || !addPass)
    {
        Shader* diffuse = FindByName("Diffuse");
        if (!firstPass)
            firstPass = diffuse;
        if (!addPass)
            addPass = diffuse;
        ReportMissingTerrainShaders();
    }
    // Without even "Diffuse" the materials are still made, on the error shader.
    m_FirstPassShader = IDOf(firstPass ? firstPass : Shader::GetDefault());
    m_AddPassShader = IDOf(addPass ? addPass : Shader::GetDefault());
    m_BasemapShader = IDOf(basemap ? basemap : Shader::GetDefault());
}

Vantu::Material* SplatMaterialSet::NewMaterial(Shader* shader)
{
    if (!shader)
        shader = Shader::GetDefault();
    if (!shader)
        return nullptr;
    return Vantu::Material::CreateMaterial(*shader, kHideAndDontSave);
}

// Returns the set's own array, refilled by the next call, so callers must not free it. Six layers
// give total 6 and outCount 2: layers 0 to 3 go to pass 0, layers 4 and 5 to channels 0 and 1 of
// pass 1.
Vantu::Material* const* SplatMaterialSet::GetSplatMaterials(Vantu::Material* materialTemplate, int32_t& outCount)
{
    UpdateShaders(materialTemplate);
    TerrainData* data = GetTerrainData();
    const int32_t n = data ? int32_t(data->GetSplatDatabase().splats.size()) : 0;
    // At least one round is run, so a terrain with no layers, or whose data is gone, still gets a
    // first-pass material with its channel 0 textures cleared.
    int32_t total = n > 1 ? n : 1;
    // Four layers a pass and 32 passes: layers past 128 are not drawn.
    if (total > 4 * kMaxPasses)
    {
        if (!m_PassCapReported)
            ErrorStringObject("A terrain has more than 128 splat layers; only the first 128 are drawn.",
                              m_TerrainData);
        // Kept per set, so the error is not logged again on later calls.
        m_PassCapReported = true;
        total = 4 * kMaxPasses;
    }
    const PropertyNames names = Names();
    int32_t lastPass = 0;
    bool splatPasses = true;
    for (int32_t i = 0; i < total; ++i)
    {
        const int32_t pass = i / 4;
        Vantu::Material*& material = m_PassMaterials[pass];
        if (i % 4 == 0)
        {
            lastPass = pass;
            if (!material)
            {
                material = NewMaterial(pass == 0 ? GetFirstPassShader() : GetAddPassShader());
                if (!material)
                    break;
                m_PassMaterialIDs[pass] = material->GetInstanceID();
                // Done at creation only; on each call the offset would add up. With a queue of
                // 2000, pass 2 is drawn at 2002.
                material->SetCustomRenderQueue(material->GetRenderQueue() + pass);
            }
            if (materialTemplate)
            {
                // Copied anew on each call so that edits to the template show up. The copy can
                // overwrite texture slots, so the textures below must be set after it.
                material->CopyPropertiesFromMaterial(*materialTemplate);
                material->SetShaderKeywords(materialTemplate->GetShaderKeywords());
            }
            if (data && material->HasProperty(names.mainTex.index))
                material->SetTexture(names.mainTex.index, IDOf(data->GetSplatDatabase().GetBasemap()));
            // A shader that does not declare four splats gets no control or layer textures, and
            // its pass becomes the last. If that is the first pass, outCount is 1 however many
            // layers there are.
            if (material->GetTag("SplatCount", false, "") != "4")
            {
                splatPasses = false;
                break;
            }
            material->SetTexture(names.control.index,
                                 data && pass < n ? IDOf(data->GetSplatDatabase().GetAlphaTexture(pass)) : 0);
        }
        if (!material)
            break;
        SetupSplat(*material, i % 4, i, true);
    }
    (void)splatPasses;
    outCount = lastPass + 1;
    // A material that could not be made ends the list before it.
    while (outCount > 0 && !m_PassMaterials[outCount - 1])
        --outCount;
    return m_PassMaterials;
}

// Binds layer splatIndex to one of the material's four slots. An index outside the layer list, or
// missing terrain data, clears the slot's textures instead, so none from an earlier layer stays
// behind.
void SplatMaterialSet::SetupSplat(Vantu::Material& material, int32_t channel, int32_t splatIndex, bool withNormals)
{
    const PropertyNames names = Names();
    const int32_t splatID = names.splat[channel & 3].index, normalID = names.normal[channel & 3].index;
    TerrainData* data = GetTerrainData();
    SplatDatabase* database = data ? &data->GetSplatDatabase() : nullptr;
    if (!database || splatIndex < 0 || size_t(splatIndex) >= database->splats.size())
    {
        if (material.HasProperty(splatID))
            material.SetTexture(splatID, 0);
        if (material.HasProperty(normalID))
            material.SetTexture(normalID, 0);
        return;
    }
    const SplatPrototype& splat = database->splats[size_t(splatIndex)];
    const Vector3f size = data->GetHeightmap().GetWorldSize();
    const Vector2f tile = database->GetUsableTileSize(splatIndex);
    if (material.HasProperty(splatID))
    {
        material.SetTexture(splatID, splat.texture.GetInstanceID());
        // The scale is the number of repeats across the terrain, and the offset comes out as
        // tileOffset divided by tile size. A width of 1000 with tile 10 and offset 5 gives scale
        // 100 and offset 100 * (5 / 1000) = 0.5. A zero size gives offset 0 and avoids a division
        // by zero.
        const Vector2f scale(size.x / tile.x, size.z / tile.y);
        material.SetTextureScale(splatID, scale);
        material.SetTextureOffset(splatID, Vector2f(size.x != 0 ? scale.x * (splat.tileOffset.x / size.x) : 0.0f,
                                                    size.z != 0 ? scale.y * (splat.tileOffset.y / size.z) : 0.0f));
    }
    if (withNormals && material.HasProperty(normalID))
        material.SetTexture(normalID, splat.normalMap.GetInstanceID());
}

Vantu::Material* SplatMaterialSet::GetBasemapMaterial(Vantu::Material* materialTemplate)
{
    UpdateShaders(materialTemplate);
    TerrainData* data = GetTerrainData();
    const int32_t mainTex = Names().mainTex.index;
    const int32_t basemap = data ? IDOf(data->GetSplatDatabase().GetBasemap()) : 0;
    // A base-map material that has lost its main texture is thrown away and made again from the
    // current shader.
    if (m_BasemapMaterial && m_BasemapMaterial->GetTextureInstanceID(mainTex) == 0)
    {
        Object::Delete(m_BasemapMaterial);
        m_BasemapMaterial = nullptr;
    }
    if (!m_BasemapMaterial)
    {
        m_BasemapMaterial = NewMaterial(GetBasemapShader());
        if (!m_BasemapMaterial)
            return nullptr;
        m_BasemapMaterialID = m_BasemapMaterial->GetInstanceID();
        m_BasemapMaterial->SetTexture(mainTex, basemap);
    }
    if (materialTemplate)
    {
        m_BasemapMaterial->CopyPropertiesFromMaterial(*materialTemplate);
        m_BasemapMaterial->SetShaderKeywords(materialTemplate->GetShaderKeywords());
        // The copy above may have replaced the main texture with the template's own, so the base
        // map is put back.
        m_BasemapMaterial->SetTexture(mainTex, basemap);
    }
    return m_BasemapMaterial;
}
