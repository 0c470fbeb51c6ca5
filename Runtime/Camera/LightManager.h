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

// What light culling needs of the camera beside the culling planes.
struct LightCullView
{
    Vector3f position;
    Vector3f forward;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    Matrix4x4f viewProjection;
    // Shadows are rendered up to this view depth; 0 means no shadows.
    float shadowDistance = 0.0f;
    // The cull's shadow data; under its fade sphere a light far from the sphere casts nothing.
    const ShadowCullData* shadowCull = nullptr;
};

void CullLights(const CullSetup& setup, const LightCullView& view, ActiveLights& out);
// The screen rectangle of a point or spot light (viewport units); false when it has no area.
bool ComputeLightScreenRect(const LightCullView& view, const Light& light, Rectf& out);
// Appends the positions of the active lights that touch the object.
void GetObjectLights(const ActiveLights& lights, const VisibleEntry& object, int rendererType,
                     uint32_t layerMask, bool lightmapped, bool dualLightmaps, std::vector<int32_t>& out);
