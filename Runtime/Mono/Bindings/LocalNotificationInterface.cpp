#include "Runtime/Mono/Bindings/LocalNotificationInterface.h"

namespace
{
LocalNotificationInterface g_Default;
LocalNotificationInterface* g_Installed = nullptr;
} // namespace

LocalNotificationInterface& GetLocalNotificationInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetLocalNotificationInterface(LocalNotificationInterface* implementation)
{
    g_Installed = implementation;
}
