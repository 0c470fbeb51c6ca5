// Skinned mesh renderers drawn by a camera on Mesa: a quad moved by 1, 2 and 4 bone influences
// to where a reference computed here puts it (on the CPU, and on the 3.0 device by transform
// feedback), blend shapes, the bounds rules, the weight accessors, baking, and a textured
// skinned quad that draws the same pixels after the rendering context is lost.
#include <GLES2/gl2.h>
#include <utility>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Rendering/RenderingModule.h"
#include "Runtime/Rendering/SkinJob.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
const bool g_SkinnedMeshRendererRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
    UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
    UseRealClassForTests(ClassID_PlayerSettings, &RegisterClass_PlayerSettings) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer);

using Vantu::GameObject;

const uint32_t kSkinnedMeshRendererRed = RGBA(255, 0, 0, 255), kSkinnedMeshRendererBlack = RGBA(0, 0, 0, 255);

// The colour is the texture sampled at the vertex colour's red and green.
const char* kTexturedShader =
    "Shader \"Test/SkinnedTextured\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} }\n SubShader { Pass "
    "{ "
    "Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind "
    "\"color\" Color \"#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor; uniform mat4 "
    "glstate_matrix_mvp;\nvarying mediump vec2 v_UV;\nvoid main() { gl_Position = glstate_matrix_mvp * "
    "_glesVertex; v_UV = _glesColor.rg; }\n#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying "
    "mediump vec2 v_UV;\nvoid main() { gl_FragColor = texture2D(_MainTex, v_UV); }\n#endif\n\" } } Program "
    "\"fp\" { SubProgram \"gles \" { \"\" } } } } }";

class SkinnedMeshDrawTests : public RendererDrawFixture
{
  protected:
    void TearDown() override
    {
        GlobalManagerTable::SetSlot(kPlayerSettingsSlot, nullptr);
        RendererDrawFixture::TearDown();
    }

    int Count(const char* text) const
    {
        int n = 0;
        for (const std::string& line : m_Log.GetLines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    // As the player loop does: registrations, the skinning batch, the cameras.
    void DrawSkinnedFrame()
    {
        GetRenderPipelineInterface().UpdateChangedRenderers();
        GetRenderPipelineInterface().UpdateSkinnedMeshes();
        GetRenderPipelineInterface().RenderOnscreenCameras();
        GetRenderPipelineInterface().UpdateVisibilityStates();
    }

    // A 1 x 1 quad around the origin, vertex colours carrying texture coordinates 0 .. 1.
    Mesh* Quad(const std::vector<BoneInfluence>& skin, int bindPoses)
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        const Vector3f positions[4] = {
            {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        const ColorRGBA colors[4] = {ColorRGBA(0, 0, 0, 255), ColorRGBA(255, 0, 0, 255),
                                     ColorRGBA(255, 255, 0, 255), ColorRGBA(0, 255, 0, 255)};
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(colors, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
        if (!skin.empty())
            EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), uint32_t(skin.size())));
        std::vector<Matrix4x4f> poses(static_cast<size_t>(bindPoses));
        mesh->SetBindposes(poses.data(), uint32_t(poses.size()));
        return mesh;
    }

    // A bone transform at the position.
    Transform* Bone(const Vector3f& position)
    {
        GameObject* go = NewGameObject("bone", nullptr, {}, true);
        go->GetTransform()->SetPosition(position);
        return go->GetTransform();
    }

    SkinnedMeshRenderer* NewSkinned(Mesh* mesh, Vantu::Material* material,
                                    const std::vector<Transform*>& bones, int quality)
    {
        GameObject* go = NewGameObject("skinned", nullptr, {}, false);
        SkinnedMeshRenderer* renderer = MakeReset<SkinnedMeshRenderer>(ClassID_SkinnedMeshRenderer);
        go->AddComponentInternal(renderer);
        renderer->SetMesh(mesh);
        dynamic_array<PPtr<Transform>> list(kMemTempAlloc);
        for (Transform* bone : bones)
            list.push_back(PPtr<Transform>(bone));
        renderer->SetBones(list);
        renderer->SetQuality(quality);
        renderer->AwakeAfterLoad(0);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material, 0);
        go->Activate();
        return renderer;
    }

