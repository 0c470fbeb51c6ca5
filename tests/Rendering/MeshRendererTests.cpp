// Mesh filters and mesh renderers drawn by a camera on Mesa: submeshes through their materials,
// the renderer leaving the scene when disabled or inactive, sorting order, the scaled copy under
// non-uniform scale, and primitives made with their mesh and renderer.
#include "Core/Objects/GameObjectTestSupport.h"
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/PrimitiveSupportInterface.h"
#include "Runtime/Core/Objects/Primitives.h"
#include "Runtime/GfxDevice/GLES20/GLES2VBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/PrimitiveRenderers.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Player/Loading/UnusedAssetCollector.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
const bool g_MeshRendererRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
    UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
    UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
    UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D);

using Vantu::GameObject;

const uint32_t kRed = RGBA(255, 0, 0, 255), kGreen = RGBA(0, 255, 0, 255), kBlack = RGBA(0, 0, 0, 255);

class MeshRendererDrawTests : public RendererDrawFixture
{
  protected:
    int Count(const char* text) const
    {
        int n = 0;
        for (const std::string& line : m_Log.GetLines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    // Two 1 x 1 quads: submesh 0 around (-1, 0), submesh 1 around (1, 0), white vertices.
    Mesh* TwoQuadMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        const Vector3f positions[8] = {{-1.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0},
                                       {-1.5f, 0.5f, 0},  {0.5f, -0.5f, 0},  {1.5f, -0.5f, 0},
                                       {1.5f, 0.5f, 0},   {0.5f, 0.5f, 0}};
        ColorRGBA colors[8];
        for (ColorRGBA& c : colors)
            c = ColorRGBA(255, 255, 255, 255);
        mesh->SetVertices(positions, 8);
        mesh->SetColors32(colors, 8);
        mesh->SetSubMeshCount(2);
        const uint32_t left[6] = {0, 1, 2, 0, 2, 3}, right[6] = {4, 5, 6, 4, 6, 7};
        EXPECT_TRUE(mesh->SetTriangles(left, 6, 0, kMeshTopologyTriangles, 0));
        EXPECT_TRUE(mesh->SetTriangles(right, 6, 1, kMeshTopologyTriangles, 0));
        return mesh;
    }

    // One white 1 x 1 quad around the origin.
    Mesh* QuadMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        const Vector3f positions[4] = {
            {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        ColorRGBA colors[4];
        for (ColorRGBA& c : colors)
            c = ColorRGBA(255, 255, 255, 255);
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(colors, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
};

// The device answers 7 as its batch frame.
class MeshRendererBatchFrameTests : public MeshRendererDrawTests
{
  protected:
    GfxDevice* CreateDevice() override { return RendererTest::CreateBatchFrameDevice(7); }
};

// While a device refuses every new vertex buffer; the ones made before stay.
struct RefusedVertexBuffers
{
    static VBO* Refuse(GfxDevice&) { return nullptr; }
    RefusedVertexBuffers()
    {
        SetGLES2VBOFactory(&Refuse);
        SetGLES3VBOFactory(&Refuse);
    }
    ~RefusedVertexBuffers()
    {
        SetGLES2VBOFactory(&CreateGLES2VBO);
        SetGLES3VBOFactory(nullptr);
    }
};

TEST_F(MeshRendererDrawTests, EachSubmeshIsDrawnWithItsMaterial)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    Vantu::Material* green = NewMaterial("vec4(0.0, 1.0, 0.0, 1.0)");
    MeshRenderer* renderer = NewMeshObject(TwoQuadMesh(), {red, green});
    EXPECT_EQ(DrawFrame(), 2);
    EXPECT_EQ(At(-1, 0), kRed);
    EXPECT_EQ(At(1, 0), kGreen);
    EXPECT_EQ(At(0, 1.5f), kBlack);
    EXPECT_TRUE(renderer->IsVisibleInScene());
    EXPECT_EQ(Count("only the pairs that match are drawn"), 0);
}

TEST_F(MeshRendererDrawTests, SlotsWithoutASubmeshAreLeftOutAndReportedOnce)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    // One material for two submeshes: only the first is drawn, and nothing given is left unused.
    NewMeshObject(TwoQuadMesh(), {red});
    DrawFrame();
    EXPECT_EQ(At(-1, 0), kRed);
    EXPECT_EQ(At(1, 0), kBlack);
    DrawFrame();
    EXPECT_EQ(Count("only the pairs that match are drawn"), 0);

    // Three materials for two submeshes: the third slot draws nothing, reported once.
    Mesh* mesh = TwoQuadMesh();
    MeshRenderer* more = NewMeshObject(mesh, {red, red, red}, Vector3f(0, 1, 0));
    more->SetMaterial(red, 2);
    DrawFrame();
    DrawFrame();
    EXPECT_EQ(At(1, 1), kRed);
    EXPECT_EQ(Count("only the pairs that match are drawn"), 1);
}

TEST_F(MeshRendererDrawTests, ADisabledRendererOrAnInactiveGameObjectDrawsNothing)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    // One material for both submeshes: they are batched into one draw.
    MeshRenderer* renderer = NewMeshObject(TwoQuadMesh(), {red, red});
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(At(-1, 0), kRed);

    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_EQ(DrawFrame(), 0);
    EXPECT_EQ(At(-1, 0), kBlack);

    // Off and on again within one frame: waiting once, drawn again after the next registration.
    renderer->SetEnabled(true);
    renderer->SetEnabled(false);
    renderer->SetEnabled(true);
    EXPECT_TRUE(renderer->IsPendingRegistration());
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(At(-1, 0), kRed);

    renderer->GetGameObject()->Deactivate(Vantu::kNormalDeactivate);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_EQ(DrawFrame(), 0);
    EXPECT_EQ(At(-1, 0), kBlack);
    renderer->GetGameObject()->Activate();
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(At(-1, 0), kRed);
}

TEST_F(MeshRendererDrawTests, RenderersSharingACombinedMeshDrawTheirSubmeshesInOneCall)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    Mesh* combined = TwoQuadMesh();
    MeshRenderer* left = NewMeshObject(combined, red);
    MeshRenderer* right = NewMeshObject(combined, red);
    left->SetSubsetIndex(0, 0);
    right->SetSubsetIndex(0, 1);
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(At(-1, 0), kRed);
    EXPECT_EQ(At(1, 0), kRed);
    EXPECT_EQ(At(0, 1.5f), kBlack);
}

