#pragma once
// One camera's lights after light culling: the lights that matter for its view in a fixed
// grouping (main directional light, other directional lights, on-screen spot and point lights,
// off-screen spot and point lights) with what the render loops need of each.
#include <cstdint>
#include <vector>

#include "Runtime/Rendering/AABB.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class Light;

struct ActiveLight
{
    Light* light = nullptr;
    void* shadowData = nullptr;
    bool castsShadows = false;
    bool onScreen = false;
    int32_t lightmapMode = 0;
    uint32_t cullingMask = 0;
    bool crossesNear = false;
    bool crossesFar = false;
    AABB bounds;
    // Viewport units.
    Rectf screenRect;
    bool hasCookie = false;
    int32_t renderMode = 0;
    int32_t type = 0;
    bool offScreen = false;
    float fade = 1.0f;
};

struct ActiveLights
{
    std::vector<ActiveLight> lights;
    bool hasMainLight = false;
    int32_t numDirLights = 0;
    int32_t numSpotLights = 0;
    int32_t numPointLights = 0;
    int32_t numOffScreenSpotLights = 0;
    int32_t numOffScreenPointLights = 0;

    void Clear()
    {
        lights.clear();
        hasMainLight = false;
        numDirLights = numSpotLights = numPointLights = numOffScreenSpotLights = numOffScreenPointLights = 0;
    }
};
