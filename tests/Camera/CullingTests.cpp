// Culling and the scene renderer registry: boxes against frustums, the per-entry test, the
// registry's handles, deferred removals and visibility notifications, and cameras drawing what
// they see of a registered mesh on Mesa.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Core/Utilities/MurmurHash2.h"
#include "Runtime/Core/Utilities/RenderPipelineInterface.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/GfxDevice/GLES30/GfxDeviceGLES30.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderDevicePrograms.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Shaders/ShaderTestDevice.h"

namespace
{
const bool g_CullingRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_RenderSettings, &RegisterClass_RenderSettings) &&
    UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
    UseRealClassForTests(ClassID_RenderTexture, &RegisterClass_RenderTexture);

using Vantu::GameObject;

// Looking down +z from the origin: a 90 degree perspective view from 1 to 100.
Matrix4x4f PerspectiveView()
{
    Matrix4x4f projection, view, out;
    projection.SetPerspective(90, 1, 1, 100);
    view.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(&projection, &view, &out);
    return out;
}

TEST(CullingPlanes, BoxesAgainstFrustums)
{
    struct Case
    {
        const char* what;
        AABB box;
        bool outside;
    };
    const Case cases[] = {
        {"inside", AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), false},
        {"behind", AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), true},
        {"left of the view", AABB(Vector3f(-50, 0, 10), Vector3f(1, 1, 1)), true},
        {"above the view", AABB(Vector3f(0, 50, 10), Vector3f(1, 1, 1)), true},
        {"straddling the left plane", AABB(Vector3f(-10, 0, 10), Vector3f(1, 1, 1)), false},
        {"straddling the near plane", AABB(Vector3f(0, 0, 1), Vector3f(0.5f, 0.5f, 0.5f)), false},
        {"beyond the far plane", AABB(Vector3f(0, 0, 150), Vector3f(1, 1, 1)), true},
        {"straddling the far plane", AABB(Vector3f(0, 0, 100), Vector3f(1, 1, 1)), false},
        {"enclosing the whole view", AABB(Vector3f(0, 0, 50), Vector3f(500, 500, 500)), false},
        {"a point inside", AABB(Vector3f(1, 1, 5), Vector3f(0, 0, 0)), false},
    };
    Plane planes[6];
    ExtractProjectionPlanes(PerspectiveView(), planes);
    for (const Plane& p : planes)
        EXPECT_NEAR(Magnitude(p.normal), 1, 1e-5f);
    for (const Case& c : cases)
        EXPECT_EQ(IsBoxOutsidePlanes(c.box, planes, 6), c.outside) << c.what;

    // Orthographic: 10 x 10 around the axis, 0 to 20 deep.
    Matrix4x4f ortho, view, worldToClip;
    ortho.SetOrtho(-5, 5, -5, 5, 0, 20);
    view.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(&ortho, &view, &worldToClip);
    ExtractProjectionPlanes(worldToClip, planes);
    EXPECT_FALSE(IsBoxOutsidePlanes(AABB(Vector3f(4.5f, 0, 10), Vector3f(1, 1, 1)), planes, 6));
    EXPECT_TRUE(IsBoxOutsidePlanes(AABB(Vector3f(6.5f, 0, 10), Vector3f(1, 1, 1)), planes, 6));

    // Degenerate views give no NaN planes; a plane without a normal culls nothing.
    Matrix4x4f zero;
    for (int i = 0; i < 16; ++i)
        zero[i] = 0;
    Matrix4x4f flat;
    flat.SetPerspective(60, 1, 10, 10);
    for (const Matrix4x4f& degenerate : {zero, flat})
    {
        ExtractProjectionPlanes(degenerate, planes);
        for (const Plane& p : planes)
        {
            EXPECT_TRUE(std::isfinite(p.distance) && std::isfinite(p.normal.x) && std::isfinite(p.normal.y) &&
                        std::isfinite(p.normal.z));
        }
    }
    ExtractProjectionPlanes(zero, planes);
    for (const AABB& box :
         {AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, -1e6f), Vector3f(0, 0, 0))})
        EXPECT_FALSE(IsBoxOutsidePlanes(box, planes, 6));
}

