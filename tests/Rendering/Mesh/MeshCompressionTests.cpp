// Mesh compression and the content format: a mesh packed at each level unpacks within that
// level's quantisation steps, skin weights in 1/31 steps, the raw and packed forms of the content
// format, and stored meshes whose counts, ranges or indices disagree with their data refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "Core/Files/TempFolder.h"
#include "Core/Objects/ObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/ResourceImage.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
// Runs during static initialisation, so the class is set up before a fixture asks Make for a mesh.
const bool g_RealMesh = UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh);

// Lets the writer pick out arrays at compile time: false for a general type, true for a
// dynamic_array of any element type through the specialisation below.
template <class T> struct IsDynamicArray : std::false_type
{
};
template <class T, size_t A> struct IsDynamicArray<dynamic_array<T, A>> : std::true_type
{
};

// These must match the names that the mesh and its blend shapes pass to Transfer. An array whose
// name is absent from the set is written inline in the stream instead.
const std::set<std::string> kImageFields = {"m_SubMeshes",      "vertices",      "shapes",
                                            "channels",         "fullWeights",   "m_BindPose",
                                            "m_BoneNameHashes", "m_IndexBuffer", "m_Skin"};

// Writes a mesh as a content builder with resource images does: every array that can live in an
// image is stored as its count and an offset into `image`.
class ImageWriteTransfer : public BinaryWriteTransfer
{
  public:
    using BinaryWriteTransfer::BinaryWriteTransfer;
    std::vector<uint8_t> image;
    // Hides the base's template instead of overriding it, so it is chosen by the static type of
    // the transfer object. The mesh must therefore be handed the derived type for its arrays to
    // reach the image.
    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        // Visited with *this, because the base would pass itself on and the arrays inside the
        // blend shapes would then be written inline.
        if constexpr (std::is_same_v<T, BlendShapeData>)
            data.Transfer(*this);
        else if constexpr (IsDynamicArray<T>::value)
        {
            if (!kImageFields.count(name))
                return BinaryWriteTransfer::Transfer(data, name, metaFlags);
            // The offset is rounded up to a multiple of 16 before the array is appended: an image
            // of 20 bytes puts the next array at 32. Growing the image to offset + bytes also
            // fills the gap with zeros.
            uint32_t count = uint32_t(data.size()), offset = uint32_t((image.size() + 15) / 16 * 16);
            const size_t bytes = data.size() * sizeof(data[0]);
            image.resize(offset + bytes);
            // An empty array may have a null data pointer, which memcpy must not be given even for
            // zero bytes. Its count and offset are still written.
            if (bytes)
                memcpy(image.data() + offset, data.data(), bytes);
            // The stream holds these 8 bytes in place of the elements, count first; the reader
            // depends on that order.
            GetWriter().Write4(&count);
            GetWriter().Write4(&offset);
        }
        else
            BinaryWriteTransfer::Transfer(data, name, metaFlags);
    }
};

// A reader switched to the image for every field that asks whether it is.
class ImageReadTransfer : public BinaryReadTransfer
{
  public:
    explicit ImageReadTransfer(ResourceImage& image)
        : BinaryReadTransfer(kReadWriteFromSerializedFile), m_Image(image)
    {
    }
    // Hides the base's GetReader and sets the image again at each call, because the reader leaves
    // the image after a field. Code that must not set it has to name BinaryReadTransfer::GetReader
    // explicitly.
    BlockReader& GetReader()
    {
        BinaryReadTransfer::GetReader().SetActiveResourceImage(&m_Image);
        return BinaryReadTransfer::GetReader();
    }
    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        // As in the writer, the blend shapes have to see the derived type, or their arrays would
        // ask the base's reader and the image would not be set for them.
        if constexpr (std::is_same_v<T, BlendShapeData>)
            data.Transfer(*this);
        else
            BinaryReadTransfer::Transfer(data, name, metaFlags);
    }

  private:
    // Held by reference: the image must outlive this reader, and also any use of arrays that were
    // read in place, as they point into its memory.
    ResourceImage& m_Image;
};
} // namespace

