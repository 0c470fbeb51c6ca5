// Internal calls of VantuEngine.SystemInfo: the device's and the graphics device's facts as
// the platform layer and the graphics device recorded them.
#include <string>

#include "Platform/UI/Device.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
constexpr int32_t kDeviceTypeHandheld = 1;

VANTU_BINDING MonoString* SystemInfo_Get_Custom_PropOperatingSystem()
{
    ThrowIfNotMainThread("get_operatingSystem");
    const Platform::Device& device = Platform::Device::Current();
    return NewScriptingString(device.GetSystemName() + " " + device.GetSystemVersion());
}

VANTU_BINDING MonoString* SystemInfo_Get_Custom_PropGraphicsDeviceVersion()
{
    ThrowIfNotMainThread("get_graphicsDeviceVersion");
    return NewScriptingString(GetGraphicsDeviceInterface().GetDeviceVersionString());
}

VANTU_BINDING int32_t SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    ThrowIfNotMainThread("get_graphicsShaderLevel");
    return GetGraphicsDeviceInterface().GetShaderLevel();
}

VANTU_BINDING MonoString* SystemInfo_Get_Custom_PropDeviceUniqueIdentifier()
{
    ThrowIfNotMainThread("get_deviceUniqueIdentifier");
    // The vendor identifier is read once and kept for the run.
    static const std::string identifier = Platform::Device::Current().GetIdentifierForVendor();
    return NewScriptingString(identifier);
}

VANTU_BINDING MonoString* SystemInfo_Get_Custom_PropDeviceName()
{
    ThrowIfNotMainThread("get_deviceName");
    return NewScriptingString(Platform::Device::Current().GetName());
}

VANTU_BINDING MonoString* SystemInfo_Get_Custom_PropDeviceModel()
{
    ThrowIfNotMainThread("get_deviceModel");
    return NewScriptingString(Platform::Device::Current().GetModelMachine());
}

int32_t SystemInfo_Get_Custom_PropDeviceType()
{
    return kDeviceTypeHandheld;
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_SystemInfo_get_operatingSystem, "VantuEngine.SystemInfo::get_operatingSystem",
                    SystemInfo_Get_Custom_PropOperatingSystem)
VANTU_INTERNAL_CALL(VantuEngine_SystemInfo_get_graphicsDeviceVersion,
                    "VantuEngine.SystemInfo::get_graphicsDeviceVersion",
                    SystemInfo_Get_Custom_PropGraphicsDeviceVersion)
VANTU_INTERNAL_CALL(VantuEngine_SystemInfo_get_graphicsShaderLevel,
                    "VantuEngine.SystemInfo::get_graphicsShaderLevel",
                    SystemInfo_Get_Custom_PropGraphicsShaderLevel)
VANTU_INTERNAL_CALL(VantuEngine_SystemInfo_get_deviceUniqueIdentifier,
                    "VantuEngine.SystemInfo::get_deviceUniqueIdentifier",
                    SystemInfo_Get_Custom_PropDeviceUniqueIdentifier)
VANTU_INTERNAL_CALL(VantuEngine_SystemInfo_get_deviceName, "VantuEngine.SystemInfo::get_deviceName",
                    SystemInfo_Get_Custom_PropDeviceName)
VANTU_INTERNAL_CALL(VantuEngine_SystemInfo_get_deviceModel, "VantuEngine.SystemInfo::get_deviceModel",
                    SystemInfo_Get_Custom_PropDeviceModel)
VANTU_INTERNAL_CALL(VantuEngine_SystemInfo_get_deviceType, "VantuEngine.SystemInfo::get_deviceType",
                    SystemInfo_Get_Custom_PropDeviceType)
