#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Rendering/VertexData.h"
#include "Runtime/Terrain/PatchIndexCache.h"
#include "Runtime/Terrain/PatchLodTree.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainLimits.h"

namespace Kit = Platform::PhysicsKit;

namespace
{
constexpr float kSampleRange = 32766.0f;

// The grid's world size (each scale times its cells; the height scale alone) is squared in the
// distance tests of its patches and details: every part of it must be finite and within the
// distance bound.
bool UsableWorldSize(const Vector3f& scale, int32_t width)
{
    const float cells = float(std::max(width - 1, 1));
    for (const float part : {scale.x * cells, scale.y, scale.z * cells})
        if (!(std::fabs(part) <= kMaxTerrainDistance))
            return false;
    return true;
}

int32_t PatchCountOfLevels(int32_t levels)
{
    int32_t count = 0;
    for (int32_t l = 0; l <= levels; ++l)
        count += 1 << (2 * (levels - l));
    return count;
}
} // namespace

Heightmap::~Heightmap()
{
    // Colliders built on this grid let go of their shapes now rather than keep a link to it.
    std::vector<TerrainCollider*> colliders = m_Colliders;
    for (TerrainCollider* collider : colliders)
        collider->ReleaseShape();
    m_Colliders.clear();
    ReleaseHeightField();
}

void Heightmap::SetGrid(int32_t width, int32_t height, int32_t levels, const std::vector<int16_t>& heights,
                        const Vector3f& scale)
{
    m_Width = width;
    m_Height = height;
    m_Levels = levels;
    m_Heights = heights;
    m_Scale = scale;
    m_FailureReported = false;
    Validate(0);
}

void Heightmap::ValidateAfterRead()
{
    m_FailureReported = false;
    Validate(m_Owner ? m_Owner->GetInstanceID() : 0);
}

void Heightmap::Validate(int32_t ownerInstanceID)
{
    const char* problem = nullptr;
    const bool empty = m_Width == 0 && m_Height == 0 && m_Heights.empty();
    if (empty)
        problem = nullptr;
    else if (m_Levels < 0 || m_Levels > kMaxLevels)
        problem = "its patch level count is out of range";
    else if (m_Width != m_Height || m_Width != kPatchSize * (1 << m_Levels) + 1)
        problem = "its size does not match its patch levels";
    else if (m_Heights.size() != size_t(m_Width) * size_t(m_Height))
        problem = "its sample count does not match its size";
    else if (m_PrecomputedError.size() < size_t(PatchCountOfLevels(m_Levels)) ||
             m_MinMaxPatchHeights.size() < 2 * size_t(PatchCountOfLevels(m_Levels)))
        problem = "its patch tables are shorter than its patch count";
    else if (!UsableWorldSize(m_Scale, m_Width))
        problem = "its scale is not a finite size";
    m_Valid = !empty && !problem;
    if (problem && !m_FailureReported)
    {
        ErrorStringObject((std::string("The terrain heightmap cannot be used: ") + problem).c_str(),
                          ownerInstanceID);
        m_FailureReported = true;
    }
    if (!m_Valid)
        ReleaseHeightField();
}

float Heightmap::GetHeight(int32_t x, int32_t z) const
{
    const int32_t w = GetWidth(), h = GetHeight();
    if (w == 0)
        return 0.0f;
    x = std::clamp(x, 0, w - 1);
    z = std::clamp(z, 0, h - 1);
    return float(RawSample(x, z)) * (m_Scale.y / kSampleRange);
}

