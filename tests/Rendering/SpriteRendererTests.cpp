// Sprite renderers and draw batching on Mesa: tints and flips of sprites of one material, the
// draws the device counts (one batch, groups of 2048 indices, runs cut below 65536 vertices,
// kind changes), batched pixels equal to the pixels of sprites drawn one by one, and the
// writers' vertex layouts and index joins.
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "Rendering/RendererTestSupport.h"
#include "Runtime/Core/Memory/VertexTransformKernels.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"

namespace
{
const bool g_SpriteRendererRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Sprite, &RegisterClass_Sprite) &&
    UseRealClassForTests(ClassID_Renderer, &RegisterClass_Renderer) &&
    UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
    UseRealClassForTests(ClassID_MeshFilter, &RegisterClass_MeshFilter) &&
    UseRealClassForTests(ClassID_SpriteRenderer, &RegisterClass_SpriteRenderer);

using Vantu::GameObject;

const uint32_t kBlack = RGBA(0, 0, 0, 255);

class SpriteRendererDrawTests : public RendererDrawFixture
{
  protected:
    // A right triangle filling the lower left half of the unit square around the origin, its
    // index list repeated `repeats` times and `extraVertices` unused vertices after it.
    Sprite* TriangleSprite(int repeats = 1, int extraVertices = 0)
    {
        Sprite* sprite = static_cast<Sprite*>(Make(ClassID_Sprite));
        SpriteRenderData& rd = sprite->GetRenderData();
        rd.vertices.resize(size_t(3 + extraVertices));
        rd.vertices[0].pos = Vector3f(-0.5f, -0.5f, 0);
        rd.vertices[1].pos = Vector3f(0.5f, -0.5f, 0);
        rd.vertices[2].pos = Vector3f(-0.5f, 0.5f, 0);
        for (int r = 0; r < repeats; ++r)
            rd.indices.insert(rd.indices.end(), {0, 1, 2});
        sprite->SetRect(Rectf(0, 0, 100, 100));
        return sprite;
    }

    SpriteRenderer* NewSprite(Sprite* sprite, Vantu::Material* material, const Vector3f& position,
                              const ColorRGBAf& color, bool flipX = false)
    {
        GameObject* go = NewGameObject("sprite", nullptr, {}, false);
        SpriteRenderer* renderer = MakeReset<SpriteRenderer>(ClassID_SpriteRenderer);
        go->AddComponentInternal(renderer);
        renderer->AwakeAfterLoad(0);
        renderer->SetSprite(sprite);
        renderer->SetColor(color);
        renderer->SetMaterial(material, 0);
        go->GetTransform()->SetPosition(position);
        if (flipX)
            go->GetTransform()->SetLocalScale(Vector3f(-1, 1, 1));
        go->Activate();
        return renderer;
    }

    std::vector<uint32_t> Frame()
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < DeviceSession::kSize; ++y)
            for (int x = 0; x < DeviceSession::kSize; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
};

TEST_F(SpriteRendererDrawTests, SpritesOfOneMaterialAndTransformTypeDrawInOneCallWithTheirTints)
{
    NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    Sprite* sprite = TriangleSprite();
    SpriteRenderer* red = NewSprite(sprite, material, Vector3f(-1, 0, 0), ColorRGBAf{1, 0, 0, 1});
    NewSprite(sprite, material, Vector3f(0, 1.2f, 0), ColorRGBAf{0, 0, 1, 1});
    // Flipped, its transform type differs: the draw after the batch of the other two.
    NewSprite(sprite, material, Vector3f(1, 0, 0), ColorRGBAf{0, 1, 0, 1}, true);
    EXPECT_EQ(DrawFrame(), 2);
    // The triangle's lower left corner, and the flipped one's lower right corner.
    EXPECT_EQ(At(-1.3f, -0.3f), RGBA(255, 0, 0, 255));
    EXPECT_EQ(At(-0.7f, 0.3f), kBlack);
    EXPECT_EQ(At(1.3f, -0.3f), RGBA(0, 255, 0, 255));
    EXPECT_EQ(At(0.65f, -0.15f), kBlack);
    EXPECT_EQ(At(-0.3f, 0.9f), RGBA(0, 0, 255, 255));
    // The tint is read at draw time.
    red->SetColor(ColorRGBAf{1, 1, 0, 1});
    DrawFrame();
    EXPECT_EQ(At(-1.3f, -0.3f), RGBA(255, 255, 0, 255));
    // Sprites count as non-uniformly scaled: the full matrix draws them.
    EXPECT_EQ(red->GetTransformInfo().transformType & 3, 2);
}

