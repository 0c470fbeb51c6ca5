/*
 * Keeps a stack of clip rectangles and derives from the top one the event's local mouse, the
 * visible rect and, on repaints, the device matrices. BeginFrame records the absolute mouse and
 * adds a root frame; Push, Pop and SetMatrix lead to Apply, which starts from those recorded
 * values again, so errors do not build up as frames nest. EndFrame or Reset ends the pass. The
 * clip texture and the materials are made on first use and cached in file globals.
 */
#include "Runtime/IMGUI/GUIClipStack.h"

#include <cmath>

#include "Runtime/Camera/CameraRender.h"
#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

namespace
{
// Hidden and never saved.
constexpr uint32_t kGUIHideFlags = 13;
constexpr int kMatrixGUIClip = 13; // "_GUIClipTextureMatrix" among the device's built-in matrices

Rectf g_LastClipRect;
// Instance IDs, not pointers: each use looks the object up again and makes a new one when the
// lookup gives null.
int32_t g_ClipTexture = 0;
int32_t g_Materials[3] = {0, 0, 0};

// matrix * (x, y, 0, 1) divided by w; (0, 0) when w is about zero.
Vector2f Project(const Matrix4x4f& m, float x, float y)
{
    const float px = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3);
    const float py = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3);
    const float w = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0, 0);
    return Vector2f(px / w, py / w);
}

// Halves go up for both signs: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
float Round(float value)
{
    return std::floor(value + 0.5f);
}

// Writes one byte, so it suits only formats with one byte per pixel. At 16x16 the inner 14x14
// texels get 255.
void ClipPixel(Texture2D&, uint8_t* pixel, int x, int y, int width, int height)
{
    const bool border = x == 0 || x == width - 1 || y == 0 || y == height - 1;
    *pixel = border ? 0 : 255;
}

Vantu::Material* GUIMaterial(int slot, const char* shaderName)
{
    if (Object* existing = Object::IDToPointer(g_Materials[slot]))
        return static_cast<Vantu::Material*>(existing);
    Texture2D* clip = InitializeGUIClipTexture();
    Shader* shader = GetBuiltinResource<Shader>(shaderName);
    if (!shader)
        return nullptr;
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, kGUIHideFlags);
    if (!material)
        return nullptr;
    // The shaders declare the clip texture as a property of their own, which would hide the
    // global one.
    const FastPropertyName kClipTexture("_GUIClipTexture");
    if (clip)
        material->SetTexture(kClipTexture.index, clip->GetInstanceID());
    g_Materials[slot] = material->GetInstanceID();
    return material;
}
} // namespace

void GUIClipStack::BeginFrame(InputEvent& event)
{
    m_AbsoluteMousePosition = Vector2f(event.mousePositionX, event.mousePositionY);
    m_AbsoluteLastMousePosition =
        Vector2f(event.mousePositionX - event.deltaX, event.mousePositionY - event.deltaY);
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Frames.clear();
    GUIClipFrame root;
    // Position and offset cancel out, so root coordinates equal absolute ones: Clip turns x = 50
    // into 50 - 10000 + 10000 = 50. Starting at -10000 also leaves room for content at negative
    // coordinates.
    root.physicalRect = Rectf(-10000, -10000, 40000, 40000);
    root.scrollOffset = Vector2f(10000, 10000);
    m_Frames.push_back(root);
    Apply(event, m_Frames.back());
}

