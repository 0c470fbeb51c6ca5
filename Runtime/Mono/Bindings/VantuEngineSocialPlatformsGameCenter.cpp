// Internal calls of VantuEngine.SocialPlatforms.GameCenter: GameCenterPlatform's requests and
// property reads, each one call of the platform layer's game centre, and GcLeaderboard's query
// record, kept in the managed object's first field from its load to its Dispose. Results come
// back later as calls of the managed classes' methods by name.
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/GameCenterInterface.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Fetched again for each call instead of being kept in a static, so no binding here depends on
// when the platform layer was set up.
GameCenterInterface& GameCenter()
{
    return GetGameCenterInterface();
}

// Only starts the sign-in and returns nothing. A script can read the state afterwards through
// Internal_Authenticated.
void GameCenterPlatform_CUSTOM_Internal_Authenticate()
{
    GameCenter().Authenticate();
}

MonoBoolean GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    return ToBindingBool(GameCenter().IsAuthenticated());
}

MonoString* GameCenterPlatform_CUSTOM_Internal_UserName()
{
    return NewScriptingString(GameCenter().GetUserName());
}

MonoString* GameCenterPlatform_CUSTOM_Internal_UserID()
{
    return NewScriptingString(GameCenter().GetUserID());
}

MonoBoolean GameCenterPlatform_CUSTOM_Internal_Underage()
{
    return ToBindingBool(GameCenter().IsUnderage());
}

// The platform layer already hands back a managed object, so it is returned as it is, without the
// conversion that the name and ID strings need.
MonoObject* GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    return GameCenter().GetUserImage();
}

void GameCenterPlatform_CUSTOM_Internal_LoadFriends()
{
    GameCenter().LoadFriends();
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions()
{
    GameCenter().LoadAchievementDescriptions();
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievements()
{
    GameCenter().LoadAchievements();
}

// The identifier is converted to UTF-8 here, so the platform layer does not deal with the managed
// string. The progress value is passed on unscaled.
void GameCenterPlatform_CUSTOM_Internal_ReportProgress(MonoString* identifier, double progress)
{
    GameCenter().ReportProgress(ScriptingStringToUTF8(identifier), progress);
}

void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, MonoString* category)
{
    GameCenter().ReportScore(score, ScriptingStringToUTF8(category));
}

// Loads by category alone and keeps no record. The GcLeaderboard loads below are the ones tied to
// a managed object and released later.
void GameCenterPlatform_CUSTOM_Internal_LoadScores(MonoString* category)
{
    GameCenter().LoadScores(ScriptingStringToUTF8(category));
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    GameCenter().ShowAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    GameCenter().ShowLeaderboardUI();
}

// The managed array goes through unconverted, unlike the string arguments; its elements are left
// for the platform layer to read.
void GameCenterPlatform_CUSTOM_Internal_LoadUsers(MonoArray* playerIDs)
{
    GameCenter().LoadUsers(playerIDs);
}

void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements()
{
    GameCenter().ResetAllAchievements();
}

void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(MonoBoolean show)
{
    GameCenter().SetShowCompletionBanner(BindingBool(show));
}

// The time scope crosses as a plain integer and is not checked here.
void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(MonoString* category, int32_t timeScope)
{
    GameCenter().ShowSpecificLeaderboardUI(ScriptingStringToUTF8(category), timeScope);
}

// Has the plain void* signature that the release queue calls back with. Both a repeated load and
// Dispose give their records back through it.
void ReleaseQuery(void* record)
{
    GameCenter().ReleaseLeaderboard(record);
}

// A second load on the same object gives back the first load's record: nothing else could.
void StartQuery(MonoObject* self, MonoString* category, int32_t from, int32_t count, int32_t playerScope,
                int32_t timeScope, MonoArray* players)
{
    // Carries out releases that were put off earlier before a new record is made, so they do not
    // have to wait for some other call.
    ProcessDeferredHandleReleases();
    // Taking, rather than reading, empties the field, so the old record cannot be released a
    // second time by Dispose. On a first load there is none and the branch is skipped.
    if (void* previous = TakeHandleRecord(self))
        ReleaseHandleRecordOnMainThread(&ReleaseQuery, previous);
    // The object is passed along with the query because the results are later delivered to it. The
    // players argument is null for a load by range.
    void* record = GameCenter().LoadLeaderboard(self, ScriptingStringToUTF8(category), from, count,
                                                playerScope, timeScope, players);
    // The field is filled only once LoadLeaderboard has returned. From here on Loading can find
    // the record and Dispose is responsible for giving it back.
    SetHandleRecord(self, record);
}

void GcLeaderboard_CUSTOM_Internal_LoadScores(MonoObject* self, MonoString* category, int32_t from,
                                              int32_t count, int32_t playerScope, int32_t timeScope)
{
    // The range and both scopes come from the script unchanged; the null marks a query without a
    // list of players.
    StartQuery(self, category, from, count, playerScope, timeScope, nullptr);
}

// Whatever the number of players: ranks 1 to 10 of all players.
void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category,
                                                       int32_t timeScope, MonoArray* playerIDs)
{
    // The literals are from, count and player scope, in that order. All are int32_t, so the
    // compiler would not notice them being swapped.
    StartQuery(self, category, 1, 10, 0, timeScope, playerIDs);
}

