// Image filters, Blit and GUI texture drawing on Mesa with the built-in shaders of the content
// sources: the copy and a material's own pass, a camera's filter chain, GUI textures at their
// whole-pixel rectangles, and the GUI element set behind the GUI layer.
#include <fstream>
#include <sstream>
#include <vector>

#include "Rendering/RendererTestSupport.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Shaders/GraphicsHelper.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Renders small frames on a real device and reads pixels back, while a few plain tests check
// geometry, set and colour arithmetic without one. The fixture puts a script mapper in its global
// slot, makes the copy and GUI shaders available and provides a render texture pool, so the
// drawing calls find what they look up. Camera tests attach filter callbacks, draw a frame and
// then check the pixels, the order of the calls and that no pooled texture is still taken. The
// callbacks share file-level variables with the tests, which have to set these before drawing.
const bool g_ImageFilterRealClasses =
    UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
    UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
    UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
    UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
    UseRealClassForTests(ClassID_ScriptMapper, &RegisterClass_ScriptMapper) &&
    UseRealClassForTests(ClassID_GUILayer, &RegisterClass_GUILayer) &&
    UseRealClassForTests(ClassID_Light, &RegisterClass_Light) &&
    UseRealClassForTests(ClassID_HaloManager, &RegisterClass_HaloManager);

