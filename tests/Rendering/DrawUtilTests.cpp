// Immediate drawing and the forwarding of a pass's fixed state: which submesh a draw takes, the
// view and world matrices around it, pixels of a mesh drawn with a material's pass on Mesa, and
// the state values that reach a recording and a plain device.
#include <algorithm>
#include <utility>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestTemporaryRoot.h"
#include "Core/Objects/ObjectTestSupport.h"
#include "Shaders/ShaderTestDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/TriangleStripifier.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Core/Math/TriangleStripifierInterface.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ReferenceTable.h"
#include "Runtime/Shaders/GraphicsHelper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/MatrixStack.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderDevicePrograms.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Each call must return true for the next to run. The real classes are needed because the tests
// use their parsing, uploading and drawing, and registration has to precede the first Make.
const bool g_RealDrawClasses = UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                               UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                               UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
                               UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
                               UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
                               UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh);

// Turns a property name into the index that materials, sheets and property blocks are keyed by, so
// a test's name and the one in the shader text meet at the same entry.
int32_t ID(const char* name)
{
    return FastPropertyName(name).index;
}

// Declared ahead because the device keeps pointers to these buffers, while the buffer's own code
// comes after the device.
class DrawRecordingVBO;

// The test device with every state value it is handed kept, and recording switchable. Its
// vertex buffers keep their draws instead of drawing.
class CaptureDevice : public ShaderTestDevice::Device
{
  public:
    // Chooses which half of the interface GraphicsHelper calls: the plain setters with resolved
    // values while false, the Record ones with unresolved values and their sheet while true.
    void SetRecording(bool recording) { m_IsRecording = recording; }
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    // The live buffers in order of creation, owned until DeleteVBO. Tests read its size to learn
    // whether a mesh still holds a buffer; a reference taken to an element's buffer dies with that
    // buffer.
    std::vector<DrawRecordingVBO*> vbos;

    // Plain setters keep the value and then pass it on, so the underlying test device goes on
    // tracking its state as usual.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        plain.push_back("blend");
        this->alphaRef = alphaRef;
        ShaderTestDevice::Device::SetBlendState(state, alphaRef);
    }
    // Recorded calls stop here and are not passed to the base device. Only the name, the values
    // and the sheet are kept, and the state pointer is ignored.
    void RecordSetBlendState(const DeviceBlendState*, float alphaRef,
                             const ShaderPropertySheet* sheet) override
    {
        recorded.push_back("blend");
        this->alphaRef = alphaRef;
        this->sheet = sheet;
    }
    void SetMaterial(const float a[4], const float d[4], const float s[4], const float e[4],
                     float shininess) override
    {
        plain.push_back("material");
        Keep(a, d, s, e, shininess);
        ShaderTestDevice::Device::SetMaterial(a, d, s, e, shininess);
    }
    // Keeps its colours and shininess in the same fields as the plain setter, so a test tells the
    // two apart by the name lists and the sheet.
    void RecordSetMaterial(const float a[4], const float d[4], const float s[4], const float e[4],
                           float shininess, const ShaderPropertySheet* sheet) override
    {
        recorded.push_back("material");
        Keep(a, d, s, e, shininess);
        this->sheet = sheet;
    }
    void SetColor(const float c[4]) override
    {
        plain.push_back("color");
        std::copy(c, c + 4, color);
        ShaderTestDevice::Device::SetColor(c);
    }
    void RecordSetColor(const float c[4], const ShaderPropertySheet* sheet) override
    {
        recorded.push_back("color");
        std::copy(c, c + 4, color);
        this->sheet = sheet;
    }
    void SetFog(const GfxFogParams& params) override
    {
        plain.push_back("fog");
        fog = params;
        ShaderTestDevice::Device::SetFog(params);
    }
    // Takes the fog values one by one where SetFog takes a struct. They are put into the same fog
    // field so that both routes are checked alike.
    void RecordEnableFog(int mode, const float c[4], float start, float end, float density,
                         const ShaderPropertySheet* sheet) override
    {
        recorded.push_back("fog");
        fog.fogMode = mode;
        std::copy(c, c + 4, fog.color);
        fog.start = start, fog.end = end, fog.density = density;
        this->sheet = sheet;
    }

    // Names of the calls in the order they arrived, split by route. They grow until a test clears
    // them, so a second phase must clear the list it compares.
    std::vector<std::string> plain, recorded;
    // Starts at -1, which no test hands in, so a value that never arrived can't pass for one that
    // did.
    float alphaRef = -1.0f, shininess = -1.0f;
    // One row per colour of SetMaterial in parameter order: row 0 is the first argument, row 3 the
    // fourth.
    float colors[4][4] = {};
    float color[4] = {};
    GfxFogParams fog;
    // The sheet of the latest recorded call, borrowed and not owned. Plain calls leave it as it
    // is.
    const ShaderPropertySheet* sheet = nullptr;

  private:
    // Copies the values, since the arrays belong to the caller and may be gone once the call
    // returns.
    void Keep(const float* a, const float* d, const float* s, const float* e, float shine)
    {
        const float* in[4] = {a, d, s, e};
        for (int i = 0; i < 4; ++i)
            std::copy(in[i], in[i] + 4, colors[i]);
        shininess = shine;
    }
};

// A vertex buffer that keeps each draw's arguments and the device's matrices at that moment.
class DrawRecordingVBO : public VBO
{
  public:
    // Filled by position in Draw, so the order of these members must match the braces there.
    struct DrawCall
    {
        uint32_t firstByte, indexCount;
        int topology;
        uint32_t firstVertex, vertexCount;
        Matrix4x4f view, world;
    };
    void SetVertexData(const VertexBufferData& data) override
    {
        vertexUploads.push_back(data);
        // Read at the moment of the upload: a mesh that set the mode only afterwards would leave
        // the old mode here and fail the dynamic check.
        streamModeAtUpload = GetStreamMode(0);
    }
    void SetIndexData(const IndexBufferData& data) override
    {
        indexUploads.push_back(data);
        // Sampled with the upload for the same reason as the stream mode.
        indicesDynamicAtUpload = AreIndicesDynamic();
    }
    void Draw(const ChannelAssigns&, uint32_t firstByte, uint32_t indexCount, int topology,
              uint32_t firstVertex, uint32_t vertexCount) override
    {
        // The matrices have to be copied now, because DrawMeshWithMatrix puts the former ones back
        // before it returns and a test could no longer see what the draw ran under.
        GfxDevice* device = GetGfxDevice();
        draws.push_back({firstByte, indexCount, topology, firstVertex, vertexCount, device->GetViewMatrix(),
                         device->GetWorldMatrix()});
    }
    // The rest of the interface is answered with as little as possible: nothing is drawn from
    // loose indices, mapping fails, the contents never count as lost and no memory is reported.
    void DrawWithIndices(const ChannelAssigns&, const uint16_t*, int, int, int, int, int) override {}
    bool MapStream(VertexStreamMapping&, int) override { return false; }
    void UnmapStream(int) override {}
    bool VertexBufferLost() const override { return false; }
    int GetAllocatedSize() const override { return 0; }

    std::vector<DrawCall> draws;
    std::vector<VertexBufferData> vertexUploads;
    std::vector<IndexBufferData> indexUploads;
    int streamModeAtUpload = -1;
    bool indicesDynamicAtUpload = false;
};

// The pointer is both listed for the tests and returned to the caller, which gives it back through
// DeleteVBO.
VBO* CaptureDevice::CreateVBO()
{
    vbos.push_back(new DrawRecordingVBO());
    return vbos.back();
}

