#pragma once
// The unused-asset collector: one stop-the-world pass on the main thread that finds every
// loaded object, marks what the roots (scene components, global managers, asset bundles,
// objects hidden with flag 4 and, when asked, managed script objects) reach, and deletes the
// rest in one batch. Deleted assets stay known to the persistent manager, so a later reference
// loads them again from their content file.
#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Memory/LabelledAllocator.h"
#include "Runtime/Core/Objects/GenerateIDFunctor.h"
#include "Runtime/Core/Objects/IDToObjectMap.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"

class Object;

class GenericSlowGarbageCollector : public GenerateIDFunctor
{
  public:
    explicit GenericSlowGarbageCollector(bool scanManaged);
    // Marks the ID and returns it unchanged.
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override;
    ~GenericSlowGarbageCollector() override;

    // The phases, in this order.
    void FindLiveObjects();
    void CreateObjectMapping();
    // Returns after the managed world restarted.
    void MarkObjects();
    // Deletes the unreached objects in one batch.
    void DeleteObjects();

    // Positive IDs of the unreached objects from this bound on are hashed instead of indexed.
    static constexpr int32_t kDirectIndexLimit = 64000;

    struct Candidate
    {
        Object* object;
        uint32_t bits; // 0-28 class ID, 29 reached, 30 persistent
    };
    static constexpr uint32_t kClassIDMask = (1u << 29) - 1;
    static constexpr uint32_t kReachedBit = 1u << 29;
    static constexpr uint32_t kPersistentBit = 1u << 30;

    bool HasDirectIndex() const { return !m_DirectIndex.empty(); }
    static bool IsLeafClass(int32_t classID);

  private:
    typedef google::dense_hash_map<int32_t, uint32_t, InstanceIDHash, std::equal_to<int32_t>,
                                   LabelledAllocator<std::pair<const int32_t, uint32_t>, kMemTempAlloc>>
        HashedIndex;

    void MarkRoot(uint32_t index);
    void MarkInstanceID(int32_t instanceID);
    void MarkObject(Object* object);
    void WalkCandidate(uint32_t index);
    void WalkScriptComponent(Object& object);
    void TransferRemap(Object& object);
    static void ScanCallback(void** values, int count, void* self);

    dynamic_array<Candidate> m_Candidates;
    dynamic_array<uint32_t> m_DirectIndex;
    HashedIndex m_HashedIndex;
    dynamic_array<uint32_t> m_Pending;
    RemapPPtrTransfer m_ReferenceWalker;
    bool m_ScanManaged;
    ScriptingHostInterface::LivenessState* m_LivenessState = nullptr;
};

// The common component classes are walked by direct member access instead of their transfer:
// a walk calls the marker once for each reference it follows (the marker ignores ID 0). Their
// classes live above the player, so each registers its walk when it is initialised; a class
// without one is walked through its transfer. Only the class itself, not its derived classes.
typedef void (*UnusedAssetDirectWalk)(Object& object, GenerateIDFunctor& marker);
void RegisterUnusedAssetDirectWalk(int32_t classID, UnusedAssetDirectWalk walk);

// One full collection; main thread, with no loading in progress.
void CollectUnusedAssets(bool scanManaged);
// Makes the managed scan always report objects of this object's class (the GUI styles).
void RegisterObjectForAssetGarbageCollection(ScriptingObject* object);
// Installs the collector (managed scan on) as the loading code's unloader; null-safe to undo
// with SetUnloadUnusedAssetsInterface(nullptr).
void InstallUnusedAssetCollector();
