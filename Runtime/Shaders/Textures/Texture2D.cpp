#include "Runtime/Shaders/Textures/Texture2D.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Textures/TextureDecompression.h"

namespace
{
constexpr int kMaxTextureEdge = 10000;
// An image size is an int, and the densest format packs 144 pixels into 16 bytes: no stored
// image holds more than 2^35 pixels. Up to this count no image-size computation overflows.
constexpr uint64_t kMaxDescribablePixels = uint64_t(1) << 40;
constexpr size_t kPendingUploadHoldBytes = 524288;

std::mutex g_PendingMutex;
std::vector<Texture2D*>& PendingUploads()
{
    static std::vector<Texture2D*>* pending = new std::vector<Texture2D*>;
    return *pending;
}

size_t PendingBytes(const std::vector<Texture2D*>& textures)
{
    size_t bytes = 0;
    for (Texture2D* texture : textures)
        bytes += size_t(std::max(texture->GetCompleteImageSize(), 0));
    return bytes;
}

uint8_t* AllocateTextureBytes(uint64_t size)
{
    if (size == 0 || size > uint64_t(INT32_MAX))
        return nullptr;
    return static_cast<uint8_t*>(VANTU_MALLOC_ALIGNED(kMemTexture, size_t(size), 32));
}

int64_t ImageSizeWithMips(int width, int height, int format, bool mipmap)
{
    return mipmap ? CalculateImageMipMapSize(width, height, format)
                  : CalculateImageSize(width, height, format);
}

int RoundUp4(int value)
{
    return (value + 3) & ~3;
}

// The image-size rule of the 4x4 block families gives a level whose edges are not multiples of
// 4 fewer bytes than the blocks that cover it (6x6 ETC2: 18 bytes, four 8-byte blocks), while
// the decoders and block copies walk whole blocks. Such a level is used through a zero-padded copy.
const uint8_t* WholeBlocks(int format, int width, int height, const uint8_t* source,
                           std::vector<uint8_t>& storage)
{
    const int64_t stored = CalculateImageSize(width, height, format);
    const BlockFootprint block = CompressedBlockFootprint(format);
    const int64_t needed = std::max(CalculateImageSize(RoundUp4(width), RoundUp4(height), format),
                                    int64_t((width + block.width - 1) / block.width) *
                                        ((height + block.height - 1) / block.height) * block.bytes);
    if (stored >= needed)
        return source;
    storage.assign(size_t(needed), 0);
    memcpy(storage.data(), source, size_t(stored));
    return storage.data();
}

bool DecodeCompressedLevel(int format, int width, int height, const uint8_t* source, int destinationWidth,
                           int destinationHeight, uint8_t* destination)
{
    std::vector<uint8_t> storage;
    return DecompressNativeTextureFormat(format, width, height,
                                         WholeBlocks(format, width, height, source, storage),
                                         destinationWidth, destinationHeight, destination);
}
} // namespace

Texture2D::Texture2D(MemoryLabel label) : Texture(label), m_UnscaledTexID(NewTextureID()) {}

Texture2D::~Texture2D()
{
    Texture2D::ReleaseDeviceResources();
    FreePixelData();
    std::lock_guard<std::mutex> lock(g_PendingMutex);
    std::vector<Texture2D*>& pending = PendingUploads();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
}

bool Texture2D::ReleaseDeviceResources()
{
    DeleteGfxTexture();
    if (m_UnscaledTexID != 0)
    {
        UnregisterTextureID(m_UnscaledTexID);
        if (GfxDevice* device = GetGfxDevice())
            device->FreeTextureID(m_UnscaledTexID);
        m_UnscaledTexID = 0;
    }
    return Super::ReleaseDeviceResources();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::FreePixelData()
{
    if (m_Data)
        VANTU_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
}

bool Texture2D::AllocatePixelData(uint64_t length, bool fill)
{
    const uint64_t total = length + uint64_t(GetBytesFromTextureFormat(m_TextureFormat));
    m_Data = AllocateTextureBytes(total);
    if (m_Data && fill)
        memset(m_Data, 0xCD, size_t(total));
    return m_Data != nullptr;
}

void Texture2D::DeleteGfxTexture()
{
    GfxDevice* device = GetGfxDevice();
    if (m_TextureUploaded && device)
        device->DeleteTexture(m_TexID);
    if (m_UnscaledTextureUploaded && device)
        device->DeleteTexture(m_UnscaledTexID);
    m_TextureUploaded = false;
    m_UnscaledTextureUploaded = false;
}

void Texture2D::UpdatePowerOfTwo()
{
    m_PowerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!m_PowerOfTwo && !m_MipMap && GetGraphicsCaps().npotSupport == 1)
        m_TextureSettings.m_WrapMode = 1;
}

