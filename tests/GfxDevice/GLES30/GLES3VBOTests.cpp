// Mesh and scratch geometry of OpenGL ES 3.0 on a 3.0 context: every stream mode and topology,
// the vertex array cache, slot rotation of mapped streams, and chunks in client memory and in
// pool buffers, checked on the pixels.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "GfxDevice/MeshTestSupport.h"
#include "Runtime/GfxDevice/GLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES30/GLES3VBO.h"

namespace
{
// Draws meshes and scratch chunks over the left half of the target and judges them by pixels, with
// draw statistics, slot numbers, pool counts or GL attribute state where pixels cannot tell. Mesh
// tests mostly go through Make, which uploads into m_VBO; chunk tests acquire, fill, commit and
// draw on a local DynamicGLES3VBO. State outside the fixture is shared: the pool from
// GetDataBufferPoolGLES30, whose frames some tests advance by hand, and the capability flag that
// selects mapping. The target has to be black before a checked draw, or pixels of an earlier one
// could pass.
class GLES3VBOTest : public GLES20DeviceTest
{
  protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version || std::string(version).find("OpenGL ES 3") == std::string::npos)
            GTEST_SKIP() << "needs an OpenGL ES 3.0 context";
        ClearTo(0, 0, 0, 1);
        ResetVertexArraysGLES3();
    }

    void TearDown() override
    {
        // The buffer was built on *m_Device, so it goes before the base class tears down. Deleting
        // it here also covers tests that an ASSERT ended early.
        delete m_VBO;
        m_VBO = nullptr;
        ResetVertexArraysGLES3();
        GLES20DeviceTest::TearDown();
    }

    // Replaces the fixture's mesh, so a pointer from an earlier call dangles. The index data only
    // borrows the vector's storage, which for a braced list at the call ends with the call.
    GLES3VBO* Make(int mode, const std::vector<MeshVertex>& vertices, const std::vector<uint16_t>& indices)
    {
        delete m_VBO;
        m_VBO = new GLES3VBO(*m_Device);
        m_VBO->SetStreamMode(0, mode);
        m_VBO->SetVertexData(MeshData(vertices));
        IndexBufferData data;
        data.indices = indices.data();
        data.count = int(indices.size());
        m_VBO->SetIndexData(data);
        return m_VBO;
    }

    // The point at x 24 must keep the clear colour, so a draw that spills over the whole target
    // fails as surely as one that paints nothing.
    void ExpectLeftHalf(uint32_t color)
    {
        EXPECT_EQ(Pixel(4, 16), color);
        EXPECT_EQ(Pixel(12, 28), color);
        EXPECT_EQ(Pixel(24, 16), RGBA(0, 0, 0, 255));
    }

    GLES3VBO* m_VBO = nullptr;
};

TEST_F(GLES3VBOTest, EveryStreamModeAndTopologyDrawsTheMesh)
{
    struct Case
    {
        int topology;
        std::vector<uint16_t> indices;
    };
    // Each case describes the same two triangles. The strip 1, 2, 0, 3 gives 1-2-0 and then, with
    // the order swapped for every second triangle, 0-2-3, which matches the winding of the list.
    const Case cases[] = {{kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}},
                          {kPrimitiveQuads, {0, 1, 2, 3}},
                          {kPrimitiveTriangleStripDeprecated, {1, 2, 0, 3}}};
    for (int mode : {kStreamModeStatic, kStreamModeWritable, kStreamModeDynamic})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " topology " << c.topology);
            ClearTo(0, 0, 0, 1);
            GLES3VBO* vbo = Make(mode, LeftHalf(RGBA(255, 0, 0, 255)), c.indices);
            m_Device->ResetFrameStats();
            vbo->Draw(PositionAndColor(), 0, uint32_t(c.indices.size()), c.topology, 0, 4);
            ExpectLeftHalf(RGBA(255, 0, 0, 255));
            EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().triangles, 2);
            // The first draw left the same picture and the same count, so both are wiped before
            // the path that takes indices from the caller is tried.
            ClearTo(0, 0, 0, 1);
            m_Device->ResetFrameStats();
            vbo->DrawWithIndices(PositionAndColor(), c.indices.data(), int(c.indices.size()), c.topology, 0,
                                 4, 4);
            ExpectLeftHalf(RGBA(255, 0, 0, 255));
            EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().triangles, 2);
        }
}

