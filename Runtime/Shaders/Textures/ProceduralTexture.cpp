/*
 * Puts a procedural texture's pixels on the device and tracks what is there. On awakening it
 * uploads baked pixels if it holds them, else a placeholder; UploadGenerated later replaces
 * either. All three go through Upload, which sets kOnDevice, the flag that deletion relies on. The
 * recorded size, level count and format decide whether the next generated image can reuse the
 * storage. A clone takes its source's place in the material's properties at its first generated
 * upload.
 */
#include "Runtime/Shaders/Textures/ProceduralTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ProceduralMaterialQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Shaders/ProceduralMaterial.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

namespace
{
// Formats 0 and 2 are compressed, 1 and 3 are RGBA32. An index outside the table counts as 0.
int UploadFormatFor(int format)
{
    static const int kUploadFormats[4] = {kTexFormatPVRTC_RGBA_4BPP, kTexFormatRGBA32,
                                          kTexFormatPVRTC_RGB_4BPP, kTexFormatRGBA32};
    return kUploadFormats[format >= 0 && format < 4 ? format : 0];
}
} // namespace

ProceduralTexture::~ProceduralTexture()
{
    // The generator must be done with the owner before its textures go.
    // Looked up among loaded objects: the cached owner may already be gone.
    ProceduralMaterial* owner =
        dynamic_cast<ProceduralMaterial*>(Object::IDToPointerUnlocked(m_SubstanceMaterial.GetInstanceID()));
    // An owner can have several textures. The first one destroyed unregisters it and sets
    // kForgotten, so the others do not do it again.
    if (ProceduralMaterialQueue* queue = GetProceduralMaterialQueue())
        if (owner && !(owner->GetFlags() & ProceduralMaterial::kForgotten))
        {
            {
                // The generator may need the registry to finish with the owner, which the
                // queue waits for.
                ObjectRegistryReleased released;
                queue->UnregisterMaterial(owner);
            }
            owner->SetFlags(owner->GetFlags() | ProceduralMaterial::kForgotten);
        }
    ProceduralTexture::ReleaseDeviceResources();
}

bool ProceduralTexture::ReleaseDeviceResources()
{
    // Deleting needs m_TexID, so it comes before the base class gives the ID back.
    DeleteDeviceTexture();
    return Texture::ReleaseDeviceResources();
}

// The order matters: the object is reset to its defaults before it awakens. Having no baked
// pixels, a new texture goes to the placeholder in AwakeAfterLoad.
ProceduralTexture* ProceduralTexture::NewProceduralTexture(int32_t awakeMode, MemoryLabel label)
{
    Object* object = Object::Produce(ClassID_ProceduralTexture, 0, label, kCreateObjectDefault);
    if (!object)
        return nullptr;
    object->Reset();
    object->AwakeAfterLoad(awakeMode);
    return static_cast<ProceduralTexture*>(object);
}

void ProceduralTexture::SetFormat(int32_t format)
{
    Format = format >= 0 && format < 4 ? format : 0;
    // Both fields change together, because UploadGenerated reads only m_UploadFormat. A format of
    // 7 is stored as 0 and uploads as entry 0 of the table.
    m_UploadFormat = UploadFormatFor(Format);
}

// Both the threaded load and the awakening call this, so it must be repeatable: a second run finds
// the format in range and the lightmap format no longer 3.
void ProceduralTexture::ResolveFormat()
{
    SetFormat(Format);
    if (m_LightmapFormat == 3)
        m_LightmapFormat = 4;
}

ProceduralMaterial* ProceduralTexture::GetMaterial()
{
    // A failed lookup is not remembered: while the reference does not resolve, the next call tries
    // again. Reading the object clears the cached pointer.
    if (!m_Material)
        m_Material = m_SubstanceMaterial;
    return m_Material;
}

void ProceduralTexture::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // With bit 0x2 set the owner is not looked up here; the first later GetMaterial does it.
    if (!(awakeMode & 0x2))
        GetMaterial();
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // Baked pixels replace nothing or the placeholder, but not a generated image. The check is
        // needed because m_BakedData may also hold the readable copy that UploadGenerated keeps.
        if (m_UploadState == kProceduralNothingUploaded || m_UploadState == kProceduralPlaceholderUploaded)
            UploadBaked();
    }
    else if (m_UploadState == kProceduralNothingUploaded)
        UploadPlaceholder();
    ResolveFormat();
}

// Repeated calls do nothing once the flag is clear. The flag is cleared even without a device;
// m_TexID is kept for the next upload.
void ProceduralTexture::DeleteDeviceTexture()
{
    if (!(m_StateFlags & kOnDevice))
        return;
    if (GfxDevice* device = GetGfxDevice())
        device->DeleteTexture(m_TexID);
    m_StateFlags &= ~kOnDevice;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    if (!(m_StateFlags & kOnDevice))
        return;
    DeleteDeviceTexture();
    // Lets a later AwakeAfterLoad upload the baked pixels or the placeholder again.
    m_UploadState = kProceduralNothingUploaded;
}

