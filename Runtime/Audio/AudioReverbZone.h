/*
 * Couples a set of stored reverb settings with a kit reverb handle that exists only at run time.
 * The settings are public and go through Transfer, while the handle and the list node stay private
 * and are not stored. Writing a setting does not reach the kit by itself: ApplyZone sends them,
 * and Update resends the distances.
 */
#pragma once
// A spherical 3D reverb in the scene: full inside its minimum distance, fading out to its
// maximum, with room properties from a preset (0 to 26) or from its own fields (27 and up).
#include <cstdint>

#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/AudioLists.h"
#include "Runtime/Core/Behaviours/Behaviour.h"

class AudioReverbZone : public Behaviour
{
    VANTU_OBJECT_CLASS(AudioReverbZone, Behaviour)
  public:
    explicit AudioReverbZone(MemoryLabel label);
    ~AudioReverbZone() override;
    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    void Update() override;

    void ApplyPresetToFields();
    Platform::AudioKit::ReverbProperties GetReverbRecord() const;
    void ApplyZone();
    void ReleaseReverb();
    // Null until JoinUpdateLists has created a reverb, and null again after ReleaseReverb.
    Platform::AudioKit::Reverb* GetKitReverb() const { return m_KitReverb; }
    AudioListNode<AudioReverbZone>& GetNode() { return m_Node; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float m_MinDistance = 10.0f, m_MaxDistance = 15.0f;
    // Selects the source of the values below: up to 26 they are overwritten from the preset table
    // by ApplyPresetToFields, from 27 they are the input.
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = 0, m_RoomHF = 0;
    float m_DecayTime = 1.0f, m_DecayHFRatio = 1.0f;
    int32_t m_Reflections = 0;
    float m_ReflectionsDelay = 0.0f;
    int32_t m_Reverb = 0;
    float m_ReverbDelay = 0.0f, m_HFReference = 5000.0f, m_RoomRolloffFactor = 0.0f, m_Diffusion = 100.0f,
          m_Density = 100.0f, m_LFReference = 250.0f;
    int32_t m_RoomLF = 0;

  private:
    // Owned by the zone but a plain pointer, so it has to go through ReleaseReverb, which the
    // destructor calls.
    Platform::AudioKit::Reverb* m_KitReverb = nullptr;
    AudioListNode<AudioReverbZone> m_Node{this};
};

// The names and their order describe the stored form of a zone. The base class goes first, and a
// new setting must be added here to be loaded and saved.
template <class TransferFunction> void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}

void RegisterClass_AudioReverbZone();
