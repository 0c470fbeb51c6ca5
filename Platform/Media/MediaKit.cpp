/*
 * Opens local movies through FFmpeg and offers them as assets, player items, players and a frame
 * reader. An asset is loaded once, synchronously; an item takes its ready or failed status from
 * that load, and a player reckons its position from a clock without decoding anything. Frames take
 * a separate path: create a reader, add an output, start reading, then ask the output for samples
 * until it returns null, with a decoder that opens the file again for itself. Players register in
 * a shared list so UpdateMediaPlayers can notice when one reaches its end. FFmpeg's library
 * functions are called through a table filled when the first container is opened.
 */
#include "Platform/Media/MediaKit.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include <dlfcn.h>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Threads/MainQueue.h"
#include "Platform/Time/Ticks.h"

// FFmpeg's headers declare plain C functions without linkage guards of their own, so they are
// wrapped here.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace Platform
{
const char* const kPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

const char* const kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

namespace
{
bool g_AudioSessionActive = false;
constexpr int32_t kMicroseconds = 1000000;

double (*g_MediaClock)() = nullptr;

// Every living player: the constructor adds it and the destructor removes it. The vector is
// allocated and never freed, so a player destroyed during static destruction can still take itself
// off the list.
std::vector<MediaPlayer*>& Players()
{
    static std::vector<MediaPlayer*>* players = new std::vector<MediaPlayer*>;
    return *players;
}

// The value of one hex digit in either case, or -1 for any other character, which FilePathOfURL
// uses to tell an escape from a plain percent sign.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a "file:" URL ("file:///a/b" or "file:/a/b"), escapes decoded; empty when bad.
std::string FilePathOfURL(const std::string& url)
{
    std::string rest = url.substr(5);
    if (rest.compare(0, 2, "//") == 0)
    {
        rest = rest.substr(2);
        const size_t slash = rest.find('/');
        const std::string host = slash == std::string::npos ? rest : rest.substr(0, slash);
        // Only an empty host or "localhost" means this machine; any other host makes the URL bad.
        if (!host.empty() && host != "localhost")
            return {};
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i)
    {
        // A percent sign without two hex digits after it is kept as it stands. With them, "%2F"
        // gives 2 * 16 + 15 = 47, a slash, and the index skips both digits.
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0)
        {
            const char decoded = char(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            // The path is later passed on as a C string, which a decoded zero byte would cut
            // short.
            if (decoded == '\0')
                return {};
            path += decoded;
            i += 2;
        }
        else
            path += rest[i];
    }
    return path.empty() || path[0] != '/' ? std::string() : path;
}

// The movie libraries and everything they bring load with the first movie opened, not with the
// process: most runs never play one, and loading them at start-up costs more than a second of
// dynamic linking and tens of megabytes of mapped and relocated pages.
// clang-format off
#define VANTU_MEDIA_FUNCTIONS(X) \
    X(av_dict_free) \
    X(av_dict_set) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_unref) \
    X(av_log_set_level) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_unref) \
    X(av_read_frame) \
    X(av_rescale_q) \
    X(avcodec_alloc_context3) \
    X(avcodec_find_decoder) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_send_packet) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(avformat_open_input) \
    X(sws_scale) \
    X(sws_freeContext) \
    X(sws_getCachedContext)
// clang-format on

struct MediaLibraries
{
// One pointer per listed function, typed from FFmpeg's own declaration. decltype does not evaluate
// its operand, so naming a function here creates no link-time dependency. A new library call must
// be added to the list above before Media() can offer it.
#define VANTU_MEDIA_POINTER(name) decltype(&::name) name = nullptr;
    VANTU_MEDIA_FUNCTIONS(VANTU_MEDIA_POINTER)
#undef VANTU_MEDIA_POINTER
    bool loaded = false;
};

MediaLibraries g_Media;

