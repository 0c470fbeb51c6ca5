/*
 * Makes the kit's sounds for a clip and turns them into channels that sources play. The samples
 * come from a download, script callbacks, a range of a resource file or bytes in memory;
 * CreateSound picks the source and LoadSound replaces the old sounds and reads the format back.
 * CreateChannel then plays the shared sound, a fresh one, or a free stream instance, since
 * overlapping plays of a stream need a sound each. When there are stream instances, the first one
 * holds the same sound as m_Sound, which decides how sounds are released. GetData and SetData
 * convert between floats and the sound's own PCM layout under a lock.
 */
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptingHooks.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/WebFiles/WWW.h"

using namespace Platform::AudioKit;

namespace
{
void ClipError(const std::string& message, const AudioClip& clip, uint32_t mode = LogModeError)
{
    ReportLogMessage(message.c_str(), 0, "", __LINE__, mode, clip.GetInstanceID(), 0);
}

// Script samples are expected in [-1, 1); +1.0 and beyond saturate at the largest value of the
// width instead of wrapping to the most negative one.
int32_t ToInteger(float value, double scale, int64_t largest)
{
    // NaN is the one value unequal to itself. It must go before the clamp, which would let it
    // through to an integer conversion that is undefined for it.
    if (!(value == value))
        return 0;
    // With the 16-bit scale of 32768, 0.5 gives 16384, -1.0 gives -32768 and 1.0 gives 32768,
    // which the clamp lowers to 32767. Working in double keeps the 32-bit limits exact, so the
    // final cast is in range.
    const double scaled = std::trunc(double(value) * scale);
    return int32_t(std::clamp<double>(scaled, double(-largest - 1), double(largest)));
}
// The kit reads a download clip through these, on its own threads, each under the download's
// lock: the bytes received so far are the file, and its size is what they let one expect.
struct DownloadCursor
{
    size_t position;
    size_t reportedSize;
};

Result OpenDownload(const char*, int, unsigned int* fileSize, void** handle, void** userData)
{
    // Opening gets the user data by address, while reading and seeking get the download pointer
    // itself.
    WWW* download = userData ? static_cast<WWW*>(*userData) : nullptr;
    if (!handle || !download)
        return kErrInvalidParam;
    // Size and progress are taken under one lock so that the estimate below rests on two values of
    // the same moment.
    download->LockReceivedData();
    const size_t received = download->GetReceivedSize();
    const float progress = download->GetDownloadProgress();
    download->UnlockReceivedData();
    if (received == 0)
        return kErrNotReady;
    // The full size is estimated from the progress: 1000 bytes at 0.25 give 4000. With a progress
    // of zero or outside the range, the bytes received so far count as the whole. The cap keeps
    // the result within the unsigned int reported to the kit.
    double expected = progress > 0.0f && progress <= 1.0f ? double(received) / progress : double(received);
    expected = std::min(expected, double(UINT32_MAX));
    void* memory = VANTU_MALLOC(kMemAudio, sizeof(DownloadCursor));
    if (!memory)
        return kErrMemory;
    // The cursor has no destructor work, so CloseDownload only frees its memory, under the same
    // label.
    DownloadCursor* cursor = new (memory) DownloadCursor{0, size_t(expected)};
    if (fileSize)
        *fileSize = unsigned(cursor->reportedSize);
    *handle = cursor;
    return kOk;
}

Result CloseDownload(void* handle, void*)
{
    if (handle)
        VANTU_FREE(kMemAudio, handle);
    return kOk;
}

Result ReadDownload(void* handle, void* buffer, unsigned int size, unsigned int* read, void* userData)
{
    DownloadCursor* cursor = static_cast<DownloadCursor*>(handle);
    WWW* download = static_cast<WWW*>(userData);
    if (read)
        *read = 0;
    if (!cursor || !download || (!buffer && size))
        return kErrInvalidParam;
    download->LockReceivedData();
    const size_t received = download->GetReceivedSize();
    // Checked before the subtraction below, which is unsigned and would wrap to a huge count.
    if (cursor->position > received)
    {
        download->UnlockReceivedData();
        return kErrNotReady;
    }
    const size_t count = std::min<size_t>(size, received - cursor->position);
    if (count)
        std::memcpy(buffer, download->GetReceivedData() + cursor->position, count);
    download->UnlockReceivedData();
    cursor->position += count;
    if (read)
        *read = unsigned(count);
    // A short read still hands over its bytes, together with the end-of-file code: 4096 asked with
    // 1000 left copies 1000 and returns kErrFileEOF. Asking for exactly what is left returns kOk.
    return count < size ? kErrFileEOF : kOk;
}

Result SeekDownload(void* handle, unsigned int position, void* userData)
{
    DownloadCursor* cursor = static_cast<DownloadCursor*>(handle);
    WWW* download = static_cast<WWW*>(userData);
    if (!cursor || !download)
        return kErrInvalidParam;
    download->LockReceivedData();
    const size_t received = download->GetReceivedSize();
    download->UnlockReceivedData();
    // Both bounds count: the estimate may lie beyond the bytes received, and the download may have
    // grown past the size reported at opening. Seeking to the very end of the received bytes is
    // allowed.
    if (position > received || position > cursor->reportedSize)
        return kErrFileCouldNotSeek;
    cursor->position = position;
    return kOk;
}

// The extension of a URL's path, lower-cased (no query or fragment).
std::string UrlExtension(const std::string& url)
{
    // The query is cut first so that its dots and slashes do not count:
    // "music.v2/Song.MP3?x=a.wav" gives "mp3". For "music.v2/song" the last dot lies before the
    // last slash, so it belongs to a folder and the result is empty.
    const std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}
} // namespace