TEST(CullingEntries, LayersLevelsOfDetailAndLayerDistances)
{
    BaseRenderer* someRenderer = reinterpret_cast<BaseRenderer*>(uintptr_t(16));
    CullSetup setup;
    setup.cullingMask = 1u << 31;
    setup.layerCullMode = kLayerCullNone;
    SceneEntry entry;
    entry.renderer = someRenderer;
    entry.layer = 31;
    const AABB box(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    EXPECT_TRUE(IsEntryVisible(entry, box, setup));
    entry.layer = 30;
    EXPECT_FALSE(IsEntryVisible(entry, box, setup));
    entry.layer = 31;
    entry.disabled = true;
    EXPECT_FALSE(IsEntryVisible(entry, box, setup));
    entry.disabled = false;
    entry.renderer = nullptr;
    EXPECT_FALSE(IsEntryVisible(entry, box, setup));
    entry.renderer = someRenderer;

    // Levels of detail: a mask of 0 is never culled; otherwise it needs a bit of its group's mask.
    const uint8_t masks[2] = {1, 2};
    setup.lodMasks = masks;
    setup.lodMaskCount = 2;
    entry.lodGroup = 1;
    entry.lodIndexMask = 1;
    EXPECT_FALSE(IsEntryVisible(entry, box, setup));
    entry.lodIndexMask = 2;
    EXPECT_TRUE(IsEntryVisible(entry, box, setup));
    entry.lodIndexMask = 0;

    // Spherical: 0 never culls; otherwise the centre within the distance.
    setup.layerCullMode = kLayerCullSpherical;
    EXPECT_TRUE(IsEntryVisible(entry, box, setup));
    setup.layerDistances[31] = 9;
    EXPECT_FALSE(IsEntryVisible(entry, box, setup));
    setup.layerDistances[31] = 10;
    EXPECT_TRUE(IsEntryVisible(entry, box, setup));

    // Planar: the far plane's normal at the layer's distance.
    setup.layerCullMode = kLayerCullPlanar;
    setup.planes[5] = Plane(Vector3f(0, 0, -1), 0);
    setup.layerDistances[31] = 8.5f;
    EXPECT_FALSE(IsEntryVisible(entry, box, setup));
    setup.layerDistances[31] = 9.5f;
    EXPECT_TRUE(IsEntryVisible(entry, box, setup));
}

// A renderer of a box at a position, counting its notifications and handle changes.
class BoxRenderer : public BaseRenderer
{
  public:
    explicit BoxRenderer(const Vector3f& position = Vector3f::zero, int layer = 0)
        : BaseRenderer(0), m_Position(position), m_Layer(layer)
    {
    }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix.SetTranslate(m_Position);
        m_TransformInfo.worldAABB = AABB(m_Position, Vector3f(1, 1, 1));
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f(1, 1, 1));
    }
    void BecameVisible() override
    {
        BaseRenderer::BecameVisible();
        ++becameVisible;
    }
    void BecameInvisible() override
    {
        BaseRenderer::BecameInvisible();
        ++becameInvisible;
    }
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 0; }
    Vantu::Material* GetMaterial(int) const override { return nullptr; }
    void SetSceneHandle(int h) override { handle = h; }

    int becameVisible = 0, becameInvisible = 0, handle = -1;
    Vector3f m_Position;
    int m_Layer;
};

TEST(BaseRendererLightmaps, IndicesOutOfRangeAreRefused)
{
    LogCapture log;
    BoxRenderer renderer;
    EXPECT_EQ(renderer.GetLightmapIndexInt(), -1);
    renderer.SetLightmapIndexInt(3);
    EXPECT_EQ(renderer.GetLightmapIndexInt(), 3);
    EXPECT_TRUE(renderer.IsLightmapped());
    renderer.SetLightmapIndexInt(-1);
    EXPECT_EQ(renderer.GetLightmapIndexInt(), -1);
    EXPECT_TRUE(log.GetLines().empty());
    for (int bad : {256, -2})
    {
        renderer.SetLightmapIndexInt(5);
        renderer.SetLightmapIndexInt(bad);
        EXPECT_EQ(renderer.GetLightmapIndexInt(), -1);
        EXPECT_TRUE(log.Saw("Lightmap index must be less than 256")) << bad;
        log.Clear();
    }
    renderer.SetLightmapIndexInt(254);
    EXPECT_FALSE(renderer.IsLightmapped());
    EXPECT_TRUE(renderer.HasLightmapIndex());
    renderer.SetLightmapIndexInt(253);
    EXPECT_TRUE(renderer.IsLightmapped());
}

// Any renderer, component or not, can carry per-renderer values; equal values hash alike.
TEST(BaseRendererCustomProperties, TheHashFollowsTheValues)
{
    BoxRenderer a, b;
    EXPECT_EQ(a.UpdateCustomPropertiesHash(), 0u);
    a.GetOrCreateCustomProperties();
    EXPECT_EQ(a.UpdateCustomPropertiesHash(), MurmurHash2(nullptr, 0, 0x9747B28C));
    const int id = FastPropertyName("_Tint").index;
    a.GetOrCreateCustomProperties().AddPropertyFloat(id, 2.0f);
    b.GetOrCreateCustomProperties().AddPropertyFloat(id, 2.0f);
    EXPECT_EQ(a.UpdateCustomPropertiesHash(), b.UpdateCustomPropertiesHash());
    EXPECT_EQ(a.GetCustomPropertiesHash(), b.GetCustomPropertiesHash());
    b.GetOrCreateCustomProperties().AddPropertyFloat(FastPropertyName("_Other").index, 3.0f);
    EXPECT_NE(a.GetCustomPropertiesHash(), b.UpdateCustomPropertiesHash());
}

class SceneRegistryTests : public ::testing::Test
{
  protected:
    int Add(BoxRenderer& r) { return r.handle = m_Registry.AddRendererToScene(r); }
    // A frustum cull of the registry as a camera at the origin looking down +z would do it.
    void Cull(CullOutput& output)
    {
        output = CullOutput();
        ExtractProjectionPlanes(PerspectiveView(), output.setup.planes);
        output.setup.planeCount = 6;
        output.setup.cullingMask = ~0u;
        output.setup.lists[kDynamicRenderers] = {m_Registry.GetBounds(), m_Registry.GetEntries(),
                                                 m_Registry.GetCount()};
        for (int i = 0; i < m_Registry.GetCount(); ++i)
            if (!IsBoxOutsidePlanes(m_Registry.GetBounds()[i], output.setup.planes, 6))
                output.visibleIndices[kDynamicRenderers].push_back(i);
        m_Registry.MarkVisible(output);
    }

