// GUI text: its screen rectangle (pixel-correct or in viewport units, alignment, pixel offset),
// the font and material it falls back to, the GUI layer's hit test through it, its stored
// form; and text drawn by a camera's GUI layer on Mesa at its screen position (on the 2.0 and
// the 3.0 device).
#include <cmath>

#include "Rendering/RendererTestSupport.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Text/TextTestSupport.h"

namespace
{
const bool g_GUITextRealClasses = UseRealClassForTests(ClassID_Font, &RegisterClass_Font) &&
                                  UseRealClassForTests(ClassID_GUIText, &RegisterClass_GUIText) &&
                                  UseRealClassForTests(ClassID_GUILayer, &RegisterClass_GUILayer) &&
                                  UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
                                  UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
                                  UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
                                  UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                                  UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
                                  UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh);

using Vantu::GameObject;

// Glyphs through the texture's alpha: white where the glyphs are, black elsewhere.
const char* kFontShader =
    "Shader \"Test/GUIText\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { "
    "Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"#ifdef VERTEX\nattribute "
    "vec4 "
    "_glesVertex; attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp; varying mediump vec2 "
    "v_UV;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_UV = _glesMultiTexCoord0.xy; }\n"
    "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex; varying mediump vec2 v_UV;\nvoid main() { "
    "gl_FragColor = vec4(texture2D(_MainTex, v_UV).aaa, 1.0); }\n#endif\n\" } } Program \"fp\" { SubProgram "
    "\"gles \" { \"\" } } } } }";

// The full block, one glyph.
const char* kBlock = "\xE2\x96\x88";

class GUITextTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_GUITextRealClasses);
        RendererDrawFixture::SetUp();
        TextMeshGenerator::Flush();
        m_HadElementSet = GetGUIElementSet() != nullptr;
        CreateGUIElementSet();
    }
    void TearDown() override
    {
        TextMeshGenerator::Flush();
        RendererDrawFixture::TearDown();
        if (!m_HadElementSet)
            DestroyGUIElementSet();
    }

    // Box glyphs 10 wide and 10 high, '.' 5 wide, line spacing 12, pixel scale 1; a material of
    // its own that draws nothing visible.
    Font* BoxFont()
    {
        Font* font = MakeReset<Font>(ClassID_Font);
        font->SetLineSpacing(12);
        font->SetPixelScale(1);
        for (int c = 32; c < 128; ++c)
            font->AddCharacterInfo(c, Rectf(0, 0, 1, 1), Rectf(0, 0, c == '.' ? 5.0f : 10.0f, -10),
                                   c == '.' ? 5.0f : 10.0f, false, 0, 0);
        font->SetMaterial(PPtr<Vantu::Material>(NewMaterial("vec4(0.0)")));
        return font;
    }

    // DejaVu at 16 pixels, its glyphs drawn white through the font's material.
    Font* DrawnFont()
    {
        Texture2D* texture = MakeReset<Texture2D>(ClassID_Texture2D);
        Font* font = MakeReset<Font>(ClassID_Font);
        font->SetConvertCase(kDynamicFontConvertCase);
        font->SetFontSize(16);
        font->SetLineSpacing(19);
        font->SetAscent(15);
        font->SetPixelScale(1);
        font->GetFontDataForEdit() = TextTest::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        font->GetFontNamesForEdit() = {"DejaVu Sans"};
        font->SetTexture(PPtr<Texture>(texture));
        font->AwakeAfterLoad(0);
        Shader* shader = static_cast<Shader*>(Make(ClassID_Shader));
        EXPECT_TRUE(shader->SetScript(kFontShader));
        Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 0);
        created.push_back(material->GetInstanceID());
        material->SetTexture(FastPropertyName("_MainTex").index, texture->GetInstanceID());
        font->SetMaterial(PPtr<Vantu::Material>(material));
        return font;
    }

    GUIText* NewText(Font* font, const char* text, const Vector3f& viewportPosition)
    {
        GameObject* go = NewGameObject("text", nullptr, {}, false);
        go->GetTransform()->SetPosition(viewportPosition);
        GUIText* element = MakeReset<GUIText>(ClassID_GUIText);
        element->SetFont(PPtr<Font>(font));
        element->SetText(text);
        go->AddComponentInternal(element);
        go->Activate();
        return element;
    }

    // The camera of the fixture with a GUI layer beside it.
    GUILayer* NewCameraWithLayer()
    {
        Camera* camera = NewCamera();
        GUILayer* layer = MakeReset<GUILayer>(ClassID_GUILayer);
        camera->GetGameObject()->AddComponentInternal(layer);
        return layer;
    }

    static const Rectf& Screen()
    {
        static const Rectf screen(0, 0, DeviceSession::kSize, DeviceSession::kSize);
        return screen;
    }

    bool m_HadElementSet = false;
};

