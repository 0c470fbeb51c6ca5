// The kit's system, sounds, channels, groups, units and reverbs, and the mixer.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Platform/Audio/AudioKitInternal.h"

namespace Platform
{
namespace AudioKit
{
// Runs a playback system whose calls share one recursive lock with whichever thread does the
// mixing. Sounds are decoded whole, streamed through one decoder or reopened per channel; playing
// a sound or a unit binds it to a numbered slot, and channel calls find that slot again through an
// id checked against its generation. Mix walks the slots, adds their resampled frames into group
// buffers and a reverb bus, folds the groups into the master and then advances the clock. init has
// to come before objects are created, and close ends playback and frees them.
int CountDrivers(OutputType output);

namespace
{
// posix_memalign may hand back null for a size of zero, so a zero size asks for one byte and a
// null answer means failure alone.
void* DefaultAlloc(unsigned int size, unsigned int, const char*)
{
    void* memory = nullptr;
    return posix_memalign(&memory, 16, size ? size : 1) == 0 ? memory : nullptr;
}
void* DefaultRealloc(void* ptr, unsigned int size, unsigned int, const char*)
{
    return realloc(ptr, size);
}
void DefaultFree(void* ptr, unsigned int, const char*)
{
    free(ptr);
}

// The callbacks in force. They are atomic because the mixing thread frees memory too, when a
// channel ends in the middle of a mix. Memory_Initialize changes the three together.
std::atomic<MemoryAllocCallback> g_Alloc{DefaultAlloc};
std::atomic<MemoryReallocCallback> g_Realloc{DefaultRealloc};
std::atomic<MemoryFreeCallback> g_Free{DefaultFree};
// Counts systems from System_Create to the end of release. While it is above zero
// Memory_Initialize refuses to swap the callbacks, so a system's memory goes back through the ones
// that gave it.
std::atomic<int> g_LiveSystems{0};
// Copied into a system when it is created; a later change leaves existing systems alone.
std::atomic<OutputType> g_DefaultOutput{kOutputAutoDetect};
// Frames decoded at a time, both when createSound unpacks a whole sample and when a channel
// refills its chunk. playSound allocates that chunk and NextStreamFrame fills it, so the two must
// use the same count.
constexpr size_t kStreamChunkFrames = 1024;
// Upper bound on the bytes one decoded sample may take; createSound answers kErrMemory beyond it.
constexpr uint64_t kMaxDecodedBytes = kMaxDecodedSampleBytes;

bool Finite(float v)
{
    return std::isfinite(v);
}
bool Finite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector Sub(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A length of 1e-6 or less gives the fallback instead of a division by nearly zero. MixChannel
// passes a zero fallback for directions, so a source at the listener's own spot has no side and
// stays in the centre.
Vector Normalized(const Vector& v, const Vector& fallback)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 1e-6f ? Vector{v.x / length, v.y / length, v.z / length} : fallback;
}

// The bits one stored sample takes. createSound derives the bytes per frame from this, so it has
// to agree with the strides in ReadSample and WriteSample: 24-bit stereo gives 24 / 8 * 2 = 6
// bytes a frame.
int BitsOf(SoundFormat format)
{
    switch (format)
    {
    case kFormatPCM8:
        return 8;
    case kFormatPCM24:
        return 24;
    case kFormatPCM32:
    case kFormatPCMFloat:
        return 32;
    default:
        return 16;
    }
}

// Reads one sample scaled to about -1 to 1; float data passes unchanged. `index` counts samples,
// not frames or bytes. The format is a template argument, so it is settled outside the mixing
// loops. Wider samples are copied out with memcpy, which puts no demand on the alignment of the
// data.
template <SoundFormat F> float ReadSample(const uint8_t* data, size_t index)
{
    if constexpr (F == kFormatPCM8)
        return float(int8_t(data[index])) * (1.0f / 128.0f);
    else if constexpr (F == kFormatPCM16)
    {
        int16_t v;
        std::memcpy(&v, data + index * 2, 2);
        return float(v) * (1.0f / 32768.0f);
    }
    else if constexpr (F == kFormatPCM24)
    {
        const uint8_t* p = data + index * 3;
        // The three little-endian bytes fill the top of the word, and the arithmetic shift back by
        // 8 carries the sign down: 00 00 80 becomes 0x80000000, then -8388608, which scales to -1.
        const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) * (1.0f / 8388608.0f);
    }
    else if constexpr (F == kFormatPCM32)
    {
        int32_t v;
        std::memcpy(&v, data + index * 4, 4);
        // A float has 24 significant bits, fewer than the sample. Scaling in double means the
        // value is rounded once, at the last conversion.
        return float(double(v) * (1.0 / 2147483648.0));
    }
    else
    {
        float v;
        std::memcpy(&v, data + index * 4, 4);
        return v;
    }
}

// The inverse of ReadSample, with the same scales. Positive full scale has no integer of its own:
// 1.0 * 32768 is clamped to 32767, while -1.0 reaches -32768 exactly.
void WriteSample(SoundFormat format, uint8_t* data, size_t index, float value)
{
    const double v = std::clamp(double(value), -1.0, 1.0);
    switch (format)
    {
    case kFormatPCM8:
        data[index] = uint8_t(int8_t(std::clamp(std::lround(v * 128.0), -128l, 127l)));
        break;
    case kFormatPCM16:
    {
        const int16_t s = int16_t(std::clamp(std::lround(v * 32768.0), -32768l, 32767l));
        std::memcpy(data + index * 2, &s, 2);
        break;
    }
    case kFormatPCM24:
    {
        const int32_t s = int32_t(std::clamp(std::lround(v * 8388608.0), -8388608l, 8388607l));
        data[index * 3] = uint8_t(s);
        data[index * 3 + 1] = uint8_t(s >> 8);
        data[index * 3 + 2] = uint8_t(s >> 16);
        break;
    }
    case kFormatPCM32:
    {
        // llround, because a full-scale input gives 2147483648, more than a 32-bit long can hold;
        // the clamp then brings it to INT32_MAX.
        const int32_t s =
            int32_t(std::clamp<long long>(std::llround(v * 2147483648.0), INT32_MIN, INT32_MAX));
        std::memcpy(data + index * 4, &s, 4);
        break;
    }
    default:
        // Float samples are stored as given, not as the clamped `v`, so peaks beyond 1 survive
        // decoding.
        std::memcpy(data + index * 4, &value, 4);
    }
}

// Balance: the centre plays at full level on both sides.
void Balance(float pan, float* left, float* right)
{
    // Moving off the centre lowers just the far side: pan 0.5 gives left 0.5 and right 1, pan -1
    // gives left 1 and right 0. Neither gain passes 1.
    pan = std::clamp(pan, -1.0f, 1.0f);
    *left = std::min(1.0f, 1.0f - pan);
    *right = std::min(1.0f, 1.0f + pan);
}

// Converts a path passed as UTF-16 under kModeUnicode. The text must end in a zero unit.
std::string Utf16ToUtf8(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
    {
        uint32_t c = *text;
        // A high surrogate followed by a low one is a single code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. Looking at text[1] stays inside the string, since at
        // worst it is the terminator. A surrogate without its partner falls through to the
        // three-byte form.
        if (c >= 0xd800 && c < 0xdc00 && text[1] >= 0xdc00 && text[1] < 0xe000)
        {
            c = 0x10000 + ((c - 0xd800) << 10) + (uint32_t(text[1]) - 0xdc00);
            ++text;
        }
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            // Eleven bits over two bytes: 0xE9 becomes C3 A9.
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
        else
        {
            // 0x1F600 from the pair above becomes F0 9F 98 80.
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Runs `f` on the channel's slot under the system's lock; a stale handle answers invalid handle.
template <class F> Result WithSlot(System* system, uint32_t id, F&& f)
{
    SystemImpl* sys = static_cast<SystemImpl*>(system);
    // A handle without a system is turned away before the lock is touched.
    if (!sys)
        return kErrInvalidHandle;
    // Held while `f` runs, so the channel cannot end or its slot be reused between the lookup and
    // the change. The lock is recursive, so `f` may call functions that take it again.
    std::lock_guard<std::recursive_mutex> hold(sys->lock);
    ChannelSlot* slot = sys->Slot(id);
    if (!slot)
        return kErrInvalidHandle;
    return f(*sys, *slot);
}
} // namespace

const char* KitErrorString(Result code)
{
    switch (code)
    {
    case kOk:
        return "No errors.";
    case kErrBadCommand:
        return "Tried to call a function on a data type that does not allow this type of functionality.";
    case kErrChannelAlloc:
        return "Error trying to allocate a channel.";
    case kErrFileBad:
        return "Error loading file.";
    case kErrFileCouldNotSeek:
        return "Couldn't perform seek operation.";
    case kErrFileEOF:
        return "End of file unexpectedly reached while trying to read essential data (truncated data?).";
    case kErrFileNotFound:
        return "File not found.";
    case kErrFormat:
        return "Unsupported file or audio format.";
    case kErrInitialization:
        return "The audio system has not been initialized yet.";
    case kErrInitialized:
        return "Cannot call this command after the audio system has been initialized.";
    case kErrInvalidHandle:
        return "An invalid object handle was used.";
    case kErrInvalidParam:
        return "An invalid parameter was passed to this function.";
    case kErrMemory:
        return "Not enough memory or resources.";
    case kErrNotReady:
        return "The data is not ready yet.";
    case kErrOutputInit:
        return "Error initializing output device.";
    case kErrUnsupported:
        return "The requested operation is not supported.";
    default:
        // Codes from 1 to 95 without a text of their own share one line. Zero is handled above;
        // negative or larger codes are unknown.
        return code > 0 && code <= 95 ? "The audio kit could not complete the operation." : "Unknown error.";
    }
}

// The callbacks take a 32-bit size, so a larger request fails here; cast down, 0x100000010 bytes
// would ask for 16. Callers give the same `type` again to KitFree.
void* KitAlloc(size_t size, unsigned int type)
{
    if (size > 0xffffffffu)
        return nullptr;
    return g_Alloc.load()(unsigned(size), type, "audio kit");
}

// Null stops here, so FreeSlot and KitBuffer can free what they may not have, and a user's
// callback is not handed null.
void KitFree(void* ptr, unsigned int type)
{
    if (ptr)
        g_Free.load()(ptr, type, "audio kit");
}

// The callbacks come as a set: three given installs them, none given restores the defaults, and a
// mixture is refused, because memory from one allocator would then be freed by another.
Result Memory_Initialize(void*, int, MemoryAllocCallback alloc, MemoryReallocCallback reallocate,
                         MemoryFreeCallback release, unsigned int)
{
    if (g_LiveSystems.load() != 0)
        return kErrInitialized;
    const bool reset = !alloc && !reallocate && !release;
    if (!reset && (!alloc || !reallocate || !release))
        return kErrInvalidParam;
    g_Alloc = reset ? DefaultAlloc : alloc;
    g_Realloc = reset ? DefaultRealloc : reallocate;
    g_Free = reset ? DefaultFree : release;
    return kOk;
}

Result Debug_SetLevel(int)
{
    return kOk;
}

void SetDefaultOutput(OutputType output)
{
    g_DefaultOutput = output;
}

OutputType GetDefaultOutput()
{
    return g_DefaultOutput;
}

// The system takes its output from the default in force now. It has no slots or mix buffers until
// init, and release is what frees it.
Result System_Create(System** system)
{
    if (!system)
        return kErrInvalidParam;
    SystemImpl* impl = KitNew<SystemImpl>(kMemoryObjects);
    if (!impl)
        return kErrMemory;
    impl->output = g_DefaultOutput;
    ++g_LiveSystems;
    *system = impl;
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// System

ChannelSlot* SystemImpl::Slot(uint32_t id)
{
    // An id is a 20-bit generation above a 12-bit index: 0x3005 is slot 5 at generation 3. The
    // whole id must match, so a handle kept after its channel ended fails once FreeSlot has moved
    // the generation on. The caller holds the lock, and the pointer is good only while it does.
    const uint32_t index = id & 0xfff;
    if (index >= slots.size())
        return nullptr;
    ChannelSlot& slot = slots[index];
    return slot.active && ((slot.generation << 12) | index) == id ? &slot : nullptr;
}

// Ends a channel and readies its slot for the next one. A decoder the channel opened is destroyed;
// a stream's decoder belongs to its sound and stays. A unit that was playing here is marked free
// to be used again.
void SystemImpl::FreeSlot(ChannelSlot& slot)
{
    KitFree(slot.chunk, kMemoryStream);
    if (slot.ownsDecoder)
        DestroyDecoder(slot.decoder);
    if (slot.signal)
        slot.signal->playingSlot = -1;
    // Twenty bits are kept, the room an id has above the index. Zero is skipped, so after 0xfffff
    // comes 1 and no id is ever 0, not even in slot 0.
    const uint32_t generation = (slot.generation + 1) & 0xfffff;
    // One assignment clears the pointers, delays, gains and stream state. It would also put the
    // generation back to 1 and revive old handles, so the new value is written after it.
    slot = ChannelSlot{};
    slot.generation = generation ? generation : 1;
}

// Larger priority numbers matter less. A free slot is taken at once; otherwise the channel with
// the largest number is stolen, the first one on a tie. With 100, 200 and 200 in use, slot 1 is
// freed.
int SystemImpl::AllocateSlot(int priority)
{
    int weakest = -1;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (!slots[i].active)
            return int(i);
        if (weakest < 0 || slots[i].priority > slots[size_t(weakest)].priority)
            weakest = int(i);
    }
    // A newcomer may displace an equal but not a more important channel: asking with 128 while the
    // slots hold 64 answers -1. An empty slot table, as before init, ends here too.
    if (weakest < 0 || slots[size_t(weakest)].priority < priority)
        return -1;
    FreeSlot(slots[size_t(weakest)]);
    return weakest;
}

Result System::setOutput(OutputType output)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (self->initialised)
        return kErrInitialized;
    if (output != kOutputAutoDetect && output != kOutputNoSound && output != kOutputManual &&
        output != kOutputSDL)
        return kErrInvalidParam;
    self->output = output;
    return kOk;
}

// Before init this is the requested output, which may still be auto-detect; afterwards it is the
// one StartOutput settled on.
Result System::getOutput(OutputType* output)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    *output = self->initialised ? self->activeOutput : self->output;
    return kOk;
}

// Counting SDL devices starts SDL's audio subsystem if it is not running yet, and the count is 0
// when that fails.
Result System::getNumDrivers(int* count)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!count)
        return kErrInvalidParam;
    *count = CountDrivers(self->output);
    return kOk;
}

