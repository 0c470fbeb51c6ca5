#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/SplatMaterialSet.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Hidden, not saved.
constexpr uint32_t kHideAndDontSave = 13;

const char* const kDetailShaders[DetailRenderer::kModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

Shader* FindShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper ? mapper->FindShader(name) : nullptr;
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
}

int32_t ClampIndex(double value, int32_t patchCount)
{
    return int32_t(std::clamp(value, 0.0, double(patchCount - 1)));
}

constexpr uint32_t kCacheNodeChunkSize = 32768;

FixedBlockAllocator* s_CacheNodePool = nullptr;
// Once registered, the allocator registry owns the pool and frees it with the statics.
bool s_CacheNodePoolRegistered = false;

// Forgets the pool when the runtime statics go, so that a later first use makes a new one.
void* s_CacheNodePoolStatic = RegisterRuntimeStaticObject(
    nullptr, nullptr,
    []
    {
        if (s_CacheNodePool && !s_CacheNodePoolRegistered)
        {
            s_CacheNodePool->~FixedBlockAllocator();
            MemoryFree(s_CacheNodePool, kFixedBlockAllocatorRegistryLabel);
        }
        s_CacheNodePool = nullptr;
        s_CacheNodePoolRegistered = false;
    },
    0);

FixedBlockAllocator* GetCacheNodePool(size_t nodeSize)
{
    if (s_CacheNodePool)
        return s_CacheNodePool;
    void* memory = VANTU_MALLOC(kFixedBlockAllocatorRegistryLabel, sizeof(FixedBlockAllocator));
    if (!memory)
        return nullptr;
    s_CacheNodePool = new (memory) FixedBlockAllocator(
        "mempoolalloc", uint32_t(nodeSize), kCacheNodeChunkSize, kFixedBlockAllocatorRegistryLabel);
    s_CacheNodePoolRegistered = RegisterFixedBlockAllocator(s_CacheNodePool);
    return s_CacheNodePool;
}
} // namespace

void* AllocateDetailCacheNode(size_t size)
{
    FixedBlockAllocator* pool = GetCacheNodePool(size);
    if (pool && size == pool->GetBlockSize())
        return pool->Allocate();
    return VANTU_MALLOC(kMemPoolAlloc, size);
}

void FreeDetailCacheNode(void* node, size_t size)
{
    if (s_CacheNodePool && size == s_CacheNodePool->GetBlockSize())
        s_CacheNodePool->Deallocate(node);
    else
        MemoryFree(node, kMemPoolAlloc);
}

const FixedBlockAllocator* GetDetailCacheNodePool()
{
    return s_CacheNodePool;
}

DetailPatchWindow ComputeDetailPatchWindow(int32_t patchCount, const Vector3f& r, const Vector3f& size,
                                           float distance)
{
    DetailPatchWindow window;
    const double pc = patchCount;
    // A zero size or a distance that is not a number gives no window: nothing is drawn.
    if (patchCount <= 0 || !(size.x > 0) || !(size.z > 0) || !std::isfinite(distance) ||
        !std::isfinite(r.x) || !std::isfinite(r.z))
        return window;
    const double cx = std::floor(pc * r.x / size.x + 0.5), cz = std::floor(pc * r.z / size.z + 0.5);
    const double hx = std::trunc(std::ceil(pc * distance / size.x) + 1);
    const double hz = std::trunc(std::ceil(pc * distance / size.z) + 1);
    window.minX = ClampIndex(cx - hx, patchCount);
    window.maxX = ClampIndex(cx + hx, patchCount);
    window.minZ = ClampIndex(cz - hz, patchCount);
    window.maxZ = ClampIndex(cz + hz, patchCount);
    return window;
}

DetailRenderer::DetailRenderer(TerrainData& terrainData, const Vector3f& position, int32_t lightmapIndex)
    : m_TerrainData(&terrainData), m_Position(position)
{
    SetLightmapIndex(lightmapIndex);
    bool fallback = false;
    const FastPropertyName cutoff("_Cutoff");
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        Shader* shader = FindShader(kDetailShaders[mode]);
        if (!shader)
        {
            fallback = true;
            shader = FindShader("Diffuse");
        }
        // Without even "Diffuse" the material is still made, on the error shader.
        if (!shader)
            shader = Shader::GetDefault();
        Vantu::Material* material =
            shader ? Vantu::Material::CreateMaterial(*shader, kHideAndDontSave) : nullptr;
        if (material)
        {
            material->SetFloat(cutoff.index, 0.375f);
            m_MaterialIDs[mode] = material->GetInstanceID();
        }
        m_Materials[mode] = material;
    }
    if (fallback)
        ReportMissingTerrainShaders();
}