class MeshCompressionTests : public ObjectFixture
{
  protected:
    Mesh& NewMesh() { return *static_cast<Mesh*>(Make(ClassID_Mesh)); }
    // n vertices spread over `width` on x, with normals, tangents and two texture coordinates.
    Mesh& Spread(uint32_t n, float width)
    {
        // n must be at least 2, because t divides by n - 1.
        Mesh& mesh = NewMesh();
        std::vector<Vector3f> positions(n), normals(n);
        std::vector<Vector4f> tangents(n);
        std::vector<Vector2f> uv(n), uv2(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            const float t = float(i) / float(n - 1);
            positions[i] = Vector3f(width * t, std::sin(t * 5.0f), -t);
            // The angle covers 6 radians, nearly a full turn, so the normals' x and y fill almost
            // all of -0.6 .. 0.6 and the tangents' x that of -0.8 .. 0.8. Normals have unit length
            // (0.36 + 0.64), and the alternating z makes neighbours differ in sign.
            const float a = t * 6.0f;
            normals[i] = Vector3f(std::cos(a) * 0.6f, std::sin(a) * 0.6f, i % 2 ? 0.8f : -0.8f);
            tangents[i] = Vector4f(std::sin(a) * 0.8f, 0.0f, i % 3 ? 0.6f : -0.6f, i % 2 ? 1.0f : -1.0f);
            uv[i] = Vector2f(t, 1 - t);
            uv2[i] = Vector2f(t * 0.5f, t * t);
        }
        mesh.SetVertices(positions.data(), n);
        mesh.SetNormals(normals.data(), n);
        mesh.SetTangents(tangents.data(), n);
        mesh.SetUVs(0, uv.data(), n);
        mesh.SetUVs(1, uv2.data(), n);
        std::vector<uint32_t> indices;
        // A strip of n - 2 overlapping triangles: n = 4 gives 0 1 2, 1 2 3. Writing the test as i
        // + 2 < n avoids the unsigned wrap that n - 2 would have for small n.
        for (uint32_t i = 0; i + 2 < n; ++i)
            indices.insert(indices.end(), {i, i + 1, i + 2});
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a mesh.
        EXPECT_TRUE(
            mesh.SetTriangles(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
    // Written and read back through the content format.
    Mesh& RoundTrip(Mesh& source, uint32_t flags = kReadWriteFromSerializedFile)
    {
        // Writing and reading share the same flags, because they decide which form the bytes have.
        // The size is kept for tests that compare the forms.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(source, bytes, flags);
        m_LastSize = bytes.size();
        Mesh& copy = NewMesh();
        ReadObjectFromBuffer(copy, bytes, flags);
        return copy;
    }
    LogCapture m_Log;
    size_t m_LastSize = 0;
};

TEST_F(MeshCompressionTests, EveryLevelUnpacksWithinItsQuantisationSteps)
{
    for (int level : {1, 2, 3})
    {
        // The tolerances below are derived from the level's own bit counts, so they follow if the
        // table of levels changes.
        const MeshCompressionBits bits = GetMeshCompressionBits(level);
        Mesh& source = Spread(50, 1000.0f);
        source.m_MeshCompression = uint8_t(level);
        Mesh& copy = RoundTrip(source);
        ASSERT_EQ(copy.GetVertexCount(), 50u) << level;
        std::vector<Vector3f> p0(50), p1(50), n0(50), n1(50);
        std::vector<Vector4f> t0(50), t1(50);
        std::vector<Vector2f> u0(50), u1(50), v0(50), v1(50);
        source.CopyVertices(p0.data()), copy.CopyVertices(p1.data());
        source.CopyNormals(n0.data()), copy.CopyNormals(n1.data());
        source.CopyTangents(t0.data()), copy.CopyTangents(t1.data());
        source.CopyUVs(0, u0.data()), copy.CopyUVs(0, u1.data());
        source.CopyUVs(1, v0.data()), copy.CopyUVs(1, v1.data());
        // One step of the range, plus float rounding.
        // One step, and a few float roundings at values near 1000.
        const float positionStep = 1000.0f / float((1u << bits.positions) - 1) * 1.01f + 2e-4f;
        // The normals' x and y span 1.2 and the tangents' x spans 1.6. With b bits there are 2^b -
        // 1 steps over such a range; the extra 1 % allows for rounding.
        const float normalStep = 1.2f / float((1u << bits.normals) - 1) * 1.01f;
        const float tangentStep = 1.6f / float((1u << bits.normals) - 1) * 1.01f;
        const float uvStep = 1.0f / float((1u << (bits.uvs)) - 1) * 1.01f;
        for (int i = 0; i < 50; ++i)
        {
            EXPECT_NEAR(p1[i].x, p0[i].x, positionStep) << level << " " << i;
            EXPECT_NEAR(n1[i].x, n0[i].x, normalStep) << level << " " << i;
            EXPECT_NEAR(n1[i].y, n0[i].y, normalStep) << level << " " << i;
            // For z only the sign is compared, while the tangents' w, being 1 or -1, has to return
            // exactly.
            EXPECT_EQ(n1[i].z > 0, n0[i].z > 0) << level << " " << i;
            EXPECT_NEAR(t1[i].x, t0[i].x, tangentStep) << level << " " << i;
            EXPECT_EQ(t1[i].w, t0[i].w) << level << " " << i;
            EXPECT_NEAR(u1[i].x, u0[i].x, uvStep) << level << " " << i;
            EXPECT_NEAR(v1[i].y, v0[i].y, uvStep) << level << " " << i;
        }
        EXPECT_EQ(copy.GetIndexCount(), source.GetIndexCount());
        EXPECT_EQ(copy.GetSubMesh(0).indexCount, source.GetSubMesh(0).indexCount);
        // Bounds are compared exactly, so they must not pick up the error of the quantised
        // positions.
        EXPECT_EQ(copy.GetBounds(), source.GetBounds());
    }
}

TEST_F(MeshCompressionTests, SkinWeightsAreStoredInStepsOf31st)
{
    Mesh& source = NewMesh();
    const std::vector<Vector3f> positions(5);
    source.SetVertices(positions.data(), 5);
    // The rows cover one, two, three and four bones per vertex, with unused places left at weight
    // 0 and bone 0.
    const std::vector<BoneInfluence> weights = {{{1, 0, 0, 0}, {2, 0, 0, 0}},
                                                {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}},
                                                {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}},
                                                {{0.9f, 0.1f, 0, 0}, {3, 4, 0, 0}},
                                                {{0.6f, 0.3f, 0.1f, 0}, {5, 6, 7, 0}}};
    ASSERT_TRUE(source.SetBoneWeights(weights.data(), 5));
    source.m_MeshCompression = 2;
    Mesh& copy = RoundTrip(source);
    ASSERT_EQ(copy.GetSkin().size(), 5u);
    // Weights are cut down to whole 31sts and the last one used takes the remainder, so a row
    // always totals 31. 0.5 is 15.5 and becomes 15, leaving 16; four times 0.25 is 7.75 each and
    // becomes 7, 7, 7 and 10; 0.6, 0.3, 0.1 becomes 18, 9 and 4.
    struct Expected
    {
        float w[4];
        int b[4];
    } expected[] = {{{1, 0, 0, 0}, {2, 0, 0, 0}},
                    {{15 / 31.0f, 16 / 31.0f, 0, 0}, {1, 2, 0, 0}},
                    {{7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f}, {1, 2, 3, 4}},
                    {{27 / 31.0f, 4 / 31.0f, 0, 0}, {3, 4, 0, 0}},
                    {{18 / 31.0f, 9 / 31.0f, 4 / 31.0f, 0}, {5, 6, 7, 0}}};
    for (int v = 0; v < 5; ++v)
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(copy.GetSkin()[v].weight[k], expected[v].w[k]) << v << " " << k;
            EXPECT_EQ(copy.GetSkin()[v].boneIndex[k], expected[v].b[k]) << v << " " << k;
        }
}

