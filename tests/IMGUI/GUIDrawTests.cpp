// The GUI's repaint on Mesa: a box with a style's background, and its text at the content
// offset, drawn through the built-in GUI shaders and the clip texture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "IMGUI/IMGUITestSupport.h"
#include "Rendering/RendererTestSupport.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/IMGUI/GUIClipStack.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
// Draws GUI styles on a real graphics device and checks single pixels of the result. The fixture
// builds on RendererDrawFixture: it puts the two GUI clip shaders in place, swaps in a screen of
// the render target's size and makes a fresh GUI manager, and its teardown undoes this. A test
// registers a behaviour whose lambda calls DrawStyle, clears the target, dispatches a repaint
// event and reads pixels back in GUI coordinates. The flag below joins the class registrations
// with &&, so one that returns false skips those after it, and SetUp then stops every test of the
// fixture.
const bool g_GUIDrawRealClasses = UseRealClassForTests(ClassID_Font, &RegisterClass_Font) &&
                                  UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
                                  UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
                                  UseRealClassForTests(ClassID_Camera, &RegisterClass_Camera) &&
                                  UseRealClassForTests(ClassID_TextAsset, &RegisterClass_TextAsset) &&
                                  UseRealClassForTests(ClassID_Shader, &RegisterClass_Shader) &&
                                  UseRealClassForTests(ClassID_Material, &RegisterClass_Material) &&
                                  UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh);

// The whole file is read through the stream buffer, so line ends and spacing stay as they are. A
// file that can't be opened gives an empty string, not an error at this point.
std::string ContentShader(const char* file)
{
    std::ifstream in(std::string(VANTU_CONTENT_SOURCES) + "/Shaders/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reports the render target's own size as the screen size, so that one GUI unit is one pixel. The
// coordinates used with GUIPixel depend on that.
class TestScreen : public ScreenManagerInterface
{
  public:
    int GetWidth() override { return DeviceSession::kSize; }
    int GetHeight() override { return DeviceSession::kSize; }
};

// A per-pixel callback for CreateTextureFromFunction. It writes four bytes whatever the position,
// so it suits only a four-byte format such as the RGBA32 its caller asks for.
void Red(Texture2D&, uint8_t* p, int, int, int, int)
{
    p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
}

class GUIDrawTests : public RendererDrawFixture
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_GUIDrawRealClasses);
        RendererDrawFixture::SetUp();
        // Leaving here keeps m_PreviousScreen null, which tells TearDown that the screen was never
        // replaced.
        if (!m_Started)
            return;
        // Text meshes and GUI materials are dropped both before and after a test, so that none
        // made for one test's fonts and shaders serves another.
        TextMeshGenerator::Flush();
        ResetGUIMaterials();
        const char* shaders[2] = {"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader"};
        // Local file IDs whose instance IDs are free stand in for the built-in shaders' own.
        int32_t ids[2] = {0, 0};
        // The two shaders take neighbouring local IDs: 9102 and 9103, then 109102 and 109103, and
        // so on until neither instance ID belongs to a live object. The upper bound keeps the
        // search finite.
        for (int32_t local = 9102;; local += 100000)
        {
            // Clearing on each attempt leaves only the last pair registered, so a shader name
            // doesn't stay bound to an ID that was passed over.
            GetBuiltinResourceManager().Clear();
            ids[0] = GetBuiltinResourceManager().RegisterBuiltinResource(local, shaders[0], "Shader");
            ids[1] = GetBuiltinResourceManager().RegisterBuiltinResource(local + 1, shaders[1], "Shader");
            if ((!Object::IDToPointer(ids[0]) && !Object::IDToPointer(ids[1])) ||
                local > 9102 + 100000 * 1000)
                break;
        }
        // Sorting waits until the final pair is registered, since an entry added later would not
        // be in order.
        GetBuiltinResourceManager().SortEntries();
        for (int i = 0; i < 2; ++i)
        {
            // Each shader is created under the very ID that was registered for its name, which
            // ties the built-in resource to this object.
            Shader* shader = static_cast<Shader*>(
                Object::Produce(ClassID_Shader, ids[i], kMemShader, kCreateObjectDefault));
            // Listed before the assertion, because a failed ASSERT returns at once and the object
            // would otherwise miss the cleanup list.
            created.push_back(ids[i]);
            ASSERT_TRUE(shader->SetScript(ContentShader(shaders[i]))) << m_Log.Text();
        }
        // The current screen must be remembered before the next line replaces it.
        m_PreviousScreen = &GetScreenManagerInterface();
        SetScreenManagerInterface(&m_Screen);
        // Recreated only now, so that the new manager starts with the test's screen and shaders
        // already in place.
        DestroyGUIManager();
        CreateGUIManager();
    }
    void TearDown() override
    {
        // Any behaviour still here holds references to locals of a test body that has ended, so it
        // goes first and must not be dispatched again.
        behaviours.clear();
        DestroyGUIManager();
        // The materials' IDs, and the clip texture's below, are collected before
        // ResetGUIMaterials, while the getters can still hand the objects out.
        for (Vantu::Material* m : {GetGUIBlendMaterial(), GetGUITextMaterial()})
            if (m)
                created.push_back(m->GetInstanceID());
        if (Texture2D* clip = InitializeGUIClipTexture())
            created.push_back(clip->GetInstanceID());
        ResetGUIMaterials();
        TextMeshGenerator::Flush();
        // If the remembered address is that of m_Screen itself, restoring it would leave a global
        // pointer to a member that dies with this fixture, so null is set instead.
        if (m_PreviousScreen)
            SetScreenManagerInterface(m_PreviousScreen == &m_Screen ? nullptr : m_PreviousScreen);
        GetBuiltinResourceManager().Clear();
        // The base teardown comes last, after the IDs above have joined the created list.
        RendererDrawFixture::TearDown();
    }

    // Builds a dynamic font from DejaVu Sans, with an empty texture for its glyphs. The font file
    // must exist at the path below. Lines are 19 units high, so one line of text ends well above
    // the pixels tested at y = 30.
    Font* BlockFont()
    {
        Texture2D* texture = MakeReset<Texture2D>(ClassID_Texture2D);
        Font* font = MakeReset<Font>(ClassID_Font);
        font->SetConvertCase(kDynamicFontConvertCase);
        font->SetFontSize(16);
        font->SetLineSpacing(19);
        font->SetAscent(15);
        font->GetFontDataForEdit() = TextTest::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        font->GetFontNamesForEdit() = {"DejaVu Sans"};
        font->SetTexture(PPtr<Texture>(texture));
        // Called after the setters, so that it works on the finished font data, size and texture.
        font->AwakeAfterLoad(0);
        return font;
    }

    // One repaint of a box filling the view, its text a full block.
    void PaintBox(const GUIStyle& style, const Rectf& rect)
    {
        GUIContent content;
        // These three bytes are a single UTF-8 character. Its solid ink lets one pixel show
        // whether text was drawn there.
        content.text = UTF16String("\xE2\x96\x88");
        // The lambda captures the locals and parameters by reference. That holds because the
        // dispatch happens inside this method and the behaviours are cleared before it returns.
        behaviours.push_back(std::make_unique<TestGUIBehaviour>(
            [&](GUIState& s)
            {
                // Drawing is limited to repaint events, as the behaviour may also be run for other
                // event types.
                if (s.currentEvent->type == kInputEventRepaint)
                    DrawStyle(style, s, rect, content, false, false, false, false);
            }));
        GetGUIManager().AddGUIBehaviour(*behaviours.back());
        m_Session.ClearTo(0, 0, 0, 1);
        InputEvent repaint;
        repaint.type = kInputEventRepaint;
        GetGUIManager().DispatchGUIEvent(repaint, false);
        behaviours.clear();
    }
    // The pixel at GUI point (x, y): GUI y grows downwards.
    uint32_t GUIPixel(int x, int y) const { return Pixel(x, DeviceSession::kSize - 1 - y); }

    // Owns the behaviours, which the GUI manager is handed by reference. Holding them through
    // unique_ptr keeps their addresses fixed when the vector grows.
    std::vector<std::unique_ptr<TestGUIBehaviour>> behaviours;
    TestScreen m_Screen;
    ScreenManagerInterface* m_PreviousScreen = nullptr;
};

