#pragma once
// `Mesh`, the engine's geometry asset: vertex channels in interleaved streams (VertexData.h), a
// 16-bit index buffer cut into submeshes, skinning data, blend shapes and a local box. Every
// operation keeps these invariants: a channel in the mask has data for every vertex; at most
// 65535 vertices; every index below the vertex count; `m_Skin` empty or one record per vertex;
// submesh ranges inside the index buffer. What content gives is checked against them when it is
// read: a mesh whose counts, ranges or indices disagree with its data is refused with a log line
// and read as an empty mesh.
//
// Users (mesh filters, renderers, colliders) link a node of their own into the mesh's user list
// (a user leaves it by unlinking its node, also once the mesh is gone) and receive "OnDidModifyMesh",
// "OnDidModifyMeshBounds" and "OnDidModifyMeshDelete"; direct renderers get the bounds-changed
// and deleted notices. The mesh uploads itself lazily to one vertex buffer of the graphics device
// when a renderer asks for it. Main thread, except AwakeAfterThreadedLoad on the loading thread.
#include <cstdint>
#include <string>
#include <type_traits>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/SkinningKernels.h" // the 1- and 2-bone influence records
#include "Runtime/Core/Objects/MessageIdentifier.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Rendering/Mesh/CompressedMesh.h"
#include "Runtime/Rendering/VertexData.h"

class VBO;
class Mesh;

struct Vector4f
{
    float x = 0, y = 0, z = 0, w = 0;
    Vector4f() = default;
    Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    bool operator==(const Vector4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

enum MeshTopology
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};

constexpr uint32_t kMeshMaxVertexCount = 65535;

struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct BoneInfluence
{
    float weight[4] = {0, 0, 0, 0};
    int32_t boneIndex[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kBones[i]);
    }
};

struct BlendShapeVertex
{
    Vector3f vertex, normal, tangent;
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex", 0x200000);
        transfer.Transfer(normal, "normal", 0x200000);
        transfer.Transfer(tangent, "tangent", 0x200000);
        transfer.Transfer(index, "index");
    }
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0, vertexCount = 0;
    bool hasNormals = false, hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0, frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

// Arrays of a mesh in a file with resource images. The reader's owner may switch the reader to
// an image for the next field: the field is then stored as its element count and a byte offset
// into the image. The bulk arrays refer to the image's bytes in place (the image lives as long as
// its file; the array never frees them); the others only fetch the bytes and keep what they held.
// Either way the reader leaves the image after the field.
enum MeshImageArray
{
    kMeshImageReferInPlace,
    kMeshImageKeepContent,
};
// True when the image bytes can hold elements of that alignment; reports them otherwise.
bool CanReferToMeshImageData(const uint8_t* bytes, size_t alignment);

template <MeshImageArray kUse, class TransferFunction, class T, size_t A>
void TransferMeshArray(TransferFunction& transfer, dynamic_array<T, A>& data, const char* name,
                       uint32_t metaFlags = 0)
{
    if constexpr (TransferFunction::IsReading() &&
                  requires { transfer.GetReader().GetActiveResourceImage(); })
    {
        auto& reader = transfer.GetReader();
        if (reader.GetActiveResourceImage())
        {
            uint32_t count = 0, offset = 0;
            reader.Read4(&count);
            reader.Read4(&offset);
            const uint64_t bytes = uint64_t(count) * sizeof(T);
            const uint8_t* image =
                reader.GetResourceImageData(offset, bytes <= UINT32_MAX ? uint32_t(bytes) : UINT32_MAX);
            reader.SetActiveResourceImage(nullptr);
            if constexpr (kUse == kMeshImageReferInPlace)
            {
                static_assert(std::is_trivially_copyable_v<T>, "only plain records can live in an image");
                if (image && CanReferToMeshImageData(image, alignof(T)))
                    data.assign_external(const_cast<T*>(reinterpret_cast<const T*>(image)), count);
                else
                    data.clear();
            }
            return;
        }
    }
    transfer.Transfer(data, name, metaFlags);
}

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    dynamic_array<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights;

    void Clear()
    {
        vertices.clear();
        shapes.clear();
        channels.clear();
        fullWeights.clear();
    }
    // The channel's name; the empty text outside the channel list.
    const std::string& GetChannelName(int index) const
    {
        static const std::string kNone;
        return index >= 0 && size_t(index) < channels.size() ? channels[size_t(index)].name : kNone;
    }
    // The first channel of that name, or of that name hash; -1 when none.
    int GetChannelIndex(const std::string& name) const
    {
        for (size_t i = 0; i < channels.size(); ++i)
            if (channels[i].name == name)
                return int(i);
        return -1;
    }
    int GetChannelIndexByHash(uint32_t nameHash) const
    {
        for (size_t i = 0; i < channels.size(); ++i)
            if (channels[i].nameHash == nameHash)
                return int(i);
        return -1;
    }
    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferMeshArray<kMeshImageReferInPlace>(transfer, vertices, "vertices");
        TransferMeshArray<kMeshImageReferInPlace>(transfer, shapes, "shapes");
        TransferMeshArray<kMeshImageKeepContent>(transfer, channels, "channels");
        TransferMeshArray<kMeshImageReferInPlace>(transfer, fullWeights, "fullWeights");
    }
};

