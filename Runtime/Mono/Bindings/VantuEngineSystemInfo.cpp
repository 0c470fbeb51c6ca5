// Internal calls of VantuEngine.SystemInfo and VantuEngine.iPhone: the system, the graphics
// device and the device's identity, as the platform layer reports them.
#include "Runtime/Mono/Bindings/DeviceServicesInterface.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Reaches the script as a bare integer, so it has to equal the handheld value of the managed
// device type enum.
constexpr int32_t kDeviceTypeHandheld = 1;

// Makes a managed string from the platform's text on each read, so a script that needs it often
// does better to keep the result.
MonoString* SystemInfo_Get_Custom_PropOperatingSystem()
{
    return NewScriptingString(GetDeviceServicesInterface().GetOperatingSystem());
}

MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    return NewScriptingString(GetDeviceServicesInterface().GetGraphicsDeviceVersion());
}

// A plain number rather than a string, passed on exactly as the device services report it.
int32_t SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    return GetDeviceServicesInterface().GetGraphicsShaderLevel();
}

// The identifier comes from the platform layer as it is; nothing here stores it or makes one up
// when the text is empty.
MonoString* SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    return NewScriptingString(GetDeviceServicesInterface().GetDeviceUniqueIdentifier());
}

MonoString* SystemInfo_Get_Custom_PropDeviceName()
{
    return NewScriptingString(GetDeviceServicesInterface().GetDeviceName());
}

MonoString* SystemInfo_Get_Custom_PropDeviceModel()
{
    return NewScriptingString(GetDeviceServicesInterface().GetDeviceModel());
}

int32_t SystemInfo_Get_Custom_PropDeviceType()
{
    // A fixed answer that does not ask the device services, unlike the other properties here.
    return kDeviceTypeHandheld;
}

// Belongs to the managed class iPhone, so it is registered by its own entry at the end instead of
// through the SystemInfo macro.
int32_t iPhone_Get_Custom_PropGeneration()
{
    return GetDeviceServicesInterface().GetDeviceGeneration();
}
} // namespace

// Puts the SystemInfo class name in front of each entry, so get_deviceName is registered as
// "VantuEngine.SystemInfo::get_deviceName".
#define SYSTEM_INFO_CALL(name, function)                                                                     \
    VANTU_INTERNAL_CALL(VantuEngine_SystemInfo_##name, "VantuEngine.SystemInfo::" #name, function)
SYSTEM_INFO_CALL(get_operatingSystem, SystemInfo_Get_Custom_PropOperatingSystem)
SYSTEM_INFO_CALL(get_graphicsDeviceVersion, SystemInfo_Get_Custom_PropGraphicsDeviceVersion)
SYSTEM_INFO_CALL(get_graphicsShaderLevel, SystemInfo_Get_Custom_PropGraphicsShaderLevel)
SYSTEM_INFO_CALL(get_deviceUniqueIdentifier, SystemInfo_Get_Custom_PropDeviceUniqueIdentifier)
SYSTEM_INFO_CALL(get_deviceName, SystemInfo_Get_Custom_PropDeviceName)
SYSTEM_INFO_CALL(get_deviceModel, SystemInfo_Get_Custom_PropDeviceModel)
SYSTEM_INFO_CALL(get_deviceType, SystemInfo_Get_Custom_PropDeviceType)
VANTU_INTERNAL_CALL(VantuEngine_iPhone_get_generation, "VantuEngine.iPhone::get_generation",
                    iPhone_Get_Custom_PropGeneration)
