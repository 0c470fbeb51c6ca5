#pragma once
// The material asset (class 21): a shader bound to saved property values (textures with scale
// and offset, floats, colours), shader keywords and an optional render queue. It builds the
// property sheet its passes draw with from the shader's defaults and its saved values, keeps a
// keyword mask and the hash of the values the shader's render state reads, and makes passes
// current. Textures are reached through their instance IDs and the TexEnvTexture interface.
// Main thread.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"

class ChannelAssigns;
class TexEnvTexture;
class Texture;

namespace Prismel
{
class PropertySheet;
}

// A reference to a texture asset, stored as "PPtr<Texture>".
struct TextureReference
{
    int32_t m_InstanceID = 0;

    static const char* GetTypeString() { return "PPtr<Texture>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t newInstanceID = 0;
        if (TransferInstanceIDReference(m_InstanceID, newInstanceID, transfer))
            m_InstanceID = newInstanceID;
    }
    // The texture when the reference resolves to an object that is one.
    TexEnvTexture* Resolve() const;
};

struct VantuTexEnv
{
    TextureReference m_Texture;
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};

    static const char* GetTypeString() { return "VantuTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Texture);
        transfer.Transfer(m_Scale, "m_Scale", 0x200000);
        transfer.Transfer(m_Offset, "m_Offset", 0x200000);
    }
};

struct MaterialColor
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(r);
        TRANSFER(g);
        TRANSFER(b);
        TRANSFER(a);
    }
};

struct VantuPropertySheet
{
    std::map<FastPropertyName, VantuTexEnv> m_TexEnvs;
    std::map<FastPropertyName, float> m_Floats;
    std::map<FastPropertyName, MaterialColor> m_Colors;

    static const char* GetTypeString() { return "VantuPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_TexEnvs);
        TRANSFER(m_Floats);
        TRANSFER(m_Colors);
    }
    // The shader's properties the saved set lacks, with their defaults; true when any was added.
    bool AddNewProperties(const Prismel::PropertySheet& defaults);
    void AssignDefinedPropertiesTo(Prismel::PropertySheet& sheet) const;
};

namespace Vantu
{
class Material : public NamedObject
{
    VANTU_OBJECT_CLASS(Material, NamedObject)
  public:
    explicit Material(MemoryLabel label);
    ~Material() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    size_t GetMemoryUsage() const override;

    static Material* NewMaterial(int32_t awakeMode, MemoryLabel label);
    static Material* CreateMaterial(Shader& shader, uint32_t hideFlags);
    static Material* CreateMaterialCopy(const Material& source, uint32_t hideFlags);
    // A new shader from Prismel text, then a material for it.
    static Material* CreateMaterialFromSource(const std::string& text, uint32_t hideFlags);
    // One process-wide material without a shader (it draws with the error shader).
    static Material* GetDefaultMaterial();
    // One process-wide material on the shader "Diffuse", or on the error shader without it.
    static Material* GetDefaultDiffuseMaterial();
    // A copy for the renderer (instance ID), made once; the shared material is left as it is. A
    // null material stands for the default diffuse material.
    static Material* GetInstantiatedMaterial(Material* material, int32_t rendererID, bool allowInEditMode);

    // The resolved shader, else the error shader.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderReference() const { return m_Shader; }
    void SetShader(Shader* shader);
    int GetPassCount() const;
    int GetRenderQueue() const;
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    int32_t GetOwner() const { return m_Owner; }
    // The value of the shader's tag (in the active subshader only, or the first subshader that
    // has it); the default when the shader does not resolve or has no such tag.
    std::string GetTag(const std::string& tag, bool currentSubShaderOnly,
                       const std::string& defaultValue) const;

    // Makes a pass current with the material's sheet and keywords; the channel bindings to
    // draw with, null when there is nothing to draw with.
    const ChannelAssigns* SetPass(int pass, int subShader = 0);
    const ChannelAssigns* SetPassWithShader(int pass, Shader* shader, int subShader = 0);
    // The shader's shadow-caster / shadow-collector pass for the subshader; asked for only when
    // the shader has one (null otherwise).
    const ChannelAssigns* SetShadowCasterPass(int subShader);
    const ChannelAssigns* SetShadowCasterPassWithShader(Shader* shader, int subShader);
    const ChannelAssigns* SetShadowCollectorPass(int subShader);
    const ChannelAssigns* SetShadowCollectorPassWithShader(Shader* shader, int subShader);

    void SetFloat(int32_t id, float value);
    float GetFloat(int32_t id);
    void SetColor(int32_t id, const MaterialColor& color);
    // Component 0..3 (alpha included) of a colour; converted to linear like the rest of it.
    void SetColorComponent(int32_t id, int component, float value);
    MaterialColor GetColor(int32_t id);
    void SetTexture(int32_t id, Texture* texture);
    // The same by the texture's instance ID, for callers that hold a reference rather than the
    // object; an ID that does not resolve is only saved.
    void SetTexture(int32_t id, int32_t textureInstanceID);
    int32_t GetTextureInstanceID(int32_t id) const;
    // The saved texture of the property, resolved; null when absent or unresolved.
    TexEnvTexture* GetTexture(int32_t id);
    void SetTextureOffset(int32_t id, const Vector2f& offset);
    void SetTextureScale(int32_t id, const Vector2f& scale);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleOffsetComponent(int32_t id, int component, float value);
    // Sheet only: matrices are not saved.
    void SetMatrix(int32_t id, const float values[16]);
    bool HasProperty(int32_t id);

    void EnableKeyword(const std::string& name);
    void SetShaderKeywords(const std::vector<std::string>& keywords);
    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    uint64_t GetKeywordMask() const { return m_KeywordMask; }
    void CopyPropertiesFromMaterial(Material& other);

    void BuildProperties();
    void UpdateHashes();
    void UpdateHashesForProperty(int32_t id);
    void ReleasePropertySheet();
    void ClearPassCaches();
    // The built sheet, built first when missing; null when the shader has no runtime shader.
    Prismel::PropertySheet* GetProperties();
    const VantuPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    VantuPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    uint32_t GetStateHash() const { return m_StateHash; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Sheets the shader side keeps per pass for this material; each entry holds a counted
    // reference. The material only releases them.
    struct PassCache
    {
        std::vector<Prismel::PropertySheet*> sheets;
    };
    std::vector<PassCache>& GetPassCaches() { return m_PassCaches; }

  private:
    void UpdateKeywordBits();
    void EnsureProperties();
    // Applies a shadow pass of the shader with the material's keywords, hash and sheet.
    const ChannelAssigns* ApplyShadowPass(Shader* shader, int subShader, bool caster);

    PPtr<Shader> m_Shader;
    Prismel::PropertySheet* m_Properties = nullptr;
    bool m_PassCachesStale = false;
    std::vector<PassCache> m_PassCaches;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_Owner = 0;
    VantuPropertySheet m_SavedProperties;
    std::vector<std::string> m_ShaderKeywords;
    uint64_t m_KeywordMask = 0;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateHash = 0;
};

template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_Shader);
    TRANSFER(m_ShaderKeywords);
    TRANSFER(m_CustomRenderQueue);
    TRANSFER(m_SavedProperties);
}
} // namespace Vantu

// Every loaded material drops its built sheet / recomputes its hashes (shaders were rebuilt).
void ClearAllMaterialBuiltProperties();
void UpdateAllMaterialHashes();

void RegisterClass_Material();