// Reads the whole file through a stream buffer. A file that can't be opened raises no error here
// and gives an empty string.
std::string ContentShader(const char* file)
{
    std::ifstream in(std::string(VANTU_CONTENT_SOURCES) + "/Shaders/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source texture's colour with red and green swapped: shows that a pass read the source.
const char* kSwapShader =
    "Shader \"Test/Swap\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { ZTest Always "
    "Cull Off ZWrite Off Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"texcoord\" "
    "TexCoord0 \"#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord0; uniform mat4 "
    "glstate_matrix_mvp;\nvarying mediump vec2 v_UV;\nvoid main() { gl_Position = glstate_matrix_mvp * "
    "_glesVertex; v_UV = _glesMultiTexCoord0.xy; }\n#endif\n#ifdef FRAGMENT\nuniform sampler2D "
    "_MainTex;\nvarying mediump vec2 v_UV;\nvoid main() { lowp vec4 c = texture2D(_MainTex, v_UV); "
    "gl_FragColor = vec4(c.g, c.r, c.b, 1.0); }\n#endif\n\" } } Program \"fp\" { SubProgram \"gles \" { \"\" "
    "} } } } }";

bool Near(uint32_t a, uint32_t b)
{
    // Compares the four bytes of the packed colour one by one, so a difference in one channel
    // can't hide in another. The bytes become int before the subtraction, as unsigned values would
    // wrap below zero. A difference of 3 passes and 4 fails: 128 matches 125 but not 124.
    for (int c = 0; c < 4; ++c)
        if (std::abs(int((a >> (8 * c)) & 0xFF) - int((b >> (8 * c)) & 0xFF)) > 3)
            return false;
    return true;
}
} // namespace

// Adds the shader lookups and the render texture pool to the base drawing fixture. What it puts in
// global places during SetUp it takes out again in TearDown, so that tests can follow one another
// in one process.
class ImageFilterDrawTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        RendererDrawFixture::SetUp();
        // Leaving here keeps m_HadPool false even if a pool exists, so TearDown checks m_Started
        // before it touches the pool.
        if (!m_Started)
            return;
        // Remembered so that TearDown destroys the pool only when this fixture created it.
        m_HadPool = GetTemporaryRenderTexturePool() != nullptr;
        if (!m_HadPool)
            CreateTemporaryRenderTexturePool();
        ScriptMapper* mapper = static_cast<ScriptMapper*>(Make(ClassID_ScriptMapper));
        GlobalManagerTable::SetSlot(kScriptMapperSlot, mapper);
        Shader* blit = static_cast<Shader*>(Make(ClassID_Shader));
        ASSERT_TRUE(blit->SetScript(ContentShader("Internal-BlitCopy.shader"))) << m_Log.Text();
        mapper->AddShader(blit, "Hidden/BlitCopy");
        m_Mapper = mapper;
        // The test's file IDs start again each test while live objects keep theirs: a local ID
        // whose instance ID is free stands in for the shader's own.
        int32_t id = 0;
        for (int32_t local = 9002;; local += 100000)
        {
            // Cleared on each round, so that the candidates already rejected don't stay registered
            // beside the one finally used.
            GetBuiltinResourceManager().Clear();
            id = GetBuiltinResourceManager().RegisterBuiltinResource(local, "Internal-GUITexture.shader", "Shader");
            // Stops at the first free instance ID. The second condition bounds the search to
            // roughly a thousand steps of 100000; if it ends the loop, the assertion on the ID
            // below fails instead of the loop running on.
            if (!Object::IDToPointer(id) || local > 9002 + 100000 * 1000)
                break;
        }
        GetBuiltinResourceManager().SortEntries();
        ASSERT_EQ(Object::IDToPointer(id), nullptr) << id;
        // Produced under the registered ID instead of through Make, so that the ID the resource
        // manager holds for this file leads to this very shader.
        Shader* gui = static_cast<Shader*>(Object::Produce(ClassID_Shader, id, kMemShader, kCreateObjectDefault));
        // Make is bypassed here, so the ID is put on the list by hand, as is done for the
        // materials further down.
        created.push_back(id);
        ASSERT_TRUE(gui->SetScript(ContentShader("Internal-GUITexture.shader"))) << m_Log.Text();
    }
    void TearDown() override
    {
        // The two shared materials are made outside the fixture, so their IDs are collected here.
        // This comes before the resets, after which the getters can't be relied on to return the
        // same objects, and before the base TearDown. A null entry means that the test never
        // needed that material.
        for (Vantu::Material* m : {GetBlitCopyMaterial(), GetGUITextureMaterial()})
            if (m)
                created.push_back(m->GetInstanceID());
        ResetBlitCopyMaterial();
        ResetGUITextureMaterial();
        if (m_Started)
        {
            // The target goes back to the back buffer first, so that no pooled texture is still
            // active while the pool is cleaned up.
            RenderTexture::SetActive(nullptr);
            if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
                pool->Cleanup();
            if (!m_HadPool)
                DestroyTemporaryRenderTexturePool();
        }
        // Emptied before the base class tears down, so that the global table doesn't go on
        // pointing at this test's mapper.
        GlobalManagerTable::SetSlot(kScriptMapperSlot, nullptr);
        GetBuiltinResourceManager().Clear();
        RendererDrawFixture::TearDown();
    }

    // Makes a texture of the target's size in one opaque colour. It is still the active render
    // target on return, so a caller that wants to draw to the screen has to switch back, as
    // ClearBackBuffer does.
    RenderTexture* FilledTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Make(ClassID_RenderTexture));
        texture->Reset();
        texture->SetWidth(DeviceSession::kSize);
        texture->SetHeight(DeviceSession::kSize);
        // EXPECT and not ASSERT, because ASSERT leaves the function with a plain return, which
        // doesn't compile where a value is returned.
        EXPECT_TRUE(texture->Create());
        RenderTexture::SetActive(texture);
        const float color[4] = {r / 255.0f, g / 255.0f, b / 255.0f, 1};
        GraphicsHelper::Clear(kGfxClearColor, color, 1, 0);
        return texture;
    }
    void ClearBackBuffer()
    {
        RenderTexture::SetActive(nullptr);
        // A camera may have left a smaller viewport behind, so the full size is set again for the
        // draws that follow.
        m_Device->SetViewport(0, 0, DeviceSession::kSize, DeviceSession::kSize);
        const float black[4] = {0, 0, 0, 1};
        GraphicsHelper::Clear(kGfxClearColor, black, 1, 0);
    }
    // Pixel coordinates of the 32 x 32 target, y upwards.
    void LoadPixels()
    {
        Matrix4x4f projection;
        // One unit becomes one pixel because the range 0 to kSize equals the size of the target.
        // Tests that call DrawGUITexture without a camera need this first, or their rectangles
        // would go through whatever matrices were set last.
        projection.SetOrtho(0, DeviceSession::kSize, 0, DeviceSession::kSize, -1, 100);
        m_Device->SetProjectionMatrix(projection);
        m_Device->SetViewMatrix(Matrix4x4f());
        m_Device->SetWorldMatrix(Matrix4x4f());
    }
    // Builds a new shader and material on each call. CreateMaterial doesn't go through Make, so
    // the material's ID is added to the list here.
    Vantu::Material* SwapMaterial()
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        EXPECT_TRUE(shader->SetScript(kSwapShader));
        Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(material->GetInstanceID());
        return material;
    }

    bool m_HadPool = false;
    // Kept so that a test can register further shaders after SetUp, as the halo test does. It
    // stays null when the device didn't start.
    ScriptMapper* m_Mapper = nullptr;
};

