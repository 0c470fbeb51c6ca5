#include "Runtime/Shaders/Textures/Cubemap.h"

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

Cubemap::Cubemap(MemoryLabel label) : Texture2D(label), m_SourceTextures(label)
{
    m_SourceTextures.resize(6);
}

bool Cubemap::InitTexture(int width, int height, int format, int flags, int, intptr_t nativeTexture)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // The stored dimension stays the 2D texture's; GetDimension answers for the cube.
    return Texture2D::InitTexture(width, width, format, flags, 6, nativeTexture);
}

void Cubemap::UploadTexture(bool dontUseSubImage)
{
    // Recorded difference: without pixel data the cube upload stops with the 2D texture's
    // message; sent on, the device would read six faces from a null pointer (a crash).
    if (!m_Data)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (m_GLWidth != m_GLHeight || m_ImageCount != 6)
    {
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());
        if (m_ImageCount < 6)
            return;
    }
    EnsureTextureID();
    if (GfxDevice* device = GetGfxDevice())
        // The upload flag sits in a bit of its own, apart from the colour space and usage mode.
        device->UploadTextureCube(m_TexID, m_Data, m_CompleteImageSize, m_GLWidth, m_TextureFormat,
                                  CountMipmaps(),
                                  MakeTextureUploadOptions(0, GetActiveTextureColorSpace(), m_LightmapFormat) |
                                      ((dontUseSubImage || !m_TextureUploaded) ? uint32_t(kUploadNewStorage) : 0u));
    RegisterTextureID(m_TexID, this);
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_TextureUploaded = true;
    if (!m_IsReadable)
    {
        FreePixelData();
        m_CompleteImageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (!m_Data || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageCount != 6)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    for (int face = 0; face < 6; ++face)
        CreateMipMap(GetRawImageData(face), m_Width, m_Width, 1, m_TextureFormat);
}

namespace
{
void RegisterCubemapClass()
{
    RegisterObjectClass<Cubemap>();
    RegisterObjectTransfers<Cubemap>();
}
} // namespace

void RegisterClass_Cubemap()
{
    RegisterClassCallbacks(ClassID_Cubemap, &RegisterCubemapClass, nullptr, nullptr, nullptr);
}