// A static batch records the device's batch frame in its combined mesh; dynamically batched
// meshes are not stamped.
TEST_F(MeshRendererBatchFrameTests, AStaticBatchRecordsTheDevicesBatchFrameInItsMesh)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    Mesh* combined = TwoQuadMesh();
    NewMeshObject(combined, red)->SetSubsetIndex(0, 0);
    NewMeshObject(combined, red)->SetSubsetIndex(0, 1);
    Mesh* dynamic = TwoQuadMesh();
    NewMeshObject(dynamic, {red, red}, Vector3f(0, 1, 0));
    DrawFrame();
    EXPECT_EQ(At(1, 1), kRed);
    EXPECT_EQ(combined->GetBatchFrame(), 7u);
    EXPECT_EQ(dynamic->GetBatchFrame(), 0u);
}

// A mesh without a vertex buffer for the pass's channels is left out: it breaks the dynamic run
// and draws nothing, while the meshes beside it still draw.
TEST_F(MeshRendererDrawTests, AMeshWithoutAVertexBufferIsSkipped)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    Mesh* left = QuadMesh();
    Mesh* right = QuadMesh();
    ASSERT_NE(left->AcquireVBO(channels), nullptr);
    ASSERT_NE(right->AcquireVBO(channels), nullptr);
    NewMeshObject(left, red, Vector3f(-1.5f, 0, 0));
    NewMeshObject(right, red, Vector3f(1.5f, 0, 0));
    RefusedVertexBuffers refused;
    NewMeshObject(QuadMesh(), red);
    DrawFrame();
    EXPECT_EQ(At(-1.5f, 0), kRed);
    EXPECT_EQ(At(1.5f, 0), kRed);
    EXPECT_EQ(At(0, 0), kBlack);
}

