/*
 * Creates, configures, bypasses and frees the kit effect unit behind a filter component. The base
 * class makes the unit lazily in CreateUnit, which picks the effect through the subclass's
 * GetEffectType, and sends values through SetParameter, which does nothing while no unit exists.
 * Subclasses supply defaults in Reset, limits in CheckConsistency and the mapping from fields to
 * parameter indices in ApplyParameters. Joining the update lists makes the unit, sends the values
 * and only then lifts the bypass. The functions at the end register the component classes with the
 * object system.
 */
#include "Runtime/Audio/AudioFilter.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

using namespace Platform::AudioKit;

// The subclass part is already destroyed here, so this relies on ReleaseUnit calling no virtual
// method such as GetEffectType.
AudioFilter::~AudioFilter()
{
    ReleaseUnit();
}

// Loaded values go to a unit that already exists; without one they are sent later, when
// JoinUpdateLists has made it.
void AudioFilter::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    ApplyParameters();
}

void AudioFilter::CreateUnit()
{
    AudioManager* manager = GetAudioManagerPtr();
    // An existing unit is kept. Effect type 0x10000 makes no unit, and without a manager or a kit
    // system m_Unit stays null until a later call succeeds.
    if (m_Unit || GetEffectType() == 0x10000 || !manager || !manager->GetKitSystem())
        return;
    const Result result = manager->GetKitSystem()->createDSPByType(GetEffectType(), &m_Unit);
    if (result != kOk)
    {
        // The null pointer makes the next call ask the kit again, and log again if it still
        // refuses.
        m_Unit = nullptr;
        ErrorStringObject(KitErrorString(result), GetInstanceID());
        return;
    }
    // A unit made while the component is disabled starts bypassed. Parameter values are not sent
    // here; they come from ApplyParameters.
    m_Unit->setBypass(!GetEnabled());
}

DSP* AudioFilter::GetUnit()
{
    CreateUnit();
    return m_Unit;
}

void AudioFilter::ReleaseUnit()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Without a kit system the pointer is only forgotten. Clearing it in both cases lets a later
    // GetUnit make a new unit.
    if (m_Unit && manager && manager->GetKitSystem())
        m_Unit->release();
    m_Unit = nullptr;
}

void AudioFilter::JoinUpdateLists()
{
    // The bypass is lifted last, so a unit that was bypassed already has the component's values
    // when it becomes audible.
    CreateUnit();
    ApplyParameters();
    if (m_Unit)
        m_Unit->setBypass(false);
}

void AudioFilter::LeaveUpdateLists()
{
    if (m_Unit)
        m_Unit->setBypass(true);
}

// The null check lets ApplyParameters run at any time, even before a unit exists.
void AudioFilter::SetParameter(int index, float value)
{
    if (m_Unit)
        m_Unit->setParameter(index, value);
}

// --- chorus ---
void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    // Depth shares the 0 to 1 range of the four mix levels: 1.5 becomes 1.
    for (float* mix : {&m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3, &m_Depth})
        *mix = std::clamp(*mix, 0.0f, 1.0f);
    m_Delay = std::clamp(m_Delay, 0.1f, 100.0f);
    m_Rate = std::clamp(m_Rate, 0.0f, 20.0f);
}

void AudioChorusFilter::ApplyParameters()
{
    // The position in the array is the kit's parameter index (0 dry mix, 4 delay, 6 depth), so the
    // order must stay.
    const float values[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetParameter(i, values[i]);
}

// --- distortion ---
void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    m_DistortionLevel = std::clamp(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::ApplyParameters()
{
    SetParameter(0, m_DistortionLevel);
}

// --- echo ---
void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = m_DryMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    // The delay is an unsigned integer, hence the explicit clamp type: 0 becomes 10 and 9000
    // becomes 5000.
    m_Delay = std::clamp<uint32_t>(m_Delay, 10, 5000);
    for (float* value : {&m_DecayRatio, &m_WetMix, &m_DryMix})
        *value = std::clamp(*value, 0.0f, 1.0f);
}

void AudioEchoFilter::ApplyParameters()
{
    SetParameter(0, float(m_Delay));
    SetParameter(1, m_DecayRatio);
    // Wet mix is index 4 and dry mix index 3; index 2 is not set and keeps the unit's own value.
    SetParameter(4, m_WetMix);
    SetParameter(3, m_DryMix);
}

// --- high-pass ---
void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = std::clamp(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::ApplyParameters()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_HighpassResonanceQ);
}

