// The mesh data model and its editing: vertex channels and their limits, bounds, indices and
// submeshes, skinning data, transformed copies and the change notices.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
// Runs as a static initialiser, so the class choice is made before any test body asks the fixture
// for a ClassID_Mesh object. The bool only gives the call a place at namespace scope.
const bool g_MeshRealMesh = UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh);

// Each mask has the single bit numbered by its channel, so the masks can be or-ed together and
// compared with GetAvailableChannels() and with a stream's channelMask.
constexpr uint32_t kPosition = 1u << kVertexChannelPosition, kNormal = 1u << kVertexChannelNormal,
                   kColor = 1u << kVertexChannelColor, kUV0 = 1u << kVertexChannelTexCoord0,
                   kUV1 = 1u << kVertexChannelTexCoord1;

// Gives points whose bounds are easy to work out: x runs from 0 to (count - 1) * step, y cycles
// through 0, 1, 2 and z stays 0. Line(10) spans x 0 to 9 and y 0 to 2, so its centre is (4.5, 1,
// 0). The step stretches x alone.
std::vector<Vector3f> Line(uint32_t count, float step = 1.0f)
{
    std::vector<Vector3f> points(count);
    for (uint32_t i = 0; i < count; ++i)
        points[i] = Vector3f(float(i) * step, float(i % 3), 0);
    return points;
}

// The messages a user received, with the mesh each carried.
std::vector<std::pair<std::string, Object*>> g_Messages;
// Kind is a template argument so that each message gets a callback of its own: RecordMessage<'1'>
// can only log "bounds", whatever identifier it was registered for. The receiver is ignored; the
// pointer recorded is the mesh in the message data, or null when the data is of another type.
template <char Kind> void RecordMessage(Object*, int32_t, MessageData& data)
{
    const char* names[] = {"modified", "bounds", "deleted"};
    g_Messages.push_back(
        {names[Kind - '0'], data.type == ClassID_Mesh ? data.GetPointer<Object>() : nullptr});
}

// Receivers of a change, in the order told; the first one unregisters itself when told.
std::vector<Object*> g_Receivers;
// Owns the list nodes that tie users to g_ToldMesh. Destroying a node takes its user off the mesh,
// so clearing this vector unregisters everyone who is left.
std::vector<std::unique_ptr<ListNode<Object>>> g_ReceiverLinks;
Mesh* g_ToldMesh = nullptr;
// Changes the mesh's user list while the mesh is still going through it. It needs g_ToldMesh set
// and g_Receivers cleared before every change.
void RecordReceiver(Object* receiver, int32_t, MessageData&)
{
    // An empty list means this is the first receiver of the round, so the test has to come before
    // the push below. In a later round the next remaining user is first and leaves in the same
    // way.
    if (g_Receivers.empty())
        for (auto& link : g_ReceiverLinks)
            if (link->GetOwner() == receiver)
                g_ToldMesh->RemoveUser(*link);
    g_Receivers.push_back(receiver);
}

// Counts the direct notices a mesh sends. It does not unregister itself, so a test has to remove
// it from the mesh before it goes out of scope.
class CountingRenderer : public MeshDirectRenderer
{
  public:
    void OnMeshChanged(Mesh&) override { ++bounds; }
    void OnMeshDestroyed(Mesh&) override { ++deleted; }
    int bounds = 0, deleted = 0;
};

// A physics module whose cooking hands out tokens.
class TokenCooking : public IPhysics
{
  public:
    Platform::PhysicsKit::Mesh* CookAndCreateMesh(Mesh*, bool convex, const Matrix4x4f*, uint32_t) override
    {
        // The result is a handle and not a real physics mesh: an address inside this object that
        // is non-null and differs between convex (tokens[1]) and triangle (tokens[0]) cooking.
        // Nothing may read through it.
        return reinterpret_cast<Platform::PhysicsKit::Mesh*>(&tokens[convex ? 1 : 0]);
    }
    // Both release functions add to the same counter, so a test sees how many cooked meshes were
    // given back but not of which kind.
    void ReleaseTriangleMesh(Platform::PhysicsKit::Mesh*) override { ++released; }
    void ReleaseConvexMesh(Platform::PhysicsKit::Mesh*) override { ++released; }
    int tokens[2] = {};
    int released = 0;
};
} // namespace