// Renderers that draw a mesh without being its users (the one-frame intermediate renderers):
// their link in the mesh's list of intermediate users.
class MeshDirectRenderer
{
  public:
    virtual ~MeshDirectRenderer() = default;
    // The mesh is being destroyed: forget it.
    virtual void OnMeshDestroyed(Mesh& mesh) = 0;
    // Its geometry or bounds changed.
    virtual void OnMeshChanged(Mesh& mesh) = 0;

  private:
    friend class Mesh;
    friend void NotifyMeshUsers(const dynamic_array<MeshDirectRenderer*>& users, int kind);
    // The mesh whose list holds it and its place there, kept by that mesh: a renderer leaves in
    // constant time whatever the order renderers go in.
    Mesh* m_LinkedMesh = nullptr;
    size_t m_DirectRendererIndex = 0;
};

// What NotifyMeshUsers tells a mesh's intermediate users; other kinds tell nothing.
enum MeshUsersNotice
{
    kMeshUsersDestroyed = 0,
    kMeshUsersChanged = 1,
};
// Calls OnMeshDestroyed (kind 0) or OnMeshChanged (kind 1) on every user of the list.
void NotifyMeshUsers(const dynamic_array<MeshDirectRenderer*>& users, int kind);

struct CollisionMeshHolder
{
    void* triangleMesh = nullptr;
    void* convexMesh = nullptr;
    bool stale = false;

    bool HoldsCookedMesh() const { return triangleMesh || convexMesh; }
    void MarkStale()
    {
        if (HoldsCookedMesh())
            stale = true;
    }
    void Release();
};

// Flags of Mesh::SetTriangles.
enum SetTrianglesFlags
{
    kSetTrianglesIndices16 = 1,
    kSetTrianglesMarkCollisionStale = 4,
    kSetTrianglesSizeOnly = 8,
    kSetTrianglesDontComputeRange = 16,
};

class Mesh : public NamedObject
{
    VANTU_OBJECT_CLASS(Mesh, NamedObject)
  public:
    explicit Mesh(MemoryLabel label);
    ~Mesh() override;

    // Registers the class with the object model (class ID 43, base NamedObject, the factory) and
    // its transfers; run at start-up. It hides Object::RegisterClass, the object model's own entry,
    // which callers reach qualified as Object::RegisterClass.
    static void RegisterClass();

