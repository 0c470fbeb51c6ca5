// Internal calls of VantuEngine.TextAsset: the asset's bytes as text (up to the first zero
// byte; empty when they are not UTF-8) and as a byte array (all of them).
#include <cstring>

#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Player/Assets/TextAsset.h"

namespace
{
const std::string& ScriptOf(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<TextAsset>(self, ClassID_TextAsset, name).GetScriptText();
}

VANTU_BINDING MonoString* TextAsset_Get_Custom_PropText(MonoObject* self)
{
    return NewScriptingString(ScriptOf(self, "get_text").c_str());
}

VANTU_BINDING MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self)
{
    const std::string& script = ScriptOf(self, "get_bytes");
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(script.size()));
    if (!script.empty())
        std::memcpy(GetScriptingArrayElementAddress(array, 0, 1), script.data(), script.size());
    return array;
}
} // namespace

#define TEXT_ASSET_CALL(name, function)                                                                      \
    VANTU_INTERNAL_CALL(VantuEngine_TextAsset_##name, "VantuEngine.TextAsset::" #name, function)
TEXT_ASSET_CALL(get_text, TextAsset_Get_Custom_PropText)
TEXT_ASSET_CALL(get_bytes, TextAsset_Get_Custom_PropBytes)
