/*
 * Declares a base component that owns the kit unit's lifetime and subclasses that add only their
 * values. The values are plain public fields: writing one changes nothing in the unit until
 * ApplyParameters runs. CheckConsistency brings the fields into range but does not send them, so
 * it belongs before ApplyParameters. The Transfer templates pass the same fields to the
 * serializer, and loaded values then reach the unit through AwakeAfterLoad or JoinUpdateLists.
 */
#pragma once
// The built-in filter components: each wraps one effect unit of the kit (chorus, distortion,
// echo, high-pass, low-pass, reverb) that sits in the wet group of a source on the same game
// object, or in the listener's mix. Disabling a filter bypasses its unit; it stays in the chain.
#include <cstdint>

#include "Platform/Audio/AudioKit.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Player/Assets/AnimationCurve.h"

// Holds at most one unit. A concrete filter must supply GetEffectType and overrides
// ApplyParameters to send its fields; creation, bypass and release stay here.
class AudioFilter : public Behaviour
{
    VANTU_OBJECT_CLASS(AudioFilter, Behaviour)
  public:
    explicit AudioFilter(MemoryLabel label) : Behaviour(label) {}
    ~AudioFilter() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Enabling and disabling act through these two: the first makes the unit if needed and lifts
    // its bypass, the second only sets the bypass and keeps the unit.
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    // The unit, made on demand; null without a kit.
    Platform::AudioKit::DSP* GetUnit();
    // May be called without a unit. A unit made afterwards is new, so the parameters have to be
    // sent again.
    void ReleaseUnit();
    // Pushes all of a filter's values at once; call it after changing a field.
    virtual void ApplyParameters() {}

    // The base has no stored fields of its own: the unit is runtime state and is made again after
    // a load.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  protected:
    // Asked by CreateUnit through a virtual call, so a unit cannot be made from the base
    // constructor or destructor.
    virtual int GetEffectType() const = 0;
    void CreateUnit();
    // Does nothing without a unit. The index is the kit's own number for the parameter and depends
    // on the effect type.
    void SetParameter(int index, float value);
    // Null before the first creation, after a refused one and after ReleaseUnit, so it is checked
    // before use.
    Platform::AudioKit::DSP* m_Unit = nullptr;
};

// Seven values, sent to parameter indices 0 to 6 in the order the fields are declared.
class AudioChorusFilter : public AudioFilter
{
    VANTU_OBJECT_CLASS(AudioChorusFilter, AudioFilter)
  public:
    explicit AudioChorusFilter(MemoryLabel label) : AudioFilter(label) {}
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // The initializers repeat the values in Reset; a changed default has to be changed in both
    // places. Mixes and depth are kept within 0 to 1, delay within 0.1 to 100 and rate within 0 to
    // 20.
    float m_DryMix = 0.5f, m_WetMix1 = 0.5f, m_WetMix2 = 0.5f, m_WetMix3 = 0.5f, m_Delay = 40.0f,
          m_Rate = 0.8f, m_Depth = 0.03f;

  protected:
    int GetEffectType() const override { return Platform::AudioKit::kDSPChorus; }
};

class AudioDistortionFilter : public AudioFilter
{
    VANTU_OBJECT_CLASS(AudioDistortionFilter, AudioFilter)
  public:
    explicit AudioDistortionFilter(MemoryLabel label) : AudioFilter(label) {}
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Kept within 0 to 1 and sent as parameter 0.
    float m_DistortionLevel = 0.5f;

  protected:
    int GetEffectType() const override { return Platform::AudioKit::kDSPDistortion; }
};

class AudioEchoFilter : public AudioFilter
{
    VANTU_OBJECT_CLASS(AudioEchoFilter, AudioFilter)
  public:
    explicit AudioEchoFilter(MemoryLabel label) : AudioFilter(label) {}
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // A whole number from 10 to 5000, converted to float only when it is sent to the kit.
    uint32_t m_Delay = 500;
    // All three are kept within 0 to 1. The declaration order is not the parameter order: dry mix
    // is index 3 and wet mix index 4.
    float m_DecayRatio = 0.5f, m_WetMix = 1.0f, m_DryMix = 1.0f;