// Strips of odd length merge into one dynamic batch: each is padded to an even length, the
// first one too, and the batch holds them all.
TEST_F(MeshRendererDrawTests, OddStripsAllDrawInOneDynamicBatch)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    const float places[3] = {-1.25f, 0, 1.25f};
    for (float x : places)
    {
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        const Vector3f positions[3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}};
        ColorRGBA colors[3];
        for (ColorRGBA& c : colors)
            c = ColorRGBA(255, 255, 255, 255);
        mesh->SetVertices(positions, 3);
        mesh->SetColors32(colors, 3);
        const uint32_t strip[3] = {0, 1, 2};
        ASSERT_TRUE(mesh->SetTriangles(strip, 3, 0, kMeshTopologyTriangleStrip, 0));
        NewMeshObject(mesh, red, Vector3f(x, 0, 0));
    }
    EXPECT_EQ(DrawFrame(), 1);
    for (float x : places)
        EXPECT_EQ(At(x, -0.2f), kRed) << x;
    EXPECT_EQ(Count("Dynamic batch is full"), 0);
}

// A mesh that gave its vertices to the device (not readable, on a device whose buffers outlive
// the context) has nothing to stretch, and is drawn as it is.
TEST_F(MeshRendererDrawTests, ANonReadableMeshUnderAStretchedScaleIsDrawnAsItIs)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    Mesh* mesh = QuadMesh();
    mesh->SetIsReadable(false);
    const bool lost = GetGraphicsCaps().buffersLostWithContext;
    GetGraphicsCaps().buffersLostWithContext = false;
    mesh->AwakeAfterLoad(0);
    GetGraphicsCaps().buffersLostWithContext = lost;
    ASSERT_EQ(mesh->GetVertexData().GetData(), nullptr);
    MeshRenderer* renderer = NewMeshObject(mesh, red);
    renderer->GetGameObject()->GetTransform()->SetLocalScale(Vector3f(2, 1, 1));
    DrawFrame();
    EXPECT_FALSE(renderer->HasScaledMesh());
    EXPECT_EQ(At(0, 0), kRed);
}

