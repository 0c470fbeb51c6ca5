// Internal calls of VantuEngine.GUIText: its text, alignment and anchor. The component reads
// them when it next draws; nothing is laid out here.
#include <string>

#include "Runtime/Text/GUIText.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
GUIText& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<GUIText>(self, ClassID_GUIText, name);
}

VANTU_BINDING MonoString* GUIText_Get_Custom_PropText(MonoObject* self)
{
    return NewScriptingString(Receiver(self, "get_text").GetText());
}

VANTU_BINDING void GUIText_Set_Custom_PropText(MonoObject* self, MonoString* value)
{
    GUIText& text = Receiver(self, "set_text");
    text.SetText(value ? ScriptingStringToUTF8(value) : std::string());
}

// Enumeration values are stored in 16 bits, truncated.
VANTU_BINDING void GUIText_Set_Custom_PropAlignment(MonoObject* self, int32_t value)
{
    Receiver(self, "set_alignment").SetAlignment(int16_t(value));
}

VANTU_BINDING void GUIText_Set_Custom_PropAnchor(MonoObject* self, int32_t value)
{
    Receiver(self, "set_anchor").SetAnchor(int16_t(value));
}
} // namespace

#define GUITEXT_CALL(name, function)                                                                         \
    VANTU_INTERNAL_CALL(VantuEngine_GUIText_##name, "VantuEngine.GUIText::" #name, function)
GUITEXT_CALL(get_text, GUIText_Get_Custom_PropText)
GUITEXT_CALL(set_text, GUIText_Set_Custom_PropText)
GUITEXT_CALL(set_alignment, GUIText_Set_Custom_PropAlignment)
GUITEXT_CALL(set_anchor, GUIText_Set_Custom_PropAnchor)
