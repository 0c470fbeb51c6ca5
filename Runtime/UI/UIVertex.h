#pragma once
// One vertex of UI geometry, in the element's local space: the layout the canvas batcher reads
// and the first stream of the merged mesh holds.
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

struct UIVertex
{
    Vector3f position;
    ColorRGBA color;
    Vector2f uv;
};
static_assert(sizeof(UIVertex) == 24, "UIVertex is 24 bytes");