void ProceduralTexture::UploadToGfxDevice()
{
    // Width 0 means there is no baked layout, so there is nothing here to upload from.
    if (m_BakedParameters.width == 0)
        return;
    if (m_BakedData.empty())
    {
        // The baked pixels went with the last upload: the file holds them.
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->ReloadObjectFromFile(*this);
        return;
    }
    UploadBaked();
}

void ProceduralTexture::Upload(const uint8_t* data, int size, int width, int height, int format, int mipCount,
                               int skipLevels, int colorSpace, bool newStorage)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // The ID must exist before the device is given pixels for it. Without a device the method has
    // already returned and kOnDevice stays clear.
    EnsureTextureID();
    device->UploadTexture2D(m_TexID, kTexDim2D, data, size, width, height, format, mipCount,
                            MakeTextureUploadOptions(skipLevels, colorSpace, m_LightmapFormat) |
                                (newStorage ? uint32_t(kUploadNewStorage) : 0u));
    RegisterTextureID(m_TexID, this);
    m_StateFlags |= kOnDevice;
}

void ProceduralTexture::UploadBaked()
{
    UnloadFromGfxDevice(false);
    const TextureParameters& p = m_BakedParameters;
    // The layout comes from the file. The device takes the bytes with their true length and
    // uploads only the levels they hold, so a layout longer than its bytes is never read past.
    Upload(m_BakedData.data(), int(m_BakedData.size()), p.width, p.height, p.textureFormat, p.mipLevels, 0,
           GetActiveTextureColorSpace(), true);
    // Set after the upload, as UnloadFromGfxDevice above resets the state.
    m_UploadState = kProceduralBakedUploaded;
    m_TextureSettings.Apply(m_TexID, kTexDim2D, p.mipLevels != 1, GetActiveTextureColorSpace());
    // UploadGenerated compares the next image with these four values, and GetDataWidth and its
    // neighbours answer from them.
    m_UploadedWidth = p.width;
    m_UploadedHeight = p.height;
    m_UploadedMipCount = p.mipLevels;
    m_UploadedFormat = p.textureFormat;
    // The size comes from the file, so zero is kept out of the division.
    if (p.width > 0 && p.height > 0)
        SetTexelSize(1.0f / p.width, 1.0f / p.height);
    // Swapping with an empty vector frees the memory, which clear() need not do. UploadToGfxDevice
    // takes the empty vector as its cue to reload from the file.
    std::vector<uint8_t>().swap(m_BakedData);
}

void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromGfxDevice(false);
    static const uint8_t kPlaceholder[4] = {0xFF, 0x00, 0x00, 0xFF};
    Upload(kPlaceholder, 4, 1, 1, kTexFormatARGB32, 1, 0, 0, true);
    // The 1x1 size is not recorded. On a fresh texture the recorded width is still 0, so the first
    // generated image counts as a new layout and the placeholder is deleted.
    m_UploadState = kProceduralPlaceholderUploaded;
    m_TextureSettings.Apply(m_TexID, kTexDim2D, false, 0);
}

void ProceduralTexture::UploadGenerated(const GeneratedImage& result)
{
    // An empty result leaves the present texture and its state as they are.
    if (!result.pixelData || result.width == 0 || result.height == 0)
        return;
    const int width = result.width, height = result.height;
    // A level count of 0 means the count is worked out from the size.
    const int mipCount =
        result.mipmapCount == 0 ? CalculateMipMapCount3D(width, height, 1) : result.mipmapCount;
    // A new size or format needs new storage: the old texture goes first.
    const bool newStorage = width != m_UploadedWidth || height != m_UploadedHeight ||
                            mipCount != m_UploadedMipCount || m_UploadFormat != m_UploadedFormat;
    if (newStorage)
        UnloadFromGfxDevice(false);
    // The offset just past the last level is the size of the whole chain: 4x4 in RGBA32 with 3
    // levels is 64 + 16 + 4 = 84 bytes.
    const int64_t size = CalculateMipMapOffset(width, height, m_UploadFormat, mipCount);
    // At least the smallest level is left to upload: a limit of 5 with 3 levels skips 2. A
    // negative limit skips none.
    const int skip = std::max(0, std::min(GetMasterTextureLimit(), mipCount - 1));
    Upload(static_cast<const uint8_t*>(result.pixelData), int(size), width, height, m_UploadFormat, mipCount,
           skip, GetActiveTextureColorSpace(), newStorage);
    // Recorded only now, since newStorage had to be worked out from the previous values.
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mipCount;
    m_UploadedFormat = m_UploadFormat;
    SetTexelSize(1.0f / width, 1.0f / height);
    ProceduralMaterial* owner = GetMaterial();
    // The copy below counts 4 bytes per pixel, so only the two 32-bit formats qualify.
    // UploadToGfxDevice can later restore the top level from it, and UploadBaked then empties it.
    if (owner && (owner->GetFlags() & ProceduralMaterial::kKeepReadableCopy) &&
        (m_UploadFormat == kTexFormatRGBA32 || m_UploadFormat == kTexFormatARGB32))
    {
        // Only the top level is kept, so the copy records one level.
        const uint8_t* pixels = static_cast<const uint8_t*>(result.pixelData);
        m_BakedData.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
        m_BakedParameters.width = width;
        m_BakedParameters.height = height;
        m_BakedParameters.mipLevels = 1;
        m_BakedParameters.textureFormat = m_UploadFormat;
    }
    // Runs after the upload, so the properties are switched to a texture that has its pixels.
    if (m_StateFlags & kApplyToMaterial)
        ApplyToMaterial();
    m_TextureSettings.Apply(m_TexID, kTexDim2D, mipCount != 1, GetActiveTextureColorSpace());
    m_UploadState = kProceduralGeneratedUploaded;
}