// Builds the meshes through the object fixture and captures the log for each test, since refused
// edits show up as a message plus an unchanged mesh.
class MeshTests : public ObjectFixture
{
  protected:
    // The unchecked cast relies on ClassID_Mesh being registered with the real Mesh class, which
    // g_MeshRealMesh sees to.
    Mesh& NewMesh() { return *static_cast<Mesh*>(Make(ClassID_Mesh)); }
    // Vertices go in before indices because SetTriangles refuses an index that has no vertex yet.
    // With no indices given, the mesh keeps its single empty submesh.
    Mesh& MeshWith(uint32_t vertices, std::vector<uint32_t> indices = {})
    {
        Mesh& mesh = NewMesh();
        const std::vector<Vector3f> points = Line(vertices);
        mesh.SetVertices(points.data(), vertices);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function returning a reference.
        if (!indices.empty())
            EXPECT_TRUE(
                mesh.SetTriangles(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
    LogCapture m_Log;
};

TEST_F(MeshTests, ANewMeshIsEmptyReadableAndDirtyWithOneEmptySubmesh)
{
    Mesh& mesh = NewMesh();
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    ASSERT_EQ(mesh.GetSubMeshCount(), 1);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u);
    EXPECT_TRUE(mesh.GetIsReadable());
    EXPECT_TRUE(mesh.GetVerticesDirty());
    EXPECT_TRUE(mesh.GetIndicesDirty());
    // A submesh without indices gives a null pointer and not a pointer to an empty range, so
    // callers have to check before reading.
    EXPECT_EQ(mesh.GetSubMeshIndices(0), nullptr);
    EXPECT_TRUE(mesh.QueryClassFlag());
}

// 65535 vertices are taken without a log line; one more is refused as a whole and the mesh keeps
// the 65535 it had, not a truncated copy of the new array.
TEST_F(MeshTests, TheVertexCountLimitHoldsAtBothSidesOfTheBoundary)
{
    Mesh& mesh = NewMesh();
    // One array of 65536 points serves both calls; only the count passed differs.
    std::vector<Vector3f> points = Line(65536, 0.001f);
    mesh.SetVertices(points.data(), 65535);
    EXPECT_EQ(mesh.GetVertexCount(), 65535u);
    EXPECT_TRUE(m_Log.Take().empty());
    mesh.SetVertices(points.data(), 65536);
    EXPECT_TRUE(m_Log.Saw("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    EXPECT_EQ(mesh.GetVertexCount(), 65535u);
}

// Index 3 needs at least four vertices, so a three-vertex array is refused and the old four stay.
TEST_F(MeshTests, ShrinkingBelowAReferencedVertexIsRefusedUntilTheTrianglesAreGone)
{
    Mesh& mesh = MeshWith(4, {0, 1, 3});
    const std::vector<Vector3f> three = Line(3);
    mesh.SetVertices(three.data(), 3);
    EXPECT_TRUE(m_Log.Saw("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                          "referenced by the triangles array."));
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    // A null array with a count of zero is a valid request that empties the submesh. With index 3
    // gone, the same three vertices are accepted.
    ASSERT_TRUE(mesh.SetTriangles(nullptr, 0, 0, kMeshTopologyTriangles, 0));
    mesh.SetVertices(three.data(), 3);
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
}

// Vertices 0 to 3 keep their channel values when the count goes from 4 to 6, while 4 and 5 get
// white for colour and zero for normals and both UV sets.
TEST_F(MeshTests, GrowingAMeshFillsNewVerticesWithTheChannelDefaults)
{
    Mesh& mesh = MeshWith(4);
    const std::vector<ColorRGBA> colors(4, ColorRGBA(1, 2, 3, 4));
    const std::vector<Vector3f> normals(4, Vector3f(0, 1, 0));
    const std::vector<Vector2f> uvs(4, Vector2f(0.5f, 0.5f));
    mesh.SetColors32(colors.data(), 4);
    mesh.SetNormals(normals.data(), 4);
    mesh.SetUVs(0, uvs.data(), 4);
    mesh.SetUVs(1, uvs.data(), 4);
    const std::vector<Vector3f> six = Line(6);
    mesh.SetVertices(six.data(), 6);
    ASSERT_EQ(mesh.GetVertexCount(), 6u);
    std::vector<ColorRGBA> outColors(6);
    std::vector<Vector3f> outNormals(6);
    std::vector<Vector2f> outUV0(6), outUV1(6);
    mesh.CopyColors32(outColors.data());
    mesh.CopyNormals(outNormals.data());
    mesh.CopyUVs(0, outUV0.data());
    mesh.CopyUVs(1, outUV1.data());
    // Vertex 3 is the last of the old ones, next to the newly filled part, so an error in the
    // copied length would show here first.
    EXPECT_EQ(outColors[3], ColorRGBA(1, 2, 3, 4));
    EXPECT_EQ(outNormals[3], Vector3f(0, 1, 0));
    for (int v : {4, 5})
    {
        EXPECT_EQ(outColors[v], ColorRGBA(255, 255, 255, 255));
        EXPECT_EQ(outNormals[v], Vector3f(0, 0, 0));
        EXPECT_EQ(outUV0[v], Vector2f(0, 0));
        // UV1 is compared with UV0, which the line above has just pinned to zero, so both sets
        // share one default.
        EXPECT_EQ(outUV1[v], outUV0[v]);
    }
}

TEST_F(MeshTests, ChannelSettersRemoveOnEmptyAndRefuseAnotherCount)
{
    Mesh& mesh = MeshWith(4);
    const std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    mesh.SetNormals(normals.data(), 4);
    // Three normals for four vertices: the call changes nothing, and the values set before are
    // read back below.
    mesh.SetNormals(normals.data(), 3);
    EXPECT_TRUE(
        m_Log.Saw("Mesh.normals is out of bounds. The supplied array needs to be the same size as the "
                  "Mesh.vertices array."));
    std::vector<Vector3f> kept(4);
    mesh.CopyNormals(kept.data());
    EXPECT_EQ(kept[2], Vector3f(0, 0, 1));
    // Null with a count of zero takes the channel out of the layout instead of zeroing its values,
    // so its bit leaves the mask.
    mesh.SetNormals(nullptr, 0);
    EXPECT_EQ(mesh.GetAvailableChannels() & kNormal, 0u);

    // Float colours: clamped, scaled and rounded.
    const std::vector<ColorRGBAf> colors(4, ColorRGBAf{1.5f, -0.2f, 0.5f, std::nanf("")});
    // The four components cover the cases: 1.5 clamps to 255, -0.2 clamps to 0, 0.5 * 255 = 127.5
    // rounds to 128, and NaN becomes 0.
    mesh.SetColors(colors.data(), 4);
    std::vector<ColorRGBA> bytes(4);
    mesh.CopyColors32(bytes.data());
    EXPECT_EQ(bytes[0], ColorRGBA(255, 0, 128, 0));
    std::vector<ColorRGBAf> back(4);
    mesh.CopyColors(back.data());
    // Colours are kept as bytes, so 0.5 does not come back exactly: 128 / 255 is about 0.502.
    EXPECT_FLOAT_EQ(back[0].b, 128.0f / 255.0f);

    // Stream compression: every setter and the normal calculation do nothing, silently.
    m_Log.Clear();
    // The normals channel was removed above, so a bit that is still absent shows that neither
    // SetNormals nor RecalculateNormals got through.
    mesh.m_StreamCompression = 1;
    const std::vector<Vector3f> moved = Line(4, 9.0f);
    mesh.SetVertices(moved.data(), 4);
    mesh.SetNormals(normals.data(), 4);
    mesh.RecalculateNormals();
    EXPECT_EQ(mesh.GetAvailableChannels() & kNormal, 0u);
    std::vector<Vector3f> positions(4);
    mesh.CopyVertices(positions.data());
    // With a step of 9 the second point would have x = 9; the expected x = 1 is the position from
    // before compression was switched on.
    EXPECT_EQ(positions[1], Line(4)[1]);
    EXPECT_TRUE(m_Log.Take().empty());
}

// SetVertices refreshes the bounds only if the vertex count changes. After an edit that keeps the
// count, the caller has to ask for RecalculateBounds.
TEST_F(MeshTests, BoundsMoveWhenTheCountChangesOrWhenRecalculated)
{
    Mesh& mesh = MeshWith(10, {0, 1, 2});
    CountingRenderer renderer;
    mesh.AddDirectRenderer(&renderer);
    const AABB before = mesh.GetBounds();
    EXPECT_EQ(before.m_Center, Vector3f(4.5f, 1, 0));
    const std::vector<Vector3f> far = Line(10, 3.0f);
    // Again ten vertices, so the bounds stay as they were although x now reaches 27.
    mesh.SetVertices(far.data(), 10);
    EXPECT_EQ(mesh.GetBounds(), before);
    mesh.RecalculateBounds();
    // x now spans 0 to 27, hence 13.5. The submesh box covers just the vertices its triangle uses,
    // 0 to 2, with x from 0 to 6, hence 3.
    EXPECT_EQ(mesh.GetBounds().m_Center, Vector3f(13.5f, 1, 0));
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.m_Center, Vector3f(3, 1, 0));
    // One notice in all: it comes from RecalculateBounds, as the SetVertices call that kept the
    // count sent none.
    EXPECT_EQ(renderer.bounds, 1);
    // Kinds other than destroyed (0) and changed (1) tell the users nothing.
    NotifyMeshUsers(mesh.GetDirectRenderers(), 2);
    NotifyMeshUsers(mesh.GetDirectRenderers(), -1);
    EXPECT_EQ(renderer.bounds + renderer.deleted, 1);
    // The renderer is a local object, so it has to leave the mesh's list before this function
    // returns.
    mesh.RemoveDirectRenderer(&renderer);
}

// Passing true drops the vertices and indices but keeps the channel mask: the normals bit stays
// set with no normals behind it. The submesh list goes back to a single empty entry, not to none.
TEST_F(MeshTests, ClearKeepingTheLayoutLeavesNoVerticesAndOneEmptySubmesh)
{
    Mesh& mesh = MeshWith(100, {0, 1, 2});
    const std::vector<Vector3f> normals(100, Vector3f(1, 0, 0));
    mesh.SetNormals(normals.data(), 100);
    mesh.Clear(true);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_NE(mesh.GetAvailableChannels() & kNormal, 0u);
    ASSERT_EQ(mesh.GetSubMeshCount(), 1);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh.GetIndexCount(), 0u);
}

// Covers strip winding first, then the weighting of faces that share a vertex.
TEST_F(MeshTests, NormalsAreRecalculatedFromTheTrianglesOfEverySubmesh)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.SetVertices(quad.data(), 4);
    // The strip gives triangles 0,1,3 and 2,3,1 in winding. Every second triangle has to be
    // flipped; otherwise it would face -z and cancel the first one at the shared vertices 1 and 3.
    const std::vector<uint32_t> strip = {0, 1, 3, 2};
    ASSERT_TRUE(mesh.SetTriangles(strip.data(), 4, 0, kMeshTopologyTriangleStrip, 0));
    mesh.RecalculateNormals();
    std::vector<Vector3f> normals(4);
    mesh.CopyNormals(normals.data());
    for (const Vector3f& n : normals)
        EXPECT_NEAR(n.z, 1.0f, 1e-6f);

    // Faces weigh by their area: a vertex shared by a triangle of area 50 facing +z and one of
    // area 0.005 facing +x leans only slightly towards +x.
    const std::vector<Vector3f> corner = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0.1f, 0}, {0, 0, -0.1f}};
    mesh.SetVertices(corner.data(), 5);
    // The cross products are (0, 0, 100) for the large face and (0.01, 0, 0) for the small one.
    // Their sum at vertex 0 normalises to x = 0.01 / 100 = 0.0001. Vertex 4 belongs to the small
    // face alone and so points fully along +x.
    const std::vector<uint32_t> faces = {0, 1, 2, 0, 4, 3};
    ASSERT_TRUE(mesh.SetTriangles(faces.data(), 6, 0, kMeshTopologyTriangles, 0));
    mesh.RecalculateNormals();
    normals.resize(5);
    mesh.CopyNormals(normals.data());
    EXPECT_NEAR(normals[0].x, 0.0001f, 1e-6f);
    EXPECT_NEAR(normals[0].z, 1.0f, 1e-6f);
    EXPECT_NEAR(normals[4].x, 1.0f, 1e-6f);
}

// All submeshes share one index buffer without gaps, so resizing one range has to move the bytes
// of the later ones and update their firstByte.
TEST_F(MeshTests, SettingIndicesRepacksTheSubmeshRangesAfterTheEditedOne)
{
    Mesh& mesh = MeshWith(8, {0, 1, 2});
    mesh.SetSubMeshCount(2);
    const std::vector<uint32_t> second = {5, 6, 7}, six = {0, 1, 2, 2, 3, 4};
    ASSERT_TRUE(mesh.SetTriangles(second.data(), 3, 1, kMeshTopologyTriangles, 0));
    // Indices take two bytes, so three indices in submesh 0 put submesh 1 at byte 6, and six put
    // it at byte 12.
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 6u);
    ASSERT_TRUE(mesh.SetTriangles(six.data(), 6, 0, kMeshTopologyTriangles, 0));
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 12u);
    dynamic_array<int32_t> out;
    mesh.GetIndices(out, 1);
    // Reading the values back shows that the index bytes moved together with the recorded offset.
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), (std::vector<int32_t>{5, 6, 7}));
    // The vertex range comes from the lowest and highest index used: 5 to 7 gives a first vertex
    // of 5 and a count of 7 - 5 + 1 = 3.
    EXPECT_EQ(mesh.GetSubMesh(1).firstVertex, 5u);
    EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 3u);

    // No indices: the range goes and the later submesh moves down.
    ASSERT_TRUE(mesh.SetTriangles(nullptr, 0, 0, kMeshTopologyTriangles, 0));
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 0u);
    EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, 0u);
    mesh.GetIndices(out, 1);
    EXPECT_EQ(out.size(), 3u);
}