TEST_F(ImageFilterDrawTests, BlitCopiesTheSourceAndAMaterialPassReadsIt)
{
    RenderTexture* source = FilledTexture(255, 0, 0);
    ClearBackBuffer();
    BlitCopy(source, nullptr);
    // Opposite corners of the 32 x 32 target, which shows that the copy reaches from edge to edge.
    EXPECT_TRUE(Near(Pixel(0, 0), RGBA(255, 0, 0, 255))) << std::hex << Pixel(0, 0);
    EXPECT_TRUE(Near(Pixel(31, 31), RGBA(255, 0, 0, 255))) << std::hex << Pixel(31, 31);

    ClearBackBuffer();
    // The shader writes (g, r, b), so the red source (255, 0, 0) comes out as (0, 255, 0). Green
    // can appear only if the material's pass ran and also read the source; a plain copy would be
    // red.
    Blit(source, nullptr, SwapMaterial(), -1, true);
    EXPECT_TRUE(Near(Pixel(16, 16), RGBA(0, 255, 0, 255))) << std::hex << Pixel(16, 16);

    // A pass number past the last draws nothing and says so.
    ClearBackBuffer();
    // The swap shader has a single pass, number 0, so 1 is the first number out of range. The
    // pixel keeps the cleared black exactly, hence the comparison without a tolerance.
    Blit(source, nullptr, SwapMaterial(), 1, true);
    EXPECT_TRUE(m_Log.Saw("Invalid pass number for Graphics.Blit"));
    EXPECT_EQ(Pixel(16, 16), RGBA(0, 0, 0, 255));
}

namespace
{
// Owner IDs in the order of the calls. The filters only append, so a test clears it before a frame
// whose calls it checks.
std::vector<int32_t> g_FilterCalls;
// An instance ID that SwapFilter turns into a pointer on each call. It has to be set before a
// frame is drawn with that filter.
int32_t g_SwapMaterial = 0;

// Records its owner and swaps red and green into the destination.
void SwapFilter(Object& owner, RenderTexture* source, RenderTexture* destination)
{
    g_FilterCalls.push_back(owner.GetInstanceID());
    Blit(source, destination, static_cast<Vantu::Material*>(Object::IDToPointer(g_SwapMaterial)), -1, true);
}
} // namespace

TEST_F(ImageFilterDrawTests, ACamerasFilterProcessesItsPictureOnTheWayToTheScreen)
{
    Camera* camera = NewCamera();
    // Red is the picture the filters receive, so the result tells how many swaps took place: an
    // even number gives red, an odd number gives green.
    camera->SetBackgroundColor(ColorRGBAf{1, 0, 0, 1});
    g_SwapMaterial = SwapMaterial()->GetInstanceID();
    g_FilterCalls.clear();
    // Two owners: the later component runs last even when attached first.
    Vantu::GameObject* go = camera->GetGameObject();
    GUILayer* first = MakeReset<GUILayer>(ClassID_GUILayer);
    GUILayer* second = MakeReset<GUILayer>(ClassID_GUILayer);
    go->AddComponentInternal(first);
    go->AddComponentInternal(second);
    ImageFilterChain& chain = GetCameraImageFilters(*camera);
    // Attached in the reverse of the component order, so a chain that merely kept the order of
    // attachment would fail the check of the calls.
    chain.AttachImageFilter({second->GetInstanceID(), &SwapFilter, false, false});
    chain.AttachImageFilter({first->GetInstanceID(), &SwapFilter, false, false});

    DrawFrame();
    EXPECT_EQ(g_FilterCalls, (std::vector<int32_t>{first->GetInstanceID(), second->GetInstanceID()}));
    // Swapped twice: red again, drawn through the chain's textures into the back buffer.
    EXPECT_TRUE(Near(At(0, 0), RGBA(255, 0, 0, 255))) << std::hex << At(0, 0);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);

    // Three filters go through two intermediate textures, and both go back to the pool.
    GUILayer* third = MakeReset<GUILayer>(ClassID_GUILayer);
    go->AddComponentInternal(third);
    chain.AttachImageFilter({third->GetInstanceID(), &SwapFilter, false, false});
    // The second frame takes its textures from a pool that has already been used, so a texture not
    // returned or left in a wrong state would show. Three swaps turn red into green, red and green
    // again.
    for (int frame = 0; frame < 2; ++frame)
    {
        g_FilterCalls.clear();
        DrawFrame();
        EXPECT_EQ(g_FilterCalls.size(), 3u);
        EXPECT_TRUE(Near(At(0, 0), RGBA(0, 255, 0, 255))) << std::hex << At(0, 0);
        EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);
    }
    // Detaching passes a newly built entry, so the chain has to recognise a filter by its contents
    // and not by its address.
    chain.DetachImageFilter({third->GetInstanceID(), &SwapFilter, false, false});

    chain.DetachImageFilter({first->GetInstanceID(), &SwapFilter, false, false});
    g_FilterCalls.clear();
    DrawFrame();
    // One filter remains, so there is one swap and the red background ends up green.
    EXPECT_EQ(g_FilterCalls, std::vector<int32_t>{second->GetInstanceID()});
    EXPECT_TRUE(Near(At(0, 0), RGBA(0, 255, 0, 255))) << std::hex << At(0, 0);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);

    // A camera on the right half: its filtered picture stays in its own rectangle.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    // The earlier frames left green over the whole target. Without this clear the left half would
    // still show it, and the check for black there would fail.
    ClearBackBuffer();
    DrawFrame();
    EXPECT_TRUE(Near(At(1, 0), RGBA(0, 255, 0, 255))) << std::hex << At(1, 0);
    EXPECT_EQ(At(-1, 0), RGBA(0, 0, 0, 255));
    chain.DetachImageFilter({second->GetInstanceID(), &SwapFilter, false, false});
}

