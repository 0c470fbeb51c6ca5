// Internal calls of VantuEngine.GUILayer: the hit test of the legacy GUI elements.
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
VANTU_BINDING MonoObject* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* position)
{
    GUILayer& layer = GetReceiverOrRaise<GUILayer>(self, ClassID_GUILayer, "INTERNAL_CALL_HitTest");
    // HitTest takes the position by reference, so the managed pointer is dereferenced here and
    // must not be null. A miss comes back as a null element and is answered as managed null, with
    // no wrapper asked for.
    GUIElement* element = layer.HitTest(*position);
    return element ? GetScriptingWrapper(element) : nullptr;
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_GUILayer_INTERNAL_CALL_HitTest, "VantuEngine.GUILayer::INTERNAL_CALL_HitTest",
                    GUILayer_CUSTOM_INTERNAL_CALL_HitTest)