// Each row breaks one rule, and the index count must still be 3 afterwards, so the checks have to
// finish before anything is written.
TEST_F(MeshTests, SetTrianglesRefusesBadInputWithItsMessageAndLeavesTheMeshAsItWas)
{
    Mesh& mesh = MeshWith(4, {0, 1, 2});
    const std::vector<uint32_t> four = {0, 1, 2, 3}, beyond = {0, 1, 4};
    struct Case
    {
        const void* indices;
        uint32_t count;
        int submesh, topology;
        uint32_t flags;
        const char* message;
    } cases[] = {
        {nullptr, 3, 0, kMeshTopologyTriangles, 0, "failed setting triangles. triangles is NULL"},
        {four.data(), 3, 1, kMeshTopologyTriangles, 0,
         "Failed setting triangles. Submesh index is out of bounds."},
        {four.data(), 4, 0, kMeshTopologyTriangles, 0,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {beyond.data(), 3, 0, kMeshTopologyTriangles, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {four.data(), 4, 0, kMeshTopologyPoints + 1, 0,
         "Failed setting triangles. The topology is not one of the six."},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(mesh.SetTriangles(c.indices, c.count, c.submesh, c.topology, c.flags)) << c.message;
        EXPECT_TRUE(m_Log.Saw(c.message)) << c.message;
        // Without this, a message left by an earlier row could satisfy the check of a later one.
        m_Log.Clear();
        EXPECT_EQ(mesh.GetIndexCount(), 3u);
    }
    // Quads take four; sizing only checks no index.
    EXPECT_TRUE(mesh.SetTriangles(four.data(), 4, 0, kMeshTopologyQuads, 0));
    // With kSetTrianglesSizeOnly the null pointer is accepted, as the call reserves room for six
    // indices and reads none.
    EXPECT_TRUE(mesh.SetTriangles(nullptr, 6, 0, kMeshTopologyTriangles, kSetTrianglesSizeOnly));
    EXPECT_EQ(mesh.GetIndexCount(), 6u);
    // A negative 32-bit index is beyond every vertex count.
    const int32_t negative[3] = {0, 1, -1};
    EXPECT_FALSE(mesh.SetTrianglesFromScript(negative, 3, 0, kMeshTopologyTriangles));
}

// GetTriangles goes through the submeshes in order and appends plain triangles. The line submesh
// logs a message and adds nothing, but the strip after it is still converted.
TEST_F(MeshTests, TrianglesComeFromListsQuadsAndStripsButNotFromLines)
{
    Mesh& mesh = MeshWith(6);
    mesh.SetSubMeshCount(4);
    const std::vector<uint32_t> list = {0, 1, 2}, quad = {0, 1, 2, 3}, strip = {0, 1, 2, 3}, lines = {4, 5};
    ASSERT_TRUE(mesh.SetTriangles(list.data(), 3, 0, kMeshTopologyTriangles, 0));
    ASSERT_TRUE(mesh.SetTriangles(quad.data(), 4, 1, kMeshTopologyQuads, 0));
    ASSERT_TRUE(mesh.SetTriangles(lines.data(), 2, 2, kMeshTopologyLines, 0));
    ASSERT_TRUE(mesh.SetTriangles(strip.data(), 4, 3, kMeshTopologyTriangleStrip, 0));
    dynamic_array<int32_t> out;
    mesh.GetTriangles(out);
    EXPECT_TRUE(m_Log.Saw("Failed getting triangles. Submesh topology is lines or points."));
    // The quad 0,1,2,3 splits into 0,1,2 and 0,2,3. The strip gives 0,1,2 and then 2,1,3, its
    // second triangle being swapped to keep the winding.
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()),
              (std::vector<int32_t>{0, 1, 2, 0, 1, 2, 0, 2, 3, 0, 1, 2, 2, 1, 3}));
    // In submesh order: one triangle, two for the quad, one line and two for the strip.
    EXPECT_EQ(mesh.GetPrimitiveCount(), 1 + 2 + 1 + 2);
    // A repeated index makes no triangle; the raw strip indices stay unconverted.
    const std::vector<uint32_t> degenerate = {0, 1, 1, 2};
    ASSERT_TRUE(mesh.SetTriangles(degenerate.data(), 4, 3, kMeshTopologyTriangleStrip, 0));
    // Both windows of the strip, 0,1,1 and 1,1,2, repeat an index, so nothing is left.
    mesh.GetSubMeshTriangles(out, 3);
    EXPECT_TRUE(out.empty());
    mesh.GetIndices(out, 3);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), (std::vector<int32_t>{0, 1, 1, 2}));
    // The array still held four indices from the call above; a failed call empties it instead of
    // leaving old contents.
    mesh.GetIndices(out, 9);
    EXPECT_TRUE(m_Log.Saw("Failed getting indices. Submesh index is out of bounds."));
    EXPECT_TRUE(out.empty());
}