void GUIClipStack::EndFrame(InputEvent& event)
{
    // Pop never removes the root, so an empty list means Reset has run or BeginFrame has not. Used
    // and ignored events skip the balance check; the next BeginFrame clears what they leave
    // behind.
    if (m_Frames.size() != 1 && event.type != kInputEventIgnore && event.type != kInputEventUsed)
    {
        if (m_Frames.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                        "balanced)");
            return;
        }
        ErrorString(
            "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_Frames.empty())
        m_Frames.pop_back();
    RestoreAbsoluteMouse(event);
}

void GUIClipStack::RestoreAbsoluteMouse(InputEvent& event) const
{
    event.mousePositionX = m_AbsoluteMousePosition.x;
    event.mousePositionY = m_AbsoluteMousePosition.y;
    // BeginFrame stored the last position as position minus delta, so this gives back the delta
    // the event came with, a scroll amount included.
    event.deltaX = m_AbsoluteMousePosition.x - m_AbsoluteLastMousePosition.x;
    event.deltaY = m_AbsoluteMousePosition.y - m_AbsoluteLastMousePosition.y;
}

void GUIClipStack::Reset(InputEvent& event)
{
    m_Frames.clear();
    RestoreAbsoluteMouse(event);
}

// Takes r in the parent's local coordinates and cuts it to the parent. BeginFrame must have
// supplied the root first.
void GUIClipStack::Push(InputEvent& event, const Rectf& r, Vector2f s, Vector2f o, bool resetOffset)
{
    if (m_Frames.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipFrame parent = m_Frames.back();
    const Rectf& pr = parent.physicalRect;
    float x = parent.scrollOffset.x + r.x + pr.x;
    // What the left edge loses moves into the scroll offset, so the content stays in place. With a
    // parent at 100, no scroll, r.x = -30 and width 80, x is 70: s.x drops by 30, x becomes 100
    // and the width 50. Absolute 100 then maps to local 30.
    if (x < pr.x)
    {
        s.x += x - pr.x;
        x = pr.x;
    }
    float y = parent.scrollOffset.y + r.y + pr.y;
    if (y < pr.y)
    {
        s.y += y - pr.y;
        y = pr.y;
    }
    const float right = std::min(parent.scrollOffset.x + pr.x + r.x + r.width, pr.x + pr.width);
    const float bottom = std::min(parent.scrollOffset.y + pr.y + r.y + r.height, pr.y + pr.height);
    GUIClipFrame frame;
    // Outside the parent, right can be less than x; the max makes that width 0, not negative.
    frame.physicalRect = Rectf(x, y, std::max(right, x) - x, std::max(bottom, y) - y);
    frame.scrollOffset = s;
    // With resetOffset the render origin starts afresh from this frame's own position and scroll;
    // otherwise offsets add up from parent to child.
    if (resetOffset)
        frame.renderOffset = Vector2f(o.x + s.x + x, o.y + s.y + y);
    else
        frame.renderOffset = Vector2f(parent.renderOffset.x + o.x, parent.renderOffset.y + o.y);
    m_Frames.push_back(frame);
    Apply(event, m_Frames.back());
}

void GUIClipStack::Pop(InputEvent& event)
{
    if (m_Frames.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Frames.pop_back();
    Apply(event, m_Frames.back());
}

void GUIClipStack::SetMatrix(InputEvent* event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // Both matrices change together or not at all: a singular matrix leaves the earlier pair in
    // force.
    if (!matrix.Invert(inverse))
    {
        ErrorString(
            "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
            "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (event && !m_Frames.empty())
        Apply(*event, m_Frames.back());
}

// Undoes the GUI matrix first, which brings the point into physicalRect's space. For a frame at
// 100 with scroll offset -30, absolute 120 then gives 120 + 30 - 100 = 50.
Vector2f GUIClipStack::Clip(Vector2f absolute) const
{
    if (m_Frames.empty())
        return Vector2f(0, 0);
    const GUIClipFrame& top = m_Frames.back();
    const Vector2f p = Project(m_InverseMatrix, absolute.x, absolute.y);
    return Vector2f(p.x - top.scrollOffset.x - top.physicalRect.x,
                    p.y - top.scrollOffset.y - top.physicalRect.y);
}

Vector2f GUIClipStack::Unclip(Vector2f local) const
{
    if (m_Frames.empty())
        return Vector2f(0, 0);
    const GUIClipFrame& top = m_Frames.back();
    const Vector2f p = Project(m_Matrix, local.x, local.y);
    return Vector2f(p.x + top.scrollOffset.x + top.physicalRect.x,
                    p.y + top.scrollOffset.y + top.physicalRect.y);
}

void GUIClipStack::Apply(InputEvent& event, const GUIClipFrame& frame)
{
    if (!m_Frames.empty())
    {
        const Vector2f mouse = Clip(m_AbsoluteMousePosition);
        event.mousePositionX = mouse.x;
        event.mousePositionY = mouse.y;
        const Vector2f inverse =
            Project(m_InverseMatrix, m_AbsoluteMousePosition.x, m_AbsoluteMousePosition.y);
        // The point is tested before the scroll is taken off, because physicalRect lies in that
        // space. The far edges are excluded, so an empty frame never contains the mouse.
        const Rectf& r = m_Frames.back().physicalRect;
        const bool inside =
            inverse.x >= r.x && inverse.y >= r.y && inverse.x < r.x + r.width && inverse.y < r.y + r.height;
        m_MouseInsideClip = inside ? -1 : 0;
        if (event.type != 6 // a scroll wheel's delta carries the scroll amount
        )
        {
            const Vector2f last = Clip(m_AbsoluteLastMousePosition);
            event.deltaX = mouse.x - last.x;
            event.deltaY = mouse.y - last.y;
        }
    }
    // The visible area in local coordinates: an offset of -30 and a width of 50 give 30 to 80.
    m_VisibleRect = Rectf(-frame.scrollOffset.x, -frame.scrollOffset.y, frame.physicalRect.width,
                          frame.physicalRect.height);
    if (event.type != kInputEventRepaint)
        return;
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    const Rectf& pr = frame.physicalRect;
    const float ix = Round(pr.x - frame.renderOffset.x), iy = Round(pr.y - frame.renderOffset.y);
    const float W = Round(std::max(0.0f, pr.width)), H = Round(std::max(0.0f, pr.height));
    const Vector2f p = Project(m_Matrix, ix, iy);
    float tw = 0, th = 0;
    if (RenderTexture* target = device->GetActiveRenderTexture())
    {
        tw = float(target->GetWidth());
        th = float(target->GetHeight());
    }
    else
    {
        tw = float(GetScreenManagerInterface().GetWidth());
        th = float(GetScreenManagerInterface().GetHeight());
    }
    // A target of no size (no screen yet) would make kx and ky infinite and the projection NaN:
    // the device is left as it was instead.
    if (tw <= 0 || th <= 0)
        return;
    // The viewport spans the whole target but the projection only the frame's size, so kx and ky
    // scale drawing back to one target pixel per local unit. With the identity matrix, no offsets,
    // a frame at 100 of width 200 and a target 800 wide, kx is 0.25: local 10 becomes 2.5 + 25 =
    // 27.5, and 27.5 / 200 of 800 is 110.
    const float kx = W / tw, ky = H / th;
    Matrix4x4f translate, scale, m;
    translate.SetTranslate(Vector3f(kx * p.x, ky * p.y, 0));
    scale.SetScale(Vector3f(kx, ky, 1));
    MultiplyMatrices4x4(&translate, &scale, &m);
    device->SetViewport(int(std::lround(0.0f)), int(std::lround(0.0f)), int(tw + 0.5f), int(th + 0.5f));
    const Vector2f q = Project(m_Matrix, -frame.scrollOffset.x, -frame.scrollOffset.y);
    Matrix4x4f ortho, orthoM, projection;
    // The larger y is passed as the bottom, so y grows downwards as in GUI space.
    ortho.SetOrtho(kx * q.x, kx * q.x + Round(pr.width), ky * q.y + Round(pr.height), ky * q.y, -1, 100);
    MultiplyMatrices4x4(&ortho, &m, &orthoM);
    MultiplyMatrices4x4(&orthoM, &m_Matrix, &projection);
    ApplyHalfPixelOffset(false, projection);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f());
    SetGUIClipRect(m_VisibleRect);
}

Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& rect)
{
    // 0.0625 is 1/16, the clip texture's border texel, and 0.875 is the 14 texels between the
    // borders. For x = 20 and width 100, sx is 0.00875 and the offset -0.1125: 20 maps to 0.0625
    // and 120 to 0.9375. Points just outside land on the transparent border.
    const float sx = rect.width > 0 ? 0.875f / rect.width : INFINITY;
    const float sy = rect.height > 0 ? 0.875f / rect.height : INFINITY;
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    m.Get(2, 2) = 0;
    m.Get(0, 3) = 0.0625f - sx * rect.x;
    m.Get(1, 3) = 0.0625f - sy * rect.y;
    m.Get(2, 3) = 1;
    return m;
}

void SetGUIClipRect(const Rectf& rect)
{
    g_LastClipRect = rect;
    if (GfxDevice* device = GetGfxDevice())
        device->GetBuiltinParamValues().SetMatrixParam(kMatrixGUIClip, MakeGUIClipTextureMatrix(rect));
}

const Rectf& GetLastGUIClipRect()
{
    return g_LastClipRect;
}

Texture2D* CreateTextureFromFunction(int width, int height, int format, TexturePixelFunction function,
                                     bool withMipmaps)
{
    Texture2D* texture = CreateTexture2DFromCode(kAwakeAfterAddOrCopy, kMemTexture);
    if (!texture)
        return nullptr;
    texture->SetHideFlags(kGUIHideFlags);
    if (!texture->InitTexture(width, height, format, withMipmaps ? kTextureInitMipmap : 0, 1, 0))
        return texture;
    // Pixels are addressed one by one, so the format needs whole bytes per pixel. In a 16-wide
    // Alpha8 texture, (3, 2) is byte 35.
    const int bytes = GetBytesFromTextureFormat(format);
    uint8_t* data = texture->GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            function(*texture, data + (size_t(y) * width + x) * bytes, x, y, width, height);
    if (withMipmaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

Texture2D* InitializeGUIClipTexture()
{
    if (Object* existing = Object::IDToPointer(g_ClipTexture))
        return static_cast<Texture2D*>(existing);
    Texture2D* texture = CreateTextureFromFunction(16, 16, kTexFormatAlpha8, &ClipPixel, false);
    if (!texture)
        return nullptr;
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->ApplySettings();
    g_ClipTexture = texture->GetInstanceID();
    if (Prismel::PropertySheet* sheet = Prismel::GetGlobalProperties())
    {
        const FastPropertyName name("_GUIClipTexture");
        if (Prismel::TexEnv* entry = sheet->SetTexture(name.index, texture))
        {
            // Sampled through the built-in GUI clip matrix, not a property of its own.
            entry->m_MatrixProperty = -1;
            entry->SetScale(1, 1);
            entry->SetOffset(0, 0);
        }
    }
    return texture;
}

Vantu::Material* GetGUIBlendMaterial()
{
    return GUIMaterial(0, "Internal-GUITextureClip.shader");
}

Vantu::Material* GetGUIBlitMaterial()
{
    return GUIMaterial(1, "Internal-GUITextureBlit.shader");
}

Vantu::Material* GetGUITextMaterial()
{
    return GUIMaterial(2, "Internal-GUITextureClipText.shader");
}

void ResetGUIMaterials()
{
    for (int32_t& id : g_Materials)
        id = 0;
    // Cleared together with the materials, which were given this texture's ID when made. The
    // objects themselves are not destroyed here.
    g_ClipTexture = 0;
}
