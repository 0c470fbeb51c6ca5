#pragma once
// Shadows of one camera's lights: the shadow keywords and whether the device can make shadows;
// the shadow culling data a camera cull prepares (the shadowed part of the view, its fade
// region) and a light's caster-culling planes; the collection of a light's casters with the
// parts of them that are drawn; the shadow map of one light (cube faces, a spot view or up to
// four directional cascades in one atlas) and the drawing of its casters; the screen-space blur
// of collected shadows and the cascade constants. The forward and prepass loops call these
// entry points once per shadowed light. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Rendering/GeometryHelpers.h"

class Camera;
class Light;
class RenderTexture;
class Shader;
class Transform;
struct ActiveLight;
struct RenderLoop;
struct RenderObjectData;
struct SceneEntry;
namespace Vantu
{
class Material;
}

// ---- Keywords and availability ----

// Looks the shadow keywords and "_ShadowProjectionParams" up; later calls do nothing.
void InitShadowKeywords();
// "SHADOWS_OFF" on, every other shadow keyword off.
void SetNoShadowsKeywords();
// lightType: 0 spot, 1 directional, 2 point; shadowType: 0 none, 1 hard, 2 soft.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed);
// Soft shadows may be drawn this frame (device and current quality level).
bool SoftShadowsEnabled();
// The device can make shadow maps of some kind.
bool DeviceSupportsShadows();
// Shadows are possible for the render loops: device, quality shadows on and a shadow distance.
bool ShadowsPossible();

// ---- Culling data ----

struct ShadowCullPlanes
{
    Plane planes[10];
    int32_t count = 0;
};

void SetupShadowCullData(Camera& camera, const Vector3f& position, Shader* replacementShader,
                         int32_t replacementTagID, bool replacementTagSet, const CullSetup* setup,
                         ShadowCullData& out);
// The stable-fit fade sphere; false (outputs untouched) under close fit.
bool CalculateShadowFadeSphere(Camera& camera, Vector3f& center, float& radius);
// The values of "_LightShadowData" and "vantu_ShadowFadeCenterAndType".
void CalculateShadowFadeParams(Camera& camera, float shadowStrength, float shadowData[4],
                               float fadeCenterAndType[4]);
bool IsShadowReceiverInRange(const ShadowCullData& data, const AABB& box);
// lightVector: the direction a directional light shines in, else the light's position.
void SetupShadowCullPlanes(const Plane planes[6], const Matrix4x4f& inverseClip,
                           const Vector3f& cameraPosition, float nearScale, float farScale, int lightType,
                           const Vector3f& lightVector, const bool skip[6], ShadowCullPlanes& out);
void SetupLightShadowCullPlanes(const Plane planes[6], const Matrix4x4f& inverseClip,
                                const Vector3f& cameraPosition, float nearScale, float farScale,
                                int lightType, const Matrix4x4f& lightToWorld, ShadowCullPlanes& out);

// ---- Caster collection ----

struct ShadowCasterPart
{
    int32_t subsetIndex = 0;
    int32_t subShaderIndex = 0;
    Shader* shader = nullptr;
    Vantu::Material* material = nullptr;
};

struct ShadowCaster
{
    const SceneEntry* entry = nullptr;
    const AABB* bounds = nullptr;
    int32_t firstPart = 0, endPart = 0;
    uint32_t visibleMask = 1;
};

typedef std::vector<int32_t> ShadowVisibleList[kCullListCount];

struct ShadowCasterContext
{
    const ShadowCullData* data = nullptr;
    bool excludeLightmapped = false;
    uint32_t cullingMask = 0;
};

// The camera's set-up (which the data must have) with the light's caster planes, no layer
// culling and, for a directional light, the light direction.
CullSetup ShadowCasterCullSetup(const Light& light, const ShadowCullData& data);
void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                       ShadowVisibleList& lists);
bool IsShadowCasterCandidate(const ShadowCasterContext& context, const SceneEntry& entry, const AABB& box);
void GenerateShadowCasterParts(const Light& light, const ShadowCullData& data, const ShadowVisibleList& lists,
                               MinMaxAABB& casterBounds, dynamic_array<ShadowCaster>& casters,
                               dynamic_array<ShadowCasterPart>& parts);

