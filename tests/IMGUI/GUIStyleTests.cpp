// Style states, content layout, measuring and the editing visuals' rectangles, on fonts of box
// glyphs whose layouts can be worked out by hand.
#include <gtest/gtest.h>

#include "IMGUI/IMGUITestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
struct GUIStyleTests : GUIFixture
{
    // The texture is given no image, since choosing a state depends on a background being set and
    // not on its pixels.
    int32_t Background()
    {
        Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
        texture->Reset();
        return texture->GetInstanceID();
    }
    // Everything but the font keeps its default, so a test sets just the fields it is about.
    GUIStyle BoxStyle()
    {
        GUIStyle style;
        style.font = BoxFont()->GetInstanceID();
        return style;
    }
};

TEST_F(GUIStyleTests, PickStyleStateChoosesOnlyStatesWithABackground)
{
    GUIStyle style;
    const int32_t texture = Background();
    // The plain hover and focused states are left without a background, as are their "on"
    // counterparts for active and focused, so that the cases below have to fall back.
    for (int i : {kStyleNormal, kStyleActive, kStyleOnNormal, kStyleOnHover})
        style.states[i].background = texture;
    GUIState& state = GetGUIState();
    struct Case
    {
        const char* name;
        bool hover, active, on, focus, enabled;
        int expected;
    };
    // Active counts only together with hover, so active alone gives normal. A state without a
    // background is passed over: on, hovered and active lands on the "on" hover state. A disabled
    // control ignores both hover and active.
    const Case cases[] = {
        {"hover without a hover background", true, false, false, false, true, kStyleNormal},
        {"hover and active", true, true, false, false, true, kStyleActive},
        {"active without hover", false, true, false, false, true, kStyleNormal},
        {"focused falls back to hover, which has none", false, false, false, true, true, kStyleNormal},
        {"on and hovered", true, false, true, false, true, kStyleOnHover},
        {"on and disabled", true, true, true, false, false, kStyleOnNormal},
        {"on and active without a background", true, true, true, false, true, kStyleOnHover},
    };
    for (const Case& c : cases)
    {
        state.enabled = c.enabled ? 1 : 0;
        const GUIStyleState& picked = PickStyleState(style, state, c.hover, c.active, c.on, c.focus);
        // Addresses are compared, since most of these states have equal contents and a comparison
        // by value could not tell them apart.
        EXPECT_EQ(&picked, &style.states[c.expected]) << c.name;
    }
    // A focused control shows the hover background even without the mouse over it.
    style.states[kStyleHover].background = texture;
    state.enabled = 1;
    // The same flags gave the normal state in the table above; the new hover background alone
    // changes the answer.
    EXPECT_EQ(&PickStyleState(style, state, false, false, false, true), &style.states[kStyleHover]);
    // With no background for "on" normal, a control that is on falls back to plain normal, here
    // while disabled.
    style.states[kStyleOnNormal].background = 0;
    state.enabled = 0;
    EXPECT_EQ(&PickStyleState(style, state, false, false, true, false), &style.states[kStyleNormal]);
}

