#include "Runtime/Mono/Bindings/PreferenceStoreInterface.h"

namespace
{
PreferenceStoreInterface g_Default;
PreferenceStoreInterface* g_Installed = nullptr;
} // namespace

PreferenceStoreInterface& GetPreferenceStoreInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetPreferenceStoreInterface(PreferenceStoreInterface* implementation)
{
    g_Installed = implementation;
}