TEST_F(GLES3VBOTest, TheNinthCombinationDrawsWithoutAVertexArray)
{
    GLES3VBO* vbo = Make(kStreamModeStatic, LeftHalf(RGBA(0, 255, 0, 255)), {0, 1, 2, 0, 2, 3});
    for (int i = 0; i < 9; ++i)
    {
        // Pass i binds i extra texture coordinates, so the nine passes, with 0 to 8 of them, are
        // nine different combinations.
        ChannelAssigns assigns = PositionAndColor();
        // Different assigns each time: unused texture coordinates fed from position.
        for (int t = 0; t < i; ++t)
            assigns.Bind(kShaderChannelVertex, VertexComponent(kVertexCompTexCoord0 + t));
        ClearTo(0, 0, 0, 1);
        vbo->Draw(assigns, 0, 6, kPrimitiveTriangles, 0, 4);
        ExpectLeftHalf(RGBA(0, 255, 0, 255));
    }
    EXPECT_EQ(vbo->GetCachedVertexArrayCount(), 8);
    // New vertex data empties the cache. The blue draw that follows would come out green if an
    // array still led to the old data.
    vbo->SetVertexData(MeshData(LeftHalf(RGBA(0, 0, 255, 255))));
    EXPECT_EQ(vbo->GetCachedVertexArrayCount(), 0);
    ClearTo(0, 0, 0, 1);
    vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectLeftHalf(RGBA(0, 0, 255, 255));
}

TEST_F(GLES3VBOTest, GeneratedCoordinatesReadTheirSourceChannelInItsOwnFormat)
{
    // A compressed mesh: position as three floats, the normal as four half floats.
    struct PackedVertex
    {
        // Three floats take 12 bytes, which is the normal's offset below, and four half floats add
        // 8, for a stride of 20.
        float position[3];
        uint16_t normal[4];
    };
    // All zeros, so the triangles have no area: this test reads attribute state, not pixels.
    const std::vector<PackedVertex> vertices(4);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat16, 4};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
    data.streams[0].stride = sizeof(PackedVertex);
    data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
    data.bufferSize = int(vertices.size() * sizeof(PackedVertex));
    data.vertexCount = 4;
    delete m_VBO;
    m_VBO = new GLES3VBO(*m_Device);
    m_VBO->SetVertexData(data);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    IndexBufferData index;
    index.indices = indices;
    index.count = 6;
    m_VBO->SetIndexData(index);
    ChannelAssigns assigns;
    assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
    assigns.Bind(kShaderChannelNormal, kVertexCompNormal);
    m_Device->SetTexture(kShaderFragment, 0, 0, TextureID(), kTexDim2D, 0.0f);
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenCubeNormal, true, Matrix4x4f());
    // The draw takes the generated path only if the device asks for normals here; otherwise
    // attribute 3 would say nothing about it.
    ASSERT_TRUE(m_Device->IsNormalRequiredForTexGen(0));
    m_VBO->Draw(assigns, 0, 6, kPrimitiveTriangles, 0, 4); // texture generation draws without a VAO
    // Queries the vertex array bound now. That works after the draw because the attributes were
    // set on the default one and are left there.
    auto attribute = [](GLuint location, GLenum what) {
        GLint value = 0;
        glGetVertexAttribiv(location, what, &value);
        return value;
    };
    EXPECT_EQ(attribute(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
    EXPECT_EQ(attribute(3, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_HALF_FLOAT) << "read as the normal is stored";
    EXPECT_EQ(attribute(3, GL_VERTEX_ATTRIB_ARRAY_SIZE), 4);
    // Equal bindings show that location 3 reads the mesh's own buffer and no converted copy.
    EXPECT_EQ(attribute(3, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING), attribute(2, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING));
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenNone, true, Matrix4x4f());
}

TEST_F(GLES3VBOTest, ASkinningBufferSwappedIntoADrawnSlotIsWhatTheNextDrawReads)
{
    // Drawn once before its first skinning (a VAO cached for slot 0), then skinned into a new
    // transform-feedback buffer in the same slot.
    GLES3VBO* vbo = Make(kStreamModeStatic, LeftHalf(RGBA(255, 0, 0, 255)), {0, 1, 2, 0, 2, 3});
    vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    ASSERT_EQ(vbo->GetCachedVertexArrayCount(), 1);
    // Lets the red draw fall out of use, so the skinning target takes over slot 0 instead of
    // moving to another slot. The cached vertex array is for slot 0, and only this reuse can
    // expose a stale one.
    for (int frame = 0; frame < 3; ++frame)
        GetDataBufferPoolGLES30().AdvanceFrame();
    const GLuint skinned = vbo->GetSkinningTargetBuffer();
    ASSERT_EQ(vbo->GetCurrentSlot(0), 0);
    const std::vector<MeshVertex> blue = LeftHalf(RGBA(0, 0, 255, 255));
    glBindBuffer(GL_ARRAY_BUFFER, skinned);
    // Fills the buffer directly in place of a transform feedback pass. Red pixels below would mean
    // the cached vertex array still points at the buffer that was swapped out.
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(blue.size() * sizeof(MeshVertex)), blue.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ClearTo(0, 0, 0, 1);
    vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectLeftHalf(RGBA(0, 0, 255, 255));
}

TEST_F(GLES3VBOTest, MappingAStreamInUseRotatesItsSlot)
{
    for (bool mapped : {false, true})
    {
        SCOPED_TRACE(mapped);
        GetGraphicsCaps().gles.useMappedUniformBuffers = mapped;
        GLES3VBO* vbo = Make(kStreamModeDynamic, LeftHalf(RGBA(255, 0, 0, 255)), {0, 1, 2, 0, 2, 3});
        vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4); // in use this frame
        VertexStreamMapping mapping;
        // Slot 0 was drawn this frame, so writing into it could disturb that draw; the mapping
        // moves to slot 1 instead.
        ASSERT_TRUE(vbo->MapStream(mapping, 0));
        const std::vector<MeshVertex> blue = LeftHalf(RGBA(0, 0, 255, 255));
        std::memcpy(mapping.data, blue.data(), blue.size() * sizeof(MeshVertex));
        vbo->UnmapStream(0);
        EXPECT_EQ(vbo->GetCurrentSlot(0), 1);
        ClearTo(0, 0, 0, 1);
        vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
        ExpectLeftHalf(RGBA(0, 0, 255, 255));
        GetDataBufferPoolGLES30().AdvanceFrame();
        GetDataBufferPoolGLES30().AdvanceFrame();
        ASSERT_TRUE(vbo->MapStream(mapping, 0));
        std::memcpy(mapping.data, blue.data(), blue.size() * sizeof(MeshVertex));
        vbo->UnmapStream(0);
        EXPECT_EQ(vbo->GetCurrentSlot(0), 1) << "two frames later the slot is reused";
    }
}

