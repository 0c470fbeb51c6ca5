#pragma once
// A cube map: a 2D texture whose buffer holds six square power-of-two faces (+X, -X, +Y, -Y,
// +Z, -Z), each with its own mip chain, uploaded in one device call without scaled copies.
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

class Cubemap : public Texture2D
{
    VANTU_OBJECT_CLASS(Cubemap, Texture2D)
  public:
    explicit Cubemap(MemoryLabel label);
    ~Cubemap() override = default;

    int GetDimension() const override { return kTexDimCUBE; }
    void UploadTexture(bool dontUseSubImage) override;
    // The image count given is ignored: a cube map has six faces.
    bool InitTexture(int width, int height, int format, int flags = kTextureInitMipmap, int imageCount = 6,
                     intptr_t nativeTexture = 0) override;
    void RebuildMipMap() override;

    dynamic_array<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferTexture2DFields(transfer);
        TransferVector(transfer, m_SourceTextures, "m_SourceTextures", 0);
        transfer.Align();
    }

    // The source image of each face; six null references at first.
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};

void RegisterClass_Cubemap();