// True once every function was found; the libraries stay loaded for the process.
bool LoadMediaLibraries()
{
    static std::once_flag once;
    // A return from inside the lambda still counts as done, so a failed load is not tried again
    // and later calls simply answer false.
    std::call_once(once,
                   []
                   {
                       // The major versions come from the headers compiled against. This code
                       // reads FFmpeg's structs directly, so a library with another major version
                       // could lay out their fields differently.
                       const char* const names[] = {
                           "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                           "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                           "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                           "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
                       std::vector<void*> handles;
                       for (const char* name : names)
                       {
                           void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
                           if (!handle)
                               return;
                           handles.push_back(handle);
                       }
                       bool all = true;
                       // Searches the libraries in turn, so the function list need not say which
                       // one holds a name. One missing name clears the flag, and the whole table
                       // then counts as not loaded.
                       auto find = [&handles, &all](const char* name)
                       {
                           for (void* handle : handles)
                               if (void* symbol = dlsym(handle, name))
                                   return symbol;
                           all = false;
                           return static_cast<void*>(nullptr);
                       };
#define VANTU_MEDIA_RESOLVE(name) g_Media.name = reinterpret_cast<decltype(&::name)>(find(#name));
                       VANTU_MEDIA_FUNCTIONS(VANTU_MEDIA_RESOLVE)
#undef VANTU_MEDIA_RESOLVE
                       g_Media.loaded = all;
                   });
    return g_Media.loaded;
}

// Only after LoadMediaLibraries answered true: every movie goes through OpenContainer first.
const MediaLibraries& Media()
{
    return g_Media;
}

// Opens a local file for demuxing; only the file protocol may be used.
AVFormatContext* OpenContainer(const std::string& path, std::string& error)
{
    // The table must be filled before anything below, as each call goes through one of its
    // pointers.
    if (!LoadMediaLibraries())
    {
        error = "The movie libraries could not be loaded";
        return nullptr;
    }
    // What fails is reported by the callers' own lines, not by the libraries' log.
    Media().av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* context = nullptr;
    AVDictionary* options = nullptr;
    Media().av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = Media().avformat_open_input(&context, path.c_str(), nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, so it is freed whether or
    // not the open succeeded. After a failed open there is no context to close; once it has
    // succeeded, each failure must close it.
    Media().av_dict_free(&options);
    if (opened < 0)
    {
        error = "The file could not be opened as a movie";
        return nullptr;
    }
    if (Media().avformat_find_stream_info(context, nullptr) < 0)
    {
        Media().avformat_close_input(&context);
        error = "The movie's tracks could not be read";
        return nullptr;
    }
    return context;
}

MediaTime TimeOf(int64_t value, AVRational base)
{
    // A missing timestamp or an unusable time base gives an invalid time instead of a wrong
    // number. Otherwise the value is rescaled to microseconds: 3003 in units of 1/30000 s becomes
    // 100100, or 0.1001 s.
    if (value == AV_NOPTS_VALUE || base.den <= 0)
        return {};
    return {Media().av_rescale_q(value, base, AVRational{1, kMicroseconds}), kMicroseconds,
            kMediaTimeFlagValid, 0};
}
} // namespace

bool IsFileURL(const std::string& url)
{
    // Only all-lower or all-upper case is matched; "File:" is treated as some other scheme.
    return url.size() >= 5 && (url.compare(0, 5, "file:") == 0 || url.compare(0, 5, "FILE:") == 0);
}

std::shared_ptr<MediaAsset> MediaAsset::CreateWithURL(const std::string& url)
{
    const size_t colon = url.find(':');
    if (url.empty() || colon == std::string::npos || colon == 0)
        return nullptr;
    // Everything before the first colon must look like a URL scheme, so a bare path such as
    // "/a/b:c" is turned down because of its slashes.
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(url[i])) && url[i] != '+' && url[i] != '-' &&
            url[i] != '.')
            return nullptr;
    std::shared_ptr<MediaAsset> asset(new MediaAsset());
    asset->m_URL = url;
    // Another scheme still yields an asset, but with an empty path, which Load turns into an
    // error. The Platform:: qualifier is needed because the member function of the same name hides
    // the free one.
    if (Platform::IsFileURL(url))
        asset->m_Path = FilePathOfURL(url);
    return asset;
}

bool MediaAsset::IsFileURL() const
{
    return Platform::IsFileURL(m_URL);
}

// The keys are ignored, since one load settles them all. The load runs on the calling thread and
// the callback is called before this returns, at once if the asset was loaded earlier.
void MediaAsset::LoadValuesAsynchronouslyForKeys(const std::vector<std::string>&,
                                                 const std::function<void()>& done)
{
    if (!m_Loaded)
        Load();
    if (done)
        done();
}