TEST_F(GUIDrawTests, ABoxShowsItsBackgroundAndItsTextAtTheContentOffset)
{
    Texture2D* red = CreateTextureFromFunction(4, 4, kTexFormatRGBA32, &Red, false);
    ASSERT_NE(red, nullptr);
    created.push_back(red->GetInstanceID());
    GUIStyle style;
    style.states[kStyleNormal].background = red->GetInstanceID();
    // White text can be told apart from both the red background and the black clear colour.
    for (float& c : style.states[kStyleNormal].textColor)
        c = 1;
    style.font = BlockFont()->GetInstanceID();
    const uint32_t white = RGBA(255, 255, 255, 255), redPixel = RGBA(255, 0, 0, 255),
                   black = RGBA(0, 0, 0, 255);

    PaintBox(style, Rectf(0, 0, 32, 32));
    ASSERT_NE(GetGUIBlendMaterial(), nullptr) << m_Log.Text();
    // This point lies below the only text line and to the right of the block, so just the
    // background can reach it.
    EXPECT_EQ(GUIPixel(30, 30), redPixel);
    EXPECT_EQ(GUIPixel(3, 10), white); // the block starts at the left edge
    EXPECT_EQ(GUIPixel(25, 10), redPixel);

    // Moving the text by 12 uncovers x = 3 and puts x = 16 four units inside the block, while the
    // background stays where it was.
    style.contentOffset[0] = 12;
    PaintBox(style, Rectf(0, 0, 32, 32));
    EXPECT_EQ(GUIPixel(3, 10), redPixel);
    EXPECT_EQ(GUIPixel(16, 10), white);
    EXPECT_EQ(GUIPixel(30, 30), redPixel);

    // A box inside a group is placed and clipped by it: only the group's part is drawn.
    style.contentOffset[0] = 0;
    GUIContent none;
    behaviours.push_back(std::make_unique<TestGUIBehaviour>(
        [&](GUIState& s)
        {
            // The group covers x 16 to 32 and y 0 to 16. The box at local x = -8 starts at 8 on
            // the screen and would reach down to 32, so the points (10, 8) and (20, 24) lie inside
            // the box but outside the group.
            s.clipStack.Push(*s.currentEvent, Rectf(16, 0, 16, 16), Vector2f(), Vector2f(), false);
            if (s.currentEvent->type == kInputEventRepaint)
                DrawStyle(style, s, Rectf(-8, 0, 32, 32), none, false, false, false, false);
            // Push and Pop run for every event type, not just repaint, which keeps the clip stack
            // balanced.
            s.clipStack.Pop(*s.currentEvent);
        }));
    GetGUIManager().AddGUIBehaviour(*behaviours.back());
    m_Session.ClearTo(0, 0, 0, 1);
    InputEvent repaint;
    repaint.type = kInputEventRepaint;
    GetGUIManager().DispatchGUIEvent(repaint, false);
    EXPECT_EQ(GUIPixel(20, 8), redPixel);
    EXPECT_EQ(GUIPixel(10, 8), black);  // left of the group
    EXPECT_EQ(GUIPixel(20, 24), black); // below it
}

