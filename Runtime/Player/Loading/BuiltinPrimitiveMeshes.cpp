/*
 * Answers the core's request for a primitive's mesh from the built-in resources, through one
 * static object that the install function hands over by address.
 */
#include "Runtime/Player/Loading/BuiltinPrimitiveMeshes.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"

Object* BuiltinPrimitiveMeshes::GetBuiltinMesh(const char* name)
{
    return GetBuiltinResourceManager().GetBuiltinResource(ClassID_Mesh, name);
}

namespace
{
BuiltinPrimitiveMeshes g_BuiltinPrimitiveMeshes;
}

void InstallBuiltinPrimitiveMeshes()
{
    SetPrimitiveSupportInterface(&g_BuiltinPrimitiveMeshes);
}