// Takes the buffer out of the list before freeing it, so the list never holds a dead pointer.
void CaptureDevice::DeleteVBO(VBO* vbo)
{
    vbos.erase(std::remove(vbos.begin(), vbos.end(), vbo), vbos.end());
    delete vbo;
}

// Feeds the shader's vertex and colour inputs from the mesh's own. The colour binding also makes a
// draw ask for colours, which a mesh without them then gets as white.
ChannelAssigns PositionAndColor()
{
    ChannelAssigns assigns;
    assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
    assigns.Bind(kShaderChannelColor, kVertexCompColor);
    return assigns;
}

Matrix4x4f Translation(float x, float y, float z)
{
    // Relies on a new matrix being the identity; the translation is the only thing set on it.
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Compares element by element with an absolute tolerance, because a rotation built from a rounded
// quaternion differs from the exact matrix in its last digits.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f)
            return false;
    return true;
}

// Held in a global because the getter is a plain function and can carry no state of its own. Set
// it before installing the getter.
Matrix4x4f g_CameraView;
bool CameraView(Matrix4x4f& out)
{
    // Returning true reports a current camera. With no getter installed, DrawMeshWithMatrix leaves
    // the device's view alone.
    out = g_CameraView;
    return true;
}

// Vertex colour through, under the material's colour mask.
const char* kVertexColorShader =
    "Shader \"Test/DrawUtil\" { Properties { _Mask (\"m\", Float) = 15 }\n SubShader { Pass { ColorMask "
    "[_Mask] "
    "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"color\" Color \"#ifdef "
    "VERTEX\nattribute vec4 _glesVertex; attribute vec4 "
    "_glesColor; uniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 v_Color;\nvoid main() { gl_Position = "
    "glstate_matrix_mvp * _glesVertex; v_Color = _glesColor; }\n#endif\n#ifdef FRAGMENT\nvarying lowp vec4 "
    "v_Color;\nvoid main() { gl_FragColor = v_Color; }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" "
    "{ "
    "\"\" } } } } }";
// The vertex colour times the tint times the texture, sampled at the vertex's own colour's
// red and green (the quads carry their texture coordinates there).
const char* kTexturedShader =
    "Shader \"Test/Textured\" { Properties { _Color (\"c\", Color) = (1,1,1,1) _MainTex (\"t\", 2D) = "
    "\"white\" {} }\n SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind "
    "\"color\" Color \"#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor; uniform mat4 "
    "glstate_matrix_mvp;\nvarying mediump vec2 v_UV;\nvoid main() { gl_Position = glstate_matrix_mvp * "
    "_glesVertex; v_UV = _glesColor.rg; }\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color; uniform "
    "sampler2D "
    "_MainTex;\nvarying mediump vec2 v_UV;\nvoid main() { gl_FragColor = _Color * texture2D(_MainTex, v_UV); "
    "}\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }";
} // namespace

// Runs each test on the device that InstallDevice returns, made global for the objects and helpers
// that look it up. Objects made by a test must go while that device is still installed, which
// dictates the order in TearDown. Derived fixtures swap the device by overriding InstallDevice and
// ReleaseDevice as a pair.
class DrawUtilTests : public ObjectFixture
{
  protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // Cleared here and again at the end of TearDown, so shaders and properties registered by
        // one test are not found by the next.
        ResetShaderRegistries();
        m_Started = m_Session.Start("DrawUtilTests");
        ASSERT_TRUE(m_Started) << GLESTestContext::Error();
        // A virtual call, which reaches a derived fixture's override because SetUp runs after
        // construction. It needs the started session, since a real device issues GL calls at once.
        m_Active = InstallDevice();
        ASSERT_NE(m_Active, nullptr);
        SetGfxDevice(m_Active);
        // With view and projection both the identity, mesh positions are clip coordinates: a quad
        // from -1 to 1 covers the whole target.
        m_Active->SetViewMatrix(Matrix4x4f());
        m_Active->SetProjectionMatrix(Matrix4x4f());
        m_Active->SetViewport(0, 0, DeviceSession::kSize, DeviceSession::kSize);
    }
    void TearDown() override
    {
        // The getter is global and would otherwise hand this test's camera view to draws in later
        // tests.
        SetCurrentCameraViewGetter(nullptr);
        Shader::CleanupShaderSystem();
        // The meshes give their vertex buffers back to the device that is still installed.
        ObjectFixture::TearDown();
        // Cleared while the fixture's device is still the global one, since built-in resources can
        // hold device objects just as meshes do.
        GetBuiltinResourceManager().Clear();
        if (m_Device)
            m_Device->SetRecording(false);
        // The session's device becomes the global one before the fixture's is destroyed, so the
        // global pointer never refers to a deleted device.
        SetGfxDevice(m_Session.device.get());
        m_Device.reset();
        ReleaseDevice();
        // Stopped only if it had started, as TearDown also runs after SetUp has failed. It comes
        // after ReleaseDevice, whose GL calls still need the context.
        if (m_Started)
            m_Session.Stop();
        ResetShaderRegistries();
    }

    // The device the fixture draws with; the capture device unless a fixture installs another.
    virtual GfxDevice* InstallDevice()
    {
        m_Device = std::make_unique<CaptureDevice>();
        return m_Device.get();
    }
    // Nothing to do for the capture device, which TearDown has already freed by this point.
    virtual void ReleaseDevice() {}

    Vantu::Material* MakeMaterial(const char* text)
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one. The captured log explains a failed parse.
        EXPECT_TRUE(shader->SetScript(text)) << m_Log.Text();
        Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
        // CreateMaterial makes the object without the fixture's Make, so its ID is added by hand
        // to the list of objects the fixture looks after.
        created.push_back(material->GetInstanceID());
        return material;
    }

    // A mesh edited by code: positions, colours and one index list per submesh (topology, indices).
    Mesh& BuildMesh(const std::vector<Vector3f>& positions, const std::vector<ColorRGBA>& colors,
                    const std::vector<std::pair<int, std::vector<uint32_t>>>& submeshes)
    {
        // Colours may be empty, which leaves the mesh without that channel and lets a test see the
        // default being filled in.
        Mesh& mesh = *static_cast<Mesh*>(Make(ClassID_Mesh));
        mesh.SetVertices(positions.data(), uint32_t(positions.size()));
        mesh.SetColors32(colors.data(), uint32_t(colors.size()));
        // The count is set before the index lists so that each index i below names an existing
        // submesh. An empty list must be accepted too: the strip test starts with one and fills it
        // later.
        mesh.SetSubMeshCount(uint32_t(submeshes.size()));
        for (size_t i = 0; i < submeshes.size(); ++i)
            EXPECT_TRUE(mesh.SetTriangles(submeshes[i].second.data(), uint32_t(submeshes[i].second.size()),
                                          int(i), submeshes[i].first, 0));
        return mesh;
    }

    // Two submeshes of one mesh: a red quad on the left half, a green one on the right, wound as
    // the device faces front (clockwise on the target).
    Mesh& MakeTwoQuadMesh()
    {
        // The quads meet at x = 0 but don't share vertices there, since each side needs its own
        // colour. Triangle 0, 2, 1 goes from bottom left to top right to bottom right, which is
        // clockwise.
        const ColorRGBA red(255, 0, 0, 255), green(0, 255, 0, 255);
        return BuildMesh(
            {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}},
            {red, red, red, red, green, green, green, green},
            {{kMeshTopologyTriangles, {0, 2, 1, 0, 3, 2}}, {kMeshTopologyTriangles, {4, 6, 5, 4, 7, 6}}});
    }

    // Rows count from the bottom, as in GL: (8, 8) lies in the bottom left quadrant.
    uint32_t Pixel(int x, int y) const { return m_Session.Pixel(x, y); }
    void Clear()
    {
        // Alpha is 1 so that a pixel no draw has touched reads exactly as RGBA(0, 0, 0, 255).
        const float black[4] = {0, 0, 0, 1};
        m_Active->Clear(kGfxClearAll, black, 1.0f, 0);
    }

    LogCapture m_Log;
    DeviceSession m_Session;
    std::unique_ptr<CaptureDevice> m_Device;
    // Not owned: points at whatever InstallDevice returned and is valid until that device is
    // released.
    GfxDevice* m_Active = nullptr;
    bool m_Started = false;
};