void Texture2D::UpdateDeviceSize()
{
    m_GLWidth = Texture::GetGLSize(m_Width, m_MipMap, m_TextureFormat);
    m_GLHeight = Texture::GetGLSize(m_Height, m_MipMap, m_TextureFormat);
    SetTexelSize(m_GLWidth > 0 ? 1.0f / m_GLWidth : 1.0f, m_GLHeight > 0 ? 1.0f / m_GLHeight : 1.0f);
}

bool Texture2D::ValidateLoadedData(uint32_t length)
{
    // Recorded difference: the fields come from outside (a content file) and pixel access,
    // extraction and upload walk the data by them, so a texture whose fields do not describe its
    // data is refused here and keeps no pixels (reads past the buffer avoided). Only that is
    // refused: the edge limit of InitTexture is a rule for creating textures, and a stored
    // texture of any size whose fields match its data loads.
    const char* problem = nullptr;
    // A texture written without pixels (one no longer readable after its upload) loads quietly
    // as an empty one, as a copy made in memory does.
    if (length == 0 && m_CompleteImageSize == 0)
        problem = "";
    else if (m_Width < 0 || m_Height < 0)
        problem = "out of range width / height";
    else if (!IsValidTextureFormat(m_TextureFormat))
        problem = "an invalid texture format";
    else if (m_ImageCount < 0 || m_CompleteImageSize < 0)
        problem = "a negative image count or size";
    // More pixels than the densest format packs into the largest image size could not match
    // it, and their size computation would overflow: they are a mismatch without computing.
    else if (uint64_t(m_Width) * uint64_t(m_Height) > kMaxDescribablePixels ||
             m_CompleteImageSize != ImageSizeWithMips(m_Width, m_Height, m_TextureFormat, m_MipMap))
        problem = "an image size that does not match its width, height and format";
    else if (uint64_t(m_CompleteImageSize) * uint64_t(m_ImageCount) != length)
        problem = "image data of another length than its images";
    // So does one made on a native texture handle, which keeps its sizes but wrote no pixels.
    if (problem && length == 0)
        problem = "";
    if (!problem)
        return true;
    if (*problem)
    {
        char message[256];
        snprintf(message, sizeof(message), "Texture '%s' has %s; its pixels are not loaded", GetName(), problem);
        ErrorStringObject(message, GetInstanceID());
    }
    // Nothing that sizes or offsets pixels keeps a value from the damaged fields.
    m_Width = m_Height = 0;
    m_CompleteImageSize = 0;
    m_ImageCount = 0;
    return false;
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount,
                            intptr_t nativeTexture)
{
    if (width < 0 || height < 0 || width > kMaxTextureEdge || height > kMaxTextureEdge)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipmap = (flags & kTextureInitMipmap) != 0;
    const int64_t imageSize = ImageSizeWithMips(width, height, format, mipmap);
    // Recorded difference: a negative image count is refused like a size that overflows, without
    // a message. Stored, it would later be taken as the length of the image data when the texture
    // is written out (a wrong result from unchecked input).
    if (imageCount < 0)
        return false;
    const uint64_t total = uint64_t(imageSize) * uint64_t(imageCount);
    if (imageSize > INT32_MAX || total + uint64_t(GetBytesFromTextureFormat(format)) > uint64_t(INT32_MAX))
        return false;

    uint8_t* buffer = nullptr;
    if (nativeTexture)
    {
        EnsureTextureID();
        if (GfxDevice* device = GetGfxDevice())
            device->RegisterNativeTexture(m_TexID, device->ResolveTextureID(TextureID(nativeTexture)));
        else
            InsertTextureIDMap(m_TexID, nativeTexture);
    }
    else
    {
        // Recorded difference: a compressed texture of no bytes (0x0, or no images) has no slack
        // either, and the engine's allocator cannot hold an allocation of 0 bytes (it answers
        // null), so such a texture gets a buffer of one byte and is created all the same.
        const uint64_t allocation =
            std::max<uint64_t>(total + uint64_t(GetBytesFromTextureFormat(format)), 1);
        buffer = AllocateTextureBytes(allocation);
        if (!buffer)
            return false;
        memset(buffer, 0xCD, size_t(allocation));
    }
    if (!(flags & kTextureInitKeepData))
    {
        FreePixelData();
        DeleteGfxTexture();
    }
    else
    {
        // Recorded difference: with the keep bit only the device copies stay. The old pixel
        // buffer is freed all the same, since the buffer stored below replaces it: a new one, or
        // none with a native texture handle. Kept, it would be referenced by nothing and never
        // freed (memory lost at every such re-initialisation).
        FreePixelData();
    }

    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = int(imageSize);
    m_Data = buffer;
    m_MipMap = mipmap;
    m_InitFlags = flags;
    m_ImageCount = imageCount;
    UpdatePowerOfTwo();
    UpdateDeviceSize();
    return true;
}

