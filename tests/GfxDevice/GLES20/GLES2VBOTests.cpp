// Mesh geometry under OpenGL ES 2.0 drawn through real Mesa: every stream mode and topology,
// mapping, context loss and the device's scratch buffer, checked on the pixels.
#include <cstring>
#include <vector>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "GfxDevice/MeshTestSupport.h"
#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/GLES20/GLES2VBO.h"

namespace
{
// Fixture for the vertex buffer tests, holding the one buffer a test is working with. The usual
// path is MakeVBO, stream modes, vertex and index upload, a clear to black, Draw and
// ExpectLeftHalf, so a fault in storage or index handling shows up as wrong pixels. Stream modes
// are set ahead of the upload because the upload is what places the data in client memory or in a
// GL buffer.
class GLES2VBOTest : public GLES20DeviceTest
{
  protected:
    // The buffer goes first, while the device that made it still exists; the base class tear-down
    // comes last. Tests that delete their buffer themselves set m_VBO to null, which keeps it from
    // being deleted twice here.
    void TearDown() override
    {
        if (m_VBO)
            m_Device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
        GLES20DeviceTest::TearDown();
    }

    // Remembers only the newest buffer. A test that makes several has to delete each one before
    // asking for the next, or tear-down will not reach the earlier ones. The cast is unchecked and
    // relies on the device under test creating GLES2VBO objects.
    GLES2VBO* MakeVBO()
    {
        m_VBO = static_cast<GLES2VBO*>(m_Device->CreateVBO());
        return m_VBO;
    }

    // Left half in `color`, right half untouched black.
    void ExpectLeftHalf(uint32_t color)
    {
        // The mesh colour is compared with a tolerance, the untouched half exactly: nothing but
        // the clear wrote there, and 0 and 255 convert without rounding.
        EXPECT_TRUE(NearColor(Pixel(4, 16), color)) << std::hex << Pixel(4, 16);
        EXPECT_TRUE(NearColor(Pixel(12, 28), color)) << std::hex << Pixel(12, 28);
        EXPECT_EQ(Pixel(24, 16), RGBA(0, 0, 0, 255));
    }

    // Null whenever there is nothing left for TearDown to delete.
    GLES2VBO* m_VBO = nullptr;
};

TEST_F(GLES2VBOTest, EveryStreamModeAndTopologyDrawsTheMesh)
{
    // One way of storing and indexing the same four vertices; primitives is the triangle count the
    // frame statistics must report.
    struct Case
    {
        int mode;
        int topology;
        std::vector<uint16_t> indices;
        int primitives;
    };
    // All rows cover the same area with two triangles. The strip 1, 2, 0, 3 gives (1, 2, 0) and
    // then (2, 0, 3), whose order GL swaps for odd triangles to (0, 2, 3), so its windings match
    // those of the triangle list.
    const Case cases[] = {
        {kStreamModeStatic, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}, 2},
        {kStreamModeWritable, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}, 2},
        {kStreamModeDynamic, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}, 2},
        {kStreamModeStatic, kPrimitiveQuads, {0, 1, 2, 3}, 2},
        {kStreamModeDynamic, kPrimitiveQuads, {0, 1, 2, 3}, 2},
        {kStreamModeStatic, kPrimitiveTriangleStripDeprecated, {1, 2, 0, 3}, 2},
    };
    // The whole table runs twice, 2 x 6 = 12 draws, since the client-memory preference changes
    // where dynamic geometry is kept.
    for (bool clientMemory : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " topology " << c.topology << " client "
                                            << clientMemory);
            // Set before the upload, because the upload is where the choice between client memory
            // and a GL buffer shows.
            GetGraphicsCaps().gles.preferClientSideIndices = clientMemory;
            ClearTo(0, 0, 0, 1);
            GLES2VBO* vbo = MakeVBO();
            vbo->SetStreamMode(0, c.mode);
            vbo->SetDynamicIndices(c.mode == kStreamModeDynamic);
            std::vector<MeshVertex> vertices = LeftHalf(RGBA(255, 0, 0, 255));
            vbo->SetVertexData(MeshData(vertices));
            IndexBufferData indices;
            indices.indices = c.indices.data();
            indices.count = int(c.indices.size());
            vbo->SetIndexData(indices);
            // Small dynamic geometry stays in client memory where the GPU family prefers it.
            EXPECT_EQ(vbo->IsVertexInBuffer(), !(clientMemory && c.mode == kStreamModeDynamic));
            // Counting starts after the upload, so the numbers below belong to this one draw.
            m_Device->ResetFrameStats();
            vbo->Draw(PositionAndColor(), 0, uint32_t(c.indices.size()), c.topology, 0, 4);
            ExpectLeftHalf(RGBA(255, 0, 0, 255));
            EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, 1);
            EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().triangles, c.primitives);
            // Deleted inside the loop and cleared at once: the next round overwrites m_VBO, and
            // after the last round TearDown must find null.
            m_Device->DeleteVBO(vbo);
            m_VBO = nullptr;
        }
}