TEST_F(DrawUtilTests, TheSubmeshIndexIsLimitedAndAMeshWithoutIndicesDrawsNothing)
{
    const ColorRGBA white(255, 255, 255, 255);
    // The six indices of the first submesh take 12 bytes at 16 bits each, so the second starts at
    // byte 12. It uses vertices 4 and 5 only, giving a first vertex of 4 and a count of 2.
    Mesh& mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                           std::vector<ColorRGBA>(6, white),
                           {{kMeshTopologyTriangles, {0, 1, 2, 0, 2, 3}}, {kMeshTopologyLines, {4, 5, 4}}});
    const ChannelAssigns channels = PositionAndColor();
    // The last two rows lie outside the range: 7 is limited to the last submesh and must give the
    // values of index 1, and -5 is raised to 0.
    struct Case
    {
        int index;
        uint32_t firstByte, indexCount;
        int topology;
        uint32_t firstVertex, vertexCount;
    } cases[] = {{0, 0, 6, kPrimitiveTriangles, 0, 4},
                 {1, 12, 3, kPrimitiveLines, 4, 2},
                 {7, 12, 3, kPrimitiveLines, 4, 2},
                 {-5, 0, 6, kPrimitiveTriangles, 0, 4}};
    for (const Case& c : cases)
    {
        DrawUtil::DrawMesh(channels, mesh, c.index);
        // Still one buffer after several draws: the mesh uploads into the one it has and doesn't
        // create another per call.
        ASSERT_EQ(m_Device->vbos.size(), 1u);
        DrawRecordingVBO& vbo = *m_Device->vbos[0];
        ASSERT_EQ(vbo.draws.size(), 1u) << c.index;
        const auto& d = vbo.draws[0];
        EXPECT_EQ(d.firstByte, c.firstByte) << c.index;
        EXPECT_EQ(d.indexCount, c.indexCount) << c.index;
        EXPECT_EQ(d.topology, c.topology) << c.index;
        EXPECT_EQ(d.firstVertex, c.firstVertex) << c.index;
        EXPECT_EQ(d.vertexCount, c.vertexCount) << c.index;
        // Emptied for each case, so the size check above counts the draws of one call.
        vbo.draws.clear();
    }
    // Without indices the mesh gives its buffer up; without submeshes there is nothing to draw.
    mesh.SetTriangles(nullptr, 0, 0, kMeshTopologyTriangles, 0);
    // Both lists have to go, because the mesh has indices as long as one submesh does. The buffer
    // is given back by the draw that follows.
    mesh.SetTriangles(nullptr, 0, 1, kMeshTopologyLines, 0);
    DrawUtil::DrawMesh(channels, mesh, 0);
    EXPECT_TRUE(m_Device->vbos.empty());
    Mesh& empty = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, std::vector<ColorRGBA>(3, white),
                            {{kMeshTopologyTriangles, {0, 1, 2}}});
    // With no submesh there is no index to limit to, so both a single index and the -1 that asks
    // for them all must return without a draw.
    empty.SetSubMeshCount(0);
    DrawUtil::DrawMesh(channels, empty, 0);
    DrawUtil::DrawMeshWithMatrix(channels, empty, Matrix4x4f(), -1);
    EXPECT_TRUE(m_Device->vbos.empty());
}

TEST_F(DrawUtilTests, DrawingUnderAMatrixSetsTheCameraViewAndRestoresBothMatrices)
{
    const ColorRGBA white(255, 255, 255, 255);
    Mesh& mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}},
                           std::vector<ColorRGBA>(6, white),
                           {{kMeshTopologyTriangles, {0, 1, 2}}, {kMeshTopologyTriangles, {3, 4, 5}}});
    // Each translation uses an axis of its own, so swapped or multiplied matrices can't be
    // mistaken for the right one.
    const Matrix4x4f view = Translation(0, 0, -2), world = Translation(5, 0, 0),
                     matrix = Translation(0, 3, 0);
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);

    // No camera: the view stays; every submesh in order under the matrix.
    DrawUtil::DrawMeshWithMatrix(PositionAndColor(), mesh, matrix, -1);
    ASSERT_EQ(m_Device->vbos.size(), 1u);
    DrawRecordingVBO& vbo = *m_Device->vbos[0];
    ASSERT_EQ(vbo.draws.size(), 2u);
    // The first submesh has three 16-bit indices, so the second one's begin at byte 6.
    EXPECT_EQ(vbo.draws[1].firstByte, 6u);
    EXPECT_TRUE(SameMatrix(vbo.draws[0].view, view));
    // The matrix replaces the device's world matrix and isn't combined with it: the shift of 5
    // along x is absent.
    EXPECT_TRUE(SameMatrix(vbo.draws[0].world, matrix));
    EXPECT_TRUE(SameMatrix(m_Device->GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(m_Device->GetWorldMatrix(), world));

    // A current camera: its view for the draw; rotation and position without scale.
    g_CameraView = Translation(0, 0, -7);
    SetCurrentCameraViewGetter(&CameraView);
    vbo.draws.clear();
    // A quarter turn about z: the sine and cosine of half the angle, 45 degrees, are both
    // 0.70710678, stored in z and w.
    const Quaternionf quarterTurn(0.0f, 0.0f, 0.70710678f, 0.70710678f);
    // Naming submesh 1 gives a single draw, unlike the -1 above, which gave one per submesh.
    DrawUtil::DrawMeshAtPosition(PositionAndColor(), mesh, Vector3f(1, 2, 3), quarterTurn, 1);
    ASSERT_EQ(vbo.draws.size(), 1u);
    Matrix4x4f expected;
    expected.SetTR(Vector3f(1, 2, 3), quarterTurn);
    EXPECT_TRUE(SameMatrix(vbo.draws[0].view, g_CameraView));
    EXPECT_TRUE(SameMatrix(vbo.draws[0].world, expected));
    // The device gets back the view it had, at -2 along z, and doesn't keep the camera's at -7.
    EXPECT_TRUE(SameMatrix(m_Device->GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(m_Device->GetWorldMatrix(), world));
}

TEST(MatrixStackTests, ANewStackHoldsTheIdentityAtDepthOne)
{
    MatrixStack stack;
    // A depth of one means that one matrix is in use, at index 0, so there is a top to read before
    // anything is pushed.
    EXPECT_EQ(stack.m_Depth, 1);
    EXPECT_TRUE(SameMatrix(stack.m_Matrices[0], Matrix4x4f()));
}

// Doesn't call the base InstallDevice, so m_Device stays null here. Tests on this fixture and
// those derived from it must go through m_Active and judge a draw by its pixels.
class DrawUtilDrawTests : public DrawUtilTests
{
  protected:
    // The device the context asks for (2.0 or 3.0), drawing shader assets through its own GLSL
    // programs with the values the shader system packs from the material's sheet.
    GfxDevice* InstallDevice() override
    {
        Prismel::SetGpuProgramFactory(nullptr);
        m_Real.reset(CreateGfxDeviceGLES());
        // Leaves no program current from earlier GL work, so the first draw has to bind its own.
        glUseProgram(0);
        InstallShaderProgramServices();
        return m_Real.get();
    }
    void ReleaseDevice() override
    {
        // The services go first, while the device their programs belong to still exists. The GL
        // calls are still valid because the session stops only after this returns.
        RemoveShaderProgramServices();
        m_Real.reset();
        glUseProgram(0);
    }

    // One quad over the whole target whose colour channels carry its texture coordinates.
    Mesh& MakeTexturedQuad()
    {
        // Red and green follow the position: the corner (-1, -1) has 0, 0 and the corner (1, 1)
        // has 255, 255, which the shader receives as the coordinates 0, 0 and 1, 1.
        return BuildMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
                         {ColorRGBA(0, 0, 0, 255), ColorRGBA(255, 0, 0, 255), ColorRGBA(255, 255, 0, 255),
                          ColorRGBA(0, 255, 0, 255)},
                         {{kMeshTopologyTriangles, {0, 2, 1, 0, 3, 2}}});
    }

    // 4x4 texels, one colour per quadrant: red bottom left, green bottom right, blue top left,
    // white top right (rows bottom-up).
    Texture2D* MakeQuadrantTexture(bool allWhite = false)
    {
        Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
        // Halving each coordinate picks the quadrant: texel (3, 1) gives 0 * 2 + 1 = 1, green, and
        // texel (1, 2) gives 1 * 2 + 0 = 2, blue.
        const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                texture->SetPixel(0, x, y, allWhite ? colors[3] : colors[(y / 2) * 2 + x / 2]);
        // SetPixel changes the texture's own copy; Apply sends it to the device, so it must come
        // after the loop.
        texture->Apply(false, false);
        return texture;
    }

    void DrawWith(Vantu::Material& material, Mesh& mesh, const CustomPropertyBlock* block = nullptr)
    {
        Clear();
        // The pass comes first because it brings in the material's values, which the block then
        // overrides. The channels it returns are what the mesh is asked to upload.
        const ChannelAssigns* channels = material.SetPass(0);
        // On failure this leaves only the helper; the calling test goes on and compares a cleared
        // target.
        ASSERT_NE(channels, nullptr);
        if (block)
            m_Active->SetMaterialProperties(*block);
        DrawUtil::DrawMesh(*channels, mesh, 0);
    }

    // The four quadrants' centres: bottom left, bottom right, top left, top right.
    void ExpectQuadrants(uint32_t bl, uint32_t br, uint32_t tl, uint32_t tr)
    {
        // Listed in the order of the parameters. At a quadrant's centre the neighbouring texels
        // share one colour, so texture filtering can't blend in another.
        const int points[4][2] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
        const uint32_t expected[4] = {bl, br, tl, tr};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(NearColor(Pixel(points[i][0], points[i][1]), expected[i]))
                << "quadrant " << i << ": " << std::hex << Pixel(points[i][0], points[i][1]);
    }

    // Owns the device that m_Active points at, and is freed by ReleaseDevice after the global
    // device has been switched.
    std::unique_ptr<GfxDevice> m_Real;
};

