/*
 * Shows the kit's achievement and leaderboard screens modally from a presenter, which is the one
 * set here or else the root view controller. Each request makes a wrapper on the heap that owns
 * the screen and acts as its delegate. The wrapper deletes itself when there is no presenter, when
 * presenting fails, or when the screen reports that it is finished.
 */
#include "Runtime/iOS/GameCenterScreens.h"

#include <memory>

#include "Classes/VantuAppController.h"
#include "Platform/GameCenter/GameKitViews.h"
#include "Runtime/Core/Utilities/Log.h"

using Platform::GKAchievementViewController;
using Platform::GKLeaderboardViewController;

namespace
{
// Not owned here: whoever sets it has to clear it with null before the controller goes away.
Platform::ViewController* g_Presenter = nullptr;

Platform::ViewController* Presenter()
{
    return g_Presenter ? g_Presenter : GetRootViewController();
}

void ReportNoPresenter()
{
    ReportLogMessage("The game centre screen cannot be shown: there is no view controller to show it from", 0,
                     __FILE__, __LINE__, LogModeWarning, 0, 0);
}

// Owns its screen and itself: it ends when the player closes the screen.
class AchievementWrapper : public Platform::GKAchievementViewControllerDelegate
{
  public:
    void ShowAchievementsUI()
    {
        m_AchievementsView = std::make_unique<GKAchievementViewController>();
        Platform::ViewController* presenter = Presenter();
        if (!presenter)
        {
            ReportNoPresenter();
            delete this;
            return;
        }
        // Set before presenting, so the wrapper is in place as delegate by the time the screen can
        // be closed.
        m_AchievementsView->SetAchievementDelegate(this);
        // Remembered for the dismissal, so a later SetGameCenterScreenPresenter cannot redirect
        // it.
        m_Presenter = presenter;
        if (!presenter->PresentModalViewController(m_AchievementsView.get(), true))
            delete this;
    }
    void AchievementViewControllerDidFinish(GKAchievementViewController&) override
    {
        Platform::ViewController* presenter = m_Presenter;
        // Dismissal comes before the delete, because the wrapper owns the screen that the
        // presenter is still showing.
        presenter->DismissModalViewController(true);
        delete this;
    }

  private:
    std::unique_ptr<GKAchievementViewController> m_AchievementsView;
    Platform::ViewController* m_Presenter = nullptr;
};

// Lives by the same rules as AchievementWrapper: made with new, and not to be touched after
// ShowLeaderboardUI, which may have deleted it.
class LeaderboardWrapper : public Platform::GKLeaderboardViewControllerDelegate
{
  public:
    // Without a leaderboard the scope is not applied: the screen keeps its own.
    void ShowLeaderboardUI(const std::string* category, int32_t timeScope)
    {
        m_LeaderboardController = std::make_unique<GKLeaderboardViewController>();
        Platform::ViewController* presenter = Presenter();
        if (!presenter)
        {
            ReportNoPresenter();
            delete this;
            return;
        }
        m_LeaderboardController->SetLeaderboardDelegate(this);
        if (category)
        {
            m_LeaderboardController->SetCategory(*category);
            m_LeaderboardController->SetTimeScope(timeScope);
        }
        m_Presenter = presenter;
        if (!presenter->PresentModalViewController(m_LeaderboardController.get(), true))
            delete this;
    }
    void LeaderboardViewControllerDidFinish(GKLeaderboardViewController&) override
    {
        Platform::ViewController* presenter = m_Presenter;
        presenter->DismissModalViewController(true);
        delete this;
    }

  private:
    std::unique_ptr<GKLeaderboardViewController> m_LeaderboardController;
    Platform::ViewController* m_Presenter = nullptr;
};
} // namespace

void GameCenterShowAchievementsUI()
{
    (new AchievementWrapper())->ShowAchievementsUI();
}

void GameCenterShowLeaderboardUI()
{
    (new LeaderboardWrapper())->ShowLeaderboardUI(nullptr, Platform::GKLeaderboard::kTimeScopeAllTime);
}

// The scope counts here even for an empty category, since the wrapper tests the pointer, not the
// text.
void GameCenterShowSpecificLeaderboardUI(const std::string& category, int32_t timeScope)
{
    (new LeaderboardWrapper())->ShowLeaderboardUI(&category, timeScope);
}

void SetGameCenterScreenPresenter(Platform::ViewController* presenter)
{
    g_Presenter = presenter;
}
