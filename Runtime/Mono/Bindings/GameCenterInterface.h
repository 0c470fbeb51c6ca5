#pragma once
// What the scripts' game-centre classes (GameCenterPlatform, GcLeaderboard) need of the
// platform layer's game centre: the local player's state, the requests whose answers come back
// later as calls of GameCenterPlatform's static methods by name (at once or through the queue
// of platform callbacks), the platform's own achievements and leaderboard screens, and the
// leaderboard query records a GcLeaderboard owns.
//
// Until the platform layer installs its game centre, the default behaves as a device without
// one: authentication answers 0 at once, the player reads as not authenticated with empty
// texts, a friend list is refused at once, and every other request ends with a failure or an
// empty result.
#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoTypes.h"

class GameCenterInterface
{
  public:
    virtual ~GameCenterInterface() = default;
    virtual void Authenticate();
    virtual bool IsAuthenticated() { return false; }
    virtual std::string GetUserName() { return ""; }
    virtual std::string GetUserID() { return ""; }
    virtual bool IsUnderage() { return false; }
    // A Texture2D wrapper, or null.
    virtual MonoObject* GetUserImage() { return nullptr; }
    virtual void LoadFriends();
    // A string array of player IDs, possibly null.
    virtual void LoadUsers(MonoArray* playerIDs);
    virtual void LoadAchievementDescriptions();
    virtual void LoadAchievements();
    virtual void ReportProgress(const std::string& identifier, double progress);
    virtual void ReportScore(int64_t score, const std::string& category);
    // The top score of the category over all time.
    virtual void LoadScores(const std::string& category);
    virtual void ResetAllAchievements();
    virtual void SetShowCompletionBanner(bool show) {}
    virtual void ShowAchievementsUI() {}
    // The platform's default leaderboard with its own time scope.
    virtual void ShowLeaderboardUI() {}
    // The category (an empty one included) with the time scope.
    virtual void ShowSpecificLeaderboardUI(const std::string& category, int32_t timeScope) {}

    // A query record whose results go to owner; players (when not null) asks for their scores
    // in ranks 1 to 10 of all players. Null when there is nothing to load with: the query then
    // ends with its failure.
    virtual void* LoadLeaderboard(MonoObject* owner, const std::string& category, int32_t from, int32_t count,
                                  int32_t playerScope, int32_t timeScope, MonoArray* players);
    virtual bool IsLeaderboardLoading(void* record) { return false; }
    // From any thread (finalizers call it): the record is given back on the main thread.
    virtual void ReleaseLeaderboard(void* record) {}
};

// Never null.
GameCenterInterface& GetGameCenterInterface();
// Null restores the default.
void SetGameCenterInterface(GameCenterInterface* implementation);
