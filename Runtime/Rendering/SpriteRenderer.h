#pragma once
// SpriteRenderer: draws one sprite with a tint colour. It has no mesh of its own: each draw
// copies the sprite's vertices and indices into the device's dynamic buffer with the tint as the
// vertex colour, and the sprite's texture reaches the material through the renderer's property
// block. Consecutive sprites of one material pass merge into one draw (BatchRenderer). Main
// thread only.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/Textures/Sprite.h"

struct BatchInstanceData;

// The tint as it is stored: four floats.
struct SpriteColorTransfer
{
    ColorRGBAf& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r");
        transfer.Transfer(color.g, "g");
        transfer.Transfer(color.b, "b");
        transfer.Transfer(color.a, "a");
    }
};

class SpriteRenderer : public Renderer
{
    VANTU_OBJECT_CLASS(SpriteRenderer, Renderer)
  public:
    static constexpr uint8_t kRendererType = 4;
    explicit SpriteRenderer(MemoryLabel label);
    ~SpriteRenderer() override = default;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    void UpdateSpriteProperties();
    // Index and vertex counts of the sprite; 0 and 0 without one or without indices.
    void GetGeometrySizes(uint32_t& indexCount, uint32_t& vertexCount) const;
    // The sprite's vertices and 16-bit indices; both null when it has no indices.
    void GetGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const;
    ColorRGBA GetDeviceColor() const;

    // The sprite batcher: the entries' sprites in groups of at most 2048 indices, one draw each.
    static void RenderMultiple(const BatchInstanceData* entries, int count, const ChannelAssigns& channels);

    static Vantu::Material* GetDefaultSpriteMaterial();
    static void SetDefaultSpriteMaterial(Vantu::Material* material);
    // The built-in "Sprites-Default.mat", which new renderers take; run once the graphics are up.
    static void LoadDefaultSpriteMaterial();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Sprite, "m_Sprite");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            SpriteColorTransfer color{m_Color};
            transfer.Transfer(color, "m_Color");
            transfer.Align();
        }
    }

  private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1, 1, 1, 1};
};

void RegisterClass_SpriteRenderer();