AudioClip::~AudioClip()
{
    // The sounds go before the download because the kit reads a download sound through callbacks
    // that use it.
    ReleaseSounds();
    if (m_Download)
        m_Download->Release();
    m_Download = nullptr;
}

// Only these settings return to their defaults. Sounds, bytes and download stay, which is why
// InitUserClip releases the sounds itself.
void AudioClip::Reset()
{
    m_Format = 0;
    m_Type = 0;
    m_3D = true;
    m_UseHardware = false;
    m_Stream = 0;
}

void AudioClip::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (!(awakeMode & 2))
        LoadSound();
}

// The flags are worked out from the fields at each call, and other methods test them to learn
// whether the clip streams. A download counts as a stream here even when CreateDownloadSound makes
// a sample of it, so unless it plays while downloading it can go through the stream instances.
uint32_t AudioClip::GetLoadMode() const
{
    uint32_t mode = kMode3DCustomRolloff | kModeMpegSearch | kModeSoftware | kModeLoopNormal;
    mode |= m_3D ? kMode3D : kMode2D;
    if (m_UserClip)
        return mode | kModeOpenUser | (m_UserStream ? kModeCreateStream : 0);
    // With m_Stream at 1 the bytes stay encoded in memory: these types become a compressed sample,
    // the others a stream over the bytes. An mp3 clip (13) takes the first way, an ogg clip (14)
    // the second. Any other m_Stream value leaves the clip to be decoded on load.
    const bool packedType = m_Type == 2 || m_Type == 10 || m_Type == 12 || m_Type == 13 || m_Type == 17 ||
                            m_Type == 20 || m_Type == 21 || m_Type == 22;
    if (m_Download)
        mode |= kModeCreateStream;
    else if (!m_ResourcePath.empty())
        mode |= kModeCreateStream;
    else if (m_Stream == 1 && packedType)
        mode |= kModeOpenMemory | kModeCreateCompressedSample;
    else if (m_Stream == 1)
        mode |= kModeOpenMemory | kModeCreateStream;
    else
        mode |= kModeOpenMemory;
    if (m_Type == 10 || m_Type == 12 || m_Type == 13 || m_Type == 17 || m_Type == 21)
        mode |= kModeAccurateTime;
    return mode;
}

