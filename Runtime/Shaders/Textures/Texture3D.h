#pragma once
// A volume texture with an optional mip chain: level i holds max(1, depth >> i) slices of
// max(1, height >> i) rows of max(1, width >> i) pixels. It keeps its pixels after upload and
// reaches the device only where the device takes 3D textures.
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/Texture.h"

uint8_t* AllocateTexture3DBytes(uint64_t size);

class Texture3D : public Texture
{
    VANTU_OBJECT_CLASS(Texture3D, Texture)
  public:
    explicit Texture3D(MemoryLabel label) : Texture(label) {}
    ~Texture3D() override;

    // The main-thread cleanup: the device copy goes, then the texture part's cleanup runs. The
    // destructor runs it too.
    bool ReleaseDeviceResources() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    size_t GetMemoryUsage() const override { return m_DataSize; }

    int GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference& destination, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override { UploadTexture(true); }

    bool InitTexture(int width, int height, int depth, int format, bool hasMipMap);
    void Apply(bool updateMipmaps);
    bool UploadTexture(bool dontUseSubImage);

    int GetDepth() const { return m_Depth; }
    int GetFormat() const { return int(m_Format); }
    uint8_t* GetImageDataPointer() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_TextureUploaded; }
    // Sum of the levels' sizes, in 64 bits.
    static uint64_t ComputeDataSize(int width, int height, int depth, int format, bool hasMipMap);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The data-model fields, in the order of the texture's description.
    int m_Width = 0, m_Height = 0, m_Depth = 0;
    uint32_t m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_TextureUploaded = false;

  private:
    void FreeData();
    void DeleteGfxTexture();
    bool ValidateLoadedData(uint32_t length);
};

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_Depth, "m_Depth", 16);
    transfer.Transfer(m_Format, "m_Format", 16);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings", 0);
    uint32_t length = m_DataSize;
    transfer.TransferRawDataLength("image data", length);
    if constexpr (TransferFunction::IsReading())
    {
        FreeData();
        DeleteGfxTexture();
        if (ValidateLoadedData(length) && length > 0)
        {
            m_Data = AllocateTexture3DBytes(uint64_t(length) + GetBytesFromTextureFormat(int(m_Format)));
            transfer.TransferRawDataPayload(length, m_Data);
        }
        else
            transfer.TransferRawDataPayload(length, nullptr);
        SetTexelSize(m_Width > 0 ? 1.0f / m_Width : 1.0f, m_Height > 0 ? 1.0f / m_Height : 1.0f);
    }
    else
        transfer.TransferRawDataPayload(length, m_Data);
}

void RegisterClass_Texture3D();