Result System::getDriver(int* driver)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    *driver = self->driver;
    return kOk;
}

// The calling thread must not already hold the system's lock, as it does between Sound::lock and
// unlock. StopOutput gives the lock up once and waits for the mixer, which a second hold would
// still shut out.
Result System::setDriver(int driver)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    // Driver 0 is accepted even when the count is 0, so the default choice can be set where no
    // audio starts.
    if (driver < 0 || driver >= std::max(1, CountDrivers(self->output)))
        return kErrInvalidParam;
    if (!self->initialised)
    {
        self->driver = driver;
        return kOk;
    }
    // A running system moves to the new device.
    self->StopOutput();
    // StopOutput has ended the old device's mixing by now. Slots, positions and the clock are
    // untouched, so playback goes on from where it was once the new device calls back.
    self->driver = driver;
    return self->StartOutput() ? kOk : kErrOutputInit;
}

// Reports the same fixed limits for whichever driver index passes the check. The two frequencies
// are the bounds setSoftwareFormat accepts. Each output pointer may be null.
Result System::getDriverCaps(int driver, unsigned int* caps, int* minFrequency, int* maxFrequency,
                             int* speakerMode)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (driver < 0 || driver >= std::max(1, CountDrivers(self->output)))
        return kErrInvalidParam;
    if (caps)
        *caps = 0;
    if (minFrequency)
        *minFrequency = 8000;
    if (maxFrequency)
        *maxFrequency = 192000;
    if (speakerMode)
        *speakerMode = 2;
    return kOk;
}

// Modes 0 to 9 are accepted, but the mixer tells apart just mode 1, which is mono; the others come
// out as stereo through OutputChannels.
Result System::setSpeakerMode(int mode)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (self->initialised)
        return kErrInitialized;
    if (mode < 0 || mode > 9)
        return kErrInvalidParam;
    self->speakerMode = mode;
    return kOk;
}

Result System::getSpeakerMode(int* mode)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    *mode = self->speakerMode;
    return kOk;
}

// The length bounds one Mix call and sizes the buffers init allocates, so it cannot change while
// the system runs. Its maximum, 16384, also fits the 16-bit sample count StartOutput passes to
// SDL.
Result System::setDSPBufferSize(unsigned int length, int numBuffers)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (self->initialised)
        return kErrInitialized;
    if (length < 64 || length > 16384 || numBuffers < 2 || numBuffers > 16)
        return kErrInvalidParam;
    self->bufferLength = length;
    self->numBuffers = numBuffers;
    return kOk;
}

Result System::getDSPBufferSize(unsigned int* length, int* numBuffers)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (length)
        *length = self->bufferLength;
    if (numBuffers)
        *numBuffers = self->numBuffers;
    return kOk;
}

Result System::getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (sampleRate)
        *sampleRate = self->sampleRate;
    if (outputChannels)
        *outputChannels = self->OutputChannels();
    if (maxInputChannels)
        *maxInputChannels = 8;
    return kOk;
}

// Fixed from init on, since effects are created for this rate and the device is opened at it.
Result System::setSoftwareFormat(int sampleRate)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (self->initialised)
        return kErrInitialized;
    if (sampleRate < 8000 || sampleRate > 192000)
        return kErrInvalidParam;
    self->sampleRate = sampleRate;
    return kOk;
}

// Allocates the slots, mix buffers, master group and ambient reverb, then starts the output. After
// a close the master and the reverb are still there and are kept. The calling thread must not hold
// the lock already, because StartOutput has to give it up fully while it opens a device.
Result System::init(int maxChannels, unsigned int, void*)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (self->initialised)
        return kErrInitialized;
    // 4095 keeps the index inside the 12 bits a channel id has for it.
    if (maxChannels < 1 || maxChannels > 4095)
        return kErrInvalidParam;
    // The table keeps this size until close, so a reference to one slot stays valid while other
    // channels come and go.
    self->slots.assign(size_t(maxChannels), ChannelSlot{});
    // Two channels whatever the output: the mix stays stereo until the last step of Mix folds it
    // down for mono.
    const size_t block = size_t(self->bufferLength) * 2;
    if (!self->mix.Resize(block) || !self->channelScratch.Resize(block) || !self->reverbBus.Resize(block))
        return kErrMemory;
    if (!self->master)
    {
        self->master = KitNew<GroupImpl>(kMemoryObjects);
        if (!self->master)
            return kErrMemory;
        self->master->system = self;
        self->master->name = "master";
    }
    if (!self->ambientReverb)
    {
        self->ambientReverb = KitNew<DSPImpl>(kMemoryReverb);
        if (!self->ambientReverb)
            return kErrMemory;
        self->ambientReverb->system = self;
        self->ambientReverb->type = kDSPReverb;
        self->ambientReverb->active = true;
        if (CreateEffect(self->ambientReverb, self->sampleRate) != kOk)
            return kErrMemory;
    }
    self->dspClock = 0;
    if (!self->StartOutput())
        return kErrOutputInit;
    // Set last. StartOutput drops the lock while it opens a device, and a callback may arrive
    // before it returns; until this flag is set Mix writes silence. A failed start leaves it
    // false, so init can be tried again.
    self->initialised = true;
    return kOk;
}

// Destroys the objects users created. Channels go first, because FreeSlot writes to the unit a
// slot plays and destroys decoders opened over a sound. No mix may be running. The master and the
// ambient reverb stay, for a later init or for release.
void SystemImpl::ReleaseAll()
{
    for (ChannelSlot& slot : slots)
        if (slot.active)
            FreeSlot(slot);
    for (SoundImpl* sound : sounds)
    {
        // Goes before the sound, because a stream from memory was opened over the sound's encoded
        // bytes.
        DestroyDecoder(sound->stream);
        KitDelete(sound, kMemoryObjects);
    }
    sounds.clear();
    for (DSPImpl* dsp : dsps)
    {
        DestroyEffect(dsp);
        KitDelete(dsp, kMemoryDSP);
    }
    dsps.clear();
    for (GroupImpl* group : groups)
        KitDelete(group, kMemoryObjects);
    groups.clear();
    for (ReverbImpl* reverb : reverbs)
        KitDelete(reverb, kMemoryReverb);
    reverbs.clear();
    // The groups and units in these lists have just been freed. Left in place, they would be
    // walked by the first mix after a new init.
    if (master)
    {
        master->children.clear();
        master->chain.clear();
    }
}

// The output is stopped first, so no mixing thread is running while objects are freed. Sounds,
// units, groups and reverbs of this system are gone afterwards, whoever still holds their handles.
// Closing a system that is not running does nothing.
Result System::close()
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!self->initialised)
        return kOk;
    self->StopOutput();
    self->initialised = false;
    self->ReleaseAll();
    self->slots.clear();
    return kOk;
}

// Takes no lock of its own: close has to give the lock up fully while it waits for the mixer, and
// the mutex is destroyed with the system below. Other threads must have stopped using the system
// before this call.
Result System::release()
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    close();
    KitDelete(self->master, kMemoryObjects);
    if (self->ambientReverb)
        DestroyEffect(self->ambientReverb);
    KitDelete(self->ambientReverb, kMemoryReverb);
    KitDelete(self, kMemoryObjects);
    // Counted down after the last KitFree, so Memory_Initialize cannot switch allocators while
    // this system's memory is still being returned.
    --g_LiveSystems;
    return kOk;
}

Result System::setStreamBufferSize(unsigned int size, TimeUnit)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (size == 0)
        return kErrInvalidParam;
    self->streamBufferSize = size;
    return kOk;
}

Result System::setCallback(SystemCallback callback)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    self->systemCallback = callback;
    return kOk;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    self->rolloffCallback = callback;
    return kOk;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    // The values are accepted or refused as a set, so one bad value leaves the old three in force.
    // The distance factor multiplies the wave speed in MixChannel and must be above zero. A zero
    // doppler scale turns the pitch shift off, and a zero rolloff scale keeps the built-in rolloff
    // from falling with distance.
    if (!Finite(dopplerScale) || !Finite(distanceFactor) || !Finite(rolloffScale) || distanceFactor <= 0.0f ||
        dopplerScale < 0.0f || rolloffScale < 0.0f)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    self->dopplerScale = dopplerScale;
    self->distanceFactor = distanceFactor;
    self->rolloffScale = rolloffScale;
    return kOk;
}

