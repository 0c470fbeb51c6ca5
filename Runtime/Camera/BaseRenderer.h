#pragma once
// The drawing interface every renderable thing offers to culling and the render loops, without
// touching the object model: the cached transform block (world matrix, world and local
// bounds), lightmap data, shadow flags, the visibility flag the scene registry keeps and an
// optional block of per-renderer shader properties with the hash of its values.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Rendering/AABB.h"

class ChannelAssigns;
class CustomPropertyBlock;
class Shader;
namespace Vantu
{
class Material;
}

// What culling copies into each visible entry, field for field.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float invScale = 1.0f;
    int32_t transformType = 0;
};

class BaseRenderer
{
  public:
    explicit BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}
    // Frees the property block.
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one subset (submesh) with the pass already set up.
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    // Recomputes the transform block; both dirty flags are cleared by the caller.
    virtual void UpdateTransformInfo() = 0;
    virtual void BecameVisible() { m_Visible = true; }
    virtual void BecameInvisible() { m_Visible = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual Vantu::Material* GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int index) const { return index; }
    virtual int GetStaticBatchKey() const { return 0; }
    virtual int GetMeshKey() const { return 0; }
    // The scene registry moved the renderer's entry: its handle is now `handle`.
    virtual void SetSceneHandle(int handle) {}

    // Refreshes the transform block first when it is dirty.
    void GetWorldAABB(AABB& out);
    const TransformInfo& GetTransformInfo()
    {
        if (m_TransformDirty || m_BoundsDirty)
            RefreshTransformInfo();
        return m_TransformInfo;
    }
    void SetTransformDirty() { m_TransformDirty = m_BoundsDirty = true; }
    bool IsTransformDirty() const { return m_TransformDirty || m_BoundsDirty; }
    bool IsVisible() const { return m_Visible; }

    int GetLightmapIndexInt() const { return m_LightmapIndex == 255 ? -1 : m_LightmapIndex; }
    void SetLightmapIndexInt(int index);
    bool IsLightmapped() const { return m_LightmapIndex < 254; }
    bool HasLightmapIndex() const { return m_LightmapIndex != 255; }
    uint8_t GetRendererType() const { return m_RendererType; }
    bool GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    uint32_t GetSortingWord() const { return m_SortingWord; }
    // Scale x, y and offset x, y of the renderer's part of its lightmap.
    const float* GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }

    // Per-renderer shader properties: null until a first value is set.
    CustomPropertyBlock& GetOrCreateCustomProperties();
    const CustomPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    bool HasCustomProperties() const { return m_CustomProperties != nullptr; }
    // 0 without a block, else the hash of its values; stored and returned. Draws of renderers
    // with equal hashes may share their material state.
    uint32_t UpdateCustomPropertiesHash();
    uint32_t GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }
    // Copies the float, vector and matrix values the shader's subshader uses into the material.
    void ApplyCustomPropertiesToMaterial(Vantu::Material& material, const Shader& shader,
                                         int subShaderIndex) const;

  protected:
    // UpdateTransformInfo with both dirty flags cleared; out of line, so that the common case of
    // GetTransformInfo (nothing dirty) stays small enough to inline into the cull.
    void RefreshTransformInfo();

    float m_LightmapTilingOffset[4] = {1, 1, 0, 0};
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex = 255;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    bool m_Visible = false;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    TransformInfo m_TransformInfo;
    CustomPropertyBlock* m_CustomProperties = nullptr;
    uint32_t m_SortingWord = 0;
    uint32_t m_CustomPropertiesHash = 0;
};

// Asks for the cache lines of a renderer that a walk over thousands of them reads: its flags and
// transform block (the cull), and with `derivedFields` also the fields a derived renderer keeps
// after them (materials, property hash; the draws). The renderers lie wherever they were
// allocated: walks call this a few renderers ahead, so that the misses overlap instead of
// stalling each step in turn.
inline void PrefetchRenderer(const BaseRenderer* renderer, bool derivedFields = true)
{
    const char* p = reinterpret_cast<const char*>(renderer);
    const size_t bytes = sizeof(BaseRenderer) + (derivedFields ? 128 : 0);
    for (size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(p + offset);
    __builtin_prefetch(p + bytes - 1);
}

// Draw order of two renderers of one camera: sorting layer value, then order in the layer.
inline bool RendererSortsBefore(const BaseRenderer& a, const BaseRenderer& b)
{
    const uint32_t ka = a.GetSortingWord(), kb = b.GetSortingWord();
    const int16_t layerA = int16_t(ka & 0xFFFF), layerB = int16_t(kb & 0xFFFF);
    if (layerA != layerB)
        return layerA < layerB;
    return int16_t(ka >> 16) < int16_t(kb >> 16);
}
