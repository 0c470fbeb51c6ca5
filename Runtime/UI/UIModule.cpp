#include "Runtime/UI/UIModule.h"

#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIRenderer.h"

void RegisterUIModule()
{
    RegisterClass_UIRenderer();
    RegisterClass_Canvas();
    RegisterClass_RectTransform();
}