TEST_F(GUITextTests, TheScreenRectangleFollowsPositionAlignmentAndOffset)
{
    // "a." is 15 pixels wide, one line 12 high; the 32 x 32 window.
    struct Case
    {
        bool pixelCorrect;
        int alignment;
        Vector2f pixelOffset;
        Rectf expected;
    } cases[] = {
        // Upper-left anchor at (16, 16): the text hangs below the point.
        {true, 0, {0, 0}, {16, 4, 15, 12}},
        // Centred: half of the odd width, rounded to a whole pixel.
        {true, 1, {0, 0}, {24, 4, 15, 12}},
        {true, 2, {0, 0}, {31, 4, 15, 12}},
        // Ten pixels right and five down, whatever the screen's size.
        {true, 0, {10, -5}, {26, -1, 15, 12}},
        // Viewport units: a font pixel is a twentieth of the screen, 1.6 pixels here.
        {false, 0, {0, 0}, {16, 16 - 12 * 1.6f, 15 * 1.6f, 12 * 1.6f}},
        {false, 1, {0, 0}, {16 + 7.5f * 1.6f, 16 - 12 * 1.6f, 15 * 1.6f, 12 * 1.6f}},
    };
    Font* font = BoxFont();
    GUIText* text = NewText(font, "a.", Vector3f(0.5f, 0.5f, 0));
    for (const Case& c : cases)
    {
        text->SetPixelCorrect(c.pixelCorrect);
        text->SetAlignment(c.alignment);
        text->SetPixelOffset(c.pixelOffset);
        const Rectf r = text->GetScreenRect(Screen());
        const std::string where = "pixel correct " + std::to_string(c.pixelCorrect) + " alignment " +
                                  std::to_string(c.alignment) + " offset " + std::to_string(c.pixelOffset.x);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f) << where;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f) << where;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f) << where;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f) << where;
        if (c.pixelCorrect)
            EXPECT_EQ(r.x, std::floor(r.x)) << where;
    }
}

TEST_F(GUITextTests, MissingFontsAndMaterialsFallBack)
{
    Font* font = BoxFont();
    GUIText* text = NewText(font, "a", Vector3f(0.5f, 0.5f, 0));
    Font* usedFont = nullptr;
    Vantu::Material* usedMaterial = nullptr;
    // A font without a material of the text's own: the font's.
    ASSERT_TRUE(text->GetFontAndMaterial(usedFont, usedMaterial));
    EXPECT_EQ(usedFont, font);
    EXPECT_EQ(usedMaterial, static_cast<Vantu::Material*>(font->GetMaterial()));
    // The text's own material wins.
    Vantu::Material* own = NewMaterial("vec4(1.0)");
    text->SetMaterial(PPtr<Vantu::Material>(own));
    ASSERT_TRUE(text->GetFontAndMaterial(usedFont, usedMaterial));
    EXPECT_EQ(usedMaterial, own);

    // No font and no built-in default font: told, nothing to draw, an empty rectangle; usable
    // again once it has a font.
    text->SetFont(PPtr<Font>());
    m_Log.Take();
    EXPECT_FALSE(text->GetFontAndMaterial(usedFont, usedMaterial));
    EXPECT_EQ(usedFont, nullptr);
    EXPECT_TRUE(m_Log.Saw("Couldn't load default font!"));
    EXPECT_EQ(text->GetScreenRect(Screen()), Rectf(0, 0, 0, 0));
    text->SetFont(PPtr<Font>(font));
    EXPECT_EQ(text->GetScreenRect(Screen()).width, 10);

    // An empty text has an empty rectangle.
    text->SetText("");
    EXPECT_EQ(text->GetScreenRect(Screen()), Rectf(0, 0, 0, 0));
}