    void UseGPUSkinning()
    {
        PlayerSettings* settings = static_cast<PlayerSettings*>(Make(ClassID_PlayerSettings));
        settings->GPUSkinningValue() = true;
        GlobalManagerTable::SetSlot(kPlayerSettingsSlot, settings);
    }

    void DrawTexturedSkinnedQuadAcrossALostContext(bool onGPU);

    static BoneInfluence Influence(const std::vector<float>& weights)
    {
        BoneInfluence in;
        int k = 0;
        for (float w : weights)
        {
            in.weight[k] = w;
            in.boneIndex[k] = k;
            ++k;
        }
        return in;
    }
};

struct InfluenceCase
{
    const char* name;
    int quality;
    std::vector<float> weights;
    std::vector<Vector3f> bones;
};

const InfluenceCase kInfluenceCases[] = {
    {"one bone", 1, {1}, {{1, 1, 0}}},
    {"two bones", 2, {0.5f, 0.5f}, {{-1, 1, 0}, {3, 1, 0}}},
    {"four bones", 4, {0.25f, 0.25f, 0.25f, 0.25f}, {{2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {0, 0, 0}}},
    {"four uneven bones", 4, {0.5f, 0.25f, 0.125f, 0.125f}, {{1, 2, 0}, {2, 0, 0}, {0, -2, 0}, {0, 4, 0}}},
};

// Where the reference puts the quad's centre: the weighted sum of the bones' positions.
Vector3f ReferenceCentre(const InfluenceCase& c)
{
    Vector3f centre = Vector3f::zero;
    float total = 0;
    for (size_t i = 0; i < c.weights.size(); ++i)
        total += c.weights[i];
    for (size_t i = 0; i < c.weights.size(); ++i)
        centre = centre + c.bones[i] * (c.weights[i] / (c.quality == 2 ? total : 1.0f));
    return centre;
}

TEST_F(SkinnedMeshDrawTests, BoneInfluencesMoveTheQuadWhereTheReferencePutsIt)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    // The 3.0 device skins on the graphics processor when the settings allow it; the 2.0 device
    // has no GPU skinning and deforms on the CPU either way.
    const bool gles3 = GetGLESContextMajorVersion() >= 3;
    for (bool gpu : {false, true})
    {
        if (gpu)
            UseGPUSkinning();
        for (const InfluenceCase& c : kInfluenceCases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (gpu ? " (GPU allowed)" : " (CPU)"));
            std::vector<Transform*> bones;
            for (const Vector3f& p : c.bones)
                bones.push_back(Bone(p));
            const BoneInfluence influence = Influence(c.weights);
            Mesh* mesh = Quad(std::vector<BoneInfluence>(4, influence), int(c.bones.size()));
            SkinnedMeshRenderer* renderer = NewSkinned(mesh, red, bones, c.quality);
            // The first frame skins at the draw; the second in the frame's batch.
            DrawSkinnedFrame();
            DrawSkinnedFrame();
            const Vector3f centre = ReferenceCentre(c);
            EXPECT_EQ(At(centre.x, centre.y), kSkinnedMeshRendererRed);
            EXPECT_EQ(At(centre.x - 0.4f, centre.y - 0.4f), kSkinnedMeshRendererRed);
            EXPECT_EQ(At(centre.x + 0.6f, centre.y), kSkinnedMeshRendererBlack);
            EXPECT_EQ(At(0, 0), kSkinnedMeshRendererBlack) << "the undeformed quad";
            const bool onGPU = renderer->GetVertexBuffer() &&
                               renderer->GetVertexBuffer()->GetStreamMode(0) != kStreamModeDynamic;
            EXPECT_EQ(onGPU, gpu && gles3);

            // The bones move: the quad follows in the next frame.
            for (Transform* bone : bones)
                bone->SetPosition(bone->GetPosition() + Vector3f(-2, -2, 0));
            DrawSkinnedFrame();
            EXPECT_EQ(At(centre.x - 2, centre.y - 2), kSkinnedMeshRendererRed);
            EXPECT_EQ(At(centre.x, centre.y), kSkinnedMeshRendererBlack);
            DestroyObjectChecked(renderer->GetGameObject(), true);
            for (Transform* bone : bones)
                DestroyObjectChecked(bone->GetGameObject(), true);
        }
    }
}

