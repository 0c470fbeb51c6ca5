// The video player on clips the ffmpeg program makes at test time (red for the first half
// second, blue for the second, ten key frames a second): readiness, frames turned into textures at
// the player's time (read back from Mesa), the two alternating textures, the end of the movie,
// damaged and cut files, seeks, audio volume and the audio route flag; and the video sampling
// through the texture cache.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestTemporaryRoot.h"
#include "Classes/Vantu/CMVideoSampling.h"
#include "Classes/Vantu/VideoPlayer.h"
#include "GfxDevice/GLESTestContext.h"
#include "LogCapture.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/GL/TextureCache.h"
#include "Platform/Media/MediaKit.h"
#include "Platform/Threads/MainQueue.h"

extern bool ios50OrLater;

namespace
{
// Time for the media code during a test: it stands still until a test assigns a new value, so no
// test has to sleep or depends on the machine's speed.
double g_VideoClock = 0.0;
double VideoTestClock()
{
    return g_VideoClock;
}

std::string TestFolder()
{
    // Per process: the suite's shards run at once.
    return TestTemporaryRoot() + "/VideoPlayerTests." + std::to_string(getpid());
}

// True only when the command exits with 0, so a missing program counts as a failure like any
// other. The output is thrown away.
bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Paths of the generated clips. They are usable only when `made` is true, which needs all four
// ffmpeg runs to succeed.
struct Clips
{
    std::string redBlue, withAudio, audioOnly, faststart;
    bool made = false;
};

// Makes the clips on the first call and hands the same ones to every later test in the process.
// `tried` is set before the work, so a failure is remembered too and ffmpeg is not started again
// for each test.
const Clips& MakeClips()
{
    static Clips clips;
    static bool tried = false;
    if (tried)
        return clips;
    tried = true;
    const std::string folder = TestFolder();
    std::filesystem::create_directories(folder);
    // Ten frames a second for half a second gives five red frames, then five blue ones: ten frames
    // and one second once joined.
    const std::string colours =
        "-f lavfi -i color=c=red:s=64x64:r=10:d=0.5 -f lavfi -i color=c=blue:s=64x64:r=10:d=0.5 ";
    // A group size of 1 makes every frame a key frame, and the low quantiser keeps the colours
    // close to pure red and blue.
    const std::string video =
        "-filter_complex [0:v][1:v]concat=n=2:v=1[v] -map [v] -c:v mpeg4 -q:v 1 -g 1 -pix_fmt yuv420p ";
    clips.redBlue = folder + "/redblue.mp4";
    clips.faststart = folder + "/faststart.mp4";
    clips.withAudio = folder + "/withaudio.mp4";
    clips.audioOnly = folder + "/audioonly.m4a";
    // The chain stops at the first command that fails. In the third one the two colours are inputs
    // 0 and 1, so the silence is input 2, and `-shortest` ends that endless track with the video.
    clips.made =
        Run("ffmpeg -nostdin -y " + colours + video + clips.redBlue) &&
        Run("ffmpeg -nostdin -y " + colours + video + "-movflags +faststart " + clips.faststart) &&
        Run("ffmpeg -nostdin -y " + colours + "-f lavfi -i anullsrc=r=8000:cl=mono " + video +
            "-map 2:a -c:a aac -shortest " + clips.withAudio) &&
        Run("ffmpeg -nostdin -y -f lavfi -i anullsrc=r=8000:cl=mono -t 1 -c:a aac " + clips.audioOnly);
    return clips;
}

std::string FileURL(const std::string& path)
{
    return "file://" + path;
}

// Counts the calls instead of setting flags, so a test can tell one notification from two.
struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0;
    int finished = 0;
    void OnPlayerReady() override { ++ready; }
    void OnPlayerDidFinishPlayingVideo() override { ++finished; }
};

