#include "Runtime/iOS/GameCenterScripting.h"

#include "Runtime/Mono/Bindings/GameCenterInterface.h"
#include "Runtime/iOS/GameCenterAchievements.h"
#include "Runtime/iOS/GameCenterLeaderboards.h"
#include "Runtime/iOS/GameCenterPlayer.h"
#include "Runtime/iOS/GameCenterScreens.h"

namespace
{
class ScriptGameCenter : public GameCenterInterface
{
  public:
    void Authenticate() override { GetGameCenterPlayer().Authenticate(); }
    bool IsAuthenticated() override { return GetGameCenterPlayer().IsAuthenticated(); }
    std::string GetUserName() override { return GetGameCenterPlayer().GetUserName(); }
    std::string GetUserID() override { return GetGameCenterPlayer().GetUserID(); }
    bool IsUnderage() override { return GetGameCenterPlayer().IsUnderage(); }
    MonoObject* GetUserImage() override { return GetGameCenterPlayer().GetUserImage(); }
    void LoadFriends() override { GetGameCenterPlayer().LoadFriends(); }
    void LoadUsers(MonoArray* playerIDs) override { LoadGameCenterUsers(playerIDs); }
    void LoadAchievementDescriptions() override { GameCenterLoadAchievementDescriptions(); }
    void LoadAchievements() override { GameCenterLoadAchievements(); }
    void ReportProgress(const std::string& identifier, double progress) override
    {
        GameCenterReportProgress(identifier, progress);
    }
    void ReportScore(int64_t score, const std::string& category) override
    {
        GameCenterReportScore(score, category);
    }
    void LoadScores(const std::string& category) override { GameCenterLoadScores(category); }
    void ResetAllAchievements() override { GameCenterResetAllAchievements(); }
    void SetShowCompletionBanner(bool show) override { GameCenterSetShowCompletionBanner(show); }
    void ShowAchievementsUI() override { GameCenterShowAchievementsUI(); }
    void ShowLeaderboardUI() override { GameCenterShowLeaderboardUI(); }
    void ShowSpecificLeaderboardUI(const std::string& category, int32_t timeScope) override
    {
        GameCenterShowSpecificLeaderboardUI(category, timeScope);
    }

    void* LoadLeaderboard(MonoObject* owner, const std::string& category, int32_t from, int32_t count,
                          int32_t playerScope, int32_t timeScope, MonoArray* players) override
    {
        GameCenterLeaderboard* record = new GameCenterLeaderboard();
        if (players)
            record->CreateForPlayers(players);
        else
            record->Create();
        record->SetOwner(owner);
        record->LoadScores(category, from, count, playerScope, timeScope);
        return record;
    }
    bool IsLeaderboardLoading(void* record) override
    {
        return static_cast<GameCenterLeaderboard*>(record)->IsLoading();
    }
    // The bindings hand records back on the main thread.
    void ReleaseLeaderboard(void* record) override
    {
        GameCenterLeaderboard* leaderboard = static_cast<GameCenterLeaderboard*>(record);
        leaderboard->Release();
        delete leaderboard;
    }
};

ScriptGameCenter g_GameCenter;
} // namespace

void InstallScriptGameCenter()
{
    SetGameCenterInterface(&g_GameCenter);
}

void RemoveScriptGameCenter()
{
    SetGameCenterInterface(nullptr);
}
