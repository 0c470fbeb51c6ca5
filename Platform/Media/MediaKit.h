#pragma once
// Movie playback as the platform's media framework offers it to the video player: assets made
// from URLs, player items with their status and their played-to-end notification, a player
// with a rate and a clock, and an asset reader whose track output decodes a video track into
// 32-bit BGRA sample buffers in file order. Decoding goes through FFmpeg's libavformat,
// libavcodec and libswscale; only local files are opened (nothing is fetched from the
// network, and the demuxer is limited to the file protocol).
//
// The stand-in loads an asset's keys on the calling thread and then calls the completion; a
// new current item gets its status (ready or failed) through the main thread's queue, as
// the platform reports it later. The players' time runs on the media clock (the platform's time
// since start-up unless a test installs another); a player whose time reaches its item's end
// stops (rate 0) and posts the item's played-to-end notification through the main thread's
// queue. Players notice their end whenever their time is read and on UpdateMediaPlayers.
//
// Sound is not played: the audio mix of an item is kept for whoever asks.
//
// Main thread only, except where a function says otherwise.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Media/SampleBuffer.h"

namespace Platform
{
enum KeyValueStatus : int32_t
{
    kKeyValueStatusUnknown = 0,
    kKeyValueStatusLoading = 1,
    kKeyValueStatusLoaded = 2,
    kKeyValueStatusFailed = 3,
    kKeyValueStatusCancelled = 4,
};

enum MediaType : int32_t
{
    kMediaTypeVideo = 0,
    kMediaTypeAudio = 1,
    kMediaTypeOther = 2,
};

struct MediaTrack
{
    int32_t trackID = 0;
    int32_t mediaType = kMediaTypeOther;
    float naturalWidth = 0.0f;
    float naturalHeight = 0.0f;
    MediaTime duration;
    int streamIndex = -1; // of the container
};

// True for "file:" URLs.
bool IsFileURL(const std::string& url);

class MediaAsset
{
  public:
    // Null for an empty URL or one without a scheme.
    static std::shared_ptr<MediaAsset> CreateWithURL(const std::string& url);

    const std::string& GetURL() const { return m_URL; }
    bool IsFileURL() const;
    // The file path of a file URL (percent escapes decoded); empty otherwise.
    const std::string& GetPath() const { return m_Path; }

    // Keys: "tracks", "playable", "duration". Loads here, then calls `done`.
    void LoadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys,
                                         const std::function<void()>& done);
    // The error text goes to `error` for a failed key.
    int32_t StatusOfValueForKey(const std::string& key, std::string* error = nullptr) const;
    bool IsPlayable() const { return m_Playable; }
    const std::vector<MediaTrack>& GetTracks() const { return m_Tracks; }
    std::vector<MediaTrack> GetTracksWithMediaType(int32_t type) const;
    const MediaTime& GetDuration() const { return m_Duration; }

  private:
    void Load();

    std::string m_URL;
    std::string m_Path;
    bool m_Loaded = false;
    bool m_Failed = false;
    std::string m_Error;
    bool m_Playable = false;
    std::vector<MediaTrack> m_Tracks;
    MediaTime m_Duration;
};

struct AudioMixInputParameters
{
    int32_t trackID = 0;
    float volume = 1.0f;
    MediaTime atTime;
};

struct AudioMix
{
    std::vector<AudioMixInputParameters> inputParameters;
};

enum PlayerItemStatus : int32_t
{
    kPlayerItemStatusUnknown = 0,
    kPlayerItemStatusReadyToPlay = 1,
    kPlayerItemStatusFailed = 2,
};

// Posted (object: the item) when a player reaches the end of its current item.
extern const char* const kPlayerItemDidPlayToEndTimeNotification;

class MediaPlayerItem
{
  public:
    typedef std::function<void(int32_t status)> StatusObserver;
    typedef uint32_t ObserverToken;

    static std::shared_ptr<MediaPlayerItem> Create(const std::shared_ptr<MediaAsset>& asset);

    const std::shared_ptr<MediaAsset>& GetAsset() const { return m_Asset; }
    int32_t GetStatus() const { return m_Status; }
    const std::string& GetError() const { return m_Error; }
    // Invalid until the status is ready.
    MediaTime GetDuration() const;
    // `initial` reports the current status at once.
    ObserverToken AddStatusObserver(StatusObserver observer, bool initial);
    void RemoveStatusObserver(ObserverToken token);
    void SetAudioMix(const AudioMix& mix) { m_AudioMix = mix; }
    const AudioMix& GetAudioMix() const { return m_AudioMix; }

    // The status the platform reports once the item is a player's: ready for a playable asset
    // with a decodable track, failed otherwise.
    void ResolveStatus();

  private:
    void SetStatus(int32_t status);

    std::shared_ptr<MediaAsset> m_Asset;
    int32_t m_Status = kPlayerItemStatusUnknown;
    std::string m_Error;
    AudioMix m_AudioMix;
    std::vector<std::pair<ObserverToken, StatusObserver>> m_Observers;
    ObserverToken m_NextToken = 1;
};