float Heightmap::SampleHeight(float u, float v) const
{
    const int32_t w = GetWidth(), h = GetHeight();
    if (w == 0)
        return 0.0f;
    // Outside 0..1 (and NaN) reads the nearest edge.
    float x = u * float(w - 1), z = v * float(h - 1);
    x = x >= 0 ? std::min(x, float(w - 1)) : 0.0f;
    z = z >= 0 ? std::min(z, float(h - 1)) : 0.0f;
    const int32_t ix = int32_t(x), iz = int32_t(z);
    const float fx = x - float(ix), fz = z - float(iz);
    const float h00 = GetHeight(ix, iz), h10 = GetHeight(ix + 1, iz);
    const float h01 = GetHeight(ix, iz + 1), h11 = GetHeight(ix + 1, iz + 1);
    if (fx > fz)
        return h00 + fx * (h10 - h00) + fz * (h11 - h10);
    return h00 + fz * (h01 - h00) + fx * (h11 - h01);
}

Vector3f Heightmap::GetSobelNormal(int32_t x, int32_t z) const
{
    if (GetWidth() == 0)
        return Vector3f(0, 1, 0);
    auto hgt = [this](int32_t i, int32_t j) { return GetHeight(i, j); };
    float dX = (hgt(x + 1, z - 1) + 2 * hgt(x + 1, z) + hgt(x + 1, z + 1)) -
               (hgt(x - 1, z - 1) + 2 * hgt(x - 1, z) + hgt(x - 1, z + 1));
    float dZ = (hgt(x - 1, z + 1) + 2 * hgt(x, z + 1) + hgt(x + 1, z + 1)) -
               (hgt(x - 1, z - 1) + 2 * hgt(x, z - 1) + hgt(x + 1, z - 1));
    dX /= m_Scale.x;
    dZ /= m_Scale.z;
    Vector3f n(-dX, 8.0f, -dZ);
    const float length = Magnitude(n);
    return length > 0 && std::isfinite(length) ? n / length : Vector3f(0, 1, 0);
}

Vector3f Heightmap::SampleNormal(float u, float v) const
{
    const int32_t w = GetWidth(), h = GetHeight();
    if (w == 0)
        return Vector3f(0, 1, 0);
    float x = u * float(w - 1), z = v * float(h - 1);
    x = x >= 0 ? std::min(x, float(w - 1)) : 0.0f;
    z = z >= 0 ? std::min(z, float(h - 1)) : 0.0f;
    const int32_t ix = int32_t(x), iz = int32_t(z);
    const float fx = x - float(ix), fz = z - float(iz);
    Vector3f n = GetSobelNormal(ix, iz) * ((1 - fx) * (1 - fz)) +
                 GetSobelNormal(ix + 1, iz) * (fx * (1 - fz)) + GetSobelNormal(ix, iz + 1) * ((1 - fx) * fz) +
                 GetSobelNormal(ix + 1, iz + 1) * (fx * fz);
    const float length = Magnitude(n);
    return length > 0 ? n / length : Vector3f(0, 1, 0);
}

Vector3f Heightmap::GetWorldSize() const
{
    // A refused grid has no size; its scale may be what was refused (and infinity times 0 is
    // not a number).
    if (!m_Valid)
        return Vector3f(0, std::isfinite(m_Scale.y) ? m_Scale.y : 0.0f, 0);
    const int32_t w = GetWidth(), h = GetHeight();
    return Vector3f(m_Scale.x * float(std::max(w - 1, 0)), m_Scale.y, m_Scale.z * float(std::max(h - 1, 0)));
}

int32_t Heightmap::GetPatchCount() const
{
    return GetWidth() == 0 ? 0 : PatchCountOfLevels(m_Levels);
}

int32_t Heightmap::GetPatchIndex(int32_t px, int32_t pz, int32_t level) const
{
    int32_t index = px + pz * (1 << (m_Levels - level));
    for (int32_t l = 0; l < level; ++l)
        index += 1 << (2 * (m_Levels - l));
    return index;
}

namespace
{
bool PatchInLayout(int32_t px, int32_t pz, int32_t level, int32_t levels)
{
    if (level < 0 || level > levels)
        return false;
    const int32_t side = 1 << (levels - level);
    return px >= 0 && pz >= 0 && px < side && pz < side;
}
} // namespace

