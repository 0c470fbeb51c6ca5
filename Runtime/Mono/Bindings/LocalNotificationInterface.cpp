/*
 * Keeps a pointer to the installed implementation and falls back to the do-nothing default while
 * it is null. The pointer is borrowed: whoever installs an object must keep it alive until it is
 * replaced.
 */
#include "Runtime/Mono/Bindings/LocalNotificationInterface.h"

namespace
{
LocalNotificationInterface g_DefaultLocalNotificationInterface;
LocalNotificationInterface* g_InstalledLocalNotificationInterface = nullptr;
} // namespace

LocalNotificationInterface& GetLocalNotificationInterface()
{
    return g_InstalledLocalNotificationInterface ? *g_InstalledLocalNotificationInterface
                                                 : g_DefaultLocalNotificationInterface;
}

void SetLocalNotificationInterface(LocalNotificationInterface* implementation)
{
    g_InstalledLocalNotificationInterface = implementation;
}
