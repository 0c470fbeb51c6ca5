/*
 * Sends the kit's requests to a ReplayServer that gives a prepared HTTP answer, and checks what
 * reaches the completions. The fixture passes the server's address through the
 * VANTU_GAME_CENTER_URL environment variable and restores the process-wide state after each test.
 * A test serves an answer, starts a request, then waits on a condition variable, because the
 * completion may run on another thread. The record and number parsers are also called directly,
 * without a server.
 */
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

// A namespace of its own keeps the platform layer's names out of the files compiled after it.
namespace game_kit_tests
{
using namespace Platform;

namespace
{
// Content-Length is the body's size in bytes, so "denied" gives 6. A wrong length would leave the
// client waiting or cut the body short.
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
        // The pointer from getenv may become invalid once the environment changes, so the text is
        // copied before unsetenv. An unset variable leaves saved empty, which TearDown tells apart
        // from one set to an empty text.
        const char* old = getenv("VANTU_GAME_CENTER_URL");
        if (old)
            saved = old;
        unsetenv("VANTU_GAME_CENTER_URL");
        // The local player is shared by the whole process, so a player left signed in by an
        // earlier test would spoil checks that expect none.
        GKLocalPlayer::Shared().SignOut();
        timeout = GetGameKitTimeout();
    }
    void TearDown() override
    {
        // Requests must end before the address and the time-out are restored, and before the
        // server member is destroyed, which happens after TearDown.
        EXPECT_TRUE(WaitForGameKitRequests(10));
        if (saved)
            setenv("VANTU_GAME_CENTER_URL", saved->c_str(), 1);
        else
            unsetenv("VANTU_GAME_CENTER_URL");
        SetGameKitTimeout(timeout);
        GKLocalPlayer::Shared().SignOut();
    }
    // Replaces any earlier server: emplace destroys the old one first, so the request it was
    // answering should have completed. ASSERT_TRUE leaves just this function when it fails; the
    // calling test goes on.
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
                // Storing and notifying under one lock means that the waiting function cannot
                // return and destroy the condition variable before notify_all has run.
                std::lock_guard<std::mutex> hold(mutex);
                result = error ? error->localizedDescription : "";
                done.notify_all();
            });
        std::unique_lock<std::mutex> hold(mutex);
        // The predicate covers a completion that came before the wait began as well as spurious
        // wake-ups. After ten seconds the check fails and the text returned differs from "", so a
        // lost completion is not taken for success.
        EXPECT_TRUE(done.wait_for(hold, std::chrono::seconds(10), [&] { return result.has_value(); }));
        return result.value_or("<no completion>");
    }

    std::optional<std::string> saved;
    double timeout = 0;
    // Stays empty until Serve is called, so a test can also run with no server at all.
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
    // A good answer is one player record with an id, an alias and a flag of 0 or 1; a line end of
    // \r\n is accepted. The refused ones are a 403 status, a missing flag, a flag of 2, a control
    // character in the alias and a second record. The escape in "A\x01n" stops before the n, which
    // is no hex digit. An answer without a status line counts as an unreachable service.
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
        // Without this, the player signed in by the first case would still be authenticated when
        // the failing cases are checked.
        GKLocalPlayer::Shared().SignOut();
        Serve(c.answer);
        const std::string error = Authenticate();
        // Compares as many characters as the case gives, so the end of a message may be left out.
        // For a success case this is "" against "" and passes whatever the error; the
        // IsAuthenticated check below is the one that catches a failure there.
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
        // The address is taken while the server lives, and the closing brace destroys the server
        // before the request is made.
        ReplayServer gone(ReplayServer::Answer{}, 0);
        setenv("VANTU_GAME_CENTER_URL", gone.URL("/").c_str(), 1);
    }
    // Searching backwards from position 0 can match just at the start, so a result of 0 means that
    // the text begins with this message.
    EXPECT_EQ(Authenticate().rfind("The game centre service could not be reached", 0), 0u);
    setenv("VANTU_GAME_CENTER_URL", "ftp://127.0.0.1/", 1);
    EXPECT_EQ(Authenticate(), "The game centre service's address is not an http or https URL.");
}