// The built-in sprite material, with the shader the engine ships, is what a new renderer takes
// (the shader's pixels are checked with the shipped shaders).
// The device answers 7 as its batch frame.
class SpriteRendererBatchFrameTests : public SpriteRendererDrawTests
{
  protected:
    GfxDevice* CreateDevice() override { return RendererTest::CreateBatchFrameDevice(7); }
};

// Each sprite a batch draws records the device's batch frame in its render data.
TEST_F(SpriteRendererBatchFrameTests, BatchedSpritesRecordTheDevicesBatchFrame)
{
    NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    Sprite* left = TriangleSprite();
    Sprite* right = TriangleSprite();
    NewSprite(left, material, Vector3f(-1, 0, 0), ColorRGBAf{1, 0, 0, 1});
    NewSprite(right, material, Vector3f(1, 0, 0), ColorRGBAf{1, 0, 0, 1});
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(left->GetRenderData().batchFrame, 7u);
    EXPECT_EQ(right->GetRenderData().batchFrame, 7u);
}

TEST_F(SpriteRendererDrawTests, NewRenderersTakeTheBuiltinSpriteMaterial)
{
    std::ifstream in(std::string(VANTU_CONTENT_SOURCES) + "/Shaders/Sprites-Default.shader");
    std::stringstream text;
    text << in.rdbuf();
    Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(shader->SetScript(text.str()));
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    const int32_t id = builtins.RegisterBuiltinResource(10754, "Sprites-Default.mat", "Material");
    builtins.SortEntries();
    auto* material = static_cast<Vantu::Material*>(Object::Produce(ClassID_Material, id, kMemShader, kCreateObjectDefault));
    created.push_back(id);
    material->Reset();
    material->SetShader(shader);
    SpriteRenderer::LoadDefaultSpriteMaterial();
    SpriteRenderer* renderer = NewSprite(TriangleSprite(), nullptr, Vector3f(0, 0, 0), ColorRGBAf{1, 1, 1, 1});
    renderer->Reset();
    SpriteRenderer::SetDefaultSpriteMaterial(nullptr);
    builtins.Clear();
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0), material);
}

// The class's start-up puts the loading of the built-in material on the list the engine
// invokes once its graphics are up.
TEST_F(SpriteRendererDrawTests, TheBuiltinSpriteMaterialLoadsWhenTheEnginesGraphicsComeUp)
{
    // Whatever material was set, the load replaces it by the built-in resources' answer.
    Vantu::Material* previous = SpriteRenderer::GetDefaultSpriteMaterial();
    Vantu::Material* placeholder = static_cast<Vantu::Material*>(Make(ClassID_Material));
    SpriteRenderer::SetDefaultSpriteMaterial(placeholder);
    // The list as start-up invokes it, less the render settings' built-in textures: made here
    // they would stay bound for every later test of the process.
    GetGlobalCallbacks().Unregister(GlobalCallbacks::kEngineGraphicsInitialized, &InitializeBuiltinTextures);
    GetGlobalCallbacks().Invoke(GlobalCallbacks::kEngineGraphicsInitialized);
    GetGlobalCallbacks().Register(GlobalCallbacks::kEngineGraphicsInitialized, &InitializeBuiltinTextures);
    EXPECT_NE(SpriteRenderer::GetDefaultSpriteMaterial(), placeholder);
    EXPECT_EQ(SpriteRenderer::GetDefaultSpriteMaterial(),
              GetBuiltinResource<Vantu::Material>("Sprites-Default.mat"));
    SpriteRenderer::SetDefaultSpriteMaterial(previous);
}

