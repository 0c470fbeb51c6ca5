// Internal calls of VantuEngine.AudioSource: volume, pitch (an infinite or NaN value is refused
// here with a warning), clip, play (a delay counted in samples at 44100 Hz), stop, one-shots,
// loop, priority and mute. Pitch, loop and priority are set-only for scripts.
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Gives a reference, so callers use it without a null test. Where a method can return early or log
// a warning, the point at which this is called decides what happens first.
AudioSource& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<AudioSource>(self, ClassID_AudioSource, name);
}

// A warning about the call, with the source as its context when it resolves.
void WarnForSource(MonoObject* self, const char* message)
{
    // The lookup that may fail is used on purpose: a warning must not turn into an exception when
    // the source does not resolve. The id is then 0.
    Object* source = TryGetNativeObjectFromScriptingWrapper(self, ClassID_AudioSource);
    // __LINE__ is the line of this call, the same for every warning, so the message text has to
    // say which setter or method it concerns.
    ReportLogMessage(message, 0, "", __LINE__, LogModeWarning, source ? source->GetInstanceID() : 0, 0);
}

// Gives null, not an exception, for a clip that does not resolve. The callers differ in what they
// make of it: set_clip hands the null to the source, PlayOneShot does nothing. The cast relies on
// the lookup being made for ClassID_AudioClip.
AudioClip* ClipOrNull(MonoObject* clip)
{
    return static_cast<AudioClip*>(TryGetNativeObjectFromScriptingWrapper(clip, ClassID_AudioClip));
}

VANTU_BINDING float AudioSource_Get_Custom_PropVolume(MonoObject* self)
{
    return Receiver(self, "get_volume").GetVolume();
}

// Only NaN differs from itself, so the test below catches just that. An infinite volume goes on to
// the setter, while the pitch setter refuses infinity as well.
VANTU_BINDING void AudioSource_Set_Custom_PropVolume(MonoObject* self, float value)
{
    // A NaN would pass the clamp and play at full volume: it is refused as the pitch's is.
    if (value != value)
    {
        WarnForSource(self, "Attempt to set volume to NaN value from script ignored!");
        return;
    }
    Receiver(self, "set_volume").SetVolume(value);
}

VANTU_BINDING void AudioSource_Set_Custom_PropPitch(MonoObject* self, float value)
{
    // Made explicitly, before the value is looked at, because the refusing path returns without
    // reaching Receiver.
    ThrowIfNotMainThread("set_pitch");
    uint32_t bits = 0;
    // Copies the float's bits into an integer of the same size; reading them through a cast
    // pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    // A single-precision value with all eight exponent bits set is infinite or NaN. The sign bit
    // is outside the mask, so negative infinity is caught too. 1.0 is 0x3f800000 and passes;
    // infinity is 0x7f800000 and does not.
    if ((bits & 0x7f800000u) == 0x7f800000u)
    {
        // The low 23 bits tell the two apart: all zero means infinity, anything else NaN.
        // 0x7fc00000 leaves 0x00400000 and so gets the NaN text.
        WarnForSource(self, (bits & 0x007fffffu)
                                ? "Attempt to set pitch to NaN value from script ignored!"
                                : "Attempt to set pitch to infinite value from script ignored!");
        return;
    }
    Receiver(self, "set_pitch").SetPitch(value);
}

VANTU_BINDING MonoObject* AudioSource_Get_Custom_PropClip(MonoObject* self)
{
    AudioClip* clip = Receiver(self, "get_clip").GetClip();
    return clip ? GetScriptingWrapper(clip) : nullptr;
}

// The source is resolved before the clip, so an unusable source raises whatever the clip is. A
// null clip is a valid value and is passed on as null.
VANTU_BINDING void AudioSource_Set_Custom_PropClip(MonoObject* self, MonoObject* clip)
{
    AudioSource& source = Receiver(self, "set_clip");
    source.SetClip(ClipOrNull(clip));
}