// There is a single listener, number 0. A null pointer leaves that attribute as it was, and the
// given vectors are checked before one is stored. Forward and up need not have unit length, as
// MixChannel normalises them.
Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    if (listener != 0)
        return kErrInvalidParam;
    for (const Vector* v : {position, velocity, forward, up})
        if (v && !Finite(*v))
            return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (position)
        self->listenerPosition = *position;
    if (velocity)
        self->listenerVelocity = *velocity;
    if (forward)
        self->listenerForward = *forward;
    if (up)
        self->listenerUp = *up;
    return kOk;
}

// Opens a new decoder for one channel of a compressed sample, from the user's PCM callbacks, the
// kept bytes, the user's file callbacks or the file, in that order. The caller owns the result. A
// memory source is given the sound's own bytes, which is why Sound::release ends the channels
// before it deletes the sound.
Decoder* SoundImpl::OpenChannelDecoder(Result* error)
{
    ByteSource* source = nullptr;
    if (mode & kModeOpenUser)
        return CreateUserPCMDecoder(this, info);
    if (encoded.Size())
        source = CreateMemorySource(encoded.Data(), encoded.Size());
    else if (info.userOpen)
        source = CreateUserFileSource(info, path.c_str(), error);
    else
        source = CreateFileSource(path.c_str(), fileOffset, fileLength, error);
    if (!source)
        return nullptr;
    // OpenDecoder takes the source over even when it fails, so nothing is left to destroy here.
    // The type found when the sound was created goes before the caller's suggestion.
    return OpenDecoder(source, type != kTypeUnknown ? type : info.suggestedSoundType, error);
}

// Opens a decoder over what `name` stands for, copies the format it reports, then keeps it
// (stream), drops it (compressed sample) or runs it to the end (decoded sample). Once `out` is
// known to be valid, `*out` is null unless the call succeeds.
Result System::createSound(const char* name, uint32_t mode, CreateSoundInfo* info, Sound** out)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!out)
        return kErrInvalidParam;
    *out = nullptr;
    if (!self->initialised)
        return kErrInitialization;
    // The caller states the size of its struct. Another size means another layout, whose fields
    // could not be read correctly.
    if (info && info->size != int(sizeof(CreateSoundInfo)))
        return kErrInvalidParam;
    SoundImpl* sound = KitNew<SoundImpl>(kMemoryObjects);
    if (!sound)
        return kErrMemory;
    sound->system = self;
    sound->mode = mode;
    if (info)
        sound->info = *info;
    sound->userData = info ? info->userData : nullptr;
    // Gives the sound up while the system does not list it yet, that is, before push_back. A
    // decoder still held in the local variable is not covered; the paths below destroy it
    // themselves.
    auto fail = [&](Result code)
    {
        DestroyDecoder(sound->stream);
        KitDelete(sound, kMemoryObjects);
        return code;
    };

    Result error = kOk;
    Decoder* decoder = nullptr;
    const bool stream = (mode & kModeCreateStream) != 0;
    if (mode & kModeOpenUser)
    {
        // Raw PCM has no header to learn from, so the info is required, with 1 to 8 channels and a
        // rate of 1 to 384000.
        if (!info || !info->pcmReadCallback || info->numChannels < 1 || info->numChannels > 8 ||
            info->defaultFrequency < 1 || info->defaultFrequency > 384000)
            return fail(kErrInvalidParam);
        // The read callback's PCM is accepted as floats and in no other format.
        if (info->format != kFormatPCMFloat)
            return fail(kErrFormat);
        decoder = CreateUserPCMDecoder(sound, *info);
    }
    else
    {
        ByteSource* source = nullptr;
        if (mode & (kModeOpenMemory | kModeOpenMemoryPoint))
        {
            // In the memory modes `name` is not a string but the address of the encoded bytes, and
            // info->length is their count.
            if (!name || !info || info->length == 0)
                return fail(kErrInvalidParam);
            if (!sound->encoded.Resize(info->length))
                return fail(kErrMemory);
            // Both memory modes copy, so the caller may free its bytes once this returns, while
            // streams and compressed samples go on using the sound's copy.
            std::memcpy(sound->encoded.Data(), name, info->length);
            source = CreateMemorySource(sound->encoded.Data(), sound->encoded.Size());
        }
        else
        {
            if (!name)
                return fail(kErrInvalidParam);
            sound->path = (mode & kModeUnicode) ? Utf16ToUtf8(reinterpret_cast<const char16_t*>(name)) : name;
            if (info && info->userOpen)
                source = CreateUserFileSource(*info, sound->path.c_str(), &error);
            else
            {
                // Kept in the sound because a compressed sample opens the same region again at
                // each play. Offset zero with a length still limits the file; with neither set,
                // the sound runs to the file's end.
                sound->fileOffset = info ? info->fileOffset : 0;
                // A region of a larger file: its length bounds what the decoder may read.
                sound->fileLength = info && (info->fileOffset || info->length) ? info->length : 0;
                source = CreateFileSource(sound->path.c_str(), sound->fileOffset, sound->fileLength, &error);
            }
        }
        // CreateMemorySource has no way to give a code, so its null is reported as out of memory.
        if (!source)
            return fail(error != kOk ? error : kErrMemory);
        decoder = OpenDecoder(source, info ? info->suggestedSoundType : kTypeUnknown, &error);
    }
    if (!decoder)
        return fail(error != kOk ? error : kErrMemory);

    // From here the decoder decides the format, whatever the info suggested. A frame count of 0
    // means the length is unknown.
    sound->type = decoder->type;
    sound->format = decoder->format;
    sound->bits = BitsOf(decoder->format);
    sound->channels = decoder->channels;
    sound->frequency = float(decoder->rate);
    sound->frames = decoder->frames;
    // The sound owns the decoder from now on. The stream mode wins if the compressed mode is set
    // as well.
    if (stream)
        sound->stream = decoder;
    else if (mode & kModeCreateCompressedSample)
    {
        // Each channel decodes the bytes anew; a file's bytes are read on each play.
        DestroyDecoder(decoder);
    }
    else
    {
        // A decoded sample: everything now, in the format of the source.
        const size_t frameBytes = size_t(sound->channels) * size_t(sound->bits / 8);
        // One chunk of floats is reused for the whole decode, and its destructor returns the
        // memory at the end of this block.
        KitBuffer<float> chunk{kMemoryDecode};
        if (!chunk.Resize(kStreamChunkFrames * size_t(sound->channels)))
        {
            DestroyDecoder(decoder);
            return fail(kErrMemory);
        }
        // The declared length is checked before any decoding, and its storage is taken once:
        // growing in pieces up to the limit would hold half as much again.
        if (decoder->frames > kMaxDecodedBytes / frameBytes ||
            !sound->data.Reserve(size_t(decoder->frames) * frameBytes))
        {
            DestroyDecoder(decoder);
            return fail(kErrMemory);
        }
        // Frames written so far. This count, not the declared length, decides where the next chunk
        // goes.
        uint64_t frames = 0;
        for (;;)
        {
            // A declared length caps the reads, so a decoder with more to give is cut off there:
            // 2500 frames are read as 1024, 1024 and 452, and then `want` is 0. With an unknown
            // length, reading goes on until the decoder returns nothing.
            size_t want = kStreamChunkFrames;
            if (decoder->frames)
                want = size_t(std::min<uint64_t>(want, decoder->frames - frames));
            const size_t got = want ? decoder->Read(chunk.Data(), want) : 0;
            if (got == 0)
                break;
            // Matters for sources of unknown length, whose size could not be checked beforehand.
            // With a declared length the storage is already reserved, and Resize does not
            // allocate.
            if ((frames + got) * frameBytes > kMaxDecodedBytes ||
                !sound->data.Resize(size_t(frames + got) * frameBytes))
            {
                DestroyDecoder(decoder);
                return fail(kErrMemory);
            }
            // The target index counts samples, not frames: the second full chunk of a stereo sound
            // starts at 1024 * 2 = 2048.
            for (size_t i = 0; i < got * size_t(sound->channels); ++i)
                WriteSample(sound->format, sound->data.Data(), size_t(frames) * sound->channels + i,
                            chunk[i]);
            frames += got;
        }
        DestroyDecoder(decoder);
        // The count really decoded, since a truncated file can yield fewer frames than it
        // declared. Zero is refused next, and the mixer relies on that: RenderSample wraps looped
        // positions with fmod over this count.
        sound->frames = frames;
        if (frames == 0)
            return fail(kErrFileBad);
        sound->encoded.Resize(0);
    }
    // From now on the system tracks the sound, and Sound::release or close will free it.
    self->sounds.push_back(sound);
    *out = sound;
    return kOk;
}

// Creates a unit driven by the user's read callback, so a description without one is refused. The
// type stays 0, which marks a user unit. The description is copied, so the caller's own may go.
Result System::createDSP(const DSPDescription& description, DSP** out)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!out || !description.read)
        return kErrInvalidParam;
    if (!self->initialised)
        return kErrInitialization;
    DSPImpl* dsp = KitNew<DSPImpl>(kMemoryDSP);
    if (!dsp)
        return kErrMemory;
    dsp->system = self;
    dsp->description = description;
    dsp->state.instance = dsp;
    dsp->state.plugindata = description.userData;
    self->dsps.push_back(dsp);
    *out = dsp;
    return kOk;
}

Result System::createDSPByType(int type, DSP** out)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!out)
        return kErrInvalidParam;
    if (!self->initialised)
        return kErrInitialization;
    DSPImpl* dsp = KitNew<DSPImpl>(kMemoryDSP);
    if (!dsp)
        return kErrMemory;
    dsp->system = self;
    dsp->type = type;
    dsp->state.instance = dsp;
    // The type and system are set before this call, which gets nothing but the unit and the rate.
    // A unit whose effect cannot be built is not listed yet, so deleting it is enough.
    const Result result = CreateEffect(dsp, self->sampleRate);
    if (result != kOk)
    {
        KitDelete(dsp, kMemoryDSP);
        return result;
    }
    self->dsps.push_back(dsp);
    *out = dsp;
    return kOk;
}

Result System::createChannelGroup(const char* name, ChannelGroup** out)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!out)
        return kErrInvalidParam;
    if (!self->initialised)
        return kErrInitialization;
    GroupImpl* group = KitNew<GroupImpl>(kMemoryObjects);
    // Sized now for the longest block, in stereo, so Mix can clear and fill it without allocating.
    // KitDelete accepts the null of a failed KitNew.
    if (!group || !group->buffer.Resize(size_t(self->bufferLength) * 2))
    {
        KitDelete(group, kMemoryObjects);
        return kErrMemory;
    }
    group->system = self;
    group->name = name ? name : "";
    // A new group sits directly under the master, so it is heard without a call to addGroup:
    // ProcessGroup walks down from the master and would not reach a group outside the tree.
    group->parent = self->master;
    self->master->children.push_back(group);
    self->groups.push_back(group);
    *out = group;
    return kOk;
}

Result System::createReverb(Reverb** out)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!out)
        return kErrInvalidParam;
    if (!self->initialised)
        return kErrInitialization;
    ReverbImpl* reverb = KitNew<ReverbImpl>(kMemoryReverb);
    if (!reverb)
        return kErrMemory;
    reverb->system = self;
    reverb->properties.environment = -1;
    // At -10000 the reverb is silent. If Mix picks it, the reverb pass is skipped until
    // setProperties raises the room level.
    reverb->properties.room = -10000;
    reverb->properties.decayTime = 1.0f;
    self->reverbs.push_back(reverb);
    *out = reverb;
    return kOk;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!self->initialised || !self->master)
        return kErrInitialization;
    // init does not size the master's buffer; this call or the first Mix does.
    if (!self->master->buffer.Resize(size_t(self->bufferLength) * 2))
        return kErrMemory;
    *group = self->master;
    return kOk;
}

