/*
 * Drives one movie from URL to picture. LoadVideo starts an asynchronous key loading that ends on
 * the main thread in PrepareAssetWithKeys, which builds the item and the player and observes both;
 * once both observers have reported, the player counts as ready and the delegate is told. Play
 * then either hands the player to a view or sets up an asset reader, from which CurFrameTexture
 * pulls frames until it has caught up with the player's clock. UnloadPlayer takes everything down
 * and resets the state, so a new LoadVideo can follow.
 */
#include "Classes/Vantu/VideoPlayer.h"

#include "Platform/Threads/MainQueue.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Tell the two observers apart in ObserveValueForKeyPath, which both of them call.
constexpr intptr_t kStatusContext = 1;
constexpr intptr_t kCurrentItemContext = 2;
} // namespace

VideoPlayer::VideoPlayer() : m_Self(std::make_shared<VideoPlayer*>(this)) {}

// The shared pointer to this is cleared first, so a pending key loading finds null even if it
// holds the pointer at that moment. Unloading then removes the observers, whose callbacks capture
// this directly.
VideoPlayer::~VideoPlayer()
{
    *m_Self = nullptr;
    UnloadPlayer();
}

// The same condition PrepareReader checks: the asset reader is used on file URLs only, while a
// view can be given other movies.
bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return Platform::IsFileURL(url);
}

// True means that loading has begun, not that the movie can be played. Success shows later through
// the delegate, and a failure as a console line.
bool VideoPlayer::LoadVideo(const std::string& url)
{
    std::shared_ptr<Platform::MediaAsset> asset = Platform::MediaAsset::CreateWithURL(url);
    if (!asset)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    // Held weakly so that a loading in progress does not keep the state of a destroyed player
    // alive.
    std::weak_ptr<VideoPlayer*> self = m_Self;
    asset->LoadValuesAsynchronouslyForKeys(keys,
                                           [self, asset, keys]
                                           {
                                               // The completion may come on another thread, so the
                                               // player is looked up and touched only after the hop
                                               // to the main thread.
                                               Platform::PostToMainThread(
                                                   [self, asset, keys]
                                                   {
                                                       std::shared_ptr<VideoPlayer*> player = self.lock();
                                                       if (player && *player)
                                                           (*player)->PrepareAssetWithKeys(asset, keys);
                                                   });
                                           });
    return true;
}

float VideoPlayer::DurationSeconds() const
{
    return _duration.IsValid() ? float(_duration.Seconds()) : 0.0f;
}

// A paused player has rate 0, so playing means being ready with any other rate.
bool VideoPlayer::IsPlaying() const
{
    return _playerReady && _player && _player->GetRate() != 0.0f;
}

// The restart flag is cleared even when the player already stands still; otherwise the next
// CurFrameTexture would see rate 0 and start it again.
void VideoPlayer::Pause()
{
    m_RestartAfterRouteChange = false;
    if (_playerReady && _player && _player->GetRate() != 0.0f)
        _player->Pause();
}

void VideoPlayer::Resume()
{
    if (_playerReady && _player && _player->GetRate() == 0.0f)
        _player->Play();
}

void VideoPlayer::SeekTo(float seconds)
{
    SeekToTimestamp(Platform::MediaTime::FromSeconds(seconds, 1));
}

// Moves the player but not the asset reader. After a jump from 2 s forward to 10 s both timestamps
// are 10, and CurFrameTexture reads and drops the samples from 2 s on until one lies past the
// clock.
void VideoPlayer::SeekToTimestamp(const Platform::MediaTime& time)
{
    if (_player)
        _player->SeekToTime(time);
    _lastFrameTimestamp = time;
    _curFrameTimestamp = time;
}

void VideoPlayer::ReportError(const std::string& description, const std::string* failureReason,
                              const char* category)
{
    PrintConsole("[%s]Error: %s\n", category, description.c_str());
    if (failureReason && !failureReason->empty())
        PrintConsole("%s\n", failureReason->c_str());
}

void VideoPlayer::ReportErrorWithString(const char* error, const char* category)
{
    PrintConsole("[%s]Error: %s\n", category, error);
}