void MediaAsset::Load()
{
    // Set before any attempt, so a failure is final too: the file is not opened again for later
    // requests.
    m_Loaded = true;
    if (m_Path.empty())
    {
        m_Failed = true;
        m_Error = IsFileURL() ? "The file URL is not valid" : "Only local movie files can be opened";
        return;
    }
    std::string error;
    AVFormatContext* context = OpenContainer(m_Path, error);
    if (!context)
    {
        m_Failed = true;
        m_Error = error;
        return;
    }
    // The container's duration is counted in AV_TIME_BASE units, unlike a stream's, which uses the
    // stream's own time base.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        m_Duration = TimeOf(context->duration, AVRational{1, AV_TIME_BASE});
    for (unsigned i = 0; i < context->nb_streams; ++i)
    {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        MediaTrack track;
        // Track IDs start at 1 while stream indexes start at 0: stream 0 is track 1. The reader
        // finds its stream by streamIndex, not by the ID.
        track.trackID = int32_t(i) + 1;
        track.streamIndex = int(i);
        track.duration = TimeOf(stream->duration, stream->time_base);
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            track.mediaType = kMediaTypeVideo;
            // A video track with a size out of range stays in the list but gets no natural size
            // from here.
            if (codec->width > 0 && codec->height > 0 && codec->width <= MediaAssetReader::kMaxFrameEdge &&
                codec->height <= MediaAssetReader::kMaxFrameEdge)
            {
                track.naturalWidth = float(codec->width);
                track.naturalHeight = float(codec->height);
            }
        }
        else if (codec->codec_type == AVMEDIA_TYPE_AUDIO)
            track.mediaType = kMediaTypeAudio;
        // One audio or video track with a decoder is enough, so a movie whose picture cannot be
        // decoded may still count as playable for its sound.
        if (track.mediaType != kMediaTypeOther && Media().avcodec_find_decoder(codec->codec_id))
            m_Playable = true;
        // When the container gives no duration, the first track that has one supplies it.
        if (!m_Duration.IsValid() && track.duration.IsValid())
            m_Duration = track.duration;
        m_Tracks.push_back(track);
    }
    Media().avformat_close_input(&context);
    // A player finds the end of its item by comparing with the duration, so a movie without one is
    // not playable.
    if (!m_Duration.IsValid())
        m_Playable = false;
}

int32_t MediaAsset::StatusOfValueForKey(const std::string& key, std::string* error) const
{
    if (!m_Loaded)
        return kKeyValueStatusUnknown;
    // An unrecognised key stays unknown even after a load. The three known keys share one outcome,
    // because they are loaded together.
    if (key != "tracks" && key != "playable" && key != "duration")
        return kKeyValueStatusUnknown;
    if (m_Failed)
    {
        if (error)
            *error = m_Error;
        return kKeyValueStatusFailed;
    }
    return kKeyValueStatusLoaded;
}

std::vector<MediaTrack> MediaAsset::GetTracksWithMediaType(int32_t type) const
{
    std::vector<MediaTrack> tracks;
    for (const MediaTrack& track : m_Tracks)
        if (track.mediaType == type)
            tracks.push_back(track);
    return tracks;
}

std::shared_ptr<MediaPlayerItem> MediaPlayerItem::Create(const std::shared_ptr<MediaAsset>& asset)
{
    if (!asset)
        return nullptr;
    std::shared_ptr<MediaPlayerItem> item(new MediaPlayerItem());
    item->m_Asset = asset;
    return item;
}

MediaTime MediaPlayerItem::GetDuration() const
{
    // Invalid until the item is ready. Until then a player neither limits its position to the
    // movie's length nor detects an end.
    return m_Status == kPlayerItemStatusReadyToPlay ? m_Asset->GetDuration() : MediaTime();
}

MediaPlayerItem::ObserverToken MediaPlayerItem::AddStatusObserver(StatusObserver observer, bool initial)
{
    const ObserverToken token = m_NextToken++;
    m_Observers.push_back({token, observer});
    // With initial set, the observer runs before the caller has received its token.
    if (initial)
        observer(m_Status);
    return token;
}

void MediaPlayerItem::RemoveStatusObserver(ObserverToken token)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [token](const auto& entry) { return entry.first == token; }),
                      m_Observers.end());
}

// Moves the status once, from unknown to ready or failed; later calls do nothing. An asset that
// another item has already loaded is not loaded again.
void MediaPlayerItem::ResolveStatus()
{
    if (m_Status != kPlayerItemStatusUnknown)
        return;
    if (m_Asset->StatusOfValueForKey("playable") == kKeyValueStatusUnknown)
        m_Asset->LoadValuesAsynchronouslyForKeys({"playable"}, nullptr);
    if (m_Asset->IsPlayable())
        SetStatus(kPlayerItemStatusReadyToPlay);
    else
    {
        // Stored before SetStatus, so observers of the failure can already read the error.
        m_Error = "The item cannot be played";
        SetStatus(kPlayerItemStatusFailed);
    }
}