TEST_F(DrawUtilDrawTests, AMeshDrawnWithAMaterialShowsItsColourAndItsTexturesPixels)
{
    Vantu::Material* material = MakeMaterial(kTexturedShader);
    Mesh& mesh = MakeTexturedQuad();
    Texture2D* texture = MakeQuadrantTexture();
    material->SetTexture(ID("_MainTex"), texture->GetInstanceID());
    // A white tint leaves the texture's colours unchanged, so the first picture shows the texture
    // alone.
    material->SetColor(ID("_Color"), MaterialColor{1, 1, 1, 1});
    DrawWith(*material, mesh);
    ExpectQuadrants(RGBA(255, 0, 0, 255), RGBA(0, 255, 0, 255), RGBA(0, 0, 255, 255),
                    RGBA(255, 255, 255, 255));
    EXPECT_EQ(material->GetTexture(ID("_MainTex")), static_cast<TexEnvTexture*>(texture));

    // The tint multiplies the texture: half red keeps half of the red channel only.
    material->SetColor(ID("_Color"), MaterialColor{0.5f, 0, 0, 1});
    // Half of 255 is 127.5, which may round either way; the comparison allows for that. Green and
    // blue texels have no red and turn black, while white ones keep half red.
    DrawWith(*material, mesh);
    ExpectQuadrants(RGBA(128, 0, 0, 255), RGBA(0, 0, 0, 255), RGBA(0, 0, 0, 255), RGBA(128, 0, 0, 255));
}

TEST_F(DrawUtilDrawTests, APropertyBlockOverridesOneDrawOnly)
{
    Vantu::Material* material = MakeMaterial(kTexturedShader);
    Mesh& mesh = MakeTexturedQuad();
    material->SetTexture(ID("_MainTex"), MakeQuadrantTexture()->GetInstanceID());
    // A green tint passes only the texture's green channel: the red and blue quadrants turn black
    // and the green and white ones show green.
    material->SetColor(ID("_Color"), MaterialColor{0, 1, 0, 1});
    const uint32_t black = RGBA(0, 0, 0, 255), green = RGBA(0, 255, 0, 255), blue = RGBA(0, 0, 255, 255);

    CustomPropertyBlock block;
    const float white[4] = {1, 1, 1, 1};
    // White in the block replaces the material's green, so the texture appears in its own colours
    // for this draw.
    block.AddPropertyColor(ID("_Color"), white);
    DrawWith(*material, mesh, &block);
    ExpectQuadrants(RGBA(255, 0, 0, 255), green, blue, RGBA(255, 255, 255, 255));
    // Drawn again without a block, to show that the material kept its own tint and the block left
    // nothing behind on the device.
    DrawWith(*material, mesh);
    ExpectQuadrants(black, green, black, green);

    // A texture in the block stands in for the material's for that draw only.
    CustomPropertyBlock textured;
    // A block takes the texture's device ID, where the material's SetTexture takes the object's
    // instance ID. The texture is all white, so only the green tint shows.
    textured.AddPropertyTexture(ID("_MainTex"), kTexDim2D,
                                uint32_t(MakeQuadrantTexture(true)->GetTextureID()));
    DrawWith(*material, mesh, &textured);
    ExpectQuadrants(green, green, green, green);
    DrawWith(*material, mesh);
    ExpectQuadrants(black, green, black, green);

    // A float for the colour fills its first channel only; the others read as zero.
    CustomPropertyBlock narrow;
    // The tint becomes (1, 0, 0, 0). Alpha is multiplied too, so even the texture's opaque texels
    // come out with alpha 0.
    narrow.AddPropertyFloat(ID("_Color"), 1.0f);
    DrawWith(*material, mesh, &narrow);
    ExpectQuadrants(RGBA(255, 0, 0, 0), RGBA(0, 0, 0, 0), RGBA(0, 0, 0, 0), RGBA(255, 0, 0, 0));
}

