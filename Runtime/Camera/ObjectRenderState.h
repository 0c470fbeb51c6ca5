#pragma once
// The per-object state the render loops set before an object's passes: its world matrix and, for
// a lightmapped object, its lightmaps, their scale and offset and the lightmap keywords.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class LightmapSettings;
namespace Vantu
{
class Material;
}

void SetupObjectMatrix(const Matrix4x4f& matrix, int32_t transformType);
// Binds the lightmap of the index ("vantu_Lightmap", "vantu_LightmapInd", "vantu_LightmapThird",
// a missing second or third one as black), "vantu_LightmapST" and, with setMatrix,
// "vantu_LightmapMatrix", with "LIGHTMAP_ON" and the directional keyword of the lightmaps mode.
// False, with the "off" keywords and nothing bound, when the index has no lightmap.
bool SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex, const float scaleOffset[4],
                          bool setMatrix);
// Bit 0: the current quality level's soft vegetation.
uint32_t GetQualityShaderOptions();
// Every option the pass of the material's active subshader requires is on.
bool IsPassEnabledByQuality(int passIndex, Vantu::Material& material);