TEST_F(GLES3VBOTest, ChunksStayInClientMemoryUnderAKilobyteAndGoToPoolBuffersAbove)
{
    GetGraphicsCaps().gles.useMappedUniformBuffers = true;
    DynamicGLES3VBO dynamic(*m_Device);
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    const std::vector<MeshVertex> quad = LeftHalf(RGBA(255, 255, 0, 255));
    for (uint32_t maxVertices : {60u, 61u}) // 960 bytes, and 976 aligned to 1024
    {
        SCOPED_TRACE(maxVertices);
        for (int mode : {kDrawQuads, kDrawIndexedTriangles})
        {
            void* vertices = nullptr;
            void* indices = nullptr;
            ASSERT_TRUE(dynamic.AcquireChunk(channels, maxVertices, 6, mode, &vertices, &indices));
            EXPECT_EQ(dynamic.UsesVertexBuffer(), maxVertices == 61u);
            std::memcpy(vertices, quad.data(), 4 * sizeof(MeshVertex));
            const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
            std::memcpy(indices, triangles, sizeof(triangles));
            // Quads commit no indices: the six copied above go unused and the draw supplies its
            // own pattern.
            dynamic.CommitChunk(4, mode == kDrawQuads ? 0 : 6);
            ClearTo(0, 0, 0, 1);
            dynamic.DrawChunk(PositionAndColor());
            ExpectLeftHalf(RGBA(255, 255, 0, 255));
        }
    }
}