bool Texture2D::SupportsNonPowerOfTwo() const
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (caps.npotSupport == 0)
        return false;
    // The capability record has no separate flag for compressed textures of such sizes.
    if (caps.npotSupport == 1 && IsCompressedTextureFormat(m_TextureFormat))
        return false;
    return m_MipMap ? caps.npotSupport == 2 : true;
}

int Texture2D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
}

void Texture2D::ApplySettings()
{
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), colorSpace);
    if (m_UnscaledTextureUploaded)
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace);
    PassMipBiasToUsers();
}

void Texture2D::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if ((awakeMode == 0 || awakeMode == 4) && !m_Data)
        return;
    if ((awakeMode & 4) && m_TextureUploaded)
        return;
    UploadTexture(false);
}

void Texture2D::AwakeAfterThreadedLoad()
{
    {
        std::lock_guard<std::mutex> lock(g_PendingMutex);
        PendingUploads().push_back(this);
    }
    // No pause follows. A millisecond's sleep here would wait for no condition: the main thread
    // takes the list at its next frame whatever this thread does, so nothing becomes true
    // during the sleep. A sleep that waits for nothing is a fault in this code base (waits are
    // on conditions), and it would hold every threaded load back by a second per thousand
    // textures.
}

void Texture2D::UploadPendingTextures()
{
    std::unique_lock<std::mutex> lock(g_PendingMutex);
    std::vector<Texture2D*> taken;
    taken.swap(PendingUploads());
    // A large batch keeps the loading thread from queueing more while it uploads.
    if (PendingBytes(taken) <= kPendingUploadHoldBytes)
        lock.unlock();
    for (Texture2D* texture : taken)
        if (texture->m_Data)
            texture->UploadTexture(false);
}

size_t Texture2D::GetPendingUploadCount()
{
    std::lock_guard<std::mutex> lock(g_PendingMutex);
    return PendingUploads().size();
}

void Texture2D::UploadImageSet(TextureID id, const uint8_t* data, int imageSize, int width, int height,
                               int format, int mipCount, uint32_t uploadFlags)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    // The master texture limit is the device's skip count; the colour space and the usage mode
    // travel with it. The upload flags sit in bits of their own, so that they never read as
    // skipped levels (a first upload would otherwise drop the top level).
    const int baseLevel = std::max(0, std::min(GetMasterTextureLimit(), mipCount - 1));
    const int colorSpace = GetActiveTextureColorSpace();
    const uint32_t options = MakeTextureUploadOptions(baseLevel, colorSpace, m_LightmapFormat) |
                             ((uploadFlags & 1u) ? kUploadNewStorage : 0u) |
                             ((uploadFlags & 2u) ? kUploadCreationExtra : 0u);
    device->UploadTexture2D(id, TextureDimension(m_TextureDimension), data, imageSize, width, height, format,
                            mipCount, options);
    RegisterTextureID(id, this);
    m_TextureSettings.Apply(id, m_TextureDimension, m_MipMap, colorSpace);
}