    // The object model's release-device-resources slot holds the mesh's cleanup: a mesh releases
    // what it holds in the graphics device and the physics kit and answers true.
    bool ReleaseDeviceResources() override
    {
        Cleanup();
        return true;
    }
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Recorded difference: the awake-from-threaded-load step (cooking the collision meshes that
    // m_MeshUsageFlags asks for, on the loading thread) is built under the object model's name
    // for the virtual, AwakeAfterThreadedLoad: C++ cannot give an override another name than the
    // virtual it overrides.
    void AwakeAfterThreadedLoad() override;
    // Nothing to check: what content gives is checked when it is read (ValidateAfterRead).
    void CheckConsistency() override {}
    bool QueryClassFlag() const override { return true; }
    // Before the mesh goes away: users and direct renderers told, cooked meshes and the vertex
    // buffer released, the mesh ID returned. Run through ReleaseDeviceResources and again by the
    // destructor; a second run tells the users again and has nothing left to release.
    void Cleanup();

    // Counts and queries.
    int GetSubMeshCount() const { return int(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SubMeshes[size_t(index)]; }
    SubMesh& GetSubMeshForEdit(int index) { return m_SubMeshes[size_t(index)]; }
    uint32_t GetIndexCount() const { return uint32_t(m_IndexBuffer.size() / 2); }
    int GetPrimitiveCount() const;
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    const uint16_t* GetIndexBuffer() const { return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()); }
    uint16_t* GetIndexBufferForEdit() { return reinterpret_cast<uint16_t*>(m_IndexBuffer.data()); }
    // Null when the index buffer is empty or the submesh's first byte lies outside it.
    const uint16_t* GetSubMeshIndices(int submesh) const;
    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexData& GetVertexDataForEdit() { return m_VertexData; }
    const AABB& GetBounds() const { return m_LocalAABB; }
    const StreamLayout& GetStreamsLayout() const;
    const ChannelLayout& GetChannelsLayout() const;

    // Change notices.
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);
    void NotifyUsers(const MessageIdentifier& message);
    void SetBounds(const AABB& box);
    // Links the node (owned by the user it names) at the end of the user list, leaving any list it
    // was in; unlinking the node removes the user.
    void AddUser(ListNode<Object>& user);
    void RemoveUser(ListNode<Object>& user);
    size_t GetUserCount() const { return m_Users.size(); }
    // Each renderer is on one mesh's list at a time, added once, and removed before it is destroyed
    // unless the mesh went first (OnMeshDestroyed). The list's order is not kept.
    void AddDirectRenderer(MeshDirectRenderer* renderer);
    void RemoveDirectRenderer(MeshDirectRenderer* renderer);
    const dynamic_array<MeshDirectRenderer*>& GetDirectRenderers() const { return m_DirectRenderers; }
    bool GetVerticesDirty() const { return m_VerticesDirty; }
    bool GetIndicesDirty() const { return m_IndicesDirty; }
    const CollisionMeshHolder& GetCollisionHolder() const { return m_Collision; }
    void* GetCookedTriangleMesh();
    void* GetCookedConvexMesh();
    uint32_t GetMeshID() const { return m_MeshID; }
    // The frame in which the CPU deformation last ran on this mesh's data (0: never).
    uint32_t GetDeformedStamp() const { return m_DeformedStamp; }
    void SetDeformedStamp(uint32_t stamp) { m_DeformedStamp = stamp; }

    // Vertices (editing refuses meshes with stream compression: there is no conversion towards
    // Half or Byte at run time).
    uint32_t ResizeVertices(uint32_t count, uint32_t channels, const StreamLayout& streams,
                            const ChannelLayout& layout);
    uint32_t ResizeVerticesDefault(uint32_t count, uint32_t channels);
    void RefreshVertexLayout();
    void FillNewVertexDefaults(uint32_t first, uint32_t count, uint32_t channels);
    void SetVertices(const Vector3f* values, uint32_t count);
    void SetNormals(const Vector3f* values, uint32_t count);
    void SetTangents(const Vector4f* values, uint32_t count);
    void SetUVs(int index, const Vector2f* values, uint32_t count);
    void SetColors32(const ColorRGBA* values, uint32_t count);
    void SetColors(const ColorRGBAf* values, uint32_t count);
    void CopyVertices(Vector3f* out) const;
    void CopyNormals(Vector3f* out) const;
    void CopyTangents(Vector4f* out) const;
    void CopyColors32(ColorRGBA* out) const;
    void CopyColors(ColorRGBAf* out) const;
    void CopyUVs(int index, Vector2f* out) const;
    void Clear(bool keepVertexLayout);
    void ComputeBounds();
    void ComputeSubMeshBounds(int submesh);
    void RecalculateBounds();
    void RecalculateNormals();

