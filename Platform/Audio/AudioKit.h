#pragma once
// The audio kit the engine's audio components talk to: a system object that owns a software
// float mixer and its output, sounds (decoded samples, compressed samples decoded while they
// play, streams, and sounds whose PCM a user callback produces), channels that play them,
// channel groups that sum channels and other groups, effect units (built-in effects and units
// whose samples a user callback processes) on groups or played as a channel's signal, 3D
// panning and distance attenuation around one listener with a user rolloff callback, starts and
// ends on the mixer's sample clock, and 3D reverbs.
//
// Decoding: WAV and AIFF through libsndfile, Ogg Vorbis through libvorbisfile, MPEG audio
// through libmpg123, tracker modules through libopenmpt. Output: SDL2's audio device (its dummy
// driver when headless), "no sound" (the mix is made and dropped as the wall clock runs), and a
// manual output that mixes only when asked, into the caller's buffer, for tests and recording.
//
// Every operation answers a result code, 0 for success; `KitErrorString` turns a code into text.
// Channels are handles: a channel that has finished answers kErrInvalidHandle. All state is
// guarded by the system's lock; the mixer holds it while it mixes a block, so callbacks (the
// rolloff callback, unit read callbacks, user PCM reads) run under it, on the mixer's thread,
// and a caller that stops a channel or releases a unit waits for the block in progress.
// Never includes Runtime/.
#include <cstddef>
#include <cstdint>

namespace Platform
{
namespace AudioKit
{
// The most a sound decoded whole on load may take: what its header declares (frames times
// channels times bytes per sample) is checked against it before anything is decoded, and a
// longer sound is refused with kErrMemory (it can still be played compressed or streamed).
constexpr uint64_t kMaxDecodedSampleBytes = uint64_t(64) << 20;

using Result = int;
enum : Result
{
    kOk = 0,
    kErrBadCommand = 1,
    kErrChannelAlloc = 2,
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrInitialization = 32,
    kErrInitialized = 33,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 54,
    kErrOutputInit = 60,
    kErrUnsupported = 77,
};
// Text for codes 0 to 95; "Unknown error." for any other.
const char* KitErrorString(Result code);

// Sound and channel mode bits.
enum : uint32_t
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,
    kModeAccurateTime = 0x4000,
    kModeMpegSearch = 0x8000,
    kModeUnicode = 0x1000000,
    kModeIgnoreTags = 0x2000000,
    kMode3DCustomRolloff = 0x4000000,
    kModeOpenMemoryPoint = 0x10000000,
};

enum SoundType
{
    kTypeUnknown = 0,
    kTypeAIFF = 2,
    kTypeIT = 10,
    kTypeMOD = 12,
    kTypeMPEG = 13,
    kTypeOggVorbis = 14,
    kTypeRaw = 16,
    kTypeS3M = 17,
    kTypeWAV = 20,
    kTypeXM = 21,
    kTypeXMA = 22,
    kTypeHardware = 24,
};

enum SoundFormat
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};

enum OutputType
{
    kOutputAutoDetect = 0, // SDL2's device when its audio starts, else no sound
    kOutputNoSound = 2,
    kOutputManual = 3, // mixes only in System::MixManual
    kOutputSDL = 4,
};

enum TimeUnit
{
    kTimeMs = 1,
    kTimePCM = 2,
    kTimePCMBytes = 4,
};

enum DelayType
{
    kDelayDSPClockStart = 1,
    kDelayDSPClockEnd = 2,
};

enum SystemCallbackType
{
    kCallbackDeviceListChanged = 1,
};

// Built-in effect types for System::CreateDSPByType (parameters listed at each).
enum DSPType
{
    kDSPLowPass = 3,    // 0 cutoff Hz, 1 resonance Q
    kDSPHighPass = 5,   // 0 cutoff Hz, 1 resonance Q
    kDSPEcho = 6,       // 0 delay ms, 1 decay ratio, 2 (unused), 3 dry mix, 4 wet mix
    kDSPDistortion = 8, // 0 level 0..1
    kDSPChorus = 12,    // 0 dry, 1..3 wet taps, 4 delay ms, 5 rate Hz, 6 depth
    kDSPReverb = 17,    // 0 dry mB, 1 room mB, 2 room HF mB, 3 decay s, 4 decay HF ratio, 5 reflections
                        // mB, 6 reflections delay s, 7 reverb mB, 8 reverb delay s, 9 diffusion %,
                        // 10 density %, 11 HF reference, 12 room LF mB, 13 LF reference
};

