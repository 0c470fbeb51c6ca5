/*
 * Registers the GraphicsSettings class and its serialization, and passes the camera manager's
 * create and destroy functions as class callbacks, so the manager lives between start-up and
 * shutdown.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
void RegisterGraphicsSettingsClass()
{
    RegisterObjectClass<GraphicsSettings>();
    RegisterObjectTransfers<GraphicsSettings>();
}
} // namespace

void RegisterClass_GraphicsSettings()
{
    RegisterClassCallbacks(ClassID_GraphicsSettings, &RegisterGraphicsSettingsClass, &CreateCameraManager,
                           nullptr, &DestroyCameraManager);
}
