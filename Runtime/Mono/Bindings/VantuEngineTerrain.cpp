// Internal calls of VantuEngine.Terrain: the script's scene terrain record, made while the
// script is enabled and keyed by the script's own instance ID.
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Terrain/TerrainScriptRecords.h"

namespace
{
// Terrain is a managed script, so its native side is a MonoBehaviour; there is no terrain class ID
// to ask for.
MonoBehaviour& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<MonoBehaviour>(self, ClassID_MonoBehaviour, name);
}

VANTU_BINDING void Terrain_CUSTOM_Internal_Enable(MonoObject* self, const TerrainScriptSettings* settings)
{
    MonoBehaviour& script = Receiver(self, "Internal_Enable");
    // Passes two IDs: the script's own, which is the key for the record, and that of its game
    // object. Swapping them would compile, but the other calls would no longer find the record.
    EnableScriptTerrain(script.GetInstanceID(), script.GetGameObjectInstanceID(), *settings);
}

// Uses the same script ID as Internal_Enable, which is what pairs the two calls.
VANTU_BINDING void Terrain_CUSTOM_Internal_Disable(MonoObject* self)
{
    DisableScriptTerrain(Receiver(self, "Internal_Disable").GetInstanceID());
}

// The flags go through uninterpreted, along with the script's ID to pick the record.
VANTU_BINDING void Terrain_CUSTOM_Internal_TerrainChanged(MonoObject* self, int32_t flags)
{
    ScriptTerrainChanged(Receiver(self, "Internal_TerrainChanged").GetInstanceID(), flags);
}

// The index is not checked here; it applies to the record that Internal_Enable made for this
// script.
VANTU_BINDING void Terrain_CUSTOM_Internal_SetLightmapIndex(MonoObject* self, int32_t index)
{
    SetScriptTerrainLightmapIndex(Receiver(self, "Internal_SetLightmapIndex").GetInstanceID(), index);
}
} // namespace

// Builds the managed name from the entry, so Internal_Enable becomes
// "VantuEngine.Terrain::Internal_Enable" and must match the script's declaration.
#define TERRAIN_CALL(name, function)                                                                         \
    VANTU_INTERNAL_CALL(VantuEngine_Terrain_##name, "VantuEngine.Terrain::" #name, function)
TERRAIN_CALL(Internal_Enable, Terrain_CUSTOM_Internal_Enable)
TERRAIN_CALL(Internal_Disable, Terrain_CUSTOM_Internal_Disable)
TERRAIN_CALL(Internal_TerrainChanged, Terrain_CUSTOM_Internal_TerrainChanged)
TERRAIN_CALL(Internal_SetLightmapIndex, Terrain_CUSTOM_Internal_SetLightmapIndex)