// Fills in what sounds and units have in common. The slot arrives blank from init or FreeSlot, so
// fields not set here have their defaults. `active` can be set before the rest because the caller
// holds the lock until the slot is complete.
static void StartSlot(SystemImpl* self, int index, bool paused)
{
    ChannelSlot& slot = self->slots[size_t(index)];
    slot.active = true;
    slot.paused = paused;
    slot.group = self->master;
    slot.priority = 128;
}

Result System::playSound(Sound* soundHandle, bool paused, Channel* channel)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    SoundImpl* sound = static_cast<SoundImpl*>(soundHandle);
    if (!sound || !channel)
        return kErrInvalidParam;
    if (!self->initialised)
        return kErrInitialization;
    // A stream plays on one channel at a time: a new play takes it over.
    if (sound->stream)
        for (ChannelSlot& slot : self->slots)
            if (slot.active && slot.sound == sound)
                self->FreeSlot(slot);
    // This may steal another channel's slot. The slot is not active before StartSlot, so a decoder
    // that fails to open leaves it free for the next play.
    const int index = self->AllocateSlot(128);
    if (index < 0)
        return kErrChannelAlloc;
    ChannelSlot& slot = self->slots[size_t(index)];
    Decoder* decoder = nullptr;
    if (sound->stream)
    {
        decoder = sound->stream;
        // The sound's one decoder stands wherever the last play left it, so it is wound back to
        // the start.
        decoder->Seek(0);
    }
    else if (!sound->IsDecodedSample())
    {
        Result error = kOk;
        decoder = sound->OpenChannelDecoder(&error);
        if (!decoder)
            return error != kOk ? error : kErrFormat;
        // A compressed sample opens a decoder per channel, so the same sound can overlap itself.
        // The flag tells FreeSlot to destroy this one.
        slot.ownsDecoder = true;
    }
    if (decoder)
    {
        // Room for one refill by NextStreamFrame: a stereo sound takes 1024 * 2 floats, 8192
        // bytes. FreeSlot returns it under the same memory type.
        float* chunk = static_cast<float*>(
            KitAlloc(kStreamChunkFrames * size_t(sound->channels) * sizeof(float), kMemoryStream));
        if (!chunk)
        {
            if (slot.ownsDecoder)
                DestroyDecoder(decoder);
            // The slot stays free but would not be blank. Left true, the flag would make FreeSlot
            // destroy a stream's own decoder if a stream played in this slot next.
            slot.ownsDecoder = false;
            return kErrMemory;
        }
        slot.decoder = decoder;
        slot.chunk = chunk;
    }
    StartSlot(self, index, paused);
    slot.sound = sound;
    // A copy: changing the sound's mode later does not reach channels already playing, and
    // Channel::setMode does not reach the sound.
    slot.mode = sound->mode;
    slot.frequency = sound->frequency;
    *channel = self->MakeChannel(index);
    return kOk;
}

Result System::playDSP(DSP* dspHandle, bool paused, Channel* channel)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    DSPImpl* dsp = static_cast<DSPImpl*>(dspHandle);
    if (!dsp || !channel)
        return kErrInvalidParam;
    // A unit keeps a single state, so it can be in one place at a time, either a group's chain or
    // a channel.
    if (dsp->group || dsp->playingSlot >= 0)
        return kErrBadCommand;
    const int index = self->AllocateSlot(128);
    if (index < 0)
        return kErrChannelAlloc;
    StartSlot(self, index, paused);
    ChannelSlot& slot = self->slots[size_t(index)];
    slot.signal = dsp;
    // A unit's signal is produced at the output rate and is not resampled, so this value is just
    // what getFrequency reports.
    slot.frequency = float(self->sampleRate);
    slot.mode = kMode2D;
    // The link back to the slot lets DSP::remove end the channel, and FreeSlot clears it when the
    // channel ends by itself.
    dsp->playingSlot = index;
    dsp->active = true;
    *channel = self->MakeChannel(index);
    return kOk;
}

// The number of output frames mixed since init, which is the time base setDelay uses.
Result System::getDSPClock(uint64_t* clock)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    *clock = self->dspClock;
    return kOk;
}

// Paused channels and those still waiting for their start delay are counted too.
Result System::getChannelsPlaying(int* count)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    *count = int(
        std::count_if(self->slots.begin(), self->slots.end(), [](const ChannelSlot& s) { return s.active; }));
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// The mixer

namespace
{
// Where a channel's frames go, in one pass: the group's buffer, and the reverb bus at the send
// level when the channel sends to it (bus null otherwise). Each frame's gained value is added to
// both, as the sum of a zeroed scratch frame into each would add it.
struct MixTarget
{
    float* out;
    float* bus;
    float send;
};

// `i` counts frames from the start of the block. The bus gets the gained value times the send
// level, so a channel's volume and pan shape its reverb as well.
inline void AddFrame(const MixTarget& t, size_t i, float left, float right)
{
    t.out[2 * i] += left;
    t.out[2 * i + 1] += right;
    if (t.bus)
    {
        t.bus[2 * i] += left * t.send;
        t.bus[2 * i + 1] += right * t.send;
    }
}

// Four-lane vectors of the compiler's vector extension, whose arithmetic works lane by lane.
// Signed lanes serve where a right shift must carry the sign, unsigned ones where a sum may wrap.
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint32_t Uint4 __attribute__((vector_size(16)));

// Adds four floats, which is two stereo frames. The copies in and out allow for an address that is
// not on a 16-byte boundary, since a run can start at an odd frame of the block.
inline void AddFrames(float* to, Float4 values)
{
    Float4 sum;
    std::memcpy(&sum, to, sizeof(sum));
    sum += values;
    std::memcpy(to, &sum, sizeof(sum));
}

// Two stereo frames (left, right, left, right) into the target.
inline void AddTwoFrames(const MixTarget& t, size_t i, Float4 values)
{
    AddFrames(t.out + 2 * i, values);
    if (t.bus)
        AddFrames(t.bus + 2 * i, values * t.send);
}

// The resampler's position in a run: source frames in 32.32 fixed point, exact in a double.
constexpr double kFixedOne = 4294967296.0;

// The low word is the fraction of a source frame. Its top 24 bits are as many as a float holds
// exactly, so the result stays below 1: 0x80000000 gives 0x800000 / 16777216 = 0.5.
inline float FractionOf(uint64_t fixed)
{
    return float(uint32_t(fixed) >> 8) * (1.0f / 16777216.0f);
}

// Loads a mono sample and the one after it in a single read; in little-endian order the first
// lands in the low half. `frame` must lie before the last frame, or the read would run past the
// data.
inline uint32_t ReadPair16(const uint8_t* data, size_t frame)
{
    uint32_t pair;
    std::memcpy(&pair, data + frame * 2, 4);
    return pair;
}

// The mono run eight frames a step where the processor has AVX2, as the four-lane loop does it
// below, lane by lane; answers how many frames it mixed (a multiple of eight). The pairs are read one
// by one: the processor's gather instruction was slower here.
typedef float Float8 __attribute__((vector_size(32)));
// Eight lanes of 32 bits, not an 8-bit integer.
typedef int32_t Int8 __attribute__((vector_size(32)));
typedef uint32_t Uint8 __attribute__((vector_size(32)));

// Adds eight floats, which is four stereo frames, so the wide loop calls it twice for its eight
// frames. It is built for AVX2 and may run only where HasAvx2 has answered true.
__attribute__((target("avx2"))) inline void AddEightFrames(float* to, Float8 values)
{
    Float8 sum;
    std::memcpy(&sum, to, sizeof(sum));
    sum += values;
    std::memcpy(to, &sum, sizeof(sum));
}

// Call it only after HasAvx2 has answered true. `gains4` already contains the sample scale.
// `position` is moved past the frames mixed, so the caller can carry on with the remainder.
__attribute__((target("avx2"))) size_t MixMono16Wide(const uint8_t* data, const MixTarget& t, size_t i,
                                                     size_t run, uint64_t& position, uint64_t step, Float4 gains4)
{
    const Float8 gains = __builtin_shufflevector(gains4, gains4, 0, 1, 2, 3, 0, 1, 2, 3);
    uint64_t p = position;
    const uint32_t low = uint32_t(p), lowStep = uint32_t(step);
    // Lane n holds low + n * lowStep modulo 2^32. The wrap is wanted: the whole frames it drops
    // are counted by the 64-bit `p`, which picks the samples.
    Uint8 fraction = Uint8{0, 1, 2, 3, 4, 5, 6, 7} * lowStep + low;
    const Uint8 fractionStep = Uint8{1, 1, 1, 1, 1, 1, 1, 1} * (8 * lowStep);
    size_t k = 0;
    for (; k + 8 <= run; k += 8)
    {
        Uint8 pairs;
        for (int lane = 0; lane < 8; ++lane)
            pairs[lane] = ReadPair16(data, size_t((p + uint64_t(lane) * step) >> 32));
        p += 8 * step;
        // Shifting left puts the first sample at the top of the lane, and the signed shift back
        // extends its sign. The second sample is already at the top and needs just the shift back.
        const Float8 a = __builtin_convertvector(Int8(pairs << 16) >> 16, Float8);
        const Float8 b = __builtin_convertvector(Int8(pairs) >> 16, Float8);
        // After the shift the lanes are below 2^24, so reading them as signed changes nothing and
        // the conversion to float is exact.
        const Float8 f = __builtin_convertvector(Int8(fraction >> 8), Float8) * (1.0f / 16777216.0f);
        fraction += fractionStep;
        const Float8 v = a + (b - a) * f;
        // Each mono value is doubled into a left and a right lane before the gains: v0 v0 v1 v1
        // and so on. `first` carries frames 0 to 3 and `second` frames 4 to 7.
        const Float8 first = __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3) * gains;
        const Float8 second = __builtin_shufflevector(v, v, 4, 4, 5, 5, 6, 6, 7, 7) * gains;
        AddEightFrames(t.out + 2 * (i + k), first);
        AddEightFrames(t.out + 2 * (i + k) + 8, second);
        if (t.bus)
        {
            AddEightFrames(t.bus + 2 * (i + k), first * t.send);
            AddEightFrames(t.bus + 2 * (i + k) + 8, second * t.send);
        }
    }
    position = p;
    return k;
}

// The processor is asked once; later calls read the stored answer.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Frames [i, i + run) of a sound whose two source frames lie inside it (no wrap), a frame at a
// time: the other formats, and what the 16-bit steps leave over.
template <SoundFormat F>
void MixRun(const uint8_t* data, int channels, const MixTarget& t, size_t i, size_t run, uint64_t& position,
            uint64_t step, float gl, float gr)
{
    uint64_t p = position;
    for (size_t k = 0; k < run; ++k, p += step)
    {
        // Stereo at position 10.25 reads samples 20 and 22 for the left and 21 and 23 for the
        // right, and weighs the later frame by 0.25. The later frame is read without a check, so
        // the run must end before the sound's last frame; RenderSample's count sees to that.
        const size_t at = size_t(p >> 32) * size_t(channels);
        const float frac = FractionOf(p);
        const float l0 = ReadSample<F>(data, at), l1 = ReadSample<F>(data, at + size_t(channels));
        const float left = l0 + (l1 - l0) * frac;
        float right = left;
        // Mono feeds the same value to both sides and leaves the placing to the gains. With more
        // than two channels the first two are taken.
        if (channels > 1)
        {
            const float r0 = ReadSample<F>(data, at + 1), r1 = ReadSample<F>(data, at + size_t(channels) + 1);
            right = r0 + (r1 - r0) * frac;
        }
        AddFrame(t, i + k, left * gl, right * gr);
    }
    position = p;
}

