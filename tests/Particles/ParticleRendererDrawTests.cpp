// Particle renderers on Mesa: a burst at a known position drawn by an orthographic camera and
// read back, the renderer's bounds from its system, and the local bounds of a game object from
// its renderer or mesh.
#include <cmath>
#include <cstring>

#include "Particles/ParticleTestSupport.h"
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Particles/LocalAABB.h"
#include "Runtime/Rendering/BatchRenderer.h"

namespace
{
const bool g_ParticleRendererDrawRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
    UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter);

const uint32_t kBlack = RGBA(0, 0, 0, 255);
const uint32_t kRed = RGBA(255, 0, 0, 255);

class ParticleRendererDrawTests : public RendererDrawFixture
{
  protected:
    // A renderer and a system at the position that bursts `count` still red particles of the
    // size at once, all at the position unless a shape is given.
    ParticleSystem* NewBurst(const Vector3f& position, uint16_t count, float size, Vantu::Material* material,
                             const ShapeModule* shape = nullptr, ColorRGBA color = ColorRGBA(255, 0, 0, 255))
    {
        Vantu::GameObject* go = NewGameObject("burst", nullptr, {}, false);
        auto* system = MakeReset<ParticleSystem>(ClassID_ParticleSystem);
        go->AddComponentInternal(system);
        auto* renderer = MakeReset<ParticleSystemRenderer>(ClassID_ParticleSystemRenderer);
        go->AddComponentInternal(renderer);
        renderer->AwakeAfterLoad(0);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        go->GetTransform()->SetPosition(position);
        system->GetSettings().playOnAwake = false;
        system->GetSettings().randomSeed = 3;
        system->m_EmissionModule.rate.SetScalar(0.0f);
        system->m_ShapeModule.SetEnabled(false);
        EmissionModule& e = system->m_EmissionModule;
        e.burstCount = 1;
        e.burstTimes[0] = 0.0f;
        e.burstCounts[0] = count;
        system->m_InitialModule.startSpeed.SetScalar(0.0f);
        system->m_InitialModule.maxNumParticles = 10000;
        // Unturned: the stored default start rotation is one radian.
        system->m_InitialModule.startRotation.SetScalar(0.0f);
        system->m_InitialModule.startSize.SetScalar(size);
        system->m_InitialModule.startColor.maxColor = color;
        if (shape)
            system->m_ShapeModule = *shape;
        go->Activate();
        system->Play();
        system->UpdateNow(0.02f, false, false, 0);
        return system;
    }

    static ParticleSystemRenderer* RendererOf(ParticleSystem* system)
    {
        return static_cast<ParticleSystemRenderer*>(
            system->GetGameObject()->QueryComponentByExactClassID(ClassID_ParticleSystemRenderer));
    }

    // A unit quad with white vertices: the particle's colour tints it.
    Mesh* WhiteQuadMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        ColorRGBA colors[4];
        for (ColorRGBA& c : colors)
            c = ColorRGBA(255, 255, 255, 255);
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(colors, 4);
        const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(triangles, 6, 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
};
} // namespace

TEST_F(ParticleRendererDrawTests, ABurstIsDrawnWhereItsSystemIs)
{
    NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    ParticleSystem* system = NewBurst(Vector3f(1, 1, 0), 5, 0.5f, material);
    ASSERT_EQ(system->GetParticleCount(), 5u);
    EXPECT_GE(DrawFrame(), 1);
    EXPECT_EQ(At(1.0f, 1.0f), kRed);
    EXPECT_EQ(At(0.6f, 1.0f), kBlack) << "a quad of half a unit";
    EXPECT_EQ(At(-1.0f, -1.0f), kBlack);
    // The renderer's bounds come from the system: centred on it, half the size plus margin.
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        system->GetGameObject()->QueryComponentByExactClassID(ClassID_ParticleSystemRenderer));
    AABB world;
    renderer->GetWorldAABB(world);
    EXPECT_NEAR(world.m_Center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.x, 0.5f * 0.71f, 1e-5f);
    // The box holds the particles however the transform is scaled: particles are drawn without
    // its scale.
    system->GetGameObject()->GetTransform()->SetLocalScale(Vector3f(0.25f, 0.25f, 0.25f));
    renderer->GetWorldAABB(world);
    EXPECT_NEAR(world.m_Center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.x, 0.5f * 0.71f, 1e-5f) << "scale 0.25";
    EXPECT_GE(DrawFrame(), 1);
    EXPECT_EQ(At(1.0f, 1.0f), kRed) << "scale 0.25";
    EXPECT_EQ(At(0.6f, 1.0f), kBlack) << "scale 0.25";
}