void MediaPlayerItem::SetStatus(int32_t status)
{
    m_Status = status;
    // A copy is walked so that observers may add or remove entries while being called. One removed
    // during the round is still called in it.
    const auto observers = m_Observers;
    for (const auto& entry : observers)
        entry.second(status);
}

MediaPlayer::MediaPlayer(const std::shared_ptr<MediaPlayerItem>& item)
{
    Players().push_back(this);
    ReplaceCurrentItemWithPlayerItem(item);
}

MediaPlayer::~MediaPlayer()
{
    std::vector<MediaPlayer*>& players = Players();
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

void MediaPlayer::ReplaceCurrentItemWithPlayerItem(const std::shared_ptr<MediaPlayerItem>& item)
{
    m_Item = item;
    // The new item starts at time zero and may report its own end. The rate is kept, so a player
    // that was running goes on with the new item.
    m_BaseTime = 0.0;
    m_BaseClock = GetMediaClock();
    m_EndPosted = false;
    if (item)
    {
        // The platform reports the new item's status later, from its own loading.
        std::weak_ptr<MediaPlayerItem> weak = item;
        // Holds the item weakly: if it has been dropped by the time this runs, nothing is loaded.
        PostToMainThread(
            [weak]
            {
                if (std::shared_ptr<MediaPlayerItem> resolved = weak.lock())
                    resolved->ResolveStatus();
            });
    }
    const auto observers = m_Observers;
    for (const auto& entry : observers)
        entry.second(m_Item.get());
}

MediaPlayer::ObserverToken MediaPlayer::AddCurrentItemObserver(CurrentItemObserver observer, bool initial)
{
    const ObserverToken token = m_NextToken++;
    m_Observers.push_back({token, observer});
    if (initial)
        observer(m_Item.get());
    return token;
}

void MediaPlayer::RemoveCurrentItemObserver(ObserverToken token)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [token](const auto& entry) { return entry.first == token; }),
                      m_Observers.end());
}

double MediaPlayer::TimeNow() const
{
    // The position is not stored but derived from the last base point: base time 2.0 s, with the
    // clock 3 s further on at rate 0.5, gives 3.5 s. A known duration limits it above, and zero
    // limits it below when the rate is negative.
    double time = m_BaseTime + (GetMediaClock() - m_BaseClock) * double(m_Rate);
    const double end = m_Item ? m_Item->GetDuration().Seconds() : 0.0;
    if (m_Item && m_Item->GetDuration().IsValid())
        time = std::min(time, end);
    return std::max(time, 0.0);
}

void MediaPlayer::SetRate(float rate)
{
    if (!std::isfinite(rate))
        return;
    // The base point must move before the rate changes, because TimeNow applies the rate to all
    // the time since the base. After 4 s at rate 1, changing to 0.5 for another 2 s gives 5 s;
    // without the new base it would give 3 s.
    m_BaseTime = TimeNow();
    m_BaseClock = GetMediaClock();
    m_Rate = rate;
    // Starting a player that already stands at the end stops it again straight away.
    CheckForEnd(m_BaseTime);
}

MediaTime MediaPlayer::GetCurrentTime()
{
    const double now = TimeNow();
    CheckForEnd(now);
    return MediaTime::FromSeconds(now, kMicroseconds);
}

void MediaPlayer::CheckForEnd(double now)
{
    // Only forward playback can end. A paused or reversed player, or an item with no known
    // duration, leaves here.
    if (!m_Item || m_Rate <= 0.0f || !m_Item->GetDuration().IsValid() ||
        now < m_Item->GetDuration().Seconds())
        return;
    // The player stops at the end of its item.
    m_BaseTime = now;
    m_BaseClock = GetMediaClock();
    m_Rate = 0.0f;
    // One notification for each run to the end; a seek or a new item allows the next one.
    if (m_EndPosted)
        return;
    m_EndPosted = true;
    std::weak_ptr<MediaPlayerItem> weak = m_Item;
    // The notification is posted to the main thread's queue with the item as its sender. It is
    // dropped if the item has gone by then.
    PostToMainThread(
        [weak]
        {
            if (std::shared_ptr<MediaPlayerItem> item = weak.lock())
                NotificationCenter::Default().Post(kPlayerItemDidPlayToEndTimeNotification, item.get());
        });
}

