// The kit's outputs: SDL2's audio device, whose callback thread is the mixer thread (on SDL2's
// dummy driver, which has no device, the kit's own thread paces that mix); "no sound",
// which mixes and drops the mix as the wall clock runs, in `update`; the manual output mixes only
// in MixManual.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Platform/Audio/AudioKitInternal.h"

namespace Platform
{
namespace AudioKit
{
namespace
{
uint64_t NowMicroseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void SdlCallback(void* user, Uint8* stream, int length)
{
    SystemImpl* system = static_cast<SystemImpl*>(user);
    const unsigned int frames = unsigned(length) / (sizeof(float) * unsigned(system->OutputChannels()));
    std::lock_guard<std::recursive_mutex> hold(system->lock);
    system->Mix(reinterpret_cast<float*>(stream), frames);
}

bool StartSdlAudio()
{
    return SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

bool OnDummyDriver()
{
    const char* name = SDL_GetCurrentAudioDriver();
    return name && std::strcmp(name, "dummy") == 0;
}
} // namespace

// One buffer mixed each buffer's period of the wall clock, as SDL2's dummy driver calls back,
// until StopOutput wakes the thread.
void SystemImpl::RunPacedMixer()
{
    std::vector<float> buffer;
    std::unique_lock<std::recursive_mutex> hold(lock);
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(double(bufferLength) / double(sampleRate)));
    auto next = std::chrono::steady_clock::now();
    while (!pacedMixerStop)
    {
        buffer.resize(size_t(bufferLength) * unsigned(OutputChannels()));
        Mix(buffer.data(), bufferLength);
        // A mixer held up (a stopped process, a busy machine) goes on from now, as a device's
        // callback would, rather than mixing the missed buffers at once.
        next = std::max(next + period, std::chrono::steady_clock::now());
        pacedMixerWake.wait_until(hold, next, [this] { return pacedMixerStop; });
    }
}

// The drivers an output offers: SDL2's devices (the default device counts as one while its
// audio starts at all); one for the others.
int CountDrivers(OutputType output)
{
    if (output != kOutputSDL && output != kOutputAutoDetect)
        return 1;
    if (!StartSdlAudio())
        return 0;
    const int devices = SDL_GetNumAudioDevices(0);
    return devices > 0 ? devices : 1;
}

bool SystemImpl::StartOutput()
{
    activeOutput = output;
    if (output == kOutputAutoDetect)
        activeOutput = StartSdlAudio() ? kOutputSDL : kOutputNoSound;
    if (activeOutput == kOutputNoSound)
        noSoundLastTicks = NowMicroseconds();
    if (activeOutput != kOutputSDL)
        return true;
    if (!StartSdlAudio())
        return false;
    if (OnDummyDriver())
    {
        pacedMixerStop = false;
        pacedMixer = std::thread([this] { RunPacedMixer(); });
        return true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(OutputChannels());
    want.samples = Uint16(bufferLength);
    want.callback = SdlCallback;
    want.userdata = this;
    const int devices = SDL_GetNumAudioDevices(0);
    const char* name = driver > 0 && driver < devices ? SDL_GetAudioDeviceName(driver, 0) : nullptr;
    // SDL2 holds its device lock while it calls back, and the callback takes ours: the device is
    // opened and started without ours held (a block mixed before the system is ready is silence).
    lock.unlock();
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (device != 0)
        SDL_PauseAudioDevice(device, 0);
    lock.lock();
    if (device == 0)
        return false;
    sdlDevice = device;
    sdlStarted = true;
    return true;
}

void SystemImpl::StopOutput()
{
    if (pacedMixer.joinable())
    {
        // The mixer takes our lock between buffers: woken, it ends without mixing again.
        pacedMixerStop = true;
        pacedMixerWake.notify_all();
        lock.unlock();
        pacedMixer.join();
        lock.lock();
    }
    if (sdlStarted)
    {
        // Closing waits for the callback in progress; it must not wait on our lock while we hold it.
        const SDL_AudioDeviceID device = sdlDevice;
        sdlStarted = false;
        sdlDevice = 0;
        lock.unlock();
        SDL_CloseAudioDevice(device);
        lock.lock();
    }
}

Result System::update()
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!self->initialised)
        return kErrInitialization;
    if (self->activeOutput == kOutputNoSound)
    {
        const uint64_t now = NowMicroseconds();
        uint64_t frames = (now - self->noSoundLastTicks) * uint64_t(self->sampleRate) / 1000000u;
        if (frames > uint64_t(self->sampleRate))
            frames = uint64_t(self->sampleRate);
        if (frames)
        {
            self->noSoundLastTicks = now;
            if (!self->mix.Resize(size_t(self->bufferLength) * self->OutputChannels()))
                return kErrMemory;
            while (frames)
            {
                const unsigned int piece =
                    unsigned(frames < self->bufferLength ? frames : self->bufferLength);
                self->Mix(self->mix.Data(), piece);
                frames -= piece;
            }
        }
    }
    return kOk;
}

Result System::MixManual(float* out, unsigned int frames)
{
    SystemImpl* self = static_cast<SystemImpl*>(this);
    std::lock_guard<std::recursive_mutex> hold(self->lock);
    if (!self->initialised || self->activeOutput != kOutputManual)
        return kErrNotReady;
    if (!out && frames)
        return kErrInvalidParam;
    while (frames)
    {
        const unsigned int piece = frames < self->bufferLength ? frames : self->bufferLength;
        self->Mix(out, piece);
        out += size_t(piece) * self->OutputChannels();
        frames -= piece;
    }
    return kOk;
}
} // namespace AudioKit
} // namespace Platform