// A particle renderer enters the scene only through a registration that finds a system on its
// game object; the system's new bounds ask for that registration.
TEST_F(ParticleRendererDrawTests, ARendererEntersTheSceneOnceItsGameObjectHasASystem)
{
    Vantu::GameObject* go = NewGameObject("late", nullptr, {}, false);
    auto* renderer = MakeReset<ParticleSystemRenderer>(ClassID_ParticleSystemRenderer);
    go->AddComponentInternal(renderer);
    renderer->AwakeAfterLoad(0);
    go->Activate();
    Renderer::ProcessPendingRegistrations();
    EXPECT_FALSE(renderer->IsInScene()) << "no system: not drawable";
    EXPECT_FALSE(renderer->IsPendingRegistration());
    auto* system = MakeReset<ParticleSystem>(ClassID_ParticleSystem);
    go->AddComponentInternal(system);
    system->GetSettings().playOnAwake = false;
    system->UpdateNow(0.02f, false, false, 0);
    EXPECT_TRUE(renderer->IsPendingRegistration()) << "new bounds ask for a registration";
    Renderer::ProcessPendingRegistrations();
    EXPECT_TRUE(renderer->IsInScene());
    EXPECT_FALSE(renderer->IsPendingRegistration());
}

TEST_F(ParticleRendererDrawTests, MoreParticlesThanOneDrawHoldsTakeTwoDraws)
{
    NewCamera();
    NewBurst(Vector3f(-1, 0, 0), 5334, 0.25f, NewMaterial("v_Color"));
    EXPECT_EQ(DrawFrame(), 2) << "5333 quads, then one";
    EXPECT_EQ(At(-1.0f, 0.0f), kRed);
}

TEST_F(ParticleRendererDrawTests, LocalBoundsComeFromTheRendererElseTheMesh)
{
    Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
    const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};
    mesh->SetVertices(vertices, 3);
    mesh->RecalculateBounds();
    MeshRenderer* renderer = NewMeshObject(mesh, NewMaterial("v_Color"), Vector3f(3, 0, 0));
    Vantu::GameObject* go = renderer->GetGameObject();
    AABB box;
    ASSERT_TRUE(CalculateLocalAABBFromRendererOrMesh(*go, box));
    EXPECT_NEAR(box.m_Center.y, 2.0f, 1e-5f);
    EXPECT_NEAR(box.m_Extent.x, 1.0f, 1e-5f);
    go->GetTransform()->SetPosition(Vector3f(-4, 1, 0));
    ASSERT_TRUE(CalculateLocalAABBFromRendererOrMesh(*go, box));
    EXPECT_NEAR(box.m_Center.x, 1.0f, 1e-5f) << "refreshed from the moved transform";
    EXPECT_FALSE(renderer->IsTransformDirty());
    renderer->SetDrawable(false);
    ASSERT_TRUE(CalculateLocalAABBFromRendererOrMesh(*go, box)) << "not renderable: the mesh filter's mesh";
    EXPECT_NEAR(box.m_Extent.y, 2.0f, 1e-5f);
    // A renderer that is only disabled still gives its bounds, with no mesh filter to fall to.
    ParticleSystem* system = NewBurst(Vector3f(1, 0, 0), 1, 0.5f, NewMaterial("v_Color"));
    Renderer* particles = static_cast<Renderer*>(
        system->GetGameObject()->QueryComponentByExactClassID(ClassID_ParticleSystemRenderer));
    Renderer::ProcessPendingRegistrations();
    ASSERT_TRUE(particles->GetDrawable());
    particles->SetEnabled(false);
    ASSERT_TRUE(CalculateLocalAABBFromRendererOrMesh(*system->GetGameObject(), box)) << "a disabled renderer";
    EXPECT_GT(box.m_Extent.x, 0.0f);
    Vantu::GameObject* empty = NewGameObject("empty");
    EXPECT_FALSE(CalculateLocalAABBFromRendererOrMesh(*empty, box));
    EXPECT_EQ(box.m_Extent, Vector3f::zero);
}