void MediaPlayer::SeekToTime(const MediaTime& time)
{
    // Negative times become zero. A time past the end is accepted here and limited by TimeNow once
    // the duration is known. The rate is untouched, so a player that stopped at its end needs
    // SetRate as well to run again.
    m_BaseTime = std::max(0.0, time.Seconds());
    m_BaseClock = GetMediaClock();
    m_EndPosted = false;
}

void SetAudioSessionActive(bool active)
{
    g_AudioSessionActive = active;
}

bool IsAudioSessionActive()
{
    return g_AudioSessionActive;
}

void SetMediaClock(double (*clock)())
{
    g_MediaClock = clock;
}

double GetMediaClock()
{
    // Readings must be in seconds. Players keep an earlier reading as their base, so changing the
    // clock while one is running moves its position by the difference between the two clocks.
    return g_MediaClock ? g_MediaClock() : GetTimeSinceStartup();
}

void UpdateMediaPlayers()
{
    const std::vector<MediaPlayer*> players = Players();
    // The time itself is not used: the call is made for its end check. Without it, a player whose
    // time nobody asks for would not report its end.
    for (MediaPlayer* player : players)
        player->GetCurrentTime();
}

// The decoding state of a reader.
struct MediaDecoder
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    // Set once the decoder has been told that no more packets will come.
    bool flushed = false;
    // The latest end among the decoded frames, compared with expectedEnd to recognise a file that
    // was cut short.
    double lastFrameEnd = 0.0; // seconds
    // Zero when the stream states no usable frame rate.
    double frameDuration = 0.0;
    double expectedEnd = 0.0;

    ~MediaDecoder()
    {
        if (!format)
            return; // nothing was opened, so the libraries may never have loaded
        // A reader may fail halfway through StartReading, so some of these can still be null,
        // which FFmpeg's free functions accept.
        Media().sws_freeContext(scaler);
        Media().av_frame_free(&frame);
        Media().av_packet_free(&packet);
        Media().avcodec_free_context(&codec);
        Media().avformat_close_input(&format);
    }
};

MediaAssetReaderTrackOutput::MediaAssetReaderTrackOutput(const MediaTrack& track, uint32_t pixelFormat)
    : m_Track(track), m_PixelFormat(pixelFormat)
{
}

SampleBuffer* MediaAssetReaderTrackOutput::CopyNextSampleBuffer()
{
    // The caller owns the returned sample. Null stands for the end, a failure or a missing reader
    // alike; the reader's status tells them apart.
    return m_Reader ? m_Reader->ReadNextSample() : nullptr;
}

std::unique_ptr<MediaAssetReader> MediaAssetReader::Create(const std::shared_ptr<MediaAsset>& asset,
                                                           std::string* error)
{
    if (!asset || asset->GetPath().empty())
    {
        if (error)
            *error = "Only local movie files can be read";
        return nullptr;
    }
    std::unique_ptr<MediaAssetReader> reader(new MediaAssetReader());
    reader->m_Asset = asset;
    // The whole movie is the default range, taken from the asset as it is now, so the asset should
    // be loaded before the reader is created.
    reader->m_RangeDuration = asset->GetDuration();
    return reader;
}

MediaAssetReader::~MediaAssetReader()
{
    Close();
}

void MediaAssetReader::SetTimeRange(const MediaTime& start, const MediaTime& duration)
{
    // The range is fixed once reading has started, failed or been cancelled; a later call is
    // ignored.
    if (m_Status == kAssetReaderStatusUnknown)
    {
        m_RangeStart = start;
        m_RangeDuration = duration;
    }
}

bool MediaAssetReader::CanAddOutput(const MediaAssetReaderTrackOutput& output) const
{
    // A reader takes one output and an output belongs to one reader, and they can be joined only
    // before reading starts.
    if (m_Output || m_Status != kAssetReaderStatusUnknown || output.m_Reader)
        return false;
    // ReadNextSample writes AV_PIX_FMT_BGRA whatever the output asked for, so a single format
    // value is let through.
    if (output.GetTrack().mediaType != kMediaTypeVideo || output.GetPixelFormat() != 0x42475241)
        return false;
    // The track must be a video stream of this reader's own asset. An asset that was not loaded
    // has no tracks and refuses every output.
    for (const MediaTrack& track : m_Asset->GetTracks())
        if (track.streamIndex == output.GetTrack().streamIndex && track.mediaType == kMediaTypeVideo)
            return true;
    return false;
}