// Gives each test a fresh player on the hand-driven clock, with its delegate counted and the main
// queue emptied before and after. Callbacks arrive only when a test runs the main queue, so a test
// can look at the state before and after them.
class VideoPlayerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_Context = GLESTestContext::Get();
        ASSERT_NE(m_Context, nullptr) << GLESTestContext::Error();
        ASSERT_TRUE(MakeClips().made) << "the ffmpeg program could not make the test clips";
        m_SavedCacheFlag = ios50OrLater;
        ios50OrLater = false; // plain uploads into the two textures
        g_VideoClock = 0.0;
        Platform::SetMediaClock(VideoTestClock);
        // Calls left queued by an earlier test would otherwise run in this one.
        Platform::ClearMainThreadCalls();
        m_Player.delegate = &m_Delegate;
    }
    void TearDown() override
    {
        // Unloading comes first, then the queue is run while the player and its delegate still
        // exist. The clock and the cache flag are global, so they are put back for the tests that
        // follow.
        m_Player.UnloadPlayer();
        Platform::RunMainThreadCalls();
        Platform::ClearMainThreadCalls();
        Platform::SetMediaClock(nullptr);
        ios50OrLater = m_SavedCacheFlag;
    }

    // Loads and runs the main queue until the platform has said everything it will say.
    bool Load(const std::string& url)
    {
        // True means only that loading was started: a damaged file passes here too and shows its
        // failure later, in the log and in ReadyToPlay().
        if (!m_Player.LoadVideo(url))
            return false;
        // A call that runs may queue another, so the queue is run until a pass finds nothing to
        // do.
        while (Platform::RunMainThreadCalls() > 0)
        {
        }
        return true;
    }

    // The texture's pixel at its centre.
    uint32_t Centre(uint32_t texture)
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // one to return. The framebuffer has the clips' size, 64 by 64, so 32, 32 is the middle.
        EXPECT_TRUE(m_Context->MakeFramebuffer(64, 64));
        DrawTextureOverViewport(texture, TestSampling::kNearest);
        return m_Context->ReadPixel(32, 32);
    }

    // Red is the lowest byte, and alpha is not compared. Each channel may be off by 24, since the
    // lossy encoding shifts colours: 0xFF1005F8 reads as 248, 5, 16 and still counts as red.
    static bool Near(uint32_t rgba, int r, int g, int b)
    {
        auto close = [](int a, int b) { return std::abs(a - b) <= 24; };
        return close(int(rgba & 0xff), r) && close(int(rgba >> 8 & 0xff), g) &&
               close(int(rgba >> 16 & 0xff), b);
    }

    LogCapture m_Log;
    GLESTestContext* m_Context = nullptr;
    bool m_SavedCacheFlag = false;
    // Declared before the player, so it is destroyed after it and the player's delegate pointer
    // stays valid for the player's whole life.
    RecordingDelegate m_Delegate;
    VideoPlayer m_Player;
};

TEST_F(VideoPlayerTest, TexturesNeedAFileURL)
{
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///movies/a.mp4"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("http://example.com/a.mp4"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(""));
}

TEST_F(VideoPlayerTest, LoadingGetsReadyWithSizeAndDuration)
{
    // Both are refused at once: nothing is queued on the main thread, so the delegate hears
    // nothing.
    EXPECT_FALSE(m_Player.LoadVideo(""));
    EXPECT_FALSE(m_Player.LoadVideo("no scheme at all"));
    EXPECT_EQ(Platform::RunMainThreadCalls(), 0u);
    EXPECT_EQ(m_Delegate.ready, 0);

    ASSERT_TRUE(Load(FileURL(MakeClips().redBlue)));
    EXPECT_TRUE(m_Player.ReadyToPlay());
    EXPECT_EQ(m_Delegate.ready, 1);
    EXPECT_EQ(m_Player.VideoSize().width, 64.0f);
    EXPECT_EQ(m_Player.VideoSize().height, 64.0f);
    // The container's duration need not be exactly ten frames long, hence the tolerance.
    EXPECT_NEAR(m_Player.DurationSeconds(), 1.0f, 0.05f);
    EXPECT_FALSE(m_Player.IsPlaying());

    m_Player.UnloadPlayer();
    EXPECT_FALSE(m_Player.ReadyToPlay());
    EXPECT_EQ(m_Player.VideoSize().width, 0.0f);
    EXPECT_EQ(m_Player.GetPlayer(), nullptr);
}

