// GUI text: the font and material it draws with, its placement in screen pixels or viewport
// units, and its screen rectangle for the GUI layer's hit test.
#include "Runtime/Text/GUIText.h"

#include <cmath>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
// The viewport units of text that is not pixel correct: a font pixel is a twentieth of the
// screen at scale 1 and pixel scale 1.
constexpr float kViewportTextScale = 0.05f;

// Text without a game object or a transform sits at the origin, which read as viewport coordinates
// is the (0, 0) corner, so callers need no null check.
Vector3f WorldPosition(GUIText& text)
{
    Vantu::GameObject* go = text.GetGameObject();
    Transform* transform = go ? go->GetTransform() : nullptr;
    return transform ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Vector3f LossyScale(GUIText& text)
{
    Vantu::GameObject* go = text.GetGameObject();
    Transform* transform = go ? go->GetTransform() : nullptr;
    return transform ? transform->GetLossyScale() : Vector3f(1, 1, 1);
}
} // namespace

// Only placement and layout fields go back to their defaults here. The body leaves the text, font,
// material, colour, font size, style and rich-text flag as they were.
void GUIText::Reset()
{
    Super::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1;
    m_TabSize = 4;
    m_PixelOffset = Vector2f(0, 0);
}

bool GUIText::GetFontAndMaterial(Font*& font, Vantu::Material*& material)
{
    font = m_Font;
    material = m_Material;
    if (!material && font)
        material = font->GetMaterial();
    if (font && material)
        return true;
    // Reached when either half is still missing. A text that has its own font but no usable
    // material keeps that font and borrows only the default's material.
    Font* fallback = GetBuiltinFont();
    if (!fallback)
    {
        ReportLogMessage("Couldn't load default font!", 0, "Runtime/Camera/GUIText", __LINE__, LogModeLog,
                         GetInstanceID(), 0);
        font = nullptr;
        material = nullptr;
        return false;
    }
    // The default must supply both halves even if only the font is missing: without a default
    // material the call fails, and a material set on the text is dropped too.
    Vantu::Material* fallbackMaterial = fallback->GetMaterial();
    if (!fallbackMaterial)
    {
        ReportLogMessage("Couldn't load default font material!", 0, "Runtime/Camera/GUIText", __LINE__,
                         LogModeLog, GetInstanceID(), 0);
        font = nullptr;
        material = nullptr;
        return false;
    }
    if (!font)
        font = fallback;
    if (!material)
        material = fallbackMaterial;
    return true;
}

