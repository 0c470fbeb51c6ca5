#pragma once
// The kit's own objects behind the handles of AudioKit.h, shared by its mixer, decoders,
// effects and outputs.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Audio/AudioKit.h"

namespace Platform
{
namespace AudioKit
{
void* KitAlloc(size_t size, unsigned int type);
void KitFree(void* ptr, unsigned int type);

template <class T, class... A> T* KitNew(unsigned int type, A&&... args)
{
    void* memory = KitAlloc(sizeof(T), type);
    return memory ? new (memory) T(std::forward<A>(args)...) : nullptr;
}
template <class T> void KitDelete(T* object, unsigned int type)
{
    if (object)
    {
        object->~T();
        KitFree(object, type);
    }
}

// A plain growable array of trivially copyable values in the kit's memory.
template <class T> class KitBuffer
{
  public:
    explicit KitBuffer(unsigned int type = kMemoryObjects) : m_Type(type) {}
    KitBuffer(const KitBuffer&) = delete;
    KitBuffer& operator=(const KitBuffer&) = delete;
    ~KitBuffer() { KitFree(m_Data, m_Type); }
    // Contents past the old size are zero. False when the memory cannot be had.
    bool Resize(size_t count)
    {
        if (count > m_Capacity)
        {
            if (count > (size_t(1) << 31) / sizeof(T))
                return false;
            // Growth by half again keeps appending in pieces linear.
            if (!Grow(std::min(std::max(count, m_Capacity + m_Capacity / 2), (size_t(1) << 31) / sizeof(T))))
                return false;
        }
        if (count > m_Size)
            std::memset(m_Data + m_Size, 0, (count - m_Size) * sizeof(T));
        m_Size = count;
        return true;
    }
    // Storage for exactly `count` values, when that is more than there is; the size is kept.
    bool Reserve(size_t count)
    {
        if (count <= m_Capacity)
            return true;
        return count <= (size_t(1) << 31) / sizeof(T) && Grow(count);
    }
    T* Data() { return m_Data; }
    const T* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }
    size_t Capacity() const { return m_Capacity; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }

  private:
    bool Grow(size_t capacity)
    {
        T* grown = static_cast<T*>(KitAlloc(unsigned(capacity * sizeof(T)), m_Type));
        if (!grown)
            return false;
        if (m_Size)
            std::memcpy(grown, m_Data, m_Size * sizeof(T));
        KitFree(m_Data, m_Type);
        m_Data = grown;
        m_Capacity = capacity;
        return true;
    }

