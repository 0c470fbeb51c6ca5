// The game kit's achievements and leaderboard screens as scripts show them, filled from a
// game-centre service the tests start on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../Classes/Vantu/ReplayServer.h"
#include "Platform/GameCenter/GameKitViews.h"
#include "Runtime/Mono/Bindings/GameCenterInterface.h"
#include "Runtime/iOS/GameCenterScreens.h"
#include "Runtime/iOS/GameCenterScripting.h"

// A namespace of its own keeps the platform layer's names out of the files compiled after it.
namespace game_center_screen_tests
{
using namespace Platform;

namespace
{
std::string HTTP(const std::string& body, const char* status = "200 OK")
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

struct GameCenterScreenFixture : ::testing::Test
{
    void SetUp() override
    {
        if (const char* old = getenv("VANTU_GAME_CENTER_URL"))
            saved = old;
        presenter.SetView(&presenterView);
        SetGameCenterScreenPresenter(&presenter);
    }
    void TearDown() override
    {
        // A screen still shown is closed, so that its wrapper ends.
        if (auto* shown = dynamic_cast<GameKitScreen*>(presenter.GetModalViewController()))
            shown->Done();
        EXPECT_TRUE(WaitForGameKitRequests(10));
        SetGameCenterScreenPresenter(nullptr);
        if (saved)
            setenv("VANTU_GAME_CENTER_URL", saved->c_str(), 1);
        else
            unsetenv("VANTU_GAME_CENTER_URL");
    }
    void Serve(const std::string& answer)
    {
        server.emplace(ReplayServer::Answer{answer, "", false});
        ASSERT_TRUE(server->IsListening());
        setenv("VANTU_GAME_CENTER_URL", server->URL("/gc").c_str(), 1);
    }
    template <class Screen> Screen* Shown()
    {
        Screen* screen = dynamic_cast<Screen*>(presenter.GetModalViewController());
        EXPECT_TRUE(WaitForGameKitRequests(10));
        EXPECT_TRUE(!screen || screen->IsLoaded());
        return screen;
    }

    std::optional<std::string> saved;
    std::optional<ReplayServer> server;
    ViewController presenter;
    View presenterView;
};
} // namespace

TEST_F(GameCenterScreenFixture, TheLeaderboardScreenShowsTheNamedBoardUntilThePlayerIsDone)
{
    Serve(HTTP("board\tPoints\t250\nscore\tpoints\t9000\t1700000000\t9,000\tG:2\t1\n"
               "score\tpoints\t10\t1700000000\t10\tG:1\t2\n"));
    GameCenterShowSpecificLeaderboardUI("points", 1);
    auto* screen = Shown<GKLeaderboardViewController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetCategory(), "points");
    EXPECT_EQ(screen->GetTimeScope(), 1);
    EXPECT_EQ(screen->GetTitle(), "Points");
    EXPECT_EQ(screen->GetLines(), (std::vector<std::string>{"1\tG:2\t9,000", "2\tG:1\t10"}));
    EXPECT_EQ(screen->GetView()->GetSuperview(), &presenterView) << "over the game";
    // One screen at a time: a second one is not shown.
    GameCenterShowAchievementsUI();
    EXPECT_EQ(presenter.GetModalViewController(), screen);
    screen->Done();
    EXPECT_EQ(presenter.GetModalViewController(), nullptr);
    EXPECT_TRUE(presenterView.GetSubviews().empty());
}

TEST_F(GameCenterScreenFixture, AScriptsEmptyLeaderboardNameKeepsItsTimeScope)
{
    Serve(HTTP("", "503 Unavailable"));
    InstallScriptGameCenter();
    GetGameCenterInterface().ShowSpecificLeaderboardUI("", 1);
    RemoveScriptGameCenter();
    auto* screen = Shown<GKLeaderboardViewController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetCategory(), "");
    EXPECT_EQ(screen->GetTimeScope(), 1);
    screen->Done();
}

TEST_F(GameCenterScreenFixture, TheDefaultLeaderboardKeepsTheKitsTimeScope)
{
    Serve(HTTP("", "503 Unavailable"));
    GameCenterShowLeaderboardUI();
    auto* screen = Shown<GKLeaderboardViewController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetCategory(), "");
    EXPECT_EQ(screen->GetTimeScope(), GKLeaderboard::kTimeScopeAllTime);
    EXPECT_TRUE(screen->GetLines().empty());
    EXPECT_EQ(screen->GetError(), "The game centre service refused the request (status 503).");
}

// The service answers every request with the descriptions, so the player's progress does not
// read: every achievement shows as not started, and the hidden ones not at all.
TEST_F(GameCenterScreenFixture, TheAchievementsScreenListsTheDescriptions)
{
    Serve(HTTP("description\tchain5\tLong chain\tDone it\tMake a chain of 5\t0\t10\n"
               "description\tsecret\tSecret\tFound\tHidden\t1\t5\n"));
    GameCenterShowAchievementsUI();
    auto* screen = Shown<GKAchievementViewController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetLines(), (std::vector<std::string>{"Long chain\tMake a chain of 5\t0"}));
    EXPECT_EQ(screen->GetError().rfind("The game centre service's answer could not be read", 0), 0u);
    screen->Done();
    EXPECT_EQ(presenter.GetModalViewController(), nullptr);
}

} // namespace game_center_screen_tests
