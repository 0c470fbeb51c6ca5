#pragma once
// The shadow culling data of one camera cull: the part of the view that can receive shadows
// (the camera frustum cut at the shadow distance), the camera values the shadow code needs and
// the fade region at the edge of the shadow distance. Camera culling fills it; light culling,
// the render loops and the shadow maps read it.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Rendering/GeometryHelpers.h"

class Camera;
class Shader;
struct CullSetup;

struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f shadowClipInverse;
    Matrix4x4f shadowClip;
    Matrix4x4f cameraClip;
    Vector3f position;
    Vector3f viewDirection;
    float viewWidth = 0, viewHeight = 0;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float farPlaneBase = 0;
    // The shadow planes with the far plane at the camera's far clip.
    Plane cameraFrustumPlanes[6];
    // Left, right, bottom, top, near, far; the far plane lies at the shadow distance.
    Plane shadowPlanes[6];
    Vector3f fadeCenter;
    float fadeRadius = 1e15f;
    float fadeRadiusSq = 1e30f;
    bool useFadeSphere = false;
    float shadowDistance = 0;
    float cameraNear = 0, cameraFar = 0;
    float shadowRangeRatio = 0;
    const CullSetup* cullSetup = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
};