TEST_F(GUITextTests, TheLayerFindsTheTextUnderAPoint)
{
    GUILayer* layer = NewCameraWithLayer();
    GUIText* text = NewText(BoxFont(), "a.", Vector3f(0.25f, 0.75f, 0));
    // Enabled elements join the layer's set at its next render.
    DrawFrame();
    // The text covers x 8 to 23 and y 12 to 24.
    EXPECT_EQ(layer->HitTest(Vector3f(9, 20, 0)), text);
    EXPECT_EQ(layer->HitTest(Vector3f(23, 20, 0)), nullptr); // the right edge is outside
    EXPECT_EQ(layer->HitTest(Vector3f(9, 26, 0)), nullptr);
    // Layer 2 is drawn but never hit.
    text->GetGameObject()->SetLayer(2);
    EXPECT_EQ(layer->HitTest(Vector3f(9, 20, 0)), nullptr);
}

TEST_F(GUITextTests, StoredFormRoundTrips)
{
    GUIText* text = NewText(BoxFont(), "stored", Vector3f(0, 0, 0));
    text->SetAnchor(5);
    text->SetAlignment(2);
    text->SetPixelOffset(Vector2f(3, -4));
    text->SetColor(ColorRGBA(1, 2, 3, 4));
    text->SetPixelCorrect(false);
    dynamic_array<uint8_t> bytes = TextTest::WriteToBytes(*text);
    GUIText* copy = MakeReset<GUIText>(ClassID_GUIText);
    TextTest::ReadFromBytes(*copy, bytes);
    EXPECT_EQ(copy->GetText(), "stored");
    EXPECT_EQ(copy->GetAnchor(), 5);
    EXPECT_EQ(copy->GetAlignment(), 2);
    EXPECT_FALSE(copy->GetPixelCorrect());
    const dynamic_array<uint8_t> again = TextTest::WriteToBytes(*copy);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin()));
}

class GUITextDrawTests : public GUITextTests
{
};

TEST_F(GUITextDrawTests, TextIsDrawnAtItsScreenPosition)
{
    NewCameraWithLayer();
    Font* font = DrawnFont();
    // A middle-centred block: pixel-correct at the upper left quarter's centre, in viewport
    // units at the lower right one's, scaled so that a font pixel is a screen pixel there too
    // (32 x 0.05 x 0.625).
    GUIText* pixels = NewText(font, kBlock, Vector3f(0.25f, 0.75f, 0));
    pixels->SetAnchor(4);
    GUIText* viewport = NewText(font, kBlock, Vector3f(0.75f, 0.25f, 0));
    viewport->SetAnchor(4);
    viewport->SetPixelCorrect(false);
    viewport->GetGameObject()->GetTransform()->SetLocalScale(Vector3f(0.625f, 0.625f, 1));
    DrawFrame();
    const uint32_t white = RGBA(255, 255, 255, 255), black = RGBA(0, 0, 0, 255);
    EXPECT_EQ(Pixel(8, 24), white);
    EXPECT_EQ(Pixel(24, 8), white);
    EXPECT_EQ(Pixel(24, 24), black);
    EXPECT_EQ(Pixel(8, 8), black);
    EXPECT_EQ(Pixel(16, 16), black);
    int pixelWidth = 0, viewportWidth = 0;
    for (int x = 0; x < 16; ++x)
    {
        pixelWidth += Pixel(x, 24) == white;
        viewportWidth += Pixel(16 + x, 8) == white;
    }
    EXPECT_GT(pixelWidth, 4);
    EXPECT_NEAR(viewportWidth, pixelWidth, 1);

    // Ten pixels right: the block leaves its old place.
    pixels->SetPixelOffset(Vector2f(10, 0));
    DrawFrame();
    EXPECT_EQ(Pixel(4, 24), black);
    EXPECT_EQ(Pixel(18, 24), white);

    // An empty text draws nothing.
    pixels->SetText("");
    viewport->SetText("");
    DrawFrame();
    EXPECT_EQ(Pixel(18, 24), black);
    EXPECT_EQ(Pixel(24, 8), black);
}
} // namespace