// Quads have no GL ES 2.0 primitive and are turned into triangles, which needs the indices on the
// CPU side. This checks that the buffer keeps its own copy instead of the caller's pointer.
TEST_F(GLES2VBOTest, QuadsDrawFromTheBuffersOwnCopyOfTheIndices)
{
    GLES2VBO* vbo = MakeVBO();
    std::vector<MeshVertex> vertices = LeftHalf(RGBA(0, 255, 0, 255));
    vbo->SetVertexData(MeshData(vertices));
    {
        // On the heap so that the array can be destroyed between the upload and the draw.
        std::vector<uint16_t>* quad = new std::vector<uint16_t>{0, 1, 2, 3};
        IndexBufferData indices;
        indices.indices = quad->data();
        indices.count = 4;
        vbo->SetIndexData(indices);
        // Overwritten before the release, so that even a build without a sanitizer would notice a
        // late read: 0xBEEF is 48879, far beyond the four vertices.
        std::fill(quad->begin(), quad->end(), 0xBEEF);
        delete quad; // the sanitizer build catches any later read
    }
    // The buffer says itself that the caller's array may go; the draw that follows then proves it.
    EXPECT_FALSE(vbo->NeedsSourceIndices());
    ClearTo(0, 0, 0, 1);
    vbo->Draw(PositionAndColor(), 0, 4, kPrimitiveQuads, 0, 4);
    ExpectLeftHalf(RGBA(0, 255, 0, 255));
}

// Both draws must be turned down before they reach GL. The statistics show that nothing was drawn
// and the log shows that each was refused for its own reason.
TEST_F(GLES2VBOTest, DrawingBeyondTheIndexDataOrWithABadTopologyDrawsNothing)
{
    GLES2VBO* vbo = MakeVBO();
    std::vector<MeshVertex> vertices = LeftHalf(RGBA(0, 255, 0, 255));
    vbo->SetVertexData(MeshData(vertices));
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    IndexBufferData indices;
    indices.indices = triangles;
    indices.count = 6;
    vbo->SetIndexData(indices);
    m_Device->ResetFrameStats();
    // Starting at 6 and asking for 6 more runs past the six indices uploaded.
    vbo->Draw(PositionAndColor(), 6, 6, kPrimitiveTriangles, 0, 4);
    // The index range is valid this time, so only the topology value 9 can be the cause of the
    // refusal.
    vbo->Draw(PositionAndColor(), 0, 6, 9, 0, 4);
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, 0);
    EXPECT_TRUE(m_Log.Saw("Vertex buffer draw outside its index data"));
    EXPECT_TRUE(m_Log.Saw("Invalid topology"));
}

