/*
 * Drives one kit reverb from a scene component. Joining the update lists creates the kit reverb if
 * needed, switches it on and applies position, distances and properties; updates then refresh
 * position and distances. Leaving switches it off but keeps it for the next join, and
 * ReleaseReverb gives it back. The properties come from GetReverbRecord, which picks the preset
 * table or the component's own fields.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

using namespace Platform::AudioKit;

AudioReverbZone::AudioReverbZone(MemoryLabel label) : Behaviour(label)
{
    // The default preset is 1, so a new zone's fields take that row's values in place of the
    // defaults in the class.
    ApplyPresetToFields();
}

AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    ApplyPresetToFields();
}

void AudioReverbZone::CheckConsistency()
{
    // The minimum is settled first because the maximum is measured against it: -5 and -2 become 0
    // and 0, and 20 and 15 become 20 and 20.
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
    m_RoomRolloffFactor = std::clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
}

void AudioReverbZone::ApplyPresetToFields()
{
    // For presets up to 26 this copies the table row into the fields. From 27 up the record is
    // built from these same fields, so the values copied back are the ones already there.
    const ReverbProperties record = GetReverbRecord();
    m_Room = record.room;
    m_RoomHF = record.roomHF;
    m_RoomLF = record.roomLF;
    m_DecayTime = record.decayTime;
    m_DecayHFRatio = record.decayHFRatio;
    m_Reflections = record.reflections;
    m_ReflectionsDelay = record.reflectionsDelay;
    m_Reverb = record.reverb;
    m_ReverbDelay = record.reverbDelay;
    m_HFReference = record.hfReference;
    m_LFReference = record.lfReference;
    m_Diffusion = record.diffusion;
    m_Density = record.density;
    m_RoomRolloffFactor = 0.0f;
}

ReverbProperties AudioReverbZone::GetReverbRecord() const
{
    // Negative presets come this way too and get row 0 from GetReverbPreset.
    if (m_ReverbPreset <= 26)
        return GetReverbPreset(m_ReverbPreset);
    ReverbProperties record{};
    record.environment = -1;
    record.environmentDiffusion = 1.0f;
    record.room = m_Room;
    record.roomHF = m_RoomHF;
    record.roomLF = m_RoomLF;
    record.decayTime = m_DecayTime;
    record.decayHFRatio = m_DecayHFRatio;
    // This ratio and the modulation time below have no field in the zone; they use the values the
    // preset table gives its rows by default.
    record.decayLFRatio = 1.0f;
    record.reflections = m_Reflections;
    record.reflectionsDelay = m_ReflectionsDelay;
    record.reverb = m_Reverb;
    record.reverbDelay = m_ReverbDelay;
    record.modulationTime = 0.25f;
    record.modulationDepth = 0.0f;
    record.hfReference = m_HFReference;
    record.lfReference = m_LFReference;
    record.diffusion = m_Diffusion;
    record.density = m_Density;
    record.flags = 831;
    return record;
}

void AudioReverbZone::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // Loaded data may hold a preset number with field values that do not match it, so the fields
    // are brought in line before the zone is applied.
    ApplyPresetToFields();
    ApplyZone();
}

void AudioReverbZone::ApplyZone()
{
    Vantu::GameObject* go = GetGameObject();
    // Before the first join there is no kit reverb, so an early call does nothing; JoinUpdateLists
    // applies the settings once it has made one.
    if (!m_KitReverb || !go || !go->GetTransform())
        return;
    const Vector3f p = go->GetTransform()->GetPosition();
    const Vector position{p.x, p.y, p.z};
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
    m_KitReverb->setProperties(GetReverbRecord());
}

void AudioReverbZone::JoinUpdateLists()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || !manager->GetKitSystem())
        return;
    // A zone that was disabled and enabled again still has its reverb and reuses it.
    if (!m_KitReverb)
    {
        const Result result = manager->GetKitSystem()->createReverb(&m_KitReverb);
        if (result != kOk)
        {
            // A failure is logged and leaves the pointer null, which the other methods test for.
            // The zone still joins the manager's list.
            m_KitReverb = nullptr;
            ErrorStringObject(KitErrorString(result), GetInstanceID());
        }
    }
    if (m_KitReverb)
        m_KitReverb->setActive(true);
    ApplyZone();
    manager->GetKitSystem()->update();
    manager->AddReverbZone(this);
}

void AudioReverbZone::LeaveUpdateLists()
{
    if (m_KitReverb)
        m_KitReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveReverbZone(this);
    m_Node.RemoveFromList();
}

void AudioReverbZone::Update()
{
    Vantu::GameObject* go = GetGameObject();
    if (!m_KitReverb || !go || !go->GetTransform())
        return;
    // A moving zone needs just its place and distances refreshed here; changed reverb properties
    // go to the kit through ApplyZone.
    const Vector3f p = go->GetTransform()->GetPosition();
    const Vector position{p.x, p.y, p.z};
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::ReleaseReverb()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The kit reverb is released only while the kit system exists. The pointer is cleared in
    // either case, so a second call does nothing.
    if (m_KitReverb && manager && manager->GetKitSystem())
        m_KitReverb->release();
    m_KitReverb = nullptr;
}

namespace
{
void RegisterAudioReverbZoneClass()
{
    RegisterObjectClass<AudioReverbZone>();
    RegisterObjectTransfers<AudioReverbZone>();
}
} // namespace

void RegisterClass_AudioReverbZone()
{
    RegisterClassCallbacks(ClassID_AudioReverbZone, &RegisterAudioReverbZoneClass, nullptr, nullptr, nullptr);
}
