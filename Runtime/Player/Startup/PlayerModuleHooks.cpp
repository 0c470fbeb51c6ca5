/*
 * Shares one table by reference, so entries set anywhere reach every caller.
 */
#include "Runtime/Player/Startup/PlayerModuleHooks.h"

PlayerModuleHooks& GetPlayerModuleHooks()
{
    static PlayerModuleHooks hooks;
    return hooks;
}