TEST_F(SpriteRendererDrawTests, BatchedPixelsEqualThePixelsOfSpritesDrawnOneByOne)
{
    NewCamera();
    Vantu::Material* shared = NewMaterial("v_Color");
    Sprite* sprite = TriangleSprite();
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 6; ++i)
        renderers.push_back(NewSprite(sprite, shared, Vector3f(-1.5f + 0.6f * i, 0.3f * (i % 3), 0),
                                      ColorRGBAf{0.2f * i, 1 - 0.15f * i, 0.5f, 1}, i >= 3));
    // Three upright, then three flipped: one batch each.
    EXPECT_EQ(DrawFrame(), 2);
    const std::vector<uint32_t> batched = Frame();
    // A material each: every sprite is drawn on its own.
    for (SpriteRenderer* renderer : renderers)
        renderer->SetMaterial(Vantu::Material::CreateMaterialCopy(*shared, 0), 0);
    EXPECT_EQ(DrawFrame(), 6);
    EXPECT_EQ(Frame(), batched);
    for (SpriteRenderer* renderer : renderers)
        created.push_back(renderer->GetMaterial(0)->GetInstanceID());
}

TEST_F(SpriteRendererDrawTests, BatchesHoldAtMost2048Indices)
{
    NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    // 30 sprites of 102 indices: groups of 20 and 10.
    Sprite* many = TriangleSprite(34);
    for (int i = 0; i < 30; ++i)
        NewSprite(many, material, Vector3f(-1.5f + 0.1f * i, -1, 0), ColorRGBAf{1, 0, 0, 1});
    EXPECT_EQ(DrawFrame(), 2);
}

TEST_F(SpriteRendererDrawTests, ARunThatWouldPass16BitIndicesIsCutNotWrapped)
{
    NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    // Three sprites of 30000 vertices each: the third would pass 16-bit indices, so it starts a
    // second batch instead of wrapping, and all three are drawn where they belong.
    Sprite* large = TriangleSprite(1, 29997);
    NewSprite(large, material, Vector3f(-1, 0, 0), ColorRGBAf{1, 0, 0, 1});
    NewSprite(large, material, Vector3f(0.2f, 0, 0), ColorRGBAf{0, 1, 0, 1});
    NewSprite(large, material, Vector3f(1.4f, 0, 0), ColorRGBAf{0, 0, 1, 1});
    EXPECT_EQ(DrawFrame(), 2);
    EXPECT_EQ(At(-1.3f, -0.3f), RGBA(255, 0, 0, 255));
    EXPECT_EQ(At(-0.1f, -0.3f), RGBA(0, 255, 0, 255));
    EXPECT_EQ(At(1.1f, -0.3f), RGBA(0, 0, 255, 255));
}

TEST_F(SpriteRendererDrawTests, AKindChangeBetweenSpritesFlushesTheBatch)
{
    NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    Sprite* sprite = TriangleSprite();
    SpriteRenderer* first = NewSprite(sprite, material, Vector3f(-1, 0, 0), ColorRGBAf{1, 0, 0, 1});
    SpriteRenderer* last = NewSprite(sprite, material, Vector3f(1, 0, 0), ColorRGBAf{0, 0, 1, 1});
    // A white mesh quad between them in drawing order.
    Mesh* mesh = static_cast<Mesh*>(Make(ClassID_Mesh));
    const Vector3f positions[4] = {
        {-0.25f, -0.25f, 0}, {0.25f, -0.25f, 0}, {0.25f, 0.25f, 0}, {-0.25f, 0.25f, 0}};
    const ColorRGBA white[4] = {ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255),
                                ColorRGBA(255, 255, 255, 255), ColorRGBA(255, 255, 255, 255)};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetColors32(white, 4);
    EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, 0));
    GameObject* go = NewGameObject("mesh", nullptr, {}, false);
    MeshRenderer* meshRenderer = MakeReset<MeshRenderer>(ClassID_MeshRenderer);
    go->AddComponentInternal(meshRenderer);
    meshRenderer->SetSharedMesh(mesh);
    meshRenderer->SetMaterial(material, 0);
    go->Activate();
    first->SetSortingOrder(0);
    meshRenderer->SetSortingOrder(1);
    last->SetSortingOrder(2);
    EXPECT_EQ(DrawFrame(), 3);
    EXPECT_EQ(At(0, 0), RGBA(255, 255, 255, 255));
    EXPECT_EQ(At(-1.3f, -0.3f), RGBA(255, 0, 0, 255));
    EXPECT_EQ(At(0.7f, -0.3f), RGBA(0, 0, 255, 255));
}