TEST_F(GUIStyleTests, ContentLayoutPlacesAndScalesTheImage)
{
    struct Case
    {
        const char* name;
        Rectf c;
        Vector2f image, text;
        int position, alignment;
        Rectf imageRect, textRect;
    };
    // In the first case the 64-unit image is halved to fit the height of 32, the text starts one
    // unit after it at 33, and its y is (32 - 10) / 2 = 11. In the second, image and text stack to
    // 30 without a gap, so they start at (100 - 30) / 2 = 35 and the text follows at 55. In the
    // third, the width of 20 is the tighter limit and halves the image. In the last, the text ends
    // at the corner: 100 - 50 = 50 and 50 - 10 = 40.
    const Case cases[] = {
        {"64 image left in a 32-high rect",
         Rectf(0, 0, 200, 32),
         {64, 64},
         {50, 10},
         kImageLeft,
         0,
         Rectf(0, 0, 32, 32),
         Rectf(33, 11, 50, 10)},
        {"image above, centred",
         Rectf(0, 0, 100, 100),
         {20, 20},
         {50, 10},
         kImageAbove,
         4,
         Rectf(40, 35, 20, 20),
         Rectf(25, 55, 50, 10)},
        {"image only, shrunk to fit",
         Rectf(10, 10, 20, 40),
         {40, 40},
         {50, 10},
         kImageOnly,
         0,
         Rectf(10, 10, 20, 20),
         Rectf()},
        {"text only, lower right",
         Rectf(0, 0, 100, 50),
         {40, 40},
         {50, 10},
         kTextOnly,
         8,
         Rectf(),
         Rectf(50, 40, 50, 10)},
    };
    for (const Case& c : cases)
    {
        // Adds the case's name to any failure below, as the comparisons themselves don't show
        // which row they belong to.
        SCOPED_TRACE(c.name);
        const GUIContentLayout l = LayoutGUIContent(c.c, c.image.x, c.image.y, c.text.x, c.text.y, c.position,
                                                    c.alignment, Vector2f());
        EXPECT_FLOAT_EQ(l.imageRect.x, c.imageRect.x);
        EXPECT_FLOAT_EQ(l.imageRect.y, c.imageRect.y);
        EXPECT_FLOAT_EQ(l.imageRect.width, c.imageRect.width);
        EXPECT_FLOAT_EQ(l.imageRect.height, c.imageRect.height);
        EXPECT_FLOAT_EQ(l.textRect.x, c.textRect.x);
        EXPECT_FLOAT_EQ(l.textRect.y, c.textRect.y);
        EXPECT_FLOAT_EQ(l.textRect.width, c.textRect.width);
    }
}

TEST_F(GUIStyleTests, MeasuringWithPaddingAndWrapping)
{
    GUIStyle style = BoxStyle();
    // The padding adds 2 + 2 = 4 to each width and 3 + 3 = 6 to each height expected below.
    style.padding = RectOffset{2, 2, 3, 3};
    GUIContent empty;
    // Empty content still takes up one line of height, but no width beyond the padding.
    const Vector2f size = style.CalcSize(empty);
    EXPECT_FLOAT_EQ(size.x, 4);
    EXPECT_FLOAT_EQ(size.y, 12 + 6); // the box font's line spacing
    EXPECT_FLOAT_EQ(style.GetLineHeight(), 12);
    // Content with an image is not empty, also for a style that shows only text: no line.
    Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    texture->Reset();
    // The image needs real dimensions here, because measuring reads them: 64 high plus 6 of
    // padding is expected once the image is shown.
    texture->InitTexture(64, 64, kTexFormatAlpha8, 0, 1, 0);
    GUIContent imageOnly;
    imageOnly.image = texture->GetInstanceID();
    style.imagePosition = kTextOnly;
    const Vector2f textOnlySize = style.CalcSize(imageOnly);
    EXPECT_FLOAT_EQ(textOnlySize.x, 4);
    EXPECT_FLOAT_EQ(textOnlySize.y, 6);
    style.imagePosition = kImageLeft;
    EXPECT_FLOAT_EQ(style.CalcSize(imageOnly).y, 64 + 6);

    GUIContent word;
    word.text = UTF16String("aaaaa");
    const Vector2f wordSize = style.CalcSize(word);
    // Five glyphs of 10 units make 50, and the padding brings it to 54.
    EXPECT_FLOAT_EQ(wordSize.x, 54);
    float minWidth = 0, maxWidth = 0;
    style.CalcMinMaxWidth(word, minWidth, maxWidth);
    EXPECT_FLOAT_EQ(maxWidth, 54);
    // Without wrapping the text can't get narrower, so minimum and maximum are equal.
    EXPECT_FLOAT_EQ(minWidth, 54);
    style.wordWrap = true;
    style.CalcMinMaxWidth(word, minWidth, maxWidth);
    // With wrapping the minimum no longer follows the word's full 54 units; it falls to 32 plus
    // the padding.
    EXPECT_FLOAT_EQ(minWidth, 32 + 4);
    // Fixed sizes replace the measured ones and have no padding added: the width is 70 although
    // the word needs 54, and the height is 9 although a single line is 12.
    style.fixedWidth = 70;
    style.fixedHeight = 9;
    EXPECT_FLOAT_EQ(style.CalcSize(word).x, 70);
    EXPECT_FLOAT_EQ(style.CalcHeight(word, 10), 9);
}