void Texture2D::UploadTexture(bool dontUseSubImage)
{
    if (!m_Data)
    {
        ErrorStringObject("No Texture memory available to upload", GetInstanceID());
        return;
    }
    if (m_Width == 0 || m_Height == 0)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    EnsureTextureID();
    if (m_UnscaledTexID == 0)
        m_UnscaledTexID = NewTextureID();

    const int align = GetTextureFormatBlockAlignment(m_TextureFormat);
    const bool own =
        m_Width % align == 0 && m_Height % align == 0 && (m_PowerOfTwo || SupportsNonPowerOfTwo());
    const int mipCount = CountMipmaps();
    uint32_t uploadFlags = (dontUseSubImage || !m_TextureUploaded) ? 1 : 0;
    if (m_InitFlags & kTextureInitUploadFlag2)
        uploadFlags |= 2;

    if (own)
    {
        SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
        UploadImageSet(m_TexID, m_Data, m_CompleteImageSize, m_Width, m_Height, m_TextureFormat, mipCount,
                       uploadFlags);
        m_TextureUploaded = true;
    }
    else
    {
        const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
        const int scaledFormat = compressed ? int(kTexFormatRGBA32) : m_TextureFormat;
        const int sw = Texture::GetGLSize(m_Width, m_MipMap, scaledFormat);
        const int sh = Texture::GetGLSize(m_Height, m_MipMap, scaledFormat);
        const int pw = m_GLWidth, ph = m_GLHeight;
        // Recorded difference: each set is filled and sent with the levels its own edges have,
        // at most CountMipmaps, rather than CountMipmaps itself. The scaled set of a compressed
        // texture has edges of its own (a 6x6 DXT1 with mips on full non-power-of-two support:
        // a 6x6 RGBA32 set of 3 levels, while CountMipmaps of its 8x8 device size is 4); filling
        // level 3 would write past the set's chain, and telling the device of 4 levels would
        // have it read a level that is not there.
        const int scaledMips = std::min(mipCount, m_MipMap ? CalculateMipMapCount3D(sw, sh, 1) : 1);
        const int paddedMips = std::min(mipCount, m_MipMap ? CalculateMipMapCount3D(pw, ph, 1) : 1);
        const int64_t scaledSize = ImageSizeWithMips(sw, sh, scaledFormat, m_MipMap);
        const int64_t paddedSize = ImageSizeWithMips(pw, ph, m_TextureFormat, m_MipMap);
        uint8_t* scaled = AllocateTextureBytes(uint64_t(scaledSize) * m_ImageCount + 4);
        uint8_t* padded = AllocateTextureBytes(uint64_t(paddedSize) * m_ImageCount + 4);
        if (!scaled || !padded)
        {
            if (scaled)
                VANTU_FREE(kMemTexture, scaled);
            if (padded)
                VANTU_FREE(kMemTexture, padded);
            ErrorStringObject("No Texture memory available to upload", GetInstanceID());
            return;
        }
        // Both sets start cleared: a level the extraction cannot fill (a compressed format this
        // build cannot decode, or one too large to decode) goes to the device black, not as
        // whatever the fresh memory held.
        memset(scaled, 0, size_t(scaledSize * m_ImageCount));
        memset(padded, 0, size_t(paddedSize * m_ImageCount));
        for (int image = 0; image < m_ImageCount; ++image)
        {
            for (int level = 0; level < scaledMips; ++level)
            {
                const int w = std::max(1, sw >> level), h = std::max(1, sh >> level);
                ImageReference destination(w, h, GetRowSize(w, scaledFormat), scaledFormat,
                                           scaled + image * scaledSize +
                                               CalculateMipMapOffset(sw, sh, scaledFormat, level));
                ExtractImageInternal(destination, true, image);
            }
            for (int level = 0; level < paddedMips; ++level)
            {
                const int w = std::max(1, pw >> level), h = std::max(1, ph >> level);
                uint8_t* out =
                    padded + image * paddedSize + CalculateMipMapOffset(pw, ph, m_TextureFormat, level);
                if (compressed)
                {
                    const int source =
                        std::min(CalculateClosestMipLevel(m_Width, m_Height, w, h), CountDataMipmaps() - 1);
                    const int lw = std::max(1, m_Width >> source), lh = std::max(1, m_Height >> source);
                    std::vector<uint8_t> storage;
                    const uint8_t* level = GetRawImageData(image) +
                                           CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, source);
                    CopyCompressedBlocks(m_TextureFormat,
                                         WholeBlocks(m_TextureFormat, lw, lh, level, storage), lw, lh, out, w,
                                         h, true);
                }
                else
                {
                    ImageReference destination(w, h, GetRowSize(w, m_TextureFormat), m_TextureFormat, out);
                    ExtractImageInternal(destination, false, image);
                }
            }
        }
        UploadImageSet(m_TexID, scaled, int(scaledSize), sw, sh, scaledFormat, scaledMips, uploadFlags);
        m_TextureUploaded = true;
        if (m_Width != m_GLWidth || m_Height != m_GLHeight)
        {
            // Recorded difference: the padded copy's new-storage flag follows whether the unscaled
            // ID holds an upload, not whether the texture ID does. Re-initialised with the device
            // copies kept, the texture ID may hold an upload while the unscaled ID never did; a
            // sub-image upload there would go into storage that does not exist and leave the
            // padded copy empty (a wrong result).
            const uint32_t unscaledFlags =
                (dontUseSubImage || !m_UnscaledTextureUploaded ? 1u : 0u) | (uploadFlags & 2u);
            m_UnscaledTextureUploaded = true;
            UploadImageSet(m_UnscaledTexID, padded, int(paddedSize), pw, ph, m_TextureFormat, paddedMips,
                           unscaledFlags);
        }
        VANTU_FREE(kMemTexture, scaled);
        VANTU_FREE(kMemTexture, padded);
    }
    if (!m_IsReadable)
    {
        FreePixelData();
        m_CompleteImageSize = 0;
    }
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteGfxTexture();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_Data || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The pixels went after the last upload: the file holds them.
    const TextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadObjectFromFile(*this);
    m_TextureSettings = settings;
    ApplySettings();
}