TextMeshGenerator* GUIText::GetGenerator(Font& font, Vector2f& offset)
{
    TextMeshGenerator* generator =
        TextMeshGenerator::Get(UTF16String(m_Text), &font, m_Anchor, m_Alignment, 0, m_TabSize, m_LineSpacing,
                               m_RichText, m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
    if (!generator)
        return nullptr;
    const Rectf& rect = generator->GetTextRect();
    const float w = rect.width, h = rect.height;
    offset = generator->GetRawTextOffset(Rectf(0, 0, -w, 2 * h));
    // Centred text shifts right by half its width and right-aligned text by all of it. A width of
    // 101 gives floor(50.5 + 0.5) = 51 when pixel correct, to stay on whole pixels, and 50.5
    // otherwise.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? std::floor(w / 2 + 0.5f) : w / 2;
    else if (m_Alignment == 2)
        offset.x += w;
    return generator;
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return;
    Font* font = nullptr;
    Vantu::Material* material = nullptr;
    GfxDevice* device = GetGfxDevice();
    if (!GetFontAndMaterial(font, material) || !device)
        return;
    Vector2f offset;
    TextMeshGenerator* generator = GetGenerator(*font, offset);
    if (!generator || !generator->GetMesh() || generator->GetMesh()->GetIndexCount() == 0)
        return;

    DeviceMatricesState saved(*device);
    const Vector3f p = WorldPosition(*this);
    Matrix4x4f matrix;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), *device, true, false);
        // The viewport position becomes pixels before rounding, so the sum of position and pixel
        // offset lands on a whole pixel: a camera 801 wide with x 0.5 and no offset gives
        // floor(400.5 + 0.5) = 401.
        matrix.SetTranslate(Vector3f(std::floor(m_PixelOffset.x + cameraRect.width * p.x + 0.5f),
                                     std::floor(m_PixelOffset.y + cameraRect.height * p.y + 0.5f), 0));
        // The layout's y grows downward and the screen's grows upward, hence the flip. It comes
        // before the offset, whose y is therefore negated to end up added, as in GetScreenRect.
        matrix.Scale(Vector3f(1, -1, 1));
        matrix.Translate(Vector3f(offset.x, -offset.y, 0));
    }
    else
    {
        Matrix4x4f projection;
        projection.SetOrtho(0, 1, 0, 1, -1, 100);
        device->SetProjectionMatrix(projection);
        const Vector3f s = LossyScale(*this);
        const float k = font->GetPixelScale();
        // The minus sign in sy does the flip here. With scale and pixel scale 1, twenty font
        // pixels span 20 * 0.05 = 1, the full viewport; an offset.y of 2 raises the text by 0.1.
        const float sx = s.x * k * kViewportTextScale, sy = s.y * k * -kViewportTextScale;
        matrix.SetTranslate(Vector3f(p.x + sx * offset.x, p.y - sy * offset.y, 0));
        matrix.Scale(Vector3f(sx, sy, 1));
    }
    // Whatever the camera drew last left its world matrix: the text's placement is all in the
    // view matrix.
    device->SetWorldMatrix(Matrix4x4f());
    device->SetViewMatrix(matrix);
    material->UpdateHashes();
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            generator->RenderRaw(*channels);
}

Rectf GUIText::GetScreenRect(const Rectf& cameraRect)
{
    Font* font = nullptr;
    Vantu::Material* material = nullptr;
    // Nothing to hit gives an empty rectangle. The empty-text test comes first, so such a text
    // never triggers the default font lookup or its log messages.
    if (m_Text.empty() || !GetFontAndMaterial(font, material))
        return Rectf(0, 0, 0, 0);
    Vector2f offset;
    TextMeshGenerator* generator = GetGenerator(*font, offset);
    if (!generator)
        return Rectf(0, 0, 0, 0);
    CameraManager* manager = GetCameraManagerPtr();
    const Rectf window = manager ? manager->GetWindowRect() : cameraRect;
    const float W = window.width, H = window.height;
    const Rectf& textRect = generator->GetTextRect();
    const float w = textRect.width, h = textRect.height;
    const Vector3f p = WorldPosition(*this);
    float x, y, b, width;
    if (m_PixelCorrect)
    {
        x = offset.x + std::floor(W * p.x + m_PixelOffset.x + 0.5f);
        y = offset.y + std::floor(m_PixelOffset.y + H * p.y + 0.5f);
        // Text hangs down from its top edge, so its extent in y is negative until the return line
        // normalises it.
        b = -h;
        width = w;
    }
    else
    {
        const Vector3f s = LossyScale(*this);
        const float k = font->GetPixelScale();
        const float sx = s.x * k * kViewportTextScale, sy = s.y * k * -kViewportTextScale;
        x = W * (offset.x * sx + p.x);
        y = (p.y - offset.y * sy) * H;
        b = h * sy * H;
        width = w * sx * W;
    }
    // With y 300 and b -40 the rectangle starts at 260 and is 40 high. A negative y scale makes b
    // positive in the viewport branch, and then y is already the lower edge.
    return Rectf(x, b < 0 ? y + b : y, width, std::fabs(b));
}

namespace
{
void RegisterGUITextClass()
{
    RegisterObjectClass<GUIText>();
    RegisterObjectTransfers<GUIText>();
}
} // namespace

void RegisterClass_GUIText()
{
    RegisterClassCallbacks(ClassID_GUIText, &RegisterGUITextClass, nullptr, nullptr, nullptr);
}
