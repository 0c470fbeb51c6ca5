// What the base device does for every device: the projection flip, batching, immediate shapes,
// frame statistics, texture IDs and the global device. Run on the GLES 2.0 device, whose
// immediate vertices and dynamic buffer a recording subclass watches.
#include <cmath>

#include "GfxDevice/GLES20/GLES20TestFixture.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/GfxDevice/GLES/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"

namespace
{
// Stands in for a real vertex buffer: it keeps the indices and vertex range of the last indexed
// draw and counts ForgetBuffers calls. The other overrides do nothing.
struct RecordingVBO : VBO
{
    void DrawWithIndices(const ChannelAssigns&, const uint16_t* indices, int indexCount, int topology,
                         int firstVertex, int vertexEnd, int vertexCount) override
    {
        // Copied, because the pointer belongs to the caller and the tests look at the indices
        // after the call.
        drawnIndices.assign(indices, indices + indexCount);
        drawnRange[0] = firstVertex;
        drawnRange[1] = vertexEnd;
    }
    void ForgetBuffers() override { forgotten++; }
    void RecreateBuffers() override {}
    bool MapStream(VertexStreamMapping&, int) override { return false; }
    void UnmapStream(int) override {}
    void SetVertexData(const VertexBufferData&) override {}
    void SetIndexData(const IndexBufferData&) override {}
    void Draw(const ChannelAssigns&, uint32_t, uint32_t, int, uint32_t, uint32_t) override {}
    bool VertexBufferLost() const override { return false; }
    int GetAllocatedSize() const override { return 0; }
    std::vector<uint16_t> drawnIndices;
    int drawnRange[2] = {0, 0};
    int forgotten = 0;
};

// Hands out plain memory in place of a GL chunk, so a test can read what the batching code wrote.
struct RecordingDynamicVBO : DynamicVBO
{
    bool AcquireChunk(uint32_t, uint32_t maxVertices, uint32_t maxIndices, int renderMode, void** outVertices,
                      void** outIndices) override
    {
        // The stride argument is ignored and 64 bytes are reserved per vertex, so this works for
        // strides up to 64.
        vertices.assign(size_t(maxVertices) * 64, 0);
        indices.assign(maxIndices, 0);
        mode = renderMode;
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    // AcquireChunk sized the array for the maximum; cutting it to the committed count lets a test
    // compare the whole vector.
    void CommitChunk(uint32_t vertexCount, uint32_t indexCount) override { indices.resize(indexCount); }
    void DrawChunk(const ChannelAssigns&) override { drawn = true; }
    void RecreateBuffers() override {}
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    int mode = -1;
    bool drawn = false;
};

// The real 2.0 device with two taps: immediate vertices are noted on their way through, and
// dynamic batches go to the recording buffer. It also makes the VBO list functions public for the
// tests.
class RecordingDevice : public GfxDeviceGLES20
{
  public:
    void ImmediateVertex(float x, float y, float z) override
    {
        vertices.push_back(Vector3f(x, y, z));
        // Passed on after recording, so shapes are still drawn and can be checked by pixel.
        GfxDeviceGLES20::ImmediateVertex(x, y, z);
    }
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    using GfxDevice::LinkVBO;
    using GfxDevice::UnlinkVBO;
    std::vector<Vector3f> vertices;
    RecordingDynamicVBO dynamic;
};

class GfxDeviceBaseTest : public GLES20DeviceTest
{
  protected:
    GfxDeviceGLES20* MakeDevice() override
    {
        // The capability record is filled before the device is constructed.
        InitGLES20Caps(GetGraphicsCaps());
        return new RecordingDevice();
    }
    // The cast holds because MakeDevice above creates a RecordingDevice.
    RecordingDevice& Device() { return static_cast<RecordingDevice&>(*m_Device); }
};
} // namespace

// Asking for the flip twice must not undo it: 2 becomes -2 and stays -2. Turning it off restores
// the sign.
TEST_F(GfxDeviceBaseTest, ProjectionFlipNegatesTheSecondRowOnce)
{
    Matrix4x4f projection;
    // Matrices are stored by column, so elements 5 and 13 both lie in the second row, the one that
    // scales and moves y.
    projection[5] = 2.0f;
    projection[13] = 3.0f;
    BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    values.SetMatrixParam(kShaderMatProj, projection);
    // The qualified name calls the base version even if a derived device overrides the function.
    Device().GfxDevice::SetInvertProjectionMatrix(true);
    Device().GfxDevice::SetInvertProjectionMatrix(true);
    EXPECT_EQ(values.GetMatrixParam(kShaderMatProj)[5], -2.0f);
    EXPECT_EQ(values.GetMatrixParam(kShaderMatProj)[13], -3.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecProjectionParams).x, -1.0f);
    Device().GfxDevice::SetInvertProjectionMatrix(false);
    EXPECT_EQ(values.GetMatrixParam(kShaderMatProj)[5], 2.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecProjectionParams).x, 1.0f);
}

