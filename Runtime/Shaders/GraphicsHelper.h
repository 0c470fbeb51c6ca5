#pragma once
// Forwards the fixed-function state of a shader pass (blend state with its alpha reference,
// material colours, the constant colour, fog) and clears to the active graphics device. A pass's
// values may name material properties: while the device records, they travel unresolved with
// their property sheet and the recording resolves them when it is replayed; otherwise they are
// resolved from the sheet here and the plain device operations are called. Main thread.
#include <cstdint>

#include "Runtime/Shaders/Prismel/PrismelParseTree.h"

struct DeviceBlendState;

namespace Prismel
{
class PropertySheet;
}

namespace GraphicsHelper
{
// clearFlags: bit 0 colour, bit 1 depth, bit 2 stencil.
void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil);
void SetBlendState(const DeviceBlendState* state, const Prismel::ParserValue& alphaRef,
                   const Prismel::PropertySheet* sheet);
void SetMaterial(const Prismel::ParserColor& ambient, const Prismel::ParserColor& diffuse,
                 const Prismel::ParserColor& specular, const Prismel::ParserColor& emissive,
                 const Prismel::ParserValue& shininess, const Prismel::PropertySheet* sheet);
void SetColor(const Prismel::ParserColor& color, const Prismel::PropertySheet* sheet);
// The three values are the fog's start, end and density.
void EnableFog(int fogMode, const Prismel::ParserValue& start, const Prismel::ParserValue& end,
               const Prismel::ParserValue& density, const Prismel::ParserColor& color,
               const Prismel::PropertySheet* sheet);
} // namespace GraphicsHelper

// Raised by the forward loop while it renders its main light's shadow map, lowered after:
// above zero, what draws is drawing into that map. Process-wide, main thread.
void RaiseInShadowPassCounter();
void LowerInShadowPassCounter();
int GetInShadowPassCounter();