TEST_F(DrawUtilDrawTests, ASubmeshDrawnWithAMaterialsPassShowsOnlyThatSubmesh)
{
    Vantu::Material* material = MakeMaterial(kVertexColorShader);
    Mesh& mesh = MakeTwoQuadMesh();
    const ChannelAssigns* channels = nullptr;

    Clear();
    ASSERT_NE(channels = material->SetPass(0), nullptr);
    DrawUtil::DrawMesh(*channels, mesh, 1);
    // The left half keeps the clear colour, since submesh 1 is the right quad alone.
    EXPECT_EQ(Pixel(8, 16), RGBA(0, 0, 0, 255));
    EXPECT_TRUE(NearColor(Pixel(24, 16), RGBA(0, 255, 0, 255))) << std::hex << Pixel(24, 16);

    // The material's colour mask (red only) decides what the next draw shows.
    material->SetFloat(ID("_Mask"), 8.0f);
    Clear();
    channels = material->SetPass(0);
    // Both quads are drawn, but the right one's green is masked off and its red is 0, so it writes
    // nothing visible.
    DrawUtil::DrawMeshWithMatrix(*channels, mesh, Matrix4x4f(), -1);
    EXPECT_TRUE(NearColor(Pixel(8, 16), RGBA(255, 0, 0, 255))) << std::hex << Pixel(8, 16);
    EXPECT_EQ(Pixel(24, 16), RGBA(0, 0, 0, 255));

    // Under a matrix the red quad moves to the right half.
    material->SetFloat(ID("_Mask"), 15.0f);
    Clear();
    channels = material->SetPass(0);
    // Only submesh 0 is drawn. Its x range of -1 to 0 moves by 1 to 0 to 1, and the left half
    // stays clear.
    DrawUtil::DrawMeshWithMatrix(*channels, mesh, Translation(1, 0, 0), 0);
    EXPECT_EQ(Pixel(8, 16), RGBA(0, 0, 0, 255));
    EXPECT_TRUE(NearColor(Pixel(24, 16), RGBA(255, 0, 0, 255))) << std::hex << Pixel(24, 16);
}

TEST_F(DrawUtilDrawTests, GraphicsHelperClearsTheTarget)
{
    const float blue[4] = {0, 0, 1, 1};
    // No material or pass is involved: the call reaches the global device, which here is the one
    // whose pixels are read.
    GraphicsHelper::Clear(kGfxClearAll, blue, 1.0f, 0);
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 255, 255));
}

TEST_F(DrawUtilTests, FixedStateIsResolvedFromTheSheetUnlessTheDeviceRecords)
{
    // These values differ from the ones written beside the properties below, so each check shows
    // whether the sheet or the written number was used.
    Prismel::PropertySheet sheet;
    sheet.SetFloat(ID("_Cutoff"), 0.25f);
    sheet.SetFloat(ID("_Shine"), 0.75f);
    sheet.SetFloat(ID("_Start"), 10.0f);
    sheet.SetFloat(ID("_Red"), 0.5f);
    sheet.SetVector(ID("_Tint"), 0.1f, 0.2f, 0.3f, 0.4f);
    // Each pairs a written number with a property. Resolving takes the property's value: 0.25 in
    // place of 0.9, and 0.75 in place of 0.1.
    const Prismel::ParserValue alphaRef(0.9f, ID("_Cutoff")), shininess(0.1f, ID("_Shine"));
    Prismel::ParserColor tint(1, 1, 1, 1);
    // A colour can draw on the sheet in two ways. This one takes all four components from a single
    // vector property, while the next takes only its red from a float.
    tint.m_Property = ID("_Tint");
    Prismel::ParserColor channels(0, 0.5f, 0.25f, 1); // red from a float property
    channels.m_Components[0] = Prismel::ParserValue(0.0f, ID("_Red"));
    // The end and density name no property, so their written numbers hold whether or not a sheet
    // is consulted.
    const Prismel::ParserValue start(1.0f, ID("_Start")), end(20.0f), density(0.5f);
    GfxBlendState description;
    const DeviceBlendState* blend = m_Device->CreateBlendState(description);

    // One sequence is used for both modes, so the difference in what arrives comes from the
    // recording switch alone.
    auto forward = [&]()
    {
        GraphicsHelper::SetBlendState(blend, alphaRef, &sheet);
        // The two colours alternate, so rows 0 and 2 of the kept colours hold the vector property
        // and rows 1 and 3 the mixed one.
        GraphicsHelper::SetMaterial(tint, channels, tint, channels, shininess, &sheet);
        GraphicsHelper::SetColor(tint, &sheet);
        GraphicsHelper::EnableFog(kFogLinear, start, end, density, channels, &sheet);
    };

    forward();
    EXPECT_EQ(m_Device->plain, (std::vector<std::string>{"blend", "material", "color", "fog"}));
    EXPECT_TRUE(m_Device->recorded.empty());
    EXPECT_EQ(m_Device->alphaRef, 0.25f);
    EXPECT_EQ(m_Device->shininess, 0.75f);
    EXPECT_EQ(m_Device->colors[0][2], 0.3f);
    // Red comes from the float property, not the written 0, while the blue checked next has no
    // property and stays at the written 0.25.
    EXPECT_EQ(m_Device->colors[1][0], 0.5f);
    EXPECT_EQ(m_Device->colors[1][2], 0.25f);
    EXPECT_EQ(m_Device->color[3], 0.4f);
    EXPECT_EQ(m_Device->fog.fogMode, int(kFogLinear));
    EXPECT_EQ(m_Device->fog.start, 10.0f);
    EXPECT_EQ(m_Device->fog.end, 20.0f);
    EXPECT_EQ(m_Device->fog.density, 0.5f);
    EXPECT_EQ(m_Device->fog.color[0], 0.5f);

    // Recording: the written values go as they are, with the sheet that resolves them later.
    m_Device->plain.clear();
    // Only the device's flag changes; the arguments and the sheet are the same as before.
    m_Device->SetRecording(true);
    forward();
    EXPECT_TRUE(m_Device->plain.empty());
    EXPECT_EQ(m_Device->recorded, (std::vector<std::string>{"blend", "material", "color", "fog"}));
    // The very sheet that was passed in arrives, not a copy, so whoever resolves later needs it to
    // be still alive.
    EXPECT_EQ(m_Device->sheet, static_cast<const ShaderPropertySheet*>(&sheet));
    // The written 0.9, although the sheet holds 0.25: nothing is resolved on this route.
    EXPECT_EQ(m_Device->alphaRef, 0.9f);
    EXPECT_EQ(m_Device->shininess, 0.1f);
    EXPECT_EQ(m_Device->colors[1][0], 0.0f);
    EXPECT_EQ(m_Device->color[0], 1.0f);
    EXPECT_EQ(m_Device->fog.start, 1.0f);
}

