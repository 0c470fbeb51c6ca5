#include "Runtime/Rendering/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/Mesh/MeshIDPool.h"

namespace
{
// The collision meshes are the physics module's (mode 0 triangles, 1 convex); without the
// module the mesh has none.
void* CookThroughPhysics(Mesh& mesh, int mode)
{
    IPhysics* physics = GetPhysicsModule();
    return physics ? physics->CookAndCreateMesh(&mesh, mode == 1, nullptr, 0) : nullptr;
}

void ReleaseCollisionMesh(IPhysics& physics, void* cooked, int mode)
{
    Platform::PhysicsKit::Mesh* kitMesh = static_cast<Platform::PhysicsKit::Mesh*>(cooked);
    if (mode == 1)
        physics.ReleaseConvexMesh(kitMesh);
    else
        physics.ReleaseTriangleMesh(kitMesh);
}

void RefuseMesh(Mesh& mesh, const char* why)
{
    std::string message = "Mesh '";
    message += mesh.GetName();
    message += "' is refused: ";
    message += why;
    ErrorStringObject(message.c_str(), mesh.GetInstanceID());
}
} // namespace

void CollisionMeshHolder::Release()
{
    if (IPhysics* physics = GetPhysicsModule())
    {
        if (triangleMesh)
            ReleaseCollisionMesh(*physics, triangleMesh, 0);
        if (convexMesh)
            ReleaseCollisionMesh(*physics, convexMesh, 1);
    }
    triangleMesh = convexMesh = nullptr;
    stale = false;
}

Mesh::Mesh(MemoryLabel label)
    : NamedObject(label), m_SubMeshes(kMemGeometry), m_BindPose(kMemGeometry), m_BoneNameHashes(kMemGeometry),
      m_IndexBuffer(kMemGeometry), m_Skin(kMemGeometry), m_DirectRenderers(kMemGeometry), m_CachedBoneBounds(kMemGeometry), m_CachedSkin2(kMemGeometry),
      m_CachedSkin1(kMemGeometry)
{
    m_SubMeshes.resize(1);
}

Mesh::~Mesh()
{
    Cleanup();
    m_Users.clear();
    m_DirectRenderers.clear();
}

void Mesh::Cleanup()
{
    NotifyUsers(kOnDidModifyMeshDelete);
    NotifyMeshUsers(m_DirectRenderers, kMeshUsersDestroyed);
    m_Collision.Release();
    if (m_VBO)
    {
        if (GfxDevice* device = GetGfxDevice())
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
        m_UploadedChannels = 0;
    }
    ReturnMeshID(m_MeshID);
    m_MeshID = 0;
}

void Mesh::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (m_Collision.HoldsCookedMesh())
    {
        if (!(awakeMode & 1))
            m_Collision.stale = true;
        IPhysics* physics = GetPhysicsModule();
        if ((awakeMode & 2) && physics)
        {
            // Each cooked mesh is made anew from the mesh in its mode, then the old one goes.
            void** slots[2] = {&m_Collision.triangleMesh, &m_Collision.convexMesh};
            for (int mode = 0; mode < 2; ++mode)
                if (void* old = *slots[mode])
                {
                    MemoryStream* stream = physics->CookMeshToStream(this, mode == 1);
                    *slots[mode] = stream ? physics->CreateCollisionMesh(mode == 1, stream) : nullptr;
                    physics->DeleteStream(stream);
                    ReleaseCollisionMesh(*physics, old, mode);
                }
        }
    }
    UploadMeshData(!m_IsReadable);
    if (m_MeshID == 0)
        m_MeshID = TakeMeshID();
}

void Mesh::AwakeAfterThreadedLoad()
{
    if (!GetPhysicsModule())
        return;
    if ((m_MeshUsageFlags & 4) && !m_Collision.triangleMesh)
        m_Collision.triangleMesh = CookThroughPhysics(*this, 0);
    if ((m_MeshUsageFlags & 2) && !m_Collision.convexMesh)
        m_Collision.convexMesh = CookThroughPhysics(*this, 1);
}

// Recorded difference: a strip shorter than 3 indices and a line strip shorter than 2 count no
// primitive, where n - 2 and n - 1 would give a negative count (a wrong result).
int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& sub : m_SubMeshes)
    {
        const int n = int(sub.indexCount);
        switch (sub.topology)
        {
        case kMeshTopologyTriangles:
            total += n / 3;
            break;
        case kMeshTopologyTriangleStrip:
            total += std::max(n - 2, 0);
            break;
        case kMeshTopologyQuads:
            total += (n / 4) * 2;
            break;
        case kMeshTopologyLines:
            total += n / 2;
            break;
        case kMeshTopologyLineStrip:
            total += std::max(n - 1, 0);
            break;
        case kMeshTopologyPoints:
            total += n;
            break;
        default:
            break;
        }
    }
    return total;
}

const uint16_t* Mesh::GetSubMeshIndices(int submesh) const
{
    if (submesh < 0 || submesh >= GetSubMeshCount() || m_IndexBuffer.empty() ||
        m_SubMeshes[size_t(submesh)].firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[size_t(submesh)].firstByte);
}

