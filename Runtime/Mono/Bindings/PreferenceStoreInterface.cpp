/*
 * Picks the installed store or the built-in default on each call, so a reference obtained before
 * an install still points at the earlier store; fetch it anew for each use.
 */
#include "Runtime/Mono/Bindings/PreferenceStoreInterface.h"

namespace
{
PreferenceStoreInterface g_DefaultPreferenceStoreInterface;
PreferenceStoreInterface* g_InstalledPreferenceStoreInterface = nullptr;
} // namespace

PreferenceStoreInterface& GetPreferenceStoreInterface()
{
    return g_InstalledPreferenceStoreInterface ? *g_InstalledPreferenceStoreInterface
                                               : g_DefaultPreferenceStoreInterface;
}

void SetPreferenceStoreInterface(PreferenceStoreInterface* implementation)
{
    g_InstalledPreferenceStoreInterface = implementation;
}