// --- low-pass ---
void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    // The old curve has to be emptied first, because CheckConsistency builds the default key only
    // for a curve without keys, from the cutoff set above.
    m_LowpassLevelCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_LowpassResonanceQ = std::clamp(m_LowpassResonanceQ, 1.0f, 10.0f);
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
    {
        Keyframe key;
        key.time = 0.0f;
        // The cutoff is clamped by now, so the value runs from 0 at 22000 to just under 1 at 10;
        // the default 5000 gives 1 - 5000 / 22000, about 0.773.
        key.value = 1.0f - m_CutoffFrequency / 22000.0f;
        key.inSlope = key.outSlope = 0.0f;
        m_LowpassLevelCustomCurve.Assign(&key, &key + 1);
    }
}

// The level curve is not sent to the unit.
void AudioLowPassFilter::ApplyParameters()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_LowpassResonanceQ);
}

// --- reverb ---
void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = m_Room = m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReflectionsDelay = 0.0f;
    // 27 lies past the last preset index, 26, so ApplyParameters sends the component's own fields.
    m_ReverbPreset = 27;
    CheckConsistency();
}

void AudioReverbFilter::CheckConsistency()
{
    m_DryLevel = std::clamp(m_DryLevel, -10000.0f, 0.0f);
    m_Room = std::clamp(m_Room, -10000.0f, 0.0f);
    m_RoomHF = std::clamp(m_RoomHF, -10000.0f, 0.0f);
    m_RoomRolloff = std::clamp(m_RoomRolloff, -10000.0f, 0.0f);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
    m_RoomLF = std::clamp(m_RoomLF, -10000.0f, 0.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::ApplyParameters()
{
    // Leaving here also skips the preset copy, so the fields stay unchanged while there is no
    // unit.
    if (!m_Unit)
        return;
    // A preset overwrites the component's fields, not just the unit's values: edits to them are
    // lost at the next apply, and the preset's numbers remain after a switch to 27. Dry level,
    // room rolloff and reflections delay are not touched.
    if (m_ReverbPreset <= 26)
    {
        const ReverbProperties& preset = GetReverbPreset(m_ReverbPreset);
        m_Room = float(preset.room);
        m_RoomHF = float(preset.roomHF);
        m_RoomLF = float(preset.roomLF);
        m_DecayTime = preset.decayTime;
        m_DecayHFRatio = preset.decayHFRatio;
        m_ReflectionsLevel = float(preset.reflections);
        m_ReverbLevel = float(preset.reverb);
        m_ReverbDelay = preset.reverbDelay;
        m_HFReference = preset.hfReference;
        m_LFReference = preset.lfReference;
        m_Diffusion = preset.diffusion;
        m_Density = preset.density;
    }
    // The position is again the parameter index. Reflections delay is index 6, between the two
    // levels, and the room rolloff is not sent.
    const float values[14] = {
        m_DryLevel,         m_Room,        m_RoomHF,      m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel,
        m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,      m_HFReference,
        m_RoomLF,           m_LFReference};
    for (int i = 0; i < 14; ++i)
        SetParameter(i, values[i]);
}

namespace
{
// Naming the concrete type here instantiates its Transfer templates, which the header defines.
template <class T> void RegisterFilter()
{
    RegisterObjectClass<T>();
    RegisterObjectTransfers<T>();
}
} // namespace

void RegisterClass_AudioFilter()
{
    // The base is abstract, so it is registered as a class only, without object transfers.
    RegisterClassCallbacks(
        ClassID_AudioFilter, [] { RegisterObjectClass<AudioFilter>(); }, nullptr, nullptr, nullptr);
}
// Pastes the name into both the function and the ClassID_ constant, so a new filter needs that
// constant and a matching declaration in the header.
#define VANTU_AUDIO_FILTER_CLASS(name)                                                                       \
    void RegisterClass_##name()                                                                              \
    {                                                                                                        \
        RegisterClassCallbacks(ClassID_##name, &RegisterFilter<name>, nullptr, nullptr, nullptr);            \
    }
VANTU_AUDIO_FILTER_CLASS(AudioReverbFilter)
VANTU_AUDIO_FILTER_CLASS(AudioHighPassFilter)
VANTU_AUDIO_FILTER_CLASS(AudioChorusFilter)
VANTU_AUDIO_FILTER_CLASS(AudioEchoFilter)
VANTU_AUDIO_FILTER_CLASS(AudioLowPassFilter)
VANTU_AUDIO_FILTER_CLASS(AudioDistortionFilter)
