// GUI texture drawing: whole-pixel rectangles, the nine-slice grid and the texel size the GUI
// shaders read for textures the device had to resize.
#include "Runtime/Camera/GUITexture.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"

namespace
{
// Instance IDs, so that a material destroyed by a scene clean-up is made again, never dangling.
int32_t g_DefaultMaterial = 0;
int32_t g_DefaultShader = 0;

// Looked up at each use: property IDs are never handed out twice, so an ID kept from before the
// shader system last shut down would name no property.
FastPropertyName MainTexProperty()
{
    return FastPropertyName("_MainTex");
}

// Position, colour, first texture coordinate.
constexpr uint32_t kGUITextureChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// Halves go up for negative values as well: 2.5 gives 3 and -2.5 gives -2. Edges therefore round
// the same way on both sides of zero.
float RoundEdge(float value)
{
    return std::floor(value + 0.5f);
}

// The texture in "_MainTex" with the texel size the shader should see: a texture the device had
// to store at another size than its data keeps the texel size of its data.
void SetGUITexture(Vantu::Material& material, Texture& texture)
{
    Prismel::PropertySheet* sheet = material.GetProperties();
    if (!sheet)
        return;
    const int32_t id = MainTexProperty().index;
    sheet->SetTexture(id, &texture);
    // Fetched after SetTexture, so that it is the entry for the texture just set. Without a place
    // for the texel size the texture stays set and the rest is skipped.
    const Prismel::PropertySheet::TextureEntry* entry = sheet->GetTextureEntry(id);
    if (!entry || !entry->texEnv || !entry->texelSizeValue)
        return;
    float tx = texture.GetTexelSizeX(), ty = texture.GetTexelSizeY();
    const int dataW = texture.GetDataWidth(), dataH = texture.GetDataHeight();
    // Only a 2D texture with a side that is not a power of two, and that cannot be stored as it
    // is, takes this path. A 256 by 256 texture keeps its own texel size.
    if (texture.GetDimension() == kTexDim2D && !(IsPowerOfTwo(dataW) && IsPowerOfTwo(dataH)) &&
        !texture.SupportsNonPowerOfTwo())
    {
        // For a mipmapped texture the master texture limit halves both sizes once per level. A
        // texture without mipmaps ignores the limit.
        const int shift = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
        const int deviceW = texture.GetGLWidth() >> shift, deviceH = texture.GetGLHeight() >> shift;
        // The factor is data size over device size: 100 texels stored as 128 give 0.78125. A
        // device size shifted down to 0 gives 1 instead of a division by zero.
        tx *= deviceW < 1 ? 1.0f : float(dataW >> shift) / float(deviceW);
        ty *= deviceH < 1 ? 1.0f : float(dataH >> shift) / float(deviceH);
        entry->texEnv->SetDeviceTexture(texture.GetTextureID());
    }
    entry->texelSizeValue[0] = tx;
    entry->texelSizeValue[1] = ty;
    entry->texelSizeValue[2] = 0;
    entry->texelSizeValue[3] = 0;
}
} // namespace

// An ID of 0 means that no material was made yet. After a failure the ID stays 0, so the next call
// tries again.
Vantu::Material* GetGUITextureMaterial()
{
    if (Object* existing = g_DefaultMaterial ? Object::IDToPointer(g_DefaultMaterial) : nullptr)
        return static_cast<Vantu::Material*>(existing);
    Shader* shader = GetBuiltinResource<Shader>("Internal-GUITexture.shader");
    if (!shader)
        return nullptr;
    Vantu::Material* material = Vantu::Material::CreateMaterial(*shader, 13);
    g_DefaultMaterial = material ? material->GetInstanceID() : 0;
    g_DefaultShader = shader->GetInstanceID();
    return material;
}

// Clears the IDs only; the material object itself is not destroyed here.
void ResetGUITextureMaterial()
{
    g_DefaultMaterial = 0;
    g_DefaultShader = 0;
}

int BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, int left, int right, int top,
                            int bottom, int textureWidth, int textureHeight, uint32_t color,
                            GUITextureVertex vertices[16], uint16_t indices[54], int& indexCount)
{
    // The edges are rounded, not the size. An x of 10.4 with width 5.2 gives edges 10 and 16, and
    // a neighbour starting at 15.6 also begins at 16, so there is neither gap nor overlap.
    const float x0 = RoundEdge(screenRect.x), x1 = RoundEdge(screenRect.x + screenRect.width);
    const float y0 = RoundEdge(screenRect.y), y1 = RoundEdge(screenRect.y + screenRect.height);
    const float u0 = sourceRect.x, u1 = sourceRect.x + sourceRect.width;
    const float v0 = sourceRect.y, v1 = sourceRect.y + sourceRect.height;
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        // The larger y takes the lower v: texture v runs against screen y.
        vertices[0] = {x0, y1, 0, color, u0, v0};
        vertices[1] = {x1, y1, 0, color, u1, v0};
        vertices[2] = {x0, y0, 0, color, u0, v1};
        vertices[3] = {x1, y0, 0, color, u1, v1};
        // Both triangles share the edge from vertex 1 to vertex 2 and wind the same way.
        static const uint16_t kQuad[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(indices, kQuad, sizeof(kQuad));
        indexCount = 6;
        return 4;
    }
    // A texture without data size cannot be sliced: its borders take no texture space.
    const float w = textureWidth > 0 ? float(textureWidth) : 1.0f;
    const float h = textureHeight > 0 ? float(textureHeight) : 1.0f;
    // Borders keep their texel size on screen and only the middle stretches. With x0 100, x1 300,
    // left 10, right 20 and a whole texture 64 wide, the columns lie at 100, 110, 280, 300 with u
    // at 0, 0.15625, 0.6875, 1.
    const float xs[4] = {x0, x0 + float(left), x1 - float(right), x1};
    const float us[4] = {u0, u0 + float(left) / w, u1 - float(right) / w, u1};
    // Rows start at y1, the edge that takes v0, so the bottom border is the first strip and the
    // top border the last.
    const float ys[4] = {y1, y1 - float(bottom), y0 + float(top), y0};
    const float vs[4] = {v0, v0 + float(bottom) / h, v1 - float(top) / h, v1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[4 * row + column] = {xs[column], ys[row], 0, color, us[column], vs[row]};
    indexCount = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // The first corner of the cell; the next row begins 4 vertices later. The middle cell
            // has a = 5 and gives 5, 9, 6 and 6, 9, 10, the winding of the plain quad. Nine cells
            // of 6 fill all 54 indices, and a cell beside a zero border is still written, with no
            // area.
            const uint16_t a = uint16_t(4 * row + column);
            const uint16_t cell[6] = {a, uint16_t(a + 4), uint16_t(a + 1),
                                      uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 5)};
            std::memcpy(indices + indexCount, cell, sizeof(cell));
            indexCount += 6;
        }
    return 16;
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int left, int right,
                    int top, int bottom, ColorRGBA color, Vantu::Material* material)
{
    Vantu::Material* fallback = GetGUITextureMaterial();
    if (!texture)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    GfxDevice* device = GetGfxDevice();
    if (!material)
        material = fallback;
    if (!device || !material)
        return;

    // Sized for the sliced layout, the larger of the two. The geometry is built once and copied
    // again for each pass.
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    int indexCount = 0;
    const int vertexCount =
        BuildGUITextureGeometry(screenRect, sourceRect, left, right, top, bottom, texture->GetDataWidth(),
                                texture->GetDataHeight(), color.GetUInt32(), vertices, indices, indexCount);

    // Writes into the material's own properties, so a material given by the caller still holds
    // this texture after the draw.
    SetGUITexture(*material, *texture);
    // Must follow SetGUITexture, which has just changed the properties, and come before the passes
    // are set.
    material->UpdateHashes();
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        // A pass that could not be set, or that reads no vertex channel, is left out while the
        // others still draw.
        const ChannelAssigns* channels = material->SetPass(pass);
        if (!channels || channels->GetSourceMap() == 0)
            continue;
        // The chunk goes with its draw: one chunk per pass keeps every device's buffer rules.
        DynamicVBO& vbo = device->GetDynamicVBO();
        void* vertexOut = nullptr;
        void* indexOut = nullptr;
        // Without buffer space the remaining passes are given up too.
        if (!vbo.AcquireChunk(kGUITextureChannels, uint32_t(vertexCount), uint32_t(indexCount),
                              kDrawIndexedTriangles, &vertexOut, &indexOut))
            return;
        // A plain copy, so GUITextureVertex must match kGUITextureChannels in order and size: 12
        // bytes of position, 4 of colour and 8 of texture coordinate.
        std::memcpy(vertexOut, vertices, sizeof(GUITextureVertex) * size_t(vertexCount));
        std::memcpy(indexOut, indices, sizeof(uint16_t) * size_t(indexCount));
        vbo.CommitChunk(uint32_t(vertexCount), uint32_t(indexCount));
        vbo.DrawChunk(*channels);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA color, Vantu::Material* material)
{
    // The whole texture as source and four zero borders select the single quad.
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                    ColorRGBA color, Vantu::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}
