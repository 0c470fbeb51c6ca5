// Full-screen movies over a stand-in application delegate with a window and a root view
// controller: the deferred start, the presented controller and the player's settings, the end of the movie
// with the status bar per the information key, the cancel view, a route change during the movie, pinches
// switched off, StopPlayingMovie, and a movie that cannot be opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "TestTemporaryRoot.h"
#include "Classes/Vantu/MoviePlayerContext.h"
#include "Classes/VantuAppController.h"
#include "Platform/Foundation/BundleInfo.h"
#include "Platform/Media/MediaKit.h"
#include "Platform/Threads/MainQueue.h"
#include "Platform/UI/Application.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
double g_Clock = 0.0;
double TestClock()
{
    return g_Clock;
}

class MovieAppController : public VantuAppController
{
  public:
    MovieAppController()
    {
        m_Window.reset(new Platform::Window(Platform::Rect{0, 0, 320, 480}));
        m_RootController = &m_Root;
    }
    ~MovieAppController() override { m_RootController = nullptr; }
    void SetRoot(bool present) { m_RootController = present ? &m_Root : nullptr; }
    Platform::ViewController m_Root;
};

const std::string& MovieFile()
{
    static std::string path;
    if (path.empty())
    {
        const std::string folder = TestTemporaryRoot() + "/MovieTests." + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        // The folder is named by the process, so each run's would be left behind.
        static const struct FolderRemover
        {
            std::string folder;
            ~FolderRemover()
            {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        } remover{folder};
        path = folder + "/movie.mp4";
        const std::string command =
            "ffmpeg -nostdin -y -f lavfi -i color=c=green:s=32x32:r=10:d=1 -c:v mpeg4 " + path +
            " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            path.clear();
    }
    return path;
}

class MoviePlayerContextTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(MovieFile().empty()) << "the ffmpeg program could not make the movie";
        Platform::Application::Shared().SetDelegate(&m_App);
        Platform::ClearMainThreadCalls();
        g_Clock = 0.0;
        Platform::SetMediaClock(TestClock);
    }
    void TearDown() override
    {
        StopPlayingMovie();
        Platform::RunMainThreadCalls();
        Platform::ClearMainThreadCalls();
        Platform::SetMediaClock(nullptr);
        Platform::Application::Shared().SetDelegate(nullptr);
        Platform::Application::Shared().SetStatusBarHidden(false);
        Platform::ClearInfo();
    }

    // Starts the movie and lets the run loop run its deferred half.
    void Start(MoviePlayerContext& context, const std::string& url, bool cancelOnTouch)
    {
        context.InitAndPlay(url, {0.25f, 0.5f, 0.75f, 1.0f}, 2, 3, cancelOnTouch);
        EXPECT_TRUE(MoviePlayerContext::IsPlaying());
        EXPECT_EQ(MoviePlayerContext::CurrentPlayingContext(), &context);
        EXPECT_EQ(context.GetMovieController(), nullptr); // the start is deferred
        Platform::Application::Shared().RunLoopTurn();
    }

    MovieAppController m_App;
};

TEST_F(MoviePlayerContextTest, StopWithoutAMovieDoesNothing)
{
    StopPlayingMovie();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(MoviePlayerContext::CurrentPlayingContext(), nullptr);
}

TEST_F(MoviePlayerContextTest, AMovieThatEndsResumesTheEngineAndSetsTheStatusBar)
{
    struct Case
    {
        int key; // -1 absent
        bool hidden;
    } cases[] = {{1, true}, {0, false}, {-1, false}};
    for (const Case& c : cases)
    {
        Platform::ClearInfo();
        if (c.key >= 0)
            Platform::SetInfoBool("UIStatusBarHidden", c.key == 1);
        Platform::Application::Shared().SetStatusBarHidden(!c.hidden);
        MoviePlayerContext context;
        Start(context, "file://" + MovieFile(), false);
        ASSERT_NE(context.GetMovieController(), nullptr);
        EXPECT_EQ(Platform::GetPresentedMoviePlayerViewController(), context.GetMovieController());
        Platform::MoviePlayerController* player = context.GetMoviePlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetControlStyle(), 2);
        EXPECT_EQ(player->GetScalingMode(), 3);
        EXPECT_EQ(player->GetBackgroundColor()[1], 0.5f);
        EXPECT_TRUE(player->IsPlaying());
        EXPECT_EQ(context.GetAuxView(), nullptr);

        g_Clock = 5.0; // past the movie's one second
        Platform::UpdateMediaPlayers();
        Platform::RunMainThreadCalls();
        EXPECT_FALSE(MoviePlayerContext::IsPlaying());
        EXPECT_EQ(MoviePlayerContext::CurrentPlayingContext(), nullptr);
        EXPECT_EQ(context.GetMovieController(), nullptr);
        EXPECT_EQ(Platform::GetPresentedMoviePlayerViewController(), nullptr);
        EXPECT_EQ(Platform::Application::Shared().IsStatusBarHidden(), c.hidden) << c.key;
        g_Clock = 0.0;
    }
}