// Tries the sources in a fixed order, so a download wins over script callbacks, those over a
// resource path, and that over bytes in memory. The result is not stored here: the caller owns the
// sound and must release it. Null means no manager, no source, a download still awaited or a
// failure in the kit.
Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager && m_Download)
    {
        // A clip that must be complete before it plays waits for the whole download.
        if (!m_PlayWhileDownloading && !m_Download->IsDone())
            return nullptr;
        return CreateDownloadSound();
    }
    if (manager && m_UserClip)
    {
        // Four bytes for each float of each channel, multiplied in 64 bits so that a long clip
        // cannot wrap: 2 channels of 44100 frames give 352800. A negative channel count is taken
        // as 0 and refused below, as is a size that does not fit the 32-bit length.
        const uint64_t bytes = uint64_t(m_Channels > 0 ? m_Channels : 0) * m_UserLengthFrames * 4;
        if (bytes == 0 || bytes > UINT32_MAX)
        {
            ClipError("Cannot create the audioclip " + std::string(GetName()) +
                          ": its length and channel count give no sound the audio system can hold",
                      *this);
            return nullptr;
        }
        CreateSoundInfo info{};
        info.size = sizeof(info);
        info.length = unsigned(bytes);
        info.numChannels = m_Channels;
        info.defaultFrequency = m_Frequency;
        info.format = kFormatPCMFloat;
        // The callbacks are static and find the clip again through userData, so this sound must
        // not outlive the clip.
        info.pcmReadCallback = &PCMReadCallback;
        info.pcmSetPositionCallback = &PCMSetPositionCallback;
        info.userData = this;
        return manager->CreateKitSound(GetName(), GetLoadMode(), info, false);
    }
    if (manager && !m_ResourcePath.empty())
    {
        CreateSoundInfo info{};
        info.size = sizeof(info);
        info.suggestedSoundType = SoundType(m_Type);
        info.format = SoundFormat(m_Format);
        // Length and offset mark out the clip's own range within the file at the resource path.
        info.length = m_ResourceSize;
        info.fileOffset = m_ResourceOffset;
        info.defaultFrequency = m_Frequency;
        info.numChannels = m_Channels;
        info.userData = this;
        Sound* sound = manager->CreateKitSound(m_ResourcePath.c_str(), GetLoadMode(), info, m_UseHardware);
        if (!sound && !m_DecodeErrorReported)
        {
            m_DecodeErrorReported = true;
            ClipError("Cannot decode the audioclip " + std::string(GetName()) + ": " +
                          manager->GetLastErrorString(),
                      *this);
        }
        return sound;
    }
    if (!manager || m_AudioData.empty())
        return nullptr;
    CreateSoundInfo info{};
    info.size = sizeof(info);
    info.suggestedSoundType = SoundType(m_Type);
    info.format = SoundFormat(m_Format);
    info.length = unsigned(m_AudioData.size());
    info.defaultFrequency = m_Frequency;
    info.numChannels = m_Channels;
    info.userData = this;
    const uint32_t mode = GetLoadMode();
    // The name parameter carries the address of the bytes here. Whenever this point is reached,
    // GetLoadMode has set kModeOpenMemory, which tells the kit to read it so, with info.length as
    // the count.
    Sound* sound =
        manager->CreateKitSound(reinterpret_cast<const char*>(m_AudioData.data()), mode, info, m_UseHardware);
    // Reported once for each clip: while there is no sound, CreateChannel tries again at every
    // play and would repeat the message each time.
    if (!sound && !m_DecodeErrorReported)
    {
        m_DecodeErrorReported = true;
        std::string message =
            "Cannot decode the audioclip " + std::string(GetName()) + ": " + manager->GetLastErrorString();
        // A few bytes can declare hours of sound: a clip decoded on load is bound by the kit.
        if (manager->GetLastError() == Platform::AudioKit::kErrMemory &&
            !(mode &
              (Platform::AudioKit::kModeCreateStream | Platform::AudioKit::kModeCreateCompressedSample)))
            message += " (decoded on load, a clip may take at most " +
                       std::to_string(Platform::AudioKit::kMaxDecodedSampleBytes >> 20) +
                       " MB; keep it compressed or stream it)";
        ClipError(message, *this);
    }
    // The bytes stay even when the kit holds its own copy: a restart of the kit (a change of
    // speaker mode) makes every sound again from them.
    return sound;
}

Sound* AudioClip::CreateDownloadSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || !m_Download)
        return nullptr;
    // No length is filled in, since OpenDownload reports the size when the kit opens the file.
    CreateSoundInfo info{};
    info.size = sizeof(info);
    info.suggestedSoundType = SoundType(m_Type);
    info.format = SoundFormat(m_Format);
    info.defaultFrequency = m_Frequency;
    info.numChannels = m_Channels;
    info.decodeBufferSize = 16384;
    info.userData = m_Download;
    info.userOpen = &OpenDownload;
    info.userClose = &CloseDownload;
    info.userRead = &ReadDownload;
    info.userSeek = &SeekDownload;
    uint32_t mode = m_Type == kTypeMPEG ? (kModeMpegSearch | kModeSoftware | kMode3D)
                                        : (kModeIgnoreTags | kModeSoftware | kMode3D);
    if (!m_3D)
        mode = (mode & ~kMode3D) | kMode2D;
    mode |= m_Type == kTypeRaw ? (kMode3DCustomRolloff | kModeOpenRaw | kModeLoopNormal)
                               : (kMode3DCustomRolloff | kModeLoopNormal);
    // A clip that plays while downloading must stream what has arrived. Otherwise CreateSound has
    // already waited for the end, and the whole sound can be made as a sample.
    mode |= m_PlayWhileDownloading ? kModeCreateStream : kModeCreateSample;
    // The URL only serves as a name: OpenDownload ignores it and takes the bytes from the
    // download.
    return manager->CreateKitSound(m_Download->GetUrl().c_str(), mode, info, m_UseHardware);
}

