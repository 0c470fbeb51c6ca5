#pragma once
// The two-dimensional texture asset: one or more equally sized images in one pixel buffer, each
// with an optional mip chain (rows bottom-up), loaded from content files, read and written by
// code, and uploaded to the graphics device. When the device cannot take the stored size the
// upload sends a device-sized scaled copy and, where the sizes differ, a padded copy under a
// second texture ID. Cube maps derive from it.
#include <mutex>

#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/Texture.h"

enum Texture2DInitFlags
{
    kTextureInitMipmap = 1,
    kTextureInitKeepData = 4,
    kTextureInitUploadFlag2 = 8,
};

class Texture2D : public Texture
{
    VANTU_OBJECT_CLASS(Texture2D, Texture)
  public:
    explicit Texture2D(MemoryLabel label);
    ~Texture2D() override;

    // The main-thread cleanup: the device copies go, the unscaled ID leaves the registry and goes
    // back to the device, then the texture part's cleanup runs. The destructor runs it too.
    bool ReleaseDeviceResources() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void AwakeAfterThreadedLoad() override;
    void Reset() override;
    size_t GetMemoryUsage() const override { return sizeof(*this); }

    int GetDimension() const override { return m_TextureDimension; }
    bool ExtractImage(ImageReference& destination, int imageIndex = 0) const override
    {
        return ExtractImageInternal(destination, true, imageIndex);
    }
    TextureID GetUnscaledTextureID() const override
    {
        return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID;
    }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool SupportsNonPowerOfTwo() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    virtual void UploadTexture(bool dontUseSubImage);
    virtual bool InitTexture(int width, int height, int format, int flags = kTextureInitMipmap,
                             int imageCount = 1, intptr_t nativeTexture = 0);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    bool Resize(int width, int height, int format, bool hasMipMap);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    bool CheckHasPixelData() const;
    bool GetImageReference(ImageReference* image, int imageIndex, int mipLevel) const;
    bool ReadMipLevelRGBA32(int mipLevel, uint8_t* destination) const;
    bool ExtractImageInternal(ImageReference& destination, bool scale, int imageIndex) const;
    int CountDataMipmaps() const;

    // Drains the textures the loading thread woke; the loading operations call it when they
    // integrate on the main thread.
    static void UploadPendingTextures();
    static size_t GetPendingUploadCount();

    int GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    uint8_t* GetRawImageData(int imageIndex = 0) const
    {
        return m_Data ? m_Data + int64_t(imageIndex) * m_CompleteImageSize : nullptr;
    }
    size_t GetRawImageDataSize() const { return size_t(m_CompleteImageSize) * size_t(m_ImageCount); }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledTextureUploaded; }
    TextureID GetUnscaledTextureIDValue() const { return m_UnscaledTexID; }
    bool IsPowerOfTwoSized() const { return m_PowerOfTwo; }
    int GetInitFlags() const { return m_InitFlags; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The data-model fields, in the order of the texture's description.
    uint8_t* m_Data = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    int m_TextureFormat = kTexFormatARGB32;
    int m_CompleteImageSize = 0;
    TextureID m_UnscaledTexID = 0;
    int m_ImageCount = 0;
    // Recorded difference: starts at 2 where the table gives 0. A texture saved before it has
    // pixels (a dynamic font's before its first glyphs) would load as dimension 0, and showing
    // it in a material's 2D texture property logs "Dimensions must match", as the default game's
    // start did (a wrong result avoided).
    int m_TextureDimension = kTexDim2D;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    int m_InitFlags = 0;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;

  protected:
    // The named-object part, then the 2D fields; cube maps append their own after this.
    template <class TransferFunction> void TransferTexture2DFields(TransferFunction& transfer);
    void DeleteGfxTexture();
    void FreePixelData();
    // Length bytes plus one pixel of slack, 32-byte aligned; filled with 0xCD when asked.
    bool AllocatePixelData(uint64_t length, bool fill);
    void UpdatePowerOfTwo();
    void UpdateDeviceSize();
    // After a read: the stored sizes must describe the data, or the data is dropped.
    bool ValidateLoadedData(uint32_t length);
    void UploadImageSet(TextureID id, const uint8_t* data, int imageSize, int width, int height, int format,
                        int mipCount, uint32_t uploadFlags);
};

template <class TransferFunction> void Texture2D::TransferTexture2DFields(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    // Recorded difference: a texture without pixels (one made on a native texture handle keeps
    // its sizes but no buffer) writes the length it holds, 0. The sizes would have the writer
    // read that many bytes from no buffer (a crash avoided).
    uint32_t length = m_Data ? uint32_t(GetRawImageDataSize()) : 0;
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", 1);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 0);
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings", 0);
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat", 0);
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 0);
    transfer.TransferRawDataLength("image data", length);
    if constexpr (TransferFunction::IsReading())
    {
        FreePixelData();
        DeleteGfxTexture();
        const bool sound = ValidateLoadedData(length);
        if (sound && length > 0 && AllocatePixelData(length, false))
            transfer.TransferRawDataPayload(length, m_Data);
        else
            transfer.TransferRawDataPayload(length, nullptr);
        UpdateDeviceSize();
        UpdatePowerOfTwo();
    }
    else
        transfer.TransferRawDataPayload(length, m_Data);
}

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    TransferTexture2DFields(transfer);
}

void RegisterClass_Texture2D();

// A texture made by code, as scripts make theirs: allocated under the caller's label with a new
// instance ID, reset to its defaults, then given its awake-from-load hook with the caller's mode.
// Null when this build has no texture class. It lives beside the texture rather than with the
// script bindings so that the GUI and terrain code, which sit below the bindings, can reach it.
Texture2D* CreateTexture2DFromCode(int32_t awakeMode, MemoryLabel label);
