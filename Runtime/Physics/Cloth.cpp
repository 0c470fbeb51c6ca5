#include "Runtime/Physics/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/ClothScenePool.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

// ---------------------------------------------------------------------------------------------
// ClothRandom

namespace
{
uint32_t g_Random[4];

constexpr uint32_t kChannelNormal = 1u << kVertexChannelNormal;
constexpr uint32_t kChannelColor = 1u << kVertexChannelColor;
constexpr uint32_t kChannelUV0 = 1u << kVertexChannelTexCoord0;
constexpr uint32_t kChannelUV1 = 1u << kVertexChannelTexCoord1;
constexpr uint32_t kChannelTangent = 1u << kVertexChannelTangent;

} // namespace

bool Cloth::ClampSetting(float& value, bool zeroAllowed, bool atMostOne, int32_t instanceID)
{
    if (!std::isfinite(value))
    {
        ErrorStringObject(kInvalidParameterMessage, instanceID);
        return false;
    }
    if (zeroAllowed ? value < 0 : value <= 0)
    {
        ErrorStringObject(zeroAllowed ? "value must be greater than or equal to 0"
                                      : "value must be greater than 0",
                          instanceID);
        value = 0;
    }
    else if (atMostOne && value > 1)
    {
        ErrorStringObject("value must be smaller than or equal to 1", instanceID);
        value = 1;
    }
    return true;
}

namespace
{
Vector3f RotateNoScale(const Matrix4x4f& matrix, const Vector3f& v)
{
    return matrix.MultiplyVector3(v);
}
} // namespace

void ClothRandom::Seed()
{
    g_Random[0] = 1;
    for (int i = 1; i < 4; ++i)
        g_Random[i] = 1812433253u * g_Random[i - 1] + 1;
}

uint32_t ClothRandom::Next()
{
    const uint32_t t = g_Random[0] ^ (g_Random[0] << 11);
    g_Random[0] = g_Random[1];
    g_Random[1] = g_Random[2];
    g_Random[2] = g_Random[3];
    g_Random[3] = g_Random[3] ^ (g_Random[3] >> 19) ^ t ^ (t >> 8);
    return g_Random[3];
}

float ClothRandom::Value()
{
    // 0x34000001, one step above 2^-23, so that 0x7FFFFF lands on 1.0 exactly.
    uint32_t bits = 0x34000001u;
    float scale;
    std::memcpy(&scale, &bits, 4);
    return float(Next() & 0x7FFFFFu) * scale;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

Cloth::Cloth(MemoryLabel label) : Behaviour(label), m_FixedUpdateNode(this) {}

Cloth::~Cloth()
{
    // The subclasses release their kit cloth first (their own ReleaseCloth); this covers the rest.
    Cloth::ReleaseCloth();
    m_FixedUpdateNode.Unlink();
}

void Cloth::Reset()
{
    Super::Reset();
    m_BendingStiffness = 0;
    m_StretchingStiffness = 1;
    m_Damping = 0;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f::zero;
    m_RandomAcceleration = Vector3f::zero;
}

void Cloth::AwakeAfterLoad(int32_t awakeMode)
{
    if (m_NxCloth)
    {
        SetThickness(m_Thickness);
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        SetUseGravity(m_UseGravity);
        SetSelfCollision(m_SelfCollision);
    }
    Super::AwakeAfterLoad(awakeMode);
    Vantu::GameObject* gameObject = GetGameObject();
    if (gameObject && gameObject->IsActiveInHierarchy())
    {
        if (m_NxCloth)
            m_NeedsWakeUp = true;
        else
            CreateCloth();
    }
    else
        ReleaseCloth();
    if (!GetEnabled() || m_SuspendCount != 0)
        PauseCloth();
}

void Cloth::Deactivate(int32_t deactivationMode)
{
    Super::Deactivate(deactivationMode);
    ReleaseCloth();
}

void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    ChangeSuspendCount(!enabled);
}

void Cloth::JoinUpdateLists()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManagerPtr())
        manager->AddBehaviour(m_FixedUpdateNode, -1);
}

void Cloth::LeaveUpdateLists()
{
    // Without the manager (after its clean-up) the node is in no list: destroying the
    // manager cleared its links.
    if (FixedBehaviourManager* manager = GetFixedBehaviourManagerPtr())
        manager->RemoveBehaviour(m_FixedUpdateNode);
}