bool AudioClip::IsReadyToPlay()
{
    // A clip without a download counts as ready even if it has no sound. For a download not yet
    // loaded the question does work: each call tries to make the sound from what has arrived.
    if (!m_Download || m_LoadState == 0)
        return true;
    return LoadSound();
}

// The checks all come before the first change to the clip, so a refused call leaves its earlier
// download and settings alone. True means that the download was accepted, not that a sound exists
// yet; IsReadyToPlay tries again later.
bool AudioClip::InitFromStream(WWW* download, bool is3D, bool playWhileDownloading, int32_t type)
{
    if (!download)
        return false;
    const std::string url = download->GetUrl();
    const std::string extension = UrlExtension(url);
    if (type == 0)
        type = AudioTypeFromExtension(extension.c_str());
    if (type == 0)
    {
        ClipError(FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.",
                               url.c_str()),
                  *this);
        return false;
    }
    if (playWhileDownloading && (type == kTypeIT || type == kTypeMOD || type == kTypeS3M || type == kTypeXM))
    {
        ClipError("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                  "before they can play.",
                  *this);
        return false;
    }
    if (type == kTypeOggVorbis)
    {
        ClipError(FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()), *this);
        return false;
    }
    // Retained before the old one is released, so that passing in the download the clip already
    // holds cannot drop its last reference.
    download->Retain();
    if (m_Download)
        m_Download->Release();
    m_Download = download;
    m_PlayWhileDownloading = playWhileDownloading;
    m_Type = type;
    m_3D = is3D;
    LoadSound();
    return true;
}

bool AudioClip::LoadSound()
{
    // The old sounds go first, so a failure below leaves the clip with no sound rather than the
    // earlier one.
    ReleaseSounds();
    m_Sound = CreateSound();
    if (!m_Sound)
        return false;
    m_LoadState = 0;
    // A clip playing while it downloads, and a hardware-decoded stream, make a fresh sound at
    // every play instead.
    if ((GetLoadMode() & kModeCreateStream) && !IsHardwareStream() && !(m_Download && m_PlayWhileDownloading))
        m_StreamInstances.push_back({m_Sound, Channel(), 0});
    // This needs m_Sound, so it comes before a hardware stream's sound is given up.
    ReadSoundInfo();
    // For a hardware stream this sound only served to read the format. The load state stays 0 with
    // m_Sound null, which keeps CreateChannel from loading again before it makes the sound for a
    // play.
    if (IsHardwareStream())
    {
        m_Sound->release();
        m_Sound = nullptr;
    }
    return true;
}

void AudioClip::ReadSoundInfo()
{
    SoundType type = kTypeUnknown;
    SoundFormat format = kFormatNone;
    m_Sound->getFormat(&type, &format, &m_Channels, &m_BitsPerSample);
    // A stored type or format wins and is filled in only when it is 0. Channels, bit depth,
    // frequency and the 3D flag are instead taken from the sound each time.
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    float frequency = 0;
    m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = int(frequency);
    uint32_t mode = 0;
    m_Sound->getMode(&mode);
    m_3D = (mode & kMode3D) != 0;
}

void AudioClip::ReleaseSounds()
{
    // The first stream instance holds the same sound as m_Sound, so just one of the two branches
    // may release it; doing both would release it twice.
    if (m_StreamInstances.empty())
    {
        if (m_Sound)
            m_Sound->release();
    }
    else
    {
        for (StreamInstance& instance : m_StreamInstances)
        {
            instance.channel.stop();
            instance.sound->release();
        }
        m_StreamInstances.clear();
    }
    m_Sound = nullptr;
    // Any state but 0 lets IsReadyToPlay and CreateChannel try to load again.
    m_LoadState = 3;
}