// New submeshes start at the end of the index buffer with no indices; removed ones take their
// indices with them. A count of zero is allowed and empties the buffer.
TEST_F(MeshTests, SubmeshCountChangesCutOrAppendRanges)
{
    std::vector<uint32_t> cube(36);
    for (uint32_t i = 0; i < 36; ++i)
        cube[i] = i % 8;
    Mesh& mesh = MeshWith(8, cube);
    mesh.SetSubMeshCount(3);
    ASSERT_EQ(mesh.GetSubMeshCount(), 3);
    // The 36 indices of two bytes fill 72 bytes, so both empty submeshes start at 72.
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 72u);
    EXPECT_EQ(mesh.GetSubMesh(2).firstByte, 72u);
    EXPECT_EQ(mesh.GetSubMesh(2).indexCount, 0u);
    EXPECT_EQ(mesh.GetSubMeshIndices(1), nullptr);
    mesh.SetSubMeshCount(1);
    EXPECT_EQ(mesh.GetIndexCount(), 36u);
    mesh.SetSubMeshCount(0);
    EXPECT_EQ(mesh.GetSubMeshCount(), 0);
    EXPECT_EQ(mesh.GetIndexCount(), 0u);
}

// Weights decide the stream layout: with a skin, positions are split from the UVs; without one,
// the two share stream 0 again. The views with fewer influences and the bone boxes are derived
// from the same weights.
TEST_F(MeshTests, BoneWeightsSplitTheStreamsAndFeedTheCachedViews)
{
    Mesh& mesh = MeshWith(12);
    const std::vector<Vector2f> uvs(12);
    mesh.SetUVs(0, uvs.data(), 12);
    std::vector<BoneInfluence> weights(12);
    EXPECT_FALSE(mesh.SetBoneWeights(weights.data(), 10));
    EXPECT_TRUE(
        m_Log.Saw("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                  "Mesh.vertices array."));
    for (BoneInfluence& w : weights)
        w = {{0.6f, 0.2f, 0.2f, 0}, {0, 3, 7, 0}};
    // A different first bone for one vertex lets the one-influence view be checked at an index
    // that is not simply zero.
    weights[5].boneIndex[0] = 1;
    ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), 12));
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).channelMask, kPosition);
    EXPECT_EQ(mesh.GetVertexData().GetStream(1).channelMask, kUV0);
    const auto* two = static_cast<const BoneInfluence2*>(mesh.GetBoneInfluences(2));
    // Cutting four influences to two renormalises them: 0.6 / (0.6 + 0.2) = 0.75 and 0.2 / 0.8 =
    // 0.25.
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f);
    EXPECT_EQ(two[0].boneIndex[1], 3);
    EXPECT_EQ(static_cast<const int32_t*>(mesh.GetBoneInfluences(1))[5], 1);
    // No view with three influences exists, so asking for one returns null.
    EXPECT_EQ(mesh.GetBoneInfluences(3), nullptr);
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 7);

    // Bone boxes in bind-pose space; a bone without influence stays empty.
    std::vector<Matrix4x4f> poses(9);
    // Every vertex has weight on bone 3, so its box spans all twelve points, x 0 to 11 and y 0 to
    // 2, moved to z = 5 by this pose.
    poses[3].SetTranslate(Vector3f(0, 0, 5));
    mesh.SetBindposes(poses.data(), 9);
    const dynamic_array<MinMaxAABB>& boxes = mesh.GetCachedBoneBounds();
    // One box per bind pose, whether or not a vertex uses the bone; bones 4 and 8 have none, so
    // their boxes are invalid and callers have to test IsValid().
    ASSERT_EQ(boxes.size(), 9u);
    EXPECT_EQ(boxes[3].m_Min, Vector3f(0, 0, 5));
    EXPECT_EQ(boxes[3].m_Max, Vector3f(11, 2, 5));
    EXPECT_FALSE(boxes[8].IsValid());
    EXPECT_FALSE(boxes[4].IsValid());

    ASSERT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).channelMask, kPosition | kUV0);
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 0);
}

