#pragma once
// The audio asset: encoded or PCM bytes stored in the asset, turned into a kit sound (decoded
// on load, kept compressed and decoded while playing, or streamed), with its length and
// format, paused channels for whoever plays it, and the decoded samples for scripts to read
// and write.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Audio/AudioKit.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Player/Serialize/ResourceImage.h"

class WWW;
class AudioSource;

class AudioClip : public NamedObject
{
    VANTU_OBJECT_CLASS(AudioClip, NamedObject)
  public:
    explicit AudioClip(MemoryLabel label) : NamedObject(label) {}
    ~AudioClip() override;
    void Reset() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    bool LoadSound();
    void ReleaseSounds();
    // A paused channel of the clip's sound for `source` (a stream plays one instance per
    // channel).
    Platform::AudioKit::Channel CreateChannel(AudioSource* source);
    // A stream instance whose channel has ended, played again (the source that still holds its
    // old channel drops it first), or a new one; null without a sound.
    Platform::AudioKit::Channel GetFreeStreamInstance(AudioSource* source);
    void SetIs3D(bool is3D);
    bool Is3D() const { return m_3D; }

    float GetLength() const;
    unsigned int GetSampleCount() const;
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetType() const { return m_Type; }
    int32_t GetStreamMode() const { return m_Stream; }
    bool IsLoaded() const { return m_LoadState == 0; }
    Platform::AudioKit::Sound* GetSound() const { return m_Sound; }
    uint32_t GetLoadMode() const;
    // A stream from the bytes or the resource file that may use the platform's hardware decoder:
    // it keeps no stream instances, and each play makes its own sound.
    bool IsHardwareStream() const
    {
        return m_UseHardware && !m_UserClip && !m_Download && (GetLoadMode() & 0x80u);
    }
    // The asset's bytes (empty once a decoded or compressed sample holds its own copy).
    const std::vector<uint8_t>& GetAudioData() const { return m_AudioData; }

    // Frames of interleaved floats at a frame offset. False when nothing was copied.
    bool GetData(float* data, int frames, int offsetFrames);
    bool SetData(const float* data, int frames, int offsetFrames);

    // A clip whose 32-bit float samples a script makes: filled through SetData, or, streamed,
    // read through the managed clip's PCM callbacks as it plays. True; without a sound when the
    // kit refuses the format (logged).
    void InitUserClip(const std::string& name, unsigned int frames, int channels, int frequency, bool is3D,
                      bool stream);
    // The managed clip's PCM read and set-position methods, and the runtime domain they run in.
    void SetupPCMCallbacks();
    // Type, format, channels, bits, frequency and 3D from the current sound.
    void ReadSoundInfo();
    bool IsUserClip() const { return m_UserClip; }
    // True for any clip but a download clip that is not loaded yet; such a clip tries to load
    // (a clip that must be complete first loads once its download is done).
    bool IsReadyToPlay();

    // A clip of a download in progress (the audio module's): the type comes from the URL's
    // extension when 0. False, logged, for a type that cannot be found or cannot come from a
    // download this way; the clip keeps a reference on the download otherwise.
    bool InitFromStream(WWW* download, bool is3D, bool playWhileDownloading, int32_t type);
    bool IsDownloadClip() const { return m_Download != nullptr; }

    // Copies the bytes and loads them as the asset's audio data.
    bool InitFromMemory(const uint8_t* bytes, size_t size, bool is3D, bool useHardware, int32_t stream,
                        int32_t type, int32_t format);

    static int32_t AudioTypeFromExtension(const char* extension);
    static bool IsFormatSupported(const char* pathOrExtension);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    Platform::AudioKit::Sound* CreateSound();
    Platform::AudioKit::Sound* CreateDownloadSound();
    static Platform::AudioKit::Result PCMReadCallback(Platform::AudioKit::Sound* sound, void* data,
                                                      unsigned int bytes);
    static Platform::AudioKit::Result PCMSetPositionCallback(Platform::AudioKit::Sound* sound, int subsound,
                                                             unsigned int position,
                                                             Platform::AudioKit::TimeUnit unit);