TEST_F(MeshCompressionTests, DirectionsKeepTheirSignAndOnlyUV1IsDroppedWithItsMessage)
{
    Mesh& source = NewMesh();
    // Both normals have x = y = 0, so nothing but the sign of z tells them apart. With those zeros
    // the length of z comes out as exactly 1, which permits the exact comparison below.
    const std::vector<Vector3f> positions(2), normals = {{0, 0, -1}, {0, 0, 1}};
    source.SetVertices(positions.data(), 2);
    source.SetNormals(normals.data(), 2);
    const std::vector<Vector2f> uv2 = {{0.5f, 0.5f}, {1, 1}};
    source.SetUVs(1, uv2.data(), 2);
    source.m_MeshCompression = 3;
    Mesh& copy = RoundTrip(source);
    EXPECT_TRUE(
        m_Log.Saw("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. "
                  "UVs will be dropped."));
    std::vector<Vector3f> out(2);
    copy.CopyNormals(out.data());
    EXPECT_EQ(out[0], Vector3f(0, 0, -1));
    EXPECT_EQ(out[1], Vector3f(0, 0, 1));
    // Both bits are tested: the second set must not reappear in the first channel either.
    EXPECT_EQ(copy.GetAvailableChannels() &
                  ((1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTexCoord1)),
              0u);
}

