/*
 * Decides which lights an object gets and hands them to the shaders. ComputeForwardLights ranks
 * the object's lights and splits them into at most one main light, per-pixel lights, vertex lights
 * and a remainder folded into spherical harmonics, then writes them as a block at the end of a
 * byte buffer. SetupForwardBaseLights later turns such a block into shader constants and keywords.
 * Blocks hold pointers into the ActiveLights list, so that list must stay put while they are in
 * use.
 */
#include "Runtime/Camera/LightSelection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Camera/CameraRender.h"

namespace
{
// Converts sRGB to linear: 0.5 gives about 0.214. From 1 up a plain power takes over, so bright
// colours are not capped: 2 gives about 5.28.
float LinearChannel(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

ColorRGBAf ColorForShaders(const Light& light)
{
    ColorRGBAf c = light.GetColor();
    if (GetActiveColorSpace() == 1)
    {
        c.r = LinearChannel(c.r);
        c.g = LinearChannel(c.g);
        c.b = LinearChannel(c.b);
    }
    return c;
}

int MaxDeviceLights()
{
    return std::min(GetGraphicsCaps().maxLights, 8);
}

// The pointer dies when the buffer's storage moves, so callers keep the offset and ask again after
// an append.
ForwardLightsBlock* BlockAt(std::vector<uint8_t>& buffer, size_t offset)
{
    return reinterpret_cast<ForwardLightsBlock*>(buffer.data() + offset);
}

// Works only for the last block in the buffer, since the room is added at the end. The caller
// raises the pixel or vertex count afterwards, so GetSize() still marks the slot just past the
// lights already stored.
void AppendLight(std::vector<uint8_t>& buffer, size_t offset, const ActiveLight* light)
{
    buffer.resize(buffer.size() + sizeof(light));
    const size_t at = BlockAt(buffer, offset)->GetSize();
    std::memcpy(buffer.data() + offset + at, &light, sizeof(light));
}

// How far the light at this position stands above the next one, as a share of the gap between its
// two neighbours, both of which must exist. Importances 4, 3 and 0 give 3 / 4.001, about 0.75. A
// light about to swap places with the next one nears 0, which avoids a jump.
float Fade(const std::vector<LightImportance>& items, int at)
{
    const float span = items[size_t(at - 1)].importance - items[size_t(at + 1)].importance;
    // The render mode bias of 1000 produces gaps this wide, and they say nothing about brightness.
    // The negated test turns NaN away too.
    if (!(span < 1000.0f))
        return -1.0f;
    return std::clamp((items[size_t(at)].importance - items[size_t(at + 1)].importance) / (span + 0.001f),
                      0.0f, 1.0f);
}
} // namespace

// Scores are intensity times luminance, attenuated at centre for lights with a position. Equal
// scores may land in either order, because std::sort is not stable.
void SortLightsByImportance(std::vector<LightImportance>& out, const int32_t* indices, int count,
                            const ActiveLights& lights, const Vector3f& centre)
{
    out.resize(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const ActiveLight& active = lights.lights[size_t(indices[i])];
        const Light& light = *active.light;
        const ColorRGBAf& c = light.GetColor();
        float importance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
        if (light.GetType() == kLightDirectional)
        {
            if (light.GetShadows().m_Type != 0)
                importance *= 16;
        }
        else
        {
            const Vector3f d = centre - light.GetWorldPosition();
            importance *= light.GetAttenuation(Dot(d, d));
        }
        // The bias keeps the modes apart while plain scores stay well under 1000: a score of 5
        // becomes 1005 or -995.
        if (active.renderMode == kLightRenderImportant)
            importance += 1000;
        else if (active.renderMode == kLightRenderNotImportant)
            importance -= 1000;
        out[size_t(i)] = {indices[i], importance};
    }
    std::sort(out.begin(), out.end(),
              [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
}

// Treats the light as directional, seen from the centre of the object's bounds. weight lets a
// fading pixel light hand over only part of its strength.
void AddLightToSH(const VisibleEntry& object, const ActiveLight& active, ForwardLightsBlock& block,
                  float weight)
{
    const Light& light = *active.light;
    Vector3f d;
    float intensity = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
        d = light.GetDirectionToLight();
    else
    {
        const Vector3f v = light.GetWorldPosition() - object.transform.worldAABB.m_Center;
        const float length = Magnitude(v);
        d = length > 1e-5f ? v / length : Vector3f(0, 0, 0);
        const float scale = object.transform.invScale != 0 ? 1.0f / object.transform.invScale : 0.0f;
        const Vector3f e = object.transform.localAABB.m_Extent * scale;
        const float s2 = Dot(e, e);
        const float r2 = light.GetRange() * light.GetRange();
        // A light with a range below the object's radius is weakened: range 2 against radius 4
        // keeps 4 / 16 of the intensity. The distance used for attenuation is at least the radius,
        // so a light inside the object does not flare.
        if (r2 < s2)
            intensity *= r2 / s2;
        intensity *= light.GetAttenuation(std::max(Dot(v, v), s2));
    }
    const ColorRGBAf c = ColorForShaders(light);
    const float k = intensity * 2.0f * weight * 2.9567930f;
    const float rgb[3] = {c.r * k, c.g * k, c.b * k};
    const float x = d.x, y = d.y, z = d.z;
    // The real basis functions of bands 0 to 2 in direction d. SetSHConstants relies on this order
    // and on these signs: it negates entries 1, 3, 5 and 7 again.
    const float basis[9] = {0.2820948f,
                            -0.4886025f * y,
                            0.4886025f * z,
                            -0.4886025f * x,
                            1.0925485f * x * y,
                            -1.0925485f * y * z,
                            0.9461747f * (z * z - 1.0f / 3.0f),
                            -1.0925485f * x * z,
                            0.5462742f * (x * x - y * y)};
    for (int i = 0; i < 9; ++i)
        for (int ch = 0; ch < 3; ++ch)
            block.sh[i][ch] += basis[i] * rgb[ch];
}

// Appends one block for one object. The lights must be sorted first, because each then falls to
// the first group with room for it, and the fades compare neighbours in that order.
void ComputeForwardLights(LightManager& lightManager, std::vector<uint8_t>& buffer,
                          const int32_t* lightIndices, int count, const ActiveLights& activeLights,
                          const VisibleEntry& visibleObject, bool lightmapped, bool dualLightmaps,
                          bool vertexLitOnly, int maxPixelLights, bool noAddPass, const ColorRGBAf& ambient)
{
    // The lights come through the active list; the manager is not read here.
    (void)lightManager;
    const int32_t* indices = lightIndices;
    const ActiveLights& lights = activeLights;
    const VisibleEntry& object = visibleObject;
    // One-frame renderers are no components and never probe-lit.
    Renderer* probeRenderer = dynamic_cast<Renderer*>(object.renderer);
    LightProbes* probes = GetLightProbes();
    const bool probeLit =
        probeRenderer && probeRenderer->GetUseLightProbes() && probes && !probes->tetrahedra.empty();
    const Vector3f centre = object.transform.worldAABB.m_Center;
    int used = count;
    // Cuts the list at the first off-screen light. Whatever follows is dropped too, so this relies
    // on off-screen lights being listed last. Vertex-lit drawing keeps them.
    if (!vertexLitOnly)
        for (int i = 0; i < count; ++i)
            if (lights.lights[size_t(indices[i])].offScreen)
            {
                used = i;
                break;
            }
    std::vector<LightImportance> items;
    SortLightsByImportance(items, indices, used, lights, centre);

    const size_t offset = buffer.size();
    buffer.resize(offset + sizeof(ForwardLightsBlock));
    ForwardLightsBlock* block = BlockAt(buffer, offset);
    std::memset(block->sh, 0, sizeof(block->sh));
    block->mainLight = nullptr;
    block->pixelLightCount = block->vertexLightCount = 0;
    block->lastPixelLightFade = block->lastVertexLightFade = 1.0f;

    if (vertexLitOnly)
    {
        const int n = std::min(MaxDeviceLights(), used);
        for (int i = 0; i < n; ++i)
        {
            AppendLight(buffer, offset, &lights.lights[size_t(items[size_t(i)].index)]);
            ++BlockAt(buffer, offset)->vertexLightCount;
        }
        return;
    }

    if (lights.hasMainLight && !lights.lights.empty())
    {
        const ActiveLight& main = lights.lights[0];
        // An automatic main light is baked into the probes that light this object.
        const bool inProbes = probeLit && !dualLightmaps && main.lightmapMode == 1;
        if ((main.cullingMask & (1u << object.renderer->GetLayer())) && !main.hasCookie && !inProbes)
            block->mainLight = &main;
    }
    // 3.5449078 cancels the constant basis factor: times 0.2820948 it is 1, so SetSHConstants
    // gives the ambient colour back unchanged.
    block->sh[0][0] = ambient.r * 3.5449078f;
    block->sh[0][1] = ambient.g * 3.5449078f;
    block->sh[0][2] = ambient.b * 3.5449078f;

    // Vertex lights are kept aside and appended after the pixel lights.
    std::vector<const ActiveLight*> vertexLights;
    int fadePosition = -1;
    for (size_t i = 0; i < items.size(); ++i)
    {
        block = BlockAt(buffer, offset);
        const ActiveLight& active = lights.lights[size_t(items[i].index)];
        const bool keepsRealtime = lightmapped && active.lightmapMode == 0;
        if (&active == &lights.lights[0] && block->mainLight && !keepsRealtime)
            continue;
        if (!block->mainLight && active.type == kLightDirectional &&
            active.renderMode != kLightRenderNotImportant && !active.hasCookie && !keepsRealtime)
        {
            block->mainLight = &active;
            continue;
        }
        // Important lights go per pixel even past maxPixelLights: with a limit of 2 and three
        // important lights, pixelLightCount reaches 3. Automatic ones stop at the limit.
        const bool candidate =
            active.renderMode == kLightRenderImportant ||
            (active.renderMode == kLightRenderAuto && block->pixelLightCount < maxPixelLights);
        if (candidate && !noAddPass)
        {
            AppendLight(buffer, offset, &active);
            block = BlockAt(buffer, offset);
            ++block->pixelLightCount;
            // Only an automatic light that fills the budget can fade, since it is the one that may
            // lose its place to the next. This is its position in items, not in the block.
            if (block->pixelLightCount == maxPixelLights && active.renderMode != kLightRenderImportant)
                fadePosition = int(i);
            continue;
        }
        if (lightmapped)
            continue;
        // Directional lights have no position for a vertex slot, so they go to SH, as do other
        // lights after the fourth.
        if (active.type == kLightDirectional || vertexLights.size() >= 4)
            AddLightToSH(object, active, *block, 1.0f);
        else
            vertexLights.push_back(&active);
    }
    block = BlockAt(buffer, offset);
    const int pixelCount = block->pixelLightCount;
    int vertexCountBefore = int(vertexLights.size());
    const int n = int(items.size());
    if (fadePosition >= 1 && fadePosition < n - 1)
    {
        const float fade = Fade(items, fadePosition);
        if (fade >= 0)
        {
            block->lastPixelLightFade = fade;
            if (!lightmapped)
            {
                // The share the pixel light loses is given back here: at a fade of 0.75, a quarter
                // goes to SH or to a vertex light.
                const ActiveLight& active = lights.lights[size_t(items[size_t(fadePosition)].index)];
                if (active.type == kLightDirectional)
                    AddLightToSH(object, active, *block, 1.0f - fade);
                else
                {
                    // SetupForwardBaseLights scales vertex light 0 by 1 - lastPixelLightFade, so
                    // this light has to come first.
                    vertexLights.insert(vertexLights.begin(), &active);
                    if (vertexLights.size() == 5)
                    {
                        // Four vertex lights fit, so the least important gives way, and the count
                        // behind the vertex fade follows.
                        vertexLights.pop_back();
                        --vertexCountBefore;
                    }
                }
            }
        }
    }
    if (!vertexLights.empty())
    {
        // Left open by two statements that disagree: the rule takes L = pixel count + vertex
        // count - 1 and fades only while a light follows L, and the example of one pixel light
        // and two vertex lights of importances 5, 3 and 1 gives the fade of L = 1,
        // (3 - 1) / (5 - 1 + 0.001). The rule holds: with L = 2 no light follows the last vertex
        // light, and that fade stays 1.
        const int last = pixelCount + vertexCountBefore - 1;
        if (last >= 1 && last < n - 1)
        {
            const float fade = Fade(items, last);
            if (fade >= 0)
                block->lastVertexLightFade = fade;
        }
    }
    for (const ActiveLight* light : vertexLights)
    {
        AppendLight(buffer, offset, light);
        ++BlockAt(buffer, offset)->vertexLightCount;
    }
    if (probeLit)
    {
        float sh[27], weights[4], t = 0;
        // An index of -1 makes the interpolation start from the cell the renderer remembers.
        int tetIndex = -1;
        InterpolateLightProbes(*probes, probeRenderer->GetLightProbePosition(centre), probeRenderer, sh,
                               tetIndex, weights, t);
        block = BlockAt(buffer, offset);
        // The colours are interleaved: green of coefficient 2 is sh[7]. Probe light adds to the
        // ambient and the folded lights.
        for (int k = 0; k < 9; ++k)
            for (int ch = 0; ch < 3; ++ch)
                block->sh[k][ch] += sh[k * 3 + ch];
    }
}

// Writes a plainer record than the forward block: a count, then the light pointers, most important
// first. With 8-byte pointers, three lights take 8 + 3 * 8 = 32 bytes.
void ComputeVertexLitLights(std::vector<uint8_t>& buffer, const int32_t* indices, int count,
                            const ActiveLights& lights, const VisibleEntry& object)
{
    std::vector<LightImportance> items;
    SortLightsByImportance(items, indices, count, lights, object.transform.worldAABB.m_Center);
    const int32_t n = std::min(MaxDeviceLights(), count);
    const size_t offset = buffer.size();
    // The count takes eight bytes so that the pointers after it stay aligned.
    buffer.resize(offset + 8 + sizeof(void*) * size_t(n), 0);
    std::memcpy(buffer.data() + offset, &n, sizeof(n));
    for (int i = 0; i < n; ++i)
    {
        const ActiveLight* light = &lights.lights[size_t(items[size_t(i)].index)];
        std::memcpy(buffer.data() + offset + 8 + sizeof(void*) * size_t(i), &light, sizeof(light));
    }
}

// Compares light pointers, not light contents, so only blocks built from the same ActiveLights
// list can match. Equal counts keep the loop inside both lists.
bool SameLights(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
{
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount ||
        a.vertexLightCount != b.vertexLightCount)
        return false;
    const int n = a.pixelLightCount + a.vertexLightCount;
    for (int i = 0; i < n; ++i)
        if (a.GetLights()[i] != b.GetLights()[i])
            return false;
    // The coefficients must match bit for bit, so even 0 against -0 counts as different; the fades
    // get a small tolerance.
    return std::memcmp(a.sh, b.sh, sizeof(a.sh)) == 0 &&
           std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) <= 1e-6f &&
           std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) <= 1e-6f;
}

// Repacks the coefficients into seven shader vectors. c0 to c3 are the basis factors times the
// cosine-lobe weights 1, 2/3 and 1/4 of bands 0, 1 and 2, for example 0.4886025 * 2/3 = 0.3257350.
// c2 holds a further third for the z * z - 1/3 term.
void SetSHConstants(const float sh[9][3])
{
    const float c0 = 0.2820948f, c1 = 0.3257350f, c2 = 0.0788479f, c3 = 0.2731371f;
    static const char* const kA[3] = {"vantu_SHAr", "vantu_SHAg", "vantu_SHAb"};
    static const char* const kB[3] = {"vantu_SHBr", "vantu_SHBg", "vantu_SHBb"};
    for (int ch = 0; ch < 3; ++ch)
    {
        SetShaderVector(kA[ch], -c1 * sh[3][ch], -c1 * sh[1][ch], c1 * sh[2][ch],
                        c0 * sh[0][ch] - c2 * sh[6][ch]);
        SetShaderVector(kB[ch], c3 * sh[4][ch], -c3 * sh[5][ch], 3 * c2 * sh[6][ch], -c3 * sh[7][ch]);
    }
    const float h = c3 * 0.5f;
    SetShaderVector("vantu_SHC", h * sh[8][0], h * sh[8][1], h * sh[8][2], 1.0f);
}

void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    SetSHConstants(block.sh);
    const ActiveLight* const* vertexLights = block.GetLights() + block.pixelLightCount;
    // The shader constants have four slots, while a block built for vertex-lit drawing may store
    // up to eight lights.
    const int count = std::min(block.vertexLightCount, 4);
    // Slots without a light keep a black colour, so they add nothing.
    float px[4] = {}, py[4] = {}, pz[4] = {}, atten[4] = {1, 1, 1, 1}, colors[4][4] = {};
    for (int i = 0; i < count; ++i)
    {
        const Light& light = *vertexLights[i]->light;
        float d = 2.0f * light.GetIntensity();
        // Slot 0 takes the complement of a pixel fade: 0.75 leaves it 0.25. Otherwise the last
        // slot gets the vertex fade; with a single light the pixel case wins.
        if (i == 0 && block.lastPixelLightFade != 1.0f)
            d *= 1.0f - block.lastPixelLightFade;
        else if (i == count - 1)
            d *= block.lastVertexLightFade;
        const ColorRGBAf c = ColorForShaders(light);
        colors[i][0] = c.r * d, colors[i][1] = c.g * d, colors[i][2] = c.b * d, colors[i][3] = c.a * d;
        const Vector3f& p = light.GetWorldPosition();
        px[i] = p.x, py[i] = p.y, pz[i] = p.z;
        atten[i] = CalculateQuadraticAttenuation(light.GetRange());
    }
    // The current keyword set outlives this call, so the keyword is also turned off below, or an
    // earlier object's state would carry over.
    const int vertexKeyword = ShaderKeyword::Create("VERTEXLIGHT_ON");
    if (count > 0)
    {
        SetShaderVector("vantu_4LightPosX0", px[0], px[1], px[2], px[3]);
        SetShaderVector("vantu_4LightPosY0", py[0], py[1], py[2], py[3]);
        SetShaderVector("vantu_4LightPosZ0", pz[0], pz[1], pz[2], pz[3]);
        SetShaderVector("vantu_4LightAtten0", atten[0], atten[1], atten[2], atten[3]);
        static const char* const kColors[4] = {"vantu_LightColor0", "vantu_LightColor1", "vantu_LightColor2",
                                               "vantu_LightColor3"};
        for (int i = 0; i < 4; ++i)
            SetShaderVector(kColors[i], colors[i][0], colors[i][1], colors[i][2], colors[i][3]);
        GetCurrentShaderKeywordSet().Enable(vertexKeyword);
    }
    else
        GetCurrentShaderKeywordSet().Disable(vertexKeyword);