// Frames [i, i + run) of a 16-bit sound whose two source frames lie inside it (no wrap), four (mono)
// or two (stereo) frames a step: the indices from the fixed-point position, the fractions of all
// lanes from its low words at once, the two source frames of each lane read in one load.
void MixRun16(const uint8_t* data, int channels, const MixTarget& t, size_t i, size_t run, uint64_t& position,
              uint64_t step, float gl, float gr)
{
    // The samples' scale, a power of two, is taken into the gains: the results are the same.
    const float scale = 1.0f / 32768.0f;
    // Left and right gains alternate to match the interleaved output. Because they contain the
    // scale, the loops below convert the integer samples as they are.
    const Float4 gains = Float4{gl, gr, gl, gr} * scale;
    uint64_t p = position;
    size_t k = 0;
    // Takes the largest multiple of eight frames. `p` and `k` then stand at the first frame left
    // over, where the four-lane loop goes on.
    if (channels == 1 && run >= 8 && HasAvx2())
        k = MixMono16Wide(data, t, i, run, p, step, gains);
    if (channels == 1)
    {
        const uint32_t low = uint32_t(p), lowStep = uint32_t(step);
        // Built from `p` as it stands now, which the wide loop may have moved. The lanes wrap on
        // purpose, as they do there.
        Uint4 fraction = {low, low + lowStep, low + 2 * lowStep, low + 3 * lowStep};
        const Uint4 fractionStep = Uint4{1, 1, 1, 1} * (4 * lowStep);
        for (; k + 4 <= run; k += 4)
        {
            // The frames are picked from the full 64-bit position: with a step of 0.75 from 0, the
            // lanes read source frames 0, 0, 1 and 2.
            const uint32_t w0 = ReadPair16(data, size_t(p >> 32));
            const uint32_t w1 = ReadPair16(data, size_t((p + step) >> 32));
            const uint32_t w2 = ReadPair16(data, size_t((p + 2 * step) >> 32));
            const uint32_t w3 = ReadPair16(data, size_t((p + 3 * step) >> 32));
            p += 4 * step;
            // Each word: a frame's sample in its low half, the next frame's in its high half.
            const Uint4 pairs = {w0, w1, w2, w3};
            const Float4 a = __builtin_convertvector(Int4(pairs << 16) >> 16, Float4);
            const Float4 b = __builtin_convertvector(Int4(pairs) >> 16, Float4);
            const Float4 f = __builtin_convertvector(Int4(fraction >> 8), Float4) * (1.0f / 16777216.0f);
            fraction += fractionStep;
            const Float4 v = a + (b - a) * f;
            AddTwoFrames(t, i + k, __builtin_shufflevector(v, v, 0, 0, 1, 1) * gains);
            AddTwoFrames(t, i + k + 2, __builtin_shufflevector(v, v, 2, 2, 3, 3) * gains);
        }
    }
    else
    {
        for (; k + 2 <= run; k += 2)
        {
            // Eight bytes hold a stereo frame and the next one, so a single load covers what one
            // output frame interpolates between.
            uint64_t q0, q1;
            std::memcpy(&q0, data + size_t(p >> 32) * 4, 8);
            std::memcpy(&q1, data + size_t((p + step) >> 32) * 4, 8);
            const float f0 = FractionOf(p), f1 = FractionOf(p + step);
            p += 2 * step;
            // Each word: the left and right samples of a frame, then of the next.
            const Uint4 frames = {uint32_t(q0), uint32_t(q1), uint32_t(q0 >> 32), uint32_t(q1 >> 32)};
            // Left samples sit in the low halves and right ones in the high halves. Both vectors
            // are ordered as output frame 0's first source frame, output frame 1's first, then the
            // frame after each.
            const Int4 lefts = Int4(frames << 16) >> 16, rights = Int4(frames) >> 16;
            // a: (left, right) of both lanes' first frames; b: of their next frames.
            const Float4 a = __builtin_convertvector(__builtin_shufflevector(lefts, rights, 0, 4, 1, 5), Float4);
            const Float4 b = __builtin_convertvector(__builtin_shufflevector(lefts, rights, 2, 6, 3, 7), Float4);
            const Float4 f = {f0, f0, f1, f1};
            AddTwoFrames(t, i + k, (a + (b - a) * f) * gains);
        }
    }
    // The frames left over, a frame at a time.
    position = p;
    // Gets the plain gains, because ReadSample applies the sample scale itself. It also moves
    // `position` past the frames it mixes.
    MixRun<kFormatPCM16>(data, channels, t, i + k, run - k, position, step, gl, gr);
}


// Resamples the sound linearly into the target, moving forward by step source frames a frame.
// Where both source frames of every output frame lie inside the sound, a forward run is mixed in
// one pass in fixed point (MixRun16, MixRun); the frames around the sound's end (the loop's wrap
// or the end of a one-shot sound) and backward play take the frame-at-a-time path.
template <SoundFormat F>
bool RenderSample(ChannelSlot& slot, const MixTarget& out, unsigned int begin, unsigned int end, double step,
                  float gl, float gr)
{
    // The answer is true when a one-shot sound has run out, and MixChannel then frees the channel.
    const SoundImpl* sound = slot.sound;
    const uint8_t* data = sound->data.Data();
    const int64_t frames = int64_t(sound->frames);
    const int channels = sound->channels;
    const bool loop = (slot.mode & kModeLoopNormal) != 0;
    // Fixed point holds positions below 2^31 frames with steps of 2^-32 up to 2^16 frames.
    const bool runs = step >= 1.0 / 1048576.0 && step < 65536.0 && frames >= 2 && frames < (int64_t(1) << 31) &&
                      channels >= 1 && channels <= 2;
    // Rounded to the nearest 2^-32. The lower bound on the step makes this at least 4096, so the
    // division below cannot meet a zero.
    const uint64_t fixedStep = runs ? uint64_t(step * kFixedOne + 0.5) : 0;
    double position = slot.position;
    for (unsigned int i = begin; i < end;)
    {
        // Below frames - 1 the next source frame exists as well, so the run needs no check for the
        // end.
        if (runs && position >= 0.0 && position < double(frames - 1))
        {
            uint64_t fixed = uint64_t(position * kFixedOne);
            const uint64_t limit = uint64_t(frames - 1) << 32;
            // Every k below the count keeps fixed + k * step under the last frame.
            const uint64_t fit = (limit - 1 - fixed) / fixedStep + 1;
            // With 100 frames, position 97.5 and step 1, the limit is 99 and two frames fit, 97.5
            // and 98.5. The position is then 99.5, and the path below deals with the last frame.
            const size_t run = size_t(std::min<uint64_t>(fit, end - i));
            if constexpr (F == kFormatPCM16)
                MixRun16(data, channels, out, i, run, fixed, fixedStep, gl, gr);
            else
                MixRun<F>(data, channels, out, i, run, fixed, fixedStep, gl, gr);
            // Back to a double for the slower path below and for the slot, which carries the
            // position from block to block.
            position = double(fixed) * (1.0 / kFixedOne);
            i += unsigned(run);
            continue;
        }
        if (position >= double(frames) || position < 0.0)
        {
            // The rest of the block gets nothing added from this channel. Played backwards, a
            // one-shot sound ends here too, once it has passed frame 0.
            if (!loop)
            {
                slot.position = position;
                return true;
            }
            // The part beyond the end is kept, so the loop stays in time: in a sound of 100
            // frames, 100.25 becomes 0.25 and, going backwards, -0.5 becomes 99.5.
            position = std::fmod(position, double(frames));
            if (position < 0.0)
                position += double(frames);
        }
        const int64_t i0 = int64_t(position);
        const float frac = float(position - double(i0));
        int64_t i1 = i0 + 1;
        // In a loop the last frame is blended with frame 0, so the seam is interpolated too; a
        // one-shot sound holds its last frame instead.
        if (i1 >= frames)
            i1 = loop ? 0 : i0;
        const size_t a = size_t(i0) * channels, b = size_t(i1) * channels;
        const float l0 = ReadSample<F>(data, a), l1 = ReadSample<F>(data, b);
        const float left = l0 + (l1 - l0) * frac;
        float right = left;
        if (channels > 1)
        {
            const float r0 = ReadSample<F>(data, a + 1), r1 = ReadSample<F>(data, b + 1);
            right = r0 + (r1 - r0) * frac;
        }
        AddFrame(out, i, left * gl, right * gr);
        position += step;
        ++i;
    }
    slot.position = position;
    return false;
}

// The stream's next frame into `frame`; false at its end.
bool NextStreamFrame(ChannelSlot& slot, float* frame)
{
    const int channels = slot.sound->channels;
    if (slot.chunkCursor >= slot.chunkFrames)
    {
        slot.chunkCursor = 0;
        slot.chunkFrames = slot.decoder->Read(slot.chunk, kStreamChunkFrames);
        // An empty read is taken as the end. A looping channel goes back to 0 and tries once more;
        // if that read is empty too, the stream ends instead of seeking for ever.
        if (slot.chunkFrames == 0 && (slot.mode & kModeLoopNormal) && slot.decoder->Seek(0))
            slot.chunkFrames = slot.decoder->Read(slot.chunk, kStreamChunkFrames);
        if (slot.chunkFrames == 0)
            return false;
    }
    const float* src = slot.chunk + slot.chunkCursor * size_t(channels);
    frame[0] = src[0];
    // Mono is doubled to both sides; of more than two channels, the first two are heard.
    frame[1] = channels > 1 ? src[1] : src[0];
    ++slot.chunkCursor;
    return true;
}

// Pulls the decoder's frames one by one through a window of two and interpolates between them. A
// decoder is read forwards, so a negative frequency plays at its absolute speed. The answer is
// true once the stream has ended.
bool RenderStream(ChannelSlot& slot, const MixTarget& out, unsigned int begin, unsigned int end, double step,
                  float gl, float gr)
{
    // Two frames of the stream are kept in the channel: the one at the whole position and the next.
    float(&window)[2][2] = slot.window;
    step = std::fabs(step);
    double position = slot.position;
    bool finished = false;
    // Zero marks a channel that has just started or was moved by setPosition, so the window is
    // filled before anything is mixed. If the stream has a single frame, that frame is
    // interpolated with itself.
    if (slot.decodedIndex == 0)
    {
        if (!NextStreamFrame(slot, window[0]))
            return true;
        if (!NextStreamFrame(slot, window[1]))
        {
            window[1][0] = window[0][0];
            window[1][1] = window[0][1];
            slot.decodedEnd = true;
        }
        slot.decodedIndex = 1;
        position = 0.0;
    }
    // The position is taken relative to window[0], so `local` is the blend fraction once it is
    // below 1: with decodedIndex 5, position 4.3 gives 0.3.
    const double base = double(slot.decodedIndex - 1);
    double local = position - base;
    for (unsigned int i = begin; i < end; ++i)
    {
        // Each pass moves the window on by one source frame; a step of 2.5 takes two or three
        // passes per output frame.
        while (local >= 1.0)
        {
            std::memcpy(window[0], window[1], sizeof(window[0]));
            // When the decoder runs dry, both halves of the window hold the last frame, which is
            // played for one more source frame. The next time the window has to move, decodedEnd
            // is set and the stream finishes.
            if (slot.decodedEnd || !NextStreamFrame(slot, window[1]))
            {
                if (slot.decodedEnd && local >= 1.0)
                {
                    finished = true;
                    break;
                }
                slot.decodedEnd = true;
            }
            local -= 1.0;
            ++slot.decodedIndex;
        }
        if (finished)
            break;
        const float frac = float(local);
        AddFrame(out, i, (window[0][0] + (window[1][0] - window[0][0]) * frac) * gl,
                 (window[0][1] + (window[1][1] - window[0][1]) * frac) * gr);
        local += step;
    }
    // Stored as an absolute position again, from which the next block finds the same window.
    slot.position = double(slot.decodedIndex - 1) + local;
    return finished;
}
} // namespace