TEST_F(MeshCompressionTests, TheContentFormatWritesRawArraysOrThePackedForm)
{
    Mesh& source = Spread(4, 2.0f);
    // An odd number of indices: two padding bytes keep the next field aligned.
    const uint32_t three[3] = {0, 1, 2};
    // Replaces the six indices of Spread by three, which take 6 bytes at 16 bits each.
    ASSERT_TRUE(source.SetTriangles(three, 3, 0, kMeshTopologyTriangles, 0));
    Mesh& raw = RoundTrip(source);
    const size_t rawSize = m_LastSize;
    EXPECT_EQ(raw.GetIndexCount(), 3u);
    EXPECT_EQ(rawSize % 4, 0u);
    std::vector<Vector3f> a(4), b(4);
    source.CopyVertices(a.data());
    raw.CopyVertices(b.data());
    EXPECT_EQ(a, b);

    // Flag 0x4000 writes a compressed mesh raw: exact values, no packed form.
    source.m_MeshCompression = 2;
    // The flag goes to the writer and the reader alike; a reader without it would look for the
    // packed form in raw bytes.
    Mesh& unpacked = RoundTrip(source, kReadWriteFromSerializedFile | 0x4000);
    unpacked.CopyVertices(b.data());
    EXPECT_EQ(a, b);
    Mesh& packed = RoundTrip(source);
    // Asks for a different size, not a smaller one: with four vertices the packed form's own
    // fields can outweigh what packing saves.
    EXPECT_NE(m_LastSize, rawSize);
    EXPECT_EQ(packed.GetVertexCount(), 4u);

    // Compressed with nothing packed: an empty mesh.
    Mesh& empty = NewMesh();
    empty.m_MeshCompression = 1;
    Mesh& none = RoundTrip(empty);
    EXPECT_EQ(none.GetVertexCount(), 0u);
    EXPECT_EQ(none.GetIndexCount(), 0u);
}

TEST_F(MeshCompressionTests, StoredMeshesThatDisagreeWithTheirDataAreRefused)
{
    // Each case damages a readable mesh in one way; the copy reads as an empty mesh with a log line.
    struct Case
    {
        const char* what;
        // The damage is done through direct access to the stored fields after the mesh is built,
        // so SetTriangles and SetBoneWeights get no chance to reject it.
        void (*damage)(Mesh&);
    } cases[] = {
        {"an index is beyond the vertex count", [](Mesh& m) { m.GetIndexBufferForEdit()[1] = 4; }},
        {"a submesh lies beyond the index buffer", [](Mesh& m) { m.GetSubMeshForEdit(0).indexCount = 7; }},
        {"a submesh lies beyond the index buffer", [](Mesh& m) { m.GetSubMeshForEdit(0).firstByte = 3; }},
        {"its bone weights are not one per vertex", [](Mesh& m) { m.m_Skin.resize(3); }},
        {"a blend shape vertex is beyond the vertex count",
         [](Mesh& m) {
             // The mesh has vertices 0 to 3, so 9 names none of them; the other fields keep their
             // defaults.
             m.m_Shapes.vertices.push_back(BlendShapeVertex{{}, {}, {}, 9});
         }},
        {"a blend shape lies beyond its vertices",
         [](Mesh& m) {
             // The shape claims two vertices while the array of blend shape vertices is empty.
             m.m_Shapes.shapes.push_back(MeshBlendShape{0, 2, false, false});
         }},
        {"a submesh has an unknown topology", [](Mesh& m) { m.GetSubMeshForEdit(0).topology = 9; }},
    };
    // Spread(4) has 6 indices in 12 bytes. A count of 7 is one too many, and starting at byte 3
    // the same 6 indices would end at byte 15.
    for (const Case& c : cases)
    {
        Mesh& source = Spread(4, 1.0f);
        c.damage(source);
        Mesh& copy = RoundTrip(source);
        EXPECT_TRUE(m_Log.Saw("Mesh '' is refused: " + std::string(c.what))) << c.what;
        // Two cases expect the same message, so without clearing the log the second could pass on
        // the first one's line.
        m_Log.Clear();
        EXPECT_EQ(copy.GetVertexCount(), 0u) << c.what;
        EXPECT_EQ(copy.GetIndexCount(), 0u) << c.what;
        // A refused mesh keeps one submesh with no indices. The count is asserted because the next
        // line reads submesh 0.
        ASSERT_EQ(copy.GetSubMeshCount(), 1) << c.what;
        EXPECT_EQ(copy.GetSubMesh(0).indexCount, 0u) << c.what;
    }
}

