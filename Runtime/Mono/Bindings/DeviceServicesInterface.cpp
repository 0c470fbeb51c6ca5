/*
 * Holds the one pointer that decides who answers device queries: the installed implementation, or
 * a static default when it is null. The pointer is borrowed, so the installer must keep its object
 * alive.
 */
#include "Runtime/Mono/Bindings/DeviceServicesInterface.h"

namespace
{
DeviceServicesInterface g_DefaultDeviceServicesInterface;
DeviceServicesInterface* g_InstalledDeviceServicesInterface = nullptr;
} // namespace

DeviceServicesInterface& GetDeviceServicesInterface()
{
    return g_InstalledDeviceServicesInterface ? *g_InstalledDeviceServicesInterface
                                              : g_DefaultDeviceServicesInterface;
}

void SetDeviceServicesInterface(DeviceServicesInterface* implementation)
{
    g_InstalledDeviceServicesInterface = implementation;
}