float Heightmap::GetPatchError(int32_t px, int32_t pz, int32_t level) const
{
    if (GetWidth() == 0 || !PatchInLayout(px, pz, level, m_Levels))
        return 0.0f;
    return m_PrecomputedError[size_t(GetPatchIndex(px, pz, level))];
}

AABB Heightmap::GetPatchBounds(int32_t px, int32_t pz, int32_t level) const
{
    if (GetWidth() == 0 || !PatchInLayout(px, pz, level, m_Levels))
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const size_t index = size_t(GetPatchIndex(px, pz, level));
    const float step = float(kPatchSize * (1 << level));
    const Vector3f minimum(step * float(px) * m_Scale.x, m_MinMaxPatchHeights[index * 2] * m_Scale.y,
                           step * float(pz) * m_Scale.z);
    const Vector3f maximum(step * float(px + 1) * m_Scale.x, m_MinMaxPatchHeights[index * 2 + 1] * m_Scale.y,
                           step * float(pz + 1) * m_Scale.z);
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

float Heightmap::GetHeightAcrossNeighbours(int32_t x, int32_t z, const PatchLodTree* tree) const
{
    const Heightmap* map = this;
    const PatchLodTree* at = tree;
    auto neighbour = [](const PatchLodTree* from, int32_t direction) -> const PatchLodTree*
    {
        const PatchLodTree* next = from ? from->GetNeighbour(direction) : nullptr;
        return next && next->GetTerrainData() ? next : nullptr;
    };
    // The x step is decided on this terrain, the z step on the one the x step chose.
    if (x < 0)
    {
        if (const PatchLodTree* left = neighbour(at, PatchLodTree::kLeft))
        {
            at = left;
            map = &left->GetTerrainData()->GetHeightmap();
            x += map->GetWidth() - 1;
        }
    }
    else if (x >= map->GetWidth())
    {
        if (const PatchLodTree* right = neighbour(at, PatchLodTree::kRight))
        {
            x -= map->GetWidth() - 1;
            at = right;
            map = &right->GetTerrainData()->GetHeightmap();
        }
    }
    if (z < 0)
    {
        if (const PatchLodTree* bottom = neighbour(at, PatchLodTree::kBottom))
        {
            map = &bottom->GetTerrainData()->GetHeightmap();
            z += map->GetHeight() - 1;
        }
    }
    else if (z >= map->GetHeight())
    {
        if (const PatchLodTree* top = neighbour(at, PatchLodTree::kTop))
        {
            z -= map->GetHeight() - 1;
            map = &top->GetTerrainData()->GetHeightmap();
        }
    }
    return map->GetHeight(x, z);
}

Vector3f Heightmap::GetSobelNormalAcrossNeighbours(int32_t x, int32_t z, const PatchLodTree* tree) const
{
    if (!tree)
        return GetSobelNormal(x, z);
    if (GetWidth() == 0)
        return Vector3f(0, 1, 0);
    auto hgt = [this, tree](int32_t i, int32_t j) { return GetHeightAcrossNeighbours(i, j, tree); };
    float dX = (hgt(x + 1, z - 1) + 2 * hgt(x + 1, z) + hgt(x + 1, z + 1)) -
               (hgt(x - 1, z - 1) + 2 * hgt(x - 1, z) + hgt(x - 1, z + 1));
    float dZ = (hgt(x - 1, z + 1) + 2 * hgt(x, z + 1) + hgt(x + 1, z + 1)) -
               (hgt(x - 1, z - 1) + 2 * hgt(x, z - 1) + hgt(x + 1, z - 1));
    dX /= m_Scale.x;
    dZ /= m_Scale.z;
    Vector3f n(-dX, 8.0f, -dZ);
    const float length = Magnitude(n);
    return length > 0 && std::isfinite(length) ? n / length : Vector3f(0, 1, 0);
}

void Heightmap::WritePatchVertexBuffer(VBO& buffer, int32_t* drawRecord, AABB& localBounds, int32_t px,
                                       int32_t pz, int32_t level, int32_t, const PatchLodTree* tree) const
{
    constexpr int32_t kCount = kPatchVertices * kPatchVertices;
    VertexBufferData desc;
    const int channels[3] = {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelTexCoord0};
    uint32_t stride = 0, mask = 0;
    for (int c : channels)
    {
        desc.channels[c].stream = 0;
        desc.channels[c].offset = uint8_t(stride);
        desc.channels[c].format = uint8_t(GetDynamicChannelFormat(c));
        desc.channels[c].dimension = uint8_t(GetDynamicChannelDimension(c));
        stride += uint32_t(GetDynamicChannelSize(c));
        mask |= 1u << c;
    }
    // The second UV channel reads the first one's data.
    desc.channels[kVertexChannelTexCoord1] = desc.channels[kVertexChannelTexCoord0];
    mask |= 1u << kVertexChannelTexCoord1;
    desc.streams[0].channelMask = mask;
    desc.streams[0].offset = 0;
    desc.streams[0].stride = uint8_t(stride);
    desc.vertexCount = kCount;
    const size_t bytes = size_t(stride) * kCount;
    // Small layouts are built on the stack; the usual one (289 vertices of 32 bytes) is not.
    constexpr size_t kStackBytes = 2000;
    alignas(32) uint8_t stackBuffer[kStackBytes];
    void* memory = bytes < kStackBytes ? stackBuffer : VANTU_MALLOC_ALIGNED(kMemTempAlloc, bytes, 32);
    if (!memory)
        return;
    std::memset(memory, 0, bytes);
    uint8_t* base = static_cast<uint8_t*>(memory);
    FillPatchVertices(
        px, pz, level, reinterpret_cast<Vector3f*>(base + desc.channels[kVertexChannelPosition].offset),
        stride, reinterpret_cast<Vector3f*>(base + desc.channels[kVertexChannelNormal].offset), stride,
        reinterpret_cast<Vector2f*>(base + desc.channels[kVertexChannelTexCoord0].offset), stride, tree);
    desc.buffer = base;
    desc.bufferSize = int(bytes);
    buffer.SetVertexData(desc);
    if (memory != stackBuffer)
        VANTU_FREE(kMemTempAlloc, memory);
    drawRecord[4] = kCount;
    localBounds = GetPatchBounds(px, pz, level);
}

void Heightmap::WritePatchIndexBuffer(VBO& buffer, int32_t* drawRecord, int32_t, int32_t, int32_t,
                                      int32_t mask) const
{
    int32_t count = 0;
    const uint16_t* indices = PatchIndexCache::GetIndices(mask, count);
    const int32_t topology = PatchIndexCache::GetTopology(mask);
    IndexBufferData desc;
    desc.indices = indices;
    desc.count = count;
    desc.topologyMask = 1u << topology;
    buffer.SetIndexData(desc);
    drawRecord[1] = count;
    drawRecord[2] = topology;
}

void Heightmap::FillPatchVertices(int32_t px, int32_t pz, int32_t level, Vector3f* positions,
                                  size_t positionStride, Vector3f* normals, size_t normalStride,
                                  Vector2f* uvs, size_t uvStride, const PatchLodTree* tree) const
{
    if (GetWidth() == 0 || !PatchInLayout(px, pz, level, m_Levels))
        return;
    const int32_t s = 1 << level;
    const float heightScale = m_Scale.y / kSampleRange;
    const float du = 1.0f / float(m_Width - 1), dv = 1.0f / float(m_Height - 1);
    auto at = [](auto* base, size_t stride, int32_t n)
    { return reinterpret_cast<decltype(base)>(reinterpret_cast<uint8_t*>(base) + stride * size_t(n)); };
    for (int32_t u = 0; u < kPatchVertices; ++u)
        for (int32_t i = 0; i < kPatchVertices; ++i)
        {
            const int32_t n = u * kPatchVertices + i;
            const int32_t gx = (kPatchSize * px + u) * s, gz = (kPatchSize * pz + i) * s;
            if (positions)
                *at(positions, positionStride, n) = Vector3f(float(s * (kPatchSize * px + u)) * m_Scale.x,
                                                             heightScale * float(RawSample(gx, gz)),
                                                             float(s * (kPatchSize * pz + i)) * m_Scale.z);
            if (uvs)
                *at(uvs, uvStride, n) = Vector2f(float(px * s * kPatchSize) * du + float(u * s) * du,
                                                 float(pz * s * kPatchSize) * dv + float(i * s) * dv);
            if (normals)
                *at(normals, normalStride, n) = GetSobelNormalAcrossNeighbours(gx, gz, tree);
        }
}

int32_t Heightmap::GetDefaultMaterialIndex() const
{
    PhysicMaterial* material = m_DefaultPhysicMaterial;
    if (!material || material->GetKitMaterialIndex() < 0)
        return 0;
    return material->GetKitMaterialIndex();
}

uint32_t Heightmap::GetPackedSample(int32_t x, int32_t z) const
{
    const uint32_t material = uint32_t(GetDefaultMaterialIndex()) & 0x7F;
    const uint32_t height = GetWidth() == 0 ? 0u : uint32_t(uint16_t(RawSample(x, z)));
    return height | (material << 16) | (1u << 23) | (material << 24);
}

void Heightmap::CreateHeightField()
{
    IPhysics* physics = GetPhysicsModule();
    if (!physics || GetWidth() < 2)
        return;
    const size_t count = size_t(m_Width) * size_t(m_Height);
    uint32_t* samples = static_cast<uint32_t*>(VANTU_MALLOC(kMemTerrain, count * sizeof(uint32_t)));
    if (!samples)
        return;
    for (int32_t x = 0; x < m_Width; ++x)
        for (int32_t z = 0; z < m_Height; ++z)
            samples[size_t(x) * size_t(m_Height) + size_t(z)] = GetPackedSample(x, z);
    Kit::HeightFieldDesc desc;
    desc.rows = uint32_t(m_Width);
    desc.columns = uint32_t(m_Height);
    desc.format = 1;
    desc.sampleStride = 4;
    desc.samples = samples;
    desc.verticalExtent = 0;
    desc.convexEdgeThreshold = 0;
    desc.thickness = 4.0f;
    desc.flags = 0;
    if (m_HeightField)
        Kit::LoadHeightField(*m_HeightField, desc);
    else
        m_HeightField = physics->CreateHeightField(desc);
    VANTU_FREE(kMemTerrain, samples);
}

void Heightmap::ReleaseHeightField()
{
    if (!m_HeightField)
        return;
    // Without the module (it went first at shutdown) the field goes straight back to the kit.
    if (IPhysics* physics = GetPhysicsModule())
        physics->ReleaseHeightField(m_HeightField);
    else
        Kit::ReleaseHeightField(m_HeightField);
    m_HeightField = nullptr;
}

Kit::HeightField* Heightmap::GetHeightField()
{
    if (!m_HeightField)
        CreateHeightField();
    return m_HeightField;
}

void Heightmap::RefreshColliders()
{
    if (GetWidth() >= 2)
        CreateHeightField();
    else
        ReleaseHeightField();
    // Each rebuild unlinks its collider and links it again: walk a copy.
    std::vector<TerrainCollider*> colliders = m_Colliders;
    for (TerrainCollider* collider : colliders)
        if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
            collider->CreateShape(nullptr);
}

void Heightmap::AddCollider(TerrainCollider* collider)
{
    if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) == m_Colliders.end())
        m_Colliders.push_back(collider);
}

void Heightmap::RemoveCollider(TerrainCollider* collider)
{
    m_Colliders.erase(std::remove(m_Colliders.begin(), m_Colliders.end(), collider), m_Colliders.end());
}