struct Vector
{
    float x, y, z;
};

// 80 bytes: room properties of a 3D reverb or of the system's ambient reverb.
struct ReverbProperties
{
    int instance;
    int environment; // -1: properties as given
    float environmentDiffusion;
    int room, roomHF, roomLF;
    float decayTime, decayHFRatio, decayLFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay, modulationTime, modulationDepth, hfReference, lfReference, diffusion, density;
    unsigned int flags;
};

// A channel's send to the reverb: room -10000 sends nothing.
struct ReverbChannelProperties
{
    int direct;
    int room;
    unsigned int flags;
    void* connectionPoint;
};

class System;
class Sound;
class ChannelGroup;
class DSP;
class Reverb;

// A handle to a playing voice; copied freely, 0 is no channel.
class Channel
{
  public:
    Channel() = default;
    bool IsNull() const { return m_System == nullptr; }
    bool operator==(const Channel& other) const { return m_System == other.m_System && m_Id == other.m_Id; }
    bool operator!=(const Channel& other) const { return !(*this == other); }

    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setFrequency(float hz);
    Result getFrequency(float* hz);
    Result setPan(float pan);
    Result setDelay(DelayType type, uint64_t dspClock);
    Result getDelay(DelayType type, uint64_t* dspClock);
    Result setMute(bool mute);
    Result setPriority(int priority);
    Result setPosition(uint32_t position, TimeUnit unit);
    Result getPosition(uint32_t* position, TimeUnit unit);
    Result setReverbProperties(const ReverbChannelProperties& properties);
    Result setChannelGroup(ChannelGroup* group);
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DConeOrientation(const Vector& orientation);
    Result set3DSpread(float degrees);
    Result set3DPanLevel(float level);
    Result set3DDopplerLevel(float level);
    Result isPlaying(bool* playing);
    Result getCurrentSound(Sound** sound);
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode);
    Result setUserData(void* data);
    Result getUserData(void** data);

  private:
    friend class System;
    friend struct SystemImpl;
    Channel(System* system, uint32_t id) : m_System(system), m_Id(id) {}
    System* m_System = nullptr;
    uint32_t m_Id = 0;
};

// Callbacks. They may be called on the mixer's thread, under the system's lock.
using SystemCallback = Result (*)(System* system, SystemCallbackType type, void* data1, void* data2);
// Gain 0..1 of a channel at a distance from the listener.
using RolloffCallback = float (*)(Channel channel, float distance);
using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                    void** userData);
using FileCloseCallback = Result (*)(void* handle, void* userData);
using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned int size, unsigned int* read,
                                    void* userData);
using FileSeekCallback = Result (*)(void* handle, unsigned int position, void* userData);
using PCMReadCallback = Result (*)(Sound* sound, void* data, unsigned int bytes);
using PCMSetPositionCallback = Result (*)(Sound* sound, int subsound, unsigned int position, TimeUnit unit);
struct DSPState
{
    DSP* instance;
    void* plugindata;
};
// Processes `length` frames of `inChannels` interleaved floats into `outChannels` of output.
using DSPReadCallback = Result (*)(DSPState* state, float* in, float* out, unsigned int length,
                                   int inChannels, int outChannels);

struct DSPDescription
{
    char name[32];
    int channels; // 0: any
    DSPReadCallback read;
    void* userData;
};

// The extended create record of createSound; zero it, set `size`, fill what applies.
struct CreateSoundInfo
{
    int size;            // sizeof(CreateSoundInfo)
    unsigned int length; // bytes of memory data, or of a user sound's PCM, or of a file region
    unsigned int fileOffset;
    int numChannels;
    int defaultFrequency;
    SoundFormat format;
    unsigned int decodeBufferSize;
    SoundType suggestedSoundType;
    PCMReadCallback pcmReadCallback;
    PCMSetPositionCallback pcmSetPositionCallback;
    FileOpenCallback userOpen;
    FileCloseCallback userClose;
    FileReadCallback userRead;
    FileSeekCallback userSeek;
    void* userData;
    int audioQueuePolicy; // the platform hardware decoder; never available here
};

