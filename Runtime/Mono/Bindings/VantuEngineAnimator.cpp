// Internal calls of VantuEngine.Animator and VantuEngine.AnimationInfo: the animator's state
// queries and playback through the animator's interface, the hash that names animator states,
// and clips by instance ID.
#include <cstring>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Bindings/AnimatorScriptInterface.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/WebFiles/Crc32.h"

namespace
{
Object& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Object>(self, ClassID_Animator, name);
}

VANTU_BINDING ScriptAnimatorStateInfo Animator_CUSTOM_GetCurrentAnimatorStateInfo(MonoObject* self,
                                                                                  int32_t layer)
{
    Object& animator = Receiver(self, "GetCurrentAnimatorStateInfo");
    ScriptAnimatorStateInfo info;
    std::memset(&info, 0, sizeof(info));
    GetAnimatorScriptInterface().GetCurrentStateInfo(animator, layer, info);
    return info;
}

VANTU_BINDING void Animator_CUSTOM_Play(MonoObject* self, int32_t stateHash, int32_t layer,
                                        float normalizedTime)
{
    GetAnimatorScriptInterface().GotoState(Receiver(self, "Play"), layer, stateHash, normalizedTime);
}

// A name of 7-bit characters is hashed a byte per character (U+0000 included); any other name
// over its UTF-8 text up to the first zero byte.
VANTU_BINDING int32_t Animator_CUSTOM_StringToHash(MonoString* name)
{
    if (!name)
        return 0;
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(name));
    const size_t length = size_t(mono_string_length(name));
    uint32_t crc = Crc32Init();
    if (IsUTF16ASCII(units, length))
    {
        for (size_t i = 0; i < length; ++i)
        {
            const uint8_t byte = uint8_t(units[i]);
            crc = Crc32Update(crc, &byte, 1);
        }
    }
    else
    {
        const std::string text = ScriptingStringToUTF8(name);
        crc = Crc32Update(crc, text.c_str(), std::strlen(text.c_str()));
    }
    return int32_t(Crc32Final(crc));
}

VANTU_BINDING void Animator_CUSTOM_Update(MonoObject* self, float deltaTime)
{
    GetAnimatorScriptInterface().Update(Receiver(self, "Update"), deltaTime);
}

VANTU_BINDING MonoObject* AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int32_t instanceID)
{
    ThrowIfNotMainThread("ClipInstanceToScriptingObject");
    return ScriptingWrapperForInstanceID(instanceID);
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_AnimationInfo_ClipInstanceToScriptingObject,
                    "VantuEngine.AnimationInfo::ClipInstanceToScriptingObject",
                    AnimationInfo_CUSTOM_ClipInstanceToScriptingObject)
VANTU_INTERNAL_CALL(VantuEngine_Animator_GetCurrentAnimatorStateInfo,
                    "VantuEngine.Animator::GetCurrentAnimatorStateInfo",
                    Animator_CUSTOM_GetCurrentAnimatorStateInfo)
VANTU_INTERNAL_CALL(VantuEngine_Animator_Play, "VantuEngine.Animator::Play", Animator_CUSTOM_Play)
VANTU_INTERNAL_CALL(VantuEngine_Animator_StringToHash, "VantuEngine.Animator::StringToHash",
                    Animator_CUSTOM_StringToHash)
VANTU_INTERNAL_CALL(VantuEngine_Animator_Update, "VantuEngine.Animator::Update", Animator_CUSTOM_Update)
