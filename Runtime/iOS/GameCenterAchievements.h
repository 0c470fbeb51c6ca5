#pragma once
// The native half of the scripts' game-centre achievements over the platform's game kit:
// descriptions, the player's achievements, progress reports kept from being made twice by a
// cache of what was last loaded or reported, and the reset. Results reach the managed
// GameCenterPlatform through its static methods, at once or queued for the player loop.
#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoTypes.h"

// The managed value types the callbacks receive; their layouts are checked against the managed
// ones in a test.
struct GcAchievementDescriptionData
{
    MonoString* identifier;
    MonoString* title;
    MonoObject* image;
    MonoString* achievedDescription;
    MonoString* unachievedDescription;
    int32_t hidden;
    int32_t points;
};

struct GcAchievementData
{
    MonoString* identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};

void GameCenterLoadAchievementDescriptions();
void GameCenterLoadAchievements();
void GameCenterReportProgress(const std::string& identifier, double progress);
void GameCenterResetAllAchievements();
void GameCenterSetShowCompletionBanner(bool show);
// Tests: forget the cache, so that the next report loads it first.
void ClearAchievementCache();
