#pragma once
// Per-object light selection for the forward and vertex-lit paths, and the shader constants
// that hand an object's lights to its passes. A forward block is the object's main light, its
// additional per-pixel lights, up to four per-vertex lights and the SH term the rest folds into.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3.h"

struct ActiveLight;
struct ActiveLights;
class LightManager;
struct VisibleEntry;

struct ForwardLightsBlock
{
    float sh[9][3];
    const ActiveLight* mainLight;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;
    // Followed in the buffer by pixelLightCount + vertexLightCount light pointers.
    const ActiveLight* const* GetLights() const
    {
        return reinterpret_cast<const ActiveLight* const*>(this + 1);
    }
    size_t GetSize() const
    {
        return sizeof(*this) + sizeof(void*) * size_t(pixelLightCount + vertexLightCount);
    }
};

struct LightImportance
{
    int32_t index;
    float importance;
};

// Importance of each listed light for an object at `centre`, highest first.
void SortLightsByImportance(std::vector<LightImportance>& out, const int32_t* indices, int count,
                            const ActiveLights& lights, const Vector3f& centre);
// Appends the object's block at the end of `buffer`. An object lit by the scene's light probes
// gets their SH added to its own.
void ComputeForwardLights(LightManager& lightManager, std::vector<uint8_t>& buffer,
                          const int32_t* lightIndices, int count, const ActiveLights& activeLights,
                          const VisibleEntry& visibleObject, bool lightmapped, bool dualLightmaps,
                          bool vertexLitOnly, int maxPixelLights, bool noAddPass, const ColorRGBAf& ambient);
// Appends a count and that many lights, the most important first.
void ComputeVertexLitLights(std::vector<uint8_t>& buffer, const int32_t* indices, int count,
                            const ActiveLights& lights, const VisibleEntry& object);
void AddLightToSH(const VisibleEntry& object, const ActiveLight& light, ForwardLightsBlock& block,
                  float weight);
// Two blocks give the same lighting (both fades within 1e-6, the SH byte-equal).
bool SameLights(const ForwardLightsBlock& a, const ForwardLightsBlock& b);

void SetSHConstants(const float sh[9][3]);
void SetupForwardBaseLights(const ForwardLightsBlock& block);
void SetupForwardAddLight(const ActiveLight& light, float fade);
void SetVertexLitDeviceLights(int count, const ActiveLight* const* lights);