bool Texture2D::ExtractImageInternal(ImageReference& destination, bool scale, int imageIndex) const
{
    if (!m_Data)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount || m_Width <= 0 || m_Height <= 0)
        return false;
    const int level =
        std::min(CalculateClosestMipLevel(m_Width, m_Height, destination.GetWidth(), destination.GetHeight()),
                 CountDataMipmaps() - 1);
    const int w = std::max(1, m_Width >> level), h = std::max(1, m_Height >> level);
    uint8_t* source =
        GetRawImageData(imageIndex) + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, level);
    auto copy = [&](const ImageReference& from)
    {
        if (scale)
            ImageReference::BlitImage(destination, from, kBlitBilinearScale);
        else
        {
            ImageReference::BlitImage(destination, from, kBlitNoScale);
            PadImageBorder(destination, std::min(w, destination.GetWidth()),
                           std::min(h, destination.GetHeight()));
        }
    };
    if (!IsCompressedTextureFormat(m_TextureFormat))
    {
        copy(ImageReference(w, h, GetRowSize(w, m_TextureFormat), m_TextureFormat, source));
        return true;
    }
    Image decoded(RoundUp4(w), RoundUp4(h), kTexFormatRGBA32);
    if (!DecodeCompressedLevel(m_TextureFormat, w, h, source, decoded.GetWidth(), decoded.GetHeight(),
                               decoded.GetImageData()))
        return false;
    copy(decoded.ClipImage(0, 0, w, h));
    return true;
}

bool Texture2D::CheckHasPixelData() const
{
    if (m_Data)
        return true;
    char message[512];
    if (m_IsReadable)
        snprintf(message, sizeof(message), "Texture '%s' has no data", GetName());
    else
        snprintf(message, sizeof(message),
                 "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can "
                 "make the texture readable in the Texture Import Settings.",
                 GetName());
    ErrorStringObject(message, GetInstanceID());
    return false;
}

bool Texture2D::GetImageReference(ImageReference* image, int imageIndex, int mipLevel) const
{
    if (!m_Data || IsCompressedTextureFormat(m_TextureFormat) || imageIndex < 0 ||
        imageIndex >= m_ImageCount || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const int w = std::max(1, m_Width >> mipLevel), h = std::max(1, m_Height >> mipLevel);
    image->Init(m_TextureFormat, w, h, GetRowSize(w, m_TextureFormat),
                GetRawImageData(imageIndex) +
                    CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel));
    return image->GetImageData() != nullptr;
}

