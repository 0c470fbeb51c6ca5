#pragma once
// Tags and layers: the global manager that names the tags (16-bit tag IDs) and the 32 layers
// of game objects, and keeps the sorting layers of renderers. Seven tags and five layers are
// built in; the main data file adds the project's tags (IDs from 20000), the names of layers
// 8 to 31 and the sorting layers. The name tables are process-wide; the manager holds only
// the sorting layers. Main thread only; no locks.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/TransferContainers.h"

constexpr int kLayerCount = 32;
constexpr int kFirstUserLayer = 8;
constexpr uint32_t kFirstUserTag = 20000;
constexpr uint32_t kLastUserTag = 30000;
// The largest ID a game object's tag holds.
constexpr uint32_t kMaxTagID = 0xFFFF;

struct SortingLayerEntry
{
    std::string name;
    uint32_t userID = 0;
    uint32_t uniqueID = 0;
    // Not serialized; always 0 here.
    uint8_t locked = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(userID, "userID");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

class TagManager : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(TagManager, GlobalGameManager)
  public:
    explicit TagManager(MemoryLabel label);
    ~TagManager() override = default;

    bool QueryClassFlag() const override { return true; }

    // Empties the tables and installs the built-in tags, layers and (when the tag manager
    // exists) the default sorting layer.
    static void ResetDefaults();

    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The process-wide tables: a runtime static of the engine. Tests and first-time set-up
    // call these directly; both may be called more than once.
    static void CreateTables();
    static void DestroyTables();

  private:
    template <class TransferFunction> void TransferTags(TransferFunction& transfer);
    template <class TransferFunction> void TransferLayers(TransferFunction& transfer);
    void RegisterReadTags(const dynamic_array<std::string>& tags);
    void CollectWrittenTags(dynamic_array<std::string>& tags) const;
    void EnsureDefaultSortingLayer();

    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

// The manager in its slot of the global manager table, or null.
TagManager* GetTagManagerPtr();

// -1 when no tag has the name.
int32_t StringToTag(const std::string& name);
// "" when the ID has no name.
std::string TagToString(uint32_t tagID);
// -1 when no layer has the name.
int32_t LayerNameToIndex(const std::string& name);
// An index outside 0 to 31 (negative ones too) is reported and gives "".
std::string LayerToString(int32_t index);
void RegisterTag(uint32_t tagID, const std::string& name);
void RegisterLayer(uint32_t index, const std::string& name);
// The uniqueID of the first sorting layer with that userID, or 0.
uint32_t GetSortingLayerUniqueIDFromUserID(uint32_t userID);
// The position renderers store: 0 for 0 and for an unknown ID, else the index of the first
// entry with the ID minus the default sorting layer index.
int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID);

void RegisterClass_TagManager();

template <class TransferFunction> void TagManager::TransferTags(TransferFunction& transfer)
{
    dynamic_array<std::string> tags(kMemTempAlloc);
    if (transfer.IsWriting())
        CollectWrittenTags(tags);
    TransferVector(transfer, tags, "tags", 0x800);
    if (transfer.IsReading())
        RegisterReadTags(tags);
}

template <class TransferFunction> void TagManager::TransferLayers(TransferFunction& transfer)
{
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        std::string name;
        if (transfer.IsWriting())
            name = LayerToString(layer);
        char fieldName[32];
        const bool builtin = layer < kFirstUserLayer;
        snprintf(fieldName, sizeof(fieldName), builtin ? "Builtin Layer %d" : "User Layer %d", layer);
        transfer.Transfer(name, fieldName, builtin ? 0x10 : 0);
        // The stored names of the built-in layers are ignored: the built-in names win.
        if (transfer.IsReading() && !builtin)
            RegisterLayer(uint32_t(layer), name);
    }
}

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return; // no references
    if (transfer.IsReading())
        ResetDefaults();
    TransferTags(transfer);
    TransferLayers(transfer);
    TransferVector(transfer, m_SortingLayers, "m_SortingLayers");
    if (transfer.IsReading())
        EnsureDefaultSortingLayer();
}