  protected:
    int GetEffectType() const override { return Platform::AudioKit::kDSPEcho; }
};

class AudioHighPassFilter : public AudioFilter
{
    VANTU_OBJECT_CLASS(AudioHighPassFilter, AudioFilter)
  public:
    explicit AudioHighPassFilter(MemoryLabel label) : AudioFilter(label) {}
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // The cutoff is kept within 10 to 22000 and the resonance within 1 to 10, the same limits as
    // in the low-pass filter.
    float m_CutoffFrequency = 5000.0f, m_HighpassResonanceQ = 1.0f;

  protected:
    int GetEffectType() const override { return Platform::AudioKit::kDSPHighPass; }
};

class AudioLowPassFilter : public AudioFilter
{
    VANTU_OBJECT_CLASS(AudioLowPassFilter, AudioFilter)
  public:
    explicit AudioLowPassFilter(MemoryLabel label) : AudioFilter(label) {}
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    float m_CutoffFrequency = 5000.0f, m_LowpassResonanceQ = 1.0f;
    // Has at least one key after CheckConsistency, which gives an empty curve a single flat key
    // derived from the cutoff. A curve that already has keys is left alone, so a later cutoff
    // change does not move it.
    AnimationCurve m_LowpassLevelCustomCurve;

  protected:
    int GetEffectType() const override { return Platform::AudioKit::kDSPLowPass; }
};

// The only filter here whose ApplyParameters can change its own fields, when a preset is chosen.
class AudioReverbFilter : public AudioFilter
{
    VANTU_OBJECT_CLASS(AudioReverbFilter, AudioFilter)
  public:
    explicit AudioReverbFilter(MemoryLabel label) : AudioFilter(label) {}
    void Reset() override;
    void CheckConsistency() override;
    void ApplyParameters() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Most of these are replaced by a preset's values when m_ReverbPreset is 26 or less. The
    // declaration order differs from the kit's parameter order, which is set in ApplyParameters.
    float m_DryLevel = 0, m_Room = 0, m_RoomHF = 0, m_RoomRolloff = 10.0f, m_DecayTime = 1.0f,
          m_DecayHFRatio = 0.5f, m_ReflectionsLevel = -10000, m_ReverbLevel = 0, m_ReverbDelay = 0.04f,
          m_Diffusion = 100, m_Density = 100, m_HFReference = 5000, m_RoomLF = 0, m_LFReference = 250,
          m_ReflectionsDelay = 0;
    // 0 to 26 select an entry of the preset table; 27, the default, keeps the fields above as they
    // are.
    int32_t m_ReverbPreset = 27;

  protected:
    int GetEffectType() const override { return Platform::AudioKit::kDSPReverb; }
};

// The base's data goes first, then the fields. The order and the names make up the stored record,
// so reordering or renaming them affects data already saved; the same holds for the other filters.
template <class TransferFunction> void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

template <class TransferFunction> void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

template <class TransferFunction> void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Transferred as the unsigned integer it is, unlike the float delay of the chorus filter.
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

template <class TransferFunction> void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

template <class TransferFunction> void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Of the filters here, only this one sets a version for its record.
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    // The stored name has no m_ prefix, unlike the member; it has to stay as written to match
    // saved data.
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}

template <class TransferFunction> void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    // The reflections delay is stored after the other levels and times, although it is parameter 6
    // in the kit: the stored order and the parameter order are independent.
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    // Stored along with the individual values, so both are loaded; with a preset of 26 or less the
    // loaded values are overwritten at the first apply that finds a unit.
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

// The base has its own registration function, apart from those the macro in the source file
// generates for the concrete filters.
void RegisterClass_AudioFilter();
void RegisterClass_AudioReverbFilter();
void RegisterClass_AudioHighPassFilter();
void RegisterClass_AudioChorusFilter();
void RegisterClass_AudioEchoFilter();
void RegisterClass_AudioLowPassFilter();
void RegisterClass_AudioDistortionFilter();