TEST_F(GameKitFixture, AStalledServerTimesOutWithoutHoldingTheCaller)
{
    // The header promises 100 bytes but "player" gives 6, so the client keeps waiting for the
    // other 94 until its time-out ends the request.
    Serve("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nplayer", true);
    SetGameKitTimeout(0.5);
    // Taken right before the call, so the check below measures how long Authenticate keeps its
    // caller. The 200 ms limit has to stay well under the time-out, or a call that blocked until
    // then could pass.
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
    // One set of variables serves three requests in turn, each waited for before the next begins.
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
            // Exactly one of the two pointers is set: the list on success, the error on failure.
            EXPECT_EQ(identifiers == nullptr, e != nullptr);
            finished = true;
            done.notify_all();
        });
    {
        // The block releases the lock at its end. Later waits lock the same mutex on this thread,
        // which std::mutex does not allow while it is still held.
        std::unique_lock<std::mutex> hold(mutex);
        ASSERT_TRUE(done.wait_for(hold, std::chrono::seconds(10), [&] { return finished; }));
        EXPECT_EQ(error, "The local player is not authenticated.");
    }
    Serve(HTTP("player\tG:1\tMe\t0\n"));
    ASSERT_EQ(Authenticate(), "");
    Serve(HTTP("friend\tG:2\nfriend\tG:3\n"));
    // Without the reset the next wait would return at once on the earlier completion. No lock is
    // needed, as that completion has been waited for and the next request has not started.
    finished = false;
    GKLocalPlayer::Shared().LoadFriends(
        [&](const std::vector<std::string>* identifiers, GameKitErrorPtr e)
        {
            std::lock_guard<std::mutex> hold(mutex);
            // Copied inside the callback, so the test does not rely on the pointer after the
            // callback returns.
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

    // The empty alias of G:3 still counts as a field between its two tabs. The last field becomes
    // isFriend here, while authentication reads the same place in a player record as the underage
    // flag.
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
    // An empty answer is valid and gives no records, so a player without friends is not an error.
    EXPECT_TRUE(ParseGameKitRecords("", 0, "friend", 2, 2, records, reason));
    EXPECT_TRUE(records.empty());
    const std::string middle = "friend\tA\n\nfriend\tB\n";
    EXPECT_FALSE(ParseGameKitRecords(middle.data(), middle.size(), "friend", 2, 2, records, reason));
    EXPECT_EQ(reason, "line 2 is empty");
    // In UTF-8 the byte C3 opens a two-byte character and needs a byte from 80 to BF after it; 28
    // is a plain "(", so the text is invalid.
    const std::string invalid = "friend\t\xC3\x28";
    EXPECT_FALSE(ParseGameKitRecords(invalid.data(), invalid.size(), "friend", 2, 2, records, reason));
    std::string many;
    // The <= adds one record more than the maximum, the smallest count that must be refused.
    for (size_t i = 0; i <= kMaximumAnswerRecords; ++i)
        many += "friend\tX\n";
    EXPECT_FALSE(ParseGameKitRecords(many.data(), many.size(), "friend", 2, 2, records, reason));
    EXPECT_EQ(reason, "it holds too many records");

    int64_t value = 0;
    // The lowest value has a magnitude one above INT64_MAX, so reading the digits as a positive
    // number and negating it afterwards would overflow.
    EXPECT_TRUE(ParseGameKitInteger("-9223372036854775808", INT64_MIN, INT64_MAX, value));
    EXPECT_EQ(value, INT64_MIN);
    // The row of nines is above INT64_MAX, while "2" is well formed and fails just because the
    // allowed range is 0 to 1.
    for (const char* bad : {"", "-", "+1", " 1", "1x", "99999999999999999999", "2"})
        EXPECT_FALSE(ParseGameKitInteger(bad, 0, 1, value)) << bad;
    double number = 0;
    EXPECT_TRUE(ParseGameKitNumber("50.5", number));
    // 50.5 has an exact binary form, so comparing with == is sound here.
    EXPECT_EQ(number, 50.5);
    // Refuses texts with no finite value, 1e999 being too large for a double, and a comma in place
    // of the decimal point.
    for (const char* bad : {"", "nan", "inf", "1e999", "5,0"})
        EXPECT_FALSE(ParseGameKitNumber(bad, number)) << bad;
}

namespace
{
// Waits for one completion of a kit request and keeps its error text ("" for none).
struct Completion
{
    // Stores a value on success too, since Wait looks for a value and not for an error.
    void Done(GameKitErrorPtr e)
    {
        std::lock_guard<std::mutex> hold(mutex);
        error = e ? e->localizedDescription : "";
        done.notify_all();
    }
    std::string Wait()
    {
        std::unique_lock<std::mutex> hold(mutex);
        EXPECT_TRUE(done.wait_for(hold, std::chrono::seconds(10), [&] { return error.has_value(); }));
        std::string result = error.value_or("<no completion>");
        // Clearing the result lets one object wait for several requests in turn. Each Done needs
        // its own Wait, because a second Done before it would overwrite the first text.
        error.reset();
        return result;
    }
    std::mutex mutex;
    std::condition_variable done;
    // No value means that nothing has completed yet, while "" means that a request succeeded.
    std::optional<std::string> error;
};
} // namespace

TEST_F(GameKitFixture, AchievementsLoadReportAndReset)
{
    Completion completion;
    std::vector<GKAchievementDescription> descriptions;
    // After the id and title come the text for an earned achievement, the text for one not yet
    // earned, the hidden flag and the points. The second record leaves both texts empty and still
    // loads.
    Serve(HTTP("description\tchain5\tLong chain\tDone it\tMake a chain of 5\t0\t10\n"
               "description\tsecret\tSecret\t\t\t1\t0\n"));
    GKAchievementDescription::LoadAchievementDescriptions(
        [&](const std::vector<GKAchievementDescription>* loaded, GameKitErrorPtr e)
        {
            // The copy has to come before Done, which lets the waiting test go on and read the
            // vector without a lock.
            if (loaded)
                descriptions = *loaded;
            completion.Done(e);
        });
    ASSERT_EQ(completion.Wait(), "");
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(descriptions[0].unachievedDescription, "Make a chain of 5");
    EXPECT_EQ(descriptions[0].maximumPoints, 10);
    EXPECT_TRUE(descriptions[1].hidden);
    descriptions[0].LoadImage(
        [&](const void* image, GameKitErrorPtr e)
        {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(e->code, kNoPhotoCode);
            completion.Done(e);
        });
    EXPECT_EQ(completion.Wait(), "The achievement has no image.");

    std::vector<GKAchievement> achievements;
    // IsCompleted is true at 100 percent and false at 42.5. The last field may be negative: -5
    // does not stop the second record from loading.
    Serve(HTTP("achievement\tchain5\t100\t0\t1700000000\nachievement\tsecret\t42.5\t1\t-5\n"));
    GKAchievement::LoadAchievements(
        [&](const std::vector<GKAchievement>* loaded, GameKitErrorPtr e)
        {
            if (loaded)
                achievements = *loaded;
            completion.Done(e);
        });
    ASSERT_EQ(completion.Wait(), "");
    ASSERT_EQ(achievements.size(), 2u);
    EXPECT_TRUE(achievements[0].IsCompleted());
    EXPECT_EQ(achievements[0].lastReportedDate, 1700000000);
    EXPECT_EQ(achievements[1].percentComplete, 42.5);
    EXPECT_FALSE(achievements[1].IsCompleted());

    // Malformed: a percentage that is not a number.
    Serve(HTTP("achievement\tchain5\tmost\t0\t0\n"));
    GKAchievement::LoadAchievements(
        [&](const std::vector<GKAchievement>* loaded, GameKitErrorPtr e)
        {
            // One bad record fails the whole load, so the completion gets no partial list.
            EXPECT_EQ(loaded, nullptr);
            completion.Done(e);
        });
    EXPECT_EQ(completion.Wait(),
              "The game centre service's answer could not be read: an achievement record is not complete");

    // Reports and resets are answered by the status alone.
    Serve(HTTP(""));
    achievements[1].ReportAchievement([&](GameKitErrorPtr e) { completion.Done(e); });
    EXPECT_EQ(completion.Wait(), "");
    Serve(HTTP("", "500 Internal Server Error"));
    GKAchievement::ResetAchievements([&](GameKitErrorPtr e) { completion.Done(e); });
    EXPECT_EQ(completion.Wait(), "The game centre service refused the request (status 500).");
    // The server is still there, but the next report fails as not configured, so a changed address
    // takes effect without restarting the kit.
    unsetenv("VANTU_GAME_CENTER_URL");
    achievements[1].ReportAchievement([&](GameKitErrorPtr e) { completion.Done(e); });
    EXPECT_EQ(completion.Wait(), kNotConfiguredText);
}

TEST_F(GameKitFixture, LeaderboardScores)
{
    Completion completion;
    GKScore score;
    score.category = "points";
    score.value = 1234;
    Serve(HTTP("accepted\n")); // a report's body is not read
    score.ReportScore([&](GameKitErrorPtr e) { completion.Done(e); });
    EXPECT_EQ(completion.Wait(), "");

    // The board line gives the title and range, each score line one row, and the local line the
    // player's own score. After the category a row holds the value, a time, the text to show, the
    // player and the rank, so the first is 9000, shown as "9,000", for G:2 at rank 1.
    Serve(HTTP("board\tPoints\t250\nscore\tpoints\t9000\t1700000000\t9,000\tG:2\t1\n"
               "score\tpoints\t-3\t0\t-3\tG:3\t2\nlocal\tpoints\t1234\t0\t1,234\tG:1\t17\n"));
    GKLeaderboard board;
    board.category = "points";
    GKLeaderboard::Results results;
    board.LoadScores(
        [&](const GKLeaderboard::Results* loaded, GameKitErrorPtr e)
        {
            if (loaded)
                results = *loaded;
            completion.Done(e);
        });
    EXPECT_TRUE(board.IsLoading());
    // A second load while the first runs is refused.
    board.LoadScores(
        [&](const GKLeaderboard::Results* loaded, GameKitErrorPtr e)
        {
            // This callback does not call Done, as Wait below would then take the refusal for the
            // result of the first load.
            EXPECT_EQ(loaded, nullptr);
            EXPECT_NE(e, nullptr);
        });
    ASSERT_EQ(completion.Wait(), "");
    // Wait returns once the completion has called Done, which may be before the kit has finished
    // the request, so IsLoading is checked after this second wait.
    EXPECT_TRUE(WaitForGameKitRequests(10));
    EXPECT_FALSE(board.IsLoading());
    EXPECT_EQ(results.title, "Points");
    EXPECT_EQ(results.maxRange, 250);
    ASSERT_EQ(results.scores.size(), 2u);
    EXPECT_EQ(results.scores[0].formattedValue, "9,000");
    EXPECT_EQ(results.scores[1].value, -3);
    EXPECT_EQ(results.scores[1].rank, 2);
    ASSERT_TRUE(results.hasLocalPlayerScore);
    EXPECT_EQ(results.localPlayerScore.rank, 17);

    // In order: a second board record, a score without its rank, an unknown kind of record, and a
    // rank of -1.
    for (const char* bad : {"board\tA\t1\nboard\tB\t2\n", "score\tpoints\t1\t0\tx\tG:2\n", "rank\t1\t2\n",
                            "score\tpoints\t1\t0\tx\tG:2\t-1\n"})
    {
        Serve(HTTP(bad));
        board.LoadScores(
            [&](const GKLeaderboard::Results* loaded, GameKitErrorPtr e)
            {
                EXPECT_EQ(loaded, nullptr);
                completion.Done(e);
            });
        EXPECT_EQ(completion.Wait().rfind("The game centre service's answer could not be read", 0), 0u)
            << bad;
        // The same board is used for each case and refuses a load while another runs, so this
        // request must have ended before the next case starts.
        EXPECT_TRUE(WaitForGameKitRequests(10));
    }
}

} // namespace game_kit_tests