TEST_F(SkinnedMeshDrawTests, AClothRendererIsSkinnedInTheClothPassWhileTheSimulationRuns)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    Transform* bone = Bone(Vector3f(1, 1, 0));
    Mesh* mesh = Quad(std::vector<BoneInfluence>(4, Influence({1})), 1);
    SkinnedMeshRenderer* renderer = NewSkinned(mesh, red, {bone}, 1);
    // Any live object stands for the cloth: the renderer only asks whether its link resolves.
    Texture2D* cloth = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    renderer->SetClothLink(cloth->GetInstanceID());
    DrawSkinnedFrame(); // becomes visible, skinned at the draw
    // The cloth update: the cloth pass skins into the renderer's array, the simulated array goes
    // to the buffer afterwards.
    auto clothUpdate = [&]
    {
        dynamic_array<SkinnedMeshRenderer*> list(kMemTempAlloc);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &list);
        SkinnedMeshRenderer::UploadClothVertices(list);
        return list.size();
    };
    EXPECT_EQ(clothUpdate(), 1u);
    EXPECT_EQ(renderer->GetCPUVertices().size(), 4 * size_t(mesh->GetVertexData().GetStream(0).stride));
    DrawSkinnedFrame();
    EXPECT_EQ(At(1, 1), kSkinnedMeshRendererRed);

    // The normal pass leaves the simulated renderer alone: the buffer keeps the cloth's result.
    bone->SetPosition(Vector3f(-1, -1, 0));
    DrawSkinnedFrame();
    EXPECT_EQ(At(1, 1), kSkinnedMeshRendererRed);
    EXPECT_EQ(At(-1, -1), kSkinnedMeshRendererBlack);
    EXPECT_EQ(clothUpdate(), 1u);
    GetRenderPipelineInterface().RenderOnscreenCameras();
    EXPECT_EQ(At(-1, -1), kSkinnedMeshRendererRed);
    EXPECT_EQ(At(1, 1), kSkinnedMeshRendererBlack);

    // Without the simulation the cloth pass has nothing and the normal pass skins the renderer.
    SetSimulationRunning(false);
    bone->SetPosition(Vector3f(1, -1, 0));
    EXPECT_EQ(clothUpdate(), 0u);
    dynamic_array<SkinnedMeshRenderer*> normal(kMemTempAlloc);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, &normal);
    SetSimulationRunning(true);
    EXPECT_EQ(normal.size(), 1u);
    GetRenderPipelineInterface().RenderOnscreenCameras();
    EXPECT_EQ(At(1, -1), kSkinnedMeshRendererRed);
    EXPECT_EQ(At(-1, -1), kSkinnedMeshRendererBlack);
}

TEST_F(SkinnedMeshDrawTests, SkinningOnTheGraphicsProcessorCountsItsMeshesAndVertices)
{
    if (GetGLESContextMajorVersion() < 3)
        GTEST_SKIP() << "the 2.0 device has no GPU skinning";
    NewCamera();
    UseGPUSkinning();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    Transform* bone = Bone(Vector3f(1, 1, 0));
    SkinnedMeshRenderer* renderer =
        NewSkinned(Quad(std::vector<BoneInfluence>(4, Influence({1})), 1), red, {bone}, 1);
    DrawSkinnedFrame();
    ASSERT_EQ(renderer->GetGPUSkinningInfo() != nullptr, true);
    GfxDeviceStats::StateStats& stats = m_Device->GetFrameStats().GetStateStats();
    stats = GfxDeviceStats::StateStats();
    dynamic_array<SkinnedMeshRenderer*> list(kMemTempAlloc);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, &list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(stats.skinnedMeshes, 1);
    EXPECT_EQ(stats.skinnedVertices, 4);
    GetRenderPipelineInterface().RenderOnscreenCameras();
    EXPECT_EQ(At(1, 1), kSkinnedMeshRendererRed);

    // With a cloth attached the normal pass skins on the CPU, simulation or not.
    Texture2D* cloth = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    renderer->SetClothLink(cloth->GetInstanceID());
    SetSimulationRunning(false);
    stats = GfxDeviceStats::StateStats();
    list.clear_dealloc();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, &list);
    SetSimulationRunning(true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(stats.skinnedMeshes, 0);
    GetRenderPipelineInterface().RenderOnscreenCameras();
    EXPECT_EQ(At(1, 1), kSkinnedMeshRendererRed);
}

