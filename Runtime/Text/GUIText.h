#pragma once
// A line (or lines) of text drawn in screen space by the GUI layer. The game object's world
// position, read as viewport coordinates (0 to 1 across the camera), places the text; the
// glyphs come from the text generation cache and draw with the font's material. Pixel-correct
// text is placed and sized in whole screen pixels, other text scales with the viewport.
// Built into the text library (it lays out through the text cache). Main thread.
#include <cstdint>
#include <string>

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Text/Font.h"

namespace Vantu
{
class Material;
}
class TextMeshGenerator;

class GUIText : public GUIElement
{
    VANTU_OBJECT_CLASS(GUIText, GUIElement)
  public:
    explicit GUIText(MemoryLabel label) : GUIElement(label) {}
    void Reset() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font and material the text draws with: its own, else the font's material, else the
    // built-in default font's. False (both null) when not even the default resolves.
    bool GetFontAndMaterial(Font*& font, Vantu::Material*& material);

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetTabSize(float size) { m_TabSize = size; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    void SetRichText(bool rich) { m_RichText = rich; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    void SetColor(ColorRGBA color) { m_Color = color; }
    void SetFont(PPtr<Font> font) { m_Font = font; }
    void SetMaterial(PPtr<Vantu::Material> material) { m_Material = material; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    // The laid-out text and its raw offset with the alignment applied; null for nothing to draw.
    TextMeshGenerator* GetGenerator(Font& font, Vector2f& offset);

    std::string m_Text;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    bool m_PixelCorrect = true;
    bool m_RichText = true;
    Vector2f m_PixelOffset{0, 0};
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA m_Color{255, 255, 255, 255};
    PPtr<Font> m_Font;
    PPtr<Vantu::Material> m_Material;
};

template <class TransferFunction> void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_Material, "m_Material");
        return;
    }
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

void RegisterClass_GUIText();