TEST_F(MeshCompressionTests, StoredSubMeshVertexRangesFollowTheirIndices)
{
    // The batchers copy exactly a submesh's vertex range: a stored one that disagrees with its
    // indices (beyond the vertices, too wide, or above the smallest index) reads as the true one.
    const uint32_t ranges[][2] = {{60000, 300}, {0, 300}, {2, 1}, {0, 0}};
    for (const auto& range : ranges)
    {
        Mesh& source = Spread(5, 1.0f);
        // Vertex 0 is left out so that the true range does not begin at zero: smallest index 1,
        // largest 4, hence first vertex 1 and count 4 - 1 + 1 = 4.
        const uint32_t indices[6] = {1, 2, 3, 2, 3, 4};
        ASSERT_TRUE(source.SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
        // Set after SetTriangles, so that the wrong range is what gets stored.
        source.GetSubMeshForEdit(0).firstVertex = range[0];
        source.GetSubMeshForEdit(0).vertexCount = range[1];
        Mesh& copy = RoundTrip(source);
        EXPECT_EQ(copy.GetIndexCount(), 6u) << range[0];
        EXPECT_EQ(copy.GetSubMesh(0).firstVertex, 1u) << range[0];
        EXPECT_EQ(copy.GetSubMesh(0).vertexCount, 4u) << range[0];
    }
}

TEST_F(MeshCompressionTests, SubMeshesStoredOutOfOrderAreLaidOutInOrderAndSharedIndicesRefused)
{
    Mesh& source = Spread(4, 1.0f);
    source.SetSubMeshCount(2);
    const uint32_t first[3] = {0, 1, 2}, second[3] = {1, 2, 3};
    ASSERT_TRUE(source.SetTriangles(first, 3, 0, kMeshTopologyTriangles, 0));
    ASSERT_TRUE(source.SetTriangles(second, 3, 1, kMeshTopologyTriangles, 0));
    // Submesh 0 now names the buffer's second half and submesh 1 its first.
    source.GetSubMeshForEdit(0).firstByte = 6;
    // Each submesh has three 16-bit indices, 6 bytes. After the exchange submesh 0 means 1 2 3 and
    // submesh 1 means 0 1 2; reading has to move the indices along with the offsets so that those
    // meanings survive.
    source.GetSubMeshForEdit(1).firstByte = 0;
    Mesh& copy = RoundTrip(source);
    ASSERT_EQ(copy.GetSubMeshCount(), 2);
    EXPECT_EQ(copy.GetSubMesh(0).firstByte, 0u);
    EXPECT_EQ(copy.GetSubMesh(1).firstByte, 6u);
    dynamic_array<int32_t> out(kMemTempAlloc);
    copy.GetIndices(out, 0);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), (std::vector<int32_t>{1, 2, 3}));
    // An edit of submesh 0 moves submesh 1 along inside the buffer, its indices kept.
    const uint32_t six[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(copy.SetTriangles(six, 6, 0, kMeshTopologyTriangles, 0));
    // 6 new indices plus the 3 of submesh 1, which now start after 6 x 2 = 12 bytes.
    EXPECT_EQ(copy.GetIndexCount(), 9u);
    EXPECT_EQ(copy.GetSubMesh(1).firstByte, 12u);
    copy.GetIndices(out, 1);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end()), (std::vector<int32_t>{0, 1, 2}));

    // Submesh 1 covers bytes 6 to 11 and submesh 0 bytes 4 to 9, so two indices belong to both.
    // Laying them out in order would have no single answer, and the mesh is refused.
    source.GetSubMeshForEdit(1).firstByte = 6;
    source.GetSubMeshForEdit(0).firstByte = 4;
    Mesh& shared = RoundTrip(source);
    EXPECT_TRUE(m_Log.Saw("Mesh '' is refused: its submeshes share indices"));
    EXPECT_EQ(shared.GetIndexCount(), 0u);
}