    // Indices and submeshes.
    bool SetTriangles(const void* indices, uint32_t count, int submesh, int topology, uint32_t flags);
    bool SetTrianglesFromScript(const int32_t* indices, uint32_t count, int submesh, int topology)
    {
        return SetTriangles(indices, count, submesh, topology, kSetTrianglesMarkCollisionStale);
    }
    // Turns a triangle list into one strip through the device's stripifier and stores it as the
    // submesh's strip; false (with a log line) when no single strip could be made.
    bool SetTriangleStrip(const int32_t* triangles, uint32_t count, int submesh);
    void GetTriangles(dynamic_array<int32_t>& out) const;
    void GetSubMeshTriangles(dynamic_array<int32_t>& out, int submesh) const;
    void AppendSubMeshTriangles(dynamic_array<int32_t>& out, int submesh) const;
    void GetIndices(dynamic_array<int32_t>& out, int submesh) const;
    void SetSubMeshCount(uint32_t count);
    void ComputeSubMeshVertexRange(int submesh);
    bool RepackSubMeshIndices();

    // Upload.
    VBO* AcquireVBO(uint32_t channels);
    void UpdateVBO(uint32_t channels);
    bool CopyToVBO(uint32_t channels, VBO& vbo);
    void FillVertexUploadDesc(VertexBufferData& desc, uint32_t channels);
    void FillIndexUploadDesc(IndexBufferData& desc) const;
    void AddMissingColorChannel(uint32_t channels);
    void UploadMeshData(bool markNoLongerReadable);
    void MarkDynamic() { m_Dynamic = true; }
    // The byte order of the colours in the vertex data, for code that writes them directly
    // (see GraphicsCapabilities::vertexColorsBGRA).
    void SetVertexColorsBGRA(bool bgra) { m_VertexColorsBGRA = bgra; }
    bool GetVertexColorsBGRA() const { return m_VertexColorsBGRA; }
    void SetInternalMesh(bool internal) { m_InternalMesh = internal; }
    VBO* GetVBO() const { return m_VBO; }
    uint32_t GetUploadedChannels() const { return m_UploadedChannels; }
    // The device's batch frame of the last static batch that drew from this mesh.
    void SetBatchFrame(uint32_t frame) { m_BatchFrame = frame; }
    uint32_t GetBatchFrame() const { return m_BatchFrame; }

    // Skinning.
    bool SetBoneWeights(const BoneInfluence* weights, uint32_t count);
    void SetBindposes(const Matrix4x4f* matrices, uint32_t count);
    const void* GetBoneInfluences(int bonesPerVertex);
    int GetMaxBoneIndex();
    const dynamic_array<MinMaxAABB>& GetCachedBoneBounds();
    const dynamic_array<BoneInfluence>& GetSkin() const { return m_Skin; }
    const dynamic_array<Matrix4x4f>& GetBindposes() const { return m_BindPose; }
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count)
    {
        m_BoneNameHashes.assign(hashes, hashes + count);
    }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    void DropSkinningCaches();

    // Copies.
    void CopyWithTransform(const Mesh& source, const Matrix4x4f& matrix);
    static Mesh* InstantiateForOwner(Mesh* mesh, Object& owner);
    Object* GetOwner() const { return m_Owner; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Serialized state, public as the other assets keep it for their editors and tests.
    dynamic_array<SubMesh> m_SubMeshes;
    BlendShapeData m_Shapes;
    dynamic_array<Matrix4x4f> m_BindPose;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<BoneInfluence> m_Skin;
    VertexData m_VertexData;
    AABB m_LocalAABB;
    int32_t m_MeshUsageFlags = 0;

  private:
    template <class TransferFunction> void TransferMesh(TransferFunction& transfer);
    // After a read: the counts, ranges and indices checked against the data.
    void ValidateAfterRead();
    bool SetChannelValues(int channel, const char* name, const void* values, uint32_t count, int elementSize);
    void ReplaceSubMeshIndices(int submesh, uint32_t count, const void* indices, int topology,
                               uint32_t flags);
    void NotifyBoundsChanged();
    bool NeedsSplitStreams() const { return !m_Skin.empty() || !m_Shapes.channels.empty(); }

    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_Dynamic = false;
    bool m_VertexColorsBGRA = false;
    bool m_InternalMesh = false;
    VBO* m_VBO = nullptr;
    uint32_t m_UploadedChannels = 0;
    uint32_t m_BatchFrame = 0;
    Object* m_Owner = nullptr;
    List<Object> m_Users;
    dynamic_array<MeshDirectRenderer*> m_DirectRenderers;
    CollisionMeshHolder m_Collision;
    dynamic_array<MinMaxAABB> m_CachedBoneBounds;
    dynamic_array<BoneInfluence2> m_CachedSkin2;
    dynamic_array<int32_t> m_CachedSkin1;
    int m_MaxBoneIndex = -1;
    uint32_t m_MeshID = 0;
    uint32_t m_DeformedStamp = 0;
};