namespace
{
// Held as an ID, not a pointer, so the test can still ask after the frame whether the camera
// exists.
int32_t g_DoomedCamera = 0;

// Records its owner and destroys the camera at once, as a script's "OnRenderImage" may.
void DestroyCameraFilter(Object& owner, RenderTexture*, RenderTexture*)
{
    // Recorded before anything is destroyed, while the reference to the owner is sure to be good.
    g_FilterCalls.push_back(owner.GetInstanceID());
    if (Object* camera = Object::IDToPointer(g_DoomedCamera))
        DestroyObjectChecked(camera, true);
}
} // namespace

TEST_F(ImageFilterDrawTests, AFilterThatDestroysItsCameraEndsTheChain)
{
    Camera* camera = NewCamera();
    // The second filter must not run, but it gets a working material anyway, so that a wrong call
    // would show up as an extra entry in g_FilterCalls.
    g_SwapMaterial = SwapMaterial()->GetInstanceID();
    g_FilterCalls.clear();
    Vantu::GameObject* go = camera->GetGameObject();
    GUILayer* first = MakeReset<GUILayer>(ClassID_GUILayer);
    GUILayer* second = MakeReset<GUILayer>(ClassID_GUILayer);
    go->AddComponentInternal(first);
    go->AddComponentInternal(second);
    // The chain belongs to the camera, so this reference must not be used once DrawFrame has run
    // the destroying filter. The checks after the frame use IDs and the pool.
    ImageFilterChain& chain = GetCameraImageFilters(*camera);
    chain.AttachImageFilter({first->GetInstanceID(), &DestroyCameraFilter, false, false});
    chain.AttachImageFilter({second->GetInstanceID(), &SwapFilter, false, false});
    g_DoomedCamera = camera->GetInstanceID();
    DrawFrame();
    EXPECT_EQ(Object::IDToPointer(g_DoomedCamera), nullptr);
    // The chain went with the camera: the second filter never runs, nothing stays taken.
    EXPECT_EQ(g_FilterCalls, std::vector<int32_t>{first->GetInstanceID()});
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0);
    // A further frame has to get by without the destroyed camera.
    EXPECT_EQ(DrawFrame(), 0);
}