// Covers three things in turn: the draw and the counters for one mesh, the stitching of strips,
// and the behaviour at full capacity.
TEST_F(GfxDeviceBaseTest, StaticBatchOfOneMeshCountsItsTriangles)
{
    RecordingVBO vbo;
    std::vector<uint16_t> indices(40);
    // Each index equals its position, so the first drawn index tells where copying began.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i);
    m_Device->ResetFrameStats();
    m_Device->BeginStaticBatching(ChannelAssigns(), kPrimitiveTriangles);
    // 36 indices from byte 8 on: the first four indices are skipped.
    EXPECT_EQ(m_Device->StaticBatchMesh(10, 24, indices.data(), 8, 36), 1);
    m_Device->EndStaticBatching(vbo, Matrix4x4f(), kNoScaleTransform, 1);
    ASSERT_EQ(vbo.drawnIndices.size(), 36u);
    // The offset is in bytes and an index has two: byte 8 is index 4.
    EXPECT_EQ(vbo.drawnIndices[0], 4);
    EXPECT_EQ(vbo.drawnRange[0], 10);
    // The end is exclusive: first vertex 10 plus 24 vertices gives 34.
    EXPECT_EQ(vbo.drawnRange[1], 34);
    const GfxDeviceStats::DrawStats& stats = m_Device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.batchedCalls, 1);
    EXPECT_EQ(stats.batchedDrawCalls, 1);
    // A triangle list of 36 indices holds 12 triangles.
    EXPECT_EQ(stats.batchedTriangles, 12);
    EXPECT_EQ(stats.batchedVertices, 24);
    EXPECT_EQ(GetStaticBatchIndexCapacity(), 49152);

    // Strips are stitched with degenerate triangles that keep the second strip's winding.
    const uint16_t strip[4] = {0, 1, 2, 3};
    m_Device->BeginStaticBatching(ChannelAssigns(), kPrimitiveTriangleStripDeprecated);
    m_Device->StaticBatchMesh(0, 4, strip, 0, 3);
    m_Device->StaticBatchMesh(0, 4, strip, 2, 3);
    m_Device->EndStaticBatching(vbo, Matrix4x4f(), kNoScaleTransform, 1);
    // The first strip is 0 1 2, and the second starts at byte 2, so it is 1 2 3. Between them come
    // the last index 2, the next first index 1, and one more 1 because the first strip has an odd
    // length. The second strip then starts at the even position 6, which keeps its winding.
    const std::vector<uint16_t> stitched = {0, 1, 2, 2, 1, 1, 1, 2, 3};
    EXPECT_EQ(vbo.drawnIndices, stitched);

    // Triangles fill the capacity exactly; a batch beyond it loses the mesh, not the memory
    // after the buffer. A strip keeps room to stitch each mesh after the first.
    const uint32_t capacity = uint32_t(GetStaticBatchIndexCapacity());
    std::vector<uint16_t> many(capacity, 0);
    // Stitching can cost three indices. With capacity - 6 the second strip needs 3 + 3 and fits
    // exactly; with capacity - 5 it is one too many. The triangle rows test the same edge without
    // stitching. A second count of 0 means no second mesh.
    const struct
    {
        GfxPrimitiveType topology;
        uint32_t first, second;
        int meshes;
    } fills[] = {
        {kPrimitiveTriangles, capacity - 3, 3, 2},
        {kPrimitiveTriangles, capacity - 3, 4, 1},
        {kPrimitiveTriangleStripDeprecated, capacity, 0, 1},
        {kPrimitiveTriangleStripDeprecated, capacity - 6, 3, 2},
        {kPrimitiveTriangleStripDeprecated, capacity - 5, 3, 1},
    };
    for (const auto& f : fills)
    {
        // Cleared for each row, so a message from an earlier row does not count for this one.
        m_Log.Clear();
        m_Device->BeginStaticBatching(ChannelAssigns(), f.topology);
        // The answer is the number of meshes accepted so far, so a refused second mesh leaves it
        // at 1.
        int meshes = m_Device->StaticBatchMesh(0, 1, many.data(), 0, f.first);
        if (f.second)
            meshes = m_Device->StaticBatchMesh(0, 1, many.data(), 0, f.second);
        EXPECT_EQ(meshes, f.meshes) << f.topology << " " << f.first << "+" << f.second;
        // The message is expected only when a second mesh was offered and refused.
        EXPECT_EQ(m_Log.Saw("Static batch is full or not open; the mesh is left out"),
                  f.meshes == 1 && f.second)
            << f.topology << " " << f.first << "+" << f.second;
        m_Device->EndStaticBatching(vbo, Matrix4x4f(), kNoScaleTransform, 1);
        EXPECT_LE(vbo.drawnIndices.size(), capacity);
    }
}

