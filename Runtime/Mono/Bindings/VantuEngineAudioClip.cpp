// Internal calls of VantuEngine.AudioClip: length and format, reading and writing decoded
// samples as interleaved floats (the clip checks its own bounds; SetData checks the offset and
// the array first), and clips made from code whose samples a script provides.
#include <string>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Mono/Bindings/AudioScriptCallbacks.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// One text serves both offset checks in SetData, the negative one and the one past the end. It is
// passed as an argument to "%s" and not as the format itself.
constexpr const char kInvalidOffset[] = "AudioClip.SetData failed; invalid offsetSamples";
// The audio components reach scripts through the host's side of their script calls.
const bool g_AudioScriptCallbacksInstalled = (InstallAudioScriptCallbacks(), true);

// The instance calls below share this lookup. The name is the managed method's, without the class,
// so a new binding has to pass its own.
AudioClip& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<AudioClip>(self, ClassID_AudioClip, name);
}

// Frames an array of interleaved samples covers.
int FramesOf(MonoArray* data, const AudioClip& clip)
{
    // The channel count is tested before the division: a clip that reports no channels gives 0
    // frames rather than a division by zero. The division rounds down, so a partial last frame is
    // dropped: 7 floats for a stereo clip are 3 frames, and the seventh float is not covered.
    const int channels = clip.GetChannelCount();
    return channels > 0 ? int(GetScriptingArrayLength(data) / uint32_t(channels)) : 0;
}

// An empty array has no element 0 whose address could be taken, so it gives null. FramesOf gives 0
// frames for the same array, so the pointer and the count agree. The pointer leads into the
// managed array itself, not a copy, which is how GetData's results reach the script.
float* SamplesOf(MonoArray* data)
{
    return GetScriptingArrayLength(data)
               ? static_cast<float*>(GetScriptingArrayElementAddress(data, 0, sizeof(float)))
               : nullptr;
}

VANTU_BINDING float AudioClip_Get_Custom_PropLength(MonoObject* self)
{
    return Receiver(self, "get_length").GetLength();
}

VANTU_BINDING int32_t AudioClip_Get_Custom_PropSamples(MonoObject* self)
{
    return int32_t(Receiver(self, "get_samples").GetSampleCount());
}

VANTU_BINDING int32_t AudioClip_Get_Custom_PropChannels(MonoObject* self)
{
    return Receiver(self, "get_channels").GetChannelCount();
}

VANTU_BINDING int32_t AudioClip_Get_Custom_PropFrequency(MonoObject* self)
{
    return Receiver(self, "get_frequency").GetFrequency();
}

// MonoBoolean is Mono's one-byte boolean, hence the conversion of the C++ bool on the way out.
VANTU_BINDING MonoBoolean AudioClip_Get_Custom_PropIsReadyToPlay(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_isReadyToPlay").IsReadyToPlay());
}

// The clip is resolved first because its channel count decides how many frames the array holds.
// The offset is passed on without a check here, unlike in SetData.
VANTU_BINDING void AudioClip_CUSTOM_GetData(MonoObject* self, MonoArray* data, int32_t offsetSamples)
{
    AudioClip& clip = Receiver(self, "GetData");
    clip.GetData(SamplesOf(data), FramesOf(data, clip), offsetSamples);
}

VANTU_BINDING void AudioClip_CUSTOM_SetData(MonoObject* self, MonoArray* data, int32_t offsetSamples)
{
    // This test needs no clip, so a negative offset raises before the receiver is even looked up.
    if (offsetSamples < 0)
        RaiseArgumentException("%s", kInvalidOffset);
    AudioClip& clip = Receiver(self, "SetData");
    // Both sides are widened to 64 bits so that signed and unsigned values compare by their true
    // size. A clip of 1000 samples takes offsets 0 to 999 and refuses 1000; a clip of no samples
    // refuses offset 0 too.
    if (int64_t(offsetSamples) >= int64_t(clip.GetSampleCount()))
        RaiseArgumentException("%s", kInvalidOffset);
    // Checked last, so a call with both a bad offset and an empty array reports the offset. Past
    // this point SamplesOf has an element to point at.
    if (GetScriptingArrayLength(data) == 0)
        RaiseArgumentException("AudioClip.SetData failed; invalid data");
    clip.SetData(SamplesOf(data), FramesOf(data, clip), offsetSamples);
}

VANTU_BINDING MonoObject* AudioClip_CUSTOM_Construct_Internal()
{
    // There is no receiver to resolve here, so the thread check is made directly. The discarded
    // read that follows only marks the constant as used; the callbacks are installed when the
    // constant is initialised.
    ThrowIfNotMainThread("Construct_Internal");
    (void)g_AudioScriptCallbacksInstalled;
    // The name, length and format come later, through Init_Internal, which takes the wrapper
    // returned here as its self.
    Object* clip = Object::Produce(ClassID_AudioClip, 0, kMemAudio, kCreateObjectDefault);
    return clip ? GetScriptingWrapper(clip) : nullptr;
}

VANTU_BINDING void AudioClip_CUSTOM_Init_Internal(MonoObject* self, MonoString* name, int32_t lengthSamples,
                                                  int32_t channels, int32_t frequency, MonoBoolean is3D,
                                                  MonoBoolean stream)
{
    AudioClip& clip = Receiver(self, "Init_Internal");
    // Held in a named local so that the converted text lives until InitUserClip returns.
    const std::string text = ScriptingStringToUTF8(name);
    // The channel count is passed as a 16-bit value, so it must fit one.
    clip.InitUserClip(text, unsigned(lengthSamples), int16_t(channels), frequency, BindingBool(is3D),
                      BindingBool(stream));
}
} // namespace

// Builds both names of an entry from one word: get_length becomes the identifier
// VantuEngine_AudioClip_get_length and, by joining the two literals, the string
// "VantuEngine.AudioClip::get_length". The word must therefore be spelled as the managed method
// is.
#define AUDIO_CLIP_CALL(name, function)                                                                      \
    VANTU_INTERNAL_CALL(VantuEngine_AudioClip_##name, "VantuEngine.AudioClip::" #name, function)
AUDIO_CLIP_CALL(get_length, AudioClip_Get_Custom_PropLength)
AUDIO_CLIP_CALL(get_samples, AudioClip_Get_Custom_PropSamples)
AUDIO_CLIP_CALL(get_channels, AudioClip_Get_Custom_PropChannels)
AUDIO_CLIP_CALL(get_frequency, AudioClip_Get_Custom_PropFrequency)
AUDIO_CLIP_CALL(get_isReadyToPlay, AudioClip_Get_Custom_PropIsReadyToPlay)
AUDIO_CLIP_CALL(GetData, AudioClip_CUSTOM_GetData)
AUDIO_CLIP_CALL(SetData, AudioClip_CUSTOM_SetData)
AUDIO_CLIP_CALL(Construct_Internal, AudioClip_CUSTOM_Construct_Internal)
AUDIO_CLIP_CALL(Init_Internal, AudioClip_CUSTOM_Init_Internal)
