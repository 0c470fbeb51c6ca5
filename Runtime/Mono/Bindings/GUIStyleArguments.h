#pragma once
// The argument records GUIStyle's drawing calls pass by reference, as the managed structs
// GUIStyle.Internal_DrawArguments and GUIStyle.Internal_DrawWithTextSelectionArguments lay them
// out (a test compares the two).
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Shaders/Textures/Rectf.h"

struct GUIStyle;

struct GUIStyleDrawArguments
{
    GUIStyle* target;
    Rectf position;
    int32_t isHover, isActive, on, hasKeyboardFocus;
};

struct GUIStyleDrawWithTextSelectionArguments
{
    GUIStyle* target;
    Rectf position;
    int32_t firstPos, lastPos;
    ColorRGBAf cursorColor, selectionColor;
    int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};