void Cloth::ReleaseCloth()
{
    if (m_NxCloth)
    {
        Kit::ClothMesh* mesh = Kit::GetClothMesh(*m_NxCloth);
        Kit::ReleaseCloth(*m_ClothScene, m_NxCloth);
        Kit::ReleaseClothMesh(mesh);
        m_NxCloth = nullptr;
    }
    m_NumVertices = m_NumVerticesFromKit = m_NumRenderVertices = 0;
    m_NumIndices = m_NumIndicesFromKit = m_NumRenderIndices = 0;
}

// ---------------------------------------------------------------------------------------------
// Pausing and the fixed step

void Cloth::ChangeSuspendCount(bool suspend)
{
    // A cloth loaded disabled is paused without a request of its own; enabling it must not
    // leave the count below zero (which would keep it paused for good).
    if (suspend)
        ++m_SuspendCount;
    else if (m_SuspendCount > 0)
        --m_SuspendCount;
    if (!m_NxCloth)
        return;
    if (m_SuspendCount != 0)
        PauseCloth();
    else
        ResumeCloth();
}

void Cloth::PauseCloth()
{
    if (m_NxCloth && !Kit::IsSleeping(*m_NxCloth))
    {
        m_SleepRequested = true;
        Kit::PutToSleep(*m_NxCloth);
    }
}

void Cloth::ResumeCloth()
{
    if (!m_SleepRequested)
        return;
    m_SleepRequested = false;
    if (m_NxCloth)
        Kit::WakeUp(*m_NxCloth, kWakeUpCounter);
}

void Cloth::FixedUpdate()
{
    if (m_NxCloth)
    {
        const float r1 = ClothRandom::Value(), r2 = ClothRandom::Value(), r3 = ClothRandom::Value();
        const Vector3f acceleration(m_ExternalAcceleration.x + m_RandomAcceleration.x * (1 - 2 * r1),
                                    m_ExternalAcceleration.y + m_RandomAcceleration.y * (1 - 2 * r2),
                                    m_ExternalAcceleration.z + m_RandomAcceleration.z * (1 - 2 * r3));
        Kit::SetExternalAcceleration(*m_NxCloth, ToKit(acceleration));
        if (m_NeedsWakeUp && !m_SleepRequested)
            Kit::WakeUp(*m_NxCloth, kWakeUpCounter);
    }
    m_NeedsWakeUp = false;
}

// ---------------------------------------------------------------------------------------------
// Settings

void Cloth::SetKitFlag(uint32_t flag, bool on)
{
    if (!m_NxCloth)
        return;
    const uint32_t flags = Kit::GetFlags(*m_NxCloth);
    Kit::SetFlags(*m_NxCloth, on ? flags | flag : flags & ~flag);
}