    // A black colour is enough to silence the main light; its direction, matrix and keyword stay
    // as they were.
    if (!block.mainLight)
    {
        SetShaderVector("_LightColor0", 0, 0, 0, 0);
        return;
    }
    const Light& light = *block.mainLight->light;
    const Vector3f d = light.GetDirectionToLight();
    // w = 0 marks a direction; SetupForwardAddLight passes w = 1 with a position.
    SetShaderVector("_WorldSpaceLightPos0", d.x, d.y, d.z, 0);
    if (light.GetMatrixKind() != 3)
    {
        Matrix4x4f m;
        light.ComputeLightMatrix(light.GetWorldToLocalMatrix(), m);
        SetShaderMatrix("_LightMatrix0", m);
    }
    light.SetLightKeyword();
    light.SetLightColorAndTexture(1.0f);
}

void SetupForwardAddLight(const ActiveLight& active, float fade)
{
    const Light& light = *active.light;
    if (light.GetType() == kLightDirectional)
    {
        const Vector3f d = light.GetDirectionToLight();
        SetShaderVector("_WorldSpaceLightPos0", d.x, d.y, d.z, 0);
    }
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        SetShaderVector("_WorldSpaceLightPos0", p.x, p.y, p.z, 1);
    }
    Matrix4x4f m;
    light.ComputeLightMatrix(light.GetWorldToLocalMatrix(), m);
    SetShaderMatrix("_LightMatrix0", m);
    light.SetLightKeyword();
    light.SetLightColorAndTexture(fade);
}

// Entries past the device limit are dropped, so the lights that matter most belong at the front of
// the list.
void SetVertexLitDeviceLights(int count, const ActiveLight* const* lights)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    const int n = std::min(count, GetGraphicsCaps().maxLights);
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetDeviceLight(i, lights[i]->fade);
    // n is the first slot not filled above; lights set for an earlier, longer list must not stay
    // on.
    device->DisableLights(n);
}