VANTU_BINDING void AudioSource_CUSTOM_Play(MonoObject* self, uint64_t delay)
{
    // Comes before the deprecation warning, so a call from another thread logs nothing first.
    ThrowIfNotMainThread("Play");
    // Only a warning: the delay is still honoured below.
    if (delay != 0)
        WarnForSource(self,
                      "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed "
                      "instead!");
    // The delay counts samples at 44100 Hz; the source takes a negative time as a delay.
    const double seconds = double(delay) * (1.0 / 44100.0);
    // A delay of 22050 samples is about 0.5 seconds and goes in as -0.5. No delay gives -0.0,
    // which is not less than zero and so does not count as a negative time.
    Receiver(self, "Play").Play(-seconds);
}

VANTU_BINDING void AudioSource_CUSTOM_Stop(MonoObject* self)
{
    Receiver(self, "Stop").Stop(true);
}

VANTU_BINDING MonoBoolean AudioSource_Get_Custom_PropIsPlaying(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_isPlaying").IsPlaying());
}

VANTU_BINDING void AudioSource_CUSTOM_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    // Has to stand before the clip test, which can return without reaching Receiver.
    ThrowIfNotMainThread("PlayOneShot");
    // The clip is resolved before the source, so a missing clip ends the call quietly even when
    // the source would have raised.
    AudioClip* resolved = ClipOrNull(clip);
    if (!resolved)
        return;
    Receiver(self, "PlayOneShot").PlayOneShot(resolved, volumeScale);
}

VANTU_BINDING void AudioSource_Set_Custom_PropLoop(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_loop").SetLoop(BindingBool(value));
}

VANTU_BINDING void AudioSource_Set_Custom_PropPriority(MonoObject* self, int32_t value)
{
    Receiver(self, "set_priority").SetPriority(value);
}

VANTU_BINDING MonoBoolean AudioSource_Get_Custom_PropMute(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_mute").GetMute());
}

VANTU_BINDING void AudioSource_Set_Custom_PropMute(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_mute").SetMute(BindingBool(value));
}
} // namespace

// The word given as name becomes part of the entry's identifier and the end of its managed name:
// Play gives VantuEngine_AudioSource_Play and "VantuEngine.AudioSource::Play". A misspelt word
// still compiles, but names a different managed method.
#define AUDIO_SOURCE_CALL(name, function)                                                                    \
    VANTU_INTERNAL_CALL(VantuEngine_AudioSource_##name, "VantuEngine.AudioSource::" #name, function)
AUDIO_SOURCE_CALL(get_volume, AudioSource_Get_Custom_PropVolume)
AUDIO_SOURCE_CALL(set_volume, AudioSource_Set_Custom_PropVolume)
AUDIO_SOURCE_CALL(set_pitch, AudioSource_Set_Custom_PropPitch)
AUDIO_SOURCE_CALL(get_clip, AudioSource_Get_Custom_PropClip)
AUDIO_SOURCE_CALL(set_clip, AudioSource_Set_Custom_PropClip)
AUDIO_SOURCE_CALL(Play, AudioSource_CUSTOM_Play)
AUDIO_SOURCE_CALL(Stop, AudioSource_CUSTOM_Stop)
AUDIO_SOURCE_CALL(get_isPlaying, AudioSource_Get_Custom_PropIsPlaying)
AUDIO_SOURCE_CALL(PlayOneShot, AudioSource_CUSTOM_PlayOneShot)
AUDIO_SOURCE_CALL(set_loop, AudioSource_Set_Custom_PropLoop)
AUDIO_SOURCE_CALL(set_priority, AudioSource_Set_Custom_PropPriority)
AUDIO_SOURCE_CALL(get_mute, AudioSource_Get_Custom_PropMute)
AUDIO_SOURCE_CALL(set_mute, AudioSource_Set_Custom_PropMute)
