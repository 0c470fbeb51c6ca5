/*
 * Runs the audio kit's life cycle and passes each frame's work to the listeners, sources and
 * reverb zones linked into the manager's lists. InitAudioSystem creates the kit system and the
 * mixer groups, CloseAudioSystem takes apart what depends on it, and ReloadAudioSystem does both
 * and then gives the surviving objects their kit resources back. A source waits in the scheduled
 * list until ProcessScheduledSources, called first in Update, moves it to the playing or the
 * paused list. SetPause moves sources between those two and adds up the paused clock ticks, which
 * later turn script start times into kit clock times. Kit failures end up in m_LastError and
 * m_LastErrorString.
 */
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioMixRecorder.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioScriptingHooks.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Files/CommandLine.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

using namespace Platform::AudioKit;

namespace
{
// The kit's memory types 1 to 8, each under one of the audio labels.
MemoryLabel LabelOfKitMemory(unsigned int type)
{
    static const MemoryLabel kLabels[8] = {kMemFMOD,         kMemFMODStream, kMemFMODStream,   kMemFMODSample,
                                           kMemFMODExtraDSP, kMemFMOD,       kMemFMODExtraDSP, kMemAudioData};
    // Only the low 16 bits select the label, so higher bits may carry anything: 0x20004 gives kind
    // 4 and kLabels[3], kMemFMODSample. Kind 0 and kinds above 8 fall back to kMemAudio.
    const unsigned int kind = type & 0xffff;
    return kind >= 1 && kind <= 8 ? kLabels[kind - 1] : kMemAudio;
}

// The three hooks share one signature style and one label mapping. A block is freed under the
// label derived from the type passed at that moment, so allocation and release agree as long as
// the kit passes the same type for both.
void* KitAllocate(unsigned int size, unsigned int type, const char*)
{
    return MemoryAllocate(size, 16, LabelOfKitMemory(type), 0, "audio kit", 0);
}
void* KitReallocate(void* ptr, unsigned int size, unsigned int type, const char*)
{
    return MemoryReallocate(ptr, size, 16, LabelOfKitMemory(type), 0, "audio kit", 0);
}
void KitFreeMemory(void* ptr, unsigned int type, const char*)
{
    MemoryFree(ptr, LabelOfKitMemory(type));
}

// Runs on the kit's system events, once InitAudioSystem has registered it, and acts only on a
// changed device list. It moves output to driver 0; a failure is logged with advice for the user
// and also returned to the kit.
Result DeviceCallback(System* system, SystemCallbackType type, void*, void*)
{
    if (type != kCallbackDeviceListChanged)
        return kOk;
    int drivers = 0;
    const Result count = system->getNumDrivers(&drivers);
    if (count != kOk)
        return count;
    // With no driver left there is nothing to switch to, so the current output stays selected and
    // no error is logged.
    if (drivers == 0)
        return kOk;
    const Result result = system->setDriver(0);
    if (result != kOk)
    {
        std::string message =
            "Default audio device was changed, but the audio system failed to initialize it (";
        message += KitErrorString(result);
        message +=
            "). This may be because the audio device that Vantu was started on and the device switched to "
            "have different sampling rates or speaker configurations. To get sound back you can either "
            "adjust "
            "the sampling rate on the new device (on Windows using the control panel, on Mac via the Audio "
            "MIDI Setup application), switch back to the old device or restart Vantu.";
        ErrorString(message.c_str());
    }
    return result;
}
} // namespace

// An empty slot yields null, since casting a null pointer keeps it null.
AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GlobalManagerTable::GetSlot(kAudioManagerSlot));
}

// Dereferences the slot without a check, so call it only while a manager exists; otherwise use
// GetAudioManagerPtr and test the result.
AudioManager& GetAudioManager()
{
    return *GetAudioManagerPtr();
}

// CloseAudioSystem only closes the kit; the system object itself is released here. The release
// must come before the memory hooks are reset, because it still frees blocks that KitAllocate
// handed out. The lists are destroyed after this body and unlink the nodes of sources that outlive
// the manager.
AudioManager::~AudioManager()
{
    CloseAudioSystem();
    if (m_System)
    {
        m_System->release();
        // The kit's allocations went through the engine's labels while the system lived.
        Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0);
    }
    m_System = nullptr;
}