// A script asking for the own mesh of a filter whose mesh is not readable: on a device whose
// buffers outlive the context the mesh frees its vertices (the device's own caps on the 3.0
// device; forced on the 2.0 device), and the instance gets everything else, without vertices or
// the indices that pointed at them, with one error; where the mesh keeps its vertices (the 2.0
// device's own caps) the instance is a whole copy. A compressed mesh is written packed, and
// packs nothing of vertices it no longer holds. The shared mesh stays as it was and is drawn.
TEST_F(MeshRendererDrawTests, TheInstanceOfANonReadableMeshHasWhatTheMeshStillHolds)
{
    const char* const kNoVertices =
        "Mesh 'Hidden' keeps its vertices only on the graphics device (it is not readable), so its "
        "instance has no vertices.";
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    const struct
    {
        bool forceKeptBuffers;
        uint8_t compression;
    } cases[] = {{true, 0}, {false, 0}, {true, 1}};
    for (const auto& [forceKeptBuffers, compression] : cases)
    {
        SCOPED_TRACE(testing::Message() << (forceKeptBuffers ? "buffers kept (forced)" : "the device's own caps")
                                        << ", compression " << int(compression));
        m_Log.Clear();
        Mesh* mesh = QuadMesh();
        mesh->SetName("Hidden");
        mesh->SetIsReadable(false);
        mesh->m_MeshCompression = compression;
        const bool lost = GetGraphicsCaps().buffersLostWithContext;
        if (forceKeptBuffers)
            GetGraphicsCaps().buffersLostWithContext = false;
        mesh->AwakeAfterLoad(0);
        GetGraphicsCaps().buffersLostWithContext = lost;
        const bool freed = mesh->GetVertexData().GetData() == nullptr;
        EXPECT_EQ(freed, forceKeptBuffers || !lost);
        const uint32_t sharedIndices = mesh->GetIndexCount();
        const VBO* sharedBuffer = mesh->GetVBO();

        MeshRenderer* shared = NewMeshObject(mesh, red, Vector3f(-1, 0, 0));
        MeshRenderer* owned = NewMeshObject(mesh, red, Vector3f(1, 0, 0));
        auto* filter = static_cast<MeshFilter*>(
            owned->GetGameObject()->QueryComponentByExactClassID(ClassID_MeshFilter));
        Mesh* instance = filter->GetInstantiatedMesh();
        ASSERT_NE(instance, nullptr);
        created.push_back(instance->GetInstanceID());
        EXPECT_NE(instance, mesh);
        EXPECT_STREQ(instance->GetName(), "Hidden Instance");
        EXPECT_EQ(filter->GetInstantiatedMesh(), instance);
        EXPECT_EQ(instance->GetSubMeshCount(), 1);
        EXPECT_EQ(instance->GetVertexCount(), freed ? 0u : 4u);
        EXPECT_EQ(instance->GetIndexCount(), freed ? 0u : 6u);
        EXPECT_EQ(Count(kNoVertices), freed ? 1 : 0);
        EXPECT_EQ(Count("is refused"), 0);
        EXPECT_EQ(Count("serialized data"), 0);

        EXPECT_EQ(mesh->GetVertexData().GetData() == nullptr, freed);
        EXPECT_EQ(mesh->GetVertexCount(), 4u);
        EXPECT_EQ(mesh->GetIndexCount(), sharedIndices);
        EXPECT_EQ(mesh->GetVBO(), sharedBuffer);
        DrawFrame();
        EXPECT_EQ(At(-1, 0), kRed);
        EXPECT_EQ(At(1, 0), freed ? kBlack : kRed);
        shared->GetGameObject()->Deactivate(Vantu::kNormalDeactivate);
        owned->GetGameObject()->Deactivate(Vantu::kNormalDeactivate);
    }
}

TEST_F(MeshRendererDrawTests, AHigherSortingOrderDrawsOnTop)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    Vantu::Material* green = NewMaterial("vec4(0.0, 1.0, 0.0, 1.0)");
    MeshRenderer* below = NewMeshObject(TwoQuadMesh(), {red, red});
    MeshRenderer* above = NewMeshObject(TwoQuadMesh(), {green, green});
    below->SetSortingOrder(1);
    DrawFrame();
    EXPECT_EQ(At(-1, 0), kRed);
    above->SetSortingOrder(2);
    DrawFrame();
    EXPECT_EQ(At(-1, 0), kGreen);
    // Negative orders sort below zero; the key keeps the order in its high half.
    above->SetSortingOrder(-1);
    EXPECT_EQ(above->GetSortingWord() >> 16, 0xFFFFu);
    DrawFrame();
    EXPECT_EQ(At(-1, 0), kRed);
}

TEST_F(MeshRendererDrawTests, NonUniformScaleDrawsAScaledCopyAndUniformScaleTheSharedMesh)
{
    NewCamera();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    MeshRenderer* renderer = NewMeshObject(TwoQuadMesh(), {red, red});
    Transform* transform = renderer->GetGameObject()->GetTransform();
    transform->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
    DrawFrame();
    EXPECT_FALSE(renderer->HasScaledMesh());
    EXPECT_EQ(At(-0.5f, 0), kRed);
    EXPECT_EQ(At(-1, 0), kBlack);

    // Stretched along x: the left quad reaches from -1.5 to -0.5 times 1.5.
    transform->SetLocalScale(Vector3f(1.5f, 1, 1));
    DrawFrame();
    EXPECT_TRUE(renderer->HasScaledMesh());
    EXPECT_EQ(At(-2 + 0.1f, 0), kRed);
    EXPECT_EQ(At(-0.6f, 0), kBlack);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    EXPECT_NEAR(bounds.m_Extent.x, 2.25f, 1e-5f);

    transform->SetLocalScale(Vector3f(1, 1, 1));
    DrawFrame();
    EXPECT_FALSE(renderer->HasScaledMesh());
    EXPECT_EQ(At(-1, 0), kRed);
}

