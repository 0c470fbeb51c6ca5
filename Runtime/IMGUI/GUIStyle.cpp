/*
 * Measures and draws styled content. DrawStyle picks a state for the control, paints its
 * background and then the image and text over it, tinted by the colours and the enabled flag of
 * GUIState. LayoutGUIContent does the geometry alone, without drawing. Text for drawing and for
 * cursor positions goes through GetStyleGenerator, which keeps the two in agreement. Fonts and
 * textures are held as instance IDs and resolved when used, so an object that is gone shows up as
 * null and not as a stale pointer.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
int32_t g_DefaultFont = 0;
int32_t g_BuiltinFont = 0;
int32_t g_Skins[3] = {0, 0, 0};

// Rounds halves upward for negative values too: 2.5 gives 3 and -2.5 gives -2.
float Round(float value)
{
    return std::floor(value + 0.5f);
}

bool Resolves(int32_t textureID)
{
    return ResolveTexture(textureID) != nullptr;
}

// Styles of assets refer to textures and fonts that may not be loaded yet (a skin's backgrounds in
// the built-in resources): they load on first use, as references do.
Font* ResolveFont(int32_t id)
{
    Object* object = id ? ResolveInstanceID(id) : nullptr;
    return object && object->IsDerivedFrom(ClassID_Font) ? static_cast<Font*>(object) : nullptr;
}

Font* BuiltinFont()
{
    // The stored ID saves the lookup by name; when it no longer resolves, the font is fetched
    // again.
    if (Font* font = ResolveFont(g_BuiltinFont))
        return font;
    Font* font = GetBuiltinResource<Font>("Arial.ttf");
    g_BuiltinFont = font ? font->GetInstanceID() : 0;
    return font;
}

ColorRGBAf HalveAlphaIfDisabled(ColorRGBAf color, const GUIState& state)
{
    if (!state.enabled)
        color.a *= 0.5f;
    return color;
}

// Image scale for image-left (0) and image-above (1) layouts, clamped to [0, 1].
float ImageScale(float a, float b)
{
    // Negative room gives 0: for image-left with content 50 wide, text of 80 and an image of 20,
    // (50 - 80) / 20 = -1.5 becomes 0 and the image disappears. The upper bound keeps images from
    // being enlarged.
    const float s = std::min(a, b);
    return s < 0 ? 0 : std::min(s, 1.0f);
}

void DrawText(const GUIStyle& style, const Rectf& textRect, TextMeshGenerator& generator)
{
    Vantu::Material* material = GetGUITextMaterial();
    GfxDevice* device = GetGfxDevice();
    Font* font = generator.GetFont();
    if (!material || !device || !font)
        return;
    // Looked up at each use: property IDs are never handed out twice, so an ID kept from before the
    // shader system last shut down would name no property.
    const FastPropertyName kColor("_Color"), kMainTex("_MainTex");
    // White, because the text colour was already given to the generator in GetStyleGenerator.
    material->SetColor(kColor.index, MaterialColor{1, 1, 1, 1});
    int32_t textureID = font->GetTexture().GetInstanceID();
    if (!ResolveTexture(textureID))
        if (Vantu::Material* fontMaterial = font->GetMaterial())
            if (TexEnvTexture* texture = fontMaterial->GetTexture(kMainTex.index))
                textureID = texture->GetInstanceID();
    material->SetTexture(kMainTex.index, textureID);

    // The text is drawn under a view that is a plain translation to its place. Both saved matrices
    // must come back afterwards, or whatever is drawn next would be displaced as well.
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Vector2f offset = generator.GetRawTextOffset(textRect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0));
    device->SetViewMatrix(view);
    device->SetWorldMatrix(Matrix4x4f());
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            generator.RenderRaw(*channels);
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}
} // namespace

// Each offset is taken as a float on its own: two large offsets must not wrap around as
// integers.
Rectf AddRectOffset(const RectOffset& o, const Rectf& r)
{
    return Rectf(r.x - float(o.left), r.y - float(o.top), r.width + float(o.left) + float(o.right),
                 r.height + float(o.top) + float(o.bottom));
}

Rectf RemoveRectOffset(const RectOffset& o, const Rectf& r)
{
    return Rectf(r.x + float(o.left), r.y + float(o.top), r.width - float(o.left) - float(o.right),
                 r.height - float(o.top) - float(o.bottom));
}

ColorRGBAf MultiplyColors(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

ColorRGBA ToColor32(const ColorRGBAf& c)
{
    // Clamping first keeps the result within a byte; adding 0.5 rounds, so 0.5 gives 127.5 + 0.5 =
    // 128.
    auto byte = [](float v) { return uint8_t(int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f)); };
    return ColorRGBA(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

Texture* ResolveTexture(int32_t instanceID)
{
    Object* object = instanceID ? ResolveInstanceID(instanceID) : nullptr;
    return object && object->IsDerivedFrom(ClassID_Texture) ? static_cast<Texture*>(object) : nullptr;
}

// Falls back from the style's own font to the default font and then to the built-in one. If none
// of them resolves, the failure is logged and the result is null, which callers have to expect.
Font* GetStyleFont(const GUIStyle& style)
{
    if (Font* font = ResolveFont(style.font))
        return font;
    if (Font* font = ResolveFont(g_DefaultFont))
        return font;
    if (Font* font = BuiltinFont())
        return font;
    ReportLogMessage("Couldn't load default font or font material!", 0, "", __LINE__, LogModeLog, 0, 0);
    return nullptr;
}

void GUIStyle::CopyConstruct(const GUIStyle& other)
{
    *this = other;
}

// Null chooses the built-in font. Just the ID is kept, so when the default font no longer
// resolves, GetStyleFont moves on to the built-in one.
void GUIStyle::SetDefaultFont(Font* font)
{
    if (!font)
        font = BuiltinFont();
    g_DefaultFont = font ? font->GetInstanceID() : 0;
}

int32_t GetBuiltinSkin(int index)
{
    if (index < 0 || index > 2)
        return 0;
    // Index 0 is loaded on first use, and again when the stored ID no longer leads to a live
    // object; the other indices are only looked up.
    if (index == 0 && !Object::IDToPointer(g_Skins[0]))
    {
        Object* skin = GetBuiltinResourceManager().GetBuiltinResource(ClassID_MonoBehaviour,
                                                                      "GameSkin/GameSkin.guiskin");
        g_Skins[0] = skin ? skin->GetInstanceID() : 0;
    }
    return Object::IDToPointer(g_Skins[index]) ? g_Skins[index] : 0;
}

// Later tests override earlier ones, so active beats focused and focused beats hover. A state
// counts only if its background resolves to a texture; without one its text colour is ignored too,
// because the whole state is passed over. Active also needs hover, and keyboard focus without a
// focused background borrows the hover state. A disabled control drops all three.
const GUIStyleState& PickStyleState(const GUIStyle& style, const GUIState& state, bool hover, bool active,
                                    bool on, bool hasKeyboardFocus)
{
    const int base = on ? kStyleOnNormal : kStyleNormal;
    const GUIStyleState* candidate = nullptr;
    auto usable = [&](int index) { return Resolves(style.states[base + index].background); };
    if (hover && usable(kStyleHover))
        candidate = &style.states[base + kStyleHover];
    if (hasKeyboardFocus)
    {
        if (usable(kStyleFocused))
            candidate = &style.states[base + kStyleFocused];
        else if (usable(kStyleHover))
            candidate = &style.states[base + kStyleHover];
    }
    if (hover && active && usable(kStyleActive))
        candidate = &style.states[base + kStyleActive];
    if (!state.enabled)
        candidate = nullptr;
    if (candidate)
        return *candidate;
    // With no candidate and no on-normal background, a control that is on looks like one that is
    // off, text colour included.
    if (on && usable(kStyleNormal))
        return style.states[kStyleOnNormal];
    return style.states[kStyleNormal];
}

void DrawStyle(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
               bool hover, bool active, bool on, bool hasKeyboardFocus)
{
    const float width = style.fixedWidth != 0 ? style.fixedWidth : rect.width;
    const float height = style.fixedHeight != 0 ? style.fixedHeight : rect.height;
    // The edges are rounded and not the size, so neighbours meet without a gap: x 0.4 with width
    // 10.2 spans 0 to 11, and a rectangle starting at 10.6 begins at 11.
    const float x0 = Round(rect.x), y0 = Round(rect.y);
    const float x1 = Round(rect.x + width), y1 = Round(rect.y + height);
    const Rectf r(x0, y0, x1 - x0, y1 - y0);
    const Rectf& visible = state.clipStack.GetVisibleRect();
    // Only the vertical extent is tested; what lies outside sideways is left to the clip
    // rectangle.
    if (y1 < visible.y || y0 > visible.y + visible.height)
        return;
    // Without allowHover the active state is out as well, since PickStyleState asks for both.
    const GUIStyleState& styleState =
        PickStyleState(style, state, hover && state.controlIDs.allowHover, active, on, hasKeyboardFocus);
    DrawStyleBackground(style, state, r, styleState);
    DrawStyleContent(style, state, r, content, styleState);
}

void DrawStyleBackground(const GUIStyle& style, GUIState& state, const Rectf& rect,
                         const GUIStyleState& styleState)
{
    SetGUIClipRect(state.clipStack.GetVisibleRect());
    Texture* background = ResolveTexture(styleState.background);
    if (!background)
        return;
    const ColorRGBAf tint = HalveAlphaIfDisabled(MultiplyColors(state.color, state.backgroundColor), state);
    const Rectf grown = AddRectOffset(style.overflow, rect);
    DrawGUITexture(grown, background, style.border.left, style.border.right, style.border.top,
                   style.border.bottom, ToColor32(tint), GetGUIBlendMaterial());
}

// Shrinks the image to the room left, adds up the block of image and text, and aligns that block
// in c. Example for image-left: c is 100 by 20, the image 40 by 40, the text 50 by 16. The scale
// is min(20 / 40, 50 / 40) = 0.5, so the image becomes 20 by 20 and the block 70 by 20.
GUIContentLayout LayoutGUIContent(const Rectf& c, float imgW, float imgH, float textW, float textH,
                                  int imagePosition, int alignment, Vector2f contentOffset)
{
    GUIContentLayout out;
    if (imagePosition == kTextOnly)
        imgW = imgH = 0;
    if (imgW > 0 && imgH > 0)
    {
        float s = 1;
        if (imagePosition == kImageLeft)
            s = ImageScale(c.height / imgH, (c.width - textW) / imgW);
        else if (imagePosition == kImageAbove)
            s = ImageScale(c.width / imgW, (c.height - textH) / imgH);
        else if (imagePosition == kImageOnly)
            s = std::min({1.0f, c.width / imgW, c.height / imgH});
        imgW = Round(imgW * s);
        imgH = Round(imgH * s);
    }
    switch (imagePosition)
    {
    case kImageLeft:
        out.totalWidth = textW + imgW;
        out.totalHeight = std::max(imgH, textH);
        break;
    case kImageAbove:
        out.totalWidth = std::max(imgW, textW);
        out.totalHeight = textH + imgH;
        break;
    case kImageOnly:
        out.totalWidth = imgW;
        out.totalHeight = imgH;
        break;
    default:
        out.totalWidth = textW;
        out.totalHeight = textH;
        break;
    }
    // The alignment counts row by row from the upper left: 5 is right and middle, with the factors
    // 1 and 0.5. An unknown value aligns to the upper left.
    static const float kx[9] = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
    static const float ky[9] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};
    const bool known = alignment >= 0 && alignment < 9;
    const float ax = known ? kx[alignment] : 0, ay = known ? ky[alignment] : 0;
    // Content larger than the area makes the difference negative, so centred content sticks out on
    // both sides: 70 in 50 moves left by 10.
    const float left = Round(c.x + contentOffset.x + ax * (c.width - out.totalWidth));
    const float top = Round(c.y + contentOffset.y + ay * (c.height - out.totalHeight));
    switch (imagePosition)
    {
    case kImageLeft:
        if (imgW > 0)
            out.imageRect = Rectf(left, top + (out.totalHeight - imgH) * 0.5f, imgW, imgH);
        if (textW > 0)
            out.textRect =
                Rectf(left + (imgW > 0 ? imgW + 1 : 0), top + (out.totalHeight - textH) * 0.5f, textW, textH);
        break;
    case kImageAbove:
        out.imageRect = Rectf(Round(left + (out.totalWidth - imgW) * 0.5f), top, imgW, imgH);
        out.textRect = Rectf(Round(left + (out.totalWidth - textW) * 0.5f), top + imgH, textW, textH);
        break;
    case kImageOnly:
        out.imageRect = Rectf(Round(left + (out.totalWidth - imgW) * 0.5f), top, imgW, imgH);
        break;
    default:
        out.textRect = Rectf(left, top, textW, textH);
        break;
    }
    return out;
}

void DrawStyleContent(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                      const GUIStyleState& styleState)
{
    const ColorRGBAf imageTint = HalveAlphaIfDisabled(MultiplyColors(state.color, state.contentColor), state);
    ColorRGBAf textTint =
        MultiplyColors(StyleTextColor(styleState), MultiplyColors(state.color, state.contentColor));
    textTint = HalveAlphaIfDisabled(textTint, state);

    TextMeshGenerator* generator = nullptr;
    float textW = 0, textH = 0;
    if (style.imagePosition != kImageOnly && content.text.Length() > 0)
    {
        generator = GetStyleGenerator(style, rect, content, ToColor32(textTint));
        if (generator)
        {
            textW = generator->GetTextRect().width;
            textH = generator->GetTextRect().height;
        }
    }
    Texture* contentImage = ResolveTexture(content.image);
    Texture* image = style.imagePosition != kTextOnly ? contentImage : nullptr;
    const float imgW = image ? float(image->GetDataWidth()) : 0,
                imgH = image ? float(image->GetDataHeight()) : 0;

    const Rectf c = StyleContentRect(style, rect);
    const GUIContentLayout layout =
        LayoutGUIContent(c, imgW, imgH, textW, textH, style.imagePosition, style.alignment,
                         Vector2f(style.contentOffset[0], style.contentOffset[1]));

    const Rectf& visible = state.clipStack.GetVisibleRect();
    bool clipped = false;
    if (style.clipping != 0 && (layout.totalWidth > c.width || layout.totalHeight > c.height))
    {
        const float cx = c.x + style.contentOffset[0] + style.clipOffset[0];
        const float cy = c.y + style.contentOffset[1] + style.clipOffset[1];
        // The clip is the overlap with the visible rectangle: an area from 10 to 110 and a visible
        // part from 50 to 80 leave 50 to 80. Without an overlap the max yields 0, and nothing is
        // drawn.
        const float x0 = std::max(cx, visible.x), y0 = std::max(cy, visible.y);
        const float x1 = std::min(cx + c.width, visible.x + visible.width);
        const float y1 = std::min(cy + c.height, visible.y + visible.height);
        const Rectf clip(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        if (clip.width == 0 || clip.height == 0)
            return;
        SetGUIClipRect(clip);
        clipped = true;
    }
    else
        SetGUIClipRect(visible);

    // Text comes before the image, so the image covers it where they overlap.
    if (layout.textRect.width > 0 && generator)
        DrawText(style, layout.textRect, *generator);
    if (layout.imageRect.width > 0 && image)
        DrawGUITexture(layout.imageRect, image, 0, 0, 0, 0, ToColor32(imageTint), GetGUIBlendMaterial());
    // The narrower clip would otherwise cut off what is drawn next.
    if (clipped)
        SetGUIClipRect(visible);
}

TextMeshGenerator* GetStyleGenerator(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                     ColorRGBA color)
{
    const Rectf c = StyleContentRect(style, rect);
    Font* font = GetStyleFont(style);
    float wrapWidth = 0;
    if (style.wordWrap)
    {
        if (style.imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = c.width;
        Texture* image = ResolveTexture(content.image);
        if (style.imagePosition == kImageLeft && image)
        {
            const float imgW = float(image->GetDataWidth()), imgH = float(image->GetDataHeight());
            if (imgW > 0 && imgH > 0)
                wrapWidth -= Round(imgW * ImageScale(c.height / imgH, c.width / imgW));
        }
    }
    return TextMeshGenerator::Get(content.text, font, style.alignment, 3, wrapWidth, 16, 1, style.richText,
                                  true, color, style.fontSize, style.fontStyle);
}

// Takes the colour DrawStyleContent would compute for the normal state, so for the same rectangle
// measuring and drawing pass the generator the same arguments.
TextMeshGenerator* GetMeasureGenerator(const GUIStyle& style, const Rectf& rect, const GUIContent& content)
{
    const GUIState& state = GetGUIState();
    ColorRGBAf color = MultiplyColors(MultiplyColors(state.color, state.contentColor),
                                      StyleTextColor(style.states[kStyleNormal]));
    color = HalveAlphaIfDisabled(color, state);
    return GetStyleGenerator(style, rect, content, ToColor32(color));
}

Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    const GUIStyle& style = *this;
    if (style.fixedWidth != 0 && style.fixedHeight != 0)
        return Vector2f(style.fixedWidth, style.fixedHeight);
    float textW = 0, textH = 0;
    if (content.text.Length() > 0 && style.imagePosition != kImageOnly)
        if (TextMeshGenerator* generator = GetMeasureGenerator(style, Rectf(), content))
        {
            textW = generator->GetTextRect().width;
            textH = generator->GetTextRect().height;
        }
    Texture* contentImage = ResolveTexture(content.image);
    Texture* image = style.imagePosition != kTextOnly ? contentImage : nullptr;
    const float imgW = image ? float(image->GetDataWidth()) : 0,
                imgH = image ? float(image->GetDataHeight()) : 0;
    float w = 0, h = 0;
    switch (style.imagePosition)
    {
    case kImageLeft:
        w = textW + imgW, h = std::max(textH, imgH);
        break;
    case kImageAbove:
        w = std::max(textW, imgW), h = textH + imgH;
        break;
    case kImageOnly:
        w = imgW, h = imgH;
        break;
    default:
        w = textW, h = textH;
        break;
    }
    // Empty content measures one line; content with an image is not empty even when this style
    // shows only its text.
    if (style.imagePosition != kImageOnly && !contentImage && content.text.Length() == 0)
        h = GetLineHeight();
    // A fixed size already includes the padding: text of 40 by 16 with padding 4 on each side and
    // a fixedHeight of 20 measures 48 by 20.
    return Vector2f(
        style.fixedWidth != 0 ? style.fixedWidth : w + float(style.padding.left + style.padding.right),
        style.fixedHeight != 0 ? style.fixedHeight : h + float(style.padding.top + style.padding.bottom));
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    const GUIStyle& style = *this;
    if (style.fixedHeight != 0)
        return style.fixedHeight;
    float textH = 0;
    // With so much height, the image beside wrapped text is shrunk for lack of width only, unless
    // it is itself about that tall.
    if (TextMeshGenerator* generator = GetMeasureGenerator(style, Rectf(0, 0, width, 1000), content))
        textH = generator->GetTextRect().height;
    Texture* image = ResolveTexture(content.image);
    const float imgH = image ? float(image->GetDataHeight()) : 0;
    float h = 0;
    switch (style.imagePosition)
    {
    case kImageLeft:
        h = std::max(textH, imgH);
        break;
    case kImageAbove:
        h = textH + imgH;
        break;
    case kImageOnly:
        h = imgH;
        break;
    default:
        h = textH;
        break;
    }
    return h + float(style.padding.top + style.padding.bottom);
}

// The text is measured unwrapped, and word wrap lets the minimum fall to 32. Wrapping text of 200
// with an image of 48 above it and padding 4 on both sides gives a minimum of max(32, 48) + 8 = 56
// and a maximum of 200 + 8 = 208.
void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const
{
    const GUIStyle& style = *this;
    if (style.fixedWidth != 0)
    {
        minWidth = maxWidth = style.fixedWidth;
        return;
    }
    // Font size and font style are passed on only when the style's own font resolves; with a
    // fallback font both are 0.
    const bool ownFont = ResolveFont(style.font) != nullptr;
    maxWidth = 0;
    if (TextMeshGenerator* generator = TextMeshGenerator::Get(
            content.text, GetStyleFont(style), style.alignment, 3, 0, 16, 1, style.richText, true,
            ColorRGBA(255, 255, 255, 255), ownFont ? style.fontSize : 0, ownFont ? style.fontStyle : 0))
        maxWidth = generator->GetTextRect().width;
    minWidth = style.wordWrap && maxWidth >= 32 ? 32 : maxWidth;
    if (Texture* image = ResolveTexture(content.image))
    {
        const float imgW = float(image->GetDataWidth());
        if (style.imagePosition == kImageOnly)
            minWidth = maxWidth = imgW;
        else if (style.imagePosition == kImageAbove)
        {
            minWidth = std::max(minWidth, imgW);
            maxWidth = std::max(maxWidth, imgW);
        }
        else if (style.imagePosition == kImageLeft)
        {
            minWidth += imgW;
            maxWidth += imgW;
        }
    }
    minWidth += float(style.padding.left + style.padding.right);
    maxWidth += float(style.padding.left + style.padding.right);
}

float GUIStyle::GetLineHeight() const
{
    Font* font = GetStyleFont(*this);
    // A missing font gives 0, so CalcSize then returns no more than the padding for empty content
    // without a fixed size.
    return font ? font->GetLineSpacing(fontSize) : 0;
}

// The generator is not given the style's offsets, so they are added to its result: with
// contentOffset 5 and clipOffset -20, its x of 30 becomes 15.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    const GUIStyle& style = *this;
    TextMeshGenerator* generator = GetMeasureGenerator(style, rect, content);
    if (!generator)
        return Vector2f(0, 0);
    const Vector2f p = generator->GetCursorPosition(StyleContentRect(style, rect), index);
    return Vector2f(p.x + style.contentOffset[0] + style.clipOffset[0],
                    p.y + style.contentOffset[1] + style.clipOffset[1]);
}

// Reverses GetCursorPixelPosition by subtracting the same offsets before the lookup: with offsets
// 5 and -20, a point at x 15 is looked up at 30. Without a generator the index is 0.
int GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content, Vector2f point) const
{
    const GUIStyle& style = *this;
    TextMeshGenerator* generator = GetMeasureGenerator(style, rect, content);
    if (!generator)
        return 0;
    const Vector2f p(point.x - style.contentOffset[0] - style.clipOffset[0],
                     point.y - style.contentOffset[1] - style.clipOffset[1]);
    return generator->GetCursorIndexAtPosition(StyleContentRect(style, rect), p);
}