Channel AudioClip::CreateChannel(AudioSource* source)
{
    AudioManager* manager = GetAudioManagerPtr();
    // A clip that woke before the kit started makes its sound on its first play.
    if (manager && !m_Sound && m_LoadState != 0 && !m_AudioData.empty())
        LoadSound();
    if (manager && m_Download && m_PlayWhileDownloading)
    {
        // The sound is made again over what has arrived by now.
        ReleaseSounds();
        // If the sound cannot be made, the state keeps the value ReleaseSounds gave it and the
        // caller gets a null channel.
        if ((m_Sound = CreateSound()))
            m_LoadState = 0;
    }
    else if (manager && IsHardwareStream())
    {
        // Each play of a hardware-decoded stream has a sound of its own, made from the path or
        // the bytes; the one before goes, with the channel that played it.
        if (m_Sound)
            m_Sound->release();
        m_Sound = CreateSound();
    }
    if (!manager || !m_Sound)
        return Channel();
    Channel channel;
    // A decoded sound can be shared by several channels, and the two special streams have just
    // received a sound of their own, so these play m_Sound directly. Any other stream needs a
    // sound that no running channel is using.
    if (!(GetLoadMode() & kModeCreateStream) || IsHardwareStream() || (m_Download && m_PlayWhileDownloading))
        channel = manager->PlayKitSound(m_Sound, true);
    else
        channel = GetFreeStreamInstance(source);
    channel.setMode(m_3D ? kMode3D : kMode2D);
    return channel;
}

Channel AudioClip::GetFreeStreamInstance(AudioSource* source)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager)
        return Channel();
    StreamInstance* free = nullptr;
    for (StreamInstance& instance : m_StreamInstances)
    {
        bool paused = false;
        // An instance is free when it was never played or when the kit no longer knows its
        // channel. The paused value itself is not looked at: the call only probes the handle, so a
        // paused channel keeps its instance.
        if (instance.channel.IsNull() || instance.channel.getPaused(&paused) == kErrInvalidHandle)
        {
            free = &instance;
            break;
        }
    }
    if (free)
    {
        // The source that still holds the ended channel lets it go before the sound plays again.
        Object* owner = free->owner ? Object::IDToPointer(free->owner) : nullptr;
        // The owner is kept as an instance ID, so it is looked up and its class checked before the
        // cast.
        if (owner && owner->IsDerivedFrom(ClassID_AudioSource) && !free->channel.IsNull())
            static_cast<AudioSource*>(owner)->ReleaseChannel(free->channel);
    }
    else
    {
        // All instances are busy, so the list grows by one. Three overlapping plays leave three
        // instances, which later plays use again and ReleaseSounds clears.
        Sound* sound = nullptr;
        if (!(sound = CreateSound()))
            return Channel();
        m_StreamInstances.push_back({sound, Channel(), 0});
        // Taken after the push, which may move the elements and leave an earlier pointer dangling.
        free = &m_StreamInstances.back();
    }
    free->channel = manager->PlayKitSound(free->sound, true);
    free->owner = source ? source->GetInstanceID() : 0;
    return free->channel;
}

void AudioClip::InitUserClip(const std::string& name, unsigned int frames, int channels, int frequency,
                             bool is3D, bool stream)
{
    // Reset comes before the fields are set, as it would otherwise wipe the format and the 3D flag
    // given here.
    Reset();
    ReleaseSounds();
    m_UserClip = true;
    m_UserLengthFrames = frames;
    m_UserStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_3D = is3D;
    m_Format = kFormatPCMFloat;
    m_BitsPerSample = 32;
    SetName(name.c_str());
    // The script methods must be known before the sound is made, because a read that finds no
    // reader method yields only silence.
    SetupPCMCallbacks();
    m_Sound = CreateSound();
    if (!m_Sound)
        return;
    m_LoadState = 0;
    if (stream)
        m_StreamInstances.push_back({m_Sound, Channel(), 0});
}

void AudioClip::SetupPCMCallbacks()
{
    const AudioScriptingHooks& hooks = GetAudioScriptingHooks();
    // The domain is stored along with the methods, since the callbacks pass both to the hooks. The
    // methods are nulled before the search so that none from an earlier setup survives when the
    // hook is absent.
    m_UserDomain = hooks.currentDomain ? hooks.currentDomain() : nullptr;
    m_PCMReaderMethod = m_PCMSetPositionMethod = nullptr;
    if (hooks.findClipCallbacks)
        hooks.findClipCallbacks(*this, &m_PCMReaderMethod, &m_PCMSetPositionMethod);
}