TEST_F(GLES2VBOTest, MappedStreamsRewriteTheVerticesInEveryMode)
{
    // A static stream lives only in its GL buffer, so mapping writes straight into that.
    for (int mode : {kStreamModeStatic, kStreamModeWritable, kStreamModeDynamic})
    {
        // Names the mode in any failure message, as the same checks run for three of them.
        SCOPED_TRACE(mode);
        GLES2VBO* vbo = MakeVBO();
        vbo->SetStreamMode(0, mode);
        std::vector<MeshVertex> vertices = LeftHalf(RGBA(255, 0, 0, 255));
        vbo->SetVertexData(MeshData(vertices));
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        IndexBufferData indices;
        indices.indices = triangles;
        indices.count = 6;
        vbo->SetIndexData(indices);
        // Mapped again frame after frame: a buffer left mapped would fail its next map.
        for (uint32_t color :
             {RGBA(0, 0, 255, 255), RGBA(0, 255, 0, 255), RGBA(255, 255, 0, 255), RGBA(255, 0, 255, 255)})
        {
            SCOPED_TRACE(testing::Message() << std::hex << color);
            // Map, write, unmap, draw is the required order. The map is an ASSERT because the copy
            // below writes through the pointer it returns.
            VertexStreamMapping mapping;
            ASSERT_TRUE(vbo->MapStream(mapping, 0));
            EXPECT_TRUE(vbo->IsStreamMapped(0));
            // Equal strides allow the four vertices to be copied as one block; a wider or narrower
            // stride would need a copy per vertex.
            ASSERT_EQ(mapping.stride, int(sizeof(MeshVertex)));
            ASSERT_EQ(mapping.vertexCount, 4);
            // Each colour differs from the one before, beginning with the red upload, so a draw
            // that still used old vertices would fail on the pixels.
            std::vector<MeshVertex> next = LeftHalf(color);
            std::memcpy(mapping.data, next.data(), next.size() * sizeof(MeshVertex));
            // Has to come before the draw: GL refuses to draw from a buffer that is still mapped.
            vbo->UnmapStream(0);
            EXPECT_FALSE(vbo->IsStreamMapped(0));
            ClearTo(0, 0, 0, 1);
            vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
            ExpectLeftHalf(color);
        }
        m_Device->DeleteVBO(vbo);
        m_VBO = nullptr;
    }
}

// Goes from client memory to a GL buffer within the life of one object, with the vertex count
// unchanged, so a size comparison alone cannot tell that the GL buffer still needs storage.
TEST_F(GLES2VBOTest, ADynamicMeshInClientMemoryMadeStaticKeepsItsVertices)
{
    // The dynamic upload stays in client memory and leaves its buffer names without storage; the
    // static upload of the same size that follows must still give the data to the GL buffer.
    GetGraphicsCaps().gles.preferClientSideIndices = true;
    GLES2VBO* vbo = MakeVBO();
    vbo->SetStreamMode(0, kStreamModeDynamic);
    // The temporary vector dies at the end of this statement, so the later draw can only read what
    // the buffer kept for itself.
    vbo->SetVertexData(MeshData(LeftHalf(RGBA(255, 0, 0, 255))));
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    IndexBufferData indices;
    indices.indices = triangles;
    indices.count = 6;
    vbo->SetIndexData(indices);
    // The rest of the test means nothing unless the vertices really started out in client memory,
    // hence an ASSERT.
    ASSERT_FALSE(vbo->IsVertexInBuffer());
    ClearTo(0, 0, 0, 1);
    vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectLeftHalf(RGBA(255, 0, 0, 255));

    // The new mode is followed by a fresh upload, which moves the vertices. The indices are not
    // sent again and must still serve the second draw.
    vbo->SetStreamMode(0, kStreamModeStatic);
    // Green instead of red tells the second upload from leftovers of the first.
    vbo->SetVertexData(MeshData(LeftHalf(RGBA(0, 255, 0, 255))));
    ASSERT_TRUE(vbo->IsVertexInBuffer());
    ClearTo(0, 0, 0, 1);
    vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectLeftHalf(RGBA(0, 255, 0, 255));
}