TEST_F(ParticleRendererDrawTests, RenderersShareADrawWhileTheirParticlesFitOne)
{
    NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    NewBurst(Vector3f(-1, -1, 0), 100, 0.25f, material);
    NewBurst(Vector3f(1, -1, 0), 100, 0.25f, material);
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(At(-1.0f, -1.0f), kRed);
    EXPECT_EQ(At(1.0f, -1.0f), kRed);
    NewBurst(Vector3f(1, 1, 0), 5200, 0.25f, material);
    EXPECT_EQ(DrawFrame(), 2) << "5400 particles: a second batch";
    EXPECT_EQ(At(1.0f, 1.0f), kRed);
}

// A batch places each renderer's quads 208 bytes a particle into the shared chunk: every quad
// vertex has position, normal, colour, sheet corner and next corner, whichever channels the
// shader reads.
TEST_F(ParticleRendererDrawTests, BatchedQuadsAreTheFullVertexWhateverTheShaderReads)
{
    Camera* camera = NewCamera();
    ParticleSystem* system = NewBurst(Vector3f(1, 1, 0), 2, 0.5f, NewMaterial("v_Color"));
    ASSERT_EQ(system->GetParticleCount(), 2u);
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        system->GetGameObject()->QueryComponentByExactClassID(ClassID_ParticleSystemRenderer));
    ASSERT_NE(GetCameraManagerPtr(), nullptr);
    CameraManager& cameras = *GetCameraManagerPtr();
    Camera* previous = cameras.GetCurrentCamera();
    cameras.SetCurrentCamera(camera);
    m_Device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    ChannelAssigns positionAndColour;
    positionAndColour.Bind(kShaderChannelVertex, kVertexCompVertex);
    positionAndColour.Bind(kShaderChannelColor, kVertexCompColor);
    std::vector<uint8_t> chunk(2 * kParticleQuadSize + 16, 0xCD);
    ParticleSystemRenderer::RenderParticles(*system, *renderer, positionAndColour, chunk.data(), 2);
    cameras.SetCurrentCamera(previous);
    for (size_t v = 0; v < 8; ++v)
    {
        const uint8_t* vertex = chunk.data() + v * kParticleQuadVertexSize;
        float position[3], normal[3], uv[2], next[4];
        uint32_t colour;
        std::memcpy(position, vertex, 12);
        std::memcpy(normal, vertex + 12, 12);
        std::memcpy(&colour, vertex + 24, 4);
        std::memcpy(uv, vertex + 28, 8);
        std::memcpy(next, vertex + 36, 16);
        EXPECT_EQ(colour, kRed) << "vertex " << v;
        EXPECT_NEAR(std::fabs(position[0] - 1.0f), 0.25f, 1e-4f) << "vertex " << v;
        EXPECT_NEAR(normal[2], -1.0f, 1e-4f) << "flat normals face the camera, vertex " << v;
        EXPECT_EQ(uv[0], next[0]) << "without a sheet the next corner is the same, vertex " << v;
        EXPECT_EQ(next[2], 0.0f) << "blend, vertex " << v;
    }
    EXPECT_EQ(std::count(chunk.end() - 16, chunk.end(), 0xCD), 16) << "nothing past the two quads";
}

