/*
 * Turns a mapping from vertex channels to shader attributes into glVertexAttribPointer calls, with
 * one bit mask recording the arrays enabled so far. A bind points each wanted location, lets
 * texture-coordinate generation override some of them, then disables what the mask holds beyond
 * this bind's set. Addresses go to GL as they stand, so the caller must already have bound the
 * matching array buffer, or none for client memory. The mask holds only while other code leaves
 * the enables alone; after such code it has to be reset or forgotten.
 */
#include "Runtime/GfxDevice/GLES20/VertexAttribsGLES2.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Bit per attribute location.
uint32_t g_EnabledLocations = 0;

void Enable(GLuint location)
{
    // The mask has 32 bits, and shifting by 32 or more would be undefined.
    if (location >= 32)
        return;
    if (!(g_EnabledLocations & (1u << location)))
    {
        GLES_CHK(glEnableVertexAttribArray(location));
        g_EnabledLocations |= 1u << location;
    }
}

void Point(GLuint location, const VertexChannelsGLES2& channels, int channel, bool normalizeBytes,
           bool forceNormalize)
{
    if (channel < 0 || channel >= kVertexChannelCount)
        return;
    const GLenum type = channels.type[channel];
    // Signed bytes become -1..1 where the caller allows it, so 127 reads as 1.0; forceNormalize
    // covers unsigned colour bytes, where 255 reads as 1.0.
    const bool normalized = forceNormalize || (normalizeBytes && type == GL_BYTE);
    Enable(location);
    // GL rejects a component count of 0 and a type of 0, so these fall back to one component and
    // to GL_FLOAT.
    GLES_CHK(glVertexAttribPointer(location, channels.components[channel] > 0 ? channels.components[channel] : 1,
                                   type ? type : GL_FLOAT, normalized ? GL_TRUE : GL_FALSE,
                                   channels.stride[channel], channels.address[channel]));
}
} // namespace

GLenum GetTopologyModeGLES(int topology)
{
    switch (topology)
    {
    case 1: return GL_TRIANGLE_STRIP;
    case 3: return GL_LINES;
    case 4: return GL_LINE_STRIP;
    case 5: return GL_POINTS;
    default: return GL_TRIANGLES;
    }
}

void BindVertexAttribsGLES2(GfxDevice& device, const ChannelAssigns& assigns, const VertexChannelsGLES2& channels,
                            uint32_t missing)
{
    uint32_t wanted = assigns.GetTargetMap();
    // The two masks number their bits differently, `missing` by source channel and `wanted` by
    // target component, so each bit is translated by hand. The tangent maps to texture coordinate
    // 2, which is location 5.
    if (missing & (1u << kShaderChannelVertex))
        wanted &= ~(1u << kVertexCompVertex);
    if (missing & (1u << kShaderChannelColor))
        wanted &= ~(1u << kVertexCompColor);
    if (missing & (1u << kShaderChannelNormal))
        wanted &= ~(1u << kVertexCompNormal);
    if (missing & (1u << kShaderChannelTexCoord0))
        wanted &= ~(1u << kVertexCompTexCoord0);
    if (missing & (1u << kShaderChannelTexCoord1))
        wanted &= ~(1u << (kVertexCompTexCoord0 + 1));
    if (missing & (1u << kShaderChannelTangent))
        wanted &= ~(1u << (kVertexCompTexCoord0 + 2));

    // Eight is the minimum ES 2.0 guarantees. With it, texture coordinates 0 to 4 fit at locations
    // 3 to 7 and the rest are skipped.
    const int limit = GetGraphicsCaps().gles.maxAttributes > 0 ? GetGraphicsCaps().gles.maxAttributes : 8;
    uint32_t used = 0;
    struct Target
    {
        VertexComponent component;
        GLuint location;
    };
    Target targets[11] = {{kVertexCompVertex, 0}, {kVertexCompColor, 1}, {kVertexCompNormal, 2}};
    for (int t = 0; t < 8; ++t)
        targets[3 + t] = {VertexComponent(kVertexCompTexCoord0 + t), GLuint(3 + t)};
    for (const Target& target : targets)
    {
        if (!(wanted & (1u << target.component)) || int(target.location) >= limit)
            continue;
        const int source = assigns.GetSourceForTarget(target.component);
        // Positions keep their raw byte values, since normalizing would shrink the mesh into the
        // unit cube.
        Point(target.location, channels, source, target.component != kVertexCompVertex,
              target.component == kVertexCompColor);
        used |= 1u << target.location;
    }

    const uint32_t sources = assigns.GetSourceMap();
    const int units = GetGraphicsCaps().maxTexUnits;
    // This runs after the loop above so that a generated unit replaces the pointer its texture
    // coordinate has just been given.
    if (device.IsPositionRequiredForTexGen() && (sources & (1u << kShaderChannelVertex)))
        for (int i = 0; i < units && 3 + i < limit; ++i)
            if (device.IsPositionRequiredForTexGen(i))
            {
                Point(GLuint(3 + i), channels, kShaderChannelVertex, false, false);
                used |= 1u << (3 + i);
            }
    if (device.IsNormalRequiredForTexGen() && (sources & (1u << kShaderChannelNormal)))
        for (int i = 0; i < units && 3 + i < limit; ++i)
            if (device.IsNormalRequiredForTexGen(i))
            {
                Point(GLuint(3 + i), channels, kShaderChannelNormal, false, false);
                used |= 1u << (3 + i);
            }

    // With locations 0, 1 and 3 enabled before and only 0 and 1 used now, the mask 1011 leaves
    // 1000, so location 3 alone is disabled.
    const uint32_t stale = g_EnabledLocations & ~used;
    for (GLuint location = 0; location < 32; ++location)
        if (stale & (1u << location))
            GLES_CHK(glDisableVertexAttribArray(location));
    g_EnabledLocations = used;
}

void ResetVertexAttribsGLES2()
{
    // Outside code (a native plugin between its events) may have enabled arrays this cache never saw;
    // leaving one enabled would let later draws read through whatever pointer it left. So every location
    // the engine feeds is disabled, whether or not the cache remembers it.
    const int limit = GetGraphicsCaps().gles.maxAttributes;
    const int units = GetGraphicsCaps().maxTexUnits;
    for (int location = 0; location < 3 + units && location < limit; ++location)
        GLES_CHK(glDisableVertexAttribArray(GLuint(location)));
    g_EnabledLocations = 0;
}

void ForgetVertexAttribsGLES2()
{
    g_EnabledLocations = 0;
}