DetailRenderer::~DetailRenderer()
{
    ReleaseResources();
}

Vantu::Material* DetailRenderer::GetMaterial(int32_t mode) const
{
    if (mode < 0 || mode >= kModeCount)
        return nullptr;
    Vantu::Material* material = m_Materials[mode];
    return material && Object::IDToPointer(m_MaterialIDs[mode]) == material ? material : nullptr;
}

void DetailRenderer::DestroyMesh(DetailPatchMeshEntry& entry)
{
    // At shutdown the mesh may be gone before the renderer: it is looked up by ID.
    if (entry.mesh && Object::IDToPointer(entry.meshID) == entry.mesh)
        Object::Delete(entry.mesh);
    entry.mesh = nullptr;
    entry.meshID = 0;
}

void DetailRenderer::ReleaseResources()
{
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        if (Vantu::Material* material = GetMaterial(mode))
            Object::Delete(material);
        m_Materials[mode] = nullptr;
        m_MaterialIDs[mode] = 0;
        for (auto& [key, entry] : m_Caches[mode])
        {
            DestroyMesh(entry);
            entry.built = false;
        }
    }
}

void DetailRenderer::ClearCache()
{
    for (auto& cache : m_Caches)
    {
        for (auto& [key, entry] : cache)
            DestroyMesh(entry);
        cache.clear();
    }
}

DetailPatchMeshEntry& DetailRenderer::GetPatchMesh(int32_t x, int32_t y, int32_t lightmapIndex,
                                                   int32_t renderMode, float density)
{
    TerrainData* data = m_TerrainData;
    const int32_t pc = data ? data->GetDetailDatabase().patchCount : 0;
    DetailPatchMeshEntry& entry = m_Caches[renderMode][uint32_t(x) + uint32_t(y) * uint32_t(pc)];
    if (!entry.built && data)
    {
        entry.mesh =
            data->GetDetailDatabase().BuildPatchMesh(x, y, m_TerrainSize, lightmapIndex, renderMode, density);
        entry.meshID = entry.mesh ? entry.mesh->GetInstanceID() : 0;
        entry.empty = entry.mesh == nullptr;
        entry.x = x;
        entry.y = y;
        entry.built = true;
    }
    entry.lastUsedFrame = m_FrameCounter;
    return entry;
}