TEST_F(MeshTests, StreamCompressionNarrowsOnlyMeshesThatAreNotSkinned)
{
    // Skinning reads and writes floats: a compressed skinned mesh keeps Float normals on a device
    // with half floats, a plain one takes its compressed formats with its values kept.
    GraphicsCapabilities& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole program, so the changed flag is put back after the
    // loops.
    const bool savedHalf = caps.hasVertexHalfFloat;
    caps.hasVertexHalfFloat = true;
    for (bool skinned : {false, true})
        for (uint8_t compression : {uint8_t(1), uint8_t(2)})
        {
            Mesh& mesh = MeshWith(3);
            const std::vector<Vector3f> normals(3, Vector3f(0, 0.6f, 0.8f));
            // Normals and weights have to be set while compression is still off, because the
            // setters do nothing once it is on.
            mesh.SetNormals(normals.data(), 3);
            if (skinned)
            {
                const std::vector<BoneInfluence> weights(3, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
                ASSERT_TRUE(mesh.SetBoneWeights(weights.data(), 3));
            }
            mesh.m_StreamCompression = compression;
            mesh.RefreshVertexLayout();
            const int format = mesh.GetVertexData().GetChannel(kVertexChannelNormal).format;
            EXPECT_EQ(format == kVertexFormatFloat, skinned) << skinned << " " << int(compression);
            // Going back to no compression converts the stored values again, so the comparison
            // below covers the round trip; 0.01 leaves room for what the narrower format loses.
            mesh.m_StreamCompression = 0;
            mesh.RefreshVertexLayout();
            std::vector<Vector3f> out(3);
            mesh.CopyNormals(out.data());
            EXPECT_NEAR(out[2].y, 0.6f, 0.01f) << skinned << " " << int(compression);
            EXPECT_NEAR(out[2].z, 0.8f, 0.01f) << skinned << " " << int(compression);
        }
    caps.hasVertexHalfFloat = savedHalf;
}

// Normals do not affect the collision shape, so marking them dirty leaves the cooked mesh current;
// marking positions makes it stale.
TEST_F(MeshTests, CollisionMeshesGoStaleOnlyWhenPositionsOrIndicesChange)
{
    TokenCooking cooking;
    IPhysics* previous = GetPhysicsModule();
    // The module has to be replaced before the first request for a cooked mesh, and the old one
    // put back at the end, since cooking is a local object.
    SetPhysicsModule(&cooking);
    Mesh& mesh = MeshWith(3, {0, 1, 2});
    ASSERT_NE(mesh.GetCookedTriangleMesh(), nullptr);
    mesh.SetChannelsDirty(kNormal, false);
    EXPECT_FALSE(mesh.GetCollisionHolder().stale);
    mesh.SetChannelsDirty(kPosition, false);
    EXPECT_TRUE(mesh.GetCollisionHolder().stale);
    // Cleanup runs while TokenCooking is still installed, so the release is counted there. Just
    // the triangle mesh was cooked, hence one release.
    mesh.Cleanup();
    EXPECT_EQ(cooking.released, 1);
    SetPhysicsModule(previous);
}

// Positions and normals go through the matrix; colours, indices and bounds are taken over as they
// are.
TEST_F(MeshTests, ATransformedCopyHasMovedPositionsUnitNormalsAndTheSourceBounds)
{
    Mesh& source = MeshWith(3, {0, 1, 2});
    // The second normal has length 3, so a unit result shows that the copy normalises and does not
    // merely rotate.
    const std::vector<Vector3f> normals = {{0, 0, 1}, {0, 3, 0}, {1, 0, 0}};
    source.SetNormals(normals.data(), 3);
    const std::vector<ColorRGBA> colors(3, ColorRGBA(9, 8, 7, 6));
    source.SetColors32(colors.data(), 3);
    Mesh& copy = NewMesh();
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    copy.CopyWithTransform(source, scale);
    std::vector<Vector3f> positions(3), outNormals(3);
    copy.CopyVertices(positions.data());
    copy.CopyNormals(outNormals.data());
    EXPECT_EQ(positions[1], Vector3f(2, 2, 0));
    EXPECT_NEAR(Magnitude(outNormals[1]), 1.0f, 1e-6f);
    // The positions are doubled but the bounds are still the source's; code that needs bounds
    // around the moved vertices has to recalculate them.
    EXPECT_EQ(copy.GetBounds(), source.GetBounds());
    std::vector<ColorRGBA> outColors(3);
    copy.CopyColors32(outColors.data());
    EXPECT_EQ(outColors[2], ColorRGBA(9, 8, 7, 6));
    EXPECT_EQ(copy.GetIndexCount(), 3u);

    // A normal the matrix collapses becomes zero.
    Matrix4x4f flat;
    // Normals are transformed by the inverse scale, so a z of 1 shrinks to 1e-7, too short to
    // normalise.
    flat.SetScale(Vector3f(1, 1, 1e7f));
    copy.CopyWithTransform(source, flat);
    copy.CopyNormals(outNormals.data());
    EXPECT_EQ(outNormals[0], Vector3f(0, 0, 0));
}

TEST_F(MeshTests, UsersAreToldOfChangesBoundsAndDeletionInOrder)
{
    // Meshes themselves stand in for the users: their class receives the three messages.
    g_Messages.clear();
    CreateMessageHandler();
    RegisterMessageCallback(ClassID_Mesh, kOnDidModifyMesh, &RecordMessage<'0'>, 0);
    RegisterMessageCallback(ClassID_Mesh, kOnDidModifyMeshBounds, &RecordMessage<'1'>, 0);
    RegisterMessageCallback(ClassID_Mesh, kOnDidModifyMeshDelete, &RecordMessage<'2'>, 0);
    // The tables are built from the registered callbacks, so this has to follow the registrations.
    BuildMessageTables();
    Mesh& mesh = NewMesh();
    Mesh& user = NewMesh();
    ListNode<Object> link(&user);
    mesh.AddUser(link);
    const std::vector<Vector3f> points = Line(3);
    // Going from zero to three vertices changes the count, so this one call sends "modified" and
    // then "bounds".
    mesh.SetVertices(points.data(), 3);
    const std::vector<Vector3f> normals(3);
    mesh.SetNormals(normals.data(), 4); // refused: no message
    mesh.Cleanup();
    // The node is a local object and must be off the list before it is destroyed. The SetBounds
    // call after it has no user left to tell, so no second "bounds" is expected.
    mesh.RemoveUser(link);
    mesh.SetBounds(AABB());
    // The classes' own handlers again, for the tests that follow.
    CreateMessageHandler();
    CallClassInitializationHooks();
    BuildMessageTables();
    const std::vector<std::pair<std::string, Object*>> expected = {
        {"modified", &mesh}, {"bounds", &mesh}, {"deleted", &mesh}};
    EXPECT_EQ(g_Messages, expected);
}

TEST_F(MeshTests, EveryUserIsToldOnceEvenWhenOneUnregistersWhileTold)
{
    // Two to twelve users: the few a mesh usually has and more than its users' copy keeps at hand.
    for (int count : {2, 8, 9, 12})
    {
        // The round before leaves names in the list, and RecordReceiver would then never see an
        // empty one and never unregister anybody.
        g_Receivers.clear();
        CreateMessageHandler();
        RegisterMessageCallback(ClassID_Mesh, kOnDidModifyMesh, &RecordReceiver, 0);
        BuildMessageTables();
        Mesh& mesh = NewMesh();
        g_ToldMesh = &mesh;
        std::vector<Object*> users;
        for (int i = 0; i < count; ++i)
        {
            users.push_back(&NewMesh());
            g_ReceiverLinks.push_back(std::make_unique<ListNode<Object>>(users.back()));
            mesh.AddUser(*g_ReceiverLinks.back());
        }
        const std::vector<Vector3f> points = Line(3);
        mesh.SetVertices(points.data(), 3);
        // The first user left while being told, yet all are recorded once and in the order they
        // were added.
        EXPECT_EQ(g_Receivers, users) << count << " users";
        g_Receivers.clear();
        mesh.SetVertices(points.data(), 3);
        // users[0] is missing for good. users[1] is now the first told and unregisters itself, but
        // still counts as told.
        EXPECT_EQ(g_Receivers, std::vector<Object*>(users.begin() + 1, users.end())) << count << " users";
        // Destroying the nodes takes the remaining users off the mesh without any RemoveUser call.
        g_ReceiverLinks.clear();
        EXPECT_EQ(mesh.GetUserCount(), 0u) << "the users left as their links went";
        g_ToldMesh = nullptr;
    }
    CreateMessageHandler();
    CallClassInitializationHooks();
    BuildMessageTables();
}
