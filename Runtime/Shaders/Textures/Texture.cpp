/*
 * Keeps what textures share on the device side: an ID, sampling settings, the list of environments
 * showing the texture, and a process-wide map from IDs back to textures. A setter stores a changed
 * value and calls the virtual ApplySettings, which sends the settings to the device and the mip
 * bias to the users. The static controls change a global value first and then walk the loaded
 * textures so that each picks it up. Releasing undoes the links in both directions: the ID leaves
 * the map and the users forget the texture.
 */
#include "Runtime/Shaders/Textures/Texture.h"

#include <algorithm>

#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/TextureSettingsInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Shaders/ProceduralMaterial.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
int g_AnisoMode = 1;
int g_MasterTextureLimit = 0;
// Main thread only, like every upload.
std::map<TextureID, Texture*>& TextureRegistry()
{
    // Allocated once and not deleted, so textures destroyed late in process shutdown can still
    // unregister their IDs.
    static std::map<TextureID, Texture*>* registry = new std::map<TextureID, Texture*>;
    return *registry;
}

// Every loaded texture except procedural ones (class 186), which their materials reload.
std::vector<Texture*> CollectReloadableTextures()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID_Texture, &objects, false);
    std::vector<Texture*> textures;
    for (Object* object : objects)
        if (object->GetClassID() != 186)
            textures.push_back(static_cast<Texture*>(object));
    return textures;
}

// The quality settings and the loading code reach the texture system through this.
class TextureQualityControls : public TextureSettingsInterface
{
  public:
    void SetAnisotropicFilteringMode(int mode) override { Texture::SetAnisoMode(mode, false); }
    void SetMasterTextureLimit(int limit, bool force) override
    {
        // The interface's force becomes reloadTextures: it decides whether loaded textures are
        // reloaded, and an unchanged limit still does nothing.
        Texture::SetMasterTextureLimit(limit, force);
    }
    void UploadPendingTextures() override { Texture2D::UploadPendingTextures(); }
};
} // namespace

Texture::Texture(MemoryLabel label) : NamedObject(label), m_TexID(NewTextureID()) {}

Texture::~Texture()
{
    // Virtual dispatch no longer reaches a derived class here, so a subclass with device resources
    // of its own releases them in its own destructor, as Texture2D does.
    Texture::ReleaseDeviceResources();
}

TextureID Texture::NewTextureID()
{
    GfxDevice* device = GetGfxDevice();
    return device ? device->CreateTextureID() : 0;
}

void Texture::EnsureTextureID()
{
    // Covers a texture built while there was no device, or one whose ID was released; an existing
    // ID is kept.
    if (m_TexID == 0)
        m_TexID = NewTextureID();
}

// Leaves the sampling settings alone; Texture2D::Reset resets those itself.
void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

// An override has to pass the mip bias on itself if it doesn't call this one; Texture2D's does so
// after applying the settings to its second ID.
void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
    PassMipBiasToUsers();
}

