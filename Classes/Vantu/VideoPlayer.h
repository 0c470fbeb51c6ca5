#pragma once
// One movie played through the platform's media framework, either into a view
// (VideoPlayerView, whose layer shows the player) or into GL textures the engine can draw: for
// the texture path the movie's video track is decoded a second time by an asset reader, in
// step with the player's clock, and each due frame becomes a texture through the video
// sampling functions (CMVideoSampling). The owner hears through VideoPlayerDelegate when the
// player is ready and when the movie has played to its end.
//
// Failures are printed as "[category]Error: message" lines on the console and never reach the
// delegate; the player keeps whatever state it had reached. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Vantu/CMVideoSampling.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Media/MediaKit.h"
#include "Platform/UI/View.h"

class VideoPlayerDelegate
{
  public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void OnPlayerReady() = 0;
    virtual void OnPlayerDidFinishPlayingVideo() = 0;
};

// A view whose layer shows a player.
class VideoPlayerView : public Platform::View
{
  public:
    using Platform::View::View;
    ~VideoPlayerView() override { SetPlayer(nullptr); }
    const std::shared_ptr<Platform::MediaPlayer>& GetPlayer() const { return m_Player; }
    void SetPlayer(const std::shared_ptr<Platform::MediaPlayer>& player) { m_Player = player; }

  private:
    std::shared_ptr<Platform::MediaPlayer> m_Player;
};

class VideoPlayer
{
  public:
    VideoPlayer();
    // Unloads: the media framework's observers must not outlive the player.
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Not owned.
    VideoPlayerDelegate* delegate = nullptr;

    static bool CanPlayToTexture(const std::string& url);
    bool LoadVideo(const std::string& url);
    bool ReadyToPlay() const { return _playerReady; }
    Platform::Size VideoSize() const { return _videoSize; }
    Platform::MediaTime Duration() const { return _duration; }
    float DurationSeconds() const;
    bool PlayToView(VideoPlayerView* view) { return Play(view); }
    bool PlayToTexture() { return Play(nullptr); }
    bool IsPlaying() const;
    void Pause();
    void Resume();
    void Rewind() { SeekToTimestamp(Platform::MediaTime::Zero()); }
    void SeekTo(float seconds);
    void SeekToTimestamp(const Platform::MediaTime& time);
    uint32_t CurFrameTexture();
    bool SetAudioVolume(float volume);
    void UnloadPlayer();

    // "[category]Error: description", then the failure reason on a line of its own when given.
    static void ReportError(const std::string& description, const std::string* failureReason,
                            const char* category);
    static void ReportErrorWithString(const char* error, const char* category);

    // Internal steps and handlers.
    void PrepareAssetWithKeys(const std::shared_ptr<Platform::MediaAsset>& asset,
                              const std::vector<std::string>& keys);
    bool Play(VideoPlayerView* view);
    bool PrepareReader();
    void CleanupCVTextureCache();
    void CleanupAssetReader();
    void CleanupPlayer();
    void PlayerItemDidReachEnd(const Platform::Notification& notification);
    void AudioRouteChanged(const Platform::Notification& notification);
    // Context 1: the item's status (newValue the status); context 2: the player's current item
    // (newValue the item, 0 for none).
    void ObserveValueForKeyPath(const char* keyPath, const void* object, intptr_t newValue, intptr_t context);

    // For the owner and for tests.
    Platform::MediaPlayer* GetPlayer() const { return _player.get(); }
    Platform::MediaPlayerItem* GetPlayerItem() const { return _playerItem.get(); }
    Platform::MediaAssetReader* GetReader() const { return _reader.get(); }
    bool IsAssetReady() const { return _assetReady; }
    bool IsItemReady() const { return _itemReady; }

  private:
    std::shared_ptr<Platform::MediaPlayerItem> _playerItem;
    std::shared_ptr<Platform::MediaPlayer> _player;
    std::unique_ptr<Platform::MediaAssetReader> _reader;
    std::unique_ptr<Platform::MediaAssetReaderTrackOutput> _videoOut;
    Platform::SampleBuffer* _cmSampleBuffer = nullptr;
    CMVideoSampling _videoSampling = {};
    Platform::MediaTime _duration = Platform::MediaTime::Zero();
    Platform::MediaTime _curTime = Platform::MediaTime::Zero();
    Platform::MediaTime _curFrameTimestamp = Platform::MediaTime::Zero();
    Platform::MediaTime _lastFrameTimestamp = Platform::MediaTime::Zero();
    Platform::Size _videoSize;
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;
    // Set by an audio route change, which may stop the player: the next texture request that finds
    // it stopped starts it again. A pause asked for afterwards clears it, so that the pause holds.
    bool m_RestartAfterRouteChange = false;

    // Observer registrations, removed by CleanupPlayer.
    Platform::MediaPlayerItem::ObserverToken m_StatusObserver = 0;
    Platform::MediaPlayer::ObserverToken m_CurrentItemObserver = 0;
    Platform::NotificationCenter::ObserverToken m_EndObserver = 0;
    Platform::NotificationCenter::ObserverToken m_RouteObserver = 0;
    // Lets a key loading that completes after the player is gone find out.
    std::shared_ptr<VideoPlayer*> m_Self;
};