TEST_F(MeshRendererDrawTests, TheFilterWiresItsMeshIntoARendererAddedLater)
{
    Mesh* mesh = TwoQuadMesh();
    GameObject* go = NewGameObject("late", nullptr, {}, true);
    MeshFilter* filter = MakeReset<MeshFilter>(ClassID_MeshFilter);
    go->AddComponentInternal(filter);
    filter->SetSharedMesh(mesh);
    MeshRenderer* renderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
    go->AddComponentInternal(renderer);
    MessageData data;
    go->SendMessageToComponents(kOnDidAddComponent, data);
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    EXPECT_TRUE(renderer->IsMeshUser());
    EXPECT_EQ(mesh->GetUserCount(), 1u);

    // A new mesh ends static batching and takes the renderer's user link from the old one; a
    // deleted one leaves the renderer without a mesh and unlinked.
    renderer->SetSubsetIndex(0, 1);
    EXPECT_TRUE(renderer->IsStaticBatched());
    Mesh* second = TwoQuadMesh();
    filter->SetSharedMesh(second);
    EXPECT_FALSE(renderer->IsStaticBatched());
    EXPECT_EQ(mesh->GetUserCount(), 0u);
    EXPECT_EQ(second->GetUserCount(), 1u);
    Object::Delete(renderer->GetCachedMesh());
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_FALSE(renderer->IsMeshUser());
    renderer->UpdateLocalAABB();
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    EXPECT_EQ(bounds.m_Extent.x, 0.0f);

    // A renderer that goes leaves the mesh's users.
    filter->SetSharedMesh(mesh);
    EXPECT_EQ(mesh->GetUserCount(), 1u);
    DestroyObjectChecked(go, true);
    EXPECT_EQ(mesh->GetUserCount(), 0u);
}

TEST_F(MeshRendererDrawTests, OneBatchedMaterialTakesItsSubmeshBoxAsItIs)
{
    Mesh* mesh = TwoQuadMesh();
    GameObject* go = NewGameObject("batched", nullptr, {}, true);
    MeshFilter* filter = MakeReset<MeshFilter>(ClassID_MeshFilter);
    go->AddComponentInternal(filter);
    filter->SetSharedMesh(mesh);
    MeshRenderer* renderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
    go->AddComponentInternal(renderer);
    MessageData data;
    go->SendMessageToComponents(kOnDidAddComponent, data);
    // A box whose corners do not give its centre and extents back exactly.
    const AABB box(Vector3f(5.40925694f, 0.1f, 0.3f), Vector3f(5.25317812f, 0.7f, 0.9f));
    mesh->GetSubMeshForEdit(1).localAABB = box;
    renderer->SetSubsetIndex(0, 1);
    renderer->UpdateLocalAABB();
    const AABB& local = renderer->GetTransformInfo().localAABB;
    EXPECT_TRUE(local.m_Center == box.m_Center && local.m_Extent == box.m_Extent)
        << local.m_Center.x << " " << local.m_Extent.x;
}

TEST_F(MeshRendererDrawTests, APrimitiveGetsItsMeshAndADrawingRenderer)
{
    NewCamera();
    // The built-in mesh and the default material answered by the test.
    struct Support : RenderingPrimitiveSupport
    {
        Object* GetBuiltinMesh(const char*) override { return mesh; }
        Object* GetDefaultMaterial() override { return material; }
        Object* mesh = nullptr;
        Object* material = nullptr;
    } support;
    Mesh* quad = TwoQuadMesh();
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    support.mesh = quad;
    support.material = red;
    SetPrimitiveSupportInterface(&support);
    GameObject* go = CreatePrimitive(kPrimitiveQuad);
    SetPrimitiveSupportInterface(nullptr);
    ASSERT_NE(go, nullptr);
    auto* filter = static_cast<MeshFilter*>(go->QueryComponentByExactClassID(ClassID_MeshFilter));
    auto* renderer = static_cast<MeshRenderer*>(go->QueryComponentByExactClassID(ClassID_MeshRenderer));
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), quad->GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), quad);
    EXPECT_EQ(renderer->GetMaterial(0), red);
    // The primitive's one material slot draws its first submesh.
    DrawFrame();
    EXPECT_EQ(At(-1, 0), kRed);
    EXPECT_EQ(At(1, 0), kBlack);
}
} // namespace