void DetailRenderer::Render(Camera& camera, float detailDistance, int32_t layer, float density,
                            bool cacheTrimming)
{
    density = DetailDatabase::UsableDensity(density);
    TerrainData* data = m_TerrainData;
    if (IsSimulationRunning() && data)
        if (TimeManager* time = GetTimeManager())
        {
            // A strength that is not a number, or a sum grown past the floats, would stop the
            // grass for good: the wind's time starts again instead.
            m_WindTime += time->GetDeltaTime() * data->GetDetailDatabase().wavingGrassStrength * 0.05f;
            if (!std::isfinite(m_WindTime))
                m_WindTime = 0;
        }
    ++m_FrameCounter;
    if (!data)
        return;
    m_TerrainSize = data->GetHeightmap().GetWorldSize();
    DetailDatabase& details = data->GetDetailDatabase();
    const int32_t pc = details.patchCount;
    if (pc <= 0 || !details.IsValid())
        return;
    details.RefreshPrototypesIfDirty();
    const FastPropertyName mainTex("_MainTex");
    const int32_t atlas = details.GetAtlas() ? details.GetAtlas()->GetInstanceID() : 0;
    for (int mode = 0; mode < kModeCount; ++mode)
        if (Vantu::Material* material = GetMaterial(mode))
            if (material->HasProperty(mainTex.index))
                material->SetTexture(mainTex.index, atlas);

    const Vector3f c = camera.GetPosition();
    const Vector3f r = c - m_Position;
    const DetailPatchWindow window = ComputeDetailPatchWindow(pc, r, m_TerrainSize, detailDistance);
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    const float maxSqr = detailDistance * detailDistance;
    Vantu::Material* billboardMaterial = GetMaterial(kDetailBillboard);
    const bool billboards =
        billboardMaterial && billboardMaterial->GetShader() && billboardMaterial->GetShader()->IsSupported();
    auto visit = [&](int32_t x, int32_t z)
    {
        if (details.IsPatchEmpty(x, z))
            return;
        for (int mode = billboards ? 0 : 1; mode < kModeCount; ++mode)
        {
            DetailPatchMeshEntry& entry = GetPatchMesh(x, z, GetLightmapIndex(), mode, density);
            bool visible =
                window.Contains(x, z) && entry.mesh && Object::IDToPointer(entry.meshID) == entry.mesh;
            if (visible)
            {
                const AABB local = entry.mesh->GetBounds();
                visible = SqrDistanceToAABB(local, r) <= maxSqr &&
                          IntersectAABBFrustum(AABB(local.m_Center + m_Position, local.m_Extent), planes);
            }
            entry.visible = visible;
        }
    };
    if (cacheTrimming)
    {
        for (int32_t z = window.minZ; z <= window.maxZ; ++z)
            for (int32_t x = window.minX; x <= window.maxX; ++x)
                visit(x, z);
    }
    else
        for (int32_t z = 0; z < pc; ++z)
            for (int32_t x = 0; x < pc; ++x)
                visit(x, z);

    // Billboards face the camera: its up direction without roll, and its right.
    Vector3f up(0, 1, 0), right(1, 0, 0);
    if (Transform* transform = camera.GetGameObject() ? camera.GetGameObject()->GetTransform() : nullptr)
    {
        Vector3f localUp = transform->InverseTransformDirection(Vector3f(0, 1, 0));
        localUp.z = 0;
        up = NormalizeOrZero(transform->TransformDirection(localUp));
        const Vector3f back = transform->TransformDirection(Vector3f(0, 0, -1));
        right = NormalizeOrZero(Cross(back, up));
    }
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const FastPropertyName maxDistance("_maxDistanceSqr"), cameraPosition("_CameraPosition"),
        waveAndDistance("_WaveAndDistance"), wavingTint("_WavingTint"), cameraRight("_CameraRight"),
        cameraUp("_CameraUp");
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        Vantu::Material* material = GetMaterial(mode);
        if (!material)
            continue;
        for (auto& [key, entry] : m_Caches[mode])
        {
            if (!entry.visible || !entry.mesh || Object::IDToPointer(entry.meshID) != entry.mesh)
                continue;
            MeshIntermediateRenderer* renderer =
                AddMeshIntermediateRenderer(matrix, entry.mesh, material, layer, false, true, 0, &camera);
            if (!renderer)
                continue;
            CustomPropertyBlock& block = renderer->GetOrCreateCustomProperties();
            block.Clear();
            block.AddPropertyFloat(maxDistance.index, maxSqr);
            const float position[4] = {r.x, r.y, r.z, maxSqr > 0 ? 1.0f / maxSqr : 0.0f};
            block.AddPropertyVector(cameraPosition.index, position);
            // Stored wind values that are not finite wave nothing.
            auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
            const float wave[4] = {m_WindTime, finite(details.wavingGrassSpeed * 0.4f),
                                   mode == kDetailMeshLit ? 0.0f : finite(details.wavingGrassAmount * 6.0f),
                                   maxSqr};
            block.AddPropertyVector(waveAndDistance.index, wave);
            const ColorRGBAf& tint = details.wavingGrassTint;
            const float tintValues[4] = {finite(tint.r), finite(tint.g), finite(tint.b), finite(tint.a)};
            block.AddPropertyColor(wavingTint.index, tintValues);
            const float rightValues[4] = {right.x, right.y, right.z, 0};
            block.AddPropertyVector(cameraRight.index, rightValues);
            const float upValues[4] = {up.x, up.y, up.z, 0};
            block.AddPropertyVector(cameraUp.index, upValues);
            // The render loops tell renderers apart by this hash.
            renderer->UpdateCustomPropertiesHash();
            renderer->SetLightmapIndexInt(GetLightmapIndex());
        }
    }
    if (cacheTrimming)
        for (auto& cache : m_Caches)
            for (auto it = cache.begin(); it != cache.end();)
            {
                if (it->second.lastUsedFrame < m_FrameCounter)
                {
                    DestroyMesh(it->second);
                    it = cache.erase(it);
                }
                else
                    ++it;
            }
}
