/*
 * Hands fixed-function state from shader passes to the graphics device. The state setters take one
 * of two routes: while the device is recording they pass on the values as written together with
 * the property sheet, otherwise they resolve the values against the sheet first and set the state
 * at once. Without a device they log an error and do nothing. The shadow pass counter at the end
 * is separate and touches no device.
 */
#include "Runtime/Shaders/GraphicsHelper.h"

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Prismel/PrismelShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
// Can return null after logging, so callers test the result before using it.
GfxDevice* Device()
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        ErrorString("GraphicsHelper: no graphics device");
    return device;
}

// The colour as written in the pass: its literal channels, properties not looked up.
void LiteralColor(const Prismel::ParserColor& color, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = color.m_Components[i].m_Value;
}
} // namespace

namespace GraphicsHelper
{
// The arguments are plain numbers with no property to resolve, so recording needs no separate
// route here.
void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (GfxDevice* device = Device())
        device->Clear(clearFlags, color, depth, stencil);
}

// Only the alpha reference depends on the sheet; the blend state goes to the device unchanged on
// both routes.
void SetBlendState(const DeviceBlendState* state, const Prismel::ParserValue& alphaRef,
                   const Prismel::PropertySheet* sheet)
{
    GfxDevice* device = Device();
    if (!device)
        return;
    if (device->IsRecording())
        device->RecordSetBlendState(state, alphaRef.m_Value, sheet);
    else
        device->SetBlendState(state, Prismel::ResolveStateValue(alphaRef, sheet));
}

void SetMaterial(const Prismel::ParserColor& ambient, const Prismel::ParserColor& diffuse,
                 const Prismel::ParserColor& specular, const Prismel::ParserColor& emissive,
                 const Prismel::ParserValue& shininess, const Prismel::PropertySheet* sheet)
{
    GfxDevice* device = Device();
    if (!device)
        return;
    // This order must match the argument order of both device calls below, which take the rows of
    // values by position.
    const Prismel::ParserColor* colors[4] = {&ambient, &diffuse, &specular, &emissive};
    float values[4][4];
    if (device->IsRecording())
    {
        for (int i = 0; i < 4; ++i)
            LiteralColor(*colors[i], values[i]);
        device->RecordSetMaterial(values[0], values[1], values[2], values[3], shininess.m_Value, sheet);
        return;
    }
    for (int i = 0; i < 4; ++i)
        Prismel::ResolveStateColor(*colors[i], sheet, values[i]);
    device->SetMaterial(values[0], values[1], values[2], values[3],
                        Prismel::ResolveStateValue(shininess, sheet));
}

void SetColor(const Prismel::ParserColor& color, const Prismel::PropertySheet* sheet)
{
    GfxDevice* device = Device();
    if (!device)
        return;
    float value[4];
    // The sheet goes along only when recording; the direct call below gets a finished colour and
    // needs none.
    if (device->IsRecording())
    {
        LiteralColor(color, value);
        device->RecordSetColor(value, sheet);
        return;
    }
    Prismel::ResolveStateColor(color, sheet, value);
    device->SetColor(value);
}

void EnableFog(int fogMode, const Prismel::ParserValue& start, const Prismel::ParserValue& end,
               const Prismel::ParserValue& density, const Prismel::ParserColor& color,
               const Prismel::PropertySheet* sheet)
{
    GfxDevice* device = Device();
    if (!device)
        return;
    if (device->IsRecording())
    {
        float literal[4];
        LiteralColor(color, literal);
        // The device takes the colour before the three numbers, unlike this function's own
        // parameter order.
        device->RecordEnableFog(fogMode, literal, start.m_Value, end.m_Value, density.m_Value, sheet);
        return;
    }
    GfxFogParams fog;
    fog.fogMode = fogMode;
    Prismel::ResolveStateColor(color, sheet, fog.color);
    fog.start = Prismel::ResolveStateValue(start, sheet);
    fog.end = Prismel::ResolveStateValue(end, sheet);
    fog.density = Prismel::ResolveStateValue(density, sheet);
    device->SetFog(fog);
}
} // namespace GraphicsHelper

namespace
{
// A counter and not a flag, so that shadow passes can nest: after two raises and one lower it is
// still 1.
int g_InShadowPassCounter = 0;
}

void RaiseInShadowPassCounter()
{
    ++g_InShadowPassCounter;
}

// An unmatched call stops at 0; a negative count would make the next raise end at 0 and look like
// no shadow pass.
void LowerInShadowPassCounter()
{
    if (g_InShadowPassCounter > 0)
        --g_InShadowPassCounter;
}

int GetInShadowPassCounter()
{
    return g_InShadowPassCounter;
}
