/*
 * Turns a downloaded archive, already split into named memory blocks, into a usable bundle object,
 * and later takes it apart again. Loading first checks the names, then opens each entry as a
 * memory file with the persistent manager, finds or creates the bundle object and compares its
 * stored hashes with the running player. The stream owner is the shared state: the bundle holds a
 * reference to it, and the owner remembers the bundle's instance ID, so a second load of the same
 * source finds the same object. Unloading depends on that stream being attached, and it detaches
 * objects, deletes the bundle, closes the files and drops the stream in that order.
 */
#include "Runtime/Player/Assets/AssetBundle.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
constexpr uint32_t kAssetBundleHideFlags = 4;

// A text shorter than the prefix compares unequal, so "CA" does not match "CAB".
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// Null and objects of other classes both give null, so callers can pass in a lookup result
// unchecked.
AssetBundle* AsAssetBundle(Object* object)
{
    return object && object->IsDerivedFrom(ClassID_AssetBundle) ? static_cast<AssetBundle*>(object) : nullptr;
}

std::string FullScriptName(const AssetBundleScriptInfo& script)
{
    return script.nameSpace.empty() ? script.className : script.nameSpace + "." + script.className;
}

// A script the host does not know is skipped and does not count as a mismatch. The loop goes on
// after a mismatch, so each incompatible script gets its own warning.
bool CheckScripts(const AssetBundle& bundle)
{
    bool compatible = true;
    for (const AssetBundleScriptInfo& script : bundle.m_ScriptCompatibility)
    {
        uint32_t hash = 0;
        if (!GetScriptingHostInterface().FindScriptPropertiesHash(script.className, script.nameSpace,
                                                                  script.assemblyName, hash))
            continue;
        if (hash == script.hash)
            continue;
        WarningString(
            FormatString("AssetBundle loading failed because the %s script serialization hash does not "
                         "match. Supported: %08x, loading: %08x\n",
                         FullScriptName(script).c_str(), hash, script.hash)
                .c_str());
        compatible = false;
    }
    return compatible;
}

bool CheckClasses(const AssetBundle& bundle)
{
    const BuildSettings* settings = GetBuildSettings();
    bool compatible = true;
    for (const std::pair<int32_t, uint32_t>& entry : bundle.m_ClassCompatibility)
    {
        // Hash 0 means there is nothing to compare with, so the class passes. Without build
        // settings every class passes this way.
        const uint32_t hash = settings ? settings->GetRuntimeClassHash(entry.first) : 0;
        if (hash == 0 || hash == entry.second)
            continue;
        WarningString(
            FormatString("AssetBundle loading failed because the %s class serialization hash does not "
                         "match. Supported: %08x, loading: %08x\n",
                         Object::ClassIDToString(entry.first), hash, entry.second)
                .c_str());
        compatible = false;
    }
    return compatible;
}

// Closes the files of a bundle whose registration failed part way.
void CloseFiles(PersistentManager& manager, const std::vector<AssetBundleSourceEntry>& entries, size_t count)
{
    // count is the index of the entry that failed to open, so only those before it are closed: if
    // entry 2 fails, entries 0 and 1 are.
    for (size_t i = 0; i < count; ++i)
        manager.CloseFile(entries[i].name);
}
} // namespace

AssetBundle::AssetBundle(MemoryLabel label) : NamedObject(label)
{
    SetHideFlags(kAssetBundleHideFlags);
}

AssetBundle::~AssetBundle()
{
    if (m_Stream)
        m_Stream->Release();
    m_Stream = nullptr;
}

void AssetBundle::SetStream(const AssetBundleSource& source)
{
    // The new owner is retained before the old one is released. If both are the same object, the
    // reverse order could drop its last reference in between.
    if (source.owner)
        source.owner->Retain();
    if (m_Stream)
        m_Stream->Release();
    m_Stream = source.owner;
    m_FileNames.clear();
    for (const AssetBundleSourceEntry& entry : source.entries)
        m_FileNames.push_back(entry.name);
    // LoadAssetBundle reads this ID back from the owner to recognise a source that already has a
    // bundle.
    if (m_Stream)
        m_Stream->SetAssetBundleInstanceID(GetInstanceID());
}