// Fills the kit's buffer from the script reader and answers kOk even when nothing could be read.
// The count passed on is in floats over all channels: 4096 bytes are 1024 floats, or 512 frames of
// a stereo clip.
Result AudioClip::PCMReadCallback(Sound* sound, void* data, unsigned int bytes)
{
    void* user = nullptr;
    if (!sound || !data || sound->getUserData(&user) != kOk || !user)
        return kOk;
    AudioClip& clip = *static_cast<AudioClip*>(user);
    const AudioScriptingHooks& hooks = GetAudioScriptingHooks();
    float* samples = static_cast<float*>(data);
    // A read that is not done leaves silence: the buffer never keeps older samples.
    if (!hooks.runClipReader || !clip.m_PCMReaderMethod ||
        !hooks.runClipReader(clip, clip.m_UserDomain, clip.m_PCMReaderMethod, samples, bytes / 4))
        std::memset(data, 0, bytes);
    else
        ReplaceNonFiniteSamples(samples, bytes / 4);
    return kOk;
}

Result AudioClip::PCMSetPositionCallback(Sound* sound, int, unsigned int position, TimeUnit)
{
    void* user = nullptr;
    if (!sound || sound->getUserData(&user) != kOk || !user)
        return kOk;
    AudioClip& clip = *static_cast<AudioClip*>(user);
    const AudioScriptingHooks& hooks = GetAudioScriptingHooks();
    if (hooks.runClipSetPosition && clip.m_PCMSetPositionMethod)
        hooks.runClipSetPosition(clip, clip.m_UserDomain, clip.m_PCMSetPositionMethod, int32_t(position));
    return kOk;
}

void AudioClip::SetIs3D(bool is3D)
{
    m_3D = is3D;
    if (m_Sound)
        m_Sound->setMode(is3D ? kMode3D : kMode2D);
    // Channels already playing keep a mode of their own, so the stream channels are changed one by
    // one. Channels started later get theirs from m_3D in CreateChannel.
    for (StreamInstance& instance : m_StreamInstances)
        instance.channel.setMode(is3D ? kMode3D : kMode2D);
}

float AudioClip::GetLength() const
{
    unsigned int ms = 0;
    if (!m_Sound || m_Sound->getLength(&ms, kTimeMs) != kOk)
        return 0.0f;
    return float(ms) / 1000.0f;
}

// Counts frames and not single values: one second of stereo at 44100 Hz gives 44100. GetData and
// SetData measure their counts and offsets in the same unit.
unsigned int AudioClip::GetSampleCount() const
{
    unsigned int frames = 0;
    if (!m_Sound || m_Sound->getLength(&frames, kTimePCM) != kOk)
        return 0;
    return frames;
}

// The sample layout of the kit sound itself, which may disagree with the clip's stored format:
// the conversion must step by the width the sound's bytes really have. False (with an error
// naming the clip) for a sound whose samples are not PCM.
static bool KitSampleLayout(Sound& sound, const AudioClip& clip, SoundFormat& format, int& channels,
                            int& bytesPerSample)
{
    SoundType type = kTypeUnknown;
    int bits = 0;
    format = kFormatNone;
    channels = 0;
    sound.getFormat(&type, &format, &channels, &bits);
    // Bytes for each sample, indexed by format number: the integer widths from 8 to 32 bits, then
    // float. The range is checked before the lookup, so no other format reaches past the table; it
    // gives 0 and is refused.
    static const int kBytes[] = {0, 1, 2, 3, 4, 4};
    bytesPerSample = format >= kFormatPCM8 && format <= kFormatPCMFloat ? kBytes[format] : 0;
    if (bytesPerSample == 0 || channels <= 0)
    {
        ClipError("Cannot access the samples of the audioclip " + std::string(clip.GetName()) +
                      ": its sound holds no PCM samples",
                  clip);
        return false;
    }
    return true;
}

