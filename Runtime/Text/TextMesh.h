#pragma once
// The text mesh component: shows a text as a mesh in the scene. Its text is laid out through
// the text generation cache, copied into a mesh of its own scaled by the character size and
// the font's pixel scale and placed by its anchor and alignment, and handed to the mesh
// renderer of its game object, which draws it with the font's material.
#include <string>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Text/Font.h"

class Mesh;

class TextMesh : public Vantu::Component
{
    VANTU_OBJECT_CLASS(TextMesh, Vantu::Component)
  public:
    explicit TextMesh(MemoryLabel label);
    ~TextMesh() override;
    void Reset() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    Font* GetFont() const;
    Mesh* GetMesh();
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_Text; }
    void ApplyToMesh();
    void SetupMeshRenderer();

    void SetFont(PPtr<Font> font) { m_Font = font; }
    void SetOffsetZ(float z) { m_OffsetZ = z; }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    void SetCharacterSize(float size) { m_CharacterSize = size; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetTabSize(float size) { m_TabSize = size; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    void SetColor(ColorRGBA color) { m_Color = color; }
    void SetRichText(bool rich) { m_RichText = rich; }
    // How often the mesh was regenerated (for the cache's callers and their tests).
    int GetGenerationCount() const { return m_Generations; }

  private:
    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1;
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA m_Color{255, 255, 255, 255};
    bool m_RichText = true;
    Mesh* m_Mesh = nullptr;
    int m_Generations = 0;
};

template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Font, "m_Font");
        return;
    }
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

void RegisterClass_TextMesh();