TEST_F(VideoPlayerTest, NothingPlaysBeforeReadiness)
{
    // With nothing loaded, each call must be harmless: those with a result return false, the view
    // gets no player, and pausing, resuming or seeking changes nothing.
    EXPECT_FALSE(m_Player.PlayToTexture());
    VideoPlayerView view;
    EXPECT_FALSE(m_Player.PlayToView(&view));
    EXPECT_EQ(view.GetPlayer(), nullptr);
    EXPECT_FALSE(m_Player.SetAudioVolume(0.5f));
    m_Player.Pause();
    m_Player.Resume();
    m_Player.SeekTo(1.0f);
    EXPECT_FALSE(m_Player.IsPlaying());
    EXPECT_EQ(m_Player.CurFrameTexture(), 0u);
}

TEST_F(VideoPlayerTest, FramesFollowThePlayersClockInTwoAlternatingTextures)
{
    ASSERT_TRUE(Load(FileURL(MakeClips().redBlue)));
    ASSERT_TRUE(m_Player.PlayToTexture());
    EXPECT_TRUE(m_Player.IsPlaying());

    g_VideoClock = 0.2; // the first frame after 0.2 s is the red one of 0.3 s
    const uint32_t red = m_Player.CurFrameTexture();
    ASSERT_NE(red, 0u);
    EXPECT_TRUE(Near(Centre(red), 255, 0, 0)) << std::hex << Centre(red);
    // The same time again: the same texture, nothing decoded.
    EXPECT_EQ(m_Player.CurFrameTexture(), red);

    // Blue begins at 0.5 s, so 0.7 s is well inside it.
    g_VideoClock = 0.7;
    const uint32_t blue = m_Player.CurFrameTexture();
    ASSERT_NE(blue, 0u);
    EXPECT_NE(blue, red);
    EXPECT_TRUE(Near(Centre(blue), 0, 0, 255)) << std::hex << Centre(blue);
    // The texture handed out before still holds its frame.
    EXPECT_TRUE(Near(Centre(red), 255, 0, 0));

    // Paused, the player's time stands still.
    m_Player.Pause();
    // Had the time gone on, a newer frame would have gone into the other texture and the name
    // would differ from blue.
    g_VideoClock = 0.9;
    EXPECT_FALSE(m_Player.IsPlaying());
    EXPECT_EQ(m_Player.CurFrameTexture(), blue);
}

TEST_F(VideoPlayerTest, TheEndStopsTheTexturesAndTellsTheDelegate)
{
    ASSERT_TRUE(Load(FileURL(MakeClips().redBlue)));
    ASSERT_TRUE(m_Player.PlayToTexture());
    g_VideoClock = 0.5;
    EXPECT_NE(m_Player.CurFrameTexture(), 0u);
    // One jump past the one-second end, with no texture asked for in between.
    g_VideoClock = 2.0;
    EXPECT_EQ(m_Player.CurFrameTexture(), 0u); // the reader ran out of frames
    EXPECT_FALSE(m_Player.IsPlaying());
    // The delegate is told through the main queue, not from inside CurFrameTexture(), so the count
    // changes only once the queue has run.
    EXPECT_EQ(m_Delegate.finished, 0);
    Platform::RunMainThreadCalls();
    EXPECT_EQ(m_Delegate.finished, 1);
    // A later player update must not report the same end a second time.
    g_VideoClock = 3.0;
    Platform::UpdateMediaPlayers();
    Platform::RunMainThreadCalls();
    EXPECT_EQ(m_Delegate.finished, 1);
    EXPECT_EQ(m_Player.CurFrameTexture(), 0u);
    // Running out of frames at the real end is no error, unlike in the cut file below.
    EXPECT_FALSE(m_Log.Text().find("Error") != std::string::npos);

    // Playing again reads the movie from its start.
    m_Player.Rewind();
    ASSERT_TRUE(m_Player.PlayToTexture());
    // The clock was at 3.0 when playing began again, so this is 0.2 s into the movie, in its red
    // half.
    g_VideoClock = 3.2;
    const uint32_t again = m_Player.CurFrameTexture();
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(Near(Centre(again), 255, 0, 0));
}