TEST_F(MoviePlayerContextTest, ATouchOnTheCancelViewEndsTheMovie)
{
    MoviePlayerContext context;
    Start(context, "file://" + MovieFile(), true);
    CancelMovieView* cancel = context.GetAuxView();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetSuperview(), m_App.GetWindow());
    EXPECT_EQ(cancel->GetFrame().height, 480.0f);
    EXPECT_EQ(cancel->moviePlayerContext, &context);

    Platform::Touch touch;
    touch.view = cancel;
    cancel->TouchesEndedWithEvent({&touch});
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(context.GetAuxView(), nullptr);
    EXPECT_TRUE(m_App.GetWindow()->GetSubviews().empty());
    // The player's own finish report comes later and finds nothing to do.
    Platform::RunMainThreadCalls();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
}

TEST_F(MoviePlayerContextTest, ARouteChangeKeepsTheMoviePlayingAndPinchesAreOff)
{
    MoviePlayerContext context;
    Start(context, "file://" + MovieFile(), false);
    Platform::MoviePlayerController* player = context.GetMoviePlayer();
    ASSERT_NE(player, nullptr);
    player->Pause(); // what the platform does when headphones are pulled
    Platform::NotificationCenter::Default().Post(Platform::kAudioSessionRouteChangeNotification, nullptr);
    EXPECT_TRUE(player->IsPlaying());

    Platform::Touch touch;
    touch.view = &player->GetView();
    context.GetMovieController()->TouchesBegan({&touch});
    for (const Platform::GestureRecognizer& recognizer : player->GetView().GetGestureRecognizers())
        EXPECT_EQ(recognizer.enabled, recognizer.kind != Platform::kGestureRecognizerPinch);

    // The movie rotates as the game does.
    EXPECT_NE(VantuVideoViewController::GetClassTable().supportedInterfaceOrientations, nullptr);
    StopPlayingMovie();
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
}

// A movie that cannot be opened, or has nothing to be shown over, ends in the turn of its start
// and the game's player runs again.
TEST_F(MoviePlayerContextTest, AMovieThatCannotBeOpenedEndsAtOnce)
{
    struct Case
    {
        const char* what;
        std::string url;
        bool root;
    } cases[] = {
        {"a missing file", "file:///no/such/movie.mp4", true},
        {"no root view controller", "file://" + MovieFile(), false},
    };
    for (const Case& c : cases)
    {
        m_App.SetRoot(c.root);
        MoviePlayerContext context;
        Start(context, c.url, false);
        Platform::RunMainThreadCalls();
        EXPECT_FALSE(MoviePlayerContext::IsPlaying()) << c.what;
        EXPECT_EQ(context.GetMovieController(), nullptr) << c.what;
        EXPECT_EQ(GetPlayerPause(), kPlayerRunning) << c.what;
        m_App.SetRoot(true);
    }
    // A movie stopped before its start came round is not shown after it.
    MoviePlayerContext context;
    context.InitAndPlay("file://" + MovieFile(), {0, 0, 0, 1}, 2, 3, false);
    StopPlayingMovie();
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    Platform::Application::Shared().RunLoopTurn();
    EXPECT_EQ(context.GetMovieController(), nullptr);
    EXPECT_EQ(Platform::GetPresentedMoviePlayerViewController(), nullptr);
}
} // namespace