TEST_F(SkinnedMeshDrawTests, BlendShapesMoveAMeshWithoutBones)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    Mesh* mesh = Quad({}, 0);
    BlendShapeData& shapes = mesh->m_Shapes;
    for (uint32_t v = 0; v < 4; ++v)
    {
        BlendShapeVertex vertex;
        vertex.vertex = Vector3f(1, 1, 0);
        vertex.index = v;
        shapes.vertices.push_back(vertex);
    }
    MeshBlendShape shape;
    shape.vertexCount = 4;
    shapes.shapes.push_back(shape);
    MeshBlendShapeChannel channel;
    channel.name = "up";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100);
    SkinnedMeshRenderer* renderer = NewSkinned(mesh, red, {}, 0);

    // Zero weights still fill the buffer: the quad at its rest place.
    DrawSkinnedFrame();
    EXPECT_EQ(At(0, 0), kSkinnedMeshRendererRed);
    renderer->SetBlendShapeWeight(0, 100);
    DrawSkinnedFrame();
    EXPECT_EQ(At(1, 1), kSkinnedMeshRendererRed);
    EXPECT_EQ(At(-0.3f, -0.3f), kSkinnedMeshRendererBlack);
    renderer->SetBlendShapeWeight(0, 50);
    DrawSkinnedFrame();
    EXPECT_EQ(At(0.5f, 0.5f), kSkinnedMeshRendererRed);
    EXPECT_EQ(At(-0.3f, -0.3f), kSkinnedMeshRendererBlack);
    // The bounds are the mesh's own, through the root's full matrix when it is scaled.
    renderer->GetGameObject()->GetTransform()->SetLocalScale(Vector3f(2, 2, 2));
    AABB world;
    renderer->GetWorldAABB(world);
    EXPECT_NEAR(world.m_Extent.x, 1.0f, 1e-5f);
    EXPECT_NEAR(renderer->GetLocalAABB().m_Extent.x, 0.5f, 1e-5f);
}

TEST_F(SkinnedMeshDrawTests, ATexturedSkinnedQuadDrawsTheSamePixelsAfterTheContextIsLost)
{
    NewCamera();
    // On the CPU, and on the 3.0 device's transform feedback when the settings allow it.
    for (bool gpu : {false, true})
    {
        SCOPED_TRACE(gpu ? "GPU allowed" : "CPU");
        if (gpu)
            UseGPUSkinning();
        DrawTexturedSkinnedQuadAcrossALostContext(gpu && GetGLESContextMajorVersion() >= 3);
    }
}