    SceneRegistry m_Registry;
    LogCapture m_Log;
};

TEST_F(SceneRegistryTests, RemovingMovesTheLastEntryIntoTheGap)
{
    BoxRenderer a, b, c;
    EXPECT_EQ(Add(a), 0);
    EXPECT_EQ(Add(b), 1);
    EXPECT_EQ(Add(c), 2);
    EXPECT_EQ(m_Registry.RemoveRenderer(3), nullptr);
    EXPECT_TRUE(m_Log.Saw("Invalid SceneHandle"));
    EXPECT_EQ(m_Registry.GetCount(), 3);
    // The last one: nothing moves.
    EXPECT_EQ(m_Registry.RemoveRenderer(2), &c);
    EXPECT_EQ(a.handle, 0);
    EXPECT_EQ(b.handle, 1);
    Add(c);
    EXPECT_EQ(m_Registry.RemoveRenderer(0), &a);
    EXPECT_EQ(c.handle, 0);
    EXPECT_EQ(m_Registry.GetEntry(0).renderer, &c);
    EXPECT_EQ(m_Registry.GetCount(), 2);
}

TEST_F(SceneRegistryTests, RemovalsDuringCallbacksAreDeferredAndAppliedHighestFirst)
{
    BoxRenderer r[4];
    for (BoxRenderer& renderer : r)
        Add(renderer);
    m_Registry.RaiseCallbackDepth(true);
    BoxRenderer late;
    EXPECT_EQ(m_Registry.AddRendererToScene(late), -1);
    EXPECT_EQ(m_Registry.RemoveRenderer(1), &r[1]);
    EXPECT_EQ(m_Registry.RemoveRenderer(3), &r[3]);
    EXPECT_EQ(m_Registry.GetCount(), 4);
    EXPECT_TRUE(m_Registry.GetEntry(1).disabled);
    m_Registry.RaiseCallbackDepth(false);
    m_Registry.ApplyPendingRemovals();
    ASSERT_EQ(m_Registry.GetCount(), 2);
    EXPECT_EQ(m_Registry.GetEntry(0).renderer, &r[0]);
    EXPECT_EQ(m_Registry.GetEntry(1).renderer, &r[2]);
    EXPECT_EQ(r[2].handle, 1);
}