void Texture::PassMipBiasToUsers()
{
    // The bias is not a device texture parameter: the entries carry it to the device when they bind.
    for (Prismel::TexEnv* entry : m_Users)
        entry->SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetLightmapFormat(int format)
{
    if (m_LightmapFormat == format)
        return;
    m_LightmapFormat = format;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void Texture::NotifyUVScaleChanged()
{
    for (Prismel::TexEnv* entry : m_Users)
        entry->SetUVScale(m_UVScaleX, m_UVScaleY);
}

// The entry must not be in a user list already: its single index can name only one slot, and no
// earlier link is undone here.
void Texture::AddUser(Prismel::TexEnv* entry)
{
    entry->m_Texture = this;
    entry->m_TextureUserIndex = int32_t(m_Users.size());
    m_Users.push_back(entry);
    // An entry that starts showing the texture after its settings were applied binds with the
    // same bias as the others.
    entry->SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::RemoveUser(Prismel::TexEnv* entry, int index)
{
    // A stale index must not remove another entry, so the slot has to hold exactly this one.
    if (index < 0 || index >= int(m_Users.size()) || m_Users[size_t(index)] != entry)
        return;
    Prismel::TexEnv* last = m_Users.back();
    m_Users[size_t(index)] = last;
    // With users A, B, C, removing A at 0 moves C there and gives it index 0, leaving C, B. If the
    // entry is itself the last, this writes its old index, so the reset to -1 has to come
    // afterwards.
    last->m_TextureUserIndex = index;
    m_Users.pop_back();
    if (entry->m_Texture == this)
        entry->m_Texture = nullptr;
    entry->m_TextureUserIndex = -1;
}

bool Texture::ReleaseDeviceResources()
{
    if (m_TexID != 0)
    {
        // Unregistered before the device gets the ID back, so a lookup can't find this texture
        // under an ID that is free for reuse.
        UnregisterTextureID(m_TexID);
        if (GfxDevice* device = GetGfxDevice())
            device->FreeTextureID(m_TexID);
        m_TexID = 0;
    }
    for (Prismel::TexEnv* entry : m_Users)
        if (entry->m_Texture == this)
        {
            entry->m_Texture = nullptr;
            entry->m_TextureUserIndex = -1;
        }
    m_Users.clear();
    return true;
}

void Texture::RegisterTextureID(TextureID id, Texture* texture)
{
    if (id != 0)
        TextureRegistry()[id] = texture;
}

void Texture::UnregisterTextureID(TextureID id)
{
    TextureRegistry().erase(id);
}

Texture* Texture::FindTextureByID(TextureID id)
{
    const auto found = TextureRegistry().find(id);
    return found == TextureRegistry().end() ? nullptr : found->second;
}

void Texture::SetAnisoMode(int mode, bool force)
{
    if (mode == g_AnisoMode && !force)
        return;
    g_AnisoMode = mode;
    if (mode == 0)
        TextureSettings::SetAnisoLimits(1, 1);
    else if (mode == 2)
        TextureSettings::SetAnisoLimits(9, 16);
    else
        TextureSettings::SetAnisoLimits(1, 16);
    // Textures already set up keep their old anisotropy until their settings are applied again.
    // Procedural textures are included here, unlike in ReloadAll.
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID_Texture, &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisoMode()
{
    return g_AnisoMode;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == g_MasterTextureLimit)
        return;
    // Stored before the reload because Texture2D reads the limit while uploading. Without a
    // reload, a texture follows the new limit from its next upload.
    g_MasterTextureLimit = limit;
    if (reloadTextures)
        ReloadAll(true, true, false);
}

int Texture::GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}

// Each texture is unloaded and uploaded again before the next one's turn. Without forceUnloadAll,
// a Texture2D marked unreloadable keeps its device copy.
void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    for (Texture* texture : CollectReloadableTextures())
    {
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (load)
            texture->UploadToGfxDevice();
    }
    // Procedural textures are unloaded, reloaded or generated again by their materials.
    if (Object::LookupClassInfo(ClassID_ProceduralMaterial))
        ProceduralMaterial::ReloadAll(unload, load);
}

int Texture::GetGLSize(int size, bool hasMipMap, int format)
{
    return ::GetGLSize(size, hasMipMap, format, GetGraphicsCaps().npotSupport);
}

bool HasNonPowerOfTwoSupport(bool hasMipMap)
{
    const int level = GetGraphicsCaps().npotSupport;
    // At level 1 a texture without mips passes and one with mips doesn't; level 2 takes both.
    return level == 2 || (!hasMipMap && level >= 1);
}

bool DeviceSupports3DTextures()
{
    GfxDevice* device = GetGfxDevice();
    return device && device->GetRenderer() == kGfxRendererOpenGLES30;
}

namespace
{
void RegisterTextureClass()
{
    RegisterObjectClass<Texture>();
}

// Has static storage because the interface keeps a pointer to it until RemoveTextureControls
// clears it.
TextureQualityControls g_QualityControls;
void InstallTextureControls()
{
    SetTextureSettingsInterface(&g_QualityControls);
}
void RemoveTextureControls()
{
    SetTextureSettingsInterface(nullptr);
}
} // namespace

void RegisterClass_Texture()
{
    RegisterClassCallbacks(ClassID_Texture, &RegisterTextureClass, &InstallTextureControls, nullptr,
                           &RemoveTextureControls);
}