    unsigned int m_Type;
    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

// Where encoded bytes come from: memory, a region of a file, or the user's file callbacks.
class ByteSource
{
  public:
    virtual ~ByteSource() = default;
    // Bytes read (0 at the end or on failure).
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t Tell() const = 0;
    virtual uint64_t Size() const = 0;
};
ByteSource* CreateMemorySource(const uint8_t* bytes, size_t size);
// A region of a file; length 0 means to its end. Null when it cannot be opened.
ByteSource* CreateFileSource(const char* path, uint64_t offset, uint64_t length, Result* error);
ByteSource* CreateUserFileSource(const CreateSoundInfo& info, const char* name, Result* error);
void DestroySource(ByteSource* source);

// Decodes a format to interleaved floats.
class Decoder
{
  public:
    virtual ~Decoder() = default;
    virtual size_t Read(float* out, size_t frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
    int channels = 0;
    int rate = 0;
    uint64_t frames = 0; // 0 when unknown
    SoundType type = kTypeUnknown;
    SoundFormat format = kFormatPCM16; // the format a decoded sample keeps
};
// Takes the source (destroyed with the decoder, or at once on failure).
Decoder* OpenDecoder(ByteSource* source, SoundType suggested, Result* error);
// A user sound's PCM read through its callbacks, as floats.
Decoder* CreateUserPCMDecoder(Sound* sound, const CreateSoundInfo& info);
void DestroyDecoder(Decoder* decoder);

struct SystemImpl;
struct GroupImpl;

struct SoundImpl : Sound
{
    SystemImpl* system = nullptr;
    uint32_t mode = 0;
    SoundType type = kTypeUnknown;
    SoundFormat format = kFormatPCM16;
    int channels = 1;
    int bits = 16;
    float frequency = 44100.0f;
    uint64_t frames = 0;
    void* userData = nullptr;
    // Decoded samples (not a stream, not compressed): frames x channels in `format`.
    KitBuffer<uint8_t> data{kMemorySample};
    // Encoded bytes kept for compressed samples and streams from memory.
    KitBuffer<uint8_t> encoded{kMemorySample};
    std::string path;
    uint64_t fileOffset = 0, fileLength = 0;
    CreateSoundInfo info{};
    // A stream's one decoder; compressed samples open one per channel.
    Decoder* stream = nullptr;
    bool locked = false;
    bool IsDecodedSample() const { return !(mode & (kModeCreateStream | kModeCreateCompressedSample)); }
    // A decoder over the sound's bytes, for a channel.
    Decoder* OpenChannelDecoder(Result* error);
};

struct DSPImpl : DSP
{
    SystemImpl* system = nullptr;
    int type = 0; // 0: user callback
    DSPDescription description{};
    DSPState state{};
    float parameters[16] = {};
    bool active = false;
    bool bypass = false;
    GroupImpl* group = nullptr;
    int playingSlot = -1;
    void* effect = nullptr; // the built-in effect's state
    KitBuffer<float> scratch{kMemoryDSP};
    // Processes `frames` stereo frames in place.
    void Process(float* buffer, unsigned int frames, int channels);
};

struct GroupImpl : ChannelGroup
{
    SystemImpl* system = nullptr;
    std::string name;
    float volume = 1.0f;
    GroupImpl* parent = nullptr;
    std::vector<GroupImpl*> children;
    std::vector<DSPImpl*> chain;
    KitBuffer<float> buffer{kMemoryDSP};
};

struct ReverbImpl : Reverb
{
    SystemImpl* system = nullptr;
    Vector position{};
    float minDistance = 1.0f, maxDistance = 10000.0f;
    ReverbProperties properties{};
    bool active = true;
};

struct ChannelSlot
{
    uint32_t generation = 1;
    bool active = false;
    SoundImpl* sound = nullptr;
    DSPImpl* signal = nullptr;
    Decoder* decoder = nullptr; // owned for compressed samples; the sound's for streams
    bool ownsDecoder = false;
    double position = 0.0; // in source frames
    // A stream's decoded chunk, and the two frames around the position (left and right).
    float* chunk = nullptr;
    size_t chunkFrames = 0, chunkCursor = 0;
    float window[2][2] = {};
    uint64_t decodedIndex = 0; // source frame of window[1]
    bool decodedEnd = false;
    float frequency = 44100.0f, volume = 1.0f, pan = 0.0f;
    bool mute = false, paused = false;
    uint32_t mode = 0;
    int priority = 128;
    GroupImpl* group = nullptr;
    Vector position3D{}, velocity{}, coneOrientation{0, 0, 1};
    float minDistance = 1.0f, maxDistance = 10000.0f;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    float spread = 0.0f, panLevel = 1.0f, dopplerLevel = 1.0f;
    uint64_t delayStart = 0, delayEnd = 0;
    ReverbChannelProperties reverb{};
    void* userData = nullptr;
};

struct SystemImpl : System
{
    std::recursive_mutex lock;
    bool initialised = false;
    OutputType output = kOutputAutoDetect;
    OutputType activeOutput = kOutputNoSound;
    int driver = 0;
    int sampleRate = 48000;
    int speakerMode = 2;
    unsigned int bufferLength = 1024;
    int numBuffers = 4;
    uint64_t dspClock = 0;
    std::vector<ChannelSlot> slots;
    std::vector<SoundImpl*> sounds;
    std::vector<DSPImpl*> dsps;
    std::vector<GroupImpl*> groups;
    std::vector<ReverbImpl*> reverbs;
    GroupImpl* master = nullptr;
    SystemCallback systemCallback = nullptr;
    RolloffCallback rolloffCallback = nullptr;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    Vector listenerPosition{}, listenerVelocity{}, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};
    unsigned int streamBufferSize = 16384;
    // Output state.
    uint32_t sdlDevice = 0;
    bool sdlStarted = false;
    // SDL2's dummy driver has no device: its callback thread would sleep out each buffer's period
    // and could only be joined once that ran out. The kit paces that mix itself instead, on a
    // thread that waits on this condition between buffers, so that stopping wakes it at once.
    std::thread pacedMixer;
    std::condition_variable_any pacedMixerWake;
    bool pacedMixerStop = false;
    uint64_t noSoundLastTicks = 0;
    // The mix's scratch and the ambient reverb.
    KitBuffer<float> mix{kMemoryDSP};
    KitBuffer<float> channelScratch{kMemoryDSP};
    KitBuffer<float> reverbBus{kMemoryDSP};
    DSPImpl* ambientReverb = nullptr;

    int OutputChannels() const { return speakerMode == 1 ? 1 : 2; }
    ChannelSlot* Slot(uint32_t id);
    Channel MakeChannel(int index)
    {
        return Channel(this, (slots[index].generation << 12) | uint32_t(index));
    }
    void FreeSlot(ChannelSlot& slot);
    int AllocateSlot(int priority);
    // Mixes `frames` frames into `out` (output channels interleaved); the caller holds the lock.
    void Mix(float* out, unsigned int frames);
    void RunPacedMixer();
    void MixChannel(int index, unsigned int frames);
    void ReleaseAll();
    bool StartOutput();
    void StopOutput();
};

Result CreateEffect(DSPImpl* dsp, int sampleRate);
void DestroyEffect(DSPImpl* dsp);
void ProcessEffect(DSPImpl* dsp, float* buffer, unsigned int frames, int channels);
// Room properties on the built-in reverb (the ambient one, or a reverb unit).
void SetReverbEffectProperties(DSPImpl* dsp, const ReverbProperties& properties);
} // namespace AudioKit
} // namespace Platform