// Checks the layout of the CPU copy by its offsets and size alone; nothing is drawn, so no indices
// are needed.
TEST_F(GLES2VBOTest, CpuCopyPacksStreamsOnSixteenByteBoundaries)
{
    GLES2VBO* vbo = MakeVBO();
    vbo->SetStreamMode(0, kStreamModeWritable);
    vbo->SetStreamMode(1, kStreamModeWritable);
    std::vector<uint8_t> bytes(512, 7);
    VertexBufferData data;
    // Position reads three floats from stream 0 and the texture coordinate two floats from stream
    // 1, which gives the strides 12 and 8 below.
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelTexCoord0] = {1, 0, kChannelFormatFloat, 2};
    data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 12, 0};
    // The source offset 100 is deliberately not a multiple of 16. The packed offset of 96 expected
    // below shows that the copy has a layout of its own and does not inherit the source's.
    data.streams[1] = {1u << kShaderChannelTexCoord0, 100, 0, 8, 0};
    data.buffer = bytes.data();
    data.bufferSize = int(bytes.size());
    // Seven vertices make both streams end off a 16-byte boundary: 7 x 12 = 84 and 7 x 8 = 56.
    data.vertexCount = 7;
    vbo->SetVertexData(data);
    // 84 bytes of stream 0 align to 96; 96 + 56 align to 160.
    EXPECT_EQ(vbo->GetPackedStream(1).offset, 96u);
    // The end is padded too: 96 + 56 = 152 is rounded up to 160.
    EXPECT_EQ(vbo->GetDataSize(), 160);
    // Kept to compare addresses after an upload of the same size.
    const uint8_t* block = vbo->GetCopy();
    vbo->SetVertexData(data);
    EXPECT_EQ(vbo->GetCopy(), block) << "an unchanged size reuses the block";
    // Channels only in stream 1 pack it at offset 0.
    data.streams[0] = StreamInfo();
    // With stream 0 emptied it takes up no bytes, so stream 1 moves from 96 to the start of the
    // block.
    vbo->SetVertexData(data);
    EXPECT_EQ(vbo->GetPackedStream(1).offset, 0u);
}

// A writable stream keeps a CPU copy, so RecreateBuffers can refill new GL buffers without the
// owner uploading again.
TEST_F(GLES2VBOTest, ForgottenBuffersReportLossAndRecreationDrawsAgain)
{
    GLES2VBO* vbo = MakeVBO();
    vbo->SetStreamMode(0, kStreamModeWritable);
    std::vector<MeshVertex> vertices = LeftHalf(RGBA(255, 255, 0, 255));
    vbo->SetVertexData(MeshData(vertices));
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    IndexBufferData indices;
    indices.indices = triangles;
    indices.count = 6;
    vbo->SetIndexData(indices);
    EXPECT_FALSE(vbo->VertexBufferLost());
    // Read before ForgetBuffers, which drops the names without deleting them; afterwards the test
    // could no longer release them.
    const GLuint vertexName = vbo->GetVertexBufferName(0), indexName = vbo->GetIndexBufferName();
    vbo->ForgetBuffers();
    EXPECT_TRUE(vbo->VertexBufferLost());
    EXPECT_TRUE(vbo->IndexBufferLost());
    // The context survived here: the names are still ours to delete.
    glDeleteBuffers(1, &vertexName);
    glDeleteBuffers(1, &indexName);
    // No vertex or index data is passed in, so what the draw below shows must come from the kept
    // copies.
    vbo->RecreateBuffers();
    EXPECT_FALSE(vbo->VertexBufferLost());
    EXPECT_FALSE(vbo->IndexBufferLost());
    ClearTo(0, 0, 0, 1);
    vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectLeftHalf(RGBA(255, 255, 0, 255));
}