void SkinnedMeshDrawTests::DrawTexturedSkinnedQuadAcrossALostContext(bool onGPU)
{
    InstallGraphicsReloadHooks();
    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(shader->SetScript(kTexturedShader)) << m_Log.Text();
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
    created.push_back(material->GetInstanceID());
    Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(0, x, y, colors[(y / 2) * 2 + x / 2]);
    texture->Apply(false, false);
    material->SetTexture(FastPropertyName("_MainTex").index, texture->GetInstanceID());

    // Scaled up by its bone so that the quadrants cover whole pixels.
    Transform* bone = Bone(Vector3f(0.5f, 0, 0));
    bone->SetLocalScale(Vector3f(2, 2, 1));
    Mesh* mesh = Quad(std::vector<BoneInfluence>(4, Influence({1})), 1);
    SkinnedMeshRenderer* renderer = NewSkinned(mesh, material, {bone}, 1);
    DrawSkinnedFrame();
    DrawSkinnedFrame();
    const bool skinnedOnGPU =
        renderer->GetVertexBuffer() && renderer->GetVertexBuffer()->GetStreamMode(0) != kStreamModeDynamic;
    EXPECT_EQ(skinnedOnGPU, onGPU);
    const std::vector<uint32_t> before = ReadTestPixels(DeviceSession::kSize, DeviceSession::kSize);
    EXPECT_EQ(At(0, -0.5f), RGBA(255, 0, 0, 255));
    EXPECT_EQ(At(1, 0.5f), RGBA(255, 255, 255, 255));

    // The context goes: every texture, buffer and program name it held is gone, and the device
    // is told, as after the platform reports the loss.
    for (GLuint name = 1; name < 4096; ++name)
    {
        glDeleteTextures(1, &name);
        glDeleteBuffers(1, &name);
        if (glIsProgram(name))
            glDeleteProgram(name);
        if (glIsShader(name))
            glDeleteShader(name);
    }
    m_Device->ReloadResources();
    ASSERT_TRUE(m_Session.context->MakeFramebuffer(DeviceSession::kSize, DeviceSession::kSize));
    DrawSkinnedFrame();
    EXPECT_EQ(ReadTestPixels(DeviceSession::kSize, DeviceSession::kSize), before);
    // The bone still moves the quad on the new context.
    bone->SetPosition(Vector3f(-0.5f, 0, 0));
    DrawSkinnedFrame();
    EXPECT_EQ(At(-1, -0.5f), RGBA(255, 0, 0, 255));
    EXPECT_EQ(At(0, 0.5f), RGBA(255, 255, 255, 255));
    RemoveGraphicsReloadHooks();
    DestroyObjectChecked(renderer->GetGameObject(), true);
    DestroyObjectChecked(bone->GetGameObject(), true);
}

TEST_F(SkinnedMeshDrawTests, WithoutBonesNothingIsSkinnedAndTheBoundsStayEmptyAndDirty)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    Mesh* mesh = Quad(std::vector<BoneInfluence>(4, Influence({1})), 1);
    SkinnedMeshRenderer* renderer = NewSkinned(mesh, red, {}, 1);
    for (int frame = 0; frame < 2; ++frame)
        DrawSkinnedFrame();
    EXPECT_EQ(At(0, 0), kSkinnedMeshRendererBlack);
    EXPECT_TRUE(renderer->IsAABBDirty());
    EXPECT_EQ(renderer->GetLocalAABB(), AABB());

    // A mesh with neither bone influences nor blend shapes is refused at the draw.
    SkinnedMeshRenderer* plain = NewSkinned(Quad({}, 0), red, {}, 0);
    plain->SetLocalAABB(AABB(Vector3f::zero, Vector3f(1, 1, 1)));
    DrawSkinnedFrame();
    EXPECT_EQ(At(0, 0), kSkinnedMeshRendererBlack);
    EXPECT_GE(Count("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."), 1);

    // Bone indices beyond the bind poses refuse the skin.
    Mesh* broken = Quad(std::vector<BoneInfluence>(4, Influence({0.5f, 0.5f})), 1);
    NewSkinned(broken, red, {Bone(Vector3f::zero)}, 2);
    DrawSkinnedFrame();
    EXPECT_GE(Count("Bone influences do not match bones."), 1);
    EXPECT_EQ(At(0, 0), kSkinnedMeshRendererBlack);
}