// Sets the serialized settings to their defaults and publishes the rolloff scale to the mixer's
// copy. A running kit is not touched; AwakeAfterLoad applies the values.
void AudioManager::Reset()
{
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_MixerRolloffScale.store(m_RolloffScale, std::memory_order_relaxed);
    m_SpeedOfSound = 347.0f;
    m_DopplerFactor = 1.0f;
    m_SpeakerMode = 2;
    m_DSPBufferSize = 0;
    m_DisableAudio = false;
}

// A success returns early and leaves the last error as it was, so m_LastError tells of the latest
// failure, not of the latest call.
bool AudioManager::CheckKitResult(Result code, const char* prefix)
{
    if (code == kOk)
        return true;
    m_LastError = code;
    m_LastErrorString = KitErrorString(code);
    const std::string message = std::string(prefix) + m_LastErrorString;
    ErrorString(message.c_str());
    return false;
}

// The first load starts the kit. Later loads restart it only when the speaker mode setting has
// changed; volume and 3D settings are applied to the running system each time. A changed buffer
// size is read in InitOutput, so it waits for the next start.
void AudioManager::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    m_MixerRolloffScale.store(m_RolloffScale, std::memory_order_relaxed);
    if (!m_System)
    {
        InitAudioSystem();
        m_IsPaused = false;
        // Null here means that System_Create failed. A failure in a later step leaves m_System
        // set.
        if (!m_System)
            return;
    }
    if (m_SpeakerMode != m_ActiveSpeakerMode)
        ReloadAudioSystem();
    // Must follow the start or reload, which creates new groups that do not yet carry the listener
    // volume.
    SetVolume(m_Volume);
    if (m_System)
        m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// Scales only the two UseVolume groups, so sounds placed directly in the IgnoreVolume groups keep
// their level. Before the first start and after a close the groups are null, and the value is just
// stored.
void AudioManager::SetVolume(float volume)
{
    m_Volume = volume;
    m_AppliedVolume = volume;
    if (m_FXUseVolume)
        m_FXUseVolume->setVolume(volume);
    if (m_NoFXUseVolume)
        m_NoFXUseVolume->setVolume(volume);
}