// The generated fixed-function programs write a point size only when told points are drawn, so
// every draw of a mesh or a chunk passes on its topology (quads are drawn as triangles).
TEST_F(GLES2VBOTest, ASmallDynamicMeshInClientMemorySurvivesRecreation)
{
    GetGraphicsCaps().gles.preferClientSideIndices = true;
    GLES2VBO* vbo = MakeVBO();
    vbo->SetStreamMode(0, kStreamModeDynamic);
    vbo->SetVertexData(MeshData(LeftHalf(RGBA(255, 0, 0, 255))));
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    IndexBufferData indices;
    indices.indices = triangles;
    indices.count = 6;
    vbo->SetIndexData(indices);
    ASSERT_FALSE(vbo->IsVertexInBuffer());
    // Stands in for the lost context: the names are deleted behind the buffer's back.
    auto loseNames = [&]
    {
        // Names exist for slots 0 to 2 even though the vertices never left client memory, so all
        // three go, followed by the index buffer's. glDeleteBuffers skips a name of zero.
        for (int slot = 0; slot < 3; ++slot)
        {
            const GLuint name = vbo->GetVertexBufferName(slot);
            glDeleteBuffers(1, &name);
        }
        const GLuint index = vbo->GetIndexBufferName();
        glDeleteBuffers(1, &index);
    };

    // Recreation alone keeps the client-memory vertices drawing.
    loseNames();
    // The drawn vertices do not live in a GL buffer, so losing the names costs them nothing: they
    // stay in client memory and no loss is reported.
    vbo->RecreateBuffers();
    EXPECT_FALSE(vbo->IsVertexInBuffer());
    EXPECT_FALSE(vbo->VertexBufferLost());
    ClearTo(0, 0, 0, 1);
    vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectLeftHalf(RGBA(255, 0, 0, 255));

    // Forgotten first, the copy is gone: recreation leaves the loss reported until the owner
    // uploads again.
    loseNames();
    // loseNames ran first because it asks the buffer for its names, and forgetting gives them up.
    vbo->ForgetBuffers();
    EXPECT_TRUE(vbo->VertexBufferLost());
    vbo->RecreateBuffers();
    EXPECT_TRUE(vbo->VertexBufferLost());
    // This upload ends the reported loss. Only vertices are sent; the draw below still finds its
    // indices, since the buffer's copy of those outlived ForgetBuffers.
    vbo->SetVertexData(MeshData(LeftHalf(RGBA(0, 255, 0, 255))));
    EXPECT_FALSE(vbo->VertexBufferLost());
    ClearTo(0, 0, 0, 1);
    vbo->Draw(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectLeftHalf(RGBA(0, 255, 0, 255));
}

// The device state records the topology of the last draw. Buffer draws, draws with the caller's
// indices and dynamic chunks are three separate paths, and each must set it.
TEST_F(GLES2VBOTest, DrawsPassTheirTopologyToTheFixedFunctionPrograms)
{
    GLES2VBO* vbo = MakeVBO();
    std::vector<MeshVertex> vertices = LeftHalf(RGBA(255, 0, 0, 255));
    vbo->SetVertexData(MeshData(vertices));
    // Stays alive through the loop because DrawWithIndices is handed this array directly.
    const std::vector<uint16_t> quad = {0, 1, 2, 3};
    IndexBufferData indices;
    indices.indices = quad.data();
    indices.count = 4;
    vbo->SetIndexData(indices);
    struct Case
    {
        int topology;
        int expected;
    };
    // Points appear again after quads, so the change back from triangles is covered as well.
    for (const Case& c :
         {Case{kPrimitivePoints, kPrimitivePoints}, Case{kPrimitiveLines, kPrimitiveLines},
          Case{kPrimitiveQuads, kPrimitiveTriangles}, Case{kPrimitivePoints, kPrimitivePoints},
          Case{kPrimitiveTriangleStripDeprecated, kPrimitiveTriangleStripDeprecated}})
    {
        SCOPED_TRACE(c.topology);
        // Minus one matches no expected value, so a draw that forgot to pass its topology cannot
        // succeed on what an earlier one left.
        SetPrimitiveType(*GetCurrentDeviceStateGLES(), -1);
        vbo->Draw(PositionAndColor(), 0, 4, c.topology, 0, 4);
        EXPECT_EQ(GetCurrentDeviceStateGLES()->primitiveType, c.expected);
        // Reset again so that DrawWithIndices is judged on its own and not on the value Draw just
        // stored.
        SetPrimitiveType(*GetCurrentDeviceStateGLES(), -1);
        vbo->DrawWithIndices(PositionAndColor(), quad.data(), 4, c.topology, 0, 4, 4);
        EXPECT_EQ(GetCurrentDeviceStateGLES()->primitiveType, c.expected);
    }

    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    // The chunk's vertex layout follows from this mask. It has to agree with MeshVertex, because
    // whole vertices are copied into the chunk as raw bytes.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    // Here the topology field holds a chunk render mode, a separate set of constants from the
    // primitive types it is compared with.
    for (const Case& c :
         {Case{kDrawIndexedPoints, kPrimitivePoints}, Case{kDrawIndexedLines, kPrimitiveLines},
          Case{kDrawIndexedTriangleStrip, kPrimitiveTriangleStripDeprecated},
          Case{kDrawTriangleStrip, kPrimitiveTriangleStripDeprecated}, Case{kDrawQuads, kPrimitiveTriangles},
          Case{kDrawIndexedTriangles, kPrimitiveTriangles}})
    {
        SCOPED_TRACE(c.topology);
        // These two modes draw their vertices in order, so they request and commit zero indices.
        const bool indexed = c.topology != kDrawTriangleStrip && c.topology != kDrawQuads;
        void* chunkVertices = nullptr;
        void* chunkIndices = nullptr;
        ASSERT_TRUE(
            dynamic.AcquireChunk(channels, 4, indexed ? 4 : 0, c.topology, &chunkVertices, &chunkIndices));
        std::memcpy(chunkVertices, vertices.data(), 4 * sizeof(MeshVertex));
        if (indexed)
            std::memcpy(chunkIndices, quad.data(), 8);
        // A chunk is acquired, filled, committed with the counts really written, and then drawn.
        dynamic.CommitChunk(4, indexed ? 4 : 0);
        SetPrimitiveType(*GetCurrentDeviceStateGLES(), -1);
        dynamic.DrawChunk(PositionAndColor());
        EXPECT_EQ(GetCurrentDeviceStateGLES()->primitiveType, c.expected);
    }
}

// Pixels and triangle count are checked for each render mode, then two chunks that must not
// produce a draw call.
TEST_F(GLES2VBOTest, DynamicChunksDrawInEveryRenderMode)
{
    struct Case
    {
        int mode;
        std::vector<MeshVertex> vertices;
        std::vector<uint16_t> indices;
        int primitives;
    };
    const uint32_t magenta = RGBA(255, 0, 255, 255);
    // The plain strip has no indices, so its vertices are stored in the order 1, 2, 0, 3 that the
    // indexed strip reaches through its indices.
    const Case cases[] = {
        {kDrawIndexedTriangles, LeftHalf(magenta), {0, 1, 2, 0, 2, 3}, 2},
        {kDrawQuads, LeftHalf(magenta), {}, 2},
        {kDrawTriangleStrip, {LeftHalf(magenta)[1], LeftHalf(magenta)[2], LeftHalf(magenta)[0], LeftHalf(magenta)[3]}, {}, 2},
        {kDrawIndexedTriangleStrip, LeftHalf(magenta), {1, 2, 0, 3}, 2},
        {kDrawIndexedBatchedQuads, LeftHalf(magenta), {0, 1, 2, 0, 2, 3}, 2},
    };
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ClearTo(0, 0, 0, 1);
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.AcquireChunk(channels, 4, uint32_t(c.indices.size()), c.mode, &vertices, &indices));
        std::memcpy(vertices, c.vertices.data(), 4 * sizeof(MeshVertex));
        if (!c.indices.empty())
        {
            // Only checked when indices were requested; the modes without them make no promise
            // about this pointer.
            ASSERT_NE(indices, nullptr);
            std::memcpy(indices, c.indices.data(), c.indices.size() * 2);
        }
        dynamic.CommitChunk(4, uint32_t(c.indices.size()));
        m_Device->ResetFrameStats();
        dynamic.DrawChunk(PositionAndColor());
        ExpectLeftHalf(magenta);
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().triangles, c.primitives);
    }
    // An empty chunk, or an indexed one without indices, draws nothing.
    void* vertices = nullptr;
    void* indices = nullptr;
    m_Device->ResetFrameStats();
    // What is committed decides, not what was acquired: here there is room for six indices, yet
    // nothing is committed. The second chunk commits four vertices but no indices, which an
    // indexed mode cannot draw.
    ASSERT_TRUE(dynamic.AcquireChunk(channels, 0, 6, kDrawIndexedTriangles, &vertices, &indices));
    dynamic.CommitChunk(0, 0);
    dynamic.DrawChunk(PositionAndColor());
    ASSERT_TRUE(dynamic.AcquireChunk(channels, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
    dynamic.CommitChunk(4, 0);
    dynamic.DrawChunk(PositionAndColor());
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, 0);
}