TEST_F(SceneRegistryTests, ADeferredRemovalSurvivesAnImmediateOneBeforeItIsApplied)
{
    // Four renderers; some leave during a callback (their renderer is freed right after), then
    // one leaves at once, before the deferred removals are applied.
    const struct
    {
        std::vector<int> deferred;
        int immediate;
        std::vector<int> left; // the renderers that remain, in entry order
    } cases[] = {
        {{3}, 1, {0, 2}},
        {{1}, 0, {3, 2}},
        {{2, 3}, 0, {1}},
        {{1, 3}, 2, {0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.immediate);
        BoxRenderer r[4];
        for (BoxRenderer& renderer : r)
            Add(renderer);
        m_Registry.RaiseCallbackDepth(true);
        for (int i : c.deferred)
        {
            EXPECT_EQ(m_Registry.RemoveRenderer(r[i].handle), &r[i]);
            r[i].handle = -1;
        }
        m_Registry.RaiseCallbackDepth(false);
        EXPECT_EQ(m_Registry.RemoveRenderer(r[c.immediate].handle), &r[c.immediate]);
        r[c.immediate].handle = -1;
        m_Registry.ApplyPendingRemovals();
        EXPECT_FALSE(m_Log.Saw("Invalid SceneHandle"));
        ASSERT_EQ(m_Registry.GetCount(), int(c.left.size()));
        for (size_t k = 0; k < c.left.size(); ++k)
        {
            EXPECT_EQ(m_Registry.GetEntry(int(k)).renderer, &r[c.left[k]]) << k;
            EXPECT_EQ(r[c.left[k]].handle, int(k));
        }
        // The removed renderers were never told a handle again.
        for (int i : c.deferred)
            EXPECT_EQ(r[i].handle, -1);
        while (m_Registry.GetCount() > 0)
            m_Registry.RemoveRenderer(0);
    }
}

// Leaves the registry from its own became-invisible call, as a destroyed renderer does.
class LeavingRenderer : public BoxRenderer
{
  public:
    using BoxRenderer::BoxRenderer;
    void BecameInvisible() override
    {
        BoxRenderer::BecameInvisible();
        if (registry && handle >= 0)
            registry->RemoveRenderer(handle);
        handle = -1;
    }
    SceneRegistry* registry = nullptr;
};

TEST_F(SceneRegistryTests, ARendererLeavingFromBecameInvisibleLetsTheOthersHearTheirsInTheSamePass)
{
    LeavingRenderer first(Vector3f(0, 0, 10)), last(Vector3f(0, 0, 10));
    Add(first);
    Add(last);
    first.registry = &m_Registry;
    last.registry = &m_Registry;
    CullOutput output;
    Cull(output);
    m_Registry.EndFrameVisibility();
    // Nothing seen in the next frame: both go invisible and leave, in one pass.
    m_Registry.EndFrameVisibility();
    EXPECT_EQ(first.becameInvisible, 1);
    EXPECT_EQ(last.becameInvisible, 1);
    EXPECT_EQ(m_Registry.GetCount(), 0);
    EXPECT_FALSE(m_Log.Saw("Invalid SceneHandle"));
}

TEST_F(SceneRegistryTests, VisibilityIsAnnouncedOncePerChange)
{
    BoxRenderer seen(Vector3f(0, 0, 10)), unseen(Vector3f(0, 0, -10));
    Add(seen);
    Add(unseen);
    CullOutput output;
    // Two cameras in frame 1.
    Cull(output);
    Cull(output);
    EXPECT_EQ(seen.becameVisible, 1);
    EXPECT_TRUE(seen.IsVisible());
    EXPECT_EQ(unseen.becameVisible, 0);
    m_Registry.EndFrameVisibility();
    // Frame 2: still seen, no new notification.
    Cull(output);
    EXPECT_EQ(seen.becameVisible, 1);
    m_Registry.EndFrameVisibility();
    // Frame 3: moved away; invisible at the end of the frame, once.
    seen.m_Position = Vector3f(0, 0, -10);
    seen.SetTransformDirty();
    m_Registry.SetBoundsDirty(0);
    m_Registry.ApplyPendingBoundsUpdates();
    Cull(output);
    EXPECT_EQ(seen.becameInvisible, 0);
    m_Registry.EndFrameVisibility();
    EXPECT_EQ(seen.becameInvisible, 1);
    EXPECT_FALSE(seen.IsVisible());
    m_Registry.EndFrameVisibility();
    EXPECT_EQ(seen.becameInvisible, 1);
}

// The scene cull keeps exactly the entries whose boxes pass the planes and the per-entry test, in
// list order, each with its renderer's transform block: with a camera's six planes (its own fast
// path) and with another count, over a grid of boxes that also straddles every plane.
TEST(CullingScene, VisibleEntriesAreTheBoxesThatPassInListOrder)
{
    ASSERT_EQ(GetSceneRegistryPtr(), nullptr) << "a registry left by another test would be told of these";
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    std::vector<SceneEntry> entries;
    std::vector<AABB> bounds;
    for (float z = -4; z <= 106; z += 5.5f)
        for (float y = -60; y <= 60; y += 7.5f)
            for (float x = -60; x <= 60; x += 7.5f)
            {
                renderers.push_back(
                    std::make_unique<BoxRenderer>(Vector3f(x, y, z), int(renderers.size() % 3)));
                SceneEntry entry;
                entry.renderer = renderers.back().get();
                entry.layer = renderers.back()->GetLayer();
                entries.push_back(entry);
                bounds.push_back(AABB(Vector3f(x, y, z), Vector3f(1, 1, 1)));
            }
    for (int planeCount : {6, 5})
    {
        CullOutput output;
        CullSetup& setup = output.setup;
        ExtractProjectionPlanes(PerspectiveView(), setup.planes);
        setup.planeCount = planeCount;
        setup.cullingMask = ~(1u << 2);
        setup.lists[kDynamicRenderers] = {bounds.data(), entries.data(), int(entries.size())};
        std::vector<int32_t> expected;
        for (int i = 0; i < int(entries.size()); ++i)
            if (!IsBoxOutsidePlanes(bounds[size_t(i)], setup.planes, planeCount) &&
                IsEntryVisible(entries[size_t(i)], bounds[size_t(i)], setup))
                expected.push_back(i);
        ASSERT_GT(expected.size(), 20u);
        ASSERT_LT(expected.size(), entries.size() / 2);
        CullScene(setup, output);
        EXPECT_EQ(output.visibleIndices[kDynamicRenderers], expected) << planeCount;
        ASSERT_EQ(output.visibleEntries.size(), expected.size()) << planeCount;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            const BoxRenderer& renderer = *renderers[size_t(expected[k])];
            EXPECT_EQ(output.visibleEntries[k].renderer, &renderer);
            EXPECT_EQ(output.visibleEntries[k].transform.worldAABB.m_Center, renderer.m_Position);
        }
    }
}

// A quad of one colour, 2 x 2 around its position in the xy plane.
class QuadRenderer : public BoxRenderer
{
  public:
    QuadRenderer(Mesh& mesh, Vantu::Material& material, const Vector3f& position, int layer)
        : BoxRenderer(position, layer), m_Mesh(mesh), m_Material(material)
    {
    }
    void Render(int subset, const ChannelAssigns& channels) override
    {
        Matrix4x4f world;
        world.SetTranslate(m_Position);
        DrawUtil::DrawMeshWithMatrix(channels, m_Mesh, world, subset);
    }
    int GetMaterialCount() const override { return 1; }
    Vantu::Material* GetMaterial(int) const override { return &m_Material; }

    Mesh& m_Mesh;
    Vantu::Material& m_Material;
};

