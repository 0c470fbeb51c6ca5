#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../../Classes/Vantu/ReplayServer.h"
#include "Platform/GameCenter/GameKit.h"

using namespace Platform;

namespace
{
std::string HTTP(const std::string& body, const char* status = "200 OK")
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Points the kit at a server (or at nothing) for one test, and puts the setting, the time-out
// and the local player back after.
struct GameKitFixture : ::testing::Test
{
    void SetUp() override
    {
        const char* old = getenv("VANTU_GAME_CENTER_URL");
        if (old)
            saved = old;
        unsetenv("VANTU_GAME_CENTER_URL");
        GKLocalPlayer::Shared().SignOut();
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForGameKitRequests(10));
        if (saved)
            setenv("VANTU_GAME_CENTER_URL", saved->c_str(), 1);
        else
            unsetenv("VANTU_GAME_CENTER_URL");
        SetGameKitTimeout(60);
        GKLocalPlayer::Shared().SignOut();
    }
    void Serve(const std::string& answer, bool hold = false)
    {
        server.emplace(ReplayServer::Answer{answer, "", hold});
        ASSERT_TRUE(server->IsListening());
        setenv("VANTU_GAME_CENTER_URL", server->URL("/gc").c_str(), 1);
    }
    // The error text of one authentication, "" for success.
    std::string Authenticate()
    {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<std::string> result;
        GKLocalPlayer::Shared().Authenticate(
            [&](GameKitErrorPtr error)
            {
                std::lock_guard<std::mutex> hold(mutex);
                result = error ? error->localizedDescription : "";
                done.notify_all();
            });
        std::unique_lock<std::mutex> hold(mutex);
        EXPECT_TRUE(done.wait_for(hold, std::chrono::seconds(10), [&] { return result.has_value(); }));
        return result.value_or("<no completion>");
    }

    std::optional<std::string> saved;
    std::optional<ReplayServer> server;
};
} // namespace

TEST_F(GameKitFixture, AuthenticationAnswers)
{
    // Off by default: nothing is contacted and authentication fails.
    EXPECT_EQ(Authenticate(), kNotConfiguredText);
    EXPECT_FALSE(GKLocalPlayer::Shared().IsAuthenticated());

    struct Case
    {
        std::string answer;
        std::string errorStart; // "" for success
    };
    const Case cases[] = {
        {HTTP("player\tG:17\tAnn\t1\r\n"), ""},
        {HTTP("denied", "403 Forbidden"), "The game centre service refused the request (status 403)."},
        {HTTP("player\tG:17\tAnn\n"), "The game centre service's answer could not be read: line 1"},
        {HTTP("player\tG:17\tAnn\t2"), "The game centre service's answer could not be read"},
        {HTTP("player\tG:17\tA\x01n\t0"), "The game centre service's answer could not be read"},
        {HTTP("player\tG:1\tA\t0\nplayer\tG:2\tB\t0"), "The game centre service's answer could not be read"},
        {"garbage\r\n\r\n", "The game centre service could not be reached"},
    };
    for (const Case& c : cases)
    {
        GKLocalPlayer::Shared().SignOut();
        Serve(c.answer);
        const std::string error = Authenticate();
        EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << c.answer;
        EXPECT_EQ(GKLocalPlayer::Shared().IsAuthenticated(), c.errorStart.empty()) << c.answer;
        if (c.errorStart.empty())
        {
            EXPECT_EQ(GKLocalPlayer::Shared().GetPlayerID(), "G:17");
            EXPECT_EQ(GKLocalPlayer::Shared().GetAlias(), "Ann");
            EXPECT_TRUE(GKLocalPlayer::Shared().IsUnderage());
        }
    }

    // A refused connection: a port where nothing listens any more.
    {
        ReplayServer gone(ReplayServer::Answer{}, 0);
        setenv("VANTU_GAME_CENTER_URL", gone.URL("/").c_str(), 1);
    }
    EXPECT_EQ(Authenticate().rfind("The game centre service could not be reached", 0), 0u);
    setenv("VANTU_GAME_CENTER_URL", "ftp://127.0.0.1/", 1);
    EXPECT_EQ(Authenticate(), "The game centre service's address is not an http or https URL.");
}

TEST_F(GameKitFixture, AStalledServerTimesOutWithoutHoldingTheCaller)
{
    Serve("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nplayer", true);
    SetGameKitTimeout(0.5);
    const auto start = std::chrono::steady_clock::now();
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::string> result;
    GKLocalPlayer::Shared().Authenticate(
        [&](GameKitErrorPtr error)
        {
            std::lock_guard<std::mutex> hold(mutex);
            result = error ? error->localizedDescription : "";
            done.notify_all();
        });
    // The call returns at once; the completion comes after the time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    std::unique_lock<std::mutex> hold(mutex);
    ASSERT_TRUE(done.wait_for(hold, std::chrono::seconds(10), [&] { return result.has_value(); }));
    EXPECT_EQ(*result, "The request timed out.");
}