TEST_F(GUIStyleTests, AMissingDefaultFontIsReported)
{
    GUIStyle style;
    // The default font is static and outlives a test, so it is set to null here to get a known
    // start, and again at the end so that no later test finds this font.
    GUIStyle::SetDefaultFont(nullptr);
    LogCapture capture;
    EXPECT_EQ(GetStyleFont(style), nullptr);
    EXPECT_TRUE(capture.Saw("Couldn't load default font or font material!"));
    // The same style, still without a font of its own, now gets the default one.
    Font* font = BoxFont();
    GUIStyle::SetDefaultFont(font);
    EXPECT_EQ(GetStyleFont(style), font);
    GUIStyle::SetDefaultFont(nullptr);
}

TEST_F(GUIStyleTests, ClippingChangesTheClipRectOnlyWhenTheContentDoesNotFit)
{
    GUIStyle style = BoxStyle();
    style.clipping = 1;
    GUIState& state = GetGUIState();
    InputEvent event;
    event.type = kInputEventRepaint;
    state.clipStack.BeginFrame(event);
    // Taken right after BeginFrame with nothing pushed, this is the rect that drawing is expected
    // to put back.
    const Rectf visible = state.clipStack.GetVisibleRect();
    GUIContent text;
    // The text is 30 units wide: it fits the 100-unit rect of the first draw but not the 20-unit
    // rect of the second.
    text.text = UTF16String("aaa");
    // Drawing clears the clip rect to the visible area first, then narrows it for clipped text.
    DrawStyleContent(style, state, Rectf(0, 0, 100, 20), text, style.states[0]);
    EXPECT_FLOAT_EQ(GetLastGUIClipRect().width, visible.width);
    DrawStyleContent(style, state, Rectf(0, 0, 20, 20), text, style.states[0]);
    EXPECT_FLOAT_EQ(GetLastGUIClipRect().width, visible.width); // restored after the text
    // Content clipped to nothing draws nothing and leaves the clip rect as it was. (That the
    // clip is narrowed to the content while the text draws shows on Mesa, in GUIDrawTests.)
    const Rectf sentinel(1, 2, 3, 4);
    // A rect that drawing would not set by itself, so finding it afterwards shows that the clip
    // rect was not touched.
    SetGUIClipRect(sentinel);
    DrawStyleContent(style, state, Rectf(visible.x + visible.width + 10, 0, 20, 20), text, style.states[0]);
    EXPECT_FLOAT_EQ(GetLastGUIClipRect().x, sentinel.x);
    EXPECT_FLOAT_EQ(GetLastGUIClipRect().width, sentinel.width);
    // The state is shared, so the frame is closed with the event that opened it.
    state.clipStack.EndFrame(event);
}

TEST_F(GUIStyleTests, BoxesWhollyAboveOrBelowTheVisibleRectAreNotDrawn)
{
    GUIStyle style = BoxStyle();
    GUIState& state = GetGUIState();
    InputEvent event;
    event.type = kInputEventRepaint;
    state.clipStack.BeginFrame(event);
    // A group that starts at y = 100 leaves room above and below it for boxes outside the visible
    // rect.
    state.clipStack.Push(event, Rectf(0, 100, 200, 50), Vector2f(), Vector2f(), false);
    const Rectf visible = state.clipStack.GetVisibleRect();
    GUIContent none;
    // The first two boxes stop 10 units short of the visible rect or start 10 units past it. The
    // other two are 20 high and overlap an edge by 10, so a partly visible box must still be
    // drawn.
    struct Case
    {
        const char* name;
        float y, height;
        bool drawn;
    } cases[] = {
        {"above", visible.y - 30, 20, false},
        {"below", visible.y + visible.height + 10, 20, false},
        {"across the top", visible.y - 10, 20, true},
        {"across the bottom", visible.y + visible.height - 10, 20, true},
    };
    for (const Case& c : cases)
    {
        // Drawing starts by setting the clip rect to the visible rect; a culled box never does.
        const Rectf sentinel(1, 2, 3, 4);
        SetGUIClipRect(sentinel);
        DrawStyle(style, state, Rectf(10, c.y, 50, c.height), none, false, false, false, false);
        // The sentinel is 3 wide and the visible rect is not, so the width tells whether drawing
        // got as far as setting the clip rect.
        EXPECT_EQ(GetLastGUIClipRect().width == visible.width, c.drawn) << c.name;
    }
    state.clipStack.Pop(event);
    state.clipStack.EndFrame(event);
}

