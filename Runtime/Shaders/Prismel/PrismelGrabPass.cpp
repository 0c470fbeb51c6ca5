/*
 * Copies the camera's part of the current render target into a pooled temporary texture and
 * publishes it as a global property, with a matrix that takes clip space to texture space.
 * ApplyGrabPass gets its camera, size and texture through the installed services, then ends in
 * Publish. An unnamed pass grabs anew, while a named one looks in the list of grabs first. That
 * list lives until ReleaseGrabTextures or ResetGrabTextures runs, so one of them has to come
 * between frames or a later frame would reuse an old picture.
 */
#include "Runtime/Shaders/Prismel/PrismelGrabPass.h"

#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"

namespace Prismel
{
namespace
{
constexpr int kFormatDefault = 7;
constexpr int kFormatDefaultHDR = 9;
constexpr int kTexGenEyeLinear = 3;

GrabPassServices g_Services;
// Held for the latest unnamed pass until the next one replaces it or the frame's textures are
// released.
TexEnvTexture* g_SharedGrab = nullptr;
std::vector<std::pair<int32_t, TexEnvTexture*>> g_NamedGrabs;

// Texture matrix = scale-and-offset x projection: clip space to texture space.
Matrix4x4f GrabMatrix(const Matrix4x4f& projection)
{
    GfxDevice* device = GetGfxDevice();
    float y = 0.5f;
    // With w = 1, a factor of -0.5 sends clip y = 1 to 0 and y = -1 to 1; 0.5 keeps the direction.
    if (!(device && device->GetInvertProjectionMatrix()))
        y = g_Services.renderTextureFlipped && g_Services.renderTextureFlipped() ? 0.5f : -0.5f;
    // Elements are stored by column, so 12 to 14 are the translation: clip x = -1 becomes 0 and x
    // = 1 becomes 1 after the division by w.
    Matrix4x4f scale;
    scale[0] = 0.5f;
    scale[5] = y;
    scale[10] = 0.5f;
    scale[12] = scale[13] = scale[14] = 0.5f;
    Matrix4x4f out;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += scale[k * 4 + row] * projection[column * 4 + k];
            out[column * 4 + row] = sum;
        }
    return out;
}

// Also for a texture grabbed earlier this frame: what drew with it since may have changed its
// filter.
void Publish(int32_t name, TexEnvTexture* texture, const Matrix4x4f& projection)
{
    PropertySheet* global = GetGlobalProperties();
    if (!global || !texture)
        return;
    if (g_Services.setFilterMode)
        g_Services.setFilterMode(texture, 1);
    TexEnv* env = global->SetTexture(name, texture);
    if (!env)
        return;
    env->SetMatrix(GrabMatrix(projection));
    env->SetTexGen(kTexGenEyeLinear);
}
} // namespace

void SetGrabPassServices(const GrabPassServices& services)
{
    g_Services = services;
}

void ApplyGrabPass(const Pass& pass)
{
    GrabPassCamera camera;
    if (!g_Services.currentCamera || !g_Services.currentCamera(camera) || !g_Services.getTempBuffer)
        return;
    int width = 0, height = 0;
    if (!g_Services.activeRenderTextureSize || !g_Services.activeRenderTextureSize(width, height))
    {
        // Rounds to the nearest pixel: 639.6 + 0.5 is cut to 640.
        width = int(camera.pixelWidth + 0.5f);
        height = int(camera.pixelHeight + 0.5f);
    }
    const int format = camera.hdr ? kFormatDefaultHDR : kFormatDefault;
    auto grab = [&](TexEnvTexture* texture)
    {
        if (texture && g_Services.grabPixels)
            g_Services.grabPixels(texture, camera.rectInTarget);
    };

    // Looked up at each use: property IDs are never handed out twice, so an ID kept from before the
    // shader system last shut down would name no property.
    const int32_t grabTextureName = FastPropertyName("_GrabTexture").index;
    TexEnvTexture* texture = nullptr;
    int32_t name = pass.m_GrabTextureName;
    if (name == -1)
    {
        // The previous unnamed grab goes back first, so unnamed passes hold one texture at a time.
        if (g_SharedGrab && g_Services.releaseTempBuffer)
            g_Services.releaseTempBuffer(g_SharedGrab);
        g_SharedGrab = texture = g_Services.getTempBuffer(width, height, 2, format);
        grab(texture);
        name = grabTextureName;
    }
    else
    {
        // An entry with a null texture does not count as a grab, so a later pass with that name
        // asks for a texture again.
        for (const auto& [grabbed, grabbedTexture] : g_NamedGrabs)
            if (grabbed == name && grabbedTexture)
                texture = grabbedTexture;
        if (!texture)
        {
            texture = g_Services.getTempBuffer(width, height, 2, format);
            g_NamedGrabs.emplace_back(name, texture);
            grab(texture);
        }
    }
    Publish(name, texture, camera.projection);
}

void ResetGrabTextures()
{
    g_SharedGrab = nullptr;
    g_NamedGrabs.clear();
}

void ReleaseGrabTextures()
{
    if (g_Services.releaseTempBuffer)
    {
        if (g_SharedGrab)
            g_Services.releaseTempBuffer(g_SharedGrab);
        for (const auto& [name, texture] : g_NamedGrabs)
            if (texture)
                g_Services.releaseTempBuffer(texture);
    }
    // The pointers must go once the textures are back in the pool, or the next frame would reuse
    // or release textures it no longer holds.
    ResetGrabTextures();
}
} // namespace Prismel