// Quads are turned into triangles and vertices are transformed while the batch is written; the
// chunk is read back to check both.
TEST_F(GfxDeviceBaseTest, DynamicBatchOfQuadsWritesTwoTrianglesPerQuad)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    ASSERT_TRUE(m_Device->BeginDynamicBatching(channels, 1, 8, 8, kPrimitiveQuads));
    EXPECT_EQ(Device().dynamic.mode, 6);
    EXPECT_EQ(Device().dynamic.indices.size(), 12u); // 8 / 4 * 6
    const float positions[8 * 3] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0, 3, 1, 0, 2, 1, 0};
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The source positions have z = 0, so a 5 in the chunk proves the matrix was applied before
    // drawing.
    Matrix4x4f move;
    move.SetTranslate(Vector3f(0, 0, 5));
    m_Device->ResetFrameStats();
    EXPECT_EQ(m_Device->DynamicBatchMesh(move, positions, 0, 8, quads, 0, 8), 1);
    // The chunk was asked for 8 vertices: a further mesh is left out, not written past it.
    EXPECT_EQ(m_Device->DynamicBatchMesh(move, positions, 0, 8, quads, 0, 8), 1);
    EXPECT_TRUE(m_Log.Saw("Dynamic batch is full or not open; the mesh is left out"));
    m_Device->EndDynamicBatching(kNoScaleTransform);
    // Each quad is split from its first corner: 4 5 6 7 becomes 4 5 6 and 4 6 7.
    const std::vector<uint16_t> expected = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(Device().dynamic.indices, expected);
    float firstZ;
    // The position comes first in the vertex, so z starts after two floats, at byte 8. It is
    // copied out because the chunk is an array of bytes.
    std::memcpy(&firstZ, Device().dynamic.vertices.data() + 8, sizeof(float));
    EXPECT_EQ(firstZ, 5.0f);
    EXPECT_TRUE(Device().dynamic.drawn);
    // Counted as triangles and not as quads: 12 written indices make 4, and the refused mesh adds
    // nothing.
    EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().batchedTriangles, 4);
}

TEST_F(GfxDeviceBaseTest, ImmediateSphereIsADodecahedronAroundTheCentre)
{
    Device().vertices.clear();
    m_Device->ImmediateShape(0, 0, 0, 1.0f, kShapeSphere);
    // Twelve pentagons of three triangles each, three vertices per triangle: 12 * 3 * 3 = 108.
    ASSERT_EQ(Device().vertices.size(), 108u);
    float farthest = 0;
    for (const Vector3f& v : Device().vertices)
        farthest = std::max(farthest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    // A dodecahedron whose faces touch the unit sphere has its corners about 1.2584 from the
    // centre, so the shape encloses the sphere.
    EXPECT_NEAR(farthest, 1.258408f, 0.002f);
    Device().vertices.clear();
    m_Device->ImmediateShape(0, 0, 0, 1.0f, kShapeCube);
    // Six faces with four corners each, sent as separate vertices.
    EXPECT_EQ(Device().vertices.size(), 24u);
    // An unknown shape number must end in a log message and not in a crash.
    m_Device->ImmediateShape(0, 0, 0, 1.0f, 7);
    EXPECT_TRUE(m_Log.Saw("Unknown ImmediateShape"));
}

TEST_F(GfxDeviceBaseTest, ImmediateCubeDrawsOnTheTarget)
{
    ClearTo(0, 0, 0, 1);
    Matrix4x4f projection;
    projection.SetScale(Vector3f(1, 1, 0.5f)); // keep the cube inside the depth range
    m_Device->SetProjectionMatrix(projection);
    const float color[4] = {0, 0, 1, 1};
    m_Device->SetColor(color);
    m_Device->ImmediateShape(0, 0, 0, 0.5f, kShapeCube);
    // One pixel covered by the cube and one beside it, which keeps the clear colour.
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));
    EXPECT_EQ(Pixel(2, 2), RGBA(0, 0, 0, 255));
}