TEST_F(DrawUtilTests, APassAppliedOnARecordingDeviceHandsItsStateUnresolved)
{
    std::string text = kVertexColorShader;
    // The count of 12 is the length of the text searched for, so the opening is replaced whole.
    // Were the text not found, replace would throw and the test would fail.
    text.replace(text.find("Properties {"), 12,
                 "Properties { _Blue (\"b\", Float) = 0.75 _Cutoff (\"c\", Float) = 0.5 ");
    text.replace(text.find("Pass {"), 6, "Pass { Color (1, 0.5, [_Blue], 1) AlphaTest Greater [_Cutoff] ");
    Vantu::Material* material = MakeMaterial(text.c_str());
    // Not recording yet, so the properties' defaults reach the device as numbers: 0.5 for the
    // alpha reference and 0.75 for blue.
    material->SetPass(0);
    EXPECT_EQ(m_Device->alphaRef, 0.5f);
    EXPECT_EQ(m_Device->color[2], 0.75f);
    // Searched for instead of comparing the whole list, because a pass sends other state besides
    // the colour.
    EXPECT_NE(std::find(m_Device->plain.begin(), m_Device->plain.end(), "color"), m_Device->plain.end());

    m_Device->plain.clear();
    m_Device->SetRecording(true);
    material->SetPass(0);
    for (const char* call : {"color", "blend"})
    {
        EXPECT_EQ(std::find(m_Device->plain.begin(), m_Device->plain.end(), call), m_Device->plain.end())
            << call;
        EXPECT_NE(std::find(m_Device->recorded.begin(), m_Device->recorded.end(), call),
                  m_Device->recorded.end())
            << call;
    }
    // The sheet travels with the values, which stay as the pass wrote them.
    EXPECT_NE(m_Device->sheet, nullptr);
    // A value given only as a property in brackets has no number of its own, so its written part
    // is 0 and the default of 0.5 must not appear.
    EXPECT_EQ(m_Device->alphaRef, 0.0f);
    EXPECT_EQ(m_Device->color[2], 0.0f);
    m_Device->SetRecording(false);
}

// How a mesh reaches its vertex buffer: lazily, for the channels asked, with defaults for what
// a draw needs and the mesh lacks.
TEST_F(DrawUtilTests, AMeshUploadsLazilyForTheChannelsItIsAskedFor)
{
    // One bit per vertex channel, so a set of channels is a sum of these: position with colour is
    // 1 + 4 = 5.
    constexpr uint32_t kPosition = 1, kNormal = 2, kColor = 4, kUV0 = 8, kUV1 = 16;
    Mesh& noIndices = *static_cast<Mesh*>(Make(ClassID_Mesh));
    const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    noIndices.SetVertices(positions.data(), 3);
    // Positions alone aren't enough: without indices there is nothing to draw and no buffer is
    // made.
    EXPECT_EQ(noIndices.AcquireVBO(kPosition), nullptr);

    Mesh& mesh = BuildMesh(positions, {}, {{kMeshTopologyTriangles, {0, 1, 2}}});
    const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
    mesh.SetNormals(normals.data(), 3);
    const std::vector<Vector2f> uvs = {{0, 0}, {1, 0}, {1, 1}};
    mesh.SetUVs(0, uvs.data(), 3);
    ASSERT_NE(mesh.AcquireVBO(kPosition), nullptr);
    // Valid only while the mesh keeps this buffer; after the mesh is emptied and gives it back at
    // the end, the reference must not be used.
    DrawRecordingVBO& vbo = *m_Device->vbos.at(0);
    EXPECT_EQ(vbo.vertexUploads.size(), 1u);
    EXPECT_EQ(vbo.indexUploads.size(), 1u);
    // The mesh has normals and texture coordinates as well, but only the channel asked for counts
    // as uploaded.
    EXPECT_EQ(mesh.GetUploadedChannels(), kPosition);
    // Asking again for what the buffer already has must not cause a second upload.
    mesh.AcquireVBO(kPosition);
    EXPECT_EQ(vbo.vertexUploads.size(), 1u);
    // A new channel sends the vertices again, while the unchanged indices are not resent.
    mesh.AcquireVBO(kPosition | kNormal);
    ASSERT_EQ(vbo.vertexUploads.size(), 2u);
    EXPECT_EQ(vbo.indexUploads.size(), 1u);
    EXPECT_EQ(mesh.GetUploadedChannels(), kPosition | kNormal);

    // A draw that needs colours gives the mesh white ones; a missing second texture coordinate
    // reads the first one's data.
    mesh.AcquireVBO(kPosition | kColor | kUV1);
    // Refers into the vector of uploads, so it holds only until the next upload is appended; it is
    // last read before the mesh turns dynamic.
    const VertexBufferData& desc = vbo.vertexUploads.back();
    std::vector<ColorRGBA> colors(3);
    // Read back from the mesh itself: the white colours are stored in it and not just made up for
    // the upload.
    mesh.CopyColors32(colors.data());
    EXPECT_EQ(colors[1], ColorRGBA(255, 255, 255, 255));
    // The second coordinate is only pointed at the first one's bytes. The upload lists it, but the
    // mesh still doesn't report it as a channel of its own.
    EXPECT_EQ(desc.channels[kVertexChannelTexCoord1].offset, desc.channels[kVertexChannelTexCoord0].offset);
    EXPECT_EQ(desc.channels[kVertexChannelTexCoord1].dimension, 2);
    EXPECT_NE(desc.streams[0].channelMask & kUV1, 0u);
    EXPECT_EQ(mesh.GetAvailableChannels() & kUV1, 0u);
    EXPECT_EQ(desc.vertexCount, 3);

    // Dynamic: every upload marks the stream and the indices dynamic first.
    mesh.MarkDynamic();
    const std::vector<uint32_t> reversed = {2, 1, 0};
    // Indices and vertices are both changed, so the next acquire has to upload both and each flag
    // is sampled afresh.
    mesh.SetTriangles(reversed.data(), 3, 0, kMeshTopologyTriangles, 0);
    mesh.SetVertices(positions.data(), 3);
    mesh.AcquireVBO(kPosition | kUV0);
    EXPECT_EQ(vbo.streamModeAtUpload, int(kStreamModeDynamic));
    EXPECT_TRUE(vbo.indicesDynamicAtUpload);
    // The reversed list begins with 2 where the first began with 0, so this is the new data.
    EXPECT_EQ(vbo.indexUploads.back().indices[0], 2);

    // Emptied, the mesh gives its buffer up at the next upload.
    mesh.Clear(true);
    EXPECT_EQ(mesh.AcquireVBO(kPosition), nullptr);
    EXPECT_TRUE(m_Device->vbos.empty());
}

TEST_F(DrawUtilTests, ReleasingAMeshsDeviceResourcesThroughTheObjectModelFreesItsBufferAndID)
{
    Mesh& mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}, {{kMeshTopologyTriangles, {0, 1, 2}}});
    // Awaking uploads the mesh and gives it an ID without a draw. Both are checked first, so that
    // their absence later means they were released.
    mesh.AwakeAfterLoad(0);
    ASSERT_NE(mesh.GetVBO(), nullptr);
    ASSERT_EQ(m_Device->vbos.size(), 1u);
    ASSERT_NE(mesh.GetMeshID(), 0u);
    // Called through the base class, so the mesh's own override has to be reached by virtual
    // dispatch.
    Object& object = mesh;
    EXPECT_TRUE(object.ReleaseDeviceResources());
    EXPECT_EQ(mesh.GetVBO(), nullptr);
    EXPECT_TRUE(m_Device->vbos.empty());
    // Zero stands for having no ID.
    EXPECT_EQ(mesh.GetMeshID(), 0u);
}

