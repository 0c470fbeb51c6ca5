#pragma once
// The render loop of one camera: its visible renderers become render objects (one per renderer
// and material), split at queue 2500 into an opaque and a transparent list, and the camera's
// rendering path draws them: the opaque queues, the skybox, the transparent queues. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Shaders/Textures/Rectf.h"

class Camera;
class GfxDevice;
class RenderTexture;
class Shader;
struct CullOutput;
struct ShadowCullData;
struct VisibleEntry;
namespace Vantu
{
class Material;
}

// Queues up to this one are opaque; the ranges drawn are [0, 2501) and [2501, 5000).
constexpr int kQueueOpaqueLast = 2500;
constexpr int kQueueTransparentEnd = 5000;

enum RenderingPath
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

struct RenderObjectData
{
    Vantu::Material* material = nullptr;
    int16_t queue = 0;
    int16_t subsetIndex = 0;
    // -1: the loop picks the shader's subshader for its path; else the replacement's subshader.
    int16_t subShaderIndex = -1;
    uint16_t materialIndex = 0;
    uint16_t lightmapIndex = 255;
    int32_t staticBatchKey = 0;
    float sortDistance = 0;
    float viewDepth = 0;
    const VisibleEntry* visible = nullptr;
    Shader* shader = nullptr;
    int16_t sortingLayer = 0;
    int16_t sortingOrder = 0;
};

typedef std::vector<RenderObjectData> RenderObjectList;

struct RenderLoop
{
    explicit RenderLoop(Camera& owner) : camera(owner) {}
    // A camera destroyed during its own render gives its frame's textures back here.
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    Camera& camera;
    // Both set for the duration of DoRenderLoop only.
    const CullOutput* cullOutput = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    Matrix4x4f worldToCamera;
    Rectf cameraPixelRect;
    Vector3f cameraPosition;
    bool sortByViewDepth = false;
    bool replacementActive = false;
    int32_t queueLow = 0;
    int32_t queueHigh = kQueueOpaqueLast + 1;
    RenderObjectList opaque, transparent;
    // Temporary render textures that live until the end of the camera's render.
    static constexpr int kMaxFrameTemporaries = 8;
    RenderTexture* frameTemporaries[kMaxFrameTemporaries] = {};
    int frameTemporaryCount = 0;
    // The camera's image filters, reached by the camera through its loop.
    ImageFilterChain imageFilters;
};

// Draws the camera's visible renderers along `renderingPath`.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullOutput& output);
// Builds the two lists (also used by the replacement-shader render).
void BuildRenderObjectLists(RenderLoop& loop, const CullOutput& output);
// Keeps a texture until ReleaseFrameTemporaries; false (and the texture released at once) when
// the list is full.
bool AddFrameTemporary(RenderLoop& loop, RenderTexture* texture);
void ReleaseFrameTemporaries(RenderLoop& loop);
// The device's per-object scale vector (0, 0, lodFade, inverseScale) and "ENABLE_LOD_FADE",
// which is off only for a fade of exactly 0.999.
void SetLODFadeAndScale(GfxDevice& device, float lodFade, float inverseScale);
// The same with the keyword's index already looked up (ShaderKeyword::Create), for loops that
// set it for every object.
void SetLODFadeAndScale(GfxDevice& device, float lodFade, float inverseScale, int lodFadeKeyword);
// Whether the drawing writes sRGB: in linear colour space to the back buffer (no target) or to
// a render texture marked sRGB.
bool WritesSRGB(bool linear, const RenderTexture* target);

// The forward path over one list (opaque order for the opaque list and the prepass leftovers).
// Each path answers false when its camera went away during the draws (a clear or a script can
// destroy it): the loop is gone with it and nothing may touch it.
bool RenderForwardLoop(RenderLoop& loop, RenderObjectList& list, bool opaqueOrder, bool leftoverMode,
                       RenderTexture* mainLightShadowTexture, bool linear, bool clearCamera);
// The vertex-lit path over one list.
bool RenderVertexLitLoop(RenderLoop& loop, RenderObjectList& list, bool opaqueOrder, bool clearCamera);
// Clears the loop's camera; false when that destroyed it.
bool ClearCameraOfLoop(RenderLoop& loop);
// Draws every renderable of the camera manager whose queue lies in [from, to), with the output.
void DrawRenderablesInRange(const CullOutput* output, int from, int to);