// Per-bone boxes in bind-pose space of the vertices each bone influences (weight > 0); bones
// without influence keep the invalid box. Bone indices outside the bind poses are skipped.
void ComputeBoneBounds(const Matrix4x4f* bindPoses, int boneCount, const Vector3f* positions,
                       const BoneInfluence* skin, uint32_t vertexCount, const BlendShapeVertex* shapeVertices,
                       uint32_t shapeVertexCount, MinMaxAABB* boxes);

// The start-up registration hook; runs Mesh::RegisterClass.
void RegisterClass_Mesh();

// A mesh made from native code, as scripts make theirs: a new instance ID, the defaults of a
// reset, then the awake-from-load hook with the given mode.
Mesh* CreateMeshFromCode(int32_t awakeMode, MemoryLabel label);

template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return; // a mesh holds no object references
    transfer.SetVersion(8);
    TransferMesh(transfer);
}

template <class TransferFunction> void Mesh::TransferMesh(TransferFunction& transfer)
{
    // Recorded difference: a mesh that is not readable may have freed its vertices after their
    // upload. Its vertex data is then written empty (see VertexData::Transfer), and with it what
    // refers to those vertices: no index buffer, no bone weights, no blend shapes, and submeshes
    // with no index or vertex range (topology and box kept). Written as the mesh holds them, the
    // indices would point past no vertices and the reader would refuse the whole record (lost
    // data); everything else is written as it is.
    bool verticesGone = false;
    if constexpr (TransferFunction::IsWriting())
        verticesGone = !m_VertexData.GetData() && m_VertexData.GetVertexCount() > 0;
    dynamic_array<SubMesh> subMeshesWithoutIndices(kMemTempAlloc);
    BlendShapeData noShapes;
    if (verticesGone)
    {
        subMeshesWithoutIndices = m_SubMeshes;
        for (SubMesh& sub : subMeshesWithoutIndices)
            sub.firstByte = sub.indexCount = sub.firstVertex = sub.vertexCount = 0;
    }
    TransferMeshArray<kMeshImageKeepContent>(transfer, verticesGone ? subMeshesWithoutIndices : m_SubMeshes,
                                             "m_SubMeshes", 1);
    transfer.Transfer(verticesGone ? noShapes : m_Shapes, "m_Shapes", 1);
    TransferMeshArray<kMeshImageReferInPlace>(transfer, m_BindPose, "m_BindPose", 1);
    TransferMeshArray<kMeshImageReferInPlace>(transfer, m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();

    // The raw arrays, or empty ones and the packed form (flag 0x4000 writes a compressed mesh raw).
    const bool raw = m_MeshCompression == 0 || (transfer.GetFlags() & 0x4000) != 0;
    dynamic_array<uint8_t> noIndices(kMemTempAlloc);
    dynamic_array<BoneInfluence> noSkin(kMemTempAlloc);
    VertexData noVertices;
    const bool rawIndices = raw && !verticesGone;
    TransferMeshArray<kMeshImageKeepContent>(transfer, rawIndices ? m_IndexBuffer : noIndices, "m_IndexBuffer", 1);
    transfer.Align();
    TransferMeshArray<kMeshImageReferInPlace>(transfer, rawIndices ? m_Skin : noSkin, "m_Skin", 1);
    transfer.Transfer(raw ? m_VertexData : noVertices, "m_VertexData", 1);
    transfer.Align();
    CompressedMesh compressed;
    if constexpr (TransferFunction::IsWriting())
    {
        if (!raw && !verticesGone)
            PackCompressedMesh(compressed, *this, m_MeshCompression);
    }
    transfer.Transfer(compressed, "m_CompressedMesh", 1);
    if constexpr (TransferFunction::IsReading())
    {
        if (!raw)
            UnpackCompressedMesh(compressed, *this);
    }
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
    if constexpr (TransferFunction::IsReading())
        ValidateAfterRead();
}