// The editing visuals as filled rectangles of the box font's cursor positions.
struct Fills
{
    // The fill hook is a static function without a context argument, so the target vector is
    // reached through this pointer. It must point to a live vector whenever a fill can happen.
    static inline std::vector<Rectf>* rects = nullptr;
    static void Record(const Rectf& rect, ColorRGBA) { rects->push_back(rect); }
};

TEST_F(GUIStyleTests, CursorAndSelectionRectangles)
{
    GUIStyle style = BoxStyle();
    GUIState& state = GetGUIState();
    InputEvent event;
    event.type = kInputEventRepaint;
    state.clipStack.BeginFrame(event);
    std::vector<Rectf> rects;
    // Set before the function is installed, so that Record never runs without a vector.
    Fills::rects = &rects;
    IMGUI::SetGUIFillFunction(&Fills::Record);
    const ColorRGBAf white{1, 1, 1, 1};

    GUIContent line;
    // Five glyphs are 50 units wide, exactly the width of the rect, so the cursor after the last
    // one would fall on its right edge.
    line.text = UTF16String("aaaaa");
    IMGUI::DrawWithTextSelection(style, state, Rectf(0, 0, 50, 20), line, false, false, false, true, false, 5,
                                 5, white, white);
    // Equal first and last positions select nothing, which leaves the cursor as the only
    // rectangle.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].x, 49); // at the right edge the cursor moves one unit in
    EXPECT_FLOAT_EQ(rects[0].width, 1);
    EXPECT_FLOAT_EQ(rects[0].height, 12);

    GUIContent lines;
    // Each newline takes up a position: the lines start at 0, 4 and 8.
    lines.text = UTF16String("aaa\naaa\naaa");
    struct Case
    {
        int first, last;
        size_t count;
    };
    // One rectangle is expected per line touched. From 1 to 9 reaches all three lines; 1 to 4 ends
    // at the very start of the second line, which still counts. The order of the two ends doesn't
    // matter, so 4 to 1 gives the same count.
    for (const Case& c : {Case{1, 9, 3}, Case{1, 4, 2}, Case{4, 1, 2}, Case{1, 2, 1}})
    {
        rects.clear();
        IMGUI::DrawWithTextSelection(style, state, Rectf(0, 0, 100, 40), lines, false, false, false, true,
                                     false, c.first, c.last, white, white);
        EXPECT_EQ(rects.size(), c.count) << c.first << "-" << c.last;
    }
    rects.clear();
    IMGUI::DrawWithTextSelection(style, state, Rectf(0, 0, 100, 40), lines, false, false, false, false, false,
                                 1, 9, white, white);
    EXPECT_TRUE(rects.empty()); // no keyboard focus, no selection
    // A disabled GUI draws no cursor. The next call repeats the same arguments with the GUI
    // enabled, so the flag alone makes the difference.
    state.enabled = 0;
    IMGUI::DrawCursor(style, state, Rectf(0, 0, 100, 40), lines, 1, white);
    EXPECT_TRUE(rects.empty());
    state.enabled = 1;
    IMGUI::DrawCursor(style, state, Rectf(0, 0, 100, 40), lines, 1, white);
    ASSERT_EQ(rects.size(), 1u);
    // Position 1 is after one glyph, 10 units in.
    EXPECT_FLOAT_EQ(rects[0].x, 10);
    rects.clear();
    // Differs from the selection calls above in the last flag, now true: the range is underlined
    // and the cursor is drawn as well.
    IMGUI::DrawWithTextSelection(style, state, Rectf(0, 0, 100, 40), lines, false, false, false, true, true,
                                 1, 9, white, white);
    EXPECT_EQ(rects.size(), 3u + 1u); // the underline of three lines, then the cursor at the end
    state.clipStack.EndFrame(event);
    // The vector is a local of this test, so the static pointer must not keep its address.
    Fills::rects = nullptr;
}
} // namespace