class MediaPlayer
{
  public:
    typedef std::function<void(MediaPlayerItem* item)> CurrentItemObserver;
    typedef uint32_t ObserverToken;

    explicit MediaPlayer(const std::shared_ptr<MediaPlayerItem>& item);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    MediaPlayerItem* GetCurrentItem() const { return m_Item.get(); }
    void ReplaceCurrentItemWithPlayerItem(const std::shared_ptr<MediaPlayerItem>& item);
    ObserverToken AddCurrentItemObserver(CurrentItemObserver observer, bool initial);
    void RemoveCurrentItemObserver(ObserverToken token);

    float GetRate() const { return m_Rate; }
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    // Clamped to the item's duration; reaching it ends playback.
    MediaTime GetCurrentTime();
    void SeekToTime(const MediaTime& time);
    void SetAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }
    bool GetAllowsExternalPlayback() const { return m_AllowsExternalPlayback; }

  private:
    double TimeNow() const;
    void CheckForEnd(double now);

    std::shared_ptr<MediaPlayerItem> m_Item;
    std::vector<std::pair<ObserverToken, CurrentItemObserver>> m_Observers;
    ObserverToken m_NextToken = 1;
    float m_Rate = 0.0f;
    double m_BaseTime = 0.0;  // item seconds at m_BaseClock
    double m_BaseClock = 0.0; // media clock seconds when the rate or position last changed
    bool m_EndPosted = false;
    bool m_AllowsExternalPlayback = true;
};

// Posted (any sender) when the audio route changes, for example when headphones are pulled.
extern const char* const kAudioSessionRouteChangeNotification;
// The shared audio session: movies' sound needs it active.
void SetAudioSessionActive(bool active);
bool IsAudioSessionActive();

// The clock players run on, in seconds; null restores the platform's time since start-up.
void SetMediaClock(double (*clock)());
double GetMediaClock();
// Lets every player notice that it has reached its end.
void UpdateMediaPlayers();

enum AssetReaderStatus : int32_t
{
    kAssetReaderStatusUnknown = 0,
    kAssetReaderStatusReading = 1,
    kAssetReaderStatusCompleted = 2,
    kAssetReaderStatusFailed = 3,
    kAssetReaderStatusCancelled = 4,
};

class MediaAssetReader;
struct MediaDecoder;

class MediaAssetReaderTrackOutput
{
  public:
    // Only 32-bit BGRA (kPixelFormat32BGRA of the capture kit, 'BGRA') is produced.
    MediaAssetReaderTrackOutput(const MediaTrack& track, uint32_t pixelFormat);
    const MediaTrack& GetTrack() const { return m_Track; }
    uint32_t GetPixelFormat() const { return m_PixelFormat; }
    void SetAlwaysCopiesSampleData(bool copies) { m_CopiesSampleData = copies; }
    bool GetAlwaysCopiesSampleData() const { return m_CopiesSampleData; }
    // The next decoded frame in file order (owned by the caller), or null at the end, on a
    // failure (the reader's status then says which) or when its reader is not reading.
    SampleBuffer* CopyNextSampleBuffer();

  private:
    friend class MediaAssetReader;
    MediaTrack m_Track;
    uint32_t m_PixelFormat;
    bool m_CopiesSampleData = true;
    MediaAssetReader* m_Reader = nullptr;
};

class MediaAssetReader
{
  public:
    // Null with the reason in `error` when the asset is not a local file.
    static std::unique_ptr<MediaAssetReader> Create(const std::shared_ptr<MediaAsset>& asset,
                                                    std::string* error);
    ~MediaAssetReader();
    MediaAssetReader(const MediaAssetReader&) = delete;
    MediaAssetReader& operator=(const MediaAssetReader&) = delete;

    void SetTimeRange(const MediaTime& start, const MediaTime& duration);
    // One video output per reader, of one of the asset's tracks, before reading starts.
    bool CanAddOutput(const MediaAssetReaderTrackOutput& output) const;
    // Not owned; it must outlive the reader or the reading.
    void AddOutput(MediaAssetReaderTrackOutput* output);
    bool StartReading();
    void CancelReading();
    int32_t GetStatus() const { return m_Status; }
    const std::string& GetError() const { return m_Error; }

    // Hard limits on what a file may ask for: frame edges and the frames of one track.
    static constexpr int kMaxFrameEdge = 4096;

  private:
    friend class MediaAssetReaderTrackOutput;
    MediaAssetReader() = default;
    SampleBuffer* ReadNextSample();
    void Fail(const std::string& error);
    void Close();

    std::shared_ptr<MediaAsset> m_Asset;
    MediaAssetReaderTrackOutput* m_Output = nullptr;
    MediaTime m_RangeStart = MediaTime::Zero();
    MediaTime m_RangeDuration;
    int32_t m_Status = kAssetReaderStatusUnknown;
    std::string m_Error;
    MediaDecoder* m_Decoder = nullptr;
};
} // namespace Platform
