/*
 * Holds the single hook table, zero-initialised so callers skip unset hooks.
 */
#include "Runtime/Player/Startup/PlayerLoopHooks.h"

namespace
{
PlayerLoopHooks g_Hooks = {};
} // namespace

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return g_Hooks;
}