// Copies interleaved samples as floats. The caller's array must have room for frames times the
// channel count of the kit's sound. A count above the clip's length is cut with a warning; unlike
// in SetData, the offset plays no part in that cut.
bool AudioClip::GetData(float* data, int frames, int offsetFrames)
{
    if (!m_Sound)
        return false;
    uint32_t mode = 0;
    m_Sound->getMode(&mode);
    if (mode & kModeCreateStream)
    {
        ClipError("Cannot get data from streamed sample", *this);
        return false;
    }
    const int64_t total = GetSampleCount();
    if (!data || frames < 0 || offsetFrames < 0 || offsetFrames >= total)
    {
        ClipError("Cannot get data: the sample count and offset must lie within the audioclip", *this);
        return false;
    }
    if (frames > total)
    {
        ClipError("Data longer than the AudioClip: " + std::string(GetName()) + ". " + std::to_string(total) +
                      " sample(s) copied",
                  *this, LogModeWarning);
        frames = int(total);
    }
    if (frames == 0)
        return true;
    SoundFormat format;
    int channels, bytesPerSample;
    if (!KitSampleLayout(*m_Sound, *this, format, channels, bytesPerSample))
        return false;
    const unsigned int bytesPerFrame = unsigned(channels * bytesPerSample);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // The lock works in bytes: in 16-bit stereo, a frame is 4 bytes and frame 100 starts at byte
    // 400. It can answer with two separate parts, which the loop below reads in turn.
    const Result result = m_Sound->lock(unsigned(offsetFrames) * bytesPerFrame,
                                        unsigned(frames) * bytesPerFrame, &p1, &p2, &l1, &l2);
    if (result != kOk)
    {
        ClipError(KitErrorString(result), *this);
        return false;
    }
    const size_t limit = size_t(frames) * bytesPerFrame;
    // Together the parts would hold more than was asked for and than the caller's array has room
    // for, so nothing is copied. The lock is undone first, as on every way out once it has
    // succeeded.
    if (p2 && size_t(l1) + l2 > limit)
    {
        ClipError("Array can not hold the number of samples (" + std::to_string(size_t(l1) + l2 - limit) +
                      ")",
                  *this, LogModeWarning);
        m_Sound->unlock(p1, p2, l1, l2);
        return false;
    }
    size_t written = 0;
    for (int part = 0; part < 2; ++part)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(part ? p2 : p1);
        // The second part gets only what the first left: of 400 bytes in 16-bit stereo, a first
        // part of 300 writes 150 samples and leaves 100. The inner minimum keeps the unsigned
        // subtraction from going below zero.
        const size_t length =
            std::min<size_t>(part ? l2 : l1, limit - std::min(limit, written * bytesPerSample));
        for (size_t at = 0; bytes && at + bytesPerSample <= length; at += bytesPerSample)
        {
            const uint8_t* b = bytes + at;
            float value = 0.0f;
            switch (format)
            {
            case 1:
                value = float(int8_t(b[0])) / 128.0f;
                break;
            case 2:
                // Low byte first: the bytes 00 40 make 16384, which gives 0.5.
                value = float(int16_t(uint16_t(b[0] | b[1] << 8))) / 32768.0f;
                break;
            case 3:
                // The three bytes are placed at the top of the word so that shifting back down by
                // 8 carries the sign: FF FF FF becomes -1 and not 16777215.
                value =
                    float(int32_t(uint32_t(b[0]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 24) >> 8) /
                    8388608.0f;
                break;
            case 4:
            {
                int32_t v;
                std::memcpy(&v, b, 4);
                value = float(double(v) / 2147483648.0);
                break;
            }
            default:
                std::memcpy(&value, b, 4);
            }
            data[written++] = value;
        }
    }
    m_Sound->unlock(p1, p2, l1, l2);
    return true;
}