TEST_F(GUIDrawTests, ClippedTextStopsAtItsContentRect)
{
    GUIStyle style;
    // The style has no background, so a white pixel can only come from the text.
    for (float& c : style.states[kStyleNormal].textColor)
        c = 1;
    style.font = BlockFont()->GetInstanceID();
    const uint32_t white = RGBA(255, 255, 255, 255), black = RGBA(0, 0, 0, 255);
    GUIContent blocks;
    blocks.text = UTF16String("\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88");
    for (const int clipping : {0, 1})
    {
        style.clipping = clipping;
        behaviours.push_back(std::make_unique<TestGUIBehaviour>(
            [&](GUIState& s)
            {
                if (s.currentEvent->type == kInputEventRepaint)
                    DrawStyle(style, s, Rectf(0, 0, 12, 32), blocks, false, false, false, false);
            }));
        GetGUIManager().AddGUIBehaviour(*behaviours.back());
        m_Session.ClearTo(0, 0, 0, 1);
        InputEvent repaint;
        repaint.type = kInputEventRepaint;
        GetGUIManager().DispatchGUIEvent(repaint, false);
        // Without this, the first pass's behaviour would still be around in the second pass and
        // draw its text again.
        behaviours.clear();
        EXPECT_EQ(GUIPixel(4, 10), white) << clipping;
        // Three blocks run past the 12-pixel box: overflowing, or clipped at its edge.
        EXPECT_EQ(GUIPixel(20, 10), clipping ? black : white) << clipping;
    }
}
// A device with partial uploads takes each glyph as a sub-image and the font keeps no copy in
// memory; one without them gets the glyphs written into the texture's image, sent whole. Text
// draws the same either way.
TEST_F(GUIDrawTests, FontGlyphsReachTheDeviceWithOrWithoutPartialUploads)
{
    // Holds a reference to the global capability flag and a copy of its first value. The
    // destructor puts the value back even when an ASSERT leaves the test early. The reference must
    // be declared before the copy, which is read through it.
    struct KeepAnswer
    {
        bool& answer = GetGraphicsCaps().noPartialTextureUploads;
        const bool kept = answer;
        ~KeepAnswer() { answer = kept; }
    } keep;
    bool& unsupported = keep.answer;
    const uint32_t white = RGBA(255, 255, 255, 255), black = RGBA(0, 0, 0, 255);
    for (const bool withoutPartial : {false, true})
    {
        // Set before BlockFont runs, so that the font, its texture and its glyph uploads all come
        // about under this setting.
        unsupported = withoutPartial;
        GUIStyle style;
        for (float& c : style.states[kStyleNormal].textColor)
            c = 1;
        Font* font = BlockFont();
        style.font = font->GetInstanceID();
        PaintBox(style, Rectf(0, 0, 32, 32));
        EXPECT_EQ(GUIPixel(3, 10), white) << withoutPartial;
        EXPECT_EQ(GUIPixel(30, 30), black) << withoutPartial;
        Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(font->GetTexture()));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->IsReadable(), withoutPartial);
        EXPECT_EQ(texture->IsUnreloadable(), !withoutPartial);
        EXPECT_EQ(texture->GetRawImageData() != nullptr, withoutPartial) << "the copy in memory";
        // Only this case has image data to read; in the other the pointer is expected to be null.
        if (withoutPartial)
        {
            int ink = 0;
            // Reads one byte per pixel and counts those above 128, so that an image left blank
            // fails.
            for (int i = 0; i < texture->GetDataWidth() * texture->GetDataHeight(); ++i)
                ink += texture->GetRawImageData()[i] > 128;
            EXPECT_GT(ink, 20) << "the glyph is in the image";
        }
    }
}
} // namespace
