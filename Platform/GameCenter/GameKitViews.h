#pragma once
// The game kit's own screens, as a stand-in: the achievements screen and the leaderboard
// screen, view controllers that an application presents modally and that tell their delegate
// when the player is done with them.
//
// Nothing is drawn here (the engine draws into its own surfaces): each screen keeps the lines
// it would show, filled from the game-centre service when it is about to appear, one line per
// achievement or score:
//   achievements  "TITLE\tDESCRIPTION\tPERCENT"   DESCRIPTION the achieved text when the
//                 achievement is completed, else the unachieved one; hidden achievements the
//                 player has not started are left out
//   leaderboard   "RANK\tPLAYERID\tFORMATTED"     the board's title is kept apart
// A load that fails leaves the lines empty and keeps the error's description.
//
// Main thread only, but for the loads, whose completions run on the kit's threads; the lines
// are read under a lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/GameCenter/GameKit.h"
#include "Platform/UI/View.h"

namespace Platform
{
// What the kit's screens share: their lines and the player's "Done".
class GameKitScreen : public ViewController
{
  public:
    GameKitScreen();
    std::vector<std::string> GetLines() const;
    std::string GetTitle() const;
    // "" while nothing failed.
    std::string GetError() const;
    // True once the last load has ended.
    bool IsLoaded() const;
    // The player taps "Done": the delegate is told.
    virtual void Done() = 0;

  protected:
    struct Shown
    {
        mutable std::mutex mutex;
        std::vector<std::string> lines;
        std::string title, error;
        bool loaded = false;
    };
    std::shared_ptr<Shown> m_Shown = std::make_shared<Shown>();
    std::unique_ptr<View> m_Content;
};

class GKAchievementViewController;
class GKAchievementViewControllerDelegate
{
  public:
    virtual ~GKAchievementViewControllerDelegate() = default;
    virtual void AchievementViewControllerDidFinish(GKAchievementViewController& controller) = 0;
};

class GKAchievementViewController : public GameKitScreen
{
  public:
    void SetAchievementDelegate(GKAchievementViewControllerDelegate* delegate) { m_Delegate = delegate; }
    void ViewWillAppear(bool animated) override;
    void Done() override;

  private:
    GKAchievementViewControllerDelegate* m_Delegate = nullptr;
};

class GKLeaderboardViewController;
class GKLeaderboardViewControllerDelegate
{
  public:
    virtual ~GKLeaderboardViewControllerDelegate() = default;
    virtual void LeaderboardViewControllerDidFinish(GKLeaderboardViewController& controller) = 0;
};

class GKLeaderboardViewController : public GameKitScreen
{
  public:
    // An empty category shows the game's default leaderboard, whatever the time scope.
    void SetCategory(const std::string& category) { m_Category = category; }
    const std::string& GetCategory() const { return m_Category; }
    void SetTimeScope(int32_t scope) { m_TimeScope = scope; }
    int32_t GetTimeScope() const { return m_TimeScope; }
    void SetLeaderboardDelegate(GKLeaderboardViewControllerDelegate* delegate) { m_Delegate = delegate; }
    void ViewWillAppear(bool animated) override;
    void Done() override;

  private:
    std::string m_Category;
    int32_t m_TimeScope = GKLeaderboard::kTimeScopeAllTime;
    GKLeaderboardViewControllerDelegate* m_Delegate = nullptr;
};
} // namespace Platform
