#pragma once
// The game kit's achievements and leaderboard screens, shown for scripts: presented modally,
// animated, from the application delegate's root view controller, each by a wrapper that lives
// until the player closes its screen, which dismisses it. Scripts get no callback when a screen
// closes. Main thread only.
#include <cstdint>
#include <string>

namespace Platform
{
class ViewController;
}

void GameCenterShowAchievementsUI();
// The game's default leaderboard with the kit's own time scope.
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(const std::string& category, int32_t timeScope);

// Tests: where the screens are presented from in place of the root view controller; null
// restores it.
void SetGameCenterScreenPresenter(Platform::ViewController* presenter);
