// Canvases drawn on Mesa with their pixels read back: an overlay canvas of coloured and textured
// rectangles on a 640 x 1136 portrait screen and again after turning to landscape, batching that
// draws the same pixels as one canvas per rectangle in fewer calls, and a camera-space canvas
// drawn by a camera with its texture.
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "UI/UITestSupport.h"

namespace
{
using UI::Canvas;
using UI::UIRenderer;

const bool g_CanvasDrawRealClasses = UITest::UseRealUIClasses();

const std::string kUIShader = UITest::ShaderWithProperties("_MainTex (\"t\", 2D) = \"white\" {}");

constexpr uint32_t kBlack = RGBA(0, 0, 0, 255);
constexpr uint32_t kRed = RGBA(255, 0, 0, 255);
constexpr uint32_t kGreen = RGBA(0, 255, 0, 255);
constexpr uint32_t kBlue = RGBA(0, 0, 255, 255);
constexpr uint32_t kWhite = RGBA(255, 255, 255, 255);

class CanvasDrawTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_CanvasDrawRealClasses);
        RendererDrawFixture::SetUp();
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        ASSERT_TRUE(shader->SetScript(kUIShader));
        material = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(material->GetInstanceID());
        // A 2 x 2 checker: white and blue on the lower row, blue and white above, texel exact.
        checker = MakeReset<Texture2D>(ClassID_Texture2D);
        ASSERT_TRUE(checker->InitTexture(2, 2, kTexFormatRGBA32, 0));
        checker->SetPixel(0, 0, 0, ColorRGBAf{1, 1, 1, 1});
        checker->SetPixel(0, 1, 0, ColorRGBAf{0, 0, 1, 1});
        checker->SetPixel(0, 0, 1, ColorRGBAf{0, 0, 1, 1});
        checker->SetPixel(0, 1, 1, ColorRGBAf{1, 1, 1, 1});
        checker->SetFilterMode(0);
        checker->SetWrapMode(1);
        checker->Apply(false, false);
        // What untextured elements draw with: the material's own white texture.
        Texture2D* white = MakeReset<Texture2D>(ClassID_Texture2D);
        ASSERT_TRUE(white->InitTexture(1, 1, kTexFormatRGBA32, 0));
        white->SetPixel(0, 0, 0, ColorRGBAf{1, 1, 1, 1});
        white->Apply(false, false);
        material->SetTexture(FastPropertyName("_MainTex").index, white->GetInstanceID());
    }
    void TearDown() override
    {
        m_Session.context->MakeFramebuffer(DeviceSession::kSize, DeviceSession::kSize);
        RendererDrawFixture::TearDown();
    }

    // A framebuffer of the screen's size, cleared to black.
    void Screen(int width, int height)
    {
        ASSERT_TRUE(m_Session.context->MakeFramebuffer(width, height));
        m_Device->SetViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The overlay hook as the frame renderer calls it; answers the draw calls.
    int DrawOverlays()
    {
        UI::GetCanvasManagerPtr()->UpdateLayout();
        m_Device->GetFrameStats().ResetFrame();
        UI::GetCanvasManagerPtr()->RenderOverlays();
        return m_Device->GetFrameStats().GetDrawStats().calls;
    }
    uint32_t ScreenPixel(int x, int y) const { return m_Session.context->ReadPixel(x, y); }
    static Transform* TransformOf(Vantu::Component* component)
    {
        return component->GetGameObject()->GetTransform();
    }

    GameObject* NewUIObject(const char* name, Transform* parent)
    {
        GameObject* go = NewGameObject(name, parent, {}, false);
        go->AddComponentInternal(MakeReset<UI::RectTransform>(ClassID_RectTransform));
        go->Activate();
        return go;
    }
    Canvas* NewOverlay(const char* name, float z = 0)
    {
        GameObject* go = NewGameObject(name, nullptr, {}, false);
        go->AddComponentInternal(MakeReset<UI::RectTransform>(ClassID_RectTransform));
        go->GetTransform()->SetPosition(Vector3f(0, 0, z));
        Canvas* canvas = MakeReset<Canvas>(ClassID_Canvas);
        canvas->SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
        go->AddComponentInternal(canvas);
        go->Activate();
        return canvas;
    }
    // A rectangle of the size at the anchor (a corner or the centre of the parent) with its
    // pivot on that anchor, moved by the offset.
    UIRenderer* NewRect(Transform* parent, Vector2f anchor, Vector2f offset, Vector2f size, ColorRGBA color,
                        Texture2D* texture = nullptr)
    {
        GameObject* go = NewUIObject("rect", parent);
        UI::RectTransform* rect = UI::GetRectTransform(go);
        rect->SetAnchorMin(anchor);
        rect->SetAnchorMax(anchor);
        rect->SetPivot(anchor);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(offset);
        UIRenderer* renderer = MakeReset<UIRenderer>(ClassID_UIRenderer);
        go->AddComponentInternal(renderer);
        const Rectf r = rect->GetRect();
        const std::vector<UIVertex> quad = UITest::Quad(r.x, r.y, r.width, r.height, color);
        renderer->SetVertices(quad.data(), 4);
        renderer->SetMaterialAndTexture(material->GetInstanceID(), texture ? texture->GetInstanceID() : 0);
        return renderer;
    }

    Vantu::Material* NewMaterial(const char* properties)
    {
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        EXPECT_TRUE(shader->SetScript(UITest::ShaderWithProperties(properties)));
        Vantu::Material* made = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(made->GetInstanceID());
        return made;
    }

    Vantu::Material* material = nullptr;
    Texture2D* checker = nullptr;
};

