#pragma once
// The prepass (deferred) lighting path over the opaque list: a base pass writes normals and depth
// and marks covered pixels in the stencil buffer, every on-screen light is accumulated into a
// light buffer as a volume or a screen quad, and a final pass draws the objects again reading
// that buffer. Objects without a prepass subshader come back as leftovers for the forward path.
#include <cstdint>
#include <string>

#include "Runtime/Camera/RenderLoop.h"

class Mesh;
class RenderTexture;
struct ActiveLights;

// Stencil bits of the base pass (8-bit stencil).
enum PrePassStencilBits : uint32_t
{
    kPrePassStencilCovered = 0x80,
    kPrePassStencilNotLightmapped = 0x40,
    kPrePassStencilBeyondShadows = 0x20,
    kPrePassStencilLightVolume = 0x10,
};

// The layers some light excludes, and the stencil bit each of the first four of them gets.
struct LayerStencilTable
{
    uint32_t excludedLayers = 0;
    int8_t bit[32];
    int32_t count = 0;
};
// The first four excluded layers in ascending order get bits 3, 2, 1 and 0; later ones -1.
void BuildLayerStencilBits(uint32_t excludedLayers, LayerStencilTable& out);
// The complement of the AND of the culling masks of all lights (masks of 0 ignored); 0 without
// lights.
uint32_t CalculateExcludedLayers();

// Runs the path over the opaque list, which it leaves in prepass order, lit by the active
// lights. Every output starts empty, null or false: the objects without a prepass subshader (in
// prepass order), the depth target, the depth-normals texture (when the camera asked for it),
// the main light's screen-space shadow texture and whether depth was drawn separately. Like the
// other paths it answers false when its camera went away during the draws (nothing may touch
// the camera or its loop then).
bool PrePassRenderLoop(RenderLoop& loop, RenderObjectList& opaqueList, RenderObjectList& leftovers,
                       RenderTexture*& depthTarget, RenderTexture*& depthNormalsTexture,
                       RenderTexture*& mainLightShadowTexture, const ActiveLights& activeLights, bool linear,
                       bool& depthRenderedSeparately);

// Adds the leftover or transparent objects to the depth textures the prepass made.
void RenderDepthTextures(Camera& camera, RenderTexture* depthTarget, RenderTexture* depthNormalsTexture,
                         const RenderObjectList& list, bool depthRenderedSeparately, bool leftoverMode);

// The light shape meshes ("icosahedron.fbx", "icosphere.fbx", "pyramid.fbx") come from the
// built-in resources; a getter installed here answers instead (null restores the default).
typedef Mesh* (*LightShapeMeshGetter)(const char* name);
void SetLightShapeMeshGetter(LightShapeMeshGetter getter);

// Destroys the lighting and depth-normals materials the path keeps for the process (their
// shaders may go away with a content reload) and forgets the light shape meshes.
void CleanupPrePassResources();

// Hidden shaders of the loops: the script mapper's shader of that name, else the built-in
// resource file of the shader; null when neither exists or the shader cannot run.
Shader* FindInternalShader(const char* shaderName, const char* builtinFile);