TEST_F(SkinnedMeshDrawTests, BoundsFollowTheBonesAndADestroyedBoneCountsAsTheIdentity)
{
    Mesh* mesh = Quad(std::vector<BoneInfluence>(4, Influence({0.5f, 0.5f})), 2);
    Transform* first = Bone(Vector3f(4, 0, 0));
    Transform* second = Bone(Vector3f(0, 6, 0));
    SkinnedMeshRenderer* renderer = NewSkinned(mesh, nullptr, {first, second}, 2);
    // The per-bone boxes, each moved by its bone: x from -0.5 to 4.5, y from -0.5 to 6.5.
    AABB local = renderer->GetLocalAABB();
    EXPECT_NEAR(local.m_Center.x, 2.0f, 1e-5f);
    EXPECT_NEAR(local.m_Extent.y, 3.5f, 1e-5f);
    EXPECT_FALSE(renderer->IsAABBDirty());
    // Quality 2 marks the transform as non-uniformly scaled although the root has no scale.
    EXPECT_TRUE(renderer->GetTransformInfo().transformType & kScaleKindNonUniform);

    // Kept until the bounds are dirty again, then the missing bone stands at the origin.
    DestroyObjectChecked(second->GetGameObject(), true);
    renderer->SetUpdateWhenOffscreen(true);
    renderer->MarkTransformDirty();
    local = renderer->GetLocalAABB();
    EXPECT_NEAR(local.m_Center.y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.m_Extent.x, 2.5f, 1e-5f);

    renderer->SetQuality(1);
    renderer->MarkTransformDirty();
    EXPECT_FALSE(renderer->GetTransformInfo().transformType & kScaleKindNonUniform);
}

TEST_F(SkinnedMeshDrawTests, BlendShapeWeightsGrowToTheChannelCountAndRefuseIndicesBeyondIt)
{
    Mesh* mesh = Quad({}, 0);
    mesh->m_Shapes.channels.resize(3);
    SkinnedMeshRenderer* renderer = NewSkinned(mesh, nullptr, {}, 0);
    EXPECT_EQ(renderer->GetBlendShapeWeights().size(), 3u);
    renderer->SetBlendShapeWeight(1, 0.5f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 0.5f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(2), 0.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(7), 0.0f);
    renderer->SetBlendShapeWeight(3, 1.0f);
    EXPECT_EQ(Count("Array index (3) is out of bounds (size=3)"), 1);

    // Fewer stored weights than channels (older data): the first write past them grows the list.
    SkinnedMeshRenderer* other = MakeReset<SkinnedMeshRenderer>(ClassID_SkinnedMeshRenderer);
    other->SetMesh(mesh);
    EXPECT_TRUE(other->GetBlendShapeWeights().empty());
    other->SetBlendShapeWeight(2, 7.0f);
    ASSERT_EQ(other->GetBlendShapeWeights().size(), 3u);
    EXPECT_EQ(other->GetBlendShapeWeights()[0], 0.0f);
    EXPECT_EQ(other->GetBlendShapeWeight(2), 7.0f);
}

TEST_F(SkinnedMeshDrawTests, BakingWritesTheSkinnedPoseIntoAnotherMesh)
{
    Transform* bone = Bone(Vector3f(3, 0, 0));
    Mesh* mesh = Quad(std::vector<BoneInfluence>(4, Influence({1})), 1);
    SkinnedMeshRenderer* renderer = NewSkinned(mesh, nullptr, {bone}, 1);
    renderer->GetGameObject()->GetTransform()->SetPosition(Vector3f(1, 0, 0));
    Mesh* baked = static_cast<Mesh*>(Make(ClassID_Mesh));
    renderer->BakeMesh(*baked);
    ASSERT_EQ(baked->GetVertexCount(), 4u);
    std::vector<Vector3f> positions(4);
    baked->CopyVertices(positions.data());
    // In the renderer's own space: the bone is 2 units to its right.
    EXPECT_NEAR(positions[0].x, 1.5f, 1e-5f);
    EXPECT_NEAR(positions[2].x, 2.5f, 1e-5f);
    EXPECT_EQ(baked->GetIndexCount(), 6u);
    EXPECT_NEAR(baked->GetBounds().m_Center.x, 2.0f, 1e-5f);
    std::vector<ColorRGBA> colors(4);
    baked->CopyColors32(colors.data());
    EXPECT_EQ(colors[1].r, 255);
}