// Starts the kit step by step and gives up at the first failure, keeping whatever was built in the
// members, where CloseAudioSystem finds it. On a reload m_System already exists, so creation is
// skipped and the closed system is initialized again.
bool AudioManager::InitAudioSystem()
{
    if (HasCommandLineFlag("fmoddebuglevel"))
        Debug_SetLevel(atoi(GetFirstCommandLineValue("fmoddebuglevel").c_str()));
    if (!m_System)
    {
        // The hooks have to be installed before System_Create, so that the system's own memory
        // already comes from them and can be returned through them.
        Memory_Initialize(nullptr, 0, KitAllocate, KitReallocate, KitFreeMemory, kMemoryAll);
        if (!CheckKitResult(System_Create(&m_System), "FMOD failed to initialize ... "))
        {
            m_System = nullptr;
            return false;
        }
    }
    if (!InitOutput())
        return false;
    if (!CheckKitResult(m_System->setStreamBufferSize(64000, kTimePCMBytes),
                        "FMOD failed to initialize ... ") ||
        !CheckKitResult(m_System->setCallback(DeviceCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckKitResult(m_System->set3DRolloffCallback(&AudioSource::RolloffCallback),
                        "FMOD failed to setup channel callbacks ... "))
        return false;
    const char* groups = "FMOD failed to setup channel groups ... ";
    // The chain stops at the first failing call. All four groups are created before any is
    // attached, and the master is fetched rather than created, which is why CloseAudioSystem
    // releases the four but not the master.
    if (!CheckKitResult(m_System->getMasterChannelGroup(&m_Master), groups) ||
        !CheckKitResult(m_System->createChannelGroup("FX_IgnoreVol", &m_FXIgnoreVolume), groups) ||
        !CheckKitResult(m_System->createChannelGroup("FX_UseVol", &m_FXUseVolume), groups) ||
        !CheckKitResult(m_System->createChannelGroup("NoFX_IgnoreVol", &m_NoFXIgnoreVolume), groups) ||
        !CheckKitResult(m_System->createChannelGroup("NoFX_UseVol", &m_NoFXUseVolume), groups) ||
        !CheckKitResult(m_Master->addGroup(m_FXIgnoreVolume), groups) ||
        !CheckKitResult(m_Master->addGroup(m_NoFXIgnoreVolume), groups) ||
        !CheckKitResult(m_FXIgnoreVolume->addGroup(m_FXUseVolume), groups) ||
        !CheckKitResult(m_NoFXIgnoreVolume->addGroup(m_NoFXUseVolume), groups))
        return false;
    // Replaces the mode InitOutput stored with the requested one, because AwakeAfterLoad compares
    // it with the setting. With a setting of 5 on a driver limited to 2, keeping the 2 would
    // restart the kit on each load.
    m_ActiveSpeakerMode = m_SpeakerMode;
    return true;
}

// Chooses output, speaker mode and buffer size and then calls the kit's init. The order matters:
// the kit takes these settings only before init.
bool AudioManager::InitOutput()
{
    int drivers = 0;
    if (!CheckKitResult(m_System->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Without an audio device the kit runs on its silent output, so the rest of the start can go
    // on as usual.
    if (drivers == 0 &&
        !CheckKitResult(m_System->setOutput(kOutputNoSound), "FMOD failed to initialize nosound device ... "))
        return false;
    int driver = 0;
    m_System->getDriver(&driver);
    if (!CheckKitResult(
            m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &m_DriverSpeakerMode),
            "FMOD failed to get driver capabilities ... "))
        return false;
    // The setting is lowered to the driver's mode when the driver offers less, except for 7, which
    // is passed on unchanged. With a driver at 2, a setting of 5 becomes 2 and a setting of 7
    // stays 7; with a driver at 5, a setting of 2 stays 2.
    const int mode =
        m_DriverSpeakerMode >= m_SpeakerMode || m_SpeakerMode == 7 ? m_SpeakerMode : m_DriverSpeakerMode;
    m_ActiveSpeakerMode = mode;
    if (m_System->setSpeakerMode(mode) != kOk)
    {
        ErrorString(
            "FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
            "stereo.");
        if (!CheckKitResult(m_System->setSpeakerMode(2), "FMOD failed to set speaker mode ... "))
            return false;
    }
    // A size of 0 leaves the kit's default in place; any other size is used with 4 buffers.
    if (m_DSPBufferSize != 0 && !CheckKitResult(m_System->setDSPBufferSize(unsigned(m_DSPBufferSize), 4),
                                                "FMOD failed to set DSP Buffer size ... "))
        return false;
    AudioSessionData session = MakeSessionData();
    const unsigned int flags = HasCommandLineFlag("fmodprofiler") ? 0x20 : 0;
    // 100 is the number of channels the kit can play at once, virtual ones included.
    return CheckKitResult(m_System->init(100, flags, &session), "FMOD failed to initialize ... ");
}

AudioSessionData AudioManager::MakeSessionData()
{
    AudioSessionData session;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool record = settings && settings->GetPrepareIOSForRecording();
    const bool overrideMusic = settings && settings->GetOverrideIPodMusic();
    // Recording wins over overriding the music for the category, while mixing depends on the
    // override alone. Both settings on give category 4 without mixing; neither gives category 1
    // with mixing.
    session.category = record ? 4 : overrideMusic ? 2 : 1;
    session.forceSpeakerOutput = false;
    session.mixWithOtherApplications = !overrideMusic;
    return session;
}

int AudioManager::IsUnderRigidbody(Vantu::GameObject* go) const
{
    // The walk starts at the object itself and ends at the first rigid body found. A null object
    // skips the loop and gives 2.
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->GetParent())
        if (t->GetGameObject() && t->GetGameObject()->QueryComponentDerivedFrom(ClassID_Rigidbody))
            return 1;
    return 2;
}

// Lets go of kit objects from the users down: playback, filters and reverbs, script filters,
// groups, the clips' sounds, and last the system. m_System stays set after the close, so
// InitAudioSystem can start the same system again.
void AudioManager::CloseAudioSystem()
{
    if (!m_System)
        return;
    dynamic_array<Object*> sources;
    Object::CollectObjectsOfClass(ClassID_AudioSource, &sources, false);
    for (Object* source : sources)
        static_cast<AudioSource*>(source)->ReleasePlayback();
    for (int32_t classID : {ClassID_AudioFilter, ClassID_AudioReverbZone})
    {
        dynamic_array<Object*> objects;
        Object::CollectObjectsOfClass(classID, &objects, false);
        for (Object* object : objects)
        {
            if (classID == ClassID_AudioFilter)
                static_cast<AudioFilter*>(object)->ReleaseUnit();
            else
                static_cast<AudioReverbZone*>(object)->ReleaseReverb();
        }
    }
    const AudioScriptingHooks& hooks = GetAudioScriptingHooks();
    dynamic_array<Object*> scripts;
    // Without the hook the array stays empty, so the loop below never calls a null pointer.
    if (hooks.getScriptFilter)
        Object::CollectObjectsOfClass(ClassID_MonoBehaviour, &scripts, false);
    for (Object* script : scripts)
        if (AudioCustomFilter* filter = hooks.getScriptFilter(*script, false))
            filter->ReleaseFilterUnit();
    // The inner UseVolume groups go before the IgnoreVolume groups that hold them. Clearing each
    // pointer makes SetVolume skip it and keeps a second close from releasing it twice.
    for (ChannelGroup** group : {&m_FXUseVolume, &m_NoFXUseVolume, &m_FXIgnoreVolume, &m_NoFXIgnoreVolume})
    {
        if (*group)
            (*group)->release();
        *group = nullptr;
    }
    m_Master = nullptr;
    // The kit's sounds go with it: every clip lets its sounds go first.
    dynamic_array<Object*> clips;
    Object::CollectObjectsOfClass(ClassID_AudioClip, &clips, false);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->ReleaseSounds();
    m_System->close();
    // No callback runs once the kit is closed.
    if (hooks.releaseSampleArrays)
        hooks.releaseSampleArrays();
}

// Rebuilds in order of dependence: clips load their sounds before the sources are woken, and the
// script filters' units exist by then too. Listeners and zones follow from the manager's own
// lists, whose members stay linked through the close.
void AudioManager::ReloadAudioSystem()
{
    CloseAudioSystem();
    InitAudioSystem();
    if (!m_System)
        return;
    dynamic_array<Object*> clips;
    Object::CollectObjectsOfClass(ClassID_AudioClip, &clips, false);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->LoadSound();
    // Script filters get their units again, bypassed while their behaviour is disabled.
    const AudioScriptingHooks& hooks = GetAudioScriptingHooks();
    if (hooks.getScriptFilter)
    {
        dynamic_array<Object*> scripts;
        Object::CollectObjectsOfClass(ClassID_MonoBehaviour, &scripts, false);
        for (Object* script : scripts)
            if (AudioCustomFilter* filter = hooks.getScriptFilter(*script, false))
                if (DSP* unit = filter->GetFilterUnit())
                    unit->setBypass(!static_cast<Behaviour*>(script)->GetEnabled());
    }
    dynamic_array<Object*> sources;
    Object::CollectObjectsOfClass(ClassID_AudioSource, &sources, false);
    for (Object* source : sources)
        static_cast<AudioSource*>(source)->AwakeAfterLoad(0);
    for (AudioListener* listener : m_Listeners.Snapshot())
        listener->ApplyListenerFilters();
    for (AudioReverbZone* zone : m_ReverbZones.Snapshot())
        zone->JoinUpdateLists();
}

// Scheduled sources are handled first, so one that starts now is already in the playing list for
// this frame's update. The kit's update comes after the objects have passed on their state, and
// the mix is recorded after that. The loops walk snapshots because an update may move its object
// between lists.
void AudioManager::Update()
{
    if (!m_System)
        return;
    ProcessScheduledSources();
    for (AudioListener* listener : m_Listeners.Snapshot())
        listener->Update();
    for (AudioSource* source : m_PlayingSources.Snapshot())
        source->Update();
    for (AudioReverbZone* zone : m_ReverbZones.Snapshot())
        zone->Update();
    m_System->update();
    RecordAudioMix(*this);
}

// The fixed step reaches listeners and playing sources only; zones and the kit itself advance in
// Update.
void AudioManager::FixedUpdate()
{
    if (!m_System)
        return;
    for (AudioListener* listener : m_Listeners.Snapshot())
        listener->FixedUpdate();
    for (AudioSource* source : m_PlayingSources.Snapshot())
        source->FixedUpdate();
}

// PushBack moves a node that is already linked, so scheduling a source again replaces its time and
// puts it last instead of queuing it twice. The scheduled node is separate from the one used for
// playing and paused, so a source can wait here while it is in one of those lists.
void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    source->m_ScheduledTime = time;
    m_ScheduledSources.PushBack(source->GetScheduledNode());
}

// Both lists link the same node, so a source is in at most one of them and adding it to one takes
// it out of the other.
void AudioManager::AddPlayingSource(AudioSource* source, bool paused)
{
    (paused ? m_PausedSources : m_PlayingSources).PushBack(source->GetNode());
}

bool AudioManager::IsInPausedList(AudioSource* source) const
{
    return m_PausedSources.Holds(source->GetNode());
}

// Unlinks both nodes, so a start still waiting is cancelled as well. A node in no list is left as
// it is.
void AudioManager::RemoveSource(AudioSource* source)
{
    source->GetNode().RemoveFromList();
    source->GetScheduledNode().RemoveFromList();
}

void AudioManager::AddReverbZone(AudioReverbZone* zone)
{
    m_ReverbZones.PushBack(zone->GetNode());
}

void AudioManager::AddListener(AudioListener* listener)
{
    m_Listeners.PushBack(listener->GetNode());
}

void AudioManager::RemoveListener(AudioListener* listener)
{
    listener->GetNode().RemoveFromList();
}

void AudioManager::RemoveReverbZone(AudioReverbZone* zone)
{
    zone->GetNode().RemoveFromList();
}

// Works in two passes: the first sets the start delays, the second sets the pause state and files
// the sources. No channel is thus unpaused here before its delay is in place, and relative starts
// in one batch count from the same clock reading.
void AudioManager::ProcessScheduledSources()
{
    const uint64_t now = GetDSPClock();
    const double rate = double(GetSoftwareSampleRate());
    for (AudioSource* source : m_ScheduledSources.Snapshot())
    {
        const double t = source->m_ScheduledTime;
        if (t == 0.0)
            continue;
        // At 48000 samples a second, -0.5 gives now + 24000. A time of 2.0 gives 96000 plus the
        // ticks spent paused, because the kit's clock runs on through pauses while script time
        // does not.
        const uint64_t start =
            t < 0.0 ? uint64_t(-t * rate) + now : uint64_t(t * rate) + m_AccumulatedPauseTicks;
        source->GetChannel().setDelay(kDelayDSPClockStart, start);
        // The mark lets SetPause find starts still pending on the clock and shift them on resume.
        source->MarkStartDelay();
    }
    for (AudioSource* source : m_ScheduledSources.Snapshot())
    {
        // A source paused by itself stays paused. The manager's pause also holds it back, unless
        // the source ignores the listener's pause.
        const bool paused = source->IsPausedMark() || (m_IsPaused && !source->GetIgnoreListenerPause());
        source->GetChannel().setPaused(paused);
        AddPlayingSource(source, paused);
        source->GetScheduledNode().RemoveFromList();
    }
}

// Returns the kit's clock as it stands, with no pause time taken off; callers account for it
// through m_AccumulatedPauseTicks. Without a system it gives 0.
uint64_t AudioManager::GetDSPClock() const
{
    uint64_t clock = 0;
    if (m_System)
        m_System->getDSPClock(&clock);
    return clock;
}

int AudioManager::GetSoftwareSampleRate() const
{
    int rate = 0;
    if (m_System)
        m_System->getSoftwareFormat(&rate, nullptr, nullptr);
    return rate;
}

// Repeating the current state does nothing, which keeps a second pause from moving
// m_PauseStartTicks and a second resume from adding the same span again.
void AudioManager::SetPause(bool pause)
{
    if (m_IsPaused == pause)
        return;
    m_IsPaused = pause;
    const uint64_t now = GetDSPClock();
    if (pause)
    {
        m_PauseStartTicks = now;
        for (AudioSource* source : m_PlayingSources.Snapshot())
        {
            // A source whose main channel is not playing stays in the playing list; only its
            // one-shots are paused.
            if (source->IsPlaying())
            {
                source->Pause();
                m_PausedSources.PushBack(source->GetNode());
            }
            source->PauseOneShots();
        }
        return;
    }
    // Paused at tick 48000 and resumed at 144000, the pause adds 96000 ticks. A start pending at
    // 150000 then moves to 246000, still 102000 ticks after the pause began plus the pause itself.
    const uint64_t pausedFor = now - m_PauseStartTicks;
    m_AccumulatedPauseTicks += pausedFor;
    for (AudioSource* source : m_PausedSources.Snapshot())
    {
        source->Play(0.0);
        // A pending start on the DSP clock stays the same distance ahead of the resumed clock.
        uint64_t start = 0;
        if (source->HasStartDelay() && source->GetChannel().getDelay(kDelayDSPClockStart, &start) == kOk)
            source->GetChannel().setDelay(kDelayDSPClockStart, start + pausedFor);
    }
    for (AudioSource* source : m_PlayingSources.Snapshot())
        source->SetOneShotsPaused(false);
}

// Creates a sound from a file path, or from memory or user callbacks, depending on the mode flags.
// On failure it returns null and stores the kit's error without logging it. `info` is the caller's
// and may come back with another suggested type.
Sound* AudioManager::CreateKitSound(const char* name, uint32_t mode, CreateSoundInfo& info, bool useHardware)
{
    if (!m_System)
        return nullptr;
    if (!(mode & (kModeOpenMemory | kModeOpenUser | kModeOpenMemoryPoint | kModeUnicode)) && name)
    {
        // A path: the kit takes it as UTF-16 from here.
        std::u16string wide;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p;)
        {
            // Decodes one UTF-8 character: the lead byte tells how many bytes follow and the mask
            // keeps its payload bits. For E2 82 AC, extra is 2 and c goes from 0x2 to 0x82 to
            // 0x20AC.
            uint32_t c = *p++;
            int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
            c &= extra ? (0x3f >> extra) : 0x7f;
            // Stops at the first byte that is not a continuation byte, the terminating zero
            // included, so a cut-off sequence cannot run past the end of the name.
            for (; extra && (*p & 0xc0) == 0x80; --extra)
                c = (c << 6) | (*p++ & 0x3f);
            // Characters beyond 16 bits need a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // giving 0xD83D and 0xDE00.
            if (c >= 0x10000)
            {
                wide += char16_t(0xd800 + ((c - 0x10000) >> 10));
                wide += char16_t(0xdc00 + ((c - 0x10000) & 0x3ff));
            }
            else
                wide += char16_t(c);
        }
        Sound* sound = nullptr;
        Result result = m_System->createSound(reinterpret_cast<const char*>(wide.c_str()),
                                              mode | kModeUnicode, &info, &sound);
        // A format error gets one more try as MPEG, unless MPEG was already the suggested type and
        // the same call would just be repeated.
        if (result == kErrFormat && info.suggestedSoundType != kTypeMPEG)
        {
            info.suggestedSoundType = kTypeMPEG;
            result = m_System->createSound(reinterpret_cast<const char*>(wide.c_str()), mode | kModeUnicode,
                                           &info, &sound);
        }
        if (result != kOk)
        {
            m_LastError = result;
            m_LastErrorString = KitErrorString(result);
            return nullptr;
        }
        sound->setMode(kModeLoopOff);
        return sound;
    }
    // MPEG streams that are not opened by path try the hardware type first. If the kit rejects the
    // format, the retry below sets the type back to MPEG.
    if ((mode & kModeCreateStream) && info.suggestedSoundType == kTypeMPEG)
        info.suggestedSoundType = kTypeHardware;
    if (mode & kModeCreateStream)
        info.audioQueuePolicy = useHardware ? 0 : 1;
    Sound* sound = nullptr;
    Result result = m_System->createSound(name, mode, &info, &sound);
    if (result == kErrFormat)
    {
        info.suggestedSoundType = kTypeMPEG;
        result = m_System->createSound(name, mode, &info, &sound);
    }
    if (result != kOk)
    {
        m_LastError = result;
        m_LastErrorString = KitErrorString(result);
        return nullptr;
    }
    sound->setMode(kModeLoopOff);
    return sound;
}

// A sound started while the manager is paused begins paused, whatever the caller asked for. A
// missing system, a null sound or a kit failure gives a default Channel, and only the kit failure
// updates the last error.
Channel AudioManager::PlayKitSound(Sound* sound, bool paused)
{
    Channel channel;
    if (!m_System || !sound)
        return channel;
    const Result result = m_System->playSound(sound, paused || m_IsPaused, &channel);
    if (result != kOk)
    {
        m_LastError = result;
        m_LastErrorString = KitErrorString(result);
        return Channel();
    }
    return channel;
}

namespace
{
void RegisterAudioManagerClass()
{
    RegisterObjectClass<AudioManager>();
    RegisterObjectTransfers<AudioManager>();
}
} // namespace

// Hands over the class registration as a callback, together with the audio module's start and
// cleanup functions, rather than running any of them here.
void RegisterClass_AudioManager()
{
    RegisterClassCallbacks(ClassID_AudioManager, &RegisterAudioManagerClass, &InitializeAudioModule, nullptr,
                           &CleanupAudioModule);
}