TEST_F(CanvasDrawTests, AnOverlayCanvasFillsThePortraitScreenAndFollowsTheTurn)
{
    UITest::TestScreen screen(640, 1136);
    Screen(640, 1136);
    Canvas* canvas = NewOverlay("canvas");
    Transform* root = TransformOf(canvas);
    NewRect(root, {0, 0}, {20, 20}, {100, 100}, ColorRGBA(255, 0, 0, 255));
    NewRect(root, {1, 1}, {-20, -20}, {100, 100}, ColorRGBA(0, 255, 0, 255));
    NewRect(root, {0.5f, 0.5f}, {0, 0}, {200, 200}, ColorRGBA(255, 255, 255, 255), checker);

    // Two runs: the untextured corners together, the textured centre.
    EXPECT_EQ(DrawOverlays(), 2);
    EXPECT_EQ(ScreenPixel(70, 70), kRed);
    EXPECT_EQ(ScreenPixel(640 - 70, 1136 - 70), kGreen);
    // The checker's four texels over the middle 200 x 200 pixels.
    EXPECT_EQ(ScreenPixel(320 - 50, 568 - 50), kWhite);
    EXPECT_EQ(ScreenPixel(320 + 50, 568 - 50), kBlue);
    EXPECT_EQ(ScreenPixel(320 - 50, 568 + 50), kBlue);
    EXPECT_EQ(ScreenPixel(320 + 50, 568 + 50), kWhite);
    for (auto [x, y] : {std::pair{10, 10}, {130, 130}, {320, 200}, {630, 1126}, {320, 1000}, {500, 70}})
        EXPECT_EQ(ScreenPixel(x, y), kBlack) << x << "," << y;

    // Landscape (orientation 3): the canvas is fitted again and the corners follow.
    screen.width = 1136;
    screen.height = 640;
    Screen(1136, 640);
    EXPECT_EQ(DrawOverlays(), 2);
    EXPECT_EQ(ScreenPixel(70, 70), kRed);
    EXPECT_EQ(ScreenPixel(1136 - 70, 640 - 70), kGreen);
    EXPECT_EQ(ScreenPixel(568 - 50, 320 - 50), kWhite);
    EXPECT_EQ(ScreenPixel(568 + 50, 320 - 50), kBlue);
    EXPECT_EQ(ScreenPixel(640 - 70, 1136 - 70 - 500), kBlack);
    EXPECT_EQ(ScreenPixel(1000, 320), kBlack);
}

TEST_F(CanvasDrawTests, BatchingDrawsTheSamePixelsInFewerCalls)
{
    UITest::TestScreen screen(320, 240);
    // Overlapping rectangles of three colours and two textures, in hierarchy order.
    struct Element
    {
        Vector2f offset, size;
        ColorRGBA color;
        bool textured;
    };
    const Element elements[] = {
        {{10, 10}, {60, 60}, {255, 0, 0, 255}, false},      {{50, 50}, {60, 60}, {0, 255, 0, 255}, true},
        {{90, 90}, {60, 60}, {0, 0, 255, 255}, false},      {{200, 20}, {40, 40}, {255, 255, 0, 255}, false},
        {{250, 20}, {40, 40}, {255, 0, 255, 255}, true},    {{200, 150}, {80, 60}, {0, 255, 255, 255}, false},
        {{220, 170}, {30, 30}, {255, 255, 255, 255}, true},
    };
    auto drawAll = [&](bool batched, int& calls)
    {
        Screen(320, 240);
        std::vector<int32_t> roots;
        Canvas* shared = batched ? NewOverlay("canvas") : nullptr;
        if (shared)
            roots.push_back(shared->GetGameObject()->GetInstanceID());
        for (const Element& e : elements)
        {
            // One canvas per element draws each element on its own, in the same order.
            Canvas* canvas = shared ? shared : NewOverlay("canvas");
            if (!shared)
                roots.push_back(canvas->GetGameObject()->GetInstanceID());
            NewRect(TransformOf(canvas), {0, 0}, e.offset, e.size, e.color, e.textured ? checker : nullptr);
        }
        calls = DrawOverlays();
        std::vector<uint32_t> pixels = ReadTestPixels(320, 240);
        for (int32_t root : roots)
            DestroyObjectChecked(ResolveInstanceID(root), true);
        return pixels;
    };
    int unbatchedCalls = 0, batchedCalls = 0;
    const std::vector<uint32_t> unbatched = drawAll(false, unbatchedCalls);
    const std::vector<uint32_t> batched = drawAll(true, batchedCalls);
    EXPECT_EQ(unbatchedCalls, 7);
    EXPECT_LT(batchedCalls, unbatchedCalls);
    EXPECT_EQ(batched, unbatched);
    // The overlaps drew in hierarchy order: green over red, blue over green.
    EXPECT_EQ(batched[size_t(55 * 320 + 55)], kGreen);
    EXPECT_EQ(batched[size_t(95 * 320 + 95)], kBlue);
}

