#pragma once
// The native controls: label, button and toggle, the drawing of a style for a control ID (which
// decides hover, active and keyboard focus and records tooltips), and the visuals of text
// editing (cursor, selection highlight, composition underline). Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class GUIState;
struct GUIStyle;
struct GUIContent;

namespace IMGUI
{
// The hint of every button's control ID.
constexpr int32_t kButtonHint = 2001146706;

void DrawControl(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                 int32_t controlID, bool on);
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
bool DoToggle(GUIState& state, const Rectf& rect, int32_t controlID, bool value, const GUIContent& content,
              const GUIStyle& style);
void DrawCursor(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                int index, const ColorRGBAf& cursorColor);
void DrawWithTextSelection(const GUIStyle& style, GUIState& state, const Rectf& rect,
                           const GUIContent& content, bool hover, bool active, bool on, bool hasKeyboardFocus,
                           bool drawAsComposition, int first, int last, const ColorRGBAf& cursorColor,
                           const ColorRGBAf& selectionColor);

// Where the editing visuals fill: each rectangle is drawn with the built-in white texture in
// one colour. Exposed so that the geometry can be checked without a device.
typedef void (*GUIFillFunction)(const Rectf& rect, ColorRGBA color);
void SetGUIFillFunction(GUIFillFunction fill);
} // namespace IMGUI