// Vertex colour through.
const char* kVertexColorShader =
    "Shader \"Test/CameraQuad\" { SubShader { Pass { Cull Off "
    "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"color\" Color \"#ifdef "
    "VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor; uniform mat4 "
    "glstate_matrix_mvp;\nvarying "
    "lowp vec4 v_Color;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_Color = _glesColor; "
    "}\n#endif\n#ifdef FRAGMENT\nvarying lowp vec4 v_Color;\nvoid main() { gl_FragColor = v_Color; "
    "}\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }";

class CameraCullDrawTests : public GameObjectFixture
{
  protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        ResetShaderRegistries();
        m_Started = m_Session.Start("CameraCullDrawTests");
        ASSERT_TRUE(m_Started) << GLESTestContext::Error();
        Prismel::SetGpuProgramFactory(nullptr);
        m_Device.reset(CreateGfxDeviceGLES());
        glUseProgram(0);
        InstallShaderProgramServices();
        SetGfxDevice(m_Device.get());
        // The screen is the tests' framebuffer as it is bound.
        m_BackBufferColor = m_Device->GetBackBufferColorSurface();
        m_BackBufferDepth = m_Device->GetBackBufferDepthSurface();
        m_Device->SetBackBufferColorSurface(RenderSurfaceHandle());
        m_Device->SetBackBufferDepthSurface(RenderSurfaceHandle());
        DestroyCameraManager();
        CreateCameraManager();
        DestroySceneRegistry();
        CreateSceneRegistry();
        GetCameraManagerPtr()->SetWindowRect(Rectf(0, 0, DeviceSession::kSize, DeviceSession::kSize));
    }
    void TearDown() override
    {
        for (auto& renderer : m_Renderers)
            GetSceneRegistryPtr()->RemoveRenderer(renderer->handle);
        m_Renderers.clear();
        Shader::CleanupShaderSystem();
        GameObjectFixture::TearDown();
        DestroyCameraManager();
        DestroySceneRegistry();
        if (m_Device)
        {
            m_Device->SetBackBufferColorSurface(m_BackBufferColor);
            m_Device->SetBackBufferDepthSurface(m_BackBufferDepth);
        }
        SetGfxDevice(m_Session.device.get());
        RemoveShaderProgramServices();
        m_Device.reset();
        glUseProgram(0);
        if (m_Started)
            m_Session.Stop();
        ResetShaderRegistries();
    }

    Camera* NewCamera(const Vector3f& position)
    {
        GameObject* go = NewGameObject("camera", nullptr, {}, false);
        Camera* camera = MakeReset<Camera>(ClassID_Camera);
        go->AddComponentInternal(camera);
        go->GetTransform()->SetPosition(position);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf{0, 0, 0, 1});
        go->Activate();
        return camera;
    }

    void MakeQuadAssets()
    {
        if (!m_Material)
        {
            Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
            EXPECT_TRUE(shader->SetScript(kVertexColorShader));
            m_Material = Vantu::Material::CreateMaterial(*shader, 0);
            created.push_back(m_Material->GetInstanceID());
            m_Mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
            const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
            const ColorRGBA colors[4] = {ColorRGBA(255, 0, 0, 255), ColorRGBA(255, 0, 0, 255),
                                         ColorRGBA(255, 0, 0, 255), ColorRGBA(255, 0, 0, 255)};
            const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
            m_Mesh->SetVertices(positions, 4);
            m_Mesh->SetColors32(colors, 4);
            EXPECT_TRUE(m_Mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
        }
    }

    QuadRenderer& AddQuad(const Vector3f& position, int layer = 0)
    {
        MakeQuadAssets();
        m_Renderers.push_back(std::make_unique<QuadRenderer>(*m_Mesh, *m_Material, position, layer));
        QuadRenderer& renderer = *m_Renderers.back();
        renderer.handle = GetSceneRegistryPtr()->AddRendererToScene(renderer);
        return renderer;
    }

    int DrawFrame()
    {
        m_Device->GetFrameStats().ResetFrame();
        GetRenderPipelineInterface().RenderOnscreenCameras();
        return m_Device->GetFrameStats().GetDrawStats().calls;
    }
    uint32_t Pixel(int x, int y) const { return m_Session.Pixel(x, y); }

    DeviceSession m_Session;
    std::unique_ptr<GfxDevice> m_Device;
    RenderSurfaceHandle m_BackBufferColor, m_BackBufferDepth;
    std::vector<std::unique_ptr<QuadRenderer>> m_Renderers;
    Vantu::Material* m_Material = nullptr;
    Mesh* m_Mesh = nullptr;
    bool m_Started = false;
};

const uint32_t kRed = RGBA(255, 0, 0, 255), kBlack = RGBA(0, 0, 0, 255);

// A shader whose programs failed while a camera drew falls back once that camera's render ends,
// before the next camera draws.
TEST_F(CameraCullDrawTests, ShadersThatBrokeDuringARenderFallBackWhenItEnds)
{
    NewCamera(Vector3f(0, 0, -5));
    AddQuad(Vector3f(0, 0, 0));
    Shader* shader = m_Material->GetShader();
    ASSERT_TRUE(shader->IsSupported());
    DrawFrame();
    EXPECT_TRUE(shader->IsSupported());
    Shader::QueueBrokenShader(shader);
    DrawFrame();
    EXPECT_FALSE(shader->IsSupported());
}

