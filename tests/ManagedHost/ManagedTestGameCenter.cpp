/*
 * Lets managed tests run the engine's game-centre operations against HTTP answers of their own and
 * catch the resulting callbacks in a fixture class. GameCenterBegin saves the table of scripting
 * classes and the server variable in g_Session and puts the test's classes in the table. A test
 * then serves an answer, starts an operation and calls GameCenterSettle, which waits for the kit
 * and delivers the queued callbacks; GameCenterEnd puts everything back. Serving and querying do
 * nothing outside such a session, while the plain operations go straight to the engine. Apart from
 * that, Compare checks that the native records and the managed value types have the same memory
 * layout.
 */
#include "ManagedHost/ManagedTestGameCenter.h"

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/reflection.h>

#include "../Classes/Vantu/ReplayServer.h"
#include "Platform/GameCenter/GameKit.h"
#include "Platform/Threads/MainQueue.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/NativeMessages.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/iOS/GameCenterAchievements.h"
#include "Runtime/iOS/GameCenterLeaderboards.h"
#include "Runtime/iOS/GameCenterPlayer.h"

namespace
{
// What GameCenterBegin replaced, with the server and query a test made since. It exists only
// between Begin and End, so each function that uses it checks g_Session first.
struct Session
{
    // A copy of the whole table, taken before any class in it is replaced, so that End can undo
    // the changes in one assignment.
    CommonScriptingClasses saved;
    // Empty when the variable was not set at all, which End must tell apart from a variable set to
    // an empty text: the first is unset again, the second is set again.
    std::optional<std::string> savedURL;
    std::unique_ptr<ReplayServer> server;
    // At most one query at a time; a new GameCenterQuery replaces the record held here.
    std::unique_ptr<GameCenterLeaderboard> query;
};
std::unique_ptr<Session> g_Session;

// The engine's own table, writable, and not a copy: what is assigned through this reference is
// what native code finds when it next looks up a callback class. The Mono manager must exist, as
// it is used without a check.
CommonScriptingClasses& Table()
{
    return const_cast<CommonScriptingClasses&>(GetMonoManager()->GetCommonClasses());
}

// The runtime's class behind a managed System.Type, or null for a null argument, which Compare
// relies on to report a missing type.
MonoClass* ClassOf(MonoReflectionType* type)
{
    return type ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
}

// Points the callbacks at the fixture class and signs the kit's player out.
void TestPlatform_GameCenterBegin(MonoReflectionType* fixture, MonoReflectionType* achievementData,
                                  MonoReflectionType* scoreData)
{
    // Each Begin needs its End before the next Begin, because the table copied below must still
    // hold the engine's classes and not an earlier fixture's.
    g_Session = std::make_unique<Session>();
    g_Session->saved = Table();
    if (const char* old = getenv("VANTU_GAME_CENTER_URL"))
        g_Session->savedURL = old;
    // The old value is copied into a string first, since the pointer from getenv need not stay
    // valid once the environment changes. With the variable gone, no address from outside the test
    // is used before the first GameCenterServe.
    unsetenv("VANTU_GAME_CENTER_URL");
    // Without a fixture the engine's own classes answer.
    if (fixture)
        Table().gameCenterPlatform = ClassOf(fixture);
    // The two data classes are replaced independently of the fixture; a null one leaves the
    // engine's class in place.
    if (achievementData)
        Table().gcAchievementData = ClassOf(achievementData);
    if (scoreData)
        Table().gcScoreData = ClassOf(scoreData);
    // The player and the achievement cache belong to the process and not to the session, so what
    // an earlier test left there is cleared before this one starts.
    Platform::GKLocalPlayer::Shared().SignOut();
    ClearAchievementCache();
}

// Waits for the kit and runs what its completions handed to the main thread, then delivers every
// queued callback, one per pass as the player loop does.
void TestPlatform_GameCenterSettle()
{
    // The completions hand their textures to the main thread, which may start more requests.
    do
        Platform::WaitForGameKitRequests(10);
    while (Platform::RunMainThreadCalls() > 0);
    // The count is read again after each delivery, so a callback queued by another callback is
    // delivered too. Requests are not waited for again here: if a callback starts one, its answer
    // needs another GameCenterSettle.
    while (GetQueuedPlatformCallbackCount() > 0)
        DeliverQueuedPlatformCallback();
}

// Undoes GameCenterBegin. It may also be called without a session; then only the state of the kit
// and the engine is cleared.
void TestPlatform_GameCenterEnd()
{
    // Settled while the fixture's classes are still in the table, so that late callbacks reach
    // this test's fixture and are not left in the queue for the next test.
    TestPlatform_GameCenterSettle();
    Platform::GKLocalPlayer::Shared().SignOut();
    ClearAchievementCache();
    GameCenterSetShowCompletionBanner(false);
    if (!g_Session)
        return;
    // The 1 makes setenv overwrite. Without it the variable would keep the loopback address that
    // ServeAnswer put there.
    if (g_Session->savedURL)
        setenv("VANTU_GAME_CENTER_URL", g_Session->savedURL->c_str(), 1);
    else
        unsetenv("VANTU_GAME_CENTER_URL");
    // The query goes while the test's classes are still in the table; left to the reset of the
    // session, it would be destroyed after the engine's classes are back.
    g_Session->query.reset();
    Table() = g_Session->saved;
    // Comes last because the saved table and URL live in the session. The server ends here too,
    // when the variable no longer holds its address.
    g_Session.reset();
}

// The next requests get this HTTP status and body from a loopback server; a held answer
// waits for GameCenterRelease.
void ServeAnswer(int32_t status, MonoString* body, bool held)
{
    // Without a session there is no place to keep the server, and no End would put the variable
    // back.
    if (!g_Session)
        return;
    // Converted before measuring, because Content-Length counts bytes and not characters: a body
    // of one "é" is 2 bytes long in UTF-8.
    const std::string text = ScriptingStringToUTF8(body);
    // Status 200 with the body "{}" gives "HTTP/1.1 200 X", "Content-Length: 2", "Connection:
    // close", an empty line and then the body. The X merely fills the place of the reason phrase.
    const std::string answer = "HTTP/1.1 " + std::to_string(status) +
                               " X\r\nContent-Length: " + std::to_string(text.size()) +
                               "\r\nConnection: close\r\n\r\n" + text;
    // The previous server is gone before the next one starts, so each call replaces the answer and
    // does not add a second one.
    g_Session->server.reset();
    ReplayServer::Answer replay{answer, "", false};
    replay.held = held;
    g_Session->server = std::make_unique<ReplayServer>(std::move(replay));
    // Set only after the server is built, as the address comes from the server itself. setenv
    // copies the text, so the temporary string may end with this statement.
    setenv("VANTU_GAME_CENTER_URL", g_Session->server->URL("").c_str(), 1);
}

void TestPlatform_GameCenterServe(int32_t status, MonoString* body)
{
    ServeAnswer(status, body, false);
}

// With the answer held back, a test can look at the state of a request under way, for example with
// GameCenterQueryLoading, before it lets the answer go.
void TestPlatform_GameCenterServeHeld(int32_t status, MonoString* body)
{
    ServeAnswer(status, body, true);
}

// Does nothing when no answer was served, so a test may call it in its clean-up in any case.
void TestPlatform_GameCenterRelease()
{
    if (g_Session && g_Session->server)
        g_Session->server->Release();
}

// The timeout is not part of the session and End does not restore it: a test that changes it reads
// the old value here first and sets it back itself.
double TestPlatform_GameCenterTimeout()
{
    return Platform::GetGameKitTimeout();
}

void TestPlatform_SetGameCenterTimeout(double seconds)
{
    Platform::SetGameKitTimeout(seconds);
}

void TestPlatform_GameCenterAuthenticate()
{
    GetGameCenterPlayer().Authenticate();
}

MonoBoolean TestPlatform_GameCenterAuthenticated()
{
    return GetGameCenterPlayer().IsAuthenticated();
}

// Makes a new managed string on each call, so tests must compare the texts and not the references.
MonoString* TestPlatform_GameCenterUserName()
{
    return NewScriptingString(GetGameCenterPlayer().GetUserName());
}

MonoString* TestPlatform_GameCenterUserID()
{
    return NewScriptingString(GetGameCenterPlayer().GetUserID());
}

MonoObject* TestPlatform_GameCenterUserImage()
{
    return GetGameCenterPlayer().GetUserImage();
}

void TestPlatform_GameCenterLoadFriends()
{
    GetGameCenterPlayer().LoadFriends();
}

void TestPlatform_GameCenterLoadUsers(MonoArray* ids)
{
    LoadGameCenterUsers(ids);
}

void TestPlatform_GameCenterLoadAchievementDescriptions()
{
    GameCenterLoadAchievementDescriptions();
}

void TestPlatform_GameCenterLoadAchievements()
{
    GameCenterLoadAchievements();
}

void TestPlatform_GameCenterReportProgress(MonoString* identifier, double progress)
{
    GameCenterReportProgress(ScriptingStringToUTF8(identifier), progress);
}

void TestPlatform_GameCenterResetAllAchievements()
{
    GameCenterResetAllAchievements();
}

void TestPlatform_GameCenterClearAchievementCache()
{
    ClearAchievementCache();
}

// Internal calls get their arguments as they are, without marshalling, so the score's int64_t has
// to match a 64-bit integer in the managed declaration.
void TestPlatform_GameCenterReportScore(int64_t score, MonoString* leaderboardID)
{
    GameCenterReportScore(score, ScriptingStringToUTF8(leaderboardID));
}

void TestPlatform_GameCenterLoadScores(MonoString* leaderboardID)
{
    GameCenterLoadScores(ScriptingStringToUTF8(leaderboardID));
}

// A query record for the owner, made as the query object's load calls make it.
void TestPlatform_GameCenterQuery(MonoObject* owner, MonoString* leaderboardID, int32_t start, int32_t length,
                                  int32_t playerScope, int32_t timeScope, MonoArray* players)
{
    if (!g_Session)
        return;
    // The session owns the record, which therefore outlives this call and can be asked about or
    // disposed of by the two functions below.
    g_Session->query = std::make_unique<GameCenterLeaderboard>();
    if (players)
        g_Session->query->CreateForPlayers(players);
    else
        g_Session->query->Create();
    // Set before the load starts, so that the record knows its managed object by the time an
    // answer arrives.
    g_Session->query->SetOwner(owner);
    // With players given, start, length and playerScope are not used: the load runs with 1, 10 and
    // 0 in their places, and only the time scope is taken from the caller.
    if (players)
        g_Session->query->LoadScores(ScriptingStringToUTF8(leaderboardID), 1, 10, 0, timeScope);
    else
        g_Session->query->LoadScores(ScriptingStringToUTF8(leaderboardID), start, length, playerScope,
                                     timeScope);
}

MonoBoolean TestPlatform_GameCenterQueryLoading()
{
    // The tests run from left to right, so a missing session or query gives false before anything
    // is dereferenced.
    return g_Session && g_Session->query && g_Session->query->IsLoading();
}

void TestPlatform_GameCenterQueryDispose()
{
    if (g_Session && g_Session->query)
    {
        // Release runs on the record before it is destroyed. The pointer is null afterwards, so
        // disposing twice does nothing the second time.
        g_Session->query->Release();
        g_Session->query.reset();
    }
}

// What differs between the native records and the managed value types ("" when nothing does).
struct FieldOffset
{
    // The managed field's name, also the one printed in a difference, even when the field was
    // looked up by engineName.
    const char* name;
    size_t offset;
    // The engine's records name some fields by their unit or half.
    const char* engineName = nullptr;
};
// Checks the managed type's size and the place of each listed field against the native record.
// Each difference ends in "; ", so the results of several calls can simply be joined.
std::string Compare(MonoReflectionType* type, size_t size, std::initializer_list<FieldOffset> fields)
{
    MonoClass* klass = ClassOf(type);
    if (!klass)
        return "no class; ";
    std::string differences;
    // The size without an object header, as the value lies in an array or a field. The null says
    // that the alignment is not wanted.
    if (size_t(mono_class_value_size(klass, nullptr)) != size)
        differences += std::string(mono_class_get_name(klass)) + " size; ";
    for (const FieldOffset& field : fields)
    {
        // The plain name is tried first, and the engine's name only when the type has no such
        // field.
        MonoClassField* managed = mono_class_get_field_from_name(klass, field.name);
        if (!managed && field.engineName)
            managed = mono_class_get_field_from_name(klass, field.engineName);
        // Mono counts a field's offset from the start of the boxed object, even for value types,
        // so the header is taken off. With a header of 16 bytes on a 64-bit system, a managed
        // offset of 24 matches a native offset of 8. A missing field is reported like a misplaced
        // one.
        if (!managed || mono_field_get_offset(managed) - sizeof(MonoObject) != field.offset)
            differences += std::string(mono_class_get_name(klass)) + "." + field.name + "; ";
    }
    return differences;
}

// A field added to one of these records needs an entry here as well: the size check alone misses
// two fields that changed places or one that fitted into padding.
MonoString* TestPlatform_GameCenterLayoutDifferences(MonoReflectionType* user,
                                                     MonoReflectionType* description,
                                                     MonoReflectionType* achievement,
                                                     MonoReflectionType* score)
{
    std::string differences = Compare(user, sizeof(GcUserProfileData),
                                      {{"userName", offsetof(GcUserProfileData, userName)},
                                       {"userID", offsetof(GcUserProfileData, userID)},
                                       {"isFriend", offsetof(GcUserProfileData, isFriend)},
                                       {"image", offsetof(GcUserProfileData, image)}});
    differences +=
        Compare(description, sizeof(GcAchievementDescriptionData),
                {{"identifier", offsetof(GcAchievementDescriptionData, identifier)},
                 {"title", offsetof(GcAchievementDescriptionData, title)},
                 {"image", offsetof(GcAchievementDescriptionData, image)},
                 {"achievedDescription", offsetof(GcAchievementDescriptionData, achievedDescription)},
                 {"unachievedDescription", offsetof(GcAchievementDescriptionData, unachievedDescription)},
                 {"hidden", offsetof(GcAchievementDescriptionData, hidden)},
                 {"points", offsetof(GcAchievementDescriptionData, points)}});
    differences +=
        Compare(achievement, sizeof(GcAchievementData),
                {{"identifier", offsetof(GcAchievementData, identifier)},
                 {"percentCompleted", offsetof(GcAchievementData, percentCompleted)},
                 {"completed", offsetof(GcAchievementData, completed)},
                 {"hidden", offsetof(GcAchievementData, hidden)},
                 {"lastReportedDate", offsetof(GcAchievementData, lastReportedDate), "lastReportedSeconds"}});
    // Where the managed type splits the value, only its low half is compared by offset, which has
    // to lie where the 64-bit value starts.
    differences += Compare(score, sizeof(GcScoreData),
                           {{"category", offsetof(GcScoreData, category)},
                            {"value", offsetof(GcScoreData, value), "valueLow"},
                            {"date", offsetof(GcScoreData, date), "dateSeconds"},
                            {"formattedValue", offsetof(GcScoreData, formattedValue)},
                            {"playerID", offsetof(GcScoreData, playerID)},
                            {"rank", offsetof(GcScoreData, rank)}});
    return NewScriptingString(differences);
}

void AddGameCenterFunction(const char* name, const void* function)
{
    mono_add_internal_call((std::string("VantuTests.TestPlatform::") + name).c_str(), function);
}
} // namespace