struct ShadowCascade
{
    bool inUse = false;
    Matrix4x4f view, inverseView, projection, viewProjection, worldToShadow;
    Vector3f sphereCenter;
    float sphereRadius = -1e9f;
    float splitNear = 0, splitFar = 0;
    float projectionNear = 0, projectionFar = 0;
};

void CullCascadedShadowCasters(dynamic_array<ShadowCaster>& casters, const ShadowCascade* cascades, int count,
                               const Matrix4x4f& lightRotation, const Vector3f& lightDirection,
                               const ShadowCullData& data);

// ---- Shadow maps ----

struct ShadowCascadeInfo : ShadowCullData
{
    int32_t cascadeCount = 1;
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    float splitSpheres[4][4] = {};
    int32_t resolutionShift = 0;
};

void CalculateCascadeSplits(float zNear, float zFar, int count, float distances[], float fractions[]);
// Map sizes as the table of the shadow-map code gives them, before the memory budget.
int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, float rectWidth,
                           float rectHeight, int shift);
// The light's shadow map (a temporary render texture) and its world-to-shadow matrices, or null.
RenderTexture* RenderShadowMap(ShadowCascadeInfo& info, const ActiveLight& light, const MinMaxAABB& receivers,
                               Matrix4x4f outMatrices[4]);
// Draws the parts of the casters whose mask has `bit` with their shadow-caster passes.
void RenderShadowCasters(uint32_t bit, dynamic_array<ShadowCaster>& casters,
                         dynamic_array<ShadowCasterPart>& parts, const ShadowCullData& info);
// The sort key of one caster part (depth, transform type, mesh), as the drawing orders them.
uint32_t ShadowCasterDepthKey(const Matrix4x4f& shadowClip, const Vector3f& center);

// ---- Shader constants and the screen-space blur ----

// "_ShadowMapTexture", "_World2Shadow", the fade values and the texel offsets of one light.
void SetupShadowShaderParams(Camera& camera, const Light& light, RenderTexture* shadowMap,
                             const Matrix4x4f& worldToShadow, bool noFade);
void SetCascadedShadowShaderParams(const Matrix4x4f matrices[4], const float splits[5],
                                   const float spheres[4][4]);
// The screen factor of the blur for a viewport of w x h pixels.
float ShadowBlurScreenFactor(float w, float h);
// A new temporary texture with the blurred shadow term; the source goes back to the pool.
RenderTexture* BlurScreenShadowMap(RenderTexture* source, int kind, float farClip, float softness,
                                   float softnessFade);
// The materials of the blur (null while their shaders are missing); forgotten with the shaders.
Vantu::Material* GetShadowBlurMaterialForTests(bool rotated);
void ReleaseShadowBlurMaterials();

// ---- The render loops' step ----

// The `loop` of these two is the forward loop being drawn, not the camera's render loop: the
// collection draws the forward loop's shadow receivers, which the render loop does not hold (it
// does not hold the prepass leftovers either), and which of the two loops is meant is left
// open. The render loop is the forward loop's renderLoop.

// One light's shadow map from the given copy of the shadow culling data: the keywords for its
// casters, then the map and its first world-to-shadow matrix stored in the entry (no map when
// none could be made). A directional light's map is collected into screen space on a device
// that can, and the collected texture takes the map's place. Leaves the cascade constants set.
void RenderLightShadowMap(ForwardShaderRenderLoop& loop, ShadowedLight& shadowedLight,
                          const ShadowCullData& shadowCullingData, bool softShadows, bool dualLightmapsInForward,
                          bool clearCamera);
// The light's shadows on the loop's shadow receivers that have a shadow collector pass, in a
// temporary screen-size texture (blurred for soft shadows); the map goes back to the pool.
// The cascade data is the cascades' world-to-shadow matrices and their split values, which
// the shadow map's cascade record does not hold.
RenderTexture* CollectScreenSpaceShadows(ForwardShaderRenderLoop& loop, RenderTexture* shadowMap, const Light& light,
                                         const Matrix4x4f& worldToShadow, const Matrix4x4f cascadeMatrices[4],
                                         const ShadowCascadeInfo& cascades, bool softShadows,
                                         bool dualLightmapsInForward, bool clearCamera);