// Fills two light slots, a spot light with angle zero and then a directional one, and reads back
// the vectors the shaders get.
TEST_F(GfxDeviceBaseTest, SpotLightOfAngleZeroGetsTheNonSpotVectors)
{
    // With this view matrix the light position comes out unchanged, so the numbers below can be
    // compared directly.
    m_Device->SetViewMatrix(Matrix4x4f());
    GfxVertexLight light;
    light.spotAngle = 0.0f;
    light.quadAtten = 0.5f;
    light.range = 3.0f;
    light.type = 2;
    light.position[2] = -4.0f;
    SetupVertexLightParams(*m_Device, 0, light);
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    const ShaderVector4 spot = values.GetVectorParam(kShaderVecSpotDirection0);
    const ShaderVector4 atten = values.GetVectorParam(kShaderVecLightAtten0);
    EXPECT_EQ(spot.z, 1.0f);
    EXPECT_EQ(spot.w, 0.0f);
    // Angle zero gives the fixed pair -1 and 1 in place of values computed from a cone.
    EXPECT_EQ(atten.x, -1.0f);
    EXPECT_EQ(atten.y, 1.0f);
    EXPECT_EQ(atten.z, 0.5f);
    // The range is stored squared: 3 * 3 = 9.
    EXPECT_EQ(atten.w, 9.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0).z, -4.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0).w, 1.0f);
    light.spotAngle = 60.0f;
    light.type = 1; // directional: the position field is the direction, negated
    SetupVertexLightParams(*m_Device, 1, light);
    // The cosine is taken of half the cone angle: 60 degrees gives 30, which is pi / 6.
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecLightAtten0 + 1).x, std::cos(float(M_PI) / 6.0f));
    // The z of -4 is negated to 4, and w of 0 marks a direction where 1 marked a position.
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 1).z, 4.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + 1).w, 0.0f);
}

TEST_F(GfxDeviceBaseTest, FrameStatsSaveRestoreAndReset)
{
    // A reference to the live record, so the checks below see each reset and restore without
    // fetching it again.
    GfxDeviceStats& stats = m_Device->GetFrameStats();
    stats.AddDrawCall(5, 7);
    m_Device->SaveFrameStats();
    m_Device->ResetFrameStats();
    EXPECT_EQ(stats.GetDrawStats().calls, 0);
    m_Device->RestoreFrameStats();
    EXPECT_EQ(stats.GetDrawStats().triangles, 5);
    // One batch that stands for two draw calls: batchedCalls rises by 1 and batchedDrawCalls by 2.
    m_Device->AddBatchingStats(3, 4, 2);
    EXPECT_EQ(stats.GetDrawStats().batchedCalls, 1);
    EXPECT_EQ(stats.GetDrawStats().batchedDrawCalls, 2);
}

// A device without its own program operations makes programs from their text and frees their
// parameters (a leak check catches one that stays).
TEST_F(GfxDeviceBaseTest, TheBaseMakesProgramsFromTextAndDeletesParameters)
{
    GpuProgramCreateOutput output;
    // Init comes before the call and Destroy after the last use of the errors, which belong to the
    // output.
    output.Init();
    EXPECT_EQ(m_Device->GfxDevice::CreateGpuProgram("", output), nullptr);
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(output.errors, nullptr);
    EXPECT_EQ(*output.errors, std::vector<std::string>{"Empty program string"});
    output.Destroy();
    // The device takes over the new object and deletes it; null is accepted as well.
    m_Device->GfxDevice::DeleteGpuProgramParameters(new GpuProgramParameters());
    m_Device->GfxDevice::DeleteGpuProgramParameters(nullptr);
}

TEST_F(GfxDeviceBaseTest, ReloadForgetsEveryListedBuffer)
{
    RecordingVBO* vbo = new RecordingVBO();
    // Only listed buffers hear about a reload, so the buffer joins the device's list first.
    Device().LinkVBO(vbo);
    m_Device->ReloadResources();
    EXPECT_EQ(vbo->forgotten, 1);
    // Taken off the list before it is deleted, or the device would keep a pointer to freed memory.
    Device().UnlinkVBO(vbo);
    delete vbo;
    // The caches were forgotten too: the next clear reaches GL with every channel.
    ClearTo(0, 1, 0, 1);
    EXPECT_EQ(Pixel(0, 0), RGBA(0, 255, 0, 255));
}