TEST_F(CanvasDrawTests, ACameraSpaceCanvasIsDrawnByTheCameraWithItsTexture)
{
    NewCamera();
    GameObject* go = NewGameObject("canvas", nullptr, {}, false);
    Canvas* canvas = MakeReset<Canvas>(ClassID_Canvas);
    go->AddComponentInternal(canvas);
    go->GetTransform()->SetLocalScale(Vector3f(0.01f, 0.01f, 0.01f)); // 100 canvas units a world unit
    go->Activate();
    ASSERT_EQ(canvas->GetRenderMode(), UI::kRenderModeCameraSpace);
    GameObject* quadObject = NewGameObject("quad", go->GetTransform(), {}, false);
    quadObject->GetTransform()->SetLocalScale(Vector3f(1, 1, 1)); // parenting kept the world scale
    UIRenderer* quad = MakeReset<UIRenderer>(ClassID_UIRenderer);
    quadObject->AddComponentInternal(quad);
    quadObject->Activate();
    const std::vector<UIVertex> vertices = UITest::Quad(-100, -100, 200, 200, ColorRGBA(255, 255, 255, 255));
    quad->SetVertices(vertices.data(), 4);
    quad->SetMaterialAndTexture(material->GetInstanceID(), checker->GetInstanceID());

    UI::GetCanvasManagerPtr()->PrepareCameraSpace();
    EXPECT_GE(DrawFrame(), 1);
    // The quad spans world -1 to 1: the checker's texels in its four quarters.
    EXPECT_EQ(At(-0.5f, -0.5f), kWhite);
    EXPECT_EQ(At(0.5f, -0.5f), kBlue);
    EXPECT_EQ(At(-0.5f, 0.5f), kBlue);
    EXPECT_EQ(At(0.5f, 0.5f), kWhite);
    EXPECT_EQ(At(1.5f, 1.5f), kBlack);
    EXPECT_EQ(At(-1.5f, 0), kBlack);
}
// Shaders need the device for their programs: this runs in the drawing fixture.
TEST_F(CanvasDrawTests, MaterialCopiesCarryTheStencilSettings)
{
    Vantu::Material* plain = NewMaterial("_MainTex (\"t\", 2D) = \"white\" {}");
    Vantu::Material* stencilled =
        NewMaterial("_MainTex (\"t\", 2D) = \"white\" {} _Stencil (\"s\", Float) = 2");
    GameObject* go = NewGameObject("quad");
    UIRenderer* quad = MakeReset<UIRenderer>(ClassID_UIRenderer);
    go->AddComponentInternal(quad);
    quad->SetMaterialAndTexture(plain->GetInstanceID(), 0);
    const int32_t stencil = FastPropertyName("_Stencil").index;
    const int32_t op = FastPropertyName("_StencilOp").index;
    auto* mask = ResolveTypedInstanceID<Vantu::Material>(quad->GetMaskMaterial());
    auto* unmask = ResolveTypedInstanceID<Vantu::Material>(quad->GetUnmaskMaterial());
    ASSERT_TRUE(mask && unmask);
    EXPECT_EQ(mask->GetHideFlags(), 13u);
    EXPECT_FLOAT_EQ(mask->GetFloat(op), 3);
    EXPECT_FLOAT_EQ(unmask->GetFloat(op), 4);
    EXPECT_FLOAT_EQ(unmask->GetFloat(FastPropertyName("_ColorMask").index), 0);
    EXPECT_FALSE(unmask->HasProperty(stencil));

    const int32_t oldMask = quad->GetMaskMaterial();
    EXPECT_TRUE(quad->SetMaterialAndTexture(stencilled->GetInstanceID(), 0));
    EXPECT_EQ(ResolveInstanceID(oldMask), nullptr);
    unmask = ResolveTypedInstanceID<Vantu::Material>(quad->GetUnmaskMaterial());
    ASSERT_NE(unmask, nullptr);
    EXPECT_FLOAT_EQ(unmask->GetFloat(stencil), 3);
    EXPECT_FALSE(quad->SetMaterialAndTexture(stencilled->GetInstanceID(), 0));
}

} // namespace
