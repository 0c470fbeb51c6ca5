#pragma once
// The engine's own assets (shaders, the default font, primitive meshes, default textures and
// materials, the default GUI skin) by class and name. They live in the built-in resource file,
// opened through the persistent manager; an entry only holds the instance ID the manager
// assigned, and the asset is loaded on first use (and again after the unused-asset collector
// deleted it). Filled once during graphics start-up; main thread.
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

struct BuiltinResourceEntry
{
    // Compared byte-wise; points at text that lives for the whole process.
    const char* name;
    int32_t classID;
    int32_t localFileID;
    int32_t instanceID;
};

class BuiltinResourceManager
{
  public:
    BuiltinResourceManager();

    // The instance ID the persistent manager gives (resource file, localFileID). A class name
    // that is not registered gives the class ID -1, which no lookup asks for.
    int32_t RegisterBuiltinResource(int32_t localFileID, const char* name, const char* className);
    // Orders the entries by name, then class ID, for the lookup.
    void SortEntries();
    // The loaded object of exactly that class ID and name; null when there is no such entry,
    // and null with an error when its object cannot be loaded or has an unrelated class.
    Object* GetBuiltinResource(int32_t classID, const char* name);

    const std::string& GetResourcePath() const { return m_ResourcePath; }
    const dynamic_array<BuiltinResourceEntry>& GetEntries() const { return m_Entries; }
    void Clear() { m_Entries.clear(); }

  private:
    std::string m_ResourcePath;
    dynamic_array<BuiltinResourceEntry> m_Entries;
};

BuiltinResourceManager& GetBuiltinResourceManager();

// Registers every built-in asset in table order, then sorts. Called once from graphics start-up.
void InitializeBuiltinResources();

template <class T> T* GetBuiltinResource(const char* name)
{
    return static_cast<T*>(GetBuiltinResourceManager().GetBuiltinResource(T::kClassID, name));
}