TEST_F(MeshCompressionTests, APackedFormThatDisagreesWithItselfIsRefused)
{
    struct Case
    {
        const char* what;
        void (*damage)(CompressedMesh&);
    } cases[] = {
        {"a packed vector's bit size", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 40; }},
        {"a packed vector's bit size", [](CompressedMesh& c) { c.m_Vertices.m_NumItems += 30; }},
        {"an index is beyond the vertex count",
         [](CompressedMesh& c)
         {
             // Packed properly, so the sizes agree and the refusal has to come from the unpacked
             // value: 99 with four vertices.
             std::vector<uint32_t> indices = {0, 1, 99};
             c.m_Triangles.Pack(indices.data(), 3);
         }},
        {"its channel sizes disagree", [](CompressedMesh& c) { c.m_Normals.m_NumItems -= 2; }},
        {"its skin weights do not cover", [](CompressedMesh& c) { c.m_BoneIndices.m_NumItems = 1; }},
        // Items of 0 bits take no bytes: a huge count is refused before anything is made for it.
        {"its index count is too large",
         [](CompressedMesh& c)
         {
             c.m_Triangles.m_NumItems = 1u << 30;
             c.m_Triangles.m_BitSize = 1;
         }},
        {"a packed vector's bit size",
         [](CompressedMesh& c)
         {
             c.m_Triangles.m_NumItems = 1u << 20;
             c.m_Triangles.m_BitSize = 0;
         }},
        // A few bytes of 1-bit indices cannot stand for a million of them.
        {"a packed vector's bit size",
         [](CompressedMesh& c)
         {
             // 2^20 items of 1 bit would need 131072 bytes.
             c.m_Triangles.m_NumItems = 1u << 20;
             c.m_Triangles.m_BitSize = 1;
         }},
        {"its indices are wider than 16 bits",
         [](CompressedMesh& c)
         {
             // The data grows along with the bit size, so that the check of size against count
             // passes and the one on width is reached.
             c.m_Triangles.m_BitSize = 17;
             c.m_Triangles.m_Data.resize(c.m_Triangles.m_Data.size() * 17);
         }},
        {"its skin weights disagree",
         [](CompressedMesh& c)
         {
             // Zero-bit items again, here in the weights, where the count has to be checked
             // against the vertices and not against the bytes.
             c.m_Weights.m_NumItems = 1u << 30;
             c.m_Weights.m_BitSize = 0;
         }},
    };
    for (const Case& c : cases)
    {
        Mesh& source = Spread(4, 1.0f);
        // Two equal bones per vertex give the weight and bone index cases something to damage.
        std::vector<BoneInfluence> weights(4, BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}});
        source.SetBoneWeights(weights.data(), 4);
        CompressedMesh packed;
        // Packed and unpacked directly, without the content format, so that the damage falls
        // between the two calls. Every case starts from a fresh source and record.
        PackCompressedMesh(packed, source, 2);
        c.damage(packed);
        Mesh& target = NewMesh();
        EXPECT_FALSE(UnpackCompressedMesh(packed, target)) << c.what;
        EXPECT_TRUE(m_Log.Saw("A compressed mesh is refused: " + std::string(c.what))) << c.what;
        m_Log.Clear();
        EXPECT_EQ(target.GetVertexCount(), 0u);
        EXPECT_EQ(target.GetIndexCount(), 0u);
    }
}

