/*
 * Maps tag and layer names to numbers and back in process-wide tables, and finds sorting layers in
 * the list held by the tag manager. Reading a tag manager first resets the tables to the built-in
 * entries and then registers the stored names on top. Because registration keeps the first entry,
 * built-in names win over stored ones. Lookups return a fallback value while the tables or the
 * manager are absent.
 */
#include "Runtime/Core/Input/TagManager.h"

#include <algorithm>
#include <map>

#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/RegistryAllocator.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
template <class Key, class Value>
using TableMap = std::map<Key, Value, std::less<Key>, RegistryAllocator<std::pair<const Key, Value>>>;

// Each table keeps the first entry registered under a key.
struct TagTables
{
    TableMap<std::string, uint32_t> tagNameToID;
    TableMap<uint32_t, std::string> tagIDToName;
    TableMap<std::string, uint32_t> layerNameToIndex;
    std::string layerNames[kLayerCount];
};

TagTables* g_Tables = nullptr;

void* g_TablesStatic =
    RegisterRuntimeStaticObject(&g_Tables, &TagManager::CreateTables, &TagManager::DestroyTables, 0);

// Ties a log line to the tag manager, or to 0 when none is in its slot; the tables can be filled
// without a manager.
int32_t ContextInstanceID()
{
    TagManager* manager = GetTagManagerPtr();
    return manager ? manager->GetInstanceID() : 0;
}

// Duplicate registrations are plain log lines: the data may well repeat a built-in name.
void ReportDuplicate(const std::string& message)
{
    ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeLog, ContextInstanceID(), 0);
}
} // namespace

void TagManager::CreateTables()
{
    // A repeated call keeps the tables with whatever is registered in them.
    if (g_Tables)
        return;
    g_Tables =
        new (MemoryAllocateNoOptions(sizeof(TagTables), kMemBaseObject, 16, __FILE__, __LINE__)) TagTables();
    // Must follow the assignment above: the reset and the registration functions return at once
    // while g_Tables is null.
    ResetDefaults();
}

void TagManager::DestroyTables()
{
    if (!g_Tables)
        return;
    g_Tables->~TagTables();
    MemoryFree(g_Tables, kMemBaseObject);
    g_Tables = nullptr;
}

TagManager::TagManager(MemoryLabel label) : GlobalGameManager(label), m_SortingLayers(kMemManager) {}

TagManager* GetTagManagerPtr()
{
    GameManager* manager = GlobalManagerTable::GetSlot(kTagManagerSlot);
    // The slot holds a base-class pointer, so the class ID is compared before the cast.
    return manager && manager->GetClassID() == ClassID_TagManager ? static_cast<TagManager*>(manager)
                                                                  : nullptr;
}