TEST_F(ParticleRendererDrawTests, MeshParticlesDrawTheMeshScaledAndTinted)
{
    NewCamera();
    Mesh* mesh = WhiteQuadMesh();
    ParticleSystem* system = NewBurst(Vector3f(0.5f, 0.5f, 0), 1, 2.0f, NewMaterial("v_Color"));
    auto* renderer = RendererOf(system);
    renderer->m_RenderMode = kParticleMeshInstance;
    renderer->m_Meshes[1] = PPtr<Mesh>(mesh);
    renderer->UpdateMeshCache();
    ASSERT_EQ(renderer->GetCachedMesh(0), mesh) << "the second reference fills the first slot";
    EXPECT_EQ(DrawFrame(), 1);
    // Size 2, never clamped: the quad covers (-0.5, -0.5) to (1.5, 1.5).
    EXPECT_EQ(At(-0.3f, -0.3f), kRed);
    EXPECT_EQ(At(1.3f, 1.3f), kRed);
    EXPECT_EQ(At(-0.8f, 0.5f), kBlack);
    // A destroyed mesh leaves the cache: nothing is drawn until it is rebuilt.
    Object::Delete(mesh);
    EXPECT_EQ(renderer->GetCachedMesh(0), nullptr);
    DrawFrame();
    EXPECT_EQ(At(0.5f, 0.5f), kBlack);
}

// In one pass's batch buffer quad particles wait for the flush, while mesh particles are drawn
// at once: a red quad burst queued before a green mesh burst on the same spot ends on top.
TEST_F(ParticleRendererDrawTests, MeshParticlesAreDrawnAtOnceWhileQuadParticlesWaitForTheFlush)
{
    Camera* camera = NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    ParticleSystemRenderer* quads = RendererOf(NewBurst(Vector3f(0, 0, 0), 1, 1.0f, material));
    ParticleSystemRenderer* meshes =
        RendererOf(NewBurst(Vector3f(0, 0, 0), 1, 1.0f, material, nullptr, ColorRGBA(0, 255, 0, 255)));
    meshes->m_RenderMode = kParticleMeshInstance;
    meshes->m_Meshes[0] = PPtr<Mesh>(WhiteQuadMesh());
    meshes->UpdateMeshCache();
    DrawFrame();
    camera->SetupRenderForCurrent();
    Camera::Clear(*camera, false);
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    const Matrix4x4f identity;
    auto calls = [&] { return m_Device->GetFrameStats().GetDrawStats().calls; };
    m_Device->GetFrameStats().ResetFrame();
    {
        BatchRenderer batch;
        batch.Add(quads, 0, *channels, identity, 0);
        EXPECT_EQ(calls(), 0) << "queued";
        batch.Add(meshes, 0, *channels, identity, 0);
        EXPECT_EQ(calls(), 1) << "the mesh particles, at once";
        EXPECT_EQ(At(0, 0), RGBA(0, 255, 0, 255));
        batch.Flush();
        EXPECT_EQ(calls(), 2);
    }
    EXPECT_EQ(At(0, 0), kRed);
    GetCameraManagerPtr()->SetCurrentCamera(nullptr);
}

// Runs handed to the particle batcher, counted on their way to it.
int g_ParticleBatcherRuns = 0;
void CountingParticleBatcher(const BatchInstanceData* entries, int count, const ChannelAssigns& channels)
{
    ++g_ParticleBatcherRuns;
    ParticleSystemRenderer::RenderMultiple(entries, count, channels);
}