const StreamLayout& Mesh::GetStreamsLayout() const
{
    return NeedsSplitStreams() ? GetSplitStreamLayout() : GetSingleStreamLayout();
}

const ChannelLayout& Mesh::GetChannelsLayout() const
{
    // Skinning and blend shapes read and write their channels as floats: such a mesh keeps full
    // precision whatever its compression asks.
    const bool half = GetGraphicsCaps().hasVertexHalfFloat && !NeedsSplitStreams();
    if (m_StreamCompression == 2 && half)
        return GetBytePrecisionChannelLayout();
    if (m_StreamCompression == 1 && half)
        return GetHalfPrecisionChannelLayout();
    return GetFullPrecisionChannelLayout();
}

void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    if (changedChannels != 0)
        m_VerticesDirty = true;
    if (indicesChanged)
        m_IndicesDirty = true;
    if ((changedChannels & (1u << kVertexChannelPosition)) || indicesChanged)
    {
        m_Collision.MarkStale();
        m_CachedBoneBounds.clear();
    }
    NotifyUsers(kOnDidModifyMesh);
}

void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    // A user may unregister itself while it is told, so the users are told from a copy. Meshes
    // written every frame (sprite animation) have one or two users: their copy stays on the stack
    // instead of costing an allocation and its lock on every change.
    if (m_Users.empty())
        return;
    const size_t count = m_Users.size();
    constexpr size_t kLocalUsers = 8;
    Object* local[kLocalUsers];
    dynamic_array<Object*> spilled(kMemGeometry);
    Object** users = local;
    if (count > kLocalUsers)
    {
        spilled.resize(count);
        users = spilled.data();
    }
    size_t taken = 0;
    for (const ListNode<Object>* node = m_Users.First(); node != m_Users.End(); node = node->GetNext())
        users[taken++] = node->GetOwner();
    for (size_t i = 0; i < count; ++i)
    {
        MessageData data = MessageData::Pointer(this, ClassID_Mesh);
        users[i]->SendMessage(message, data);
    }
}

void Mesh::NotifyBoundsChanged()
{
    NotifyUsers(kOnDidModifyMeshBounds);
    NotifyMeshUsers(m_DirectRenderers, kMeshUsersChanged);
}

void Mesh::SetBounds(const AABB& box)
{
    m_LocalAABB = box;
    NotifyBoundsChanged();
}

void Mesh::AddUser(ListNode<Object>& user)
{
    if (user.GetOwner())
        m_Users.push_back(user);
}

void Mesh::RemoveUser(ListNode<Object>& user)
{
    user.RemoveFromList();
}

void NotifyMeshUsers(const dynamic_array<MeshDirectRenderer*>& users, int kind)
{
    if (kind != kMeshUsersDestroyed && kind != kMeshUsersChanged)
        return;
    // A renderer may remove itself while it is told: the walk goes over a copy.
    dynamic_array<MeshDirectRenderer*> copy(users);
    for (MeshDirectRenderer* user : copy)
    {
        Mesh* mesh = user->m_LinkedMesh;
        if (!mesh)
            continue;
        if (kind == kMeshUsersDestroyed)
            user->OnMeshDestroyed(*mesh);
        else
            user->OnMeshChanged(*mesh);
    }
}

// The list holds every billboard of a terrain's trees: neither adding nor removing searches it.
void Mesh::AddDirectRenderer(MeshDirectRenderer* renderer)
{
    if (!renderer)
        return;
    renderer->m_LinkedMesh = this;
    renderer->m_DirectRendererIndex = m_DirectRenderers.size();
    m_DirectRenderers.push_back(renderer);
}

void Mesh::RemoveDirectRenderer(MeshDirectRenderer* renderer)
{
    const size_t index = renderer ? renderer->m_DirectRendererIndex : 0;
    if (index >= m_DirectRenderers.size() || m_DirectRenderers[index] != renderer)
        return; // not on this mesh's list
    MeshDirectRenderer* last = m_DirectRenderers.back();
    m_DirectRenderers[index] = last;
    last->m_DirectRendererIndex = index;
    m_DirectRenderers.pop_back();
    renderer->m_LinkedMesh = nullptr;
}

void* Mesh::GetCookedTriangleMesh()
{
    if (!m_Collision.triangleMesh)
        m_Collision.triangleMesh = CookThroughPhysics(*this, 0);
    return m_Collision.triangleMesh;
}

void* Mesh::GetCookedConvexMesh()
{
    if (!m_Collision.convexMesh)
        m_Collision.convexMesh = CookThroughPhysics(*this, 1);
    return m_Collision.convexMesh;
}

// The records a resource image holds in place keep their stored sizes in memory.
static_assert(sizeof(BoneInfluence) == 32 && sizeof(BlendShapeVertex) == 40 && sizeof(MeshBlendShape) == 12 &&
              sizeof(Matrix4x4f) == 64);

