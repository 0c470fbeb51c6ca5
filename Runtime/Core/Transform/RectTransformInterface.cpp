/*
 * Routes calls through a pointer that starts at a static default object; the setter replaces null
 * with it, so the getter needs no check.
 */
#include "Runtime/Core/Transform/RectTransformInterface.h"

namespace
{
RectTransformInterface g_DefaultRectTransform;
RectTransformInterface* g_RectTransform = &g_DefaultRectTransform;
} // namespace

RectTransformInterface& GetRectTransformInterface()
{
    return *g_RectTransform;
}

void SetRectTransformInterface(RectTransformInterface* rectTransform)
{
    g_RectTransform = rectTransform ? rectTransform : &g_DefaultRectTransform;
}