void MediaAssetReader::AddOutput(MediaAssetReaderTrackOutput* output)
{
    if (!output || !CanAddOutput(*output))
        return;
    m_Output = output;
    // Reader and output point at each other without ownership, so both must stay alive while
    // samples are being read.
    output->m_Reader = this;
}

void MediaAssetReader::Fail(const std::string& error)
{
    m_Status = kAssetReaderStatusFailed;
    m_Error = error;
    // Frees the decoder, so callers must not touch it, its frame or its packet after Fail and
    // should return at once.
    Close();
}

void MediaAssetReader::Close()
{
    delete m_Decoder;
    m_Decoder = nullptr;
}

bool MediaAssetReader::StartReading()
{
    // A reader runs once; reading the movie again takes a new one.
    if (m_Status != kAssetReaderStatusUnknown)
        return false;
    if (!m_Output)
    {
        Fail("The reader has no output");
        return false;
    }
    std::string error;
    m_Decoder = new MediaDecoder();
    m_Decoder->format = OpenContainer(m_Asset->GetPath(), error);
    if (!m_Decoder->format)
    {
        Fail(error);
        return false;
    }
    const int index = m_Output->GetTrack().streamIndex;
    // The index comes from the asset's earlier load, and the file may have changed since, so it is
    // checked against what was opened now.
    if (index < 0 || unsigned(index) >= m_Decoder->format->nb_streams)
    {
        Fail("The movie's video track is gone");
        return false;
    }
    AVStream* stream = m_Decoder->format->streams[index];
    const AVCodec* codec = Media().avcodec_find_decoder(stream->codecpar->codec_id);
    m_Decoder->codec = codec ? Media().avcodec_alloc_context3(codec) : nullptr;
    if (!m_Decoder->codec || Media().avcodec_parameters_to_context(m_Decoder->codec, stream->codecpar) < 0)
    {
        Fail("The movie's video track cannot be decoded");
        return false;
    }
    m_Decoder->codec->thread_count = 1;
    // The decoder refuses frames beyond the reader's limit before it allocates them.
    m_Decoder->codec->max_pixels = int64_t(kMaxFrameEdge) * kMaxFrameEdge;
    if (Media().avcodec_open2(m_Decoder->codec, codec, nullptr) < 0)
    {
        Fail("The movie's video track cannot be decoded");
        return false;
    }
    // The demuxer may skip data of the other streams, which saves reading audio that nobody
    // decodes.
    for (unsigned i = 0; i < m_Decoder->format->nb_streams; ++i)
        m_Decoder->format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    m_Decoder->stream = index;
    m_Decoder->packet = Media().av_packet_alloc();
    m_Decoder->frame = Media().av_frame_alloc();
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // The inverse of the frame rate: 30000/1001 frames per second gives about 0.0334 s. Both
    // helpers are inline in FFmpeg's headers, so they need no entry in the function table.
    m_Decoder->frameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0.0;
    m_Decoder->expectedEnd = m_Output->GetTrack().duration.IsValid() ? m_Output->GetTrack().duration.Seconds()
                                                                     : m_RangeDuration.Seconds();
    if (!m_Decoder->packet || !m_Decoder->frame)
    {
        Fail("Out of memory");
        return false;
    }
    // Set last, so a start that fails at any step ends as failed and never passes through the
    // reading state.
    m_Status = kAssetReaderStatusReading;
    return true;
}

void MediaAssetReader::CancelReading()
{
    // A reader that has completed or failed keeps that status; only its decoder would be released,
    // and closing twice does no harm.
    if (m_Status == kAssetReaderStatusReading || m_Status == kAssetReaderStatusUnknown)
        m_Status = kAssetReaderStatusCancelled;
    Close();
}