TEST_F(DrawUtilTests, UploadingAsNoLongerReadableDropsTheCopiesTheBufferDoesNotNeed)
{
    // On a device whose buffers outlive a lost context.
    const bool lost = std::exchange(GetGraphicsCaps().buffersLostWithContext, false);
    Mesh& mesh = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}, {{kMeshTopologyTriangles, {0, 1, 2}}});
    mesh.UploadMeshData(true);
    // The capabilities are global, so the former value goes back at once, before an ASSERT could
    // leave the test early with the changed one.
    GetGraphicsCaps().buffersLostWithContext = lost;
    EXPECT_FALSE(mesh.GetIsReadable());
    ASSERT_EQ(m_Device->vbos.size(), 1u);
    EXPECT_EQ(m_Device->vbos[0]->vertexUploads.back().vertexCount, 3);
    // The recording buffer needs neither copy: both are gone, the counts stay.
    EXPECT_EQ(mesh.GetVertexData().GetData(), nullptr);
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    // The index count goes to zero along with the index copy, whereas the vertex count outlives
    // its data. The draw below still works, so it doesn't depend on this count.
    EXPECT_EQ(mesh.GetIndexCount(), 0u);
    // The mesh was built without colours, yet has the channel now: the white default was added
    // before the vertex copy was dropped, as it can't be added afterwards.
    EXPECT_NE(mesh.GetAvailableChannels() & (1u << kVertexChannelColor), 0u);
    // Still drawn from its buffer.
    ASSERT_EQ(mesh.AcquireVBO(1), m_Device->vbos[0]);
    DrawUtil::DrawMesh(PositionAndColor(), mesh, 0);
    EXPECT_EQ(m_Device->vbos[0]->draws.size(), 1u);

    // A private instance of a mesh with a buffer copies its state and is named after it.
    Mesh& shared = BuildMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}, {{kMeshTopologyTriangles, {0, 1, 2}}});
    shared.SetName("Cube");
    shared.AcquireVBO(1);
    Mesh& owner = *static_cast<Mesh*>(Make(ClassID_Mesh));
    Mesh* instance = Mesh::InstantiateForOwner(&shared, owner);
    ASSERT_NE(instance, nullptr);
    // The instance wasn't made by the fixture, so it is listed by hand like the materials.
    created.push_back(instance->GetInstanceID());
    EXPECT_STREQ(instance->GetName(), "Cube Instance");
    EXPECT_EQ(instance->GetIndexCount(), 3u);
    EXPECT_EQ(instance->GetOwner(), &owner);
    // An instance that already belongs to this owner is returned as it is, so repeated calls don't
    // pile up copies.
    EXPECT_EQ(Mesh::InstantiateForOwner(instance, owner), instance);
    // Instancing marks only the copy as owned; the shared mesh can still serve other owners.
    EXPECT_EQ(shared.GetOwner(), nullptr);
}

// Meshes on the device of the run (2.0, or 3.0 under MESA_GLES_VERSION_OVERRIDE=3.0): drawn with
// a material's pass and read back.
class MeshDrawTests : public DrawUtilDrawTests
{
  protected:
    // Reads row by row from the bottom left, so two results of the same size can be compared entry
    // by entry.
    std::vector<uint32_t> ReadAll()
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < DeviceSession::kSize; ++y)
            for (int x = 0; x < DeviceSession::kSize; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    // Pixels whose colours differ by more than the rasteriser's interpolation rounding: the same
    // triangle given with its corners in another order may land one step apart.
    static long DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        long count = 0;
        // Compares only as far as both lists reach. A difference in length then adds one, so lists
        // of unequal size never count as the same.
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += NearColor(a[i], b[i]) ? 0 : 1;
        return count + long(a.size() != b.size());
    }
    // Returns the whole picture. If the pass gives no channels, the check fails and the cleared
    // target is returned, so callers also check that a picture isn't all black.
    std::vector<uint32_t> Draw(Vantu::Material& material, Mesh& mesh)
    {
        Clear();
        const ChannelAssigns* channels = material.SetPass(0);
        EXPECT_NE(channels, nullptr);
        if (channels)
            DrawUtil::DrawMesh(*channels, mesh, 0);
        return ReadAll();
    }
};

