/*
 * Turns the settings of enabled scripts into scene terrains and registers them with the terrain
 * manager. One map, keyed by script ID, owns the records, while the manager and neighbouring
 * records hold raw pointers to them. A record therefore leaves the manager before it is freed, and
 * the neighbour links are rebuilt after an enable, a disable or a destroy notice.
 */
#include "Runtime/Terrain/TerrainScriptRecords.h"

#include <map>
#include <memory>

#include "Runtime/Terrain/TerrainLimits.h"
#include "Runtime/Terrain/TerrainManager.h"

namespace
{
struct ScriptTerrain
{
    SceneTerrain record;
    int32_t neighbours[4] = {0, 0, 0, 0}; // left, right, bottom, top
    // Linked passes over a record while this is false, and Unregister does its work only while it
    // is true.
    bool registered = false;
};

std::map<int32_t, std::unique_ptr<ScriptTerrain>>& Records()
{
    static std::map<int32_t, std::unique_ptr<ScriptTerrain>> records;
    return records;
}

TerrainData* DataOf(const SceneTerrain& record)
{
    return record.terrainData;
}

SceneTerrain* Linked(int32_t scriptID)
{
    if (scriptID == 0)
        return nullptr;
    auto found = Records().find(scriptID);
    return found != Records().end() && found->second->registered ? &found->second->record : nullptr;
}

// Every record's neighbour pointers from the neighbours' scripts, as they stand now.
void RelinkNeighbours()
{
    // All records are walked because any of them may name the one that came or went. If script 10
    // names 20 as its right neighbour before 20 is enabled, the link is null until enabling 20
    // runs this.
    for (auto& [id, terrain] : Records())
    {
        terrain->record.left = Linked(terrain->neighbours[0]);
        terrain->record.right = Linked(terrain->neighbours[1]);
        terrain->record.bottom = Linked(terrain->neighbours[2]);
        terrain->record.top = Linked(terrain->neighbours[3]);
    }
}

void Unregister(ScriptTerrain& terrain)
{
    if (!terrain.registered)
        return;
    terrain.registered = false;
    if (ITerrainManager* manager = GetTerrainManager())
        manager->RemoveTerrain(&terrain.record);
    if (TerrainData* data = DataOf(terrain.record))
        data->RemoveUser(terrain.record.gameObject.GetInstanceID());
    terrain.record.FlushCameraRenderers();
}
} // namespace

void EnableScriptTerrain(int32_t scriptID, int32_t gameObjectID, const TerrainScriptSettings& settings)
{
    std::unique_ptr<ScriptTerrain>& slot = Records()[scriptID];
    // The manager may still point to the old record, which the assignment below frees.
    if (slot)
        Unregister(*slot);
    slot = std::make_unique<ScriptTerrain>();
    SceneTerrain& record = slot->record;
    record.terrainData = PPtr<TerrainData>(settings.terrainData);
    record.gameObject = PPtr<Vantu::GameObject>(gameObjectID);
    // Needs gameObject set first. Storing the live position here keeps the first cull from seeing
    // a move where there was none.
    record.position = record.GetPosition();
    // The script's numbers are stored content: each is held to its range here, so that one that
    // is not a number or is infinite reaches no square, count or transform. Not a number falls
    // to the low end: no distance (nothing drawn that far), no pixel error (the finest levels).
    record.heightmapPixelError = HoldToRange(settings.heightmapPixelError, 0.0f, kMaxTerrainDistance);
    record.heightmapMaximumLOD = settings.heightmapMaximumLOD;
    // Infinity becomes 1e19, whose square of 1e38 still fits a float; -5 becomes 0.
    record.basemapDistance = HoldToRange(settings.basemapDistance, 0.0f, kMaxTerrainDistance);
    record.lightmapIndex = settings.lightmapIndex;
    record.treeDistance = HoldToRange(settings.treeDistance, 0.0f, kMaxTerrainDistance);
    record.treeBillboardDistance = HoldToRange(settings.treeBillboardDistance, 0.0f, kMaxTerrainDistance);
    record.treeCrossFadeLength = HoldToRange(settings.treeCrossFadeLength, 0.0f, kMaxTerrainDistance);
    record.detailObjectDistance = HoldToRange(settings.detailObjectDistance, 0.0f, kMaxTerrainDistance);
    record.detailObjectDensity = DetailDatabase::UsableDensity(settings.detailObjectDensity);
    record.castShadows = settings.castShadows != 0;
    record.drawTreesAndDetails = settings.drawTreesAndDetails != 0;
    record.detailCacheTrimming = settings.detailCacheTrimming != 0;
    record.materialTemplate = PPtr<Vantu::Material>(settings.materialTemplate);
    record.renderFlags = TerrainRenderFlags(settings.renderFlags);
    slot->neighbours[0] = settings.leftNeighbour;
    slot->neighbours[1] = settings.rightNeighbour;
    slot->neighbours[2] = settings.bottomNeighbour;
    slot->neighbours[3] = settings.topNeighbour;
    if (ITerrainManager* manager = GetTerrainManager())
    {
        manager->AddTerrain(&record);
        slot->registered = true;
    }
    if (TerrainData* data = DataOf(record))
        data->AddUser(gameObjectID);
    // Neighbours of a refilled record point to the freed one until this runs, so no link may be
    // followed before it.
    RelinkNeighbours();
}

void DisableScriptTerrain(int32_t scriptID)
{
    auto found = Records().find(scriptID);
    if (found == Records().end())
        return;
    Unregister(*found->second);
    Records().erase(found);
    // Comes after the erase, so that lookups of this script find nothing and the neighbours' links
    // to it become null.
    RelinkNeighbours();
}

void ScriptTerrainChanged(int32_t scriptID, int32_t flags)
{
    auto found = Records().find(scriptID);
    if (found == Records().end())
        return;
    if (flags & kTerrainChangedWillBeDestroyed)
    {
        // The record stays in the map, unregistered and without renderers; a later disable still
        // finds it, and its Unregister call then does nothing.
        Unregister(*found->second);
        RelinkNeighbours();
        return;
    }
    // Bit 0 is set whatever the other flags are; the next cull that reaches the terrain applies
    // it.
    found->second->record.dirtyFlags |= 1;
}

void SetScriptTerrainLightmapIndex(int32_t scriptID, int32_t index)
{
    auto found = Records().find(scriptID);
    if (found != Records().end())
        found->second->record.SetLightmapIndex(index);
}

// The pointer lasts until the script is disabled or enabled again; an unregistered record is
// returned too.
SceneTerrain* FindScriptTerrain(int32_t scriptID)
{
    auto found = Records().find(scriptID);
    return found != Records().end() ? &found->second->record : nullptr;
}

void DestroyAllScriptTerrains()
{
    // Unregistering comes before the clear, which would otherwise leave the manager with pointers
    // to freed records.
    for (auto& [id, terrain] : Records())
        Unregister(*terrain);
    Records().clear();
}
