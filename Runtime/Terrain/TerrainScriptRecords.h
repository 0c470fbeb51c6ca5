#pragma once
// The scene terrains of the managed "Terrain" script. While a script is enabled it owns one
// SceneTerrain, registered with the terrain manager, filled from the script's settings, and its
// game object is a user of the terrain data. The records are keyed by the script's instance
// ID, so that managed code never holds a native pointer; a record names its neighbours by their
// scripts' instance IDs and is linked to the records of those that are enabled (the links are
// made again whenever a record comes or goes). "OnTerrainChanged" becomes the record's dirty
// flags; 256 (the data is being destroyed) takes the record out of the manager and the user set
// until the script is enabled again.
#include <cstdint>

struct SceneTerrain;

// The settings a script hands over, in the layout of the managed script's settings record:
// every object as its instance ID (0 for none), every switch as an int.
struct TerrainScriptSettings
{
    int32_t terrainData = 0;
    float heightmapPixelError = 5;
    int32_t heightmapMaximumLOD = 0;
    float basemapDistance = 1000;
    int32_t lightmapIndex = -1;
    float treeDistance = 5000;
    float treeBillboardDistance = 50;
    float treeCrossFadeLength = 5;
    float detailObjectDistance = 80;
    float detailObjectDensity = 1;
    int32_t castShadows = 1;
    int32_t drawTreesAndDetails = 1;
    int32_t detailCacheTrimming = 0;
    int32_t materialTemplate = 0;
    int32_t leftNeighbour = 0;
    int32_t rightNeighbour = 0;
    int32_t bottomNeighbour = 0;
    int32_t topNeighbour = 0;
    int32_t renderFlags = 7;
};
static_assert(sizeof(TerrainScriptSettings) == 19 * 4, "every setting is four bytes, in the managed order");

// Makes (or refills) the script's record and registers it; the game object becomes a user of
// the terrain data.
void EnableScriptTerrain(int32_t scriptID, int32_t gameObjectID, const TerrainScriptSettings& settings);
// Unregisters and destroys the script's record; nothing when it has none.
void DisableScriptTerrain(int32_t scriptID);
// "OnTerrainChanged": 256 unregisters the record; any other change (8 after a load) rebuilds
// everything the record draws.
void ScriptTerrainChanged(int32_t scriptID, int32_t flags);
void SetScriptTerrainLightmapIndex(int32_t scriptID, int32_t index);
// The script's record, or null.
SceneTerrain* FindScriptTerrain(int32_t scriptID);
// Destroys every record (the terrain manager is going away).
void DestroyAllScriptTerrains();
