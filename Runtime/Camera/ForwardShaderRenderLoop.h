#pragma once
// The work of the forward path over one render object list, for one call: each object's
// record and lights, the passes to draw in their sorted order, the shadow receivers and the
// lights that need shadow maps. The preparation fills it; Draw renders the shadow maps and
// draws the passes. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Rendering/BatchRenderer.h"

struct ActiveLight;
struct ShadowCullData;

// Bits 0-7 the pass index in the subshader, 8-15 its light mode; bit 24 on an object's first
// pass, bit 25 on every pass of an object that draws two or more.
struct RenderPassEntry
{
    static constexpr uint32_t kFirstPass = 1u << 24;
    static constexpr uint32_t kMultiPass = 1u << 25;

    int32_t objectIndex;
    uint32_t flags;
    int PassIndex() const { return int(flags & 0xFF); }
    int LightMode() const { return int((flags >> 8) & 0xFF); }
};

// One light that needs a shadow map: the main light, or a light of the additional passes.
struct ShadowedLight
{
    const ActiveLight* light = nullptr;
    // The light's shadow map, or for a directional light collected on the device its
    // screen-space shadow texture; null until rendered, or when none could be made.
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow;
    // What receives this light's shadows (the union of their world bounds).
    MinMaxAABB receiverBox;
};

struct ForwardShaderRenderLoop
{
    // One per object with a usable subshader.
    struct ObjectRecord
    {
        float invScale;
        float lodFade;
        uint32_t lightsOffset;
        int32_t subShader;
    };

    ForwardShaderRenderLoop(RenderLoop& loop, RenderObjectList& objects) : renderLoop(loop), list(objects) {}

    // The shadow maps, then the sorted passes with the camera manager's renderables at their
    // queue. mainLightShadowTexture: the prepass's collected shadows of the main light, or null.
    // Answers false when the camera went away during the draws (a clear can destroy it): the
    // loop went with it and nothing may touch either; the Part's form returns nothing, which
    // would leave the caller using a destroyed loop (a crash).
    bool Draw(RenderLoop& loop, RenderTexture* mainLightShadowTexture, const ShadowCullData& shadowCullingData,
              bool leftoverMode, bool sRGBWrite, bool clearCamera);

    RenderLoop& renderLoop;
    // The objects drawn; an entry's object index is its position here.
    RenderObjectList& list;
    std::vector<ObjectRecord> records;
    // The record of each object of the list, -1 for an object without a usable subshader (the
    // records skip those, and the passes name objects by their place in the list).
    std::vector<int32_t> recordOfObject;
    // The ForwardLightsBlock of every object, one after another.
    std::vector<uint8_t> lightData;
    std::vector<RenderPassEntry> passes;
    // The first shadow-casting main light met among the shadow receivers, and what it lights.
    const ActiveLight* mainLight = nullptr;
    MinMaxAABB mainLightReceiverBox;
    // Lights of the additional passes that need a shadow map.
    std::vector<ShadowedLight> shadowedLights;
    // Objects within the shadow receiver range, in list order.
    std::vector<int32_t> shadowReceivers;
    BatchRenderer batch;
};