namespace
{
TEST_F(MeshRendererDrawTests, PropertyOverridesHashByValueAndReachOnlyThePropertiesTheShaderUses)
{
    MeshRenderer* a = NewMeshObject(TwoQuadMesh(), {});
    MeshRenderer* b = NewMeshObject(TwoQuadMesh(), {});
    EXPECT_EQ(a->UpdateCustomPropertiesHash(), 0u);
    a->GetOrCreateCustomProperties();
    EXPECT_EQ(a->UpdateCustomPropertiesHash(), MurmurHash2(nullptr, 0, 0x9747B28C));

    const int32_t tint = FastPropertyName("_Tint").index, unused = FastPropertyName("_Unused").index;
    const float color[4] = {0.25f, 0.5f, 0.75f, 1};
    a->GetOrCreateCustomProperties().AddPropertyVector(tint, color);
    a->GetOrCreateCustomProperties().AddPropertyFloat(unused, 3);
    b->GetOrCreateCustomProperties().AddPropertyVector(tint, color);
    b->GetOrCreateCustomProperties().AddPropertyFloat(unused, 3);
    EXPECT_EQ(a->UpdateCustomPropertiesHash(), b->UpdateCustomPropertiesHash());
    b->GetOrCreateCustomProperties().ReplacePropertyFloat(unused, 4);
    EXPECT_NE(a->UpdateCustomPropertiesHash(), b->UpdateCustomPropertiesHash());

    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    // The pass state reads _Tint; _Unused is only declared.
    std::string text = RendererTest::ColorShader("Test/Tinted", "v_Color");
    text.replace(text.find("{ SubShader"), 1,
                 "{ Properties { _Tint (\"t\", Color) = (1,1,1,1) _Unused (\"u\", Float) = 1 } ");
    text.replace(text.find("Cull Off"), 8, "Color [_Tint] Cull Off");
    ASSERT_TRUE(shader->SetScript(text));
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
    created.push_back(material->GetInstanceID());
    a->ApplyCustomPropertiesToMaterial(*material, *shader, 0);
    const MaterialColor applied = material->GetColor(tint);
    EXPECT_FLOAT_EQ(applied.g, 0.5f);
    EXPECT_FLOAT_EQ(applied.b, 0.75f);
    EXPECT_FLOAT_EQ(material->GetFloat(unused), 1) << "the shader does not use _Unused";
}
TEST_F(MeshRendererDrawTests, ATexturedQuadDrawsItsTextureUnderEveryStreamCompression)
{
    // The colour is the texture sampled at the first texture coordinates.
    const char* textured =
        "Shader \"Test/Textured\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} }\n SubShader { Pass { "
        "Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex "
        "Bind \"texcoord\" TexCoord0 \"#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 "
        "_glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp;\nvarying mediump vec2 v_UV;\nvoid main() { "
        "gl_Position = glstate_matrix_mvp * _glesVertex; v_UV = _glesMultiTexCoord0.xy; }\n#endif\n#ifdef "
        "FRAGMENT\nuniform sampler2D _MainTex;\nvarying mediump vec2 v_UV;\nvoid main() { gl_FragColor = "
        "texture2D(_MainTex, v_UV); }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }";
    NewCamera();
    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(shader->SetScript(textured)) << m_Log.Text();
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
    created.push_back(material->GetInstanceID());
    // Four quadrants of one colour each.
    Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(0, x, y, colors[(y / 2) * 2 + x / 2]);
    texture->Apply(false, false);
    material->SetTexture(FastPropertyName("_MainTex").index, texture->GetInstanceID());

    for (uint8_t compression : {uint8_t(0), uint8_t(1), uint8_t(2)})
    {
        SCOPED_TRACE(int(compression));
        // Stored with Float channels, as the content tool writes them; the load lays them out
        // as the setting asks.
        Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
        const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        mesh->SetVertices(positions, 4);
        mesh->SetUVs(0, uvs, 4);
        mesh->SetNormals(normals, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
        mesh->m_StreamCompression = compression;
        mesh->AwakeAfterLoad(0);
        MeshRenderer* renderer = NewMeshObject(mesh, material);
        // As it is, then through the stretched copy a non-uniform scale makes.
        for (const Vector3f& scale : {Vector3f(1, 1, 1), Vector3f(0.9f, 0.8f, 1)})
        {
            SCOPED_TRACE(scale.x);
            renderer->GetGameObject()->GetTransform()->SetLocalScale(scale);
            DrawFrame();
            EXPECT_EQ(renderer->HasScaledMesh(), scale.x != 1);
            EXPECT_EQ(At(-0.5f, -0.5f), RGBA(255, 0, 0, 255));
            EXPECT_EQ(At(0.5f, -0.5f), RGBA(0, 255, 0, 255));
            EXPECT_EQ(At(-0.5f, 0.5f), RGBA(0, 0, 255, 255));
            EXPECT_EQ(At(0.5f, 0.5f), RGBA(255, 255, 255, 255));
        }
        EXPECT_EQ(Count("Unsupported conversion"), 0) << m_Log.Text();
        DestroyObjectChecked(renderer->GetGameObject(), true);
    }
}
} // namespace

// The unused-asset collector follows a mesh renderer's game object and materials; its static
// batch root only places it and keeps nothing alive.
TEST_F(MeshRendererDrawTests, UnusedAssetsFollowTheMaterialsButNotTheStaticBatchRoot)
{
    Vantu::Material* red = NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)");
    MeshRenderer* renderer = NewMeshObject(TwoQuadMesh(), red);
    GameObject* root = NewGameObject("batch root", nullptr, {}, false);
    root->SetIsPersistent(true);
    root->GetTransform()->SetIsPersistent(true);
    const int32_t materialID = red->GetInstanceID(), rootID = root->GetTransform()->GetInstanceID();
    renderer->SetStaticBatchRoot(root->GetTransform());

