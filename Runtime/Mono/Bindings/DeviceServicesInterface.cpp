#include "Runtime/Mono/Bindings/DeviceServicesInterface.h"

namespace
{
DeviceServicesInterface g_Default;
DeviceServicesInterface* g_Installed = nullptr;
} // namespace

DeviceServicesInterface& GetDeviceServicesInterface()
{
    return g_Installed ? *g_Installed : g_Default;
}

void SetDeviceServicesInterface(DeviceServicesInterface* implementation)
{
    g_Installed = implementation;
}
