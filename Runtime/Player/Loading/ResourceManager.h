#pragma once
// The game's resource assets by path: lower-case path names mapped to object references, and
// for each such asset the other assets it needs loaded with it. Loaded from the main data
// file into its global-manager slot; scripts load resources by path through it. Main thread.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferFlags.h"

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Object);
        TRANSFER(m_Dependencies);
    }
};

class ResourceManager : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(ResourceManager, GlobalGameManager)
  public:
    // std::less<std::string> compares byte-wise: the common prefix, then the shorter first.
    typedef std::multimap<std::string, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    explicit ResourceManager(MemoryLabel label) : GlobalGameManager(label) {}
    bool QueryClassFlag() const override { return true; }

    // The entries stored under the path in lower case (ASCII letters only), in key order.
    Range GetPathRange(const std::string& path) const;
    // Loads, depth first, the assets the object's dependency list names and theirs in turn;
    // each listed object once, even when dependencies form a cycle.
    void LoadDependentAssets(int32_t instanceID) const;

    // For tests and tools that build the manager from code; keeps the dependency order.
    void AddResource(const std::string& path, PPtr<Object> object) { m_Container.emplace(path, object); }
    void AddDependency(const ResourceManager_Dependency& dependency);
    const Container& GetContainer() const { return m_Container; }
    const std::vector<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void SortDependentAssets();
    const ResourceManager_Dependency* FindDependency(int32_t instanceID) const;

    Container m_Container;
    // Sorted by the instance ID of m_Object, for the binary search.
    std::vector<ResourceManager_Dependency> m_DependentAssets;
};

// The manager of its global-manager slot, or null before the managers exist.
ResourceManager* GetResourceManager();

// Registers the class and its transfers.
void RegisterResourceManagerClass();
void RegisterClass_ResourceManager();

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Container);
    TRANSFER(m_DependentAssets);
    if (transfer.IsReading())
        SortDependentAssets();
}