    int32_t m_Format = 0;
    int32_t m_Type = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int32_t m_Stream = 0;
    std::vector<uint8_t> m_AudioData;

    int m_Frequency = 0;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    Platform::AudioKit::Sound* m_Sound = nullptr;
    int m_LoadState = 3;
    struct StreamInstance
    {
        Platform::AudioKit::Sound* sound;
        Platform::AudioKit::Channel channel;
        // The instance ID of the source the channel was made for: an ended channel no longer
        // answers for its user data, and the source is found by ID in case it has gone since.
        int32_t owner;
    };
    std::vector<StreamInstance> m_StreamInstances;

    // A script-made clip: its length and stream flag, the runtime domain its callbacks enter and
    // the managed clip's two callback methods.
    bool m_UserClip = false;
    // A clip whose bytes the kit cannot decode says so once, not at every play.
    bool m_DecodeErrorReported = false;
    // A clip streamed from a region of the content's streamed resource file (m_Stream 2).
    std::string m_ResourcePath;
    uint32_t m_ResourceOffset = 0;
    uint32_t m_ResourceSize = 0;

    template <class TransferFunction> void TransferAudioData(TransferFunction& transfer);
    unsigned int m_UserLengthFrames = 0;
    bool m_UserStream = false;
    void* m_UserDomain = nullptr;
    void* m_PCMReaderMethod = nullptr;
    void* m_PCMSetPositionMethod = nullptr;
    // A download clip: the download (one reference held) and whether it plays while the bytes
    // still arrive (a stream over them) or waits for all of them (a sample).
    WWW* m_Download = nullptr;
    bool m_PlayWhileDownloading = false;
};

template <class TransferFunction> void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsWriting())
    {
        // Players of platform codes 18 and 20 read the short record: the sample-frame count,
        // positional flag and bytes.
        const int32_t platform = transfer.GetTargetPlatform();
        if (platform == 18 || platform == 20)
        {
            int32_t frames = int32_t(GetSampleCount());
            transfer.Transfer(frames, "m_Frames", 16);
            transfer.Transfer(m_3D, "m_3D", 16);
            if (platform == 20)
                transfer.Align();
            transfer.Transfer(m_AudioData, "m_AudioData");
            transfer.Align();
            return;
        }
    }
    transfer.Transfer(m_Format, "m_Format", 16);
    transfer.Transfer(m_Type, "m_Type", 16);
    transfer.Transfer(m_3D, "m_3D", 16);
    transfer.Transfer(m_UseHardware, "m_UseHardware", 16);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", 16);
    TransferAudioData(transfer);
    transfer.Align();
}

// In a file with resource images the bytes may lie in one: a clip that streams (m_Stream 2)
// takes the streamed image, where it records only the region the kit will read; from any other
// current image the bytes are copied out. Otherwise they are stored inline.
template <class TransferFunction> void AudioClip::TransferAudioData(TransferFunction& transfer)
{
    if constexpr (requires { transfer.GetReader().GetActiveResourceImage(); })
    {
        auto& reader = transfer.GetReader();
        ResourceImage* streamed = reader.GetResourceImage(kResourceImageStream);
        if (m_Stream == 2 && streamed && !reader.GetActiveResourceImage())
            reader.SetActiveResourceImage(streamed);
        if (ResourceImage* image = reader.GetActiveResourceImage())
        {
            uint32_t size = 0, offset = 0;
            reader.Read4(&size);
            reader.Read4(&offset);
            m_AudioData.clear();
            m_ResourcePath.clear();
            if (image == streamed)
            {
                m_ResourcePath = image->GetPath();
                m_ResourceOffset = offset;
                m_ResourceSize = size;
            }
            else if (const uint8_t* bytes = reader.GetResourceImageData(offset, size))
                m_AudioData.assign(bytes, bytes + size);
            reader.SetActiveResourceImage(nullptr);
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
}

void RegisterClass_AudioClip();