TEST_F(ImageFilterDrawTests, AGUITextureCoversItsWholePixelRectangle)
{
    Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // A white texture leaves the tint unchanged, so the pixels show exactly the colour passed to
    // the draw call.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(0, x, y, ColorRGBAf{1, 1, 1, 1});
    texture->Apply(false, false);
    ClearBackBuffer();
    LoadPixels();
    // Edges at 8.1, 24.1, 4.0 and 16.4 round to the pixels 8 to 24 and 4 to 16.
    DrawGUITexture(Rectf(7.6f, 3.5f, 16, 12.4f), texture, ColorRGBA(255, 0, 0, 255), nullptr);
    const uint32_t red = RGBA(255, 0, 0, 255), black = RGBA(0, 0, 0, 255);
    const struct
    {
        // The upper edges are exclusive: 23 and 15 are the last pixels covered, while 24 and 16
        // are already outside. The black cases each step one pixel over one side of the rectangle.
        int x, y;
        uint32_t color;
    } cases[] = {{8, 4, red}, {23, 15, red}, {16, 10, red}, {7, 4, black},
                 {24, 15, black}, {8, 3, black}, {8, 16, black}};
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Pixel(c.x, c.y), c.color)) << c.x << "," << c.y << ": " << std::hex << Pixel(c.x, c.y);

    ClearBackBuffer();
    LoadPixels();
    // A null texture is reported and nothing is drawn, so the black from the clear remains.
    DrawGUITexture(Rectf(0, 0, 32, 32), nullptr, ColorRGBA(255, 0, 0, 255), nullptr);
    EXPECT_TRUE(m_Log.Saw("DrawGUITexture: texture is null"));
    EXPECT_EQ(Pixel(16, 16), black);
}

TEST(GUITextureGeometry, EdgesRoundToWholePixelsAndBordersKeepTheirTexels)
{
    GUITextureVertex v[16];
    uint16_t indices[54];
    int indexCount = 0;
    ASSERT_EQ(BuildGUITextureGeometry(Rectf(10.5f, 20.4f, 100, 50), Rectf(0, 0, 1, 1), 0, 0, 0, 0, 4, 4, 0, v,
                                      indices, indexCount),
              4);
    EXPECT_EQ(indexCount, 6);
    // An edge is moved by 0.5 and rounded down: 10.5 gives 11, 110.5 gives 111, 20.4 gives 20 and
    // 70.4 gives 70. Vertex 0 lies at the larger y and vertex 2 at the smaller.
    EXPECT_FLOAT_EQ(v[0].x, 11);
    EXPECT_FLOAT_EQ(v[1].x, 111);
    EXPECT_FLOAT_EQ(v[2].y, 20);
    EXPECT_FLOAT_EQ(v[0].y, 70);
    BuildGUITextureGeometry(Rectf(-0.6f, 0, 10, 10), Rectf(0, 0, 1, 1), 0, 0, 0, 0, 4, 4, 0, v, indices,
                            indexCount);
    // -0.6 + 0.5 is -0.1, which rounds down to -1. Cutting off the fraction would give 0 and shift
    // rectangles that start left of the screen.
    EXPECT_FLOAT_EQ(v[0].x, -1);

    // Borders of 8 texels on a 64 x 64 texture, in two rectangle sizes.
    for (float width : {40.0f, 300.0f})
    {
        ASSERT_EQ(BuildGUITextureGeometry(Rectf(0, 0, width, 100), Rectf(0, 0, 1, 1), 8, 8, 8, 8, 64, 64, 0, v,
                                          indices, indexCount),
                  16);
        // With borders the rectangle is a grid of 4 x 4 vertices, which makes 9 cells of two
        // triangles: 9 x 6 = 54 indices.
        EXPECT_EQ(indexCount, 54);
        // The borders stay 8 pixels wide at both sizes and the middle takes the rest, 24 pixels of
        // 40 or 284 of 300. In the texture they end at 8 / 64 = 0.125 and 1 - 0.125 = 0.875.
        EXPECT_FLOAT_EQ(v[1].x - v[0].x, 8);
        EXPECT_FLOAT_EQ(v[3].x - v[2].x, 8);
        EXPECT_FLOAT_EQ(v[1].u, 0.125f);
        EXPECT_FLOAT_EQ(v[2].u, 0.875f);
        EXPECT_FLOAT_EQ(v[0].y - v[4].y, 8);
    }
    // The last cell: the bottom-right corner of the grid.
    EXPECT_EQ(indices[48], 10);
    EXPECT_EQ(indices[53], 15);
}