// A flush with one queued particle renderer draws it as itself; only a run of several goes
// through the particle batcher, in one draw.
TEST_F(ParticleRendererDrawTests, ALoneQueuedParticleRendererIsDrawnByItselfAndARunByTheBatcher)
{
    struct RestoreBatcher
    {
        ~RestoreBatcher()
        {
            SetBatchRenderMultipleFunction(kParticleBatchRendererType,
                                           &ParticleSystemRenderer::RenderMultiple);
        }
    } restore;
    SetBatchRenderMultipleFunction(kParticleBatchRendererType, &CountingParticleBatcher);
    g_ParticleBatcherRuns = 0;
    Camera* camera = NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    ParticleSystemRenderer* left = RendererOf(NewBurst(Vector3f(-1, 0, 0), 1, 1.0f, material));
    ParticleSystemRenderer* right = RendererOf(NewBurst(Vector3f(1, 0, 0), 1, 1.0f, material));
    DrawFrame();
    camera->SetupRenderForCurrent();
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    const Matrix4x4f identity;
    auto calls = [&] { return m_Device->GetFrameStats().GetDrawStats().calls; };
    struct Case
    {
        std::vector<ParticleSystemRenderer*> queued;
        int runs;
    };
    const Case cases[] = {{{left}, 0}, {{left, right}, 1}};
    for (const Case& c : cases)
    {
        Camera::Clear(*camera, false);
        g_ParticleBatcherRuns = 0;
        m_Device->GetFrameStats().ResetFrame();
        BatchRenderer batch;
        for (ParticleSystemRenderer* renderer : c.queued)
            batch.Add(renderer, 0, *channels, identity, 0);
        EXPECT_EQ(calls(), 0) << c.queued.size() << " queued";
        batch.Flush();
        EXPECT_EQ(g_ParticleBatcherRuns, c.runs) << c.queued.size() << " queued";
        EXPECT_EQ(calls(), 1) << c.queued.size() << " queued";
        EXPECT_EQ(At(-1, 0), kRed) << c.queued.size() << " queued";
        EXPECT_EQ(At(1, 0), c.queued.size() > 1 ? kRed : kBlack) << c.queued.size() << " queued";
    }
    GetCameraManagerPtr()->SetCurrentCamera(nullptr);
}

