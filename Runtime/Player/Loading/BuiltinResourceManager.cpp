/*
 * Keeps a table of the engine's own assets and finds an asset by its name and class.
 * InitializeBuiltinResources turns each row of the constant table into an entry with an instance
 * ID, then sorts the entries once; GetBuiltinResource binary-searches them and resolves the ID to
 * an object. A lookup before the sort can miss entries that are there. The single manager lives in
 * a global pointer that the runtime statics create and destroy, or that the first
 * GetBuiltinResourceManager call fills.
 */
#include "Runtime/Player/Loading/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerInterface.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
BuiltinResourceManager* g_BuiltinResources = nullptr;

void CreateBuiltinResourceManager()
{
    // Does nothing when an earlier GetBuiltinResourceManager call already made the manager, so
    // entries registered by then are kept.
    if (!g_BuiltinResources)
        g_BuiltinResources = new BuiltinResourceManager();
}

void DestroyBuiltinResourceManager()
{
    delete g_BuiltinResources;
    // With the pointer back at null, a later GetBuiltinResourceManager call makes a new, empty
    // manager instead of returning the deleted one.
    g_BuiltinResources = nullptr;
}

// This constant is there for its initializer, which registers the create and destroy functions
// during static initialization.
BuiltinResourceManager** const g_BuiltinResourcesSlot = RegisterRuntimeStaticObject(
    &g_BuiltinResources, &CreateBuiltinResourceManager, &DestroyBuiltinResourceManager, 0);

// The same order serves the sort and the search, so a change here changes both. The class ID
// breaks ties because names repeat: Arial.ttf is in the table as Material, Font and Texture2D, and
// the three end up side by side. Bytes decide, so Sphere.fbx comes before icosphere.fbx, capitals
// being smaller in ASCII.
bool EntryBefore(const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
{
    const int order = std::strcmp(a.name, b.name);
    return order != 0 ? order < 0 : a.classID < b.classID;
}

struct BuiltinAsset
{
    // Paired with the resource path to get the instance ID, so it must match the object's ID
    // inside the resource file.
    int32_t localFileID;
    const char* name;
    const char* className;
};

// Content files refer to these by local file ID; engine code looks some of them up by name.
const BuiltinAsset kBuiltinAssets[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10753, "Sprites-Default.shader", "Shader"},
    {10754, "Sprites-Default.mat", "Material"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "MonoScript"},
    {11999, "UserAuthorizationDialog", "MonoScript"},
    {12000, "Terrain", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};
} // namespace

BuiltinResourceManager::BuiltinResourceManager()
    : m_ResourcePath("Library/vantu default resources"), m_Entries(kMemResource)
{
}

// Appends without looking for an entry of the same name and class, and leaves the order to
// SortEntries, so call that after the last registration. The name pointer is stored as it is, not
// copied; the table's literals allow that.
int32_t BuiltinResourceManager::RegisterBuiltinResource(int32_t localFileID, const char* name,
                                                        const char* className)
{
    BuiltinResourceEntry entry;
    entry.name = name;
    entry.classID = Object::StringToClassID(className);
    entry.localFileID = localFileID;
    entry.instanceID =
        GetPersistentManagerInterface().GetInstanceIDForPath(m_ResourcePath.c_str(), localFileID);
    m_Entries.push_back(entry);
    return entry.instanceID;
}

void BuiltinResourceManager::SortEntries()
{
    std::sort(m_Entries.begin(), m_Entries.end(), &EntryBefore);
}

Object* BuiltinResourceManager::GetBuiltinResource(int32_t classID, const char* name)
{
    // Only name and class take part in the comparison, so the two zeros for the IDs have no
    // effect.
    const BuiltinResourceEntry key{name, classID, 0, 0};
    const BuiltinResourceEntry* found =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &EntryBefore);
    // lower_bound gives the first entry not before the key, which may be the end or a different
    // asset. Asking for Quad.fbx as a Texture2D lands on one of these, and this check turns that
    // into null.
    if (found == m_Entries.end() || found->classID != classID || std::strcmp(found->name, name) != 0)
        return nullptr;
    Object* object = ResolveInstanceID(found->instanceID);
    // The loaded object's real class is tested here because the template GetBuiltinResource casts
    // the result without a check of its own.
    if (object && Object::IsDerivedFrom(object->GetClassID(), classID))
        return object;
    ErrorString(
        (std::string("The resource ") + name + " could not be loaded from the resource file!").c_str());
    return nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Engine code may ask before the runtime statics exist (tests, tools).
    if (!g_BuiltinResources)
        CreateBuiltinResourceManager();
    return *g_BuiltinResources;
}

// Running it again without Clear would append every asset a second time.
void InitializeBuiltinResources()
{
    BuiltinResourceManager& manager = GetBuiltinResourceManager();
    for (const BuiltinAsset& asset : kBuiltinAssets)
        manager.RegisterBuiltinResource(asset.localFileID, asset.name, asset.className);
    manager.SortEntries();
    // Resources load on first use; opening the file now reports a damaged one at start-up
    // (a missing file stays silent: the resources are then simply not there).
    GetPersistentManagerInterface().GetClassIDForPath(manager.GetResourcePath().c_str(),
                                                      kBuiltinAssets[0].localFileID);
}