// Runs on the main thread once the keys have been loaded or have failed. Both checks come before
// anything is replaced, so an asset that fails them leaves the present item and player as they
// were.
void VideoPlayer::PrepareAssetWithKeys(const std::shared_ptr<Platform::MediaAsset>& asset,
                                       const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        std::string error;
        if (asset->StatusOfValueForKey(key, &error) == Platform::kKeyValueStatusFailed)
        {
            ReportError(error, nullptr, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // The old item's observers go before the item does, because their tokens are about to be
    // overwritten by those of the new item.
    if (_playerItem)
    {
        _playerItem->RemoveStatusObserver(m_StatusObserver);
        Platform::NotificationCenter::Default().RemoveObserver(m_EndObserver);
        m_StatusObserver = 0;
        m_EndObserver = 0;
        _playerItem.reset();
    }
    _playerItem = Platform::MediaPlayerItem::Create(asset);
    Platform::MediaPlayerItem* item = _playerItem.get();
    m_StatusObserver = _playerItem->AddStatusObserver(
        [this, item](int32_t status) { ObserveValueForKeyPath("status", item, status, kStatusContext); },
        true);
    m_EndObserver = Platform::NotificationCenter::Default().AddObserver(
        Platform::kPlayerItemDidPlayToEndTimeNotification, item,
        [this](const Platform::Notification& notification) { PlayerItemDidReachEnd(notification); });

    // The player and its audio route observer are made once and kept for later movies; another
    // LoadVideo only exchanges the item.
    if (!_player)
    {
        _player = std::make_shared<Platform::MediaPlayer>(_playerItem);
        Platform::MediaPlayer* player = _player.get();
        m_CurrentItemObserver = _player->AddCurrentItemObserver(
            [this, player](Platform::MediaPlayerItem* current)
            { ObserveValueForKeyPath("currentItem", player, intptr_t(current), kCurrentItemContext); },
            true);
        _player->SetAllowsExternalPlayback(false);
        Platform::SetAudioSessionActive(true);
        m_RouteObserver = Platform::NotificationCenter::Default().AddObserver(
            Platform::kAudioSessionRouteChangeNotification, nullptr,
            [this](const Platform::Notification& notification) { AudioRouteChanged(notification); });
    }
    // A kept player still holds the previous item and gets the new one. A player just created with
    // this item already has it, and is merely set to the start.
    if (_player->GetCurrentItem() != _playerItem.get())
        _player->ReplaceCurrentItemWithPlayerItem(_playerItem);
    else
        _player->SeekToTime(Platform::MediaTime::Zero());
}

// Readiness needs two events in either order: the item's status turning ready and the player
// having a current item. Each sets its own flag, and whichever comes second sets _playerReady and
// calls the delegate. If the status comes first, _assetReady is set and nothing else happens until
// the current item is reported.
void VideoPlayer::ObserveValueForKeyPath(const char*, const void*, intptr_t newValue, intptr_t context)
{
    if (context == kStatusContext)
    {
        if (newValue == Platform::kPlayerItemStatusFailed)
            ReportError(_playerItem ? _playerItem->GetError() : std::string(), nullptr, "prepareAsset");
        else if (newValue == Platform::kPlayerItemStatusReadyToPlay && _playerItem)
        {
            // The first video track gives the size that CurFrameTexture passes on with each frame.
            // Without a video track _videoSize keeps its value.
            const std::vector<Platform::MediaTrack> video =
                _playerItem->GetAsset()->GetTracksWithMediaType(Platform::kMediaTypeVideo);
            if (!video.empty())
                _videoSize = {video[0].naturalWidth, video[0].naturalHeight};
            // Read once the item is ready; PrepareReader uses it as the end of the range to read.
            _duration = _playerItem->GetDuration();
            _assetReady = true;
            if (_itemReady)
            {
                _playerReady = true;
                if (delegate)
                    delegate->OnPlayerReady();
            }
        }
    }
    else if (context == kCurrentItemContext)
    {
        // Having no current item is no step towards readiness.
        if (newValue == 0)
            return;
        _itemReady = true;
        if (_assetReady)
        {
            _playerReady = true;
            if (delegate)
                delegate->OnPlayerReady();
        }
    }
}

// Returns false only while the player is not ready. In the texture path the result of
// PrepareReader is not passed on: the movie plays either way, and CurFrameTexture returns 0 when
// there is no reader.
bool VideoPlayer::Play(VideoPlayerView* view)
{
    if (!_playerReady)
        return false;
    if (view)
        view->SetPlayer(_player);
    else
        PrepareReader();
    _curFrameTimestamp = _lastFrameTimestamp = Platform::MediaTime::Zero();
    _player->Play();
    return true;
}

// Sets up a new reader over the whole movie, starting at time zero, and discards the one from an
// earlier playback. The time range and the output must be in place before StartReading.
bool VideoPlayer::PrepareReader()
{
    if (!_playerReady)
        return false;
    CleanupAssetReader();
    const std::shared_ptr<Platform::MediaAsset>& asset = _playerItem->GetAsset();
    if (!asset->IsFileURL())
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    std::string error;
    _reader = Platform::MediaAssetReader::Create(asset, &error);
    if (!error.empty())
        ReportError(error, nullptr, "prepareReader");
    if (!_reader)
        return false;
    _reader->SetTimeRange(Platform::MediaTime::Zero(), _duration);
    const std::vector<Platform::MediaTrack> video = asset->GetTracksWithMediaType(Platform::kMediaTypeVideo);
    if (video.empty())
    {
        ReportErrorWithString("no video track. no video to texture.", "prepareReader");
        return false;
    }
    _videoOut.reset(new Platform::MediaAssetReaderTrackOutput(video[0], 0x42475241)); // 'BGRA'
    // Saves a copy per frame; in return the sample data may be shared with the reader and must not
    // be written to.
    _videoOut->SetAlwaysCopiesSampleData(false);
    if (!_reader->CanAddOutput(*_videoOut))
    {
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    _reader->AddOutput(_videoOut.get());
    if (!_reader->StartReading())
    {
        ReportError(_reader->GetError(), nullptr, "prepareReader");
        return false;
    }
    // Releases the last buffer and textures of an earlier playback before the sampling state is
    // initialised again; the other way round their handles would be lost.
    CleanupCVTextureCache();
    InitVideoSampling(&_videoSampling);
    return true;
}

// Meant to be called repeatedly while drawing. Gives a new texture when a later frame is due, the
// last one when nothing has changed, and 0 when there is no reader or the samples run out.
uint32_t VideoPlayer::CurFrameTexture()
{
    if (!_reader)
        return 0;
    const uint32_t last = LastVideoFrameTexture(&_videoSampling);
    const Platform::MediaTime now = _player ? _player->GetCurrentTime() : Platform::MediaTime();
    // Comes before the early return below, since a stopped clock does not advance and would
    // otherwise keep the restart from being reached.
    if (m_RestartAfterRouteChange && _player && _player->GetRate() == 0.0f)
    {
        _player->SetRate(1.0f);
        m_RestartAfterRouteChange = false;
    }
    // A second request at the same clock time reads nothing, and a reader that is no longer
    // reading leaves the last texture in place.
    if (Platform::CompareMediaTime(now, _curTime) == 0 ||
        _reader->GetStatus() != Platform::kAssetReaderStatusReading)
        return last;
    _curTime = now;
    // Reads until a sample lies past the clock. With frames at 0, 0.033 and 0.067 s and the clock
    // at 0.05 s, all three are read and the one at 0.067 is kept; at 0.06 s nothing is read, and
    // at 0.07 s the next one is fetched. Frames passed over never become textures.
    while (_reader->GetStatus() == Platform::kAssetReaderStatusReading &&
           Platform::CompareMediaTime(_curFrameTimestamp, _curTime) <= 0)
    {
        // One sample buffer is owned at a time, so the previous one is released before its pointer
        // is replaced.
        Platform::ReleaseTextureCacheObject(_cmSampleBuffer);
        _cmSampleBuffer = _videoOut->CopyNextSampleBuffer();
        if (!_cmSampleBuffer)
        {
            // A damaged or cut file ends the texture path like its end does, with a line saying so.
            if (_reader->GetStatus() == Platform::kAssetReaderStatusFailed)
                ReportError(_reader->GetError(), nullptr, "curFrameTexture");
            CleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = _cmSampleBuffer->GetPresentationTimeStamp();
    }
    // Equal timestamps mean that the loop fetched nothing new, so the frame already turned into a
    // texture is returned again.
    if (Platform::CompareMediaTime(_lastFrameTimestamp, _curFrameTimestamp) < 0)
    {
        _lastFrameTimestamp = _curFrameTimestamp;
        return SampleVideoFrame(&_videoSampling, _cmSampleBuffer, int32_t(_videoSize.width),
                                int32_t(_videoSize.height));
    }
    return last;
}

// Builds a mix with one entry per audio track, each with the same volume from time zero on, and
// sets it on the current item. Needs a ready player; before that it returns false and the volume
// is not remembered.
bool VideoPlayer::SetAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    Platform::AudioMix mix;
    for (const Platform::MediaTrack& track :
         _playerItem->GetAsset()->GetTracksWithMediaType(Platform::kMediaTypeAudio))
        mix.inputParameters.push_back({track.trackID, volume, Platform::MediaTime::Zero()});
    _playerItem->SetAudioMix(mix);
    return true;
}

void VideoPlayer::CleanupCVTextureCache()
{
    Platform::ReleaseTextureCacheObject(_cmSampleBuffer);
    // Cleared because CurFrameTexture and the next cleanup release whatever this pointer holds.
    _cmSampleBuffer = nullptr;
    ReleaseVideoSampling(&_videoSampling);
}

// The reader is cancelled and destroyed before the output, which it was given as a raw pointer.
void VideoPlayer::CleanupAssetReader()
{
    if (_reader)
        _reader->CancelReading();
    _reader.reset();
    _videoOut.reset();
}

// Can be called in any state: tokens and pointers are tested before use and reset afterwards, 0
// standing for no registration.
void VideoPlayer::CleanupPlayer()
{
    Platform::NotificationCenter& center = Platform::NotificationCenter::Default();
    if (m_RouteObserver)
        center.RemoveObserver(m_RouteObserver);
    m_RouteObserver = 0;
    if (_player)
    {
        if (_playerItem && _player->GetCurrentItem() == _playerItem.get())
            _playerItem->RemoveStatusObserver(m_StatusObserver);
        // Removed before the player is paused and dropped, so that taking it down cannot call back
        // into this object.
        _player->RemoveCurrentItemObserver(m_CurrentItemObserver);
        _player->Pause();
        _player.reset();
    }
    m_CurrentItemObserver = 0;
    if (_playerItem)
    {
        _playerItem->RemoveStatusObserver(m_StatusObserver);
        if (m_EndObserver)
            center.RemoveObserver(m_EndObserver);
        _playerItem.reset();
    }
    m_StatusObserver = 0;
    m_EndObserver = 0;
}

// Frames and reader go first, as they were made from the item's asset; the player and the item
// follow. With the readiness flags down, Play and SetAudioVolume return false until another movie
// is ready.
void VideoPlayer::UnloadPlayer()
{
    CleanupCVTextureCache();
    CleanupAssetReader();
    CleanupPlayer();
    _videoSize = {0.0f, 0.0f};
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = Platform::MediaTime::Zero();
    _playerReady = _assetReady = _itemReady = false;
    m_RestartAfterRouteChange = false;
}

// Passes the end on and changes nothing itself; whether to rewind or unload is up to the delegate.
void VideoPlayer::PlayerItemDidReachEnd(const Platform::Notification&)
{
    if (delegate)
        delegate->OnPlayerDidFinishPlayingVideo();
}

// Only notes the change. The restart happens in CurFrameTexture, so a movie playing into a view,
// which does not request textures, is not started again from here.
void VideoPlayer::AudioRouteChanged(const Platform::Notification&)
{
    m_RestartAfterRouteChange = true;
}