bool AudioClip::SetData(const float* data, int frames, int offsetFrames)
{
    if (!m_Sound)
        return false;
    uint32_t mode = 0;
    m_Sound->getMode(&mode);
    if (mode & kModeCreateStream)
    {
        ClipError("Cannot set data on streamed sample", *this);
        return false;
    }
    const int64_t total = GetSampleCount();
    if (!data || frames < 0 || offsetFrames < 0 || offsetFrames >= total)
    {
        ClipError("Cannot set data: the sample count and offset must lie within the audioclip", *this);
        return false;
    }
    // Added in 64 bits so that a large offset and count cannot overflow. In a clip of 1000 frames,
    // 300 frames at offset 900 report 200 discarded and keep 100.
    if (int64_t(offsetFrames) + frames > total)
    {
        ClipError("Data too long to fit the audioclip: " + std::string(GetName()) + ". " +
                      std::to_string(int64_t(offsetFrames) + frames - total) + " sample(s) discarded",
                  *this, LogModeWarning);
        frames = int(total - offsetFrames);
    }
    if (frames == 0)
        return true;
    SoundFormat format;
    int channels, bytesPerSample;
    if (!KitSampleLayout(*m_Sound, *this, format, channels, bytesPerSample))
        return false;
    const unsigned int bytesPerFrame = unsigned(channels * bytesPerSample);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    const Result result = m_Sound->lock(unsigned(offsetFrames) * bytesPerFrame,
                                        unsigned(frames) * bytesPerFrame, &p1, &p2, &l1, &l2);
    if (result != kOk)
    {
        ClipError(KitErrorString(result), *this);
        return false;
    }
    // The number of floats taken from the caller, by the channel count of the kit's sound and not
    // the clip's stored one. The loop stops there even if the locked parts are longer, so it does
    // not read past the array.
    const size_t samples = size_t(frames) * channels;
    size_t read = 0;
    for (int part = 0; part < 2; ++part)
    {
        uint8_t* bytes = static_cast<uint8_t*>(part ? p2 : p1);
        const size_t length = part ? l2 : l1;
        for (size_t at = 0; bytes && at + bytesPerSample <= length && read < samples; at += bytesPerSample)
        {
            uint8_t* b = bytes + at;
            const float value = data[read++];
            switch (format)
            {
            case 1:
                // Stored as a signed byte, which is how GetData reads it back.
                b[0] = uint8_t(ToInteger(value, 128.0, 127));
                break;
            case 2:
            {
                const int32_t v = ToInteger(value, 32768.0, 32767);
                b[0] = uint8_t(v);
                b[1] = uint8_t(v >> 8);
                break;
            }
            case 3:
            {
                // Written low byte first: 0.5 gives 4194304, stored as 00 00 40.
                const int32_t v = ToInteger(value, 8388608.0, 8388607);
                b[0] = uint8_t(v);
                b[1] = uint8_t(v >> 8);
                b[2] = uint8_t(v >> 16);
                break;
            }
            case 4:
            {
                const int32_t v = ToInteger(value, 2147483648.0, 2147483647);
                std::memcpy(b, &v, 4);
                break;
            }
            default:
            {
                // NaN and infinities become silence. Finite values beyond 1 are stored as they
                // are, whereas the integer formats clamp them.
                const float finite = std::isfinite(value) ? value : 0.0f;
                std::memcpy(b, &finite, 4);
            }
            }
        }
    }
    m_Sound->unlock(p1, p2, l1, l2);
    return true;
}

bool AudioClip::InitFromMemory(const uint8_t* bytes, size_t size, bool is3D, bool useHardware, int32_t stream,
                               int32_t type, int32_t format)
{
    // The bytes are copied, so the caller may free its own afterwards. CreateSound reaches them
    // only when the clip has no download, script callbacks or resource path.
    m_AudioData.assign(bytes, bytes + size);
    m_3D = is3D;
    m_UseHardware = useHardware;
    m_Stream = stream;
    m_Type = type;
    m_Format = format;
    return LoadSound();
}

// Takes the extension without its dot and in any case: "WAV" gives 20, but ".wav" gives 0. Null
// counts as empty, and 0 means unknown, which InitFromStream reports as an error.
int32_t AudioClip::AudioTypeFromExtension(const char* extension)
{
    std::string ext = extension ? extension : "";
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "ogg")
        return 14;
    if (ext == "mp2" || ext == "mp3")
        return 13;
    if (ext == "wav")
        return 20;
    if (ext == "it")
        return 10;
    if (ext == "xm")
        return 21;
    if (ext == "s3m")
        return 17;
    if (ext == "mod")
        return 12;
    return 0;
}

bool AudioClip::IsFormatSupported(const char* pathOrExtension)
{
    std::string text = pathOrExtension ? pathOrExtension : "";
    // Text without a dot is taken as the extension itself, so "mp3" and "songs/a.mp3" get the same
    // answer.
    const size_t dot = text.find_last_of('.');
    if (dot != std::string::npos)
        text = text.substr(dot + 1);
    const int32_t type = AudioTypeFromExtension(text.c_str());
    // Type 14, ogg, is recognised but still answered with false.
    return type != 0 && type != 14;
}

namespace
{
void RegisterAudioClipClass()
{
    RegisterObjectClass<AudioClip>();
    RegisterObjectTransfers<AudioClip>();
}
} // namespace

void RegisterClass_AudioClip()
{
    RegisterClassCallbacks(ClassID_AudioClip, &RegisterAudioClipClass, nullptr, nullptr, nullptr);
}
