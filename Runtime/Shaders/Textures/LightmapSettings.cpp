/*
 * Keeps the scene's lightmap list and its flat texture-ID cache in step, and folds an additively
 * loaded level's lightmaps into that list. MergeLoadedLightmapsHook, installed at class
 * registration, passes the loaded settings to MergeLoadedLightmaps. That shifts the indices of the
 * queued objects by the current list length and only then appends, because the length changes with
 * the append. Renderers are shifted through a function installed from outside, "Terrain" scripts
 * through a message.
 */
#include "Runtime/Shaders/Textures/LightmapSettings.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageIdentifier.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// The conversion to a pointer resolves the reference; one that leads to no texture gives 0, the
// cache's mark for none.
TextureID TextureIDOf(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference;
    return texture ? texture->GetTextureID() : 0;
}
RendererLightmapIndexShift g_RendererShift = nullptr;

// The class name of a script component's script asset, else of its managed class.
std::string ScriptComponentClassName(Vantu::Component& component)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    if (Object* script = Object::IDToPointer(host.GetScriptInstanceID(component)))
        return host.GetScriptClassName(script);
    if (ScriptingClassPtr klass = host.GetComponentScriptClass(component))
        return host.GetClassName(klass);
    return std::string();
}

// The mode is stored as a plain integer and not clamped on reading, so the range is checked before
// indexing: 1 gives "Dual Lightmaps", 4 or -1 gives "Unknown".
const char* LightmapsModeName(int mode)
{
    static const char* const names[4] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps",
                                         "RNM"};
    return mode >= 0 && mode < 4 ? names[mode] : "Unknown";
}

// What the level loader calls with the loaded settings object.
void MergeLoadedLightmapsHook(Object& loaded, ObjectAwakeQueue& awakeQueue)
{
    // The static_cast checks nothing itself, so an object of another class is dropped here.
    if (loaded.IsDerivedFrom(ClassID_LightmapSettings))
        MergeLoadedLightmaps(static_cast<LightmapSettings&>(loaded), awakeQueue);
}
} // namespace

void SetRendererLightmapIndexShift(RendererLightmapIndexShift shift)
{
    g_RendererShift = shift;
}

void ShiftLightmapIndices(ObjectAwakeQueue& awakeQueue, int offset)
{
    for (int bucket = 0; bucket < ObjectAwakeQueue::kBucketCount; ++bucket)
        for (const AwakeQueueEntry& entry : awakeQueue.GetBucket(bucket))
        {
            // The queue holds instance IDs, not pointers, so an entry whose object no longer
            // resolves is skipped.
            Object* object = Object::IDToPointer(entry.instanceID);
            if (!object)
                continue;
            if (object->IsDerivedFrom(ClassID_Renderer))
            {
                if (g_RendererShift)
                    g_RendererShift(*object, offset);
            }
            else if (object->GetClassID() == ClassID_MonoBehaviour &&
                     ScriptComponentClassName(static_cast<Vantu::Component&>(*object)) == "Terrain")
            {
                MessageData data = MessageData::Int(offset);
                // The qualified name runs Object's own SendMessage, even where a derived class
                // overrides it.
                object->Object::SendMessage(kShiftLightmapIndex, data);
            }
        }
}

void MergeLoadedLightmaps(LightmapSettings& loaded, ObjectAwakeQueue& awakeQueue)
{
    LightmapSettings* current = GetLightmapSettings();
    // Merging the current settings into themselves would double the list. A level without
    // lightmaps leaves here too, so its mode is not compared and no warning appears.
    if (!current || &loaded == current || loaded.GetLightmaps().empty())
        return;
    if (loaded.GetLightmapsMode() != current->GetLightmapsMode())
    {
        char message[300];
        snprintf(
            message, sizeof(message),
            "The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. "
            "Will use: %s.",
            LightmapsModeName(current->GetLightmapsMode()), LightmapsModeName(loaded.GetLightmapsMode()),
            LightmapsModeName(current->GetLightmapsMode()));
        WarningString(message);
    }
    // Must come before the append: the present size is the index the first loaded lightmap will
    // get. With 3 lightmaps in the list, loaded index 0 becomes 3 and index 1 becomes 4.
    ShiftLightmapIndices(awakeQueue, int(current->GetLightmaps().size()));
    current->AppendLightmaps(loaded.GetLightmaps());
}

Object* LightmapSettings::GetLightProbes() const
{
    return ResolveInstanceID(m_LightProbes.instanceID);
}

// Lightmap i takes entries 3i to 3i+2, so lightmap 2 fills 6, 7 and 8. The cache does not follow
// the list by itself: loading, SetLightmaps and AppendLightmaps each end here, and a new way of
// changing the list must do the same.
void LightmapSettings::RebuildTextureIDCache()
{
    m_TextureIDCache.assign(m_Lightmaps.size() * 3, 0);
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_TextureIDCache[3 * i] = TextureIDOf(m_Lightmaps[i].m_Lightmap);
        m_TextureIDCache[3 * i + 1] = TextureIDOf(m_Lightmaps[i].m_IndirectLightmap);
        m_TextureIDCache[3 * i + 2] = TextureIDOf(m_Lightmaps[i].m_ThirdLightmap);
    }
    // Counts lightmaps, not IDs: a third of the cache's length.
    m_CacheCount = int(m_Lightmaps.size());
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int current = int(m_Lightmaps.size());
    int adding = int(lightmaps.size());
    if (current + adding > kMaxLightmaps)
    {
        // With 250 lightmaps present and 10 to add, 4 are allowed. The list can already be past
        // the limit, as loading and SetLightmaps do not check it; the difference is then negative
        // and becomes 0.
        const int allowed = std::max(kMaxLightmaps - current, 0);
        char message[300];
        snprintf(
            message, sizeof(message),
            "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
            "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
            adding, kMaxLightmaps, allowed);
        ErrorString(message);
        adding = allowed;
    }
    if (adding < 1)
        return;
    // Taking them from the front keeps the shifted indices right for those that fit. The source
    // must not be this object's own list, since a vector cannot insert a range of itself;
    // MergeLoadedLightmaps turns that case away.
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + adding);
    RebuildTextureIDCache();
}

LightmapSettings* GetLightmapSettings()
{
    // The cast is unchecked, so the slot must hold a LightmapSettings or null; null stays null.
    return static_cast<LightmapSettings*>(GlobalManagerTable::GetSlot(kLightmapSettingsSlot));
}

namespace
{
void RegisterLightmapSettingsClass()
{
    RegisterObjectClass<LightmapSettings>();
    RegisterObjectTransfers<LightmapSettings>();
    GetPlayerModuleHooks().mergeLoadedLightmaps = &MergeLoadedLightmapsHook;
}
} // namespace

void RegisterClass_LightmapSettings()
{
    RegisterClassCallbacks(ClassID_LightmapSettings, &RegisterLightmapSettingsClass, nullptr, nullptr,
                           nullptr);
}