// Mixes one slot into its group's buffer and, when it sends, into the reverb bus. dspClock is
// still the block's first frame here, because Mix moves it on after the channels.
void SystemImpl::MixChannel(int index, unsigned int frames)
{
    ChannelSlot& slot = slots[size_t(index)];
    // A paused channel keeps its position, and an end delay that passes meanwhile does not free it
    // until it is resumed.
    if (!slot.active || slot.paused)
        return;
    unsigned int begin = 0, end = frames;
    // Delays are exact to the frame: with the clock at 4096 and 1024 frames to mix, a start of
    // 4352 gives `begin` 256 and an end of 4608 gives `end` 512. A start beyond the block leaves
    // the channel waiting.
    if (slot.delayStart > dspClock)
    {
        if (slot.delayStart >= dspClock + frames)
            return;
        begin = unsigned(slot.delayStart - dspClock);
    }
    bool endsHere = false;
    // Zero means no end was set. An end inside this block lets the channel play up to it and then
    // frees the slot.
    if (slot.delayEnd)
    {
        if (slot.delayEnd <= dspClock)
        {
            FreeSlot(slot);
            return;
        }
        if (slot.delayEnd < dspClock + frames)
        {
            end = unsigned(slot.delayEnd - dspClock);
            endsHere = true;
        }
    }

    // Gains and pitch for this block.
    float left2D, right2D;
    // 2D channels use these gains as they are; for 3D channels they are the other side of the pan
    // level's blend.
    Balance(slot.pan, &left2D, &right2D);
    float gl = left2D, gr = right2D, pitch = 1.0f;
    if ((slot.mode & kMode3D) && slot.panLevel > 0.0f)
    {
        const Vector relative = Sub(slot.position3D, listenerPosition);
        const float distance = std::sqrt(Dot(relative, relative));
        const Vector forward = Normalized(listenerForward, {0, 0, 1});
        const Vector up = Normalized(listenerUp, {0, 1, 0});
        // With up along +y and forward along +z this is +x, so a source on the +x side pans to the
        // right.
        const Vector rightAxis = Normalized(Cross(up, forward), {1, 0, 0});
        const Vector direction = Normalized(relative, {0, 0, 0});
        // The spread narrows the pan towards the centre: 180 degrees halves it, 360 removes it.
        const float pan3D =
            Dot(direction, rightAxis) * (1.0f - std::clamp(slot.spread, 0.0f, 360.0f) / 360.0f);
        float gain;
        if ((slot.mode & kMode3DCustomRolloff) && rolloffCallback)
        {
            // Called on the mixing thread with the system's lock held. The answer is limited to 0
            // to 1, and one that is not finite counts as silence, since clamp would let a NaN
            // through.
            gain = rolloffCallback(MakeChannel(index), distance);
            gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
        }
        else
        {
            const float d =
                std::clamp(distance, slot.minDistance, std::max(slot.minDistance, slot.maxDistance));
            // With a minimum of 1 and a scale of 1, distance 4 gives 1/4; a scale of 2 gives 1/7.
            // The clamp above holds the gain at 1 inside the minimum and stops its fall at the
            // maximum. The 1e-6 prevents a division by zero when the minimum is 0.
            gain =
                slot.minDistance / std::max(slot.minDistance + rolloffScale * (d - slot.minDistance), 1e-6f);
        }
        if (slot.coneInside < 360.0f || slot.coneOutside < 360.0f)
        {
            const Vector toListener = Normalized(Sub(listenerPosition, slot.position3D), {0, 0, 0});
            const Vector facing = Normalized(slot.coneOrientation, {0, 0, 0});
            // Cone angles are full openings, so the angle off the axis is doubled: a listener 45
            // degrees aside counts as 90. The dot product is clamped because rounding can push it
            // just past 1, where acos gives NaN.
            const float angle =
                2.0f * std::acos(std::clamp(Dot(toListener, facing), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
            float cone = 1.0f;
            // Full level inside, the outside volume beyond, and a straight line between. With
            // inside 60, outside 120 and an outside volume of 0.2, an angle of 90 gives 1 - 0.8 *
            // 30 / 60 = 0.6.
            if (angle >= slot.coneOutside)
                cone = slot.coneOutsideVolume;
            else if (angle > slot.coneInside)
                cone = 1.0f + (slot.coneOutsideVolume - 1.0f) * (angle - slot.coneInside) /
                                  std::max(slot.coneOutside - slot.coneInside, 1e-6f);
            gain *= cone;
        }
        float left3D, right3D;
        Balance(pan3D, &left3D, &right3D);
        // Blends the flat and the placed gains: pan level 0.5 between a 2D gain of 1 and a 3D gain
        // of 0.2 gives 0.6.
        gl = left2D + (left3D * gain - left2D) * slot.panLevel;
        gr = right2D + (right3D * gain - right2D) * slot.panLevel;
        const float doppler = dopplerScale * slot.dopplerLevel * slot.panLevel;
        if (doppler > 0.0f && distance > 1e-6f)
        {
            // The wave speed in world units, hence the distance factor. Velocities are taken along
            // the line from listener to source: at factor 1 and doppler 1, a source coming closer
            // at 34 gives 340 / (340 - 34), a pitch of about 1.11.
            const float c = 340.0f * distanceFactor;
            const float towardListener = Dot(listenerVelocity, direction);
            const float awaySource = Dot(slot.velocity, direction);
            // The divisor stays above zero even for a source that approaches at the wave speed or
            // faster, and the pitch stays between 0.1 and 10.
            pitch = std::clamp((c + doppler * towardListener) / std::max(c + doppler * awaySource, 1e-3f),
                               0.1f, 10.0f);
        }
    }
    // Muting zeroes the gains but the channel is still rendered, so its position moves on and it
    // comes back at the right place.
    const float level = slot.mute ? 0.0f : slot.volume;
    gl *= level;
    gr *= level;

    GroupImpl* group = slot.group ? slot.group : master;
    const bool sends = slot.reverb.room > -10000;
    // The room level is in hundredths of a decibel: -2000 gives 10^-1 = 0.1. Levels above 0 are
    // cut to 0, so the send does not pass 1. At -10000 or below the bus is left out altogether.
    const MixTarget target{group->buffer.Data(), sends ? reverbBus.Data() : nullptr,
                           sends ? std::pow(10.0f, float(std::min(slot.reverb.room, 0)) / 2000.0f) : 0.0f};
    // Source frames per output frame: 44100 in a 48000 mix gives 0.91875. A negative frequency
    // makes the step negative, which plays decoded samples backwards.
    const double step = double(slot.frequency) * pitch / double(sampleRate);
    bool finished = false;
    if (slot.signal)
    {
        // A unit played as the signal processes silence into its output.
        float* scratch = channelScratch.Data();
        std::memset(scratch, 0, size_t(frames) * 2 * sizeof(float));
        // The unit processes the whole block even when a delay trims it; the loop below then adds
        // just the part from `begin` to `end`.
        slot.signal->Process(scratch, frames, 2);
        for (unsigned int i = begin; i < end; ++i)
            AddFrame(target, i, scratch[2 * i] * gl, scratch[2 * i + 1] * gr);
    }
    else if (slot.decoder)
        finished = RenderStream(slot, target, begin, end, step, gl, gr);
    else
        switch (slot.sound->format)
        {
        case kFormatPCM8:
            finished = RenderSample<kFormatPCM8>(slot, target, begin, end, step, gl, gr);
            break;
        case kFormatPCM24:
            finished = RenderSample<kFormatPCM24>(slot, target, begin, end, step, gl, gr);
            break;
        case kFormatPCM32:
            finished = RenderSample<kFormatPCM32>(slot, target, begin, end, step, gl, gr);
            break;
        case kFormatPCMFloat:
            finished = RenderSample<kFormatPCMFloat>(slot, target, begin, end, step, gl, gr);
            break;
        default:
            finished = RenderSample<kFormatPCM16>(slot, target, begin, end, step, gl, gr);
        }

    // Kept to the end, because FreeSlot wipes the slot the code above reads from. Handles to the
    // channel are stale from here on.
    if (finished || endsHere)
        FreeSlot(slot);
}

// Works depth first: a child is finished, units included, before it is added here at its own
// volume, and this group's units then process the sum in place. A group at 0.5 inside another at
// 0.5 reaches the master at a quarter. The recursion ends because addGroup keeps cycles out of the
// tree.
static void ProcessGroup(GroupImpl* group, unsigned int frames, int channels)
{
    float* buffer = group->buffer.Data();
    for (GroupImpl* child : group->children)
    {
        ProcessGroup(child, frames, channels);
        const float* in = child->buffer.Data();
        for (size_t i = 0; i < size_t(frames) * channels; ++i)
            buffer[i] += in[i] * child->volume;
    }
    for (DSPImpl* dsp : group->chain)
        dsp->Process(buffer, frames, channels);
}

// The buffers hold bufferLength frames, so `frames` must not exceed it; update and MixManual cut
// longer requests into pieces.
void SystemImpl::Mix(float* out, unsigned int frames)
{
    const int channels = OutputChannels();
    // A device can call back while init is still in StartOutput, and its buffer has to be filled
    // even then.
    if (!initialised || !master)
    {
        std::memset(out, 0, size_t(frames) * channels * sizeof(float));
        return;
    }
    // Allocates at most when the size grows. It is needed here because init does not size this
    // buffer and the block length may change between a close and the next init.
    master->buffer.Resize(size_t(bufferLength) * 2);
    std::memset(master->buffer.Data(), 0, size_t(frames) * 2 * sizeof(float));
    // Cleared before the first channel runs, because channels add to what is there and arrive in
    // slot order, not group by group.
    for (GroupImpl* group : groups)
        std::memset(group->buffer.Data(), 0, size_t(frames) * 2 * sizeof(float));
    std::memset(reverbBus.Data(), 0, size_t(frames) * 2 * sizeof(float));

    // The 3D reverb that weighs most at the listener colours the reverb sends.
    const ReverbImpl* ambient = nullptr;
    float weight = 0.0f;
    for (const ReverbImpl* reverb : reverbs)
    {
        if (!reverb->active)
            continue;
        const Vector relative = Sub(listenerPosition, reverb->position);
        const float d = std::sqrt(Dot(relative, relative));
        // Full weight within the minimum distance, none from the maximum on, and linear between
        // them: with 10 and 30, a listener 15 away gets (30 - 15) / 20 = 0.75.
        const float w =
            d <= reverb->minDistance ? 1.0f
            : d >= reverb->maxDistance
                ? 0.0f
                : (reverb->maxDistance - d) / std::max(reverb->maxDistance - reverb->minDistance, 1e-6f);
        // Strictly greater, so on a tie the reverb created first stays, and one with weight 0 is
        // not picked.
        if (w > weight)
        {
            weight = w;
            ambient = reverb;
        }
    }

    for (size_t i = 0; i < slots.size(); ++i)
        MixChannel(int(i), frames);
    // Each channel mixed into its group's buffer (and the reverb bus); groups are summed bottom-up
    // into the master.
    ProcessGroup(master, frames, 2);
    float* result = master->buffer.Data();
    // Applied at the very end, after the reverb is added, so it covers the reverb as well.
    // ProcessGroup applies the volumes of child groups and leaves the master's to this step.
    const float masterVolume = master->volume;
    if (ambient && ambient->properties.room > -10000)
    {
        // Set anew for each block, so another winning reverb or changed settings are heard at
        // once. The parameter below is written after this call so that it holds whatever the
        // properties set.
        SetReverbEffectProperties(ambientReverb, ambient->properties);
        ambientReverb->parameters[0] = -10000.0f; // the bus carries the wet part only
        // Processes the bus in place, to be added by weight. When no reverb is picked, what the
        // channels sent is dropped at the next clear.
        ProcessEffect(ambientReverb, reverbBus.Data(), frames, 2);
        for (size_t i = 0; i < size_t(frames) * 2; ++i)
            result[i] += reverbBus[i] * weight;
    }
    for (unsigned int f = 0; f < frames; ++f)
    {
        // The average, not the sum, so a centred sound keeps its level in mono.
        if (channels == 1)
            out[f] = (result[2 * f] + result[2 * f + 1]) * 0.5f * masterVolume;
        else
        {
            out[f * 2] = result[2 * f] * masterVolume;
            out[f * 2 + 1] = result[2 * f + 1] * masterVolume;
        }
    }
    // Moved last, because the channels above measure their delays from the block's first frame.
    dspClock += frames;
}

// ---------------------------------------------------------------------------------------------
// Channel

Result Channel::stop()
{
    // Stopping makes this handle and its copies stale, so a second stop answers invalid handle.
    // The sound stays loaded.
    return WithSlot(m_System, m_Id,
                    [](SystemImpl& sys, ChannelSlot& s)
                    {
                        sys.FreeSlot(s);
                        return kOk;
                    });
}

Result Channel::setPaused(bool paused)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.paused = paused;
                        return kOk;
                    });
}

