/*
 * Registers the OcclusionPortal class by giving the class registry a callback that sets up the
 * object class, then its transfer functions.
 */
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
void RegisterOcclusionPortalClass()
{
    RegisterObjectClass<OcclusionPortal>();
    RegisterObjectTransfers<OcclusionPortal>();
}
} // namespace

void RegisterClass_OcclusionPortal()
{
    RegisterClassCallbacks(ClassID_OcclusionPortal, &RegisterOcclusionPortalClass, nullptr, nullptr, nullptr);
}