TEST_F(SpriteRendererDrawTests, SortingLayersOrderSpritesBeforeTheirSortingOrder)
{
    // The tag manager's sorting layers, read as they are stored: Back (-1), Default, Front (1).
    TagManager* tags = static_cast<TagManager*>(Make(ClassID_TagManager));
    GlobalManagerTable::SetSlot(kTagManagerSlot, tags);
    TagManager::ResetDefaults();
    RecordingTransfer transfer(RecordingTransfer::kRead, kReadWriteFromSerializedFile);
    transfer.ints.push_back(0);
    transfer.strings.resize(kLayerCount);
    transfer.ints.push_back(3);
    const std::pair<const char*, int32_t> layers[3] = {{"Back", 7}, {"Default", 0}, {"Front", 3}};
    const int32_t uniqueIDs[3] = {11, 0, 12};
    for (int i = 0; i < 3; ++i)
    {
        transfer.strings.push_back(layers[i].first);
        transfer.ints.push_back(layers[i].second);
        transfer.ints.push_back(uniqueIDs[i]);
    }
    tags->Transfer(transfer);

    NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    Sprite* sprite = TriangleSprite();
    // Two sprites over each other: the later one would draw on top without layers.
    SpriteRenderer* red = NewSprite(sprite, material, Vector3f(0, 0, 0), ColorRGBAf{1, 0, 0, 1});
    SpriteRenderer* blue = NewSprite(sprite, material, Vector3f(0, 0, 0), ColorRGBAf{0, 0, 1, 1});
    red->SetSortingLayerID(3);
    blue->SetSortingLayerID(7);
    blue->SetSortingOrder(10);
    EXPECT_EQ(red->GetSortingLayerValue(), 1);
    EXPECT_EQ(blue->GetSortingLayerValue(), -1);
    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(At(-0.3f, -0.3f), RGBA(255, 0, 0, 255));
    red->SetSortingLayerID(0);
    blue->SetSortingLayerID(3);
    blue->SetSortingOrder(-10);
    DrawFrame();
    EXPECT_EQ(At(-0.3f, -0.3f), RGBA(0, 0, 255, 255));

    GlobalManagerTable::SetSlot(kTagManagerSlot, nullptr);
    TagManager::ResetDefaults();
}

TEST_F(SpriteRendererDrawTests, ColorsOutsideTheByteRangeAndNaNAreClampedToBytes)
{
    SpriteRenderer* renderer = MakeReset<SpriteRenderer>(ClassID_SpriteRenderer);
    renderer->SetColor(ColorRGBAf{std::nanf(""), 2.0f, -1.0f, std::numeric_limits<float>::infinity()});
    const ColorRGBA c = renderer->GetDeviceColor();
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 255);
}

int32_t LinearColorSpace()
{
    return 1;
}

TEST_F(SpriteRendererDrawTests, InTheLinearColorSpaceTheTintReachesTheDeviceLinear)
{
    NewCamera();
    Vantu::Material* material = NewMaterial("v_Color");
    NewSprite(TriangleSprite(), material, Vector3f(0, 0, 0), ColorRGBAf{0.5f, 0.25f, 1, 1});
    DrawFrame();
    EXPECT_TRUE(NearColor(At(-0.3f, -0.3f), RGBA(128, 64, 255, 255))) << std::hex << At(-0.3f, -0.3f);
    SetColorSpaceQuery(&LinearColorSpace);
    DrawFrame();
    const uint32_t linear = At(-0.3f, -0.3f);
    SetColorSpaceQuery(nullptr);
    // 0.5 and 0.25 through the sRGB curve; 1 and the alpha stay.
    EXPECT_TRUE(NearColor(linear, RGBA(55, 13, 255, 255))) << std::hex << linear;
}

