/*
 * Registers the callback for the preload list asset; when run, that callback registers the object
 * class and its transfers.
 */
#include "Runtime/Player/Loading/PreloadData.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

void RegisterPreloadDataClass()
{
    RegisterObjectClass<PreloadData>();
    RegisterObjectTransfers<PreloadData>();
}

void RegisterClass_PreloadData()
{
    RegisterClassCallbacks(ClassID_PreloadData, &RegisterPreloadDataClass, nullptr, nullptr, nullptr);
}
