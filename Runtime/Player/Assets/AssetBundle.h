#pragma once
// Asset bundles: archives of serialized files downloaded at run time. Loading registers the
// files with the persistent manager as memory files and finds (or creates) the AssetBundle
// object that lists their assets by name; scripts load the main asset through it and unload
// the bundle, with or without the objects already loaded from it. Main thread only.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Player/Assets/AssetBundleSource.h"

struct AssetInfo
{
    int32_t preloadIndex = 0; // first entry of m_PreloadTable to load with the asset
    int32_t preloadSize = 0;  // number of entries
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(preloadIndex);
        TRANSFER(preloadSize);
        TRANSFER(asset);
    }
};

// A script the bundle's objects were serialized against, with the layout hash at build time.
struct AssetBundleScriptInfo
{
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(className);
        TRANSFER(nameSpace);
        TRANSFER(assemblyName);
        TRANSFER(hash);
    }
};

// Byte-wise order: the common length compared as unsigned bytes, then the shorter first.
struct AssetBundleNameLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        const int order = memcmp(a.data(), b.data(), a.size() < b.size() ? a.size() : b.size());
        return order != 0 ? order < 0 : a.size() < b.size();
    }
};

class AssetBundle : public NamedObject
{
    VANTU_OBJECT_CLASS(AssetBundle, NamedObject)
  public:
    typedef std::multimap<std::string, AssetInfo, AssetBundleNameLess> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    explicit AssetBundle(MemoryLabel label);
    // Releases the stream.
    ~AssetBundle() override;

    bool QueryClassFlag() const override { return true; }

    // The entries stored under exactly this name, in stored order.
    Range GetPathRange(const std::string& name) const { return m_Container.equal_range(name); }
    // Loads the preload range of the first asset of that name (the main asset for ""), unless
    // that asset is loaded already.
    void PreloadAsset(const std::string& name);
    // The main asset, loaded with its preload range; null when there is none.
    Object* GetMainAsset();
    // Unloads the bundle's files (destroying the objects loaded from them when
    // `unloadAllLoadedObjects`, else leaving them alive, detached from the files) and destroys
    // this object. Nothing happens, with an error, when the bundle holds no in-memory stream.
    void Unload(bool unloadAllLoadedObjects);

    // The stream the bundle was made from: retained, and the names of its files kept.
    void SetStream(const AssetBundleSource& source);
    AssetBundleSourceOwner* GetStream() const { return m_Stream; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    uint32_t m_RuntimeCompatibility = 1;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<int32_t, uint32_t>> m_ClassCompatibility;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;

  private:
    AssetBundleSourceOwner* m_Stream = nullptr;
    std::vector<std::string> m_FileNames;
};

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Older data has no runtime compatibility field: it then reads as incompatible.
    if (transfer.IsReading())
        m_RuntimeCompatibility = 0;
    TRANSFER(m_PreloadTable);
    TRANSFER(m_Container);
    TRANSFER(m_MainAsset);
    TRANSFER(m_ScriptCompatibility);
    TRANSFER(m_ClassCompatibility);
    TRANSFER(m_RuntimeCompatibility);
}

// Registers the source's files and returns the bundle they hold; null with an error when they
// are not a bundle, clash with loaded files or cannot be opened (then none stays registered).
AssetBundle* LoadAssetBundle(const AssetBundleSource* source, const std::string& bundleName,
                             bool checkCompatibility);
// Finds the bundle object in the loaded file at `firstFilePath` (local ID 1 or 2) or creates
// one, ties it to the source's stream and checks its compatibility.
AssetBundle* ExtractAssetBundle(const std::string& bundleName, const std::string& firstFilePath,
                                const AssetBundleSource* source, bool checkCompatibility);
// The script, engine-class and runtime checks; false with the reason in `error`.
bool CheckAssetBundleCompatibility(AssetBundle& bundle, const std::string& bundleName, std::string& error);
// The naming rule of bundles: a player build file first or second, or a custom bundle file
// first.
bool IsAssetBundleDirectory(const std::vector<AssetBundleSourceEntry>& entries);

// Registers the class and its transfers.
void RegisterAssetBundleClass();
void RegisterClass_AssetBundle();