    CollectUnusedAssets(false);
    EXPECT_NE(Object::IDToPointer(materialID), nullptr);
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
    EXPECT_NE(Object::IDToPointer(renderer->GetGameObjectInstanceID()), nullptr);
}

// A statically batched renderer whose batch root is gone draws with the hidden identity
// transform: a Transform at the origin on a hidden game object.
TEST_F(MeshRendererDrawTests, AStaticBatchWithoutItsRootDrawsWithTheHiddenIdentityTransform)
{
    const bool made = Renderer::GetHiddenIdentityTransform() == nullptr;
    if (made)
        Renderer::PostInitializeClass();
    Transform* hidden = Renderer::GetHiddenIdentityTransform();
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->GetGameObject()->GetHideFlags(), 13u);
    Matrix4x4f matrix;
    hidden->GetLocalToWorldMatrix(matrix);
    EXPECT_TRUE(CompareApproximately(matrix, Matrix4x4f(), 1e-6f));

    MeshRenderer* renderer = NewMeshObject(TwoQuadMesh(), NewMaterial("vec4(1.0, 0.0, 0.0, 1.0)"));
    EXPECT_EQ(renderer->GetTransformForRendering(), renderer->GetGameObject()->GetTransform());
    GameObject* root = NewGameObject("batch root", nullptr, {}, false);
    renderer->SetStaticBatchRoot(root->GetTransform());
    renderer->SetSubsetIndex(0, 0);
    ASSERT_TRUE(renderer->IsStaticBatched());
    EXPECT_EQ(renderer->GetTransformForRendering(), root->GetTransform());
    DestroyObjectChecked(root, true);
    EXPECT_EQ(renderer->GetTransformForRendering(), hidden);
    if (made)
        DestroyObjectChecked(hidden->GetGameObject(), true);
}