bool CanReferToMeshImageData(const uint8_t* bytes, size_t alignment)
{
    if (reinterpret_cast<uintptr_t>(bytes) % alignment == 0)
        return true;
    ReportLogMessage("A mesh array in the resource image is not aligned for its elements", 0, "", __LINE__,
                     LogModeError, 0, 0);
    return false;
}

void Mesh::ValidateAfterRead()
{
    m_VerticesDirty = m_IndicesDirty = true;
    m_CachedBoneBounds.clear();
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    const char* problem = nullptr;
    if (vertexCount > kMeshMaxVertexCount)
        problem = "it has more than 65535 vertices";
    else if (m_IndexBuffer.size() % 2 != 0)
        problem = "its index buffer holds an odd number of bytes";
    else if (!m_Skin.empty() && m_Skin.size() != vertexCount)
        problem = "its bone weights are not one per vertex";
    if (!problem)
    {
        const uint16_t* indices = GetIndexBuffer();
        for (uint32_t i = 0, n = GetIndexCount(); i < n; ++i)
            if (indices[i] >= vertexCount)
            {
                problem = "an index is beyond the vertex count";
                break;
            }
    }
    for (size_t i = 0; !problem && i < m_SubMeshes.size(); ++i)
    {
        const SubMesh& sub = m_SubMeshes[i];
        if (sub.firstByte % 2 != 0 ||
            uint64_t(sub.firstByte) + 2 * uint64_t(sub.indexCount) > m_IndexBuffer.size())
            problem = "a submesh lies beyond the index buffer";
        else if (sub.topology < kMeshTopologyTriangles || sub.topology > kMeshTopologyPoints)
            problem = "a submesh has an unknown topology";
    }
    for (size_t i = 0; !problem && i < m_Skin.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (m_Skin[i].boneIndex[k] < 0)
                problem = "a bone index is negative";
    const BlendShapeData& shapes = m_Shapes;
    for (const BlendShapeVertex& v : shapes.vertices)
        if (!problem && v.index >= vertexCount)
            problem = "a blend shape vertex is beyond the vertex count";
    for (const MeshBlendShape& s : shapes.shapes)
        if (!problem && uint64_t(s.firstVertex) + s.vertexCount > shapes.vertices.size())
            problem = "a blend shape lies beyond its vertices";
    for (const MeshBlendShapeChannel& c : shapes.channels)
        if (!problem && (c.frameIndex < 0 || c.frameCount < 0 ||
                         uint64_t(c.frameIndex) + uint64_t(c.frameCount) > shapes.shapes.size()))
            problem = "a blend shape channel lies beyond its shapes";
    if (!problem && !RepackSubMeshIndices())
        problem = "its submeshes share indices";
    if (!problem)
    {
        // A submesh's vertex range follows from its indices; the stored one is not trusted, since
        // the batchers copy exactly that range of vertices.
        for (int i = 0; i < GetSubMeshCount(); ++i)
            ComputeSubMeshVertexRange(i);
        return;
    }
    RefuseMesh(*this, problem);
    m_SubMeshes.clear();
    m_SubMeshes.resize(1);
    m_Shapes.Clear();
    m_IndexBuffer.clear();
    m_Skin.clear();
    m_VertexData.Clear();
}

bool Mesh::RepackSubMeshIndices()
{
    // Edits move the submeshes after the edited one to follow it, so the index buffer must hold
    // them one after another in submesh order. Stored ranges that leave gaps or come out of order
    // are laid out again that way, each keeping its own indices; ranges that share indices are
    // refused, as laying them out apart could need far more memory than the content holds.
    uint64_t expected = 0;
    bool tiled = true;
    for (const SubMesh& sub : m_SubMeshes)
    {
        tiled = tiled && sub.firstByte == expected;
        expected += 2 * uint64_t(sub.indexCount);
    }
    if (tiled && expected == m_IndexBuffer.size())
        return true;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const SubMesh& sub : m_SubMeshes)
        if (sub.indexCount)
            ranges.emplace_back(sub.firstByte, sub.firstByte + 2 * sub.indexCount);
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            return false;
    dynamic_array<uint8_t> packed(m_IndexBuffer.label());
    if (!packed.resize(size_t(expected)))
        return false;
    size_t at = 0;
    for (SubMesh& sub : m_SubMeshes)
    {
        const size_t bytes = 2 * size_t(sub.indexCount);
        if (bytes)
            std::memcpy(packed.data() + at, m_IndexBuffer.data() + sub.firstByte, bytes);
        sub.firstByte = uint32_t(at);
        at += bytes;
    }
    m_IndexBuffer = std::move(packed);
    return true;
}

void Mesh::RegisterClass()
{
    RegisterObjectClass<Mesh>();
    RegisterObjectTransfers<Mesh>();
}

Mesh* CreateMeshFromCode(int32_t awakeMode, MemoryLabel label)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, label, kCreateObjectDefault));
    if (!mesh)
        return nullptr;
    mesh->Reset();
    mesh->AwakeAfterLoad(awakeMode);
    return mesh;
}

void RegisterClass_Mesh()
{
    RegisterClassCallbacks(ClassID_Mesh, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
}