TEST_F(VideoPlayerTest, DamagedOrCutFilesEndWithALine)
{
    const std::string folder = TestFolder();
    // A file that is no movie at all.
    const std::string damaged = folder + "/damaged.mp4";
    {
        FILE* file = std::fopen(damaged.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("this is not a movie, only some text with a movie's name", file);
        std::fclose(file);
    }
    // Loading starts even for this file; the failure shows afterwards as a log line, and the
    // delegate is never told of readiness.
    ASSERT_TRUE(Load(FileURL(damaged)));
    EXPECT_TRUE(m_Log.Saw("[prepareAsset]Error: "));
    EXPECT_FALSE(m_Player.ReadyToPlay());
    EXPECT_EQ(m_Delegate.ready, 0);

    // A movie cut in the middle of its frames: the index says one second, the frames end early.
    const std::string cut = folder + "/cut.mp4";
    // The faststart clip has its index ahead of the frames, so cutting the tail leaves the index
    // whole and the movie still gets ready. A copy is cut because the other tests share the
    // original.
    std::filesystem::copy_file(MakeClips().faststart, cut, std::filesystem::copy_options::overwrite_existing);
    {
        FILE* file = std::fopen(cut.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::vector<char> bytes(std::filesystem::file_size(cut));
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        const std::string text(bytes.begin(), bytes.end());
        const size_t frames = text.find("mdat");
        ASSERT_NE(frames, std::string::npos);
        // Keeps everything before the frame data and six tenths of the rest. With "mdat" at 1000
        // in a file of 11000 bytes, 1000 + 10000 * 6 / 10 leaves 7000.
        std::filesystem::resize_file(cut, frames + (bytes.size() - frames) * 6 / 10);
    }
    ASSERT_TRUE(Load(FileURL(cut)));
    ASSERT_TRUE(m_Player.ReadyToPlay());
    ASSERT_TRUE(m_Player.PlayToTexture());
    g_VideoClock = 0.1;
    EXPECT_NE(m_Player.CurFrameTexture(), 0u);
    // Within the duration the index promises, but past the frames that are left: no texture, and
    // an error line this time.
    g_VideoClock = 0.95;
    EXPECT_EQ(m_Player.CurFrameTexture(), 0u);
    EXPECT_TRUE(m_Log.Saw("[curFrameTexture]Error: ")) << m_Log.Text();
}

TEST_F(VideoPlayerTest, SeeksMoveThePlayerButNotTheFrameReader)
{
    ASSERT_TRUE(Load(FileURL(MakeClips().redBlue)));
    m_Player.SeekTo(2.5f); // whole seconds: the player clamps to its one-second end
    EXPECT_EQ(m_Player.GetPlayer()->GetCurrentTime().Seconds(), 1.0);
    // Less than a whole second, so the player lands on 0.
    m_Player.SeekTo(0.4f);
    EXPECT_EQ(m_Player.GetPlayer()->GetCurrentTime().Seconds(), 0.0);

    ASSERT_TRUE(m_Player.PlayToTexture());
    g_VideoClock = 0.6;
    EXPECT_TRUE(Near(Centre(m_Player.CurFrameTexture()), 0, 0, 255));
    // Back to the start: the reader goes on from its next sample, which is blue.
    m_Player.Rewind();
    // The player was rewound at 0.6, so it now stands near 0.05 s, which is red in the movie. Blue
    // here shows that the reader did not follow. Only a new PlayToTexture() starts the reader
    // over, as the test of the movie's end does.
    g_VideoClock = 0.65;
    const uint32_t after = m_Player.CurFrameTexture();
    ASSERT_NE(after, 0u);
    EXPECT_TRUE(Near(Centre(after), 0, 0, 255));
}

TEST_F(VideoPlayerTest, AudioVolumeMixesEveryAudioTrack)
{
    ASSERT_TRUE(Load(FileURL(MakeClips().withAudio)));
    ASSERT_TRUE(m_Player.SetAudioVolume(0.25f));
    const Platform::AudioMix& mix = m_Player.GetPlayerItem()->GetAudioMix();
    // One audio track gives one entry, and its volume holds from the very start.
    ASSERT_EQ(mix.inputParameters.size(), 1u);
    EXPECT_EQ(mix.inputParameters[0].volume, 0.25f);
    EXPECT_EQ(mix.inputParameters[0].atTime.Seconds(), 0.0);
    m_Player.UnloadPlayer();

    ASSERT_TRUE(Load(FileURL(MakeClips().redBlue)));
    // Without an audio track the call still succeeds, but the mix has no entries.
    ASSERT_TRUE(m_Player.SetAudioVolume(0.5f));
    EXPECT_TRUE(m_Player.GetPlayerItem()->GetAudioMix().inputParameters.empty());
}

TEST_F(VideoPlayerTest, MovieWithoutVideoKeepsNoSizeAndNoTextures)
{
    ASSERT_TRUE(Load(FileURL(MakeClips().audioOnly)));
    ASSERT_TRUE(m_Player.ReadyToPlay());
    EXPECT_EQ(m_Player.VideoSize().width, 0.0f);
    // A missing video track does not make this call fail; it shows only in the log line and in the
    // texture name 0.
    EXPECT_TRUE(m_Player.PlayToTexture());
    EXPECT_TRUE(m_Log.Saw("[prepareReader]Error: no video track. no video to texture."));
    EXPECT_EQ(m_Player.CurFrameTexture(), 0u);
}

TEST_F(VideoPlayerTest, AfterARouteChangeTextureRequestsRestartThePlayer)
{
    ASSERT_TRUE(Load(FileURL(MakeClips().redBlue)));
    ASSERT_TRUE(m_Player.PlayToTexture());
    m_Player.Pause();
    // Without a route change, asking for a texture leaves the pause alone. This is the comparison
    // for the same call after the notification.
    m_Player.CurFrameTexture();
    EXPECT_FALSE(m_Player.IsPlaying());
    Platform::NotificationCenter::Default().Post(Platform::kAudioSessionRouteChangeNotification, nullptr);
    // The notification alone does not restart anything here; the next texture request does, and
    // only once, so the later pause is kept.
    m_Player.CurFrameTexture();
    EXPECT_TRUE(m_Player.IsPlaying());
    // A pause asked for after the route change holds.
    m_Player.Pause();
    m_Player.CurFrameTexture();
    EXPECT_FALSE(m_Player.IsPlaying());
}

TEST_F(VideoPlayerTest, TheTextureCacheMakesTexturesWithoutUploads)
{
    // Selects the texture cache path that SetUp turns off; TearDown puts the old value back.
    ios50OrLater = true;
    CMVideoSampling sampling = {};
    int32_t status = 0;
    static int contextToken = 0; // the cache stand-in only keeps its context
    Platform::TextureCacheObject* cache =
        Platform::TextureCache::Create(reinterpret_cast<Platform::GLContext*>(&contextToken), status);
    sampling.cvTextureCache = cache;
    Platform::PixelBuffer* pixels = Platform::PixelBuffer::Create(64, 64);
    for (uint32_t i = 0; i < 64 * 64; ++i)
    {
        // Blue comes first in memory, so the expected colour below is 0x10, 0x40, 0xC0 in red,
        // green, blue order. Swapped channels would be off by 176, far outside the tolerance of
        // Near().
        uint8_t* p = pixels->GetBaseAddress() + i * 4;
        p[0] = 0xC0, p[1] = 0x40, p[2] = 0x10, p[3] = 0xFF; // BGRA
    }
    Platform::SampleBuffer* sample = new Platform::SampleBuffer(pixels, Platform::MediaTime::Zero());
    const uint32_t name = SampleVideoFrame(&sampling, sample, 64, 64);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(LastVideoFrameTexture(&sampling), name);
    EXPECT_TRUE(Near(Centre(name), 0x10, 0x40, 0xC0));
    // The wrong size makes nothing.
    testing::internal::CaptureStdout();
    // The buffer is 64 by 64, so asking for 32 by 32 fails and returns 0. The message goes to
    // standard output, which is why that is captured, and it is compared whole, without a line
    // end.
    EXPECT_EQ(SampleVideoFrame(&sampling, sample, 32, 32), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661");
    // Read before the release below, which gives up the cache and clears the pointer in
    // `sampling`; `cache` must not be used after that.
    EXPECT_EQ(static_cast<Platform::TextureCache*>(cache)->GetFlushCount(), 1);
    ReleaseVideoSampling(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    // The sample and the pixel buffer were created by this test, so it gives up its own reference
    // to each.
    Platform::ReleaseTextureCacheObject(sample);
    Platform::ReleaseTextureCacheObject(pixels);
}
} // namespace