SampleBuffer* MediaAssetReader::ReadNextSample()
{
    if (m_Status != kAssetReaderStatusReading || !m_Decoder)
        return nullptr;
    // This reference dies with Fail or Close, so each path below that calls one of them returns
    // without using it again.
    MediaDecoder& decoder = *m_Decoder;
    const AVStream* stream = decoder.format->streams[decoder.stream];
    const double rangeEnd = m_RangeStart.Seconds() + m_RangeDuration.Seconds();
    for (;;)
    {
        // The decoder is asked for a frame before it is fed, as one packet may yield no frame or
        // several. When it wants more input, the loop sends one packet and asks again.
        const int received = Media().avcodec_receive_frame(decoder.codec, decoder.frame);
        if (received == 0)
        {
            AVFrame& frame = *decoder.frame;
            const MediaTime time = TimeOf(frame.best_effort_timestamp, stream->time_base);
            const double seconds = time.Seconds();
            if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxFrameEdge ||
                frame.height > kMaxFrameEdge)
            {
                // The frame must be released before Fail, which frees it.
                Media().av_frame_unref(&frame);
                Fail("A video frame has a size out of range");
                return nullptr;
            }
            // The range excludes its end: start 2 s with duration 3 s stops at the first frame at
            // or after 5 s. That is a normal completion, and the rest of the file is not read.
            if (m_RangeDuration.IsValid() && seconds >= rangeEnd)
            {
                Media().av_frame_unref(&frame);
                m_Status = kAssetReaderStatusCompleted;
                Close();
                return nullptr;
            }
            decoder.lastFrameEnd = std::max(decoder.lastFrameEnd, seconds + decoder.frameDuration);
            PixelBuffer* pixels = PixelBuffer::Create(uint32_t(frame.width), uint32_t(frame.height));
            // Returns the same scaler while size and format stay the same and replaces it when
            // they change, so the result must be stored back. Source and target sizes are equal:
            // only the pixel format is converted.
            decoder.scaler = Media().sws_getCachedContext(
                decoder.scaler, frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                frame.height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            if (!pixels || !decoder.scaler)
            {
                ReleaseTextureCacheObject(pixels);
                Media().av_frame_unref(&frame);
                Fail("A video frame could not be converted");
                return nullptr;
            }
            // BGRA is packed into one plane, so the other entries stay empty. The row length comes
            // from the buffer, which may pad its rows beyond four bytes per pixel.
            uint8_t* planes[4] = {pixels->GetBaseAddress(), nullptr, nullptr, nullptr};
            int strides[4] = {int(pixels->GetBytesPerRow()), 0, 0, 0};
            Media().sws_scale(decoder.scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
            Media().av_frame_unref(&frame);
            SampleBuffer* sample = new SampleBuffer(pixels, time);
            // The sample is built first, and only then does the reader give up its own hold on the
            // pixels.
            ReleaseTextureCacheObject(pixels);
            return sample;
        }
        if (received == AVERROR_EOF)
        {
            // A file that ends well before its track says it does was cut short.
            const double slack = std::max(decoder.frameDuration * 2.0, 0.05);
            if (decoder.expectedEnd > 0.0 &&
                decoder.lastFrameEnd + slack < std::min(decoder.expectedEnd, rangeEnd))
                Fail("The movie file ends before its video track does");
            else
            {
                m_Status = kAssetReaderStatusCompleted;
                Close();
            }
            return nullptr;
        }
        if (received != AVERROR(EAGAIN))
        {
            Fail("The movie's video data is damaged");
            return nullptr;
        }
        // A decoder told to finish should give frames or report its end, not ask for input.
        // Without this check the loop would meet the end of the file over and over.
        if (decoder.flushed)
        {
            Fail("The movie's video data is damaged");
            return nullptr;
        }
        const int read = Media().av_read_frame(decoder.format, decoder.packet);
        if (read == AVERROR_EOF)
        {
            decoder.flushed = true;
            // A null packet makes the decoder hand out the frames it still holds back. The loop
            // goes on until it reports its own end, so the last pictures are not lost.
            Media().avcodec_send_packet(decoder.codec, nullptr);
            continue;
        }
        if (read < 0)
        {
            Fail("The movie file could not be read to its end");
            return nullptr;
        }
        // Discarding is only a hint to the demuxer, so packets of other streams may still arrive
        // and are dropped here.
        if (decoder.packet->stream_index == decoder.stream)
        {
            const int sent = Media().avcodec_send_packet(decoder.codec, decoder.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
            {
                Media().av_packet_unref(decoder.packet);
                Fail("The movie's video data is damaged");
                return nullptr;
            }
        }
        // Each read gives the packet a new reference, which must be released before the next read
        // or its data would leak.
        Media().av_packet_unref(decoder.packet);
    }
}
} // namespace Platform