TEST(GUIElementSetTests, ChangesWaitInArrivalOrderUntilApplied)
{
    GUIElementSet set;
    // The order decides the outcome: 7 is added and then removed, so it is gone, whereas a removal
    // applied first would leave it in. The second add of 3 changes nothing, as an ID is held once.
    set.QueueAdd(7);
    set.QueueAdd(3);
    set.QueueRemove(7);
    set.QueueAdd(3);
    EXPECT_TRUE(set.GetElements().empty());
    set.ApplyPendingChanges();
    EXPECT_EQ(std::vector<int32_t>(set.GetElements().begin(), set.GetElements().end()),
              std::vector<int32_t>{3});
    set.QueueRemove(3);
    set.QueueAdd(5);
    set.QueueAdd(1);
    // The elements come out in ascending order of ID, 1 before 5, although 5 was queued first.
    set.ApplyPendingChanges();
    EXPECT_EQ(std::vector<int32_t>(set.GetElements().begin(), set.GetElements().end()),
              (std::vector<int32_t>{1, 5}));

    // The tree's nodes come from the set's own block pool, one node a block, 32 KB a chunk.
    const FixedBlockAllocator* pool = GetGUIElementNodePool();
    ASSERT_NE(pool, nullptr);
    // The set still holds 1 and 5, so at least one chunk must be in use.
    EXPECT_GE(pool->GetChunkCount(), 1u);
    // The division drops the remainder: blocks of 40 bytes, for example, would give 32768 / 40 =
    // 819 to a chunk.
    EXPECT_EQ(pool->GetBlocksPerChunk(), 0x8000u / pool->GetBlockSize());
}

TEST_F(ImageFilterDrawTests, AHitTestOutsideTheCamerasViewportFindsNothing)
{
    // The set is global, so it is created for this test and destroyed again at its end.
    CreateGUIElementSet();
    Camera* camera = NewCamera();
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    GUILayer* layer = MakeReset<GUILayer>(ClassID_GUILayer);
    camera->GetGameObject()->AddComponentInternal(layer);
    // The viewport covers x from 0 to 16 of the 32 pixels, so 24 is outside it. The next point, 8,
    // is inside, but there is no GUI element to hit, so the answer is null as well.
    EXPECT_EQ(layer->HitTest(Vector3f(24, 16, 0)), nullptr);
    EXPECT_EQ(layer->HitTest(Vector3f(8, 16, 0)), nullptr);
    DestroyGUIElementSet();
}

TEST_F(ImageFilterDrawTests, TheBuiltInShadersParseUnderTheirNames)
{
    // Empties the log, so that the last check of this test sees only what the shaders below
    // produce.
    m_Log.Take();
    const struct
    {
        const char* file;
        const char* name;
    } shaders[] = {{"Internal-BlitCopy.shader", "Hidden/BlitCopy"},
                   {"Internal-Flare.shader", "Hidden/Internal-Flare"},
                   {"Internal-Halo.shader", "Hidden/Internal-Halo"},
                   {"Internal-GUITextureClip.shader", "Hidden/Internal-GUITextureClip"},
                   {"Internal-GUITextureClipText.shader", "Hidden/Internal-GUITextureClipText"},
                   {"Internal-GUITexture.shader", "Hidden/Internal-GUITexture"},
                   {"Internal-GUITextureBlit.shader", "Hidden/Internal-GUITextureBlit"}};
    for (const auto& s : shaders)
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        // EXPECT lets the loop go on after a failure, so one run reports each shader that doesn't
        // parse, with its file name.
        EXPECT_TRUE(shader->SetScript(ContentShader(s.file))) << s.file << m_Log.Text();
        EXPECT_EQ(shader->GetShaderName(), s.name);
        Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(material->GetInstanceID());
        EXPECT_EQ(material->GetPassCount(), 1) << s.file;
        EXPECT_NE(material->SetPass(0), nullptr) << s.file;
    }
    EXPECT_EQ(m_Log.Text(), "");
}

TEST(HaloColorTests, HalosFadeOutCloserThanTwoRadii)
{
    const ColorRGBA c(200, 100, 50, 255);
    // Full colour from two radii away, nothing at one radius, and a linear fade between them that
    // includes alpha. At z = -1.5 with radius 1 the factor is 0.5, so 200, 100, 50 and 255 become
    // 100, 50, 25 and, rounded up from 127.5, 128.
    const struct
    {
        float z;
        ColorRGBA expected;
    } cases[] = {{-4, c}, {-2, c}, {-1, ColorRGBA(0, 0, 0, 0)}, {-1.5f, ColorRGBA(100, 50, 25, 128)}};
    for (const auto& k : cases)
        EXPECT_EQ(FadeHaloColor(c, k.z, 1).GetUInt32(), k.expected.GetUInt32()) << k.z;
}

