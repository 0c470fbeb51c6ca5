/*
 * The pointer starts at the default object and the setter maps null back to it, so the getter can
 * dereference it without a test.
 */
#include "Runtime/Core/Utilities/ProceduralMaterialInterface.h"

namespace
{
ProceduralMaterialInterface g_DefaultProceduralMaterials;
ProceduralMaterialInterface* g_ProceduralMaterials = &g_DefaultProceduralMaterials;
} // namespace

ProceduralMaterialInterface& GetProceduralMaterialInterface()
{
    return *g_ProceduralMaterials;
}

void SetProceduralMaterialInterface(ProceduralMaterialInterface* implementation)
{
    g_ProceduralMaterials = implementation ? implementation : &g_DefaultProceduralMaterials;
}