void AssetBundle::PreloadAsset(const std::string& name)
{
    const AssetInfo* info = &m_MainAsset;
    if (!name.empty())
    {
        // Several assets may share a name; only the first stored one is preloaded.
        const Range range = GetPathRange(name);
        if (range.first == range.second)
            return;
        info = &range.first->second;
    }
    if (Object::IDToPointer(info->asset.GetInstanceID()))
        return;
    // Both values are signed and must be checked before the casts below, where a negative number
    // would become a huge size_t.
    if (info->preloadSize <= 0 || info->preloadIndex < 0)
        return;
    // The range comes from the file: only the part that lies inside the table is loaded.
    const size_t first = size_t(info->preloadIndex);
    // With index 8, size 5 and a table of 10 entries, end is min(13, 10) = 10 and entries 8 and 9
    // are loaded. With index 12, end is still 10 and the loop does not run.
    const size_t end = std::min(first + size_t(info->preloadSize), m_PreloadTable.size());
    for (size_t i = first; i < end; ++i)
        ResolveInstanceID(m_PreloadTable[i].GetInstanceID());
}

Object* AssetBundle::GetMainAsset()
{
    PreloadAsset(std::string());
    return ResolveInstanceID(m_MainAsset.asset.GetInstanceID());
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    PreloadManager& loading = GetLoadingOperationManager();
    // Preloading stays locked for the whole teardown, so each way out of this method has to unlock
    // it.
    loading.LockPreloading();
    if (!m_Stream || !m_Stream->KeepsDataInMemory())
    {
        ErrorString("Resource file has already been unloaded.");
        loading.UnlockPreloading();
        return;
    }
    // This object goes before its files are closed: keep what is needed, and keep the stream's
    // bytes alive until the files no longer refer to them.
    const std::vector<std::string> files = m_FileNames;
    const int32_t selfID = GetInstanceID();
    AssetBundleSourceOwner* stream = m_Stream;
    stream->Retain();

    PersistentManager& manager = GetPersistentManager();
    for (const std::string& file : files)
    {
        if (unloadAllLoadedObjects)
        {
            std::set<int32_t> loaded;
            manager.CollectLoadedObjectsOfFile(file, loaded);
            // The bundle itself may be an object of its first file; it is destroyed below.
            loaded.erase(selfID);
            std::vector<int32_t> ids(loaded.begin(), loaded.end());
            DestroyObjectsByInstanceID(ids.data(), int(ids.size()));
        }
        // This runs in both modes and before the files are closed; objects that were not destroyed
        // above live on without their file.
        manager.ForgetFileObjects(file);
    }
    // The destructor releases the bundle's own stream reference here. From this point only the
    // local copies may be used, no member.
    Object::Delete(this);
    for (const std::string& file : files)
        manager.CloseFile(file);
    stream->Release();
    loading.UnlockPreloading();
}

// ---------------------------------------------------------------------------------------------
// Loading

bool IsAssetBundleDirectory(const std::vector<AssetBundleSourceEntry>& entries)
{
    if (entries.empty())
        return false;
    const std::string& first = entries[0].name;
    // The second entry counts only with the player build prefix: "x" followed by "BuildPlayer-y"
    // passes, "x" followed by "CABy" does not.
    return StartsWith(first, "BuildPlayer-") ||
           (entries.size() >= 2 && StartsWith(entries[1].name, "BuildPlayer-")) ||
           StartsWith(first, "CustomAssetBundle") || StartsWith(first, "CAB");
}