TEST_F(ImageFilterDrawTests, HaloHandlesGrowAndDeletionKeepsTheOrder)
{
    HaloManager& manager = *static_cast<HaloManager*>(Make(ClassID_HaloManager));
    // Handles start at 1, which leaves 0 free to mean that there is no halo; the light test below
    // relies on that.
    EXPECT_EQ(manager.AddHalo(), 1);
    EXPECT_EQ(manager.AddHalo(), 2);
    EXPECT_EQ(manager.AddHalo(), 3);
    manager.DeleteHalo(2);
    // No halo has handle 7, so the update must neither fail nor add an entry.
    manager.UpdateHalo(7, Vector3f(1, 2, 3), ColorRGBA(1, 2, 3, 4), 5, 6);
    ASSERT_EQ(manager.GetHalos().size(), 2u);
    EXPECT_EQ(manager.GetHalos()[0].handle, 1);
    EXPECT_EQ(manager.GetHalos()[1].handle, 3);
    // The deleted handle 2 isn't given out again; the next one follows the largest so far.
    EXPECT_EQ(manager.AddHalo(), 4);
}

TEST_F(ImageFilterDrawTests, ALightsHaloGlowsAtItsScreenPosition)
{
    InitializeShaderSystem();
    Shader* haloShader = static_cast<Shader*>(Make(ClassID_Shader));
    ASSERT_TRUE(haloShader->SetScript(ContentShader("Internal-Halo.shader")));
    // SetUp registers only the copy shader with the mapper, so the halo shader has to be added
    // before the first frame that draws a halo.
    m_Mapper->AddShader(haloShader, "Hidden/Internal-Halo");
    Texture2D* disc = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    disc->Reset();
    ASSERT_TRUE(disc->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // With white texels throughout, the halo has no falloff towards its rim, so one colour can be
    // expected wherever it is drawn.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            disc->SetPixel(0, x, y, ColorRGBAf{1, 1, 1, 1});
    disc->Apply(false, false);
    Prismel::GetGlobalProperties()->SetTexture(FastPropertyName("_HaloFalloff").index, disc);

    HaloManager* halos = static_cast<HaloManager*>(Make(ClassID_HaloManager));
    // The manager has to be in its slot before the light turns its halo on, as the light gets its
    // handle from there.
    GlobalManagerTable::SetSlot(kHaloManagerSlot, halos);
    halos->AwakeAfterLoad(0);
    Camera* camera = NewCamera();
    camera->SetBackgroundColor(ColorRGBAf{0, 0, 0, 1});
    Vantu::GameObject* go = NewGameObject("light", nullptr, {}, false);
    Light* light = MakeReset<Light>(ClassID_Light);
    go->AddComponentInternal(light);
    go->GetTransform()->SetPosition(Vector3f(1, 1, 0));
    go->Activate();
    light->SetColor(ColorRGBAf{1, 0, 0, 1});
    light->SetRange(1); // radius 0.5 at halo strength 0.5
    light->SetDrawHalo(true);
    ASSERT_NE(light->GetHaloHandle(), 0);

    DrawFrame();
    // Red at strength 0.5 gives 127.5, which is 128 when rounded.
    EXPECT_TRUE(Near(At(1, 1), RGBA(128, 0, 0, 255))) << std::hex << At(1, 1);
    EXPECT_EQ(At(-1, -1), RGBA(0, 0, 0, 255));
    // 0.75 units from the light, so beyond the halo's radius of 0.5.
    EXPECT_EQ(At(1.75f, 1), RGBA(0, 0, 0, 255));

    // A camera that does not see the light's layer draws no halo.
    camera->SetCullingMask(~1u);
    DrawFrame();
    EXPECT_EQ(At(1, 1), RGBA(0, 0, 0, 255));

    // Turning the halo off takes its entry out of the manager, so this has to happen while the
    // manager is still in its slot.
    light->SetDrawHalo(false);
    EXPECT_TRUE(halos->GetHalos().empty());
    GlobalManagerTable::SetSlot(kHaloManagerSlot, nullptr);
}