MonoBoolean GcLeaderboard_CUSTOM_Loading(MonoObject* self)
{
    // Reads the record without taking it, so polling Loading leaves it in place for Dispose.
    void* record = GetHandleRecord(self);
    // The null test comes first, so an object that was never loaded, or was already disposed,
    // answers false without asking the game centre.
    return ToBindingBool(record && GameCenter().IsLeaderboardLoading(record));
}

// Finalizers call this on the collector's thread.
void GcLeaderboard_CUSTOM_Dispose(MonoObject* self)
{
    // Taking the record makes a second Dispose, or a finalizer after an explicit one, do nothing.
    // The release is handed to the main thread because ReleaseQuery calls the game centre, which
    // must not happen on the collector's thread.
    if (void* record = TakeHandleRecord(self))
        ReleaseHandleRecordOnMainThread(&ReleaseQuery, record);
}
} // namespace

// Here the name also selects the native function: Internal_UserID needs a function called
// GameCenterPlatform_CUSTOM_Internal_UserID. Renaming a function without its entry breaks the
// build.
#define GAME_CENTER_CALL(name)                                                                               \
    VANTU_INTERNAL_CALL(VantuEngine_SocialPlatforms_GameCenter_GameCenterPlatform_##name,                    \
                        "VantuEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #name,                 \
                        GameCenterPlatform_CUSTOM_##name)
GAME_CENTER_CALL(Internal_Authenticate)
GAME_CENTER_CALL(Internal_Authenticated)
GAME_CENTER_CALL(Internal_UserName)
GAME_CENTER_CALL(Internal_UserID)
GAME_CENTER_CALL(Internal_Underage)
GAME_CENTER_CALL(Internal_UserImage)
GAME_CENTER_CALL(Internal_LoadFriends)
GAME_CENTER_CALL(Internal_LoadAchievementDescriptions)
GAME_CENTER_CALL(Internal_LoadAchievements)
GAME_CENTER_CALL(Internal_ReportProgress)
GAME_CENTER_CALL(Internal_ReportScore)
GAME_CENTER_CALL(Internal_LoadScores)
GAME_CENTER_CALL(Internal_ShowAchievementsUI)
GAME_CENTER_CALL(Internal_ShowLeaderboardUI)
GAME_CENTER_CALL(Internal_LoadUsers)
GAME_CENTER_CALL(Internal_ResetAllAchievements)
GAME_CENTER_CALL(Internal_ShowDefaultAchievementBanner)
GAME_CENTER_CALL(Internal_ShowSpecificLeaderboardUI)

#define LEADERBOARD_CALL(name)                                                                               \
    VANTU_INTERNAL_CALL(VantuEngine_SocialPlatforms_GameCenter_GcLeaderboard_##name,                         \
                        "VantuEngine.SocialPlatforms.GameCenter.GcLeaderboard::" #name,                      \
                        GcLeaderboard_CUSTOM_##name)
LEADERBOARD_CALL(Internal_LoadScores)
LEADERBOARD_CALL(Internal_LoadScoresWithUsers)
LEADERBOARD_CALL(Loading)
LEADERBOARD_CALL(Dispose)