void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckHasPixelData())
        return;
    if (image < 0 || image >= m_ImageCount)
    {
        char message[128];
        snprintf(message, sizeof(message), "SetPixel called on an undefined image (valid values are 0 - %d",
                 m_ImageCount - 1);
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    ImageReference reference;
    if (!GetImageReference(&reference, image, 0))
    {
        ErrorStringObject(IsCompressedTextureFormat(m_TextureFormat)
                              ? "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"
                              : "Unable to retrieve image reference",
                          GetInstanceID());
        return;
    }
    SetImagePixel(reference, x, y, m_TextureSettings.m_WrapMode == 1, color);
}

bool Texture2D::ReadMipLevelRGBA32(int mipLevel, uint8_t* destination) const
{
    if (!m_Data || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const int w = std::max(1, m_Width >> mipLevel), h = std::max(1, m_Height >> mipLevel);
    // Recorded difference: a level whose RGBA32 rows (or those of the decoding image, rounded
    // up to whole blocks) are longer than an int counts bytes is not read, and the answer is
    // false. A stored texture may be that wide; the row length of an image reference is an
    // int, and an overflowed one would write outside the caller's buffer.
    if (int64_t(w) + 16 > INT32_MAX / 4)
        return false;
    ImageReference out(w, h, w * 4, kTexFormatRGBA32, destination);
    if (!IsCompressedTextureFormat(m_TextureFormat))
    {
        ImageReference source;
        if (!GetImageReference(&source, 0, mipLevel))
            return false;
        ImageReference::BlitImage(out, source, kBlitNoScale);
        return true;
    }
    const int minimum = GetTextureFormatMinimumEdge(m_TextureFormat);
    const int ew = std::max(minimum, m_Width >> mipLevel), eh = std::max(minimum, m_Height >> mipLevel);
    const uint8_t* source =
        GetRawImageData(0) + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    // Recorded difference: a level is decoded straight into the caller's buffer only when its
    // edge is the level's own size, not whenever the edge is a multiple of the format's minimum.
    // A small level (2x2 of a 4x4-block format) has a 4x4 edge, and decoding it straight would
    // write 4x4 pixels into the caller's 2x2 buffer, past its end; it goes through the temporary
    // image instead, which gives the same pixels.
    if (ew == w && eh == h && w % minimum == 0 && h % minimum == 0)
        return DecodeCompressedLevel(m_TextureFormat, w, h, source, w, h, destination);
    const int tw = (ew + minimum - 1) / minimum * minimum, th = (eh + minimum - 1) / minimum * minimum;
    Image decoded(tw, th, kTexFormatRGBA32);
    if (!DecodeCompressedLevel(m_TextureFormat, w, h, source, tw, th, decoded.GetImageData()))
        return false;
    ImageReference::BlitImage(out, decoded.ClipImage(0, 0, w, h), kBlitNoScale);
    return true;
}

bool Texture2D::Resize(int width, int height, int format, bool hasMipMap)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, hasMipMap ? kTextureInitMipmap : 0, 1, 0);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    if (!IsCompressedTextureFormat(m_TextureFormat) && updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (!m_Data || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    for (int image = 0; image < m_ImageCount; ++image)
        CreateMipMap(GetRawImageData(image), m_Width, m_Height, 1, m_TextureFormat);
}

Texture2D* CreateTexture2DFromCode(int32_t awakeMode, MemoryLabel label)
{
    Object* object = Object::Produce(ClassID_Texture2D, 0, label, kCreateObjectDefault);
    Texture2D* texture = dynamic_cast<Texture2D*>(object);
    if (!texture)
    {
        if (object)
            Object::Delete(object);
        return nullptr;
    }
    texture->Reset();
    texture->AwakeAfterLoad(awakeMode);
    return texture;
}

namespace
{
void RegisterTexture2DClass()
{
    RegisterObjectClass<Texture2D>();
    RegisterObjectTransfers<Texture2D>();
}
} // namespace

void RegisterClass_Texture2D()
{
    RegisterClassCallbacks(ClassID_Texture2D, &RegisterTexture2DClass, nullptr, nullptr, nullptr);
}
