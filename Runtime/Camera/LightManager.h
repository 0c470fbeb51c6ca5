#pragma once
// The light manager: every light enabled on an active game object, in the order they were
// added. Light culling turns it into one camera's active lights, and lists per visible object
// the active lights that touch it. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

struct ShadowCullData;

class Light;
struct CullSetup;
struct VisibleEntry;

class LightManager
{
  public:
    LightManager() = default;
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;
    // Unlinks every light still listed.
    ~LightManager();

    // Appends the light, unlinking it first when it is listed already.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    Light* GetFirstLight() const { return m_First; }
    int GetLightCount() const;
    void GetLightsOfTypeOnLayer(int type, int layer, std::vector<Light*>& out) const;

  private:
    Light* m_First = nullptr;
    Light* m_Last = nullptr;
};

LightManager& GetLightManager();

// The view's active lights. The culling set-up gives the planes and the occlusion flag; the
// shadow culling data gives the camera (near and far, culling mask), its position and view
// direction, the view-projection matrix, the shadow distance and the fade sphere.
void CullLights(const CullSetup& cullSetup, const ShadowCullData& shadowCullData, ActiveLights& out);
// The screen rectangle of a point or spot light (viewport units); false when it has no area.
// lightToWorld places the light's volume (the inverse of its world-to-light matrix).
bool ComputeLightScreenRect(const ShadowCullData& shadowCullData, const Light& light,
                            const Matrix4x4f& lightToWorld, Rectf& out);
// Appends the positions of the active lights that touch the object: its world box, its own box,
// its record (whose world matrix takes the spot frustum into the object's space) and the
// inverse of its uniform scale.
void GetObjectLights(const ActiveLights& activeLights, const AABB& worldBounds, const AABB& localBounds,
                     const VisibleEntry& visibleObject, float inverseScale, int rendererType,
                     uint32_t layerMask, bool lightmappedFlag, bool dualLightmapsFlag,
                     std::vector<int32_t>& out);
