// Internal calls of VantuEngine.Animator and VantuEngine.AnimationInfo: the animator's state
// queries and playback through the animator's interface, the hash that names animator states,
// and clips by instance ID.
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Gaitrix/ValueArray.h"
#include "Runtime/Mono/Bindings/AnimatorScriptInterface.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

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

// The animator's name hash. A name of 7-bit characters is its own UTF-8: its code units are
// hashed a byte each, every one of them (U+0000 included). Any other name is hashed from its
// UTF-8 text up to the first zero byte. (The managed Animator's description hashes every byte;
// the internal call's own contract, which the binding implements, stops at the first zero.)
VANTU_BINDING int32_t Animator_CUSTOM_StringToHash(MonoString* name)
{
    if (!name)
        return 0;
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(name));
    const size_t length = size_t(mono_string_length(name));
    if (!IsUTF16ASCII(units, length))
    {
        const std::string text = ScriptingStringToUTF8(name);
        return int32_t(gaitrix::ComputeNameID(text.c_str(), std::strlen(text.c_str())));
    }
    uint32_t state = gaitrix::kEmptyPathState;
    char bytes[64];
    for (size_t at = 0; at < length;)
    {
        const size_t count = std::min(length - at, sizeof(bytes));
        for (size_t i = 0; i < count; ++i)
            bytes[i] = char(units[at + i]);
        state = gaitrix::UpdateNameState(state, bytes, count);
        at += count;
    }
    return int32_t(gaitrix::FinishPathID(state));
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