void Cloth::SetThickness(float value)
{
    if (!ClampSetting(value, false, false, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_Thickness;
    m_Thickness = value;
    if (m_NxCloth)
    {
        Kit::SetThickness(*m_NxCloth, value);
        Kit::SetSelfCollisionThickness(*m_NxCloth, value);
    }
}

void Cloth::SetBendingStiffness(float value)
{
    if (!ClampSetting(value, true, true, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_BendingStiffness;
    m_BendingStiffness = value;
    if (m_NxCloth && value > 0)
        Kit::SetBendingStiffness(*m_NxCloth, value);
    SetKitFlag(Kit::kClothBending, value > 0);
}

void Cloth::SetStretchingStiffness(float value)
{
    if (!ClampSetting(value, false, true, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_StretchingStiffness;
    m_StretchingStiffness = value;
    if (m_NxCloth)
        Kit::SetStretchingStiffness(*m_NxCloth, value);
}

void Cloth::SetDamping(float value)
{
    if (!ClampSetting(value, true, true, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_Damping;
    m_Damping = value;
    if (m_NxCloth && value > 0)
        Kit::SetDampingCoefficient(*m_NxCloth, value);
    SetKitFlag(Kit::kClothDamping, value > 0);
}

void Cloth::SetUseGravity(bool value)
{
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_UseGravity;
    m_UseGravity = value;
    SetKitFlag(Kit::kClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_SelfCollision;
    m_SelfCollision = value;
    SetKitFlag(Kit::kClothSelfCollision, value);
}

// ---------------------------------------------------------------------------------------------
// Buffers

bool Cloth::SetupClothMesh(bool toWorld, bool forSkinning, uint32_t capacityFactor)
{
    Mesh* mesh = m_Mesh;
    if (!mesh || !GetCollisionMeshData(*mesh, m_Vertices, m_Indices, m_VertexRemap))
        return false;
    m_NumVertices = uint32_t(m_Vertices.size());
    m_NumIndices = uint32_t(m_Indices.size());
    const uint32_t meshVertices = mesh->GetVertexCount();
    const uint32_t channels = mesh->GetAvailableChannels();
    if (m_VertexRemap.size() != meshVertices)
        return false;

    dynamic_array<Vector2f> uv(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<ColorRGBA> colors(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    if (channels & kChannelUV0)
    {
        uv.resize(meshVertices);
        mesh->CopyUVs(0, uv.data());
    }
    if (channels & kChannelUV1)
    {
        uv1.resize(meshVertices);
        mesh->CopyUVs(1, uv1.data());
    }
    if (channels & kChannelColor)
    {
        colors.resize(meshVertices);
        mesh->CopyColors32(colors.data());
    }
    if (channels & kChannelTangent)
    {
        tangents.resize(meshVertices);
        mesh->CopyTangents(tangents.data());
    }
    if (channels & kChannelNormal)
    {
        normals.resize(meshVertices);
        mesh->CopyNormals(normals.data());
    }

    // The first mesh vertex of each welded vertex: what a duplicate is compared with, and what
    // a welded vertex is drawn with. (Comparing with the mesh vertex whose index is the welded
    // index would be right only for meshes that list every position's first use first.)
    dynamic_array<uint32_t> firstOf(kMemTempAlloc);
    firstOf.resize(m_NumVertices);
    std::fill(firstOf.begin(), firstOf.end(), meshVertices);
    for (uint32_t i = 0; i < meshVertices; ++i)
        if (m_VertexRemap[i] < m_NumVertices && firstOf[m_VertexRemap[i]] == meshVertices)
            firstOf[m_VertexRemap[i]] = i;

    bool ownVertices = false;
    if (!forSkinning)
    {
        for (uint32_t i = 0; i < meshVertices && !ownVertices; ++i)
        {
            const uint32_t first = firstOf[m_VertexRemap[i]];
            if (first == i)
                continue;
            if (!uv.empty() && (uv[i].x != uv[first].x || uv[i].y != uv[first].y))
                ownVertices = true;
            if (!uv1.empty() && (uv1[i].x != uv1[first].x || uv1[i].y != uv1[first].y))
                ownVertices = true;
            if (!colors.empty() && std::memcmp(&colors[i], &colors[first], sizeof(ColorRGBA)) != 0)
                ownVertices = true;
        }
        if (!ownVertices)
            m_VertexRemap.clear();
    }

    const uint32_t factor = std::max(capacityFactor, 1u);
    const uint32_t capacity = std::max({m_NumVertices, m_NumVerticesFromKit, m_NumVertices * factor});
    m_Vertices.resize(capacity);
    m_Normals.resize(capacity);
    const size_t oldIndices = m_Indices.size();
    m_Indices.resize(size_t(m_NumIndices) * factor);
    for (size_t i = oldIndices; i < m_Indices.size(); ++i)
        m_Indices[i] = 0;
    if (factor >= 2)
    {
        m_ParentIndices.resize(capacity);
        std::fill(m_ParentIndices.begin(), m_ParentIndices.end(), uint16_t(0));
    }
    else
        m_ParentIndices.clear();

    uint32_t drawCapacity = capacity;
    if (ownVertices)
    {
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        mesh->GetTriangles(triangles);
        m_RenderIndices.resize(triangles.size() + size_t(m_NumIndices) * (factor - 1));
        std::fill(m_RenderIndices.begin(), m_RenderIndices.end(), uint16_t(0));
        for (size_t i = 0; i < triangles.size(); ++i)
            m_RenderIndices[i] = uint16_t(triangles[i]);
        m_NumRenderIndices = uint32_t(triangles.size());
        drawCapacity = meshVertices + m_NumVertices * (factor - 1);
        m_RenderVertices.resize(drawCapacity);
        m_RenderNormals.resize(drawCapacity);
        m_NumRenderVertices = meshVertices;
        m_ActiveVertices = &m_RenderVertices;
        m_ActiveNormals = &m_RenderNormals;
        m_ActiveIndices = &m_RenderIndices;
    }
    else
    {
        m_RenderIndices.clear_dealloc();
        m_RenderVertices.clear_dealloc();
        m_RenderNormals.clear_dealloc();
        m_ActiveVertices = &m_Vertices;
        m_ActiveNormals = &m_Normals;
        m_ActiveIndices = &m_Indices;
        m_NumRenderVertices = m_NumVertices;
        m_NumRenderIndices = m_NumIndices;
    }

    std::fill(m_Normals.begin(), m_Normals.end(), Vector3f::zero);
    if (normals.empty())
        ReportLogMessage("Cloth simulation requires normals!", 0, "", __LINE__, LogModeWarning,
                         GetInstanceID(), 0);
    else if (ownVertices || forSkinning)
        for (uint32_t i = 0; i < meshVertices; ++i)
            m_Normals[m_VertexRemap[i]] = normals[i];
    else
        for (uint32_t w = 0; w < m_NumVertices; ++w)
            m_Normals[w] = normals[firstOf[w]];

    m_UV.clear();
    m_UV1.clear();
    m_Colors.clear();
    m_Tangents.clear();
    if (!forSkinning)
    {
        // Draw vertex d takes mesh vertex d (own vertices) or the welded vertex's first one.
        auto source = [&](uint32_t d) { return ownVertices ? d : firstOf[d]; };
        auto copy = [&](auto& to, const auto& from)
        {
            if (from.empty())
                return;
            to.resize(drawCapacity);
            for (uint32_t d = 0; d < m_NumRenderVertices; ++d)
                to[d] = from[source(d)];
        };
        copy(m_UV, uv);
        copy(m_UV1, uv1);
        copy(m_Colors, colors);
        copy(m_Tangents, tangents);
    }

    if (toWorld)
    {
        Transform* transform = GetComponentTransform(*this);
        if (transform)
        {
            const Matrix4x4f toWorldMatrix = transform->GetLocalToWorldMatrix();
            const Matrix4x4f rotation = transform->GetLocalToWorldMatrixNoScale();
            for (uint32_t i = 0; i < m_NumVertices; ++i)
                m_Vertices[i] = toWorldMatrix.MultiplyPoint3(m_Vertices[i]);
            if (!normals.empty())
                for (uint32_t i = 0; i < m_NumVertices; ++i)
                    m_Normals[i] = RotateNoScale(rotation, m_Normals[i]);
            for (Vector4f& t : m_Tangents)
            {
                Vector3f v = RotateNoScale(rotation, Vector3f(t.x, t.y, t.z));
                const float length = Magnitude(v);
                v = length > 1e-5f ? v / length : Vector3f::zero;
                t = Vector4f(v.x, v.y, v.z, t.w);
            }
        }
    }
    m_NumVerticesFromKit = m_NumVertices;
    return true;
}

void Cloth::FillClothMeshData(Kit::ClothDesc& desc)
{
    Kit::ClothMeshData& data = desc.meshData;
    data.positions = m_Vertices.data();
    data.positionStrideBytes = sizeof(Vector3f);
    data.maxVertices = uint32_t(m_Vertices.size());
    data.numVertices = &m_NumVerticesFromKit;
    data.normals = m_Normals.empty() ? nullptr : m_Normals.data();
    data.normalStrideBytes = sizeof(Vector3f);
    data.indices = m_Indices.data();
    data.indexStrideBytes = 2;
    data.maxIndices = uint32_t(m_Indices.size());
    data.numIndices = &m_NumIndicesFromKit;
    data.flags = 1;
    if (!m_ParentIndices.empty())
    {
        data.parentIndices = m_ParentIndices.data();
        data.parentIndexStrideBytes = 2;
        data.maxParentIndices = uint32_t(m_ParentIndices.size());
        data.numParentIndices = &m_NumParentIndicesFromKit;
    }
}

Kit::ClothMesh* Cloth::CookClothMesh(bool tearable)
{
    Kit::ClothMeshDesc desc;
    desc.numVertices = m_NumVertices;
    desc.numTriangles = m_NumIndices / 3;
    desc.points = m_Vertices.data();
    desc.pointStrideBytes = 12;
    desc.triangles = m_Indices.data();
    desc.triangleStrideBytes = 6;
    desc.flags = Kit::kClothMesh16BitIndices | (tearable ? Kit::kClothMeshTearable : 0);
    MemoryStream* stream = new MemoryStream(nullptr, 0);
    Kit::ClothMesh* mesh = nullptr;
    const bool cooked = Kit::CookClothMesh(
        desc,
        [](const void* bytes, size_t size, void* user)
        { static_cast<MemoryStream*>(user)->StoreBuffer(bytes, uint32_t(size)); },
        stream);
    if (!cooked)
        ErrorStringObject("Failed cooking cloth", GetInstanceID());
    else
        mesh = Kit::CreateClothMesh(stream->GetData(), stream->GetWritePosition());
    delete stream;
    return mesh;
}

void Cloth::FillClothDesc(Kit::ClothDesc& desc, bool tearable)
{
    FillClothMeshData(desc);
    Vantu::GameObject* gameObject = GetGameObject();
    desc.collisionGroup = uint16_t(gameObject ? gameObject->GetLayer() : 0);
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    auto flag = [&desc](uint32_t bit, bool on) { desc.flags = on ? desc.flags | bit : desc.flags & ~bit; };
    flag(Kit::kClothBending, m_BendingStiffness > 0);
    flag(Kit::kClothDamping, m_Damping > 0);
    flag(Kit::kClothGravity, m_UseGravity);
    flag(Kit::kClothSelfCollision, m_SelfCollision);
}

void Cloth::ProcessSimulationOutput()
{
    if (m_NumVerticesFromKit > m_NumVertices)
    {
        const uint32_t added = m_NumVerticesFromKit - m_NumVertices;
        uint32_t firstNew = m_NumVertices;
        if (!m_VertexRemap.empty())
        {
            firstNew = uint32_t(m_VertexRemap.size());
            for (uint32_t k = 0; k < added; ++k)
                m_VertexRemap.push_back(uint16_t(m_NumVertices + k));
        }
        // A new vertex draws with what the vertex it was split from draws with.
        auto inherit = [&](auto& array)
        {
            if (array.empty())
                return;
            for (uint32_t k = 0; k < added; ++k)
            {
                const size_t parentSlot = size_t(m_NumVertices) + k;
                if (parentSlot >= m_ParentIndices.size() || firstNew + k >= array.size() ||
                    m_ParentIndices[parentSlot] >= array.size())
                    continue;
                array[firstNew + k] = array[m_ParentIndices[parentSlot]];
            }
        };
        inherit(m_UV);
        inherit(m_UV1);
        inherit(m_Colors);
        inherit(m_Tangents);
        m_NumVertices = m_NumVerticesFromKit;
        m_NumRenderVertices += added;
    }
    if (m_VertexRemap.empty())
    {
        if (m_NumIndicesFromKit > m_NumIndices)
            m_NumIndices = m_NumRenderIndices = m_NumIndicesFromKit;
        return;
    }
    const uint32_t drawVertices =
        std::min({m_NumRenderVertices, uint32_t(m_VertexRemap.size()), uint32_t(m_RenderVertices.size()),
                  uint32_t(m_RenderNormals.size())});
    for (uint32_t r = 0; r < drawVertices; ++r)
    {
        const uint16_t s = m_VertexRemap[r];
        if (s >= m_Vertices.size())
            continue;
        m_RenderVertices[r] = m_Vertices[s];
        m_RenderNormals[r] = m_Normals[s];
    }
    if (m_NumIndicesFromKit > m_NumIndices)
    {
        const uint32_t room =
            uint32_t(m_RenderIndices.size()) - std::min(m_NumRenderIndices, uint32_t(m_RenderIndices.size()));
        const uint32_t added = std::min(m_NumIndicesFromKit - m_NumIndices, room);
        for (uint32_t k = 0; k < added && m_NumIndices + k < m_Indices.size(); ++k)
            m_RenderIndices[m_NumRenderIndices + k] = m_Indices[m_NumIndices + k];
        m_NumRenderIndices += added;
        m_NumIndices = m_NumIndicesFromKit;
    }
}

// ---------------------------------------------------------------------------------------------
// Class hooks

void Cloth::InitializeClass()
{
    ClothRandom::Seed();
    GetGlobalCallbacks().Register(GlobalCallbacks::kAfterLevelLoaded, &ClothRandom::Seed);
}

void Cloth::CleanupClass()
{
    GetGlobalCallbacks().Unregister(GlobalCallbacks::kAfterLevelLoaded, &ClothRandom::Seed);
}

namespace
{
void RegisterClothClass()
{
    RegisterObjectClass<Cloth>();
    RegisterObjectTransfers<Cloth>();
}
} // namespace

void RegisterClass_Cloth()
{
    RegisterClassCallbacks(ClassID_Cloth, &RegisterClothClass, &Cloth::InitializeClass, nullptr,
                           &Cloth::CleanupClass);
}
