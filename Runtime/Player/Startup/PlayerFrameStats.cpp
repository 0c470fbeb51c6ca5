/*
 * Holds the one timing record that timers add to until it is zeroed.
 */
#include "Runtime/Player/Startup/PlayerFrameStats.h"

namespace
{
PlayerFrameStats g_FrameStats = {};
} // namespace

PlayerFrameStats& GetPlayerFrameStats()
{
    return g_FrameStats;
}

void ResetPlayerFrameStats()
{
    g_FrameStats = PlayerFrameStats();
}