TEST_F(CameraCullDrawTests, APerspectiveCameraDrawsWhatItSeesAtKnownPixels)
{
    // 5 in front of a 60 degree camera, the 2 x 2 quad covers the middle third of the view.
    NewCamera(Vector3f(0, 0, -5));
    AddQuad(Vector3f::zero);
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(Pixel(16, 16), kRed);
    EXPECT_EQ(Pixel(12, 20), kRed);
    EXPECT_EQ(Pixel(3, 16), kBlack);
    EXPECT_EQ(Pixel(16, 29), kBlack);
}

TEST_F(CameraCullDrawTests, AnOrthographicCameraDrawsWhatItSeesAtKnownPixels)
{
    // Orthographic size 2: the quad one unit right fills the right half of the view.
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2);
    AddQuad(Vector3f(1, 0, 0));
    EXPECT_EQ(DrawFrame(), 1);
    // The view is 4 units high: the quad's 2 cover the middle half of the rows.
    EXPECT_EQ(Pixel(24, 16), kRed);
    EXPECT_EQ(Pixel(17, 10), kRed);
    EXPECT_EQ(Pixel(14, 16), kBlack);
    EXPECT_EQ(Pixel(24, 4), kBlack);
}

TEST_F(CameraCullDrawTests, RenderersOutsideTheViewOrOnMaskedLayersAreNotDrawn)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    AddQuad(Vector3f(0, 0, -20));  // behind the camera
    AddQuad(Vector3f(40, 0, 0));   // far right
    AddQuad(Vector3f(0, 0, 2000)); // beyond the far plane
    QuadRenderer& masked = AddQuad(Vector3f::zero, 5);
    camera->SetCullingMask(~(1u << 5));
    EXPECT_EQ(DrawFrame(), 0);
    EXPECT_EQ(Pixel(16, 16), kBlack);
    camera->SetCullingMask(~0u);
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(Pixel(16, 16), kRed);
    EXPECT_TRUE(masked.IsVisible());
}
TEST_F(CameraCullDrawTests, OneFrameRenderersAreSeenByTheirCamerasAndGoneAfterwards)
{
    Camera* first = NewCamera(Vector3f(0, 0, -5));
    Camera* second = NewCamera(Vector3f(0, 0, -5));
    second->SetDepth(1);
    second->SetClearFlags(kCameraClearNothing);
    MakeQuadAssets();
    Matrix4x4f matrix;
    const size_t blocks = GetMeshIntermediateRendererBlockCount();
    // The scene's list: every camera draws it, until the frame's end empties the list.
    MeshIntermediateRenderer* shared =
        AddMeshIntermediateRenderer(matrix, m_Mesh, m_Material, 40, true, true, 5, nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetLayer(), 0);
    EXPECT_EQ(shared->GetSubMeshIndex(), 0);
    EXPECT_TRUE(shared->IsVisible());
    // Its block comes from the renderers' own allocator and goes back there.
    EXPECT_EQ(GetMeshIntermediateRendererBlockCount(), blocks + 1);
    EXPECT_EQ(DrawFrame(), 2);
    EXPECT_EQ(Pixel(16, 16), kRed);
    GetRenderPipelineInterface().ClearPerFrameRenderers();
    EXPECT_EQ(GetSceneRegistryPtr()->GetIntermediateRenderers().GetCount(), 0);
    EXPECT_EQ(GetMeshIntermediateRendererBlockCount(), blocks);
    EXPECT_EQ(DrawFrame(), 0);
    EXPECT_EQ(Pixel(16, 16), kBlack);

    // A camera's own list: only that camera draws it, and only once.
    AddMeshIntermediateRenderer(matrix, m_Mesh, m_Material, 0, true, true, -1, first);
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(first->GetIntermediateRenderers().GetCount(), 0);
    EXPECT_EQ(DrawFrame(), 0);

    // The mesh destroyed before the draw: the renderer stays and draws nothing.
    MeshIntermediateRenderer* orphan =
        AddMeshIntermediateRenderer(matrix, m_Mesh, m_Material, 0, true, true, 0, nullptr);
    Object::Delete(m_Mesh);
    m_Mesh = nullptr;
    EXPECT_EQ(orphan->GetMesh(), nullptr);
    EXPECT_EQ(DrawFrame(), 0);
    GetRenderPipelineInterface().ClearPerFrameRenderers();
}
// The camera whose "OnPreCull" culls it once more; null outside that test.
Camera* g_CullsAgainInPreCull = nullptr;
int g_InnerCulls = 0;
bool g_InnerCulled = true;

void CullAgainInPreCull(Object* receiver, int32_t, MessageData&)
{
    if (receiver != g_CullsAgainInPreCull || g_InnerCulls > 3)
        return;
    ++g_InnerCulls;
    CullOutput inner;
    g_CullsAgainInPreCull->Cull(inner);
    g_InnerCulled = inner.culled;
}