void TagManager::ResetDefaults()
{
    if (!g_Tables)
        return;
    // Clearing has to come first: registration never replaces an entry, so an old name left here
    // would block the new one.
    g_Tables->tagNameToID.clear();
    g_Tables->tagIDToName.clear();
    g_Tables->layerNameToIndex.clear();
    for (std::string& name : g_Tables->layerNames)
        name.clear();

    if (TagManager* manager = GetTagManagerPtr())
    {
        manager->m_SortingLayers.clear();
        // The entry keeps userID 0, the value EnsureDefaultSortingLayer recognizes the default
        // layer by.
        SortingLayerEntry entry;
        entry.name = "Default";
        manager->m_SortingLayers.push_back(entry);
        manager->m_DefaultSortingLayerIndex = 0;
    }

    // The numbers have gaps. Tag 4 and layers 3, 6 and 7 get no name here, and reading stored
    // layers does not fill those below 8 either.
    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

// The two directions are inserted independently. Registering 20000 as "Player" logs a duplicate
// and leaves StringToTag("Player") at 6, yet TagToString(20000) gives "Player". An empty name is
// stored under its ID too, which keeps its place in the written list, and a repeated empty name is
// not reported as a duplicate name.
void RegisterTag(uint32_t tagID, const std::string& name)
{
    if (!g_Tables)
        return;
    if (!g_Tables->tagNameToID.insert(std::make_pair(name, tagID)).second && !name.empty())
        ReportDuplicate("Default GameObject Tag: " + name + " already registered");
    if (!g_Tables->tagIDToName.insert(std::make_pair(tagID, name)).second)
        ReportDuplicate("Default GameObject Tag for name: " + name + " already registered");
}

// As with tags, name and index are handled apart: giving layer 8 the name "Water" names the layer,
// while LayerNameToIndex("Water") stays 4. An index of 32 or more is ignored without a message.
void RegisterLayer(uint32_t index, const std::string& name)
{
    if (!g_Tables || index >= uint32_t(kLayerCount))
        return;
    if (!g_Tables->layerNameToIndex.insert(std::make_pair(name, index)).second && !name.empty())
        ReportDuplicate("Default GameObject BitMask: " + name + " already registered");
    if (g_Tables->layerNames[index].empty())
        g_Tables->layerNames[index] = name;
    else
        ReportDuplicate("Default GameObject BitMask for name: " + name + " already registered");
}

int32_t StringToTag(const std::string& name)
{
    if (!g_Tables)
        return -1;
    auto found = g_Tables->tagNameToID.find(name);
    return found == g_Tables->tagNameToID.end() ? -1 : int32_t(found->second);
}

std::string TagToString(uint32_t tagID)
{
    if (!g_Tables)
        return std::string();
    auto found = g_Tables->tagIDToName.find(tagID);
    return found == g_Tables->tagIDToName.end() ? std::string() : found->second;
}

int32_t LayerNameToIndex(const std::string& name)
{
    if (!g_Tables)
        return -1;
    auto found = g_Tables->layerNameToIndex.find(name);
    return found == g_Tables->layerNameToIndex.end() ? -1 : int32_t(found->second);
}

std::string LayerToString(int32_t index)
{
    // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295.
    if (uint32_t(index) >= uint32_t(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return std::string();
    }
    return g_Tables ? g_Tables->layerNames[index] : std::string();
}

uint32_t GetSortingLayerUniqueIDFromUserID(uint32_t userID)
{
    TagManager* manager = GetTagManagerPtr();
    if (!manager)
        return 0;
    for (const SortingLayerEntry& entry : manager->GetSortingLayers())
        if (entry.userID == userID)
            return entry.uniqueID;
    return 0;
}

int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID)
{
    TagManager* manager = GetTagManagerPtr();
    // ID 0 gives 0 wherever an entry with that ID may stand in the list.
    if (uniqueID == 0 || !manager)
        return 0;
    const dynamic_array<SortingLayerEntry>& layers = manager->GetSortingLayers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].uniqueID == uniqueID)
            return int32_t(i) - manager->GetDefaultSortingLayerIndex();
    return 0;
}

// A name's position decides its ID: tags[0] becomes 20000 and tags[45535] becomes 65535, the last
// one registered.
void TagManager::RegisterReadTags(const dynamic_array<std::string>& tags)
{
    // Every name is registered, up to the last ID a game object's 16-bit tag can hold: a name
    // past it could be given to no object (its ID would wrap onto another tag's).
    for (size_t i = 0; i < tags.size() && kFirstUserTag + i <= kMaxTagID; ++i)
        RegisterTag(kFirstUserTag + uint32_t(i), tags[i]);
}

void TagManager::CollectWrittenTags(dynamic_array<std::string>& tags) const
{
    // The map is ordered by ID, so starting at the first user tag skips the built-in ones and
    // yields names in ID order. Only positions are stored, so IDs must have no gaps to survive a
    // round trip: 20000 and 20002 would be read back as 20000 and 20001.
    if (g_Tables)
        for (auto it = g_Tables->tagIDToName.lower_bound(kFirstUserTag);
             it != g_Tables->tagIDToName.end() && it->first <= kLastUserTag; ++it)
            tags.push_back(it->second);
    // The stored list always ends with an empty name.
    if (tags.empty() || !tags.back().empty())
        tags.push_back(std::string());
}

void TagManager::EnsureDefaultSortingLayer()
{
    // The first entry with userID 0 is the default, wherever it stands; its index becomes the zero
    // point for GetSortingLayerValueFromUniqueID.
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingLayerIndex = int32_t(i);
            return;
        }
    }
    SortingLayerEntry entry;
    entry.name = "Default";
    m_SortingLayers.push_back(entry);
    // Moves the new entry from the end to the front and keeps the order of the rest: A, B, Default
    // becomes Default, A, B.
    std::rotate(m_SortingLayers.begin(), m_SortingLayers.end() - 1, m_SortingLayers.end());
    m_DefaultSortingLayerIndex = 0;
}

void RegisterClass_TagManager()
{
    // No class hooks are passed, since the tables are created and destroyed as a runtime static.
    RegisterClassCallbacks(ClassID_TagManager, &RegisterObjectClass<TagManager>, nullptr, nullptr, nullptr);
}
