#pragma once
// What re-parenting needs of the UI layout component (class ID 224), which lives with the UI
// canvases higher up: it records its layout state before a transform changes parent and
// re-anchors itself afterwards. Until that code installs itself, the default does nothing.
#include "Runtime/Core/Math/Vector3.h"

namespace Vantu
{
class Component;
}

class RectTransformInterface
{
  public:
    virtual ~RectTransformInterface() = default;
    virtual void RecordBeforeReparent(Vantu::Component& rectTransform, const Vector3f& worldPosition) {}
    virtual void ReanchorAfterReparent(Vantu::Component& rectTransform) {}
};

// Never null.
RectTransformInterface& GetRectTransformInterface();
// Null restores the default.
void SetRectTransformInterface(RectTransformInterface* rectTransform);