void ProceduralTexture::ApplyToMaterial()
{
    // Cleared before the early returns, so the switch is tried once, even when there is no owner
    // or source ID.
    m_StateFlags &= ~kApplyToMaterial;
    ProceduralMaterial* owner = GetMaterial();
    if (!owner)
        return;
    // The sheet is what draws: it also holds texture properties the saved list lacks (a texture
    // set on a property the material never saved), which would otherwise keep the source.
    Prismel::PropertySheet* sheet = owner->GetProperties();
    // Recorded difference: without a source ID (a texture cloned from one never uploaded) nothing
    // is switched; matching ID 0 would take over every property whose texture has no device
    // copy yet (a wrong result avoided).
    if (!sheet || m_SourceTextureID == 0)
        return;
    // Collected first: switching a texture rewrites the sheet's entries.
    std::vector<int32_t> properties;
    for (const auto& [id, entry] : sheet->GetTextures())
    {
        const TexEnvTexture* current = entry.texEnv ? entry.texEnv->m_Texture : nullptr;
        // Matches by device texture ID, not by object, because the clone recorded only the
        // source's ID.
        if (current && current->GetDeviceTexture() == m_SourceTextureID)
            properties.push_back(id);
    }
    for (int32_t property : properties)
        owner->SetTexture(property, this);
}

ProceduralTexture* ProceduralTexture::Clone(ProceduralTexture& source, ProceduralMaterial& material)
{
    // The material is not set yet when the new texture awakens, so its owner and identity are
    // filled in below. Baked pixels are not copied: the clone waits for its own generated image.
    ProceduralTexture* clone = NewProceduralTexture(4, kMemTexture);
    if (!clone)
        return nullptr;
    clone->m_SubstanceMaterial = &material;
    clone->m_Material = &material;
    clone->m_SubstanceTextureUID = source.m_SubstanceTextureUID;
    clone->Type = source.Type;
    clone->AlphaSource = source.AlphaSource;
    clone->m_AlphaSourceUID = source.m_AlphaSourceUID;
    clone->AlphaSourceIsGrayscale = source.AlphaSourceIsGrayscale;
    clone->m_Mipmaps = source.m_Mipmaps;
    clone->Format = source.Format;
    clone->m_UploadFormat = source.m_UploadFormat;
    // ApplyToMaterial looks for this ID to find the properties the clone takes over.
    clone->m_SourceTextureID = source.GetTextureID();
    clone->SetName(source.GetName());
    clone->m_StateFlags |= kApplyToMaterial;
    clone->SetLightmapFormat(source.GetLightmapFormat());
    clone->SetStoredColorSpace(source.GetStoredColorSpace());
    return clone;
}

void ProceduralTexture::SetMaterialIfUnset(ProceduralMaterial& material)
{
    // The first owner stays. The test is on the ID, so a reference that is set but does not
    // resolve also counts as an owner.
    if (m_SubstanceMaterial.GetInstanceID() != 0)
        return;
    m_SubstanceMaterial = &material;
    m_Material = &material;
}

void ProceduralTexture::SetCurrentOutputIdentifier(uint32_t identifier)
{
    // The upper half holds the package output and is kept; only the lower half changes.
    // 0x0000000500000007 with identifier 9 becomes 0x0000000500000009.
    m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | identifier;
}

void ProceduralTexture::ResetUploadSize()
{
    // No generated image has width 0, so the next one is certain to get new storage. The device
    // texture itself stays until then.
    m_UploadedWidth = m_UploadedHeight = m_UploadedMipCount = 0;
    m_UploadedFormat = kNoFormat;
}

namespace
{
void RegisterProceduralTextureClass()
{
    // The class and its transfers are registered together, from the one callback handed over
    // below.
    RegisterObjectClass<ProceduralTexture>();
    RegisterObjectTransfers<ProceduralTexture>();
}
} // namespace

void RegisterClass_ProceduralTexture()
{
    RegisterClassCallbacks(ClassID_ProceduralTexture, &RegisterProceduralTextureClass, nullptr, nullptr,
                           nullptr);
}