AssetBundle* LoadAssetBundle(const AssetBundleSource* source, const std::string& bundleName,
                             bool checkCompatibility)
{
    if (!source || !source->hasDirectory)
        return nullptr;
    const std::vector<AssetBundleSourceEntry>& entries = source->entries;
    if (!entries.empty() && source->owner)
    {
        // A source loaded before returns its existing bundle, without opening files or checking
        // compatibility again.
        if (AssetBundle* known = AsAssetBundle(ResolveInstanceID(source->owner->GetAssetBundleInstanceID())))
            return known;
    }
    if (!IsAssetBundleDirectory(entries))
    {
        ErrorString("The vantu3d file is not a valid asset bundle.");
        return nullptr;
    }

    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    // All names are checked before the first file is opened, so a clash leaves nothing to close.
    // The lock spans both loops to keep the result valid while opening.
    for (const AssetBundleSourceEntry& entry : entries)
    {
        if (manager.IsFileOpen(entry.name))
        {
            manager.Unlock();
            ErrorString(
                FormatString("The asset bundle '%s' can't be loaded because another asset bundle with the "
                             "same files are already loaded",
                             bundleName.c_str())
                    .c_str());
            return nullptr;
        }
    }
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const AssetBundleSourceEntry& entry = entries[i];
        // The memory file's length counts from the start of the blocks, so it ends where the
        // entry does.
        const bool fits = entry.blocks && entry.size <= UINT32_MAX - entry.offset;
        // A failed fits test skips the open call, so the sum of offset and size is never formed
        // beyond UINT32_MAX. For offset 0xFFFFFFF0 only 0xF bytes of room remain, and a size of
        // 0x20 is refused.
        if (!fits ||
            !manager.OpenFileFromMemory(entry.name, entry.blocks, entry.offset, entry.offset + entry.size))
        {
            // A half-registered bundle could never be unloaded (no bundle object owns its
            // files) and would block a corrected download of the same files.
            CloseFiles(manager, entries, i);
            manager.Unlock();
            ErrorString(
                FormatString("The asset bundle '%s' can't be loaded because it was not built with the right "
                             "version or build target.",
                             bundleName.c_str())
                    .c_str());
            return nullptr;
        }
    }
    manager.Unlock();
    // entries[0] exists because IsAssetBundleDirectory has already refused an empty list.
    return ExtractAssetBundle(bundleName, entries[0].name, source, checkCompatibility);
}

AssetBundle* ExtractAssetBundle(const std::string& bundleName, const std::string& firstFilePath,
                                const AssetBundleSource* source, bool checkCompatibility)
{
    PersistentManager& manager = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    for (int32_t localID = 1; localID <= 2 && !bundle; ++localID)
    {
        // The class is looked up by path and ID first, so an object of another class is not
        // resolved just to be rejected.
        if (manager.GetClassIDForPath(firstFilePath.c_str(), localID) != ClassID_AssetBundle)
            continue;
        bundle =
            AsAssetBundle(ResolveInstanceID(manager.GetInstanceIDForPath(firstFilePath.c_str(), localID)));
        // The first ID with the right class ends the search even if it did not resolve; a new
        // object is then created below.
        break;
    }
    if (!bundle)
    {
        bundle = AsAssetBundle(Object::Produce(ClassID_AssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
        if (!bundle)
            return nullptr;
        bundle->Reset();
        bundle->AwakeAfterLoad(kAwakeAfterAddOrCopy);
        // A bundle without its own object passes only when compatibility is not checked.
        bundle->m_RuntimeCompatibility = 0;
    }
    // The stream must be attached before the check, because Unload on the failure path needs it to
    // find and close the files.
    if (source && source->owner)
        bundle->SetStream(*source);

    if (checkCompatibility)
    {
        std::string error;
        if (!CheckAssetBundleCompatibility(*bundle, bundleName, error))
        {
            ErrorString(error.c_str());
            // Unload deletes the bundle object itself, so the pointer must not be used afterwards.
            bundle->Unload(true);
            return nullptr;
        }
    }
    return bundle;
}

// The checks run in the order scripts, classes, runtime, and the first to fail supplies the error
// text. The single mismatches appear only as warnings from the helpers.
bool CheckAssetBundleCompatibility(AssetBundle& bundle, const std::string& bundleName, std::string& error)
{
    error.clear();
    const char* name = bundleName.c_str();
    if (!CheckScripts(bundle))
    {
        error = FormatString(
            "The asset bundle '%s' could not be loaded because it references scripts that are not "
            "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
            name);
        return false;
    }
    if (!CheckClasses(bundle))
    {
        error =
            FormatString("The asset bundle '%s' could not be loaded because it contains run-time classes of "
                         "incompatible version. Rebuild the AssetBundle to fix this error.",
                         name);
        return false;
    }
    // Any nonzero value passes. Zero is what remains after reading data without this field, or
    // what ExtractAssetBundle sets on an object it had to create.
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    error =
        FormatString("The asset bundle '%s' could not be loaded because it is not compatible with this newer "
                     "version of the Vantu runtime. Rebuild the AssetBundle to fix this error.",
                     name);
    return false;
}

void RegisterAssetBundleClass()
{
    RegisterObjectClass<AssetBundle>();
    RegisterObjectTransfers<AssetBundle>();
}

// Passes RegisterAssetBundleClass on as a callback instead of calling it, so the class is not
// registered directly here.
void RegisterClass_AssetBundle()
{
    RegisterClassCallbacks(ClassID_AssetBundle, &RegisterAssetBundleClass, nullptr, nullptr, nullptr);
}