TEST_F(GLES2VBOTest, StripChunksAreNotBoundBySixteenBitIndices)
{
    // A strip draws its vertices in order, so more than 16-bit indices could address is fine:
    // degenerate triangles first, the left half last.
    const uint32_t magenta = RGBA(255, 0, 255, 255);
    // More than the 65536 vertices a 16-bit index can tell apart.
    const uint32_t count = 70000;
    const std::vector<MeshVertex> half = LeftHalf(magenta);
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    DynamicVBO& dynamic = m_Device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    EXPECT_FALSE(dynamic.AcquireChunk(channels, 0xFFFFFFFFu, 0, kDrawTriangleStrip, &vertices, &indices))
        << "a size past 32 bits is refused, never wrapped to a short block";
    ASSERT_TRUE(dynamic.AcquireChunk(channels, count, 0, kDrawTriangleStrip, &vertices, &indices));
    MeshVertex* out = static_cast<MeshVertex*>(vertices);
    // Fills slots 0 to 69995 with the strip's own first vertex. The triangles leading into the
    // strip then repeat a corner and have no area, and the even number of fillers keeps the
    // strip's winding unchanged.
    for (uint32_t i = 0; i + 4 < count; ++i)
        out[i] = half[1];
    const MeshVertex strip[4] = {half[1], half[2], half[0], half[3]};
    // The visible strip takes the last four slots, 69996 to 69999, so it appears only if the draw
    // reaches the very end.
    std::memcpy(out + count - 4, strip, sizeof(strip));
    dynamic.CommitChunk(count, 0);
    ClearTo(0, 0, 0, 1);
    dynamic.DrawChunk(PositionAndColor());
    ExpectLeftHalf(magenta);
}

