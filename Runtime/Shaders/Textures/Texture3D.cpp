#include "Runtime/Shaders/Textures/Texture3D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

uint8_t* AllocateTexture3DBytes(uint64_t size)
{
    if (size == 0 || size > uint64_t(INT32_MAX))
        return nullptr;
    return static_cast<uint8_t*>(VANTU_MALLOC_ALIGNED(kMemTexture, size_t(size), 32));
}

Texture3D::~Texture3D()
{
    Texture3D::ReleaseDeviceResources();
    FreeData();
}

bool Texture3D::ReleaseDeviceResources()
{
    DeleteGfxTexture();
    return Super::ReleaseDeviceResources();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::FreeData()
{
    if (m_Data)
        VANTU_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
}

void Texture3D::DeleteGfxTexture()
{
    if (m_TextureUploaded)
        if (GfxDevice* device = GetGfxDevice())
            device->DeleteTexture(m_TexID);
    m_TextureUploaded = false;
}

// Recorded difference (the point is left open): the data layout counts each slice by the
// format's bytes per pixel, which block-compressed formats do not have. A slice of such a format
// takes the format's image-size rule instead, as a level of a 2D texture does; for the
// uncompressed formats the two agree.
uint64_t Texture3D::ComputeDataSize(int width, int height, int depth, int format, bool hasMipMap)
{
    const int levels = hasMipMap ? CalculateMipMapCount3D(width, height, depth) : 1;
    uint64_t size = 0;
    for (int level = 0; level < levels; ++level)
        size +=
            uint64_t(std::max(1, depth >> level)) *
            uint64_t(CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format));
    return size;
}

namespace
{
// The stored data length is 32 bits, and the densest format packs 144 pixels into 16 bytes: no
// stored volume holds more than 2^36 pixels. Up to this count no size computation overflows.
constexpr uint64_t kMaxDescribableVoxels = uint64_t(1) << 40;
} // namespace

// Recorded difference: the loaded sizes, format and data length come from outside (a content
// file). Upload, pixel access and extraction walk the data by those sizes, so a file whose sizes
// do not describe its data would have them read past the end of the buffer: such a texture is
// refused with a message and keeps no pixels. Only that is refused: the power-of-two, edge and
// format limits of InitTexture are rules for creating volumes, and a stored volume of any size
// and valid format whose sizes match its data loads.
bool Texture3D::ValidateLoadedData(uint32_t length)
{
    const char* problem = nullptr;
    if (!IsValidTextureFormat(int(m_Format)))
        problem = "an invalid texture format";
    else if (m_Width <= 0 || m_Height <= 0 || m_Depth <= 0 ||
             uint64_t(m_Width) * uint64_t(m_Height) > kMaxDescribableVoxels ||
             uint64_t(m_Depth) > kMaxDescribableVoxels / (uint64_t(m_Width) * uint64_t(m_Height)) ||
             ComputeDataSize(m_Width, m_Height, m_Depth, int(m_Format), m_MipMap) != length ||
             length != m_DataSize)
        problem = "sizes that do not describe its data";
    if (!problem)
        return true;
    // A volume saved without data loads quietly as an empty one.
    if (length == 0 && m_DataSize == 0)
        return false;
    char message[200];
    snprintf(message, sizeof(message), "Texture3D '%s' has %s; its pixels are not loaded", GetName(), problem);
    ErrorStringObject(message, GetInstanceID());
    m_Width = m_Height = m_Depth = 0;
    m_DataSize = 0;
    return false;
}

bool Texture3D::InitTexture(int width, int height, int depth, int format, bool hasMipMap)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format) || format > 9)
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > 1024 || height > 1024 || depth > 1024)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const uint64_t size = ComputeDataSize(width, height, depth, format, hasMipMap);
    const uint64_t total = size + GetBytesFromTextureFormat(format);
    uint8_t* buffer = AllocateTexture3DBytes(total);
    if (!buffer)
        return false;
    memset(buffer, 0xCD, size_t(total));
    FreeData();
    DeleteGfxTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = uint32_t(format);
    m_MipMap = hasMipMap;
    m_DataSize = uint32_t(size);
    m_Data = buffer;
    SetTexelSize(1.0f / width, 1.0f / height);
    return true;
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
}

void Texture3D::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if ((awakeMode == 0 || awakeMode == 4) && !m_Data)
        return;
    UploadTexture(false);
}

bool Texture3D::UploadTexture(bool dontUseSubImage)
{
    GfxDevice* device = GetGfxDevice();
    if (!DeviceSupports3DTextures() || !device)
        return false;
    // Recorded difference: without pixel data the upload answers false and calls no device.
    // The device returns at once for null data, so going on would mark the texture uploaded and
    // answer true for a volume the device never received (a failure reported as success). A
    // damaged file reaches this: its data is dropped when read, and the awake then uploads.
    if (!m_Data)
        return false;
    EnsureTextureID();
    device->UploadTexture3D(m_TexID, m_Data, m_Width, m_Height, m_Depth, int(m_Format), CountMipmaps(),
                            (dontUseSubImage || !m_TextureUploaded) ? 1 : 0);
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    m_TextureUploaded = true;
    return true;
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

void Texture3D::Apply(bool updateMipmaps)
{
    if (updateMipmaps && m_MipMap && m_Data)
    {
        if (IsCompressedTextureFormat(int(m_Format)))
            ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        else
            CreateMipMap(m_Data, m_Width, m_Height, m_Depth, int(m_Format));
    }
    UploadTexture(false);
}

bool Texture3D::ExtractImage(ImageReference& destination, int) const
{
    if (!m_Data)
        return false;
    const int format = int(m_Format);
    ImageReference slice(m_Width, m_Height, GetRowSize(m_Width, format), format, m_Data);
    // A format the blitter cannot read (a compressed volume) copies nothing: that is a failure,
    // not an extracted image.
    if (!slice.GetImageData() || !destination.GetImageData())
        return false;
    ImageReference::BlitImage(destination, slice, kBlitBilinearScale);
    return true;
}

namespace
{
void RegisterTexture3DClass()
{
    RegisterObjectClass<Texture3D>();
    RegisterObjectTransfers<Texture3D>();
}
} // namespace

void RegisterClass_Texture3D()
{
    RegisterClassCallbacks(ClassID_Texture3D, &RegisterTexture3DClass, nullptr, nullptr, nullptr);
}
