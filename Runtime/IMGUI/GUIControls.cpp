/*
 * Runs labels, buttons and toggles for one event at a time and draws the caret, selection and
 * composition underline of text. Buttons and toggles share one routine that switches on the event
 * type: hotControl links a press to its release, and a handled event is marked used so that later
 * controls skip it. Repaints go through DrawControl, which works out the hover, active and focus
 * flags. Text marks are plain rectangles sent through a replaceable fill function.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace IMGUI
{
namespace
{
constexpr UTF16 kSpace = 32;

void DeviceFill(const Rectf& rect, ColorRGBA color)
{
    if (Texture2D* white = GetWhiteTexture())
        DrawGUITexture(rect, white, 0, 0, 0, 0, color, GetGUIBlendMaterial());
}
GUIFillFunction g_Fill = &DeviceFill;

bool Inside(const Rectf& r, float x, float y)
{
    // The far edges are excluded, so of two controls that touch at x = 100 only the right one gets
    // a mouse at 100.
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

bool MouseInside(const GUIState& state, const Rectf& r)
{
    return Inside(r, state.currentEvent->mousePositionX, state.currentEvent->mousePositionY);
}

float Round(float value)
{
    return std::floor(value + 0.5f);
}

// The button and toggle behaviour; true when clicked.
bool DoClickable(GUIState& state, const Rectf& rect, int32_t id, bool on, const GUIContent& content,
                 const GUIStyle& style)
{
    InputEvent& event = *state.currentEvent;
    bool clicked = false;
    switch (state.GetEventTypeForControl(event, id))
    {
    case kInputEventMouseDown:
        if (MouseInside(state, rect))
        {
            state.controlIDs.hotControl = id;
            event.type = kInputEventUsed;
        }
        break;
    case kInputEventMouseUp:
        // Only the control that took the press reacts. It lets go of hotControl wherever the mouse
        // is, but counts a click only if the release is inside, so dragging off cancels the press.
        if (state.controlIDs.hotControl == id)
        {
            state.controlIDs.hotControl = 0;
            event.type = kInputEventUsed;
            clicked = MouseInside(state, rect);
        }
        break;
    case kInputEventMouseDrag:
        if (state.controlIDs.hotControl == id)
            event.type = kInputEventUsed;
        break;
    case kGUIKeyDown:
        // Space acts on the key press itself, without passing through hotControl.
        if (event.character == kSpace && state.keyboardControl == id)
        {
            event.type = kInputEventUsed;
            clicked = true;
        }
        break;
    case kInputEventRepaint:
        DrawControl(style, state, rect, content, id, on);
        break;
    default:
        break;
    }
    if (clicked)
        state.changed = 1;
    return clicked;
}

// The content rectangle of r the selection and underline draw in, with the style's clipping.
Rectf EditingArea(const GUIStyle& style, GUIState& state, const Rectf& r)
{
    const Rectf& visible = state.clipStack.GetVisibleRect();
    // Changes the device's clip rect as a side effect. With clipping on, the rect is narrowed
    // below, and both callers put the visible rect back when they finish.
    SetGUIClipRect(visible);
    Rectf c = StyleContentRect(style, r);
    if (style.clipping != 0)
    {
        // Cuts the content to the visible area before the style's offsets are added: content from
        // 10 to 110 in a visible 0 to 60 gives x = 10 and width 50. No overlap gives size 0.
        const float x0 = std::max(c.x, visible.x), y0 = std::max(c.y, visible.y);
        const float x1 = std::min(c.x + c.width, visible.x + visible.width);
        const float y1 = std::min(c.y + c.height, visible.y + visible.height);
        c = Rectf(x0 + style.contentOffset[0] + style.clipOffset[0],
                  y0 + style.contentOffset[1] + style.clipOffset[1], std::max(0.0f, x1 - x0),
                  std::max(0.0f, y1 - y0));
        SetGUIClipRect(c);
    }
    return c;
}

Vector2f CursorAt(const GUIStyle& style, const Rectf& r, const GUIContent& content, int index)
{
    const Vector2f p = style.GetCursorPixelPosition(r, content, index);
    return Vector2f(p.x - style.clipOffset[0], p.y - style.clipOffset[1]);
}

void DrawSelection(const GUIStyle& style, GUIState& state, const Rectf& r, const GUIContent& content,
                   int first, int last, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    const float lineHeight = style.GetLineHeight();
    const Rectf c = EditingArea(style, state, r);
    if (first == last)
    {
        Vector2f pos = CursorAt(style, r, content, first);
        // A caret after the last character can fall on the far edge, where its one-unit width
        // would lie outside r; it is moved back by one.
        if (first == content.text.Length() && pos.x >= r.x + r.width)
            pos.x -= 1;
        g_Fill(Rectf(pos.x, pos.y, 1, lineHeight), ToColor32(MultiplyColors(state.color, cursorColor)));
    }
    else
    {
        const ColorRGBA color = ToColor32(MultiplyColors(state.color, selectionColor));
        const Vector2f a = CursorAt(style, r, content, std::min(first, last));
        const Vector2f b = CursorAt(style, r, content, std::max(first, last));
        if (a.y == b.y)
            g_Fill(Rectf(a.x, a.y, b.x - a.x + 1, lineHeight), color);
        else
        {
            // Three pieces: the rest of the first line, a block of full lines, and the start of
            // the last line. With line height 15, a.y = 10 and b.y = 55 they cover 10 to 25, 25 to
            // 55 and 55 to 70. For neighbouring lines the block has height 0.
            g_Fill(Rectf(a.x, a.y, c.x + c.width - a.x, lineHeight), color);
            g_Fill(Rectf(c.x, a.y + lineHeight, c.width, b.y - a.y - lineHeight), color);
            // A selection ending at the start of a line would otherwise leave a strip one unit
            // wide there.
            if (b.x != c.x)
                g_Fill(Rectf(c.x, b.y, b.x - c.x + 1, lineHeight), color);
        }
    }
    if (style.clipping != 0)
        SetGUIClipRect(state.clipStack.GetVisibleRect());
}

void DrawCompositionUnderline(const GUIStyle& style, GUIState& state, const Rectf& r,
                              const GUIContent& content, int first, int last, const GUIStyleState& styleState)
{
    const float lineHeight = style.GetLineHeight();
    const Rectf c = EditingArea(style, state, r);
    const ColorRGBA color = ToColor32(
        MultiplyColors(MultiplyColors(state.color, StyleTextColor(styleState)), state.contentColor));
    const Vector2f a = CursorAt(style, r, content, std::min(first, last));
    const Vector2f b = CursorAt(style, r, content, std::max(first, last));
    // The line is at least 1 thick: height 20 gives 0.6, raised to 1, while 50 gives 1.5.
    const float thickness = std::max(1.0f, 0.03f * lineHeight);
    const float offset = 0.95f * lineHeight - 1;
    float x = a.x, y = a.y;
    // Each pass underlines one line up to the right edge; the last line is drawn after the loop,
    // up to b.x. The 0.01 margin keeps a y that lands a rounding error short of b.y from adding an
    // extra full-width line.
    while (double(y) < double(b.y) - 0.01)
    {
        g_Fill(Rectf(x, y + offset, c.x + c.width - x + 1, thickness), color);
        y += std::ceil(lineHeight);
        x = c.x;
    }
    g_Fill(Rectf(x, y + offset, b.x - x + 1, thickness), color);
    if (style.clipping != 0)
        SetGUIClipRect(state.clipStack.GetVisibleRect());
}
} // namespace

void SetGUIFillFunction(GUIFillFunction fill)
{
    // Null restores the device fill, so g_Fill can be called without a check.
    g_Fill = fill ? fill : &DeviceFill;
}

void DrawControl(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                 int32_t controlID, bool on)
{
    const int32_t hot = state.controlIDs.hotControl;
    const bool isHot = controlID == hot;
    bool over = false, hover = false, overVisible = false;
    if (MouseInside(state, rect))
    {
        over = true;
        if (state.clipStack.IsMouseInsideClip())
        {
            state.mouseUsed = 1;
            // While another control is hot, this one shows no hover, so dragging a press across
            // other buttons does not light them up.
            hover = isHot || hot == 0;
            overVisible = true;
        }
    }
    const bool hasKeyboardFocus =
        state.enabled && controlID == state.keyboardControl && state.showKeyboardFocus;
    // A pressed control looks released once the mouse leaves it, which matches DoClickable:
    // letting go there is no click.
    const bool active = isHot && over && state.enabled;
    DrawStyle(style, state, rect, content, hover, active, on, hasKeyboardFocus);
    if (content.tooltip.Length() > 0)
    {
        // A hot control keeps its tooltip even after the mouse has left it.
        if (overVisible || active || isHot)
            state.SetMouseTooltip(content.tooltip);
        if (hasKeyboardFocus)
            state.SetKeyboardTooltip(content.tooltip);
    }
}

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    if (state.currentEvent->type != kInputEventRepaint)
        return;
    DrawStyle(style, state, rect, content, false, false, false, false);
    if (content.tooltip.Length() > 0 && MouseInside(state, rect) &&
        MouseInside(state, state.clipStack.GetVisibleRect()))
        state.SetMouseTooltip(content.tooltip);
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // The ID is requested on every event, since a click counts only if the release sees the ID
    // that the press stored.
    const int32_t id = state.GetControlID(kButtonHint, kGUIFocusNative, rect, true);
    return DoClickable(state, rect, id, false, content, style);
}

bool DoToggle(GUIState& state, const Rectf& rect, int32_t controlID, bool value, const GUIContent& content,
              const GUIStyle& style)
{
    return DoClickable(state, rect, controlID, value, content, style) ? !value : value;
}

void DrawCursor(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                int index, const ColorRGBAf& cursorColor)
{
    if (!state.enabled)
        return;
    const Vector2f pos = style.GetCursorPixelPosition(rect, content, index);
    g_Fill(Rectf(pos.x - style.clipOffset[0], pos.y - style.clipOffset[1], 1, style.GetLineHeight()),
           ToColor32(MultiplyColors(state.color, cursorColor)));
}

void DrawWithTextSelection(const GUIStyle& style, GUIState& state, const Rectf& rect,
                           const GUIContent& content, bool hover, bool active, bool on, bool hasKeyboardFocus,
                           bool drawAsComposition, int first, int last, const ColorRGBAf& cursorColor,
                           const ColorRGBAf& selectionColor)
{
    const float width = style.fixedWidth != 0 ? style.fixedWidth : rect.width;
    const float height = style.fixedHeight != 0 ? style.fixedHeight : rect.height;
    const Rectf r(Round(rect.x), Round(rect.y), Round(width), Round(height));
    const GUIStyleState& styleState = PickStyleState(style, state, hover, active, on, hasKeyboardFocus);
    DrawStyleBackground(style, state, r, styleState);
    if (hasKeyboardFocus && state.enabled)
    {
        if (drawAsComposition)
        {
            DrawCompositionUnderline(style, state, r, content, first, last, styleState);
            // The composed text is marked by its underline alone: making the range empty turns the
            // DrawSelection call below into a caret at last.
            first = last;
        }
        DrawSelection(style, state, r, content, first, last, cursorColor, selectionColor);
    }
    // Drawn last so that the text lies on top of the selection fill.
    DrawStyleContent(style, state, r, content, styleState);
}
} // namespace IMGUI