TEST_F(GameKitFixture, FriendsAndPlayers)
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::string error;
    std::vector<std::string> ids;
    // Friends need an authenticated player.
    GKLocalPlayer::Shared().LoadFriends(
        [&](const std::vector<std::string>* identifiers, GameKitErrorPtr e)
        {
            std::lock_guard<std::mutex> hold(mutex);
            error = e ? e->localizedDescription : "";
            EXPECT_EQ(identifiers == nullptr, e != nullptr);
            finished = true;
            done.notify_all();
        });
    {
        std::unique_lock<std::mutex> hold(mutex);
        ASSERT_TRUE(done.wait_for(hold, std::chrono::seconds(10), [&] { return finished; }));
        EXPECT_EQ(error, "The local player is not authenticated.");
    }
    Serve(HTTP("player\tG:1\tMe\t0\n"));
    ASSERT_EQ(Authenticate(), "");
    Serve(HTTP("friend\tG:2\nfriend\tG:3\n"));
    finished = false;
    GKLocalPlayer::Shared().LoadFriends(
        [&](const std::vector<std::string>* identifiers, GameKitErrorPtr e)
        {
            std::lock_guard<std::mutex> hold(mutex);
            if (identifiers)
                ids = *identifiers;
            error = e ? e->localizedDescription : "";
            finished = true;
            done.notify_all();
        });
    {
        std::unique_lock<std::mutex> hold(mutex);
        ASSERT_TRUE(done.wait_for(hold, std::chrono::seconds(10), [&] { return finished; }));
        EXPECT_EQ(error, "");
        EXPECT_EQ(ids, (std::vector<std::string>{"G:2", "G:3"}));
    }

    Serve(HTTP("player\tG:2\tBea\t1\nplayer\tG:3\t\t0\n"));
    std::vector<GKPlayer> players;
    finished = false;
    GKPlayer::LoadPlayersForIdentifiers(ids,
                                        [&](const std::vector<GKPlayer>* loaded, GameKitErrorPtr e)
                                        {
                                            std::lock_guard<std::mutex> hold(mutex);
                                            if (loaded)
                                                players = *loaded;
                                            error = e ? e->localizedDescription : "";
                                            finished = true;
                                            done.notify_all();
                                        });
    std::unique_lock<std::mutex> hold(mutex);
    ASSERT_TRUE(done.wait_for(hold, std::chrono::seconds(10), [&] { return finished; }));
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].alias, "Bea");
    EXPECT_TRUE(players[0].isFriend);
    EXPECT_EQ(players[1].alias, ""); // an alias the service does not give
    EXPECT_FALSE(players[1].isFriend);
}

TEST(GameKitAnswers, RecordsAndNumbers)
{
    std::vector<GameKitRecord> records;
    std::string reason;
    EXPECT_TRUE(ParseGameKitRecords("", 0, "friend", 2, 2, records, reason));
    EXPECT_TRUE(records.empty());
    const std::string middle = "friend\tA\n\nfriend\tB\n";
    EXPECT_FALSE(ParseGameKitRecords(middle.data(), middle.size(), "friend", 2, 2, records, reason));
    EXPECT_EQ(reason, "line 2 is empty");
    const std::string invalid = "friend\t\xC3\x28";
    EXPECT_FALSE(ParseGameKitRecords(invalid.data(), invalid.size(), "friend", 2, 2, records, reason));
    std::string many;
    for (size_t i = 0; i <= kMaximumAnswerRecords; ++i)
        many += "friend\tX\n";
    EXPECT_FALSE(ParseGameKitRecords(many.data(), many.size(), "friend", 2, 2, records, reason));
    EXPECT_EQ(reason, "it holds too many records");

    int64_t value = 0;
    EXPECT_TRUE(ParseGameKitInteger("-9223372036854775808", INT64_MIN, INT64_MAX, value));
    EXPECT_EQ(value, INT64_MIN);
    for (const char* bad : {"", "-", "+1", " 1", "1x", "99999999999999999999", "2"})
        EXPECT_FALSE(ParseGameKitInteger(bad, 0, 1, value)) << bad;
    double number = 0;
    EXPECT_TRUE(ParseGameKitNumber("50.5", number));
    EXPECT_EQ(number, 50.5);
    for (const char* bad : {"", "nan", "inf", "1e999", "5,0"})
        EXPECT_FALSE(ParseGameKitNumber(bad, number)) << bad;
}