Result Channel::getPaused(bool* paused)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        *paused = s.paused;
                        return kOk;
                    });
}

// Infinities and NaN are refused rather than clamped: clamp passes a NaN on, and it would spread
// through the group's buffer into the mix. A channel cannot go above the level of its source.
Result Channel::setVolume(float volume)
{
    if (!Finite(volume))
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.volume = std::clamp(volume, 0.0f, 1.0f);
                        return kOk;
                    });
}

Result Channel::getVolume(float* volume)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        *volume = s.volume;
                        return kOk;
                    });
}

// Negative rates are kept: a decoded sample then plays backwards, while a stream runs forwards at
// the same speed. Zero holds the sound on its current frame.
Result Channel::setFrequency(float hz)
{
    if (!Finite(hz))
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.frequency = std::clamp(hz, -1536000.0f, 1536000.0f);
                        return kOk;
                    });
}

Result Channel::getFrequency(float* hz)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        *hz = s.frequency;
                        return kOk;
                    });
}

Result Channel::setPan(float pan)
{
    if (!Finite(pan))
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.pan = std::clamp(pan, -1.0f, 1.0f);
                        return kOk;
                    });
}

// `clock` is an absolute value on the scale of getDSPClock, not a duration: half a second from now
// at 48000 is the current clock plus 24000. Zero removes either delay.
Result Channel::setDelay(DelayType type, uint64_t clock)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        if (type == kDelayDSPClockStart)
                            s.delayStart = clock;
                        else if (type == kDelayDSPClockEnd)
                            s.delayEnd = clock;
                        else
                            return kErrInvalidParam;
                        return kOk;
                    });
}

Result Channel::getDelay(DelayType type, uint64_t* clock)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        if (type != kDelayDSPClockStart && type != kDelayDSPClockEnd)
                            return kErrInvalidParam;
                        *clock = type == kDelayDSPClockStart ? s.delayStart : s.delayEnd;
                        return kOk;
                    });
}

Result Channel::setMute(bool mute)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.mute = mute;
                        return kOk;
                    });
}

// 0 matters most and 256 least. New plays ask for a slot with 128, so a channel set below that is
// not taken over by them.
Result Channel::setPriority(int priority)
{
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.priority = priority;
                        return kOk;
                    });
}

// A position at or past a known length is refused and leaves the channel as it was. When the
// length is unknown the check is skipped and the decoder's Seek decides.
Result Channel::setPosition(uint32_t position, TimeUnit unit)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl& sys, ChannelSlot& s)
                    {
                        // A unit has no timeline to move along, and s.sound, which the code below
                        // reads, is null for it.
                        if (s.signal)
                            return kOk;
                        // Converted to source frames: 500 ms at 44100 becomes 22050, and 4000
                        // bytes of 16-bit stereo become 1000.
                        double frames = position;
                        if (unit == kTimeMs)
                            frames = double(position) * s.sound->frequency / 1000.0;
                        else if (unit == kTimePCMBytes)
                            frames = double(position) / (s.sound->channels * (s.sound->bits / 8));
                        else if (unit != kTimePCM)
                            return kErrInvalidParam;
                        if (s.sound->frames && frames >= double(s.sound->frames))
                            return kErrInvalidParam;
                        if (s.decoder)
                        {
                            if (!s.decoder->Seek(uint64_t(frames)))
                                return kErrFileCouldNotSeek;
                            // What was decoded belongs to the old place. Emptying the chunk and
                            // setting decodedIndex to 0 makes RenderStream fill its window again
                            // from where the decoder now stands.
                            s.chunkFrames = s.chunkCursor = 0;
                            s.decodedIndex = 0;
                            s.decodedEnd = false;
                            s.position = 0.0;
                            return kOk;
                        }
                        s.position = frames;
                        return kOk;
                    });
}

Result Channel::getPosition(uint32_t* position, TimeUnit unit)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        if (s.signal)
                        {
                            *position = 0;
                            return kOk;
                        }
                        double frames = s.position;
                        // A looping stream's position goes on counting through the loops, and a
                        // decoded sample can stand past its end until the next mix wraps it. In a
                        // sound of 1000 frames, 2500 is reported as 500.
                        if (s.sound->frames)
                            frames = std::fmod(std::max(frames, 0.0), double(s.sound->frames));
                        if (unit == kTimeMs)
                            *position = uint32_t(frames * 1000.0 / s.sound->frequency);
                        else if (unit == kTimePCMBytes)
                            *position = uint32_t(frames) * uint32_t(s.sound->channels * (s.sound->bits / 8));
                        else
                            *position = uint32_t(frames);
                        return kOk;
                    });
}

Result Channel::setReverbProperties(const ReverbChannelProperties& properties)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.reverb = properties;
                        return kOk;
                    });
}

// Null means the master. The slot just points at the group; ChannelGroup::release moves the
// channels of a group back to the master before deleting it.
Result Channel::setChannelGroup(ChannelGroup* group)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl& sys, ChannelSlot& s)
                    {
                        s.group = group ? static_cast<GroupImpl*>(group) : sys.master;
                        return kOk;
                    });
}

// A null pointer leaves that attribute unchanged. The velocity is not derived from successive
// positions; it has to be given and serves the doppler shift alone.
Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    if ((position && !Finite(*position)) || (velocity && !Finite(*velocity)))
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        if (position)
                            s.position3D = *position;
                        if (velocity)
                            s.velocity = *velocity;
                        return kOk;
                    });
}

// Equal distances are allowed; with a minimum above zero the built-in rolloff then stays at full
// level everywhere.
Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    if (!Finite(minDistance) || !Finite(maxDistance) || minDistance < 0.0f || maxDistance < minDistance)
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.minDistance = minDistance;
                        s.maxDistance = maxDistance;
                        return kOk;
                    });
}

// Angles are full openings in degrees. Their order is checked before they are clamped, and
// clamping cannot reverse it. With 360 for both, the cone is not applied.
Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    if (!Finite(insideAngle) || !Finite(outsideAngle) || !Finite(outsideVolume) || insideAngle > outsideAngle)
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.coneInside = std::clamp(insideAngle, 0.0f, 360.0f);
                        s.coneOutside = std::clamp(outsideAngle, 0.0f, 360.0f);
                        s.coneOutsideVolume = std::clamp(outsideVolume, 0.0f, 1.0f);
                        return kOk;
                    });
}

// The length does not matter, as MixChannel normalises the vector. A zero vector has no direction,
// and a listener then counts as square to the axis, an angle of 180 once doubled.
Result Channel::set3DConeOrientation(const Vector& orientation)
{
    if (!Finite(orientation))
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.coneOrientation = orientation;
                        return kOk;
                    });
}

Result Channel::set3DSpread(float degrees)
{
    if (!Finite(degrees))
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.spread = std::clamp(degrees, 0.0f, 360.0f);
                        return kOk;
                    });
}

// At 0 the channel plays as if it were 2D, without distance, cone or doppler; at 1 its 3D
// placement applies in full.
Result Channel::set3DPanLevel(float level)
{
    if (!Finite(level))
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.panLevel = std::clamp(level, 0.0f, 1.0f);
                        return kOk;
                    });
}

// Multiplied by the system's doppler scale and the pan level, so a zero in one of them turns the
// shift off.
Result Channel::set3DDopplerLevel(float level)
{
    if (!Finite(level))
        return kErrInvalidParam;
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.dopplerLevel = std::clamp(level, 0.0f, 5.0f);
                        return kOk;
                    });
}

Result Channel::isPlaying(bool* playing)
{
    // Paused and delayed channels count as playing. For a stale handle `*playing` is false, and
    // the result is still kErrInvalidHandle.
    const Result result = WithSlot(m_System, m_Id,
                                   [&](SystemImpl&, ChannelSlot&)
                                   {
                                       *playing = true;
                                       return kOk;
                                   });
    if (result == kErrInvalidHandle)
        *playing = false;
    return result;
}

Result Channel::getCurrentSound(Sound** sound)
{
    // Null for a channel that plays a unit.
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        *sound = s.sound;
                        return kOk;
                    });
}

Result Channel::setMode(uint32_t mode)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        // Only the loop and 2D/3D choices belong to a channel.
                        if (mode & (kModeLoopOff | kModeLoopNormal))
                            s.mode = (s.mode & ~uint32_t(kModeLoopOff | kModeLoopNormal)) |
                                     (mode & (kModeLoopOff | kModeLoopNormal));
                        // 3D wins if both bits are given. When neither bit is given, the channel
                        // keeps its choice.
                        if (mode & (kMode2D | kMode3D))
                            s.mode = (s.mode & ~uint32_t(kMode2D | kMode3D)) |
                                     (mode & kMode3D ? kMode3D : kMode2D);
                        return kOk;
                    });
}

Result Channel::getMode(uint32_t* mode)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        *mode = s.mode;
                        return kOk;
                    });
}

Result Channel::setUserData(void* data)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        s.userData = data;
                        return kOk;
                    });
}

