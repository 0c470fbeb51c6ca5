#pragma once
// One output of a procedural material: a 2D texture whose pixels come from the procedural
// kit's generation, from baked pixels stored with it, or, until either exists, from a
// one-pixel placeholder. It remembers which package output it shows, how its alpha is
// composed, its generation format and what is on the device. Uploads run on the main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/ProceduralMaterialInterface.h"
#include "Runtime/Shaders/Textures/Texture.h"

class ProceduralMaterial;

// Persistent class ID of procedural textures. The game's class list leaves the procedural
// classes out (its content holds none), so they are declared outside it.
constexpr int32_t ClassID_ProceduralTexture = 186;

// The layout of baked pixels.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 60;

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(width);
        TRANSFER(height);
        TRANSFER(mipLevels);
        TRANSFER(textureFormat);
    }
};

enum ProceduralUploadState
{
    kProceduralNothingUploaded = 0,
    kProceduralPlaceholderUploaded = 1,
    kProceduralBakedUploaded = 3,
    kProceduralGeneratedUploaded = 4,
};

class ProceduralTexture : public Texture
{
  public:
    typedef Texture Super;
    static constexpr int32_t kClassID = ClassID_ProceduralTexture;
    static const char* GetClassStringStatic() { return "ProceduralTexture"; }
    int32_t GetClassID() const override { return kClassID; }
    // State flags.
    static constexpr uint32_t kOnDevice = 0x2;
    static constexpr uint32_t kApplyToMaterial = 0x4;
    // "no format" in the uploaded and baked layouts.
    static constexpr int kNoFormat = 60;

    explicit ProceduralTexture(MemoryLabel label) : Texture(label) {}
    ~ProceduralTexture() override;
    // The object query (QueryClassFlag) is not overridden: the object model fixes its answer,
    // true, for every texture class, this one included.
    // Recorded difference: the main-thread cleanup is overridden here too. Texture's own returns
    // the ID and would leave the generated device texture behind it; this one deletes it first.
    bool ReleaseDeviceResources() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void AwakeAfterThreadedLoad() override { ResolveFormat(); }

    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference&, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_UploadedWidth; }
    int GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int CountMipmaps() const override { return m_UploadedMipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    static ProceduralTexture* NewProceduralTexture(int32_t awakeMode, MemoryLabel label);
    static ProceduralTexture* Clone(ProceduralTexture& source, ProceduralMaterial& material);

    void UploadGenerated(const GeneratedImage& result);
    void UploadBaked();
    void UploadPlaceholder();
    void ApplyToMaterial();
    void SetMaterialIfUnset(ProceduralMaterial& material);
    void SetCurrentOutputIdentifier(uint32_t identifier);
    void ResetUploadSize();

    // The owner, resolved and cached; null when the reference does not resolve to one.
    ProceduralMaterial* GetMaterial();
    PPtr<ProceduralMaterial> GetMaterialReference() const { return m_SubstanceMaterial; }
    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint32_t GetPackageOutputIdentifier() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    uint32_t GetCurrentOutputIdentifier() const { return uint32_t(m_SubstanceTextureUID); }
    uint32_t GetSelectionIdentifier() const { return m_SelectionIdentifier; }
    void SetSelectionIdentifier(uint32_t identifier) { m_SelectionIdentifier = identifier; }
    int32_t GetType() const { return Type; }
    void SetType(int32_t type) { Type = type; }
    int32_t GetAlphaSource() const { return AlphaSource; }
    void SetAlphaSource(int32_t source) { AlphaSource = source; }
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    bool GetAlphaSourceIsGrayscale() const { return AlphaSourceIsGrayscale; }
    int32_t GetMipmaps() const { return m_Mipmaps; }
    int32_t GetFormat() const { return Format; }
    // 0..3; any other value becomes 0.
    void SetFormat(int32_t format);
    int32_t GetUploadFormat() const { return m_UploadFormat; }
    uint32_t GetStateFlags() const { return m_StateFlags; }
    int32_t GetUploadState() const { return m_UploadState; }
    int GetUploadedFormat() const { return m_UploadedFormat; }
    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The data-model fields, in the order of the texture's description. Type, AlphaSource,
    // AlphaSourceIsGrayscale and Format have no m_ prefix, like their serialized names.
    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    uint64_t m_SubstanceTextureUID = 0;
    uint32_t m_SelectionIdentifier = 0;
    int32_t Type = 0;
    int32_t AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool AlphaSourceIsGrayscale = true;
    int32_t m_Mipmaps = 0;
    uint32_t m_StateFlags = 0;
    int32_t m_UploadState = kProceduralNothingUploaded;
    int32_t Format = 0;
    int32_t m_UploadFormat = 33;
    int m_UploadedWidth = 0, m_UploadedHeight = 0, m_UploadedMipCount = 0, m_UploadedFormat = kNoFormat;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_SourceTextureID = 0;

  private:
    void ResolveFormat();
    void DeleteDeviceTexture();
    void Upload(const uint8_t* data, int size, int width, int height, int format, int mipCount,
                int skipLevels, int colorSpace, bool newStorage);
};

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    // The texture part adds nothing of its own before this class's fields.
    Super::Transfer(transfer);
    TRANSFER(m_SubstanceMaterial);
    if (transfer.IsRemapPPtrTransfer())
        return;
    TRANSFER(m_SubstanceTextureUID);
    transfer.Transfer(Type, "Type");
    transfer.Transfer(AlphaSource, "AlphaSource");
    TRANSFER(m_AlphaSourceUID);
    transfer.Transfer(AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Align();
    TRANSFER(m_Mipmaps);
    transfer.Transfer(Format, "Format");
    TRANSFER(m_TextureSettings);
    TRANSFER(m_BakedData);
    transfer.Align();
    TRANSFER(m_BakedParameters);
    TRANSFER(m_LightmapFormat);
    TRANSFER(m_ColorSpace);
    if constexpr (TransferFunction::IsReading())
    {
        SetFormat(Format);
        m_Material = nullptr;
    }
}

void RegisterClass_ProceduralTexture();