TEST_F(SkinnedMeshDrawTests, BakingIntoASkinnedMeshLeavesItAPlainMesh)
{
    Transform* bone = Bone(Vector3f(3, 0, 0));
    Mesh* mesh = Quad(std::vector<BoneInfluence>(4, Influence({1})), 1);
    SkinnedMeshRenderer* renderer = NewSkinned(mesh, nullptr, {bone}, 1);
    // A skinned target of another size, with a blend shape channel and a renderer of its own.
    Mesh* target = Quad(std::vector<BoneInfluence>(4, Influence({1})), 2);
    const std::vector<Vector3f> three(3);
    target->SetVertices(three.data(), 3);
    target->m_Shapes.channels.resize(1);
    SkinnedMeshRenderer* other = NewSkinned(target, nullptr, {bone, bone}, 2);
    renderer->BakeMesh(*target);
    EXPECT_EQ(target->GetVertexCount(), 4u);
    EXPECT_TRUE(target->GetSkin().empty());
    EXPECT_TRUE(target->GetBindposes().empty());
    EXPECT_TRUE(target->m_Shapes.channels.empty());
    // Its renderer's next skinning finds a plain mesh, nothing to read past.
    SkinMeshInfo info;
    if (other->PrepareSkin(target->GetAvailableChannels(), 0, info))
        EXPECT_EQ(info.boneCount, 0);
    info.FreeBuffers();
}

TEST_F(SkinnedMeshDrawTests, AMeshWithBlendShapesIsUploadedWhenReadableAndKeepsItsVerticesWhenNot)
{
    // The blend-shape pass starts from the CPU vertices every frame, weights or none; on a
    // device whose buffers outlive a lost context only such meshes keep them.
    const bool lost = std::exchange(GetGraphicsCaps().buffersLostWithContext, false);
    for (bool shapes : {false, true})
    {
        Mesh* mesh = Quad({}, 0);
        if (shapes)
            mesh->m_Shapes.channels.resize(1);
        mesh->UploadMeshData(true);
        EXPECT_EQ(mesh->GetVertexData().GetData() != nullptr, shapes) << shapes;
        if (shapes)
            EXPECT_EQ(mesh->GetVertexCount(), 4u);
    }
    GetGraphicsCaps().buffersLostWithContext = lost;
    // Without bone weights a readable one is uploaded at once, blend shapes or none.
    Mesh* readable = Quad({}, 0);
    readable->m_Shapes.channels.resize(1);
    readable->UploadMeshData(false);
    EXPECT_NE(readable->GetVBO(), nullptr);
    EXPECT_NE(readable->GetVertexData().GetData(), nullptr);
}
TEST_F(SkinnedMeshDrawTests, ABlendShapeMeshThatIsNotReadableIsDrawnByItsRenderer)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable ? "readable" : "not readable");
        Mesh* mesh = Quad({}, 0);
        BlendShapeData& shapes = mesh->m_Shapes;
        for (uint32_t v = 0; v < 4; ++v)
        {
            BlendShapeVertex vertex;
            vertex.vertex = Vector3f(1, 1, 0);
            vertex.index = v;
            shapes.vertices.push_back(vertex);
        }
        MeshBlendShape shape;
        shape.vertexCount = 4;
        shapes.shapes.push_back(shape);
        MeshBlendShapeChannel channel;
        channel.name = "up";
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100);
        mesh->UploadMeshData(!readable);
        SkinnedMeshRenderer* renderer = NewSkinned(mesh, red, {}, 0);
        DrawSkinnedFrame();
        EXPECT_EQ(At(0, 0), kSkinnedMeshRendererRed);
        renderer->SetBlendShapeWeight(0, 100);
        DrawSkinnedFrame();
        EXPECT_EQ(At(1, 1), kSkinnedMeshRendererRed);
        EXPECT_EQ(At(-0.3f, -0.3f), kSkinnedMeshRendererBlack);
        DestroyObjectChecked(renderer->GetGameObject(), true);
    }
}
} // namespace