Result Channel::getUserData(void** data)
{
    return WithSlot(m_System, m_Id,
                    [&](SystemImpl&, ChannelSlot& s)
                    {
                        *data = s.userData;
                        return kOk;
                    });
}

// ---------------------------------------------------------------------------------------------
// Sound

Result Sound::release()
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    SystemImpl* sys = self->system;
    std::lock_guard<std::recursive_mutex> hold(sys->lock);
    // Channels go first: a slot points at the sound and perhaps at its stream decoder, and the
    // next mix would follow those pointers.
    for (ChannelSlot& slot : sys->slots)
        if (slot.active && slot.sound == self)
            sys->FreeSlot(slot);
    sys->sounds.erase(std::remove(sys->sounds.begin(), sys->sounds.end(), self), sys->sounds.end());
    DestroyDecoder(self->stream);
    KitDelete(self, kMemoryObjects);
    return kOk;
}

// Gives direct access to the stored bytes as a ring, where what runs past the end goes on at the
// start as a second piece. With 1000 bytes, offset 800 and length 500, the pieces are bytes 800 to
// 999 and 0 to 299. Offset and length are bytes in the sound's own format. When the call fails,
// the system's lock is not held.
Result Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                   unsigned int* len2)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    if (!ptr1 || !ptr2 || !len1 || !len2)
        return kErrInvalidParam;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    // Streams and compressed samples keep no decoded bytes to hand out.
    if (!self->IsDecodedSample())
        return kErrBadCommand;
    const size_t size = self->data.Size();
    if (offset >= size || length == 0)
        return kErrInvalidParam;
    // Held until unlock: the mixer does not read half-written samples.
    self->system->lock.lock();
    self->locked = true;
    *ptr1 = self->data.Data() + offset;
    *len1 = unsigned(std::min<size_t>(length, size - offset));
    // The second piece stops at `offset`, so the two do not overlap even when `length` is larger
    // than the sound.
    if (length > *len1)
    {
        *ptr2 = self->data.Data();
        *len2 = unsigned(std::min<size_t>(length - *len1, offset));
    }
    return kOk;
}

// Has to run on the thread that called lock, because that thread owns the mutex. Mixing waits
// between the two calls, so they belong close together. The arguments are ignored, since the
// writes went straight into the sound's data.
Result Sound::unlock(void*, void*, unsigned int, unsigned int)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    if (!self->locked)
        return kErrBadCommand;
    self->locked = false;
    self->system->lock.unlock();
    return kOk;
}

// Volume, pan and priority are constants here, equal to what a new channel starts with.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    if (frequency)
        *frequency = self->frequency;
    if (volume)
        *volume = 1.0f;
    if (pan)
        *pan = 0.0f;
    if (priority)
        *priority = 128;
    return kOk;
}

// 88200 frames at 44100 are 2000 ms. Byte lengths mean the decoded size in the sound's format, for
// streams as well. An unknown length is reported as 0, and a value beyond 32 bits as the largest
// one.
Result Sound::getLength(unsigned int* length, TimeUnit unit)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    if (!length)
        return kErrInvalidParam;
    const uint64_t frames = self->frames;
    uint64_t value = frames;
    if (unit == kTimeMs)
        value = uint64_t(double(frames) * 1000.0 / self->frequency);
    else if (unit == kTimePCMBytes)
        value = frames * uint64_t(self->channels) * uint64_t(self->bits / 8);
    else if (unit != kTimePCM)
        return kErrInvalidParam;
    *length = unsigned(std::min<uint64_t>(value, 0xffffffffu));
    return kOk;
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    if (type)
        *type = self->type;
    if (format)
        *format = self->format;
    if (channels)
        *channels = self->channels;
    if (bits)
        *bits = self->bits;
    return kOk;
}

// Changes later plays, as a channel copies the mode when it starts. Bits other than the loop and
// 2D/3D ones are left alone, so a sample cannot be turned into a stream here.
Result Sound::setMode(uint32_t mode)
{
    SoundImpl* self = static_cast<SoundImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    if (mode & (kModeLoopOff | kModeLoopNormal))
        self->mode = (self->mode & ~uint32_t(kModeLoopOff | kModeLoopNormal)) |
                     (mode & (kModeLoopOff | kModeLoopNormal));
    if (mode & (kMode2D | kMode3D))
        self->mode = (self->mode & ~uint32_t(kMode2D | kMode3D)) | (mode & kMode3D ? kMode3D : kMode2D);
    return kOk;
}

Result Sound::getMode(uint32_t* mode)
{
    *mode = static_cast<SoundImpl*>(this)->mode;
    return kOk;
}

Result Sound::getUserData(void** data)
{
    *data = static_cast<SoundImpl*>(this)->userData;
    return kOk;
}

Result Sound::setUserData(void* data)
{
    static_cast<SoundImpl*>(this)->userData = data;
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// ChannelGroup

static void Detach(GroupImpl* group)
{
    // Leaves the group without a parent, so callers attach it elsewhere or delete it. The system's
    // lock must be held, because the mixer walks these lists.
    if (group->parent)
    {
        auto& siblings = group->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
        group->parent = nullptr;
    }
}

Result ChannelGroup::release()
{
    GroupImpl* self = static_cast<GroupImpl*>(this);
    SystemImpl* sys = self->system;
    std::lock_guard<std::recursive_mutex> hold(sys->lock);
    // The master belongs to the system and is where the channels and children of released groups
    // go.
    if (self == sys->master)
        return kErrBadCommand;
    // The channels play on in the master. Slots not in use have a null group and are passed over.
    for (ChannelSlot& slot : sys->slots)
        if (slot.group == self)
            slot.group = sys->master;
    // Walks a copy, because Detach removes the child from the list being walked. The children move
    // to the master, not to this group's parent.
    for (GroupImpl* child : std::vector<GroupImpl*>(self->children))
    {
        Detach(child);
        child->parent = sys->master;
        sys->master->children.push_back(child);
    }
    // The units outlive the group and stay in the system's list. Clearing the link lets addDSP or
    // playDSP use them again.
    for (DSPImpl* dsp : self->chain)
        dsp->group = nullptr;
    Detach(self);
    sys->groups.erase(std::remove(sys->groups.begin(), sys->groups.end(), self), sys->groups.end());
    KitDelete(self, kMemoryObjects);
    return kOk;
}

// Unlike a channel's volume, this one has no upper limit, so a group can amplify.
Result ChannelGroup::setVolume(float volume)
{
    GroupImpl* self = static_cast<GroupImpl*>(this);
    if (!Finite(volume))
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    self->volume = std::max(volume, 0.0f);
    return kOk;
}

Result ChannelGroup::getVolume(float* volume)
{
    GroupImpl* self = static_cast<GroupImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    *volume = self->volume;
    return kOk;
}

Result ChannelGroup::addGroup(ChannelGroup* childHandle)
{
    GroupImpl* self = static_cast<GroupImpl*>(this);
    GroupImpl* child = static_cast<GroupImpl*>(childHandle);
    if (!child || child == self || child == self->system->master)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    // No cycles: the new parent must not sit below the child.
    for (GroupImpl* up = self; up; up = up->parent)
        if (up == child)
            return kErrInvalidParam;
    // Comes after the checks, so a refused call leaves the tree unchanged. A group may stand in
    // one list at a time; in two, its buffer would be mixed twice.
    Detach(child);
    child->parent = self;
    self->children.push_back(child);
    return kOk;
}

Result ChannelGroup::addDSP(DSP* dspHandle)
{
    GroupImpl* self = static_cast<GroupImpl*>(this);
    DSPImpl* dsp = static_cast<DSPImpl*>(dspHandle);
    if (!dsp)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    // The same rule as in playDSP: one place at a time. DSP::remove frees the unit for another.
    if (dsp->group || dsp->playingSlot >= 0)
        return kErrBadCommand;
    dsp->group = self;
    dsp->active = true;
    // Units run in the order they were added, so later ones work on the output of earlier ones.
    self->chain.push_back(dsp);
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// DSP

Result DSP::remove()
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    SystemImpl* sys = self->system;
    std::lock_guard<std::recursive_mutex> hold(sys->lock);
    if (self->group)
    {
        auto& chain = self->group->chain;
        chain.erase(std::remove(chain.begin(), chain.end(), self), chain.end());
        self->group = nullptr;
    }
    // The unit is the signal of a channel, which ends with it, since it would have nothing left to
    // play.
    if (self->playingSlot >= 0)
    {
        ChannelSlot& slot = sys->slots[size_t(self->playingSlot)];
        sys->FreeSlot(slot);
        self->playingSlot = -1;
    }
    return kOk;
}

Result DSP::release()
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    SystemImpl* sys = self->system;
    std::lock_guard<std::recursive_mutex> hold(sys->lock);
    // Takes the lock a second time, which a recursive mutex allows. The unit has to leave its
    // chain or channel before it is deleted, or the next mix would call into freed memory.
    remove();
    sys->dsps.erase(std::remove(sys->dsps.begin(), sys->dsps.end(), self), sys->dsps.end());
    DestroyEffect(self);
    KitDelete(self, kMemoryDSP);
    return kOk;
}

Result DSP::setActive(bool active)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    self->active = active;
    return kOk;
}

Result DSP::getActive(bool* active)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    *active = self->active;
    return kOk;
}

Result DSP::setBypass(bool bypass)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    self->bypass = bypass;
    return kOk;
}

Result DSP::getBypass(bool* bypass)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    *bypass = self->bypass;
    return kOk;
}

// There are 16 parameters whatever the unit's type. A value is checked just for being finite here,
// not against the range of an effect.
Result DSP::setParameter(int index, float value)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    if (index < 0 || index >= 16 || !Finite(value))
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    self->parameters[index] = value;
    return kOk;
}

Result DSP::getParameter(int index, float* value)
{
    DSPImpl* self = static_cast<DSPImpl*>(this);
    if (index < 0 || index >= 16)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    *value = self->parameters[index];
    return kOk;
}

Result DSP::getUserData(void** data)
{
    *data = static_cast<DSPImpl*>(this)->description.userData;
    return kOk;
}

// ---------------------------------------------------------------------------------------------
// Reverb

Result Reverb::release()
{
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    SystemImpl* sys = self->system;
    std::lock_guard<std::recursive_mutex> hold(sys->lock);
    // Taken off the list before it is deleted, since Mix walks that list. The lock belongs to the
    // system and so outlives the reverb.
    sys->reverbs.erase(std::remove(sys->reverbs.begin(), sys->reverbs.end(), self), sys->reverbs.end());
    KitDelete(self, kMemoryReverb);
    return kOk;
}

// A null position keeps the old one. With equal distances there is no fade: full weight up to that
// distance and none beyond it.
Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    if ((position && !Finite(*position)) || !Finite(minDistance) || !Finite(maxDistance) ||
        minDistance < 0.0f || maxDistance < minDistance)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    if (position)
        self->position = *position;
    self->minDistance = minDistance;
    self->maxDistance = maxDistance;
    return kOk;
}

// Mix passes the properties on whenever it picks this reverb, so a change is heard from the next
// block.
Result Reverb::setProperties(const ReverbProperties& properties)
{
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    self->properties = properties;
    return kOk;
}

Result Reverb::getProperties(ReverbProperties* properties)
{
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    *properties = self->properties;
    return kOk;
}

// Mix passes over an inactive reverb when it chooses, so one with less weight can take its place.
Result Reverb::setActive(bool active)
{
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->system->lock);
    self->active = active;
    return kOk;
}
} // namespace AudioKit
} // namespace Platform