TEST_F(MeshDrawTests, AMeshEditedByCodeIsDrawnAndRedrawnAfterEachEdit)
{
    Vantu::Material* material = MakeMaterial(kVertexColorShader);
    Mesh& mesh = MakeTwoQuadMesh();
    // One submesh then holds both quads, so the draw of submesh 0 shows them together.
    mesh.SetSubMeshCount(1);
    const std::vector<uint32_t> both = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
    ASSERT_TRUE(mesh.SetTriangles(both.data(), 12, 0, kMeshTopologyTriangles, 0));
    Draw(*material, mesh);
    EXPECT_TRUE(NearColor(Pixel(8, 16), RGBA(255, 0, 0, 255))) << std::hex << Pixel(8, 16);
    EXPECT_TRUE(NearColor(Pixel(24, 16), RGBA(0, 255, 0, 255))) << std::hex << Pixel(24, 16);

    // New colours, then the right quad's triangles only, then the left quad moved up.
    std::vector<ColorRGBA> blue(8, ColorRGBA(0, 0, 255, 255));
    // Only the colours change here, so the next draw must notice that its uploaded vertices are
    // out of date.
    mesh.SetColors32(blue.data(), 8);
    Draw(*material, mesh);
    EXPECT_TRUE(NearColor(Pixel(8, 16), RGBA(0, 0, 255, 255))) << std::hex << Pixel(8, 16);
    const std::vector<uint32_t> right = {4, 6, 5, 4, 7, 6};
    // The left quad's vertices stay in the mesh but no triangle uses them any more, so that half
    // goes back to black.
    ASSERT_TRUE(mesh.SetTriangles(right.data(), 6, 0, kMeshTopologyTriangles, 0));
    Draw(*material, mesh);
    EXPECT_EQ(Pixel(8, 16), RGBA(0, 0, 0, 255));
    EXPECT_TRUE(NearColor(Pixel(24, 16), RGBA(0, 0, 255, 255))) << std::hex << Pixel(24, 16);

    // After a lost context the mesh uploads itself again when next drawn: a dynamic one and a
    // static one.
    mesh.SetVertices(
        std::vector<Vector3f>{
            {0, -1, 0}, {1, -1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}
            .data(),
        8);
    Mesh& dynamic = MakeTwoQuadMesh();
    dynamic.MarkDynamic();
    // Both kinds go through the same loss, because a dynamic mesh uploads to its buffer in another
    // mode than a static one.
    for (Mesh* drawn : {&mesh, &dynamic})
    {
        const std::vector<uint32_t> before = Draw(*material, *drawn);
        // The picture must not be all black, or the comparison after the reload would also pass if
        // nothing were drawn either time.
        EXPECT_NE(std::count(before.begin(), before.end(), RGBA(0, 0, 0, 255)), long(before.size()));
        m_Active->ReloadResources();
        // The target has to be made again after the reload, before the next draw and the reading
        // of its pixels.
        ASSERT_TRUE(m_Session.context->MakeFramebuffer(DeviceSession::kSize, DeviceSession::kSize));
        // The reload's render textures left the device's viewport at their size: the device sends
        // its own with the next targets, so the viewport is set again, as a camera does.
        m_Active->SetViewport(0, 0, DeviceSession::kSize, DeviceSession::kSize);
        // Compared exactly and without tolerance, since the same triangles in the same order are
        // drawn again.
        EXPECT_EQ(Draw(*material, *drawn), before) << (drawn == &mesh ? "static" : "dynamic");
    }
    // The dynamic mesh was drawn last, and its red left quad covers this point; the static one has
    // nothing in the left half.
    EXPECT_TRUE(NearColor(Pixel(8, 8), RGBA(255, 0, 0, 255))) << std::hex << Pixel(8, 8);
}

// A mesh that scripts cannot read keeps its CPU data where the device's buffers are lost with
// the context (the 2.0 device), and uploads it again after a loss; the 3.0 device's buffers
// keep their own copies and the mesh frees its data.
TEST_F(MeshDrawTests, AMeshScriptsCannotReadIsDrawnAgainAfterALostContext)
{
    Vantu::Material* material = MakeMaterial(kVertexColorShader);
    Mesh& mesh = MakeTwoQuadMesh();
    mesh.UploadMeshData(true);
    // Read from the device of the run, so one test covers both: the data must remain where buffers
    // are lost and must be gone where they aren't.
    const bool keeps = GetGraphicsCaps().buffersLostWithContext;
    EXPECT_EQ(keeps, m_Active->GetRenderer() == kGfxRendererOpenGLES20);
    EXPECT_EQ(mesh.GetVertexData().GetData() != nullptr, keeps);
    // Drawn before the loss to have a picture to compare with, and to show that the mesh draws
    // whether or not its data was kept.
    const std::vector<uint32_t> before = Draw(*material, mesh);
    EXPECT_TRUE(NearColor(Pixel(8, 16), RGBA(255, 0, 0, 255))) << std::hex << Pixel(8, 16);
    m_Active->ReloadResources();
    ASSERT_TRUE(m_Session.context->MakeFramebuffer(DeviceSession::kSize, DeviceSession::kSize));
    m_Active->SetViewport(0, 0, DeviceSession::kSize, DeviceSession::kSize); // as above
    EXPECT_EQ(Draw(*material, mesh), before);
}

TEST_F(MeshDrawTests, AStripThroughTheStripifierDrawsTheSamePixelsAsItsTriangles)
{
    Vantu::Material* material = MakeMaterial(kVertexColorShader);
    // A ribbon of six triangles across the target, colours varying along it.
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA> colors;
    // Adds one bottom and one top vertex per step, so even indices lie on the lower edge and odd
    // ones on the upper. x runs from -0.9 to 0.9, and the largest colour step, 60 * 3 = 180, still
    // fits a byte.
    for (int i = 0; i < 4; ++i)
    {
        const float x = -0.9f + 0.6f * float(i);
        positions.push_back(Vector3f(x, -0.7f + 0.1f * float(i), 0));
        positions.push_back(Vector3f(x + 0.1f, 0.8f - 0.05f * float(i), 0));
        colors.push_back(ColorRGBA(uint8_t(60 * i), 200, uint8_t(255 - 60 * i), 255));
        colors.push_back(ColorRGBA(255, uint8_t(60 * i), 0, 255));
    }
    std::vector<int32_t> list;
    for (int32_t q = 0; q < 3; ++q)
    {
        // For q = 1 the corners are 2, 3, 4 and 5, giving the triangles 2, 3, 4 and 4, 3, 5. Both
        // are clockwise, as the device faces front.
        const int32_t a = 2 * q, b = a + 1, c = a + 2, d = a + 3;
        list.insert(list.end(), {a, b, c, c, b, d});
    }
    Mesh& asList = BuildMesh(positions, colors, {{kMeshTopologyTriangles, {}}});
    ASSERT_TRUE(asList.SetTrianglesFromScript(list.data(), uint32_t(list.size()), 0, kMeshTopologyTriangles));
    Mesh& asStrip = BuildMesh(positions, colors, {{kMeshTopologyTriangles, {}}});
    // The device's stripifier, installed as graphics start-up installs it.
    RegisterTriangleStripifier();
    // The input is the same triangle list, not a strip; turning it into one is the stripifier's
    // work.
    const bool stripped = asStrip.SetTriangleStrip(list.data(), uint32_t(list.size()), 0);
    // The factory is global. It is removed before the result is asserted, so a failure can't leave
    // it installed for later tests.
    SetTriangleStripifierFactory(nullptr);
    ASSERT_TRUE(stripped);
    EXPECT_EQ(asStrip.GetSubMesh(0).topology, int(kMeshTopologyTriangleStrip));
    // Six triangles take 18 indices as a list. An unbroken strip needs only two more than the
    // number of triangles, which is 8.
    EXPECT_LT(asStrip.GetIndexCount(), asList.GetIndexCount());

    // Culling off: winding differences of the strip must not hide what the list shows.
    std::string text = kVertexColorShader;
    text.replace(text.find("Pass {"), 6, "Pass { Cull Off ");
    Vantu::Material* twoSided = MakeMaterial(text.c_str());
    const std::vector<uint32_t> fromList = Draw(*twoSided, asList), fromStrip = Draw(*twoSided, asStrip);
    EXPECT_EQ(DifferingPixels(fromList, fromStrip), 0);
    // Guards the comparison above: two blank pictures would agree as well.
    EXPECT_NE(std::count(fromList.begin(), fromList.end(), RGBA(0, 0, 0, 255)), long(fromList.size()));
    // With culling the strip keeps the list's winding: the same pixels again.
    const std::vector<uint32_t> culledList = Draw(*material, asList), culledStrip = Draw(*material, asStrip);
    EXPECT_EQ(DifferingPixels(culledList, culledStrip), 0);
    // Culling changes nothing in the list's picture, so its triangles all face front and the strip
    // was compared against the complete ribbon.
    EXPECT_EQ(DifferingPixels(culledList, fromList), 0);
}

TEST_F(MeshDrawTests, AMeshFromContentIsDrawn)
{
    // The mesh is a red left half and a blue right half in one submesh. Its pathID of 5 is the
    // number by which the object is read back below.
    const std::string source = R"({"objects": [{"pathID": 5, "class": "Mesh", "fields": {"m_Name": "Halves",
        "m_MeshCompression": 2}, "mesh": {
        "positions": [[-1, -1, 0], [0, -1, 0], [0, 1, 0], [-1, 1, 0], [0, -1, 0], [1, -1, 0], [1, 1, 0], [0, 1, 0]],
        "colors": [[255, 0, 0, 255], [255, 0, 0, 255], [255, 0, 0, 255], [255, 0, 0, 255],
                   [0, 0, 255, 255], [0, 0, 255, 255], [0, 0, 255, 255], [0, 0, 255, 255]],
        "subMeshes": [{"indices": [0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6]}]}}]})";
    const std::string folder = TestTemporaryRoot() + "/MeshDrawTests";
    std::filesystem::create_directories(folder);
    {
        FILE* file = fopen((folder + "/halves.json").c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs(source.c_str(), file);
        // Closing flushes the text to disk, which must happen before the builder opens the file.
        fclose(file);
    }
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildSerializedFile(folder + "/halves.json", folder + "/halves", errors))
        << (errors.empty() ? "" : errors[0]);
    // In place before the file is opened and for the rest of the test, so reading the object
    // happens under this table.
    ScopedReferenceTable references;
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(folder + "/halves", nullptr, 4096, 2, 0, 0));
    Object* object = nullptr;
    file.ReadObject(5, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
    // The cast of a null pointer is null too, so the one check after it covers both a failed read
    // and an object of another class.
    Mesh* mesh = dynamic_cast<Mesh*>(object);
    ASSERT_NE(mesh, nullptr);
    created.push_back(mesh->GetInstanceID());
    // Reading only fills in the fields; awaking is what uploads the mesh, so the buffer is
    // expected before a draw has asked for it.
    mesh->AwakeAfterLoad(0);
    EXPECT_NE(mesh->GetVBO(), nullptr);
    // Goes through the same helper and shader as the meshes edited by code, so the pixels show
    // that positions, colours and indices all survived the file.
    Draw(*MakeMaterial(kVertexColorShader), *mesh);
    EXPECT_TRUE(NearColor(Pixel(8, 16), RGBA(255, 0, 0, 255))) << std::hex << Pixel(8, 16);
    EXPECT_TRUE(NearColor(Pixel(24, 16), RGBA(0, 0, 255, 255))) << std::hex << Pixel(24, 16);
}