TEST(BatchWriters, SpriteVerticesFollowTheChannelMask)
{
    SpriteVertex v[1];
    v[0].pos = Vector3f(1, 2, 3);
    v[0].uv = Vector2f(0.25f, 0.75f);
    const uint16_t indices[3] = {0, 1, 2};
    uint8_t out[64];
    uint16_t outIndices[3];
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 0, 0));
    const ColorRGBA color(1, 2, 3, 4);
    // Position, colour, uv: 24 bytes; with normals 36; with normals and tangents 52; a tangent
    // without normals gets neither.
    EXPECT_EQ(WriteSpriteVertices(out, outIndices, 0xD, m, v, 1, indices, 3, color, 5), 24);
    float p[3];
    std::memcpy(p, out, sizeof(p));
    EXPECT_EQ(p[0], 11.0f);
    EXPECT_EQ(std::memcmp(out + 12, &color, 4), 0);
    EXPECT_EQ(outIndices[2], 7);
    EXPECT_EQ(WriteSpriteVertices(out, nullptr, 0xF, m, v, 1, indices, 3, color, 0), 36);
    float n[3];
    std::memcpy(n, out + 12, sizeof(n));
    EXPECT_EQ(n[2], -1.0f);
    EXPECT_EQ(WriteSpriteVertices(out, nullptr, 0x2F, m, v, 1, indices, 3, color, 0), 52);
    EXPECT_EQ(WriteSpriteVertices(out, nullptr, 0x2D, m, v, 1, indices, 3, color, 0), 24);
}

// Interleaved vertices are written by the engine's vector routines while the normal matrix is
// the matrix's own 3x3; under a scaling matrix, and when normalOnly asks for it, by the general
// path with its scaled normal matrix.
TEST(BatchWriters, InterleavedLayoutsGoThroughTheVectorRoutines)
{
    struct Vertex
    {
        float position[3], normal[3];
        uint8_t color[4];
        float uv0[2], uv1[2], tangent[4];
    };
    Vertex vertices[3];
    for (int i = 0; i < 3; ++i)
    {
        Vertex& v = vertices[i];
        const float f = float(i + 1);
        v = Vertex{{f, 2 * f, -f},   {0, 1, 0}, {1, 2, 3, uint8_t(i)},
                   {0.1f * f, 0.2f}, {0.3f, f}, {1, 0, 0, -1}};
    }
    auto at = [](const void* field, bool present)
    {
        return present ? StridedVertexSource{static_cast<const uint8_t*>(field), int(sizeof(Vertex))}
                       : StridedVertexSource{};
    };
    Matrix4x4f turn;
    turn.SetTR(Vector3f(5, 6, 7), Quaternionf(0, 0.6f, 0, 0.8f));
    Matrix4x4f sheared;
    sheared.SetScale(Vector3f(2, 2, 3));
    sheared.Get(1, 0) = 0.5f;
    sheared.Get(0, 3) = 5;
    const Vertex& v = vertices[0];
    struct Case
    {
        bool normal, color, uv0, uv1, tangent;
        int row, extraWords;
    } cases[] = {
        {false, false, false, false, false, kTransformPosition, 0},
        {true, false, false, false, false, kTransformPositionNormal, 0},
        {true, true, true, false, false, kTransformPositionNormal, 3},
        {false, true, true, true, false, kTransformPosition, 5},
        {true, true, true, true, true, kTransformPositionNormalTangent, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " extra " << c.extraWords);
        const int bytes = 12 + (c.normal ? 12 : 0) + 4 * c.extraWords + (c.tangent ? 16 : 0);
        std::vector<uint8_t> written(3 * bytes), expected(3 * bytes);
        const uint8_t* extra = c.color ? v.color : reinterpret_cast<const uint8_t*>(v.uv0);
        TransformVertices[c.row][c.extraWords](
            reinterpret_cast<const uint8_t*>(v.position), reinterpret_cast<const uint8_t*>(vertices + 3),
            extra, turn, expected.data(), int(sizeof(Vertex)), reinterpret_cast<const uint8_t*>(v.tangent));
        ASSERT_EQ(TransformVerticesStrided(at(v.position, true), at(v.normal, c.normal), at(v.color, c.color),
                                           at(v.uv0, c.uv0), at(v.uv1, c.uv1), at(v.tangent, c.tangent),
                                           written.data(), turn, 3, false),
                  3 * bytes);
        EXPECT_EQ(written, expected);
    }
    // Scale 2 with shear: the general path's normal is (0, 2, 0) / |(2, 0.5, 0)|, where the matrix
    // alone gives (0, 2, 0); so it is also when normalOnly is asked for.
    for (const bool normalOnly : {false, true})
    {
        uint8_t out[24];
        ASSERT_EQ(TransformVerticesStrided(at(v.position, true), at(v.normal, true), {}, {}, {}, {}, out,
                                           sheared, 1, normalOnly),
                  24);
        float normal[3];
        std::memcpy(normal, out + 12, sizeof(normal));
        EXPECT_EQ(normal[0], 0.0f) << normalOnly;
        EXPECT_NEAR(normal[1], 0.9701425f, 1e-6f) << normalOnly;
    }
}