// Culled from its own "OnPreCull", a camera refuses the inner cull with the recursion error
// once; the outer cull completes.
TEST_F(CameraCullDrawTests, CullingACameraFromItsOwnPreCullIsRefusedOnce)
{
    // The classes' own handlers with the test's beside them; the tables are built only once
    // from what is registered, so every class registers again.
    CreateMessageHandler();
    CallClassInitializationHooks();
    RegisterMessageCallback(ClassID_Camera, kOnPreCull, &CullAgainInPreCull, 0);
    BuildMessageTables();
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    AddQuad(Vector3f(0, 0, 0));
    LogCapture log;
    g_CullsAgainInPreCull = camera;
    g_InnerCulls = 0;
    CullOutput output;
    camera->Cull(output);
    g_CullsAgainInPreCull = nullptr;
    // The classes' own handlers again, for the tests that follow.
    CreateMessageHandler();
    CallClassInitializationHooks();
    BuildMessageTables();
    EXPECT_EQ(g_InnerCulls, 1);
    EXPECT_FALSE(g_InnerCulled);
    EXPECT_TRUE(output.culled);
    EXPECT_EQ(output.visibleEntries.size(), 1u);
    const std::vector<std::string> lines = log.Take();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("Recursive culling with the same camera is not possible.") !=
                                       std::string::npos;
                            }),
              1);
}