TEST_F(ParticleRendererDrawTests, AShapedBurstIsDrawnOnItsShapeInItsColourAndSizeOverLifetime)
{
    NewCamera();
    // A ring of radius 1 round (0.5, 0): lit on the circle, dark at its centre.
    ShapeModule rim;
    rim.type = ShapeModule::kConeBaseRim;
    ParticleSystem* system = NewBurst(Vector3f(0.5f, 0, 0), 3000, 0.2f, NewMaterial("v_Color"), &rim);
    ASSERT_EQ(system->GetParticleCount(), 3000u);
    EXPECT_GE(DrawFrame(), 1);
    EXPECT_EQ(At(1.5f, 0.0f), kRed);
    EXPECT_EQ(At(-0.5f, 0.0f), kRed);
    EXPECT_EQ(At(0.5f, 1.0f), kRed);
    EXPECT_EQ(At(0.5f, 0.0f), kBlack) << "nothing at the centre";
    EXPECT_EQ(At(0.5f, 0.5f), kBlack);
    EXPECT_EQ(At(1.65f, 0.0f), kBlack) << "quads of 0.2 reach 1.6";

    // Half way through life a white-to-black colour over lifetime halves the red, and a size
    // over lifetime from 1 to 3 doubles the quads.
    ColorModule& colour = *system->m_ColorModule;
    colour.SetEnabled(true);
    colour.gradient.minMaxState = MinMaxGradient::kGradient;
    const GradientColorKey keys[2] = {{ColorRGBAf{1, 1, 1, 1}, 0.0f}, {ColorRGBAf{0, 0, 0, 1}, 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    colour.gradient.maxGradient.SetKeys(keys, 2, alphas, 2);
    SizeModule& size = *system->m_SizeModule;
    size.SetEnabled(true);
    AnimationCurve grow;
    grow.AddKey(Keyframe(0.0f, 1.0f));
    grow.AddKey(Keyframe(1.0f, 3.0f));
    size.curve.GetMaxCurve() = grow;
    size.curve.SetState(MinMaxCurve::kCurve);
    size.curve.SetScalar(1.0f);
    ParticleBuffer& p = system->GetParticles();
    for (size_t i = 0; i < p.GetCount(); ++i)
        p.lifetime[i] = 0.5f * p.startLifetime[i];
    DrawFrame();
    EXPECT_EQ(At(1.5f, 0.0f), RGBA(127, 0, 0, 255));
    EXPECT_EQ(At(1.65f, 0.0f), RGBA(127, 0, 0, 255));
    EXPECT_EQ(At(1.8f, 0.0f), kBlack);
    EXPECT_EQ(At(0.5f, 0.0f), kBlack);
}

TEST_F(ParticleRendererDrawTests, AnAnimatedSheetDrawsTheTileOfTheParticlesFrame)
{
    NewCamera();
    // The fragment shows the texture coordinates: red is u, green is v.
    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(shader->SetScript("Shader \"Test/SheetUV\" { SubShader { Pass { Cull Off ZTest Always ZWrite "
                                  "Off Program \"vp\" { SubProgram "
                                  "\"gles \" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 \"#ifdef "
                                  "VERTEX\nattribute vec4 _glesVertex; "
                                  "attribute vec4 _glesMultiTexCoord0; uniform mat4 "
                                  "glstate_matrix_mvp;\nvarying mediump vec2 v_UV;\nvoid "
                                  "main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_UV = "
                                  "_glesMultiTexCoord0.xy; }\n#endif\n#ifdef "
                                  "FRAGMENT\nvarying mediump vec2 v_UV;\nvoid main() { gl_FragColor = "
                                  "vec4(v_UV, 0.0, 1.0); }\n#endif\n\" } } "
                                  "Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }"));
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
    created.push_back(material->GetInstanceID());
    ParticleSystem* system = NewBurst(Vector3f(0, 0, 0), 1, 2.0f, material);
    ASSERT_EQ(system->GetParticleCount(), 1u);
    // A 2 x 2 sheet run once over the life: three quarters through, frame 3, the last tile of
    // the second row, which is the bottom right quarter of the texture.
    UVModule& uv = *system->m_UVModule;
    uv.SetEnabled(true);
    uv.tilesX = uv.tilesY = 2;
    AnimationCurve ramp;
    Keyframe a(0.0f, 0.0f), b(1.0f, 1.0f);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = 1.0f;
    ramp.AddKey(a);
    ramp.AddKey(b);
    uv.frameOverTime.GetMaxCurve() = ramp;
    uv.frameOverTime.SetState(MinMaxCurve::kCurve);
    uv.frameOverTime.SetScalar(1.0f);
    ParticleBuffer& p = system->GetParticles();
    p.lifetime[0] = 0.2f * p.startLifetime[0];
    DrawFrame();
    // The quad covers (-1, -1) to (1, 1); its left half shows u from 0.5, its top v towards 0.5.
    const uint32_t left = At(-0.5f, 0.5f), right = At(0.5f, -0.5f);
    EXPECT_NEAR(int(left & 0xFF), 159, 12) << "u 0.5 + 0.125";
    EXPECT_NEAR(int(right & 0xFF), 223, 12) << "u 0.5 + 0.375";
    EXPECT_NEAR(int((left >> 8) & 0xFF), 95, 12) << "v 0.375";
    EXPECT_NEAR(int((right >> 8) & 0xFF), 32, 12) << "v 0.125";
    // Off, the whole texture again.
    uv.SetEnabled(false);
    DrawFrame();
    EXPECT_NEAR(int(At(-0.5f, 0.5f) & 0xFF), 64, 12);
}