// Plain index arithmetic, so no device fixture is needed.
TEST(VertexLayoutHelpers, QuadExpansionAndPatternFollowTheirWindings)
{
    const uint16_t quads[8] = {10, 11, 12, 13, 20, 21, 22, 23};
    uint16_t out[12] = {};
    // The capacity is in bytes and the result in quads: 24 bytes hold twelve 16-bit indices, which
    // is two quads of six.
    EXPECT_EQ(ExpandQuadIndices(out, sizeof(out), quads, 2), 2);
    // Corners a, b, c, d become a, b, c and a, c, d.
    const uint16_t expanded[12] = {10, 11, 12, 10, 12, 13, 20, 21, 22, 20, 22, 23};
    EXPECT_EQ(std::memcmp(out, expanded, sizeof(out)), 0);
    // One quad needs 6 x 2 = 12 bytes, so 11 is the largest capacity that must be refused.
    EXPECT_EQ(ExpandQuadIndices(out, 11, quads, 2), 0) << "room for less than one quad writes nothing";
    uint16_t pattern[12];
    FillQuadPattern(pattern, 2);
    // The same two triangles per quad as the expansion, each rotated to end on the quad's first
    // corner: (1, 2, 0) is (0, 1, 2) turned, so the winding is equal. The second quad adds 4 to
    // each index.
    const uint16_t expectedPattern[12] = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    EXPECT_EQ(std::memcmp(pattern, expectedPattern, sizeof(pattern)), 0);
}
} // namespace
