#include "Platform/GameCenter/GameKitViews.h"

#include <cstdio>
#include <map>

namespace Platform
{
namespace
{
std::string Percent(double value)
{
    char text[32];
    snprintf(text, sizeof(text), "%g", value);
    return text;
}
} // namespace

GameKitScreen::GameKitScreen() : m_Content(std::make_unique<View>())
{
    SetView(m_Content.get());
}

std::vector<std::string> GameKitScreen::GetLines() const
{
    std::lock_guard<std::mutex> hold(m_Shown->mutex);
    return m_Shown->lines;
}

std::string GameKitScreen::GetTitle() const
{
    std::lock_guard<std::mutex> hold(m_Shown->mutex);
    return m_Shown->title;
}

std::string GameKitScreen::GetError() const
{
    std::lock_guard<std::mutex> hold(m_Shown->mutex);
    return m_Shown->error;
}

bool GameKitScreen::IsLoaded() const
{
    std::lock_guard<std::mutex> hold(m_Shown->mutex);
    return m_Shown->loaded;
}

// Descriptions first, then the player's progress on them; the completions hold the lines, not
// the screen, which may be gone when they run.
void GKAchievementViewController::ViewWillAppear(bool)
{
    std::shared_ptr<Shown> shown = m_Shown;
    {
        std::lock_guard<std::mutex> hold(shown->mutex);
        shown->lines.clear();
        shown->error.clear();
        shown->loaded = false;
    }
    GKAchievementDescription::LoadAchievementDescriptions(
        [shown](const std::vector<GKAchievementDescription>* descriptions, GameKitErrorPtr error)
        {
            if (error || !descriptions)
            {
                std::lock_guard<std::mutex> hold(shown->mutex);
                shown->error = error ? error->localizedDescription : "";
                shown->loaded = true;
                return;
            }
            std::vector<GKAchievementDescription> kept = *descriptions;
            GKAchievement::LoadAchievements(
                [shown, kept](const std::vector<GKAchievement>* achievements, GameKitErrorPtr loadError)
                {
                    std::map<std::string, GKAchievement> progress;
                    if (achievements && !loadError)
                        for (const GKAchievement& achievement : *achievements)
                            progress[achievement.identifier] = achievement;
                    std::lock_guard<std::mutex> hold(shown->mutex);
                    if (loadError)
                        shown->error = loadError->localizedDescription;
                    for (const GKAchievementDescription& description : kept)
                    {
                        auto found = progress.find(description.identifier);
                        const double percent = found == progress.end() ? 0.0 : found->second.percentComplete;
                        if (description.hidden && found == progress.end())
                            continue;
                        const bool completed = found != progress.end() && found->second.IsCompleted();
                        shown->lines.push_back(description.title + "\t" +
                                               (completed ? description.achievedDescription
                                                          : description.unachievedDescription) +
                                               "\t" + Percent(percent));
                    }
                    shown->loaded = true;
                });
        });
}

void GKAchievementViewController::Done()
{
    if (m_Delegate)
        m_Delegate->AchievementViewControllerDidFinish(*this);
}

void GKLeaderboardViewController::ViewWillAppear(bool)
{
    std::shared_ptr<Shown> shown = m_Shown;
    {
        std::lock_guard<std::mutex> hold(shown->mutex);
        shown->lines.clear();
        shown->error.clear();
        shown->title.clear();
        shown->loaded = false;
    }
    auto query = std::make_shared<GKLeaderboard>();
    query->category = m_Category;
    query->timeScope = m_Category.empty() ? int32_t(GKLeaderboard::kTimeScopeAllTime) : m_TimeScope;
    query->LoadScores(
        [shown, query](const GKLeaderboard::Results* results, GameKitErrorPtr error)
        {
            std::lock_guard<std::mutex> hold(shown->mutex);
            if (error || !results)
                shown->error = error ? error->localizedDescription : "";
            else
            {
                shown->title = results->title;
                for (const GKScore& score : results->scores)
                    shown->lines.push_back(std::to_string(score.rank) + "\t" + score.playerID + "\t" +
                                           score.formattedValue);
            }
            shown->loaded = true;
        });
}

void GKLeaderboardViewController::Done()
{
    if (m_Delegate)
        m_Delegate->LeaderboardViewControllerDidFinish(*this);
}
} // namespace Platform