TEST_F(MeshCompressionTests, FromAResourceImageTheBulkArraysReferInPlaceAndTheOthersKeepTheirContent)
{
    Mesh& source = Spread(4, 2.0f);
    std::vector<BoneInfluence> skin(4);
    // Weights 0.25, 0.5, 0.75 and 1, so vertex 3 can be recognised by its 1.0 after reading. The
    // other arrays below carry similar marks, such as the y of each shape vertex being its index.
    for (int i = 0; i < 4; ++i)
        skin[size_t(i)].weight[0] = 0.25f * float(i + 1);
    ASSERT_TRUE(source.SetBoneWeights(skin.data(), 4));
    Matrix4x4f bind;
    bind.SetTranslate(Vector3f(1, 2, 3));
    source.SetBindposes(&bind, 1);
    const uint32_t hash = 0xC0FFEEu;
    source.SetBoneNameHashes(&hash, 1);
    BlendShapeData& shapes = source.m_Shapes;
    for (uint32_t i = 0; i < 4; ++i)
    {
        BlendShapeVertex v;
        v.vertex = Vector3f(0, float(i), 0);
        v.index = i;
        shapes.vertices.push_back(v);
    }
    MeshBlendShape shape;
    shape.vertexCount = 4;
    shapes.shapes.push_back(shape);
    MeshBlendShapeChannel channel;
    channel.name = "smile";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    // Two outputs result: `bytes` receives the stream with counts and offsets, and write.image the
    // contents of the arrays named in kImageFields.
    ImageWriteTransfer write(kReadWriteFromSerializedFile);
    write.GetWriter().Begin(sink);
    source.Transfer(write);
    ASSERT_TRUE(write.GetWriter().End());
    TempFolder temp;
    const std::string path = temp / "mesh.res";
    ASSERT_TRUE(WriteWholeFile(write.image.data(), write.image.size(), path));
    // Has to stay alive while the copy's arrays are looked at, because they will refer to its
    // memory.
    ResourceImage image(path, false);

    // What the copy held before: one submesh of one triangle.
    Mesh& copy = NewMesh();
    const uint32_t one[3] = {0, 1, 2};
    Vector3f three[3];
    copy.SetVertices(three, 3);
    // Three indices, where the source has six: the count at the end then tells a kept index buffer
    // from one that was read.
    ASSERT_TRUE(copy.SetTriangles(one, 3, 0, kMeshTopologyTriangles, 0));
    MemoryCacheReader from(bytes);
    ImageReadTransfer read(image);
    // GetReader of the derived type, so the image is already set when the first field is read.
    read.GetReader().Begin(from, 0, from.GetLength());
    copy.Transfer(read);
    // Named through the base, because the derived GetReader would set the image again.
    read.BinaryReadTransfer::GetReader().SetActiveResourceImage(nullptr);
    EXPECT_FALSE(read.BinaryReadTransfer::GetReader().IsOutOfBounds());
    // The whole stream must be consumed, including the count and offset of arrays that are not
    // taken from the image; otherwise later fields would be read from the wrong place.
    EXPECT_EQ(read.BinaryReadTransfer::GetReader().End(), bytes.size());
    EXPECT_EQ(m_Log.Text(), "");

    // Leaving the image after each field, the fields after them read from the stream.
    EXPECT_EQ(copy.GetVertexCount(), 4u);
    std::vector<Vector3f> a(4), b(4);
    source.CopyVertices(a.data());
    copy.CopyVertices(b.data());
    EXPECT_EQ(a, b);
    // In place means both that the array does not own its memory and that its start lies inside
    // the image.
    auto inImage = [&](const auto& array)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(array.data());
        return !array.owns_data() && p >= image.GetData() && p < image.GetData() + image.GetSize();
    };
    EXPECT_TRUE(inImage(copy.m_Skin));
    EXPECT_TRUE(inImage(copy.m_BindPose));
    EXPECT_TRUE(inImage(copy.m_BoneNameHashes));
    EXPECT_TRUE(inImage(copy.m_Shapes.vertices));
    EXPECT_TRUE(inImage(copy.m_Shapes.shapes));
    EXPECT_TRUE(inImage(copy.m_Shapes.fullWeights));
    ASSERT_EQ(copy.m_Skin.size(), 4u);
    EXPECT_EQ(copy.m_Skin[3].weight[0], 1.0f);
    ASSERT_EQ(copy.m_BindPose.size(), 1u);
    // Row 1, column 3 is the y of the translation set above.
    EXPECT_EQ(copy.m_BindPose[0].Get(1, 3), 2.0f);
    ASSERT_EQ(copy.m_BoneNameHashes.size(), 1u);
    EXPECT_EQ(copy.m_BoneNameHashes[0], hash);
    ASSERT_EQ(copy.m_Shapes.vertices.size(), 4u);
    EXPECT_EQ(copy.m_Shapes.vertices[2].vertex.y, 2.0f);
    EXPECT_EQ(copy.m_Shapes.fullWeights.size(), 1u);
    // The submeshes, the index buffer and the channels keep what they held.
    EXPECT_EQ(copy.GetSubMeshCount(), 1);
    EXPECT_EQ(copy.GetIndexCount(), 3u);
    // The source has the channel "smile", so an empty array shows that the copy's own content
    // stayed.
    EXPECT_TRUE(copy.m_Shapes.channels.empty());
}