// The base device answers both calls with a log message and does nothing with the null arguments.
TEST_F(GfxDeviceBaseTest, RecordingIsNotSupported)
{
    m_Device->RecordSetBlendState(nullptr, 0, nullptr);
    EXPECT_TRUE(m_Log.Saw("GfxDevice does not support recording"));
    m_Device->SetShadersMainThread(nullptr, nullptr);
    EXPECT_TRUE(
        m_Log.Saw("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
}

TEST_F(GfxDeviceBaseTest, TextureIDsAreFreshAndTheMapAnswersRegisteredNames)
{
    const TextureID a = m_Device->CreateTextureID();
    const TextureID b = m_Device->CreateTextureID();
    // New IDs start above 10 and, as the next check shows, come one after the other.
    EXPECT_GT(a, 10u);
    EXPECT_EQ(b, a + 1);
    m_Device->RegisterNativeTexture(b, 1234);
    EXPECT_EQ(m_Device->LookupNativeTexture(b), 1234);
    // Registering an ID again replaces its native name: 1234 becomes 99.
    m_Device->RegisterNativeTexture(b, 99);
    // The free function reads the same map as the device's own lookup.
    EXPECT_EQ(LookupTextureIDMap(b), 99);
    EraseTextureIDMap(b);
    // An ID that is not in the map gives 0.
    EXPECT_EQ(LookupTextureIDMap(b), 0);
    const int serial = m_Device->NextResourceSerial();
    EXPECT_EQ(m_Device->NextResourceSerial(), serial + 1);
}

namespace
{
int g_PluginEvents = 0;
// Adds up the event IDs, so a total of 3 means that event 3 arrived exactly once.
void CountPluginEvent(int eventID)
{
    g_PluginEvents += eventID;
}
} // namespace

TEST_F(GfxDeviceBaseTest, PluginEventsRunOnlyWithADevice)
{
    RegisterRenderPluginCallback(CountPluginEvent);
    g_PluginEvents = 0;
    m_Device->IssuePluginEvent(3);
    EXPECT_EQ(g_PluginEvents, 0) << "no device is installed";
    // The fixture still owns the device. The global pointer is only borrowed and is cleared again
    // before the test ends.
    SetGfxDevice(m_Device.get());
    m_Device->IssuePluginEvent(3);
    SetGfxDevice(nullptr);
    UnregisterRenderPluginCallback(CountPluginEvent);
    EXPECT_EQ(g_PluginEvents, 3);
}

namespace
{
// Wraps the creation call in a function of the shape SetGfxDeviceFactory takes.
GfxDevice* MakeLiveGLES20Device()
{
    return CreateGLES20GfxDevice();
}
} // namespace

// Walks the global device through its life: no factory, creation, one frame and shutdown.
TEST_F(GLES20DeviceTest, InitializeGfxDeviceInstallsTheFactorysDevice)
{
    EXPECT_FALSE(InitializeGfxDevice()) << "no factory installed";
    EXPECT_FALSE(IsGfxDevice());
    SetGfxDeviceFactory(MakeLiveGLES20Device);
    ASSERT_TRUE(InitializeGfxDevice());
    // The factory is needed only during initialisation. Clearing it leaves the installed device
    // alone and lets other tests start without one.
    SetGfxDeviceFactory(nullptr);
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(GetGfxDevice()->GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_EQ(GetActiveGfxDevice(), GetGfxDevice());
    // The engine's frame loop now talks to it.
    GraphicsDeviceInterface& frames = GetGraphicsDeviceInterface();
    EXPECT_TRUE(frames.HasGraphicsDevice());
    // The frame calls go through the engine's interface, and the device's own flag shows that they
    // reached it.
    frames.BeginFrame();
    EXPECT_TRUE(GetGfxDevice()->IsInsideFrame());
    frames.EndFrame();
    EXPECT_FALSE(GetGfxDevice()->IsInsideFrame());
    // Takes the global device away, after which the frame interface must report none as well.
    ShutdownGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_FALSE(GetGraphicsDeviceInterface().HasGraphicsDevice());
    // The device it made filled the record from the live driver.
    EXPECT_EQ(GetGraphicsCaps().shaderCapsLevel, 30);
}
