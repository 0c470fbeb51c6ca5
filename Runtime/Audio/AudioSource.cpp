/*
 * Plays sound for scene objects through kit channels: a source has one main channel, for its clip
 * or script filter, and a list of one-shots. They feed the source's dry group, which normally sits
 * inside its wet group, where the filter units hang; a manager group is the parent. Setters such
 * as volume store a limited value and push it to live channels, and starting a sound pushes the
 * stored values again. Update passes move the channels and drop finished one-shots. The listener
 * hands its own place and velocity to the kit and hangs its filters on a manager group.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptingHooks.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

using namespace Platform::AudioKit;

namespace
{
// The main channel's user data is the source; a one-shot's is the source with its lowest bit
// set, so both find the source for the distance gain.
void* OneShotUserData(AudioSource* source)
{
    // Relies on sources being aligned to at least two bytes, which leaves bit 0 free: address
    // 0x1000 is stored as 0x1001, and SourceFromUserData masks it back to 0x1000.
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(source) | 1u);
}

AudioSource* SourceFromUserData(void* data)
{
    return reinterpret_cast<AudioSource*>(reinterpret_cast<uintptr_t>(data) & ~uintptr_t(1));
}

Vector ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// 0 without a time manager: a source that cannot tell its velocity reports none.
float InverseFrameTime()
{
    TimeManager* time = GetTimeManager();
    const float inverse = time ? time->GetInverseDeltaTime() : 0.0f;
    // An infinite or NaN inverse, such as a division by a zero frame time gives, also counts as 0
    // and so leads to a velocity of zero.
    return std::isfinite(inverse) ? inverse : 0.0f;
}

// The manager's answer, or 0 (not known yet) without a manager: nothing updates then.
int IsUnderRigidbody(Vantu::GameObject* go)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->IsUnderRigidbody(go) : 0;
}

// The filter units of a game object, in component order: each built-in filter's (made on
// demand) and each script's filter unit (made when `create` is set and the script has a filter
// method, else only an existing one), with the script filter behind the unit, or null.
struct FilterUnit
{
    DSP* unit;
    AudioCustomFilter* script;
};
std::vector<FilterUnit> GetFilterUnits(Vantu::GameObject* go, bool create)
{
    std::vector<FilterUnit> units;
    // A null game object ends the loop at once and gives an empty list, so callers need no test of
    // their own.
    for (int i = 0; go && i < go->GetComponentCount(); ++i)
    {
        Vantu::Component* component = go->GetComponentAtIndex(i);
        if (!component)
            continue;
        if (component->IsDerivedFrom(ClassID_AudioFilter))
        {
            if (DSP* unit = static_cast<AudioFilter*>(component)->GetUnit())
                units.push_back({unit, nullptr});
        }
        else if (component->IsDerivedFrom(ClassID_MonoBehaviour) && GetAudioScriptingHooks().getScriptFilter)
        {
            AudioCustomFilter* script = GetAudioScriptingHooks().getScriptFilter(*component, create);
            // A script without a filter, or whose unit does not exist yet when `create` is false,
            // is left out, so the list holds no null units.
            if (DSP* unit =
                    script ? (create ? script->GetFilterUnit() : script->GetFilterUnitIfExists()) : nullptr)
                units.push_back({unit, script});
        }
    }
    return units;
}

// The built-in filters of a game object, in component order.
std::vector<AudioFilter*> FiltersOf(Vantu::GameObject* go)
{
    std::vector<AudioFilter*> filters;
    for (int i = 0; go && i < go->GetComponentCount(); ++i)
    {
        Vantu::Component* component = go->GetComponentAtIndex(i);
        if (component && component->IsDerivedFrom(ClassID_AudioFilter))
            filters.push_back(static_cast<AudioFilter*>(component));
    }
    return filters;
}

// A curve with one key gives that key's value; others are evaluated at the clamped time.
float EvaluateCurve(AnimationCurve& curve, float time)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    const std::pair<float, float> range = curve.GetRange();
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    // Beyond its keys the curve holds its end value: with keys at 0 and 1, a time of 1.8 reads the
    // value at 1.
    return curve.Evaluate(std::clamp(time, range.first, range.second));
}

// Replaces the curve with the given keys. Tangents start flat, which suits a single key; two keys
// are joined by a straight line.
void ResetCurve(AnimationCurve& curve, std::initializer_list<std::pair<float, float>> keys)
{
    std::vector<Keyframe> frames;
    for (auto [time, value] : keys)
    {
        Keyframe key;
        key.time = time;
        key.value = value;
        key.inSlope = key.outSlope = 0.0f;
        frames.push_back(key);
    }
    if (frames.size() == 2)
    {
        // The slope between both keys, used on both sides: (0, 1) and (1, 0) give -1. The two
        // times must differ, or this divides by zero.
        const float slope = (frames[1].value - frames[0].value) / (frames[1].time - frames[0].time);
        frames[0].inSlope = frames[0].outSlope = frames[1].inSlope = frames[1].outSlope = slope;
    }
    curve.Assign(frames.data(), frames.data() + frames.size());
}
} // namespace

AudioSource::AudioSource(MemoryLabel label) : AudioBehaviour(label)
{
    // Default curves: volume falls in a straight line from 1 to 0 at the maximum distance, the pan
    // level stays at 1 and the spread at 0.
    ResetCurve(m_RolloffCustomCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    ResetCurve(m_PanLevelCustomCurve, {{0.0f, 1.0f}});
    ResetCurve(m_SpreadCustomCurve, {{0.0f, 0.0f}});
    // Must follow the curve setup, since it copies the rolloff curve for GetDistanceGain.
    CopyRolloffParameters();
}

AudioSource::~AudioSource()
{
    // Stopping the channels waits for a mix in progress: the mixer never asks a freed source.
    m_Channel.stop();
    // Clears the played script filter's link to this source, which would otherwise point at a
    // destroyed object.
    ForgetPlayedUnit();
    for (OneShot& shot : m_OneShots)
        shot.channel.stop();
    // The groups go last, after the channels that feed them have stopped.
    ReleaseGroups();
}

void AudioSource::Reset()
{
    Super::Reset();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = m_Mute = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = 0;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_ConeInsideAngle = m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_IgnoreListenerPause = false;
    // The curves are emptied here and CheckConsistency below fills them with the defaults, which
    // keeps those defaults in one routine. It also renews the rolloff copy.
    m_RolloffCustomCurve.Assign(nullptr, nullptr);
    m_PanLevelCustomCurve.Assign(nullptr, nullptr);
    m_SpreadCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Measured against the minimum settled just above: a minimum of 10 lifts a maximum of 4 to
    // slightly more than 10.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    // An empty curve would evaluate to 0 at each distance, which for the rolloff means silence, so
    // empty curves get the constructor's defaults.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
        ResetCurve(m_RolloffCustomCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        ResetCurve(m_PanLevelCustomCurve, {{0.0f, 1.0f}});
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        ResetCurve(m_SpreadCustomCurve, {{0.0f, 0.0f}});
    // A curve with one key acts as a constant, so its value is limited to 0 to 1. Curves with more
    // keys are left as they are.
    for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
        if (curve->GetKeyCount() == 1)
        {
            Keyframe key = curve->GetKey(0);
            key.value = std::clamp(key.value, 0.0f, 1.0f);
            curve->Assign(&key, &key + 1);
        }
    CopyRolloffParameters();
}

// To be called after a curve is edited in place: the distance gain reads a copy of the rolloff
// curve, not the member that was edited.
void AudioSource::CurvesChanged()
{
    CopyRolloffParameters();
}

void AudioSource::CopyRolloffParameters()
{
    // The same lock guards GetDistanceGain, which the kit reaches through RolloffCallback. It
    // keeps the mixer from reading a curve while it is being replaced.
    std::lock_guard<std::mutex> hold(m_RolloffLock);
    m_Rolloff.minDistance = m_MinDistance;
    m_Rolloff.maxDistance = m_MaxDistance;
    m_Rolloff.mode = m_RolloffMode;
    m_Rolloff.curve = m_RolloffCustomCurve;
}

// Turns a distance into a gain from 0 to 1, using the locked copy of the rolloff settings instead
// of the members that the setters write. A mode outside the three cases gives full gain.
float AudioSource::GetDistanceGain(float distance)
{
    std::lock_guard<std::mutex> hold(m_RolloffLock);
    const float minimum = m_Rolloff.minDistance, maximum = m_Rolloff.maxDistance;
    float gain = 1.0f;
    switch (m_Rolloff.mode)
    {
    case kRolloffLogarithmic:
    {
        AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager ? manager->GetRolloffScale() : 1.0f;
        // The scale stretches only the part beyond the minimum: with minimum 1, scale 2 and
        // distance 3 the distance becomes 1 + 2 * 2 = 5 and the gain 0.2, where it would be 0.33
        // unscaled.
        if (distance > minimum && scale != 1.0f)
            distance = minimum + scale * (distance - minimum);
        // Inside the minimum distance the quotient is above 1 and the clamp at the end brings it
        // to 1. The small floor avoids a division by zero when source and listener are in the same
        // place.
        gain = minimum / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear:
        // With minimum 1 and maximum 500, a distance of 250.5 gives 249.5 / 499 = 0.5. If both are
        // equal there is no slope to follow and the gain stays 1.
        if (maximum - minimum > 0.0f)
            gain = (maximum - distance) / (maximum - minimum);
        break;
    case kRolloffCustom:
        // The curve's time is the share of the maximum distance: at 125 of 500 it is read at 0.25,
        // where the default curve gives 0.75.
        if (maximum > 0.0f)
            gain = EvaluateCurve(m_Rolloff.curve, distance / maximum);
        break;
    default:
        break;
    }
    // A NaN or infinite result becomes silence rather than reaching the mix.
    return std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
}

AudioSource* AudioSource::GetSourceFromChannel(Channel channel)
{
    void* data = nullptr;
    if (channel.getUserData(&data) != kOk || !data)
        return nullptr;
    return SourceFromUserData(data);
}

float AudioSource::RolloffCallback(Channel channel, float distance)
{
    AudioSource* source = GetSourceFromChannel(channel);
    // A channel without user data has gain 0, which is why Play and PlayOneShot set it before they
    // unpause a channel.
    return source ? source->GetDistanceGain(distance) : 0.0f;
}

bool AudioSource::IsActiveAndEnabled()
{
    Vantu::GameObject* go = GetGameObject();
    return GetEnabled() && go && go->IsActiveInHierarchy();
}

int AudioSource::CachedUnderRigidbody()
{
    // 0 means not known yet and is asked again on the next call. An answer of 1 makes FixedUpdate
    // move the source and 2 makes Update do it, so one of the two passes does the work, not both.
    if (m_UnderRigidbody == 0)
        m_UnderRigidbody = IsUnderRigidbody(GetGameObject());
    return m_UnderRigidbody;
}

void AudioSource::AwakeAfterLoad(int32_t awakeMode)
{
    Vantu::GameObject* go = GetGameObject();
    const bool active = go && go->IsActiveInHierarchy();
    if (active)
        SetupGroups();
    ApplyAllProperties();
    // Starts the velocity measurement from the present place for these awake modes; otherwise the
    // first update could see a jump from an old position as great speed.
    if (active && (awakeMode & (1 | 4 | 8)))
        m_LastPosition = go->GetTransform()->GetPosition();
    CopyRolloffParameters();
    Super::AwakeAfterLoad(awakeMode);
}

void AudioSource::Deactivate(int32_t deactivationMode)
{
    // Mode 1 leaves the source untouched, groups included; other modes release the groups.
    if (deactivationMode == 1)
        return;
    Super::Deactivate(deactivationMode);
    ReleaseGroups();
}

void AudioSource::JoinUpdateLists()
{
    // The IsPlaying test keeps a source that already plays from being started over when it joins
    // the lists.
    if (m_PlayOnAwake && IsSimulationRunning() && !IsPlaying() && IsActiveAndEnabled())
        Play(0.0);
}

void AudioSource::LeaveUpdateLists()
{
    // Stops one-shots as well as the main channel. The groups stay, so enabling the source again
    // can reuse them.
    Stop(true);
}

void AudioSource::ReleasePlayback()
{
    Stop(true);
    ReleaseGroups();
}

void AudioSource::ReleaseGroups()
{
    for (ChannelGroup** group : {&m_DryGroup, &m_WetGroup})
    {
        // The kit calls are made only while its system exists. The pointers are cleared either
        // way, so SetupGroups later creates new groups instead of using old ones.
        if (*group && GetAudioManagerPtr() && GetAudioManager().GetKitSystem())
            (*group)->release();
        *group = nullptr;
    }
}

// May be called repeatedly: existing groups are kept and attached again, which is how changed
// bypass and listener-volume flags take effect. Play and PlayOneShot call it first because their
// channels need the dry group.
void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || !manager->GetKitSystem())
        return;
    System* system = manager->GetKitSystem();
    for (auto [name, group] : {std::pair{"Dry Group", &m_DryGroup}, std::pair{"Wet Group", &m_WetGroup}})
    {
        if (*group)
            continue;
        const Result result = system->createChannelGroup(name, group);
        if (result != kOk)
        {
            ErrorStringObject(KitErrorString(result), GetInstanceID());
            *group = nullptr;
        }
    }
    // Two flags choose one of four manager groups: a source that bypasses listener effects and
    // ignores the listener volume goes under the NoFXIgnoreVolume group, and one with neither flag
    // under FXUseVolume.
    ChannelGroup* parent = m_BypassListenerEffects
                               ? (m_IgnoreListenerVolume ? manager->GetChannelGroupNoFXIgnoreVolume()
                                                         : manager->GetChannelGroupNoFXUseVolume())
                               : (m_IgnoreListenerVolume ? manager->GetChannelGroupFXIgnoreVolume()
                                                         : manager->GetChannelGroupFXUseVolume());
    if (parent && m_DryGroup && m_WetGroup)
    {
        // With effects bypassed the dry group hangs directly under the parent, so the sound goes
        // around the wet group and its filters. Otherwise it passes from dry to wet to parent.
        if (m_BypassEffects)
            parent->addGroup(m_DryGroup);
        else
        {
            m_WetGroup->addGroup(m_DryGroup);
            parent->addGroup(m_WetGroup);
        }
    }
    for (AudioFilter* filter : FiltersOf(GetGameObject()))
        if (DSP* unit = filter->GetUnit())
            unit->setActive(!m_BypassEffects);
    ReverbChannelProperties reverb{};
    // A room level of -10000 keeps the channels out of the reverb zones, and 0 leaves the zones'
    // reverb unchanged. It is sent to running one-shots too, so that a changed flag reaches them.
    reverb.room = m_BypassReverbZones ? -10000 : 0;
    m_Channel.setReverbProperties(reverb);
    for (OneShot& shot : m_OneShots)
        shot.channel.setReverbProperties(reverb);
}

void AudioSource::ApplyFilters()
{
    if (!m_WetGroup)
        return;
    for (const FilterUnit& filter : GetFilterUnits(GetGameObject(), true))
    {
        // A unit that is being played as the sound itself is skipped, because as an effect on the
        // wet group it would be fed its own output.
        if (filter.unit == m_PlayedUnit)
            continue;
        // Taken off first, so a repeated call does not attach the unit twice; the units are put
        // back in component order.
        filter.unit->remove();
        const Result result = m_WetGroup->addDSP(filter.unit);
        if (result != kOk)
            ErrorStringObject(KitErrorString(result), GetInstanceID());
        filter.unit->setActive(!m_BypassEffects);
    }
}

// Calls the function with the main channel at scale 1 and with the one-shots at the scale given to
// PlayOneShot. SetVolume multiplies by it: a source volume of 0.5 and a one-shot scale of 0.4 give
// 0.2.
void AudioSource::ApplyToChannels(const std::function<void(Channel&, float)>& apply)
{
    if (!m_Channel.IsNull())
        apply(m_Channel, 1.0f);
    for (OneShot& shot : m_OneShots)
        apply(shot.channel, shot.volumeScale);
}

// Runs the setters on the stored values, which limits them again and sends them to the current
// channels. A newly created channel gets its settings this way.
void AudioSource::ApplyAllProperties()
{
    SetConeOutsideAngle(m_ConeOutsideAngle);
    SetConeInsideAngle(m_ConeInsideAngle);
    SetConeOutsideVolume(m_ConeOutsideVolume);
    SetupGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan2D);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    // The clip decides between 3D and 2D. A source that plays a script filter has no clip and
    // keeps the 3D mode set by PlayFilterAsSignal.
    if (m_AudioClip && !m_Channel.IsNull())
        m_Channel.setMode(m_AudioClip->Is3D() ? kMode3D : kMode2D);
}

void AudioSource::SetClip(AudioClip* clip)
{
    // Compares instance ids, with 0 for null, so setting the same clip again does not interrupt
    // it. A different clip stops the one-shots too.
    if (m_AudioClip.GetInstanceID() != (clip ? clip->GetInstanceID() : 0))
        Stop(true);
    m_AudioClip = PPtr<AudioClip>(clip);
}

void AudioSource::SetVolume(float volume)
{
    // std::clamp lets NaN through, since its comparisons are all false, so NaN is refused before
    // it can be stored.
    if (std::isnan(volume))
        return;
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyToChannels([&](Channel& c, float scale) { c.setVolume(m_Volume * scale); });
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        ErrorString("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorString("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    m_Pitch = std::clamp(pitch, -3.0f, 3.0f);
    ApplyToChannels(
        [&](Channel& c, float)
        {
            Sound* sound = nullptr;
            float frequency = 0.0f;
            // Starts from the sound's default frequency, not the channel's current one, so
            // repeated calls do not add up: 44100 at pitch 0.5 is 22050 each time. A channel
            // without a sound is skipped.
            if (c.getCurrentSound(&sound) == kOk && sound &&
                sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == kOk)
                c.setFrequency(frequency * m_Pitch);
        });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (!m_Channel.IsNull())
        m_Channel.setMode(loop ? kModeLoopNormal : kModeLoopOff);
    // One-shots do not follow the loop setting: they have to end by themselves, as DoUpdate drops
    // them once they stop playing.
    for (OneShot& shot : m_OneShots)
        shot.channel.setMode(kModeLoopOff);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ApplyToChannels([&](Channel& c, float) { c.setMute(mute); });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    ApplyToChannels([&](Channel& c, float) { c.setPriority(m_Priority); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    // Raising the minimum above the maximum takes the maximum along: with a maximum of 10, a
    // minimum of 20 makes both 20. SetMaxDistance works the other way and does not go below the
    // minimum.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    ApplyToChannels([&](Channel& c, float) { c.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
    CopyRolloffParameters();
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(m_MinDistance, distance);
    ApplyToChannels([&](Channel& c, float) { c.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
    CopyRolloffParameters();
}

void AudioSource::SetRolloffMode(int mode)
{
    m_RolloffMode = mode;
    // No channel call is needed: the mode acts through the copy that GetDistanceGain reads.
    CopyRolloffParameters();
}

void AudioSource::SetPan(float pan)
{
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
    ApplyToChannels([&](Channel& c, float) { c.setPan(m_Pan2D); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ApplyToChannels([&](Channel& c, float) { c.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetConeInsideAngle(float angle)
{
    m_ConeInsideAngle = angle;
    ApplyConeSettings();
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    m_ConeOutsideAngle = angle;
    ApplyConeSettings();
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    if (std::isnan(volume))
        return;
    m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyConeSettings();
}

// The kit takes the three cone values in one call, so the cone setters store their own value and
// then send all three from here.
void AudioSource::ApplyConeSettings()
{
    ApplyToChannels([&](Channel& c, float)
                    { c.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume); });
}

// Gives a channel its place, velocity and cone direction, and then the settings that depend on the
// distance to the listener. It gives up without changing the channel if the handle is no longer
// valid, there is no transform or the position is not finite.
void AudioSource::Update3D(Channel channel)
{
    bool paused = false;
    // The paused state itself is not used here; the query serves to find out whether the handle is
    // still valid.
    if (channel.IsNull() || channel.getPaused(&paused) == kErrInvalidHandle)
        return;
    Vantu::GameObject* go = GetGameObject();
    Transform* transform = go ? go->GetTransform() : nullptr;
    if (!transform)
        return;
    const Vector3f position = transform->GetPosition();
    // A NaN or infinite position or velocity never reaches the mixer.
    if (!Finite(position))
        return;
    // A body's own velocity, through the physics module; otherwise the transform's movement.
    Object* body = go->QueryComponentDerivedFrom(ClassID_Rigidbody);
    IPhysics* physics = GetPhysicsModule();
    // A move of 0.5 units at an inverse frame time of 60 is a velocity of 30 units per second.
    Vector3f velocity = body && physics ? physics->GetRigidbodyVelocity(*body)
                                        : (position - m_LastPosition) * InverseFrameTime();
    if (!Finite(velocity))
        velocity = Vector3f(0, 0, 0);
    Vector3f forward = transform->TransformDirection(Vector3f(0, 0, 1));
    // A transform scaled to zero gives a direction without length, which Normalize could not
    // handle; a zero vector is sent instead.
    forward = Magnitude(forward) > 0.00001f ? Normalize(forward) : Vector3f(0, 0, 0);
    channel.set3DConeOrientation(ToKit(forward));
    const Vector kitPosition = ToKit(position), kitVelocity = ToKit(velocity);
    channel.set3DAttributes(&kitPosition, &kitVelocity);
    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager ? manager->GetFirstListener() : nullptr;
    if (listener)
    {
        const float d = Magnitude(position - listener->GetRecordedPosition());
        // The share of the maximum distance, used as the time for the curves below. It may exceed
        // 1, and EvaluateCurve then limits it to the curve's range.
        const float t = m_MaxDistance > 0.0f ? d / m_MaxDistance : 0.0f;
        channel.set3DPanLevel(EvaluateCurve(m_PanLevelCustomCurve, t));
        // The curve's 0 to 1 covers a full circle: a value of 0.25 spreads the sound over 90
        // degrees.
        if (m_AudioClip)
            channel.set3DSpread(360.0f * EvaluateCurve(m_SpreadCustomCurve, t));
        if (Vantu::Component* component = go->QueryComponentDerivedFrom(ClassID_AudioLowPassFilter))
        {
            AudioLowPassFilter* lowPass = static_cast<AudioLowPassFilter*>(component);
            // The cutoff follows the distance only for a curve with at least two keys. With a
            // single key the filter keeps the cutoff it has.
            if (lowPass->m_LowpassLevelCustomCurve.GetKeyCount() > 1)
            {
                // Maps the curve's 0 to 1 onto 22000 down to 10: a value of 0 gives 22000, 0.5
                // gives 11005 and 1 gives 10.
                lowPass->m_CutoffFrequency =
                    22000.0f - 21990.0f * EvaluateCurve(lowPass->m_LowpassLevelCustomCurve, t);
                lowPass->ApplyParameters();
            }
        }
    }
    m_LastPosition = position;
}

// Resumes a paused main channel or starts a new one, from the clip if there is one and otherwise
// from the first script filter. It does nothing when audio is disabled or the clip is not ready,
// and logs a warning when the source is inactive. A non-zero time asks for a delayed start, which
// the manager schedules.
void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || manager->IsAudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        ReportLogMessage("Can not play a disabled audio source", 0, "", __LINE__, LogModeWarning,
                         GetInstanceID(), 0);
        return;
    }
    SetupGroups();
    AudioClip* clip = m_AudioClip;
    // A download clip that must be complete first waits for its bytes.
    if (clip && !clip->IsReadyToPlay())
        return;
    if (!m_Channel.IsNull())
    {
        m_Channel.setChannelGroup(m_DryGroup);
        bool paused = false;
        // A paused main channel goes on from where it stopped, with its settings sent again. One
        // that is running, or whose handle has become invalid, is stopped and replaced below.
        if (m_Channel.getPaused(&paused) == kOk && paused)
        {
            ApplyAllProperties();
            // While the manager is paused the channel stays paused too, unless the source ignores
            // the listener pause. The same flag tells the manager which of its lists the source
            // belongs in.
            const bool pause = manager->IsPaused() && !m_IgnoreListenerPause;
            m_Channel.setPaused(pause);
            m_Channel.setMode(!clip || clip->Is3D() ? kMode3D : kMode2D);
            manager->AddPlayingSource(this, pause);
            m_PausedMark = false;
            return;
        }
        m_Channel.stop();
        m_Channel = Channel();
    }
    if (clip)
        m_Channel = clip->CreateChannel(this);
    else if (!PlayFilterAsSignal(*manager))
        return;
    if (m_Channel.IsNull())
        return;
    m_Channel.setChannelGroup(m_DryGroup);
    ApplyFilters();
    // Lets RolloffCallback find this source from the channel. It has to be set before the channel
    // runs, or the distance gain would be 0.
    m_Channel.setUserData(this);
    ApplyAllProperties();
    Update3D(m_Channel);
    m_Channel.setPosition(m_StartPosition, kTimePCM);
    manager->ScheduleSource(this, time);
    m_PausedMark = false;
    const bool pause = manager->IsPaused() && !m_IgnoreListenerPause;
    // A delayed start stays silent until the manager's next pass has set its delay: the device
    // output mixes on its own thread and would play the clip's first part at once.
    m_Channel.setPaused(pause || time != 0.0);
    manager->AddPlayingSource(this, pause);
}

// Plays the object's first filter unit as if it were the clip. Returns false, with no channel, if
// there are no units, if the first one belongs to a built-in filter or if the kit refuses; only
// the case of no units passes without a log line.
bool AudioSource::PlayFilterAsSignal(AudioManager& manager)
{
    const std::vector<FilterUnit> units = GetFilterUnits(GetGameObject(), true);
    if (units.empty())
        return false;
    if (!units.front().script)
    {
        Vantu::GameObject* go = GetGameObject();
        const std::string message =
            FormatString("Only custom filters can be played. Please add a custom filter "
                         "or an audioclip to the audiosource (%s).",
                         go ? go->GetName() : "");
        ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeWarning, GetInstanceID(), 0);
        return false;
    }
    DSP* unit = units.front().unit;
    m_PlayedFilter = units.front().script;
    // The filter and the source now point at each other; ForgetPlayedUnit undoes both sides.
    m_PlayedFilter->SetPlayingSource(this);
    m_PlayedUnit = unit;
    // The unit may still hang on the wet group from an earlier ApplyFilters, so it is taken off
    // before it becomes the sound's origin.
    unit->remove();
    Result result = manager.GetKitSystem()->playDSP(unit, true, &m_Channel);
    if (result != kOk)
    {
        ErrorStringObject(KitErrorString(result), GetInstanceID());
        m_Channel = Channel();
        return false;
    }
    result = m_Channel.setMode(kMode3D);
    // A failed mode change is logged but does not stop the filter from playing.
    if (result != kOk)
        ErrorStringObject(KitErrorString(result), GetInstanceID());
    return true;
}

void AudioSource::ForgetPlayedUnit()
{
    // Nothing to undo when a clip was playing, so Stop and the destructor can call this without a
    // test.
    if (!m_PlayedUnit)
        return;
    m_PlayedUnit->remove();
    if (m_PlayedFilter)
        m_PlayedFilter->SetPlayingSource(nullptr);
    m_PlayedUnit = nullptr;
    m_PlayedFilter = nullptr;
}

// Starts a clip on a channel of its own beside the main one, so several can overlap and the main
// sound goes on. The volume scale is kept with the channel and multiplied in whenever the source's
// volume is sent again.
void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || manager->IsAudioDisabled() || !clip)
        return;
    if (!IsActiveAndEnabled())
    {
        ReportLogMessage("Can not play a disabled audio source", 0, "", __LINE__, LogModeWarning,
                         GetInstanceID(), 0);
        return;
    }
    SetupGroups();
    OneShot shot{clip->CreateChannel(this), PPtr<AudioClip>(clip), volumeScale};
    ApplyFilters();
    if (shot.channel.IsNull())
        return;
    shot.channel.setUserData(OneShotUserData(this));
    shot.channel.setChannelGroup(m_DryGroup);
    const Vector3f position = GetGameObject()->GetTransform()->GetPosition();
    if (Finite(position))
    {
        const Vector kitPosition = ToKit(position);
        // The starting place is set without a velocity; Update3D supplies one in later updates.
        shot.channel.set3DAttributes(&kitPosition, nullptr);
    }
    // The shot must be in the list before ApplyAllProperties, which reaches one-shots through that
    // list. In the other order the new channel would run without the source's volume, pitch and
    // distances.
    m_OneShots.push_back(shot);
    ApplyAllProperties();
    const bool pause = manager->IsPaused() && !m_IgnoreListenerPause;
    // Comes after the settings, so the sound does not start with the channel's defaults.
    shot.channel.setPaused(pause);
    // Only a source that is already in the paused list stays there: its main channel waits for
    // the resume's Play. Any other source goes to the playing list, whose one-shots the resume
    // un-pauses; in the paused list the resume's Play would start a main channel nobody asked
    // for (a source with only one-shots, or whose main sound had ended), a wrong result.
    manager->AddPlayingSource(this, pause && manager->IsInPausedList(this));
}

bool AudioSource::IsPlaying()
{
    bool paused = false;
    if (m_Channel.IsNull() || m_Channel.getPaused(&paused) != kOk)
        return false;
    bool playing = false;
    // Unless Pause was called, a main channel with a valid handle counts as playing, even if it is
    // held paused for a delayed start or by the manager. After Pause the channel itself must be
    // running. One-shots are not considered.
    return !m_PausedMark || (m_Channel.isPlaying(&playing) == kOk && playing && !paused);
}

void AudioSource::Pause()
{
    // Tells a pause asked for here from one the manager made, a difference IsPlaying needs. Play
    // clears the mark.
    m_PausedMark = true;
    m_Channel.setPaused(true);
}

void AudioSource::PauseOneShots()
{
    SetOneShotsPaused(true);
}

void AudioSource::SetOneShotsPaused(bool paused)
{
    for (OneShot& shot : m_OneShots)
        shot.channel.setPaused(paused);
}

// Ends the main channel and, if `all` is set, the one-shots as well. Calling it on a silent source
// is fine.
void AudioSource::Stop(bool all)
{
    m_HasStartDelay = false;
    m_Channel.stop();
    m_Channel = Channel();
    if (all)
    {
        for (OneShot& shot : m_OneShots)
            shot.channel.stop();
        m_OneShots.clear();
    }
    ForgetPlayedUnit();
    // One-shots still running need the filters and the manager's updates, so both are given up
    // only when the list is empty.
    if (m_OneShots.empty())
    {
        // Asks with `create` false, so that no script filter is made just to be removed.
        for (const FilterUnit& filter : GetFilterUnits(GetGameObject(), false))
            filter.unit->remove();
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveSource(this);
    }
}

void AudioSource::ReleaseChannel(Channel channel)
{
    // For the main channel this is a Stop that spares the one-shots. For another channel the
    // matching one-shot is stopped and erased, and an unknown channel changes no list entry.
    if (channel == m_Channel)
    {
        Stop(false);
        return;
    }
    for (size_t i = 0; i < m_OneShots.size(); ++i)
        if (m_OneShots[i].channel == channel)
        {
            m_OneShots[i].channel.stop();
            m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
            break;
        }
    // With the last channel gone there is nothing left for the manager to update.
    if (m_OneShots.empty() && m_Channel.IsNull())
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveSource(this);
}

void AudioSource::DoUpdate()
{
    if (!IsActiveAndEnabled())
        return;
    // The index moves on only when an entry is kept: erasing entry 2 moves entry 3 into its place,
    // and that one must be looked at next.
    for (size_t i = 0; i < m_OneShots.size();)
    {
        bool playing = true;
        const Result result = m_OneShots[i].channel.isPlaying(&playing);
        // A one-shot is dropped when its handle is invalid or the kit reports that it has ended.
        // Other errors leave it in place for another try in the next update.
        if (result != kErrInvalidHandle && (result != kOk || playing))
        {
            Update3D(m_OneShots[i].channel);
            ++i;
            continue;
        }
        m_OneShots[i].channel.stop();
        m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
    }
    bool paused = false;
    if (m_Channel.IsNull())
        return;
    // The kit has given up the channel, as after a clip's end. Dropping the handle lets IsPlaying
    // answer false and the next Play start afresh.
    if (m_Channel.getPaused(&paused) == kErrInvalidHandle)
    {
        m_Channel = Channel();
        m_HasStartDelay = false;
        return;
    }
    if (!paused)
        Update3D(m_Channel);
}

void AudioSource::Update()
{
    if (CachedUnderRigidbody() == 2)
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    // Under a rigidbody the position changes with the physics steps, so the velocity is measured
    // in this pass.
    if (CachedUnderRigidbody() == 1)
        DoUpdate();
}

// ---------------------------------------------------------------------------------------------

void AudioListener::JoinUpdateLists()
{
    Vantu::GameObject* go = GetGameObject();
    // Starts the velocity measurement where the listener is now, so that joining far from the last
    // recorded place does not look like a fast move.
    if (go && go->GetTransform())
        m_LastPosition = go->GetTransform()->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(this);
    ApplyListenerFilters();
}

void AudioListener::ApplyListenerFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The listener's filters hang on this manager group. Sources that bypass listener effects are
    // placed under the NoFX groups by SetupGroups instead.
    ChannelGroup* group = manager ? manager->GetChannelGroupFXIgnoreVolume() : nullptr;
    if (!group)
        return;
    for (const FilterUnit& filter : GetFilterUnits(GetGameObject(), true))
    {
        // Taken off before it is added, so the call can be repeated for each added component
        // without attaching a unit twice.
        filter.unit->remove();
        const Result result = group->addDSP(filter.unit);
        if (result != kOk)
            ErrorStringObject(KitErrorString(result), GetInstanceID());
    }
}

void AudioListener::LeaveUpdateLists()
{
    // Leaving takes the listener out of the lists but not its filters off the group;
    // ReleaseListenerFilters is the separate step for those.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(this);
    m_Node.RemoveFromList();
}

void AudioListener::ReleaseListenerFilters()
{
    // Covers the built-in filters; script filter units are not released here.
    for (AudioFilter* filter : FiltersOf(GetGameObject()))
        filter->ReleaseUnit();
}

void AudioListener::UpdateListener3D()
{
    AudioManager* manager = GetAudioManagerPtr();
    Vantu::GameObject* go = GetGameObject();
    Transform* transform = go ? go->GetTransform() : nullptr;
    if (!manager || !manager->GetKitSystem() || !transform)
        return;
    const Vector3f position = transform->GetPosition();
    // The kit's doppler and panning turn a NaN or infinite listener into NaN samples for every
    // source: a non-finite position is not handed over (the listener stays where it was), and
    // a velocity that overflows, or follows such a position, counts as standing still.
    if (!Finite(position))
        return;
    m_Velocity = (position - m_LastPosition) * InverseFrameTime();
    if (!Finite(m_Velocity))
        m_Velocity = Vector3f(0, 0, 0);
    Vector3f up = transform->TransformDirection(Vector3f(0, 1, 0));
    Vector3f forward = transform->TransformDirection(Vector3f(0, 0, 1));
    up = Magnitude(up) > 0.00001f ? Normalize(up) : Vector3f(0, 0, 0);
    forward = Magnitude(forward) > 0.00001f ? Normalize(forward) : Vector3f(0, 0, 0);
    const Vector p = ToKit(position), v = ToKit(m_Velocity), f = ToKit(forward), u = ToKit(up);
    manager->GetKitSystem()->set3DListenerAttributes(0, &p, &v, &f, &u);
    // Reached only with a finite position, so one bad frame does not spoil the velocities measured
    // after it.
    m_LastPosition = position;
}

void AudioListener::Update()
{
    // The same rule as for sources: 0 is asked again, 1 selects FixedUpdate and 2 selects Update.
    if (m_UnderRigidbody == 0)
        m_UnderRigidbody = IsUnderRigidbody(GetGameObject());
    if (m_UnderRigidbody == 2)
        UpdateListener3D();
}

void AudioListener::FixedUpdate()
{
    if (m_UnderRigidbody == 0)
        m_UnderRigidbody = IsUnderRigidbody(GetGameObject());
    if (m_UnderRigidbody == 1)
        UpdateListener3D();
}

namespace
{
// A filter added to the game object joins the chain at once.
void HandleSourceAddedComponent(Object* receiver, int32_t, MessageData&)
{
    // The cast relies on the registration below, which ties this handler to the audio source
    // class. Before the wet group exists ApplyFilters does nothing, and the next Play attaches the
    // new filter.
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}
// Enabled or not: the filters already on a disabled listener's game object stay in the mix too.
void HandleListenerAddedComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyListenerFilters();
}
void InitializeAudioSourceClass()
{
    RegisterMessageCallback(ClassID_AudioSource, kOnDidAddComponent, &HandleSourceAddedComponent, 0);
}
void InitializeAudioListenerClass()
{
    RegisterMessageCallback(ClassID_AudioListener, kOnDidAddComponent, &HandleListenerAddedComponent, 0);
}
void RegisterAudioSourceClass()
{
    RegisterObjectClass<AudioSource>();
    RegisterObjectTransfers<AudioSource>();
}
void RegisterAudioListenerClass()
{
    RegisterObjectClass<AudioListener>();
    RegisterObjectTransfers<AudioListener>();
}
void RegisterAudioBehaviourClass()
{
    // Unlike the two classes above, this one registers no transfers of its own.
    RegisterObjectClass<AudioBehaviour>();
}
} // namespace

void RegisterClass_AudioBehaviour()
{
    RegisterClassCallbacks(ClassID_AudioBehaviour, &RegisterAudioBehaviourClass, nullptr, nullptr, nullptr);
}

void RegisterClass_AudioSource()
{
    // The first callback registers the type and its transfers, the second the message handler for
    // added components. Without the second, a filter added during play would wait for the next
    // Play or PlayOneShot.
    RegisterClassCallbacks(ClassID_AudioSource, &RegisterAudioSourceClass, &InitializeAudioSourceClass,
                           nullptr, nullptr);
}

void RegisterClass_AudioListener()
{
    RegisterClassCallbacks(ClassID_AudioListener, &RegisterAudioListenerClass, &InitializeAudioListenerClass,
                           nullptr, nullptr);
}
