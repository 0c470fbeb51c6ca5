// Internal calls of VantuEngine.PlayerPrefs: typed preferences in the platform's store. The
// setters answer whether the store took the value; the managed side raises when it did not.
#include <string>

#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/Bindings/PreferenceStoreInterface.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
MonoBoolean PlayerPrefs_CUSTOM_TrySetInt(MonoString* key, int32_t value)
{
    return ToBindingBool(GetPreferenceStoreInterface().SetInt(ScriptingStringToUTF8(key), value));
}

MonoBoolean PlayerPrefs_CUSTOM_TrySetFloat(MonoString* key, float value)
{
    return ToBindingBool(GetPreferenceStoreInterface().SetFloat(ScriptingStringToUTF8(key), value));
}

MonoBoolean PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    return ToBindingBool(
        GetPreferenceStoreInterface().SetString(ScriptingStringToUTF8(key), ScriptingStringToUTF8(value)));
}

int32_t PlayerPrefs_CUSTOM_GetInt(MonoString* key, int32_t defaultValue)
{
    return GetPreferenceStoreInterface().GetInt(ScriptingStringToUTF8(key), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(MonoString* key, float defaultValue)
{
    return GetPreferenceStoreInterface().GetFloat(ScriptingStringToUTF8(key), defaultValue);
}

// The script's own default object comes back when no string is stored, so a null default
// stays null.
MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue)
{
    std::string value;
    if (!GetPreferenceStoreInterface().GetString(ScriptingStringToUTF8(key), value))
        return defaultValue;
    return NewScriptingString(value);
}

MonoBoolean PlayerPrefs_CUSTOM_HasKey(MonoString* key)
{
    return ToBindingBool(GetPreferenceStoreInterface().HasKey(ScriptingStringToUTF8(key)));
}

void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key)
{
    GetPreferenceStoreInterface().DeleteKey(ScriptingStringToUTF8(key));
}

void PlayerPrefs_CUSTOM_Save()
{
    GetPreferenceStoreInterface().Save();
}
} // namespace

#define PREFS_CALL(name, function)                                                                           \
    VANTU_INTERNAL_CALL(VantuEngine_PlayerPrefs_##name, "VantuEngine.PlayerPrefs::" #name, function)
PREFS_CALL(TrySetInt, PlayerPrefs_CUSTOM_TrySetInt)
PREFS_CALL(TrySetFloat, PlayerPrefs_CUSTOM_TrySetFloat)
PREFS_CALL(TrySetSetString, PlayerPrefs_CUSTOM_TrySetSetString)
PREFS_CALL(GetInt, PlayerPrefs_CUSTOM_GetInt)
PREFS_CALL(GetFloat, PlayerPrefs_CUSTOM_GetFloat)
PREFS_CALL(GetString, PlayerPrefs_CUSTOM_GetString)
PREFS_CALL(HasKey, PlayerPrefs_CUSTOM_HasKey)
PREFS_CALL(DeleteKey, PlayerPrefs_CUSTOM_DeleteKey)
PREFS_CALL(Save, PlayerPrefs_CUSTOM_Save)