TEST_F(GLES3VBOTest, QuadChunksTakeTheirIndexPatternFromTheStaticVertexBuffers)
{
    // A buffer waiting in the static vertex list is the one a one-quad chunk's pattern takes.
    DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
    pool.AdvanceFrame(); // a buffer made this frame or the last counts as in use
    pool.AdvanceFrame();
    // 12 bytes are six 16-bit indices, exactly one quad's pattern.
    pool.ReleaseBuffer(pool.AcquireBuffer(12, kStaticVertex));
    ASSERT_GT(pool.GetFreeCount(kStaticVertex), 0u);
    const size_t staticVertex = pool.GetFreeCount(kStaticVertex), staticIndex = pool.GetFreeCount(kStaticIndex);
    DynamicGLES3VBO dynamic(*m_Device);
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    void* vertices = nullptr;
    void* indices = nullptr;
    // Four vertices are 64 bytes and stay in client memory, so the index pattern is the one thing
    // here that can take a pool buffer.
    ASSERT_TRUE(dynamic.AcquireChunk(channels, 4, 0, kDrawQuads, &vertices, &indices));
    const std::vector<MeshVertex> quad = LeftHalf(RGBA(0, 255, 255, 255));
    std::memcpy(vertices, quad.data(), 4 * sizeof(MeshVertex));
    dynamic.CommitChunk(4, 0);
    dynamic.DrawChunk(PositionAndColor());
    ExpectLeftHalf(RGBA(0, 255, 255, 255));
    EXPECT_EQ(pool.GetFreeCount(kStaticVertex), staticVertex - 1);
    EXPECT_EQ(pool.GetFreeCount(kStaticIndex), staticIndex);
}

TEST_F(GLES3VBOTest, ChunksAreNotBoundBySixteenBitIndices)
{
    // More vertices than 16-bit indices reach, or more indices than that many quads need: the
    // chunk is taken and drawn, in client memory or through a mapped pool buffer. The geometry
    // that shows is where each mode reaches it; everything else is degenerate.
    struct Case
    {
        int mode;
        uint32_t vertices;
        uint32_t indices;
    };
    // 16-bit indices reach 65536 vertices, which is 16384 quads or 98304 indices. 70000 vertices
    // and 399996 indices lie past those figures.
    const Case cases[] = {
        {kDrawTriangleStrip, 70000, 0}, {kDrawQuads, 70000, 0}, {kDrawIndexedTriangles, 4, 399996}};
    const std::vector<MeshVertex> half = LeftHalf(RGBA(255, 0, 255, 255));
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    for (bool mapped : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " mapped " << mapped);
            GetGraphicsCaps().gles.useMappedUniformBuffers = mapped;
            DynamicGLES3VBO dynamic(*m_Device);
            void* vertices = nullptr;
            void* indices = nullptr;
            EXPECT_FALSE(dynamic.AcquireChunk(channels, 0xFFFFFFFFu, 0, c.mode, &vertices, &indices))
                << "a size past 32 bits is refused, never wrapped to a short block";
            // These indices come to 0xFFFFFFFE bytes, which still fits 32 bits, but rounding up to
            // a multiple of 1024 would not.
            EXPECT_FALSE(dynamic.AcquireChunk(channels, 4, 0x7FFFFFFFu, c.mode, &vertices, &indices));
            ASSERT_TRUE(dynamic.AcquireChunk(channels, c.vertices, c.indices, c.mode, &vertices, &indices));
            EXPECT_EQ(dynamic.UsesVertexBuffer(), mapped && c.vertices * sizeof(MeshVertex) >= 1024);
            MeshVertex* out = static_cast<MeshVertex*>(vertices);
            // Copies of one corner give triangles without area, so only the corners written next
            // can show.
            for (uint32_t i = 0; i < c.vertices; ++i)
                out[i] = half[1];
            if (c.mode == kDrawTriangleStrip)
            {
                // The strip's real corners are the last four, from vertex 69996, so the picture
                // appears only if the draw reaches the end. That number is even, which keeps the
                // winding of the first visible triangle unswapped.
                const MeshVertex strip[4] = {half[1], half[2], half[0], half[3]};
                std::memcpy(out + c.vertices - 4, strip, sizeof(strip));
            }
            else
                std::memcpy(out, half.data(), 4 * sizeof(MeshVertex));
            if (c.indices)
            {
                uint16_t* index = static_cast<uint16_t*>(indices);
                // Index 0 throughout gives empty triangles; the two real ones take places 399990
                // to 399995, so a draw cut short shows nothing.
                std::fill(index, index + c.indices, uint16_t(0));
                const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
                std::memcpy(index + c.indices - 6, triangles, sizeof(triangles));
            }
            dynamic.CommitChunk(c.vertices, c.indices);
            ClearTo(0, 0, 0, 1);
            dynamic.DrawChunk(PositionAndColor());
            ExpectLeftHalf(RGBA(255, 0, 255, 255));
        }
}
} // namespace
