// Fuzz target of the game kit's answer readers: any bytes taken as the body of every kind of
// answer the game-centre service gives. Each reader accepts or refuses with a reason; never a
// crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/GameCenter/GameKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string reason;
    Platform::GKPlayer player;
    bool underage = false;
    if (!Platform::ReadAuthenticationAnswer(body, player, underage, reason) && reason.empty())
        __builtin_trap(); // a refusal always says why
    std::vector<std::string> identifiers;
    reason.clear();
    if (!Platform::ReadFriendsAnswer(body, identifiers, reason) && reason.empty())
        __builtin_trap();
    std::vector<Platform::GKPlayer> players;
    reason.clear();
    if (Platform::ReadPlayersAnswer(body, players, reason))
    {
        for (const Platform::GKPlayer& each : players)
            if (each.playerID.empty())
                __builtin_trap(); // every player read has an ID
    }
    else if (reason.empty())
        __builtin_trap();
    std::vector<Platform::GKAchievementDescription> descriptions;
    reason.clear();
    if (!Platform::ReadAchievementDescriptionsAnswer(body, descriptions, reason) && reason.empty())
        __builtin_trap();
    std::vector<Platform::GKAchievement> achievements;
    reason.clear();
    if (!Platform::ReadAchievementsAnswer(body, achievements, reason) && reason.empty())
        __builtin_trap();
    Platform::GKLeaderboard::Results results;
    reason.clear();
    if (Platform::ReadScoresAnswer(body, results, reason))
    {
        for (const Platform::GKScore& score : results.scores)
            if (score.category.empty() || score.rank < 0)
                __builtin_trap(); // every score read has its leaderboard and a rank
    }
    else if (reason.empty())
        __builtin_trap();
    return 0;
}
