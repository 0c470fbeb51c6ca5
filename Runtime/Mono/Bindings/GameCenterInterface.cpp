/*
 * Gives each game-centre request a default answer, so that a script waiting for its callback still
 * gets one when nothing is installed. Some answers are invoked directly within the request, others
 * are put on the platform callback queue; both name the managed static method by string, so those
 * names must match the script class. The installed implementation, when set, replaces the default
 * for every call.
 */
#include "Runtime/Mono/Bindings/GameCenterInterface.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/NativeMessages.h"

namespace
{
GameCenterInterface g_DefaultGameCenterInterface;
GameCenterInterface* g_InstalledGameCenterInterface = nullptr;

// The element class is chosen by a captureless lambda, which converts to this plain function
// pointer. Without a Mono manager or the class, the result is null instead of an empty array.
MonoArray* EmptyArrayOf(MonoClass* (*pick)(const CommonScriptingClasses&))
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* klass = manager ? pick(manager->GetCommonClasses()) : nullptr;
    return klass ? mono_array_new(mono_domain_get(), klass, 0) : nullptr;
}
} // namespace

void GameCenterInterface::Authenticate()
{
    InvokeGameCenterCallback("AuthenticateCallbackWrapper", 0);
}

void GameCenterInterface::LoadFriends()
{
    InvokeGameCenterCallback("FriendsCallbackWrapper", 0);
}

void GameCenterInterface::LoadUsers(MonoArray*)
{
    QueuePlatformCallbackNoArgument("TriggerUsersCallbackWrapper");
}

void GameCenterInterface::LoadAchievementDescriptions()
{
    // The clear is queued ahead of the trigger, so that the list is emptied before the callback
    // reports it.
    QueuePlatformCallback("ClearAchievementDescriptions", 0);
    QueuePlatformCallbackNoArgument("TriggerAchievementDescriptionCallback");
}

void GameCenterInterface::LoadAchievements()
{
    // Success with no entries looks like a zero-length array of the achievement data class.
    InvokeGameCenterCallbackWithArray(
        "AchievementCallbackWrapper",
        EmptyArrayOf([](const CommonScriptingClasses& classes) { return classes.gcAchievementData; }));
}

void GameCenterInterface::ReportProgress(const std::string&, double)
{
    QueuePlatformCallback("ProgressCallbackWrapper", 0);
}

void GameCenterInterface::ReportScore(int64_t, const std::string&)
{
    QueuePlatformCallback("ScoreCallbackWrapper", 0);
}

void GameCenterInterface::LoadScores(const std::string&)
{
    InvokeGameCenterCallbackWithArray(
        "ScoreLoaderCallbackWrapper",
        EmptyArrayOf([](const CommonScriptingClasses& classes) { return classes.gcScoreData; }));
}

void GameCenterInterface::ResetAllAchievements()
{
    QueuePlatformCallback("TriggerResetAchievementCallback", 0);
}

void* GameCenterInterface::LoadLeaderboard(MonoObject*, const std::string&, int32_t, int32_t, int32_t,
                                           int32_t, MonoArray*)
{
    // The failure goes through the queue while the null record is returned directly, so the caller
    // is told twice: by the return value and by the callback.
    QueuePlatformCallback("LeaderboardCallbackWrapper", 0);
    return nullptr;
}

GameCenterInterface& GetGameCenterInterface()
{
    return g_InstalledGameCenterInterface ? *g_InstalledGameCenterInterface : g_DefaultGameCenterInterface;
}

void SetGameCenterInterface(GameCenterInterface* implementation)
{
    // Only the pointer is stored; ownership stays with the installer.
    g_InstalledGameCenterInterface = implementation;
}
