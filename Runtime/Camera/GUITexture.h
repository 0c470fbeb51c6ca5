#pragma once
// Draws a texture into a screen rectangle: one quad, or a nine-slice grid whose border strips
// keep their size in texels. The primitive of Graphics.DrawTexture and of the immediate-mode
// GUI. Vertices go straight into the device's dynamic buffer (no allocation per call) and are
// drawn with every pass of the given material, by default the built-in GUI texture material.
// Main thread.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class Texture;
class Shader;
namespace Vantu
{
class Material;
}

// Rectangles are (x, y, width, height); the source rectangle is in texture coordinates (0 to 1)
// and the borders are in texels. A null material draws with the default GUI texture material.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int left, int right,
                    int top, int bottom, ColorRGBA color, Vantu::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA color, Vantu::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                    ColorRGBA color, Vantu::Material* material);

// The material made once from the built-in "Internal-GUITexture.shader"; null without it.
Vantu::Material* GetGUITextureMaterial();
// Forgets the default material (tests that replace the built-in resources).
void ResetGUITextureMaterial();

// One vertex of the GUI texture quads: position (z = 0), the caller's colour unchanged, uv.
struct GUITextureVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
// The vertices and indices of one call (4 and 6 without borders, 16 and 54 with); answers the
// vertex count and sets indexCount.
int BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, int left, int right, int top,
                            int bottom, int textureWidth, int textureHeight, uint32_t color,
                            GUITextureVertex vertices[16], uint16_t indices[54], int& indexCount);
