#pragma once
// The clip frames of GUI code: each group or scroll view pushes a rectangle that positions and
// clips what is inside it. The stack converts the current event's mouse position and delta
// into the top frame's local coordinates, tells the event filters whether the mouse is inside
// the visible area, and on a repaint loads the matching viewport, projection and clip-texture
// matrix into the graphics device. Pixels are clipped by the GUI shaders through a small clip
// texture, not by scissoring. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Shaders/Textures/Rectf.h"

struct InputEvent;
class Texture2D;
namespace Vantu
{
class Material;
}

struct GUIClipFrame
{
    Rectf physicalRect;    // absolute GUI space, clipped to the parent
    Vector2f scrollOffset; // as pushed, corrected by what the left and top edges lost
    Vector2f renderOffset; // the origin used when rendering
};

class GUIClipStack
{
  public:
    void BeginFrame(InputEvent& event);
    void EndFrame(InputEvent& event);
    // After GUI code threw: removes all frames and gives the event back its absolute mouse
    // position and delta, which the frames it left behind had made local.
    void Reset(InputEvent& event);
    void Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, Vector2f renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    void SetMatrix(InputEvent* event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }
    Vector2f Clip(Vector2f absolute) const;
    Vector2f Unclip(Vector2f local) const;
    // Recomputes the event's local mouse, the visible rect and, on a repaint, the device setup.
    void Apply(InputEvent& event, const GUIClipFrame& frame);

    const std::vector<GUIClipFrame>& GetFrames() const { return m_Frames; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInsideClip() const { return m_MouseInsideClip != 0; }
    Vector2f GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }

  private:
    void RestoreAbsoluteMouse(InputEvent& event) const;

    std::vector<GUIClipFrame> m_Frames;
    Matrix4x4f m_Matrix, m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition, m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    int32_t m_MouseInsideClip = 0; // 0 or -1
};

// The rect in local coordinates that the clip shaders keep, through the device's built-in GUI
// clip matrix ("_GUIClipTextureMatrix").
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetLastGUIClipRect();
// The matrix SetGUIClipRect stores: a point inside the rect maps to 0.0625..0.9375.
Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& rect);

// The 16x16 Alpha8 clip texture, transparent on its one-texel border; made once and set as the
// global shader texture "_GUIClipTexture".
Texture2D* InitializeGUIClipTexture();
// Made once from the built-in shaders "Internal-GUITextureClip.shader",
// "Internal-GUITextureBlit.shader" and "Internal-GUITextureClipText.shader"; null without them.
Vantu::Material* GetGUIBlendMaterial();
Vantu::Material* GetGUIBlitMaterial();
Vantu::Material* GetGUITextMaterial();
// Forgets the materials and the clip texture (tests that replace the built-in resources).
void ResetGUIMaterials();

// A hidden texture (hide flags 13) filled pixel by pixel, row by row, then uploaded.
typedef void (*TexturePixelFunction)(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height);
Texture2D* CreateTextureFromFunction(int width, int height, int format, TexturePixelFunction function,
                                     bool withMipmaps);
