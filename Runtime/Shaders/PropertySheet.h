#pragma once
// The values shader passes read by property ID: a shader's defaults, a material's values on top of
// them, per-object values, and the one global sheet. A texture property keeps two companion
// vectors, "<name>_ST" (tiling and offset) and "<name>_TexelSize", in step with its texture.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Shaders/DeviceShaderTypes.h"
#include "Runtime/Shaders/ThreadSharedObject.h"

class TexEnvTexture;
namespace Vantu
{
class Material;
}

namespace Prismel
{
class TexEnv;

struct PropertyVector
{
    float v[4] = {0, 0, 0, 0};
};

class PropertySheet : public ThreadSharedObject, public ::ShaderPropertySheet
{
  public:
    struct TextureEntry
    {
        TexEnv* texEnv = nullptr; // owned
        float* scaleOffsetValue = nullptr;
        float* texelSizeValue = nullptr;
    };
    struct FloatArray
    {
        int32_t start = 0;
        int32_t count = 0;
    };

    PropertySheet() = default;
    PropertySheet(const PropertySheet& other);
    PropertySheet& operator=(const PropertySheet&) = delete;
    ~PropertySheet() override;

    void SetFloat(int32_t id, float value) { m_Floats[id] = value; }
    void SetVector(int32_t id, const float value[4]);
    float* SetVector(int32_t id, float x, float y, float z, float w);
    void SetVectorComponent(int32_t id, int component, float value);
    void SetFloatArray(int32_t id, int32_t count, const float* values);
    TexEnv* SetTexture(int32_t id, TexEnvTexture* texture, float** scaleOffsetOut = nullptr);
    void SetTextureWithScaleOffset(int32_t id, int32_t textureID, int width, int height, float texelX,
                                   float texelY, float uvScaleX, float uvScaleY);
    void SetTextureWithPlacement(int32_t id, TexEnvTexture* texture, float tilingX, float tilingY,
                                 float offsetX, float offsetY);
    void SetTextureOffset(int32_t id, float x, float y);
    void SetTextureScale(int32_t id, float x, float y);
    void SetTextureScaleOffsetComponent(int32_t id, int index, float value);
    void SetHandle(int32_t id, uint32_t handle) { m_Handles[id] = handle; }
    // Takes ownership: the entry for a texture property declared in a Properties block.
    TextureEntry& AddTexEnv(int32_t id, TexEnv* env);

    const float* GetFloat(int32_t id) const;
    const float* GetVector(int32_t id) const;
    const TexEnv* GetTexEnv(int32_t id) const;
    TexEnv* GetTexEnv(int32_t id);
    const TextureEntry* GetTextureEntry(int32_t id) const;
    const float* GetFloatArray(int32_t id, int32_t& count) const;
    const uint32_t* GetHandle(int32_t id) const;
    void MarkColorProperty(int32_t id) { m_ColorIDs.insert(id); }
    bool IsColorProperty(int32_t id) const { return m_ColorIDs.count(id) != 0; }
    bool HasProperty(int32_t id) const;
    int GetMemoryUsage() const;
    // The material the sheet was built for; a copy belongs to no material until one takes it.
    Vantu::Material* GetOwner() const { return m_Owner; }
    void SetOwner(Vantu::Material* owner) { m_Owner = owner; }

    const std::map<int32_t, float>& GetFloats() const { return m_Floats; }
    const std::map<int32_t, PropertyVector>& GetVectors() const { return m_Vectors; }
    const std::map<int32_t, TextureEntry>& GetTextures() const { return m_Textures; }

  private:
    TextureEntry& GetOrCreateTextureEntry(int32_t id);
    void MakeCompanions(int32_t id, TextureEntry& entry);
    void UpdateScaleOffset(TextureEntry& entry);

    std::map<int32_t, float> m_Floats;
    std::map<int32_t, PropertyVector> m_Vectors;
    std::map<int32_t, FloatArray> m_FloatArrays;
    std::vector<float> m_FloatPool;
    std::map<int32_t, TextureEntry> m_Textures;
    std::set<int32_t> m_ColorIDs;
    std::map<int32_t, uint32_t> m_Handles;
    Vantu::Material* m_Owner = nullptr;
    [[maybe_unused]] void* m_Reserved = nullptr;
};
} // namespace Prismel