// Has to run before a test calls one of these methods, since Mono looks the function up by name at
// that time. Each name must equal the managed method's exactly; a misspelt one shows only when the
// method is called.
void RegisterManagedTestGameCenter()
{
    AddGameCenterFunction("GameCenterBegin", reinterpret_cast<const void*>(&TestPlatform_GameCenterBegin));
    AddGameCenterFunction("GameCenterSettle", reinterpret_cast<const void*>(&TestPlatform_GameCenterSettle));
    AddGameCenterFunction("GameCenterEnd", reinterpret_cast<const void*>(&TestPlatform_GameCenterEnd));
    AddGameCenterFunction("GameCenterServe", reinterpret_cast<const void*>(&TestPlatform_GameCenterServe));
    AddGameCenterFunction("GameCenterServeHeld",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterServeHeld));
    AddGameCenterFunction("GameCenterRelease",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterRelease));
    AddGameCenterFunction("GameCenterTimeout",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterTimeout));
    AddGameCenterFunction("SetGameCenterTimeout",
                          reinterpret_cast<const void*>(&TestPlatform_SetGameCenterTimeout));
    AddGameCenterFunction("GameCenterAuthenticate",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterAuthenticate));
    AddGameCenterFunction("GameCenterAuthenticated",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterAuthenticated));
    AddGameCenterFunction("GameCenterUserName",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterUserName));
    AddGameCenterFunction("GameCenterUserID", reinterpret_cast<const void*>(&TestPlatform_GameCenterUserID));
    AddGameCenterFunction("GameCenterUserImage",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterUserImage));
    AddGameCenterFunction("GameCenterLoadFriends",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterLoadFriends));
    AddGameCenterFunction("GameCenterLoadUsers",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterLoadUsers));
    AddGameCenterFunction("GameCenterLoadAchievementDescriptions",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterLoadAchievementDescriptions));
    AddGameCenterFunction("GameCenterLoadAchievements",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterLoadAchievements));
    AddGameCenterFunction("GameCenterReportProgress",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterReportProgress));
    AddGameCenterFunction("GameCenterResetAllAchievements",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterResetAllAchievements));
    AddGameCenterFunction("GameCenterReportScore",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterReportScore));
    AddGameCenterFunction("GameCenterLoadScores",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterLoadScores));
    AddGameCenterFunction("GameCenterQuery", reinterpret_cast<const void*>(&TestPlatform_GameCenterQuery));
    AddGameCenterFunction("GameCenterQueryLoading",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterQueryLoading));
    AddGameCenterFunction("GameCenterQueryDispose",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterQueryDispose));
    AddGameCenterFunction("GameCenterLayoutDifferences",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterLayoutDifferences));
    AddGameCenterFunction("GameCenterClearAchievementCache",
                          reinterpret_cast<const void*>(&TestPlatform_GameCenterClearAchievementCache));
}