// Memory hooks: `type`'s low 16 bits say what the memory is for (1 objects, 2 stream buffers,
// 3 decode buffers, 4 sample data, 5 effect buffers, 6 channels, 7 reverb, 8 user data).
using MemoryAllocCallback = void* (*)(unsigned int size, unsigned int type, const char* source);
using MemoryReallocCallback = void* (*)(void* ptr, unsigned int size, unsigned int type, const char* source);
using MemoryFreeCallback = void (*)(void* ptr, unsigned int type, const char* source);
enum : unsigned int
{
    kMemoryObjects = 1,
    kMemoryStream = 2,
    kMemoryDecode = 3,
    kMemorySample = 4,
    kMemoryDSP = 5,
    kMemoryChannels = 6,
    kMemoryReverb = 7,
    kMemoryUser = 8,
    kMemoryAll = 0xffffffff,
};
// Installs the hooks (null restores the C library's). Only while no system exists.
Result Memory_Initialize(void* pool, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, unsigned int typeFlags);
Result System_Create(System** system);
Result Debug_SetLevel(int level);
// The output a system created afterwards starts with (kOutputAutoDetect unless set): the one
// place where the process chooses how it makes sound.
void SetDefaultOutput(OutputType output);
OutputType GetDefaultOutput();

class Sound
{
  public:
    Result release();
    // Up to two parts (wrap-around) of the decoded bytes from `offset`; only for samples.
    Result lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                unsigned int* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result getLength(unsigned int* length, TimeUnit unit);
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode);
    Result getUserData(void** data);
    Result setUserData(void* data);

  protected:
    Sound() = default;
    ~Sound() = default;
};

class ChannelGroup
{
  public:
    Result release();
    Result setVolume(float volume);
    Result getVolume(float* volume);
    // Moves `group` under this one.
    Result addGroup(ChannelGroup* group);
    // Appends a unit to the group's chain (a unit belongs to one chain at a time).
    Result addDSP(DSP* dsp);

  protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSP
{
  public:
    Result release();
    // Detaches the unit from its group's chain or from the channel it plays in.
    Result remove();
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value);
    Result getUserData(void** data);

  protected:
    DSP() = default;
    ~DSP() = default;
};

class Reverb
{
  public:
    Result release();
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result setProperties(const ReverbProperties& properties);
    Result getProperties(ReverbProperties* properties);
    Result setActive(bool active);

  protected:
    Reverb() = default;
    ~Reverb() = default;
};

class System
{
  public:
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    Result getNumDrivers(int* count);
    Result getDriver(int* driver);
    Result setDriver(int driver);
    // caps: bit 0 hardware mixing (never); speakerMode: 2 stereo.
    Result getDriverCaps(int driver, unsigned int* caps, int* minFrequency, int* maxFrequency,
                         int* speakerMode);
    // 1 mono, 2 stereo and up; the mix is stereo whatever mode is set, except mono.
    Result setSpeakerMode(int mode);
    Result getSpeakerMode(int* mode);
    Result setDSPBufferSize(unsigned int length, int numBuffers);
    Result getDSPBufferSize(unsigned int* length, int* numBuffers);
    Result getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels);
    Result setSoftwareFormat(int sampleRate);
    // `extraDriverData` is the platform's session record; a desktop output shares the device
    // with every other program whatever it says, so it is accepted and not read.
    Result init(int maxChannels, unsigned int flags, void* extraDriverData);
    Result close();
    Result release();
    Result update();
    Result setStreamBufferSize(unsigned int size, TimeUnit unit);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    // `name` is a path (UTF-16 with kModeUnicode), the bytes with kModeOpenMemory, ignored with
    // kModeOpenUser.
    Result createSound(const char* name, uint32_t mode, CreateSoundInfo* info, Sound** sound);
    Result createDSP(const DSPDescription& description, DSP** dsp);
    Result createDSPByType(int type, DSP** dsp);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result createReverb(Reverb** reverb);
    Result getMasterChannelGroup(ChannelGroup** group);
    // Plays on any free channel (the lowest-priority voice is taken when none is free).
    Result playSound(Sound* sound, bool paused, Channel* channel);
    // Plays a unit as a channel's signal.
    Result playDSP(DSP* dsp, bool paused, Channel* channel);
    Result getDSPClock(uint64_t* clock);
    Result getChannelsPlaying(int* count);

    // The manual output: mixes `frames` frames of the output channels into `out` (interleaved).
    Result MixManual(float* out, unsigned int frames);

  protected:
    System() = default;
    ~System() = default;
};
} // namespace AudioKit
} // namespace Platform