// Normals and tangents are multiplied by the normal matrix, built first: the 3x3 part with each
// element scaled by 1 / the length of its first column (1 when that is at most 1e-6).
TEST(BatchWriters, NormalsAndTangentsGoThroughTheScaledNormalMatrix)
{
    struct Vertex
    {
        float position[3], normal[3];
        uint8_t color[4];
        float uv[2], tangent[4];
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::vector<Vertex> vertices(64);
    for (Vertex& v : vertices)
    {
        for (float* f : {v.position, v.normal, v.uv, v.tangent})
            for (int i = 0; i < (f == v.uv ? 2 : f == v.tangent ? 4 : 3); ++i)
                f[i] = value(random);
        std::memcpy(v.color, &v.position[0], 4);
    }
    auto source = [](const void* field) {
        return StridedVertexSource{static_cast<const uint8_t*>(field), int(sizeof(Vertex))};
    };
    std::vector<uint8_t> out(vertices.size() * 52);
    for (int trial = 0; trial < 32; ++trial)
    {
        Matrix4x4f m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m.Get(r, c) = value(random);
        if (trial == 0)
            m.Get(0, 0) = m.Get(1, 0) = m.Get(2, 0) = 0; // the first column too short to scale by
        const float length =
            std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
        const float s = length > 1e-6f ? 1.0f / length : 1.0f;
        float nm[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                nm[r][c] = m.Get(r, c) * s;
        const Vertex& first = vertices[0];
        ASSERT_EQ(TransformVerticesStrided(source(first.position), source(first.normal), source(first.color),
                                           source(first.uv), StridedVertexSource{}, source(first.tangent),
                                           out.data(), m, int(vertices.size()), true),
                  int(out.size()));
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " vertex " << i);
            const Vertex& v = vertices[i];
            float written[13];
            std::memcpy(written, out.data() + i * 52, 12 * 2);
            std::memcpy(written + 6, out.data() + i * 52 + 28, 4 * 6);
            const Vector3f p = m.MultiplyPoint3(Vector3f(v.position[0], v.position[1], v.position[2]));
            EXPECT_EQ(written[0], p.x);
            EXPECT_EQ(written[2], p.z);
            for (int r = 0; r < 3; ++r)
            {
                EXPECT_EQ(written[3 + r],
                          nm[r][0] * v.normal[0] + nm[r][1] * v.normal[1] + nm[r][2] * v.normal[2]);
                EXPECT_EQ(written[8 + r],
                          nm[r][0] * v.tangent[0] + nm[r][1] * v.tangent[1] + nm[r][2] * v.tangent[2]);
            }
            EXPECT_EQ(written[11], v.tangent[3]);
            EXPECT_EQ(std::memcmp(out.data() + i * 52 + 24, v.color, 4), 0);
            EXPECT_EQ(written[6], v.uv[0]);
        }
    }
}

TEST(BatchWriters, StripsAreJoinedByDegenerateTrianglesAndOddStripsPadded)
{
    uint16_t dst[16] = {};
    const uint16_t first[4] = {0, 1, 2, 3}, second[3] = {0, 1, 2};
    int n = AppendBatchIndices(dst, 0, first, 4, true);
    EXPECT_EQ(n, 4);
    // Two joining indices, the three of the strip and its last again.
    n = CopyBatchIndices({dst, n}, second, 4, 3, true);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(std::vector<uint16_t>(dst, dst + n), (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}));
    // A bare buffer holds nothing yet: a strip is not joined on, only its odd end padded.
    EXPECT_EQ(CopyBatchIndices(dst, second, 2, 3, true), 4);
    EXPECT_EQ(std::vector<uint16_t>(dst, dst + 4), (std::vector<uint16_t>{2, 3, 4, 4}));
    EXPECT_EQ(CopyBatchIndices(dst, first, 1, 4, false), 4);
    EXPECT_EQ(std::vector<uint16_t>(dst, dst + 4), (std::vector<uint16_t>{1, 2, 3, 4}));
}
} // namespace