// A screen that shows a frame per eye: each eye culls and draws, and the camera's one-frame
// renderers are drawn for both before they go.
TEST_F(CameraCullDrawTests, AStereoScreenDrawsEachEyeAndKeepsOneFrameRenderersForTheSecond)
{
    struct StereoScreen : ScreenManagerInterface
    {
        bool IsStereoscopic3D() override { return true; }
    } screen;
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    MakeQuadAssets();
    const Matrix4x4f matrix;
    AddMeshIntermediateRenderer(matrix, m_Mesh, m_Material, 0, true, true, 0, camera);
    SetScreenManagerInterface(&screen);
    const int calls = DrawFrame();
    SetScreenManagerInterface(nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(camera->GetIntermediateRenderers().GetCount(), 0);
    EXPECT_TRUE(camera->IsImplicitWorldToCamera() && camera->IsImplicitProjection());
    EXPECT_EQ(Pixel(16, 16), kRed);
}
// Initialised again, a one-frame renderer leaves the mesh it had, and it is listed once: the
// first mesh's end no longer reaches it, and once the renderer is gone neither does the second's
// (a stale entry would be a use after free).
TEST_F(CameraCullDrawTests, AnIntermediateRendererInitialisedAgainLeavesTheMeshItHad)
{
    MakeQuadAssets();
    Mesh* other = static_cast<Mesh*>(Make(ClassID_Mesh));
    const Matrix4x4f matrix;
    {
        MeshIntermediateRenderer renderer;
        auto initialize = [&](Mesh* mesh)
        { InitializeMeshIntermediateRenderer(renderer, matrix, mesh, mesh->GetBounds(), m_Material, 0, true, true, 0); };
        initialize(m_Mesh);
        initialize(m_Mesh);
        initialize(other);
        Object::Delete(m_Mesh);
        m_Mesh = nullptr;
        EXPECT_EQ(renderer.GetMesh(), other);
        initialize(other);
    }
    Object::Delete(other);
}
// A one-frame renderer's transform type and inverse scale are the matrix's scale classification
// (tolerance 0.00001): the tolerance is relative, so a large uniform scale stays uniform, and a
// scale within it of 1 counts as none.
TEST(IntermediateRendererTransform, TypeAndInverseScaleFollowTheScaleClassification)
{
    const struct
    {
        Vector3f scale;
        int type;
        float invScale;
    } cases[] = {
        {{1, 1, 1}, 0, 1.0f},
        {{2, 2, 2}, 1, 0.5f},
        {{100, 100, 100.0005f}, 1, 0.01f},
        {{1.000009f, 1.000009f, 1.000009f}, 0, 1.0f},
        {{1, 2, 3}, 2, 1.0f},
        {{0, 0, 0}, 2, 1.0f},
    };
    for (const auto& c : cases)
    {
        Matrix4x4f matrix;
        matrix.SetScale(c.scale);
        MeshIntermediateRenderer renderer;
        InitializeMeshIntermediateRenderer(renderer, matrix, nullptr, AABB(), nullptr, 0, true, true, 0);
        EXPECT_EQ(renderer.GetTransformInfo().transformType, c.type) << c.scale.z;
        EXPECT_FLOAT_EQ(renderer.GetTransformInfo().invScale, c.invScale) << c.scale.z;
    }
}
// One constant colour per pass: pass i of the six-pass sky writes kSkyColors[i].
std::string SkyShader(int passes)
{
    static const char* const colors[6] = {"1.0, 0.0, 0.0", "0.0, 1.0, 0.0", "0.0, 0.0, 1.0",
                                          "1.0, 1.0, 0.0", "0.0, 1.0, 1.0", "1.0, 0.0, 1.0"};
    std::string text = "Shader \"Test/Sky\" { SubShader { ";
    for (int i = 0; i < passes; ++i)
        text +=
            std::string("Pass { Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" "
                        "Vertex \"#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 "
                        "glstate_matrix_mvp;\nvoid main() { gl_Position = glstate_matrix_mvp * "
                        "_glesVertex; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = "
                        "vec4(") +
            colors[i] + ", 1.0); }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } ";
    return text + "} }";
}

TEST_F(CameraCullDrawTests, TheSkyboxDrawsOneFacePerPassBehindTheScene)
{
    RenderSettings* settings = MakeReset<RenderSettings>(ClassID_RenderSettings);
    GameManager* previous = GlobalManagerTable::GetSlot(kRenderSettingsSlot);
    GlobalManagerTable::SetSlot(kRenderSettingsSlot, settings);
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    camera->SetClearFlags(kCameraClearSkybox);
    AddQuad(Vector3f::zero);

    // Without a material the skybox clear is a colour clear.
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(Pixel(16, 16), kRed);
    EXPECT_EQ(Pixel(2, 2), kBlack);

    Shader* six = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(six->SetScript(SkyShader(6)));
    Vantu::Material* sixFaces = Vantu::Material::CreateMaterial(*six, 0);
    created.push_back(sixFaces->GetInstanceID());
    settings->SetSkyboxMaterial(sixFaces);
    // Looking along +z the view is face 0, turned to +x face 2, turned up face 4; the quad in
    // front stays in front of the sky.
    struct Case
    {
        Quaternionf rotation;
        uint32_t sky;
        int draws;
    };
    const Case cases[] = {{Quaternionf::identity(), RGBA(255, 0, 0, 255), 1 + 6},
                          {EulerToQuaternion(Vector3f(0, 1.5707964f, 0)), RGBA(0, 0, 255, 255), 6},
                          {EulerToQuaternion(Vector3f(-1.5707964f, 0, 0)), RGBA(0, 255, 255, 255), 6}};
    for (const Case& c : cases)
    {
        camera->GetGameObject()->GetTransform()->SetRotation(c.rotation);
        EXPECT_EQ(DrawFrame(), c.draws);
        EXPECT_EQ(Pixel(2, 2), c.sky);
    }
    camera->GetGameObject()->GetTransform()->SetRotation(Quaternionf::identity());
    settings->SetSkyboxMaterial(nullptr);
    // Any other number of passes draws the whole cube in each.
    Shader* one = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(one->SetScript(SkyShader(2)));
    Vantu::Material* allFaces = Vantu::Material::CreateMaterial(*one, 0);
    created.push_back(allFaces->GetInstanceID());
    settings->SetSkyboxMaterial(allFaces);
    camera->SetBackgroundColor(ColorRGBAf{1, 1, 1, 1});
    DrawFrame();
    EXPECT_EQ(Pixel(2, 2), RGBA(0, 255, 0, 255));
    // Drawn after the scene at the far plane, the sky never covers what is in front.
    EXPECT_EQ(Pixel(16, 16), kRed);
    GlobalManagerTable::SetSlot(kRenderSettingsSlot, previous);
}
// The texture's colour through the first texture coordinate.
const char* kTexturedShader =
    "Shader \"Test/CameraTextured\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { "
    "Cull Off Program \"vp\" { SubProgram \"gles \" { \"#ifdef VERTEX\nattribute vec4 _glesVertex; "
    "attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp; varying mediump vec2 v_UV;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_UV = _glesMultiTexCoord0.xy; }\n"
    "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex; varying mediump vec2 v_UV;\nvoid main() { "
    "gl_FragColor = texture2D(_MainTex, v_UV); }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { "
    "\"\" } } } } }";

TEST_F(CameraCullDrawTests, ACameraSamplesWhatAnotherRenderedIntoATexture)
{
    RenderTexture* texture = MakeReset<RenderTexture>(ClassID_RenderTexture);
    texture->SetWidth(8);
    texture->SetHeight(8);
    // The offscreen camera only clears its texture; the onscreen one draws a quad showing it.
    Camera* offscreen = NewCamera(Vector3f(0, 0, -5));
    offscreen->SetTargetTexture(texture);
    offscreen->SetCullingMask(0);
    offscreen->SetBackgroundColor(ColorRGBAf{0, 0, 1, 1});
    NewCamera(Vector3f(0, 0, -5));

    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(shader->SetScript(kTexturedShader));
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
    created.push_back(material->GetInstanceID());
    material->SetTexture(FastPropertyName("_MainTex").index, texture->GetInstanceID());
    Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetUVs(0, uvs, 4);
    ASSERT_TRUE(mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
    m_Renderers.push_back(std::make_unique<QuadRenderer>(*mesh, *material, Vector3f::zero, 0));
    m_Renderers.back()->handle = GetSceneRegistryPtr()->AddRendererToScene(*m_Renderers.back());

    const ColorRGBAf colors[2] = {{0, 0, 1, 1}, {0, 1, 0, 1}};
    const uint32_t expected[2] = {RGBA(0, 0, 255, 255), RGBA(0, 255, 0, 255)};
    for (int i = 0; i < 2; ++i)
    {
        offscreen->SetBackgroundColor(colors[i]);
        GetRenderPipelineInterface().RenderOffscreenCameras();
        EXPECT_EQ(DrawFrame(), 1);
        EXPECT_EQ(Pixel(16, 16), expected[i]);
        EXPECT_EQ(Pixel(3, 16), kBlack);
    }
    RenderTexture::SetActive(nullptr);
}
} // namespace
