#include "Runtime/Camera/LightManager.h"

#include <algorithm>
#include <cmath>

#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/GeometryHelpers.h"

LightManager::~LightManager()
{
    while (m_First)
        RemoveLight(*m_First);
}

void LightManager::AddLight(Light& light)
{
    if (light.m_NextLight || light.m_PreviousLight || m_First == &light)
        RemoveLight(light);
    light.m_PreviousLight = m_Last;
    light.m_NextLight = nullptr;
    (m_Last ? m_Last->m_NextLight : m_First) = &light;
    m_Last = &light;
}

void LightManager::RemoveLight(Light& light)
{
    const bool listed = light.m_NextLight || light.m_PreviousLight || m_First == &light;
    if (!listed)
        return;
    (light.m_PreviousLight ? light.m_PreviousLight->m_NextLight : m_First) = light.m_NextLight;
    (light.m_NextLight ? light.m_NextLight->m_PreviousLight : m_Last) = light.m_PreviousLight;
    light.m_NextLight = light.m_PreviousLight = nullptr;
}

int LightManager::GetLightCount() const
{
    int count = 0;
    for (const Light* l = m_First; l; l = l->m_NextLight)
        ++count;
    return count;
}

void LightManager::GetLightsOfTypeOnLayer(int type, int layer, std::vector<Light*>& out) const
{
    out.clear();
    for (Light* l = m_First; l; l = l->m_NextLight)
        if (l->GetType() == type && (l->GetCullingMask() & (1u << layer)))
            out.push_back(l);
}

LightManager& GetLightManager()
{
    // Lives as long as the process: lights unlink themselves when they go.
    static LightManager* manager = new LightManager();
    return *manager;
}

namespace
{
float Luminance(const ColorRGBAf& c)
{
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

int32_t LightmapModeOf(const Light& light)
{
    if (light.GetType() == kLightArea)
        return 2;
    return light.GetActuallyLightmapped() ? light.GetLightmapping() : 0;
}

// Apex, then the four corners of the far face.
void SpotCorners(const Light& light, Vector3f out[5])
{
    const Matrix4x4f& w2l = light.GetWorldToLocalMatrix();
    const Vector3f right(w2l.Get(0, 0), w2l.Get(0, 1), w2l.Get(0, 2));
    const Vector3f up(w2l.Get(1, 0), w2l.Get(1, 1), w2l.Get(1, 2));
    const Vector3f forward(w2l.Get(2, 0), w2l.Get(2, 1), w2l.Get(2, 2));
    const float range = light.GetRange();
    const float half = range / light.GetCotanHalfSpotAngle();
    const Vector3f p = light.GetWorldPosition();
    const Vector3f far = p + forward * range;
    out[0] = p;
    out[1] = far - right * half - up * half;
    out[2] = far + right * half - up * half;
    out[3] = far + right * half + up * half;
    out[4] = far - right * half + up * half;
}

// Keeps the part of a convex polygon on the positive side of the plane.
void ClipPolygon(const std::vector<Vector3f>& in, const Plane& plane, std::vector<Vector3f>& out)
{
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % n];
        const float da = plane.GetDistanceToPoint(a), db = plane.GetDistanceToPoint(b);
        if (da >= 0)
            out.push_back(a);
        if ((da >= 0) != (db >= 0))
            out.push_back(a + (b - a) * (da / (da - db)));
    }
}

void FillCommon(ActiveLight& record, Light& light)
{
    record.light = &light;
    record.shadowData = nullptr;
    record.lightmapMode = LightmapModeOf(light);
    record.cullingMask = light.GetCullingMask();
    record.hasCookie = light.GetCookie() != nullptr;
    record.renderMode = light.GetRenderMode();
    record.type = light.GetType();
}
} // namespace

bool ComputeLightScreenRect(const LightCullView& view, const Light& light, Rectf& out)
{
    std::vector<std::vector<Vector3f>> polygons;
    const Vector3f p = light.GetWorldPosition();
    const float r = light.GetRange();
    if (light.GetType() == kLightPoint)
    {
        Vector3f c[8];
        for (int i = 0; i < 8; ++i)
            c[i] = p + Vector3f(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
        static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& face : kFaces)
            polygons.push_back({c[face[0]], c[face[1]], c[face[2]], c[face[3]]});
    }
    else if (light.GetType() == kLightSpot)
    {
        Vector3f c[5];
        SpotCorners(light, c);
        polygons.push_back({c[1], c[2], c[3], c[4]});
        for (int i = 0; i < 4; ++i)
            polygons.push_back({c[0], c[1 + i], c[1 + (i + 1) % 4]});
    }
    else
        return false;
    const float u = Dot(view.forward, view.position) + view.nearPlane;
    const Plane nearPlane(view.forward, -(u + 0.0001f * std::fabs(u)));
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    std::vector<Vector3f> clipped;
    for (const auto& polygon : polygons)
    {
        ClipPolygon(polygon, nearPlane, clipped);
        for (const Vector3f& v : clipped)
        {
            const Matrix4x4f& m = view.viewProjection;
            const float x = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3);
            const float y = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3);
            const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
            if (w == 0)
                continue;
            minX = std::min(minX, x / w), maxX = std::max(maxX, x / w);
            minY = std::min(minY, y / w), maxY = std::max(maxY, y / w);
        }
    }
    if (!(minX < maxX || minY < maxY))
    {
        out = Rectf(0, 0, 0, 0);
        return false;
    }
    // The bounds as they are: a light reaching past the view's edge has a rectangle reaching past
    // the screen's.
    out = Rectf((minX + 1) * 0.5f, (minY + 1) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    return true;
}

void CullLights(const CullSetup& setup, const LightCullView& view, ActiveLights& out)
{
    out.Clear();
    struct PointLike
    {
        Light* light;
        Vector3f centre;
        float radius;
        float fade;
    };
    std::vector<Light*> directional;
    std::vector<PointLike> inView, outside;
    const int total = GetLightManager().GetLightCount();
    directional.reserve(size_t(total));
    inView.reserve(size_t(total));
    outside.reserve(size_t(total));
    for (Light* light = GetLightManager().GetFirstLight(); light; light = light->m_NextLight)
    {
        // Transforms tell no one that they moved: the light reads its transform for each view.
        light->TransformChanged();
        const int type = light->GetType();
        if (type == kLightArea || (light->GetActuallyLightmapped() && light->GetLightmapping() == 2) ||
            !(light->GetCullingMask() & view.cullingMask) || light->GetIntensity() < 0.01f ||
            !light->IsValidToRender())
            continue;
        if (type == kLightDirectional)
        {
            directional.push_back(light);
            continue;
        }
        if (type != kLightSpot && type != kLightPoint)
        {
            ReportLogMessage("Unsupported light type", 0, "Runtime/Camera/LightManager", __LINE__,
                             LogModeError, light->GetInstanceID(), 0);
            continue;
        }
        const float radius =
            type == kLightPoint ? light->GetRange() : light->GetRange() * light->GetInvCosHalfSpotAngle();
        const Vector3f centre = light->GetWorldPosition();
        float d = 0;
        bool first = true;
        for (int i = 0; i < setup.planeCount; ++i)
        {
            const float distance = setup.planes[i].GetDistanceToPoint(centre);
            if (distance < 0 && (first || -distance < d))
            {
                d = -distance;
                first = false;
            }
        }
        // d is the distance outside the nearest plane the centre lies behind, so an outside light
        // fades from the edge of its sphere to twice its radius away.
        if (first)
            d = 0;
        if (radius > d)
            inView.push_back({light, centre, radius, 1.0f});
        else if (d < 2 * radius)
            outside.push_back({light, centre, radius, 1.0f - (d - radius) / radius});
    }
    // With occlusion culling the lights hidden behind the baked occluders go, and the kit's own
    // light query may drop more; the outside lights are not asked about.
    if (setup.useOcclusion && !inView.empty())
    {
        size_t kept = 0;
        for (const PointLike& p : inView)
        {
            const float minimum[3] = {p.centre.x - p.radius, p.centre.y - p.radius, p.centre.z - p.radius};
            const float maximum[3] = {p.centre.x + p.radius, p.centre.y + p.radius, p.centre.z + p.radius};
            if (Platform::Occlusion::IsBoxVisible(minimum, maximum))
                inView[kept++] = p;
        }
        inView.resize(kept);
        std::vector<float> spheres(inView.size() * 4);
        for (size_t i = 0; i < inView.size(); ++i)
        {
            spheres[i * 4 + 0] = inView[i].centre.x;
            spheres[i * 4 + 1] = inView[i].centre.y;
            spheres[i * 4 + 2] = inView[i].centre.z;
            spheres[i * 4 + 3] = inView[i].radius;
        }
        std::vector<uint8_t> visible(inView.size(), 1);
        Platform::Occlusion::QueryLightVisibility(spheres.data(), int(inView.size()), visible.data());
        kept = 0;
        for (size_t i = 0; i < inView.size(); ++i)
            if (visible[i])
                inView[kept++] = inView[i];
        inView.resize(kept);
    }

    out.lights.reserve(directional.size() + inView.size() + outside.size());
    Light* main = nullptr;
    float best = 0;
    for (Light* light : directional)
    {
        float score = 0;
        if (light->GetRenderMode() != kLightRenderNotImportant &&
            !(light->GetActuallyLightmapped() && light->GetLightmapping() == 2))
        {
            score = light->GetIntensity() * Luminance(light->GetColor());
            if (light->GetShadows().m_Type != 0)
                score *= 16;
        }
        if (score > best)
            best = score, main = light;
    }
    auto addDirectional = [&](Light* light)
    {
        ActiveLight record;
        FillCommon(record, *light);
        record.castsShadows = true;
        record.onScreen = true;
        const float inf = std::numeric_limits<float>::infinity();
        record.bounds = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
        record.screenRect = Rectf(0, 0, 1, 1);
        record.offScreen = false;
        record.fade = 1;
        out.lights.push_back(record);
    };
    out.hasMainLight = main != nullptr;
    if (main)
        addDirectional(main);
    for (Light* light : directional)
        if (light != main)
            addDirectional(light);
    out.numDirLights = int32_t(directional.size());

    auto fillPointLike = [&](ActiveLight& record, const PointLike& p, bool onScreen, const Rectf& rect)
    {
        Light& light = *p.light;
        FillCommon(record, light);
        record.onScreen = onScreen;
        record.offScreen = !onScreen;
        record.screenRect = rect;
        record.fade = p.fade;
        const float depth = Dot(view.forward, p.centre) - Dot(view.forward, view.position);
        float nearest;
        if (light.GetType() == kLightSpot)
        {
            Vector3f c[5];
            SpotCorners(light, c);
            MinMaxAABB box;
            float lo = 1e30f, hi = -1e30f;
            for (const Vector3f& v : c)
            {
                box.Encapsulate(v);
                const float z = Dot(view.forward, v) - Dot(view.forward, view.position);
                lo = std::min(lo, z), hi = std::max(hi, z);
            }
            record.bounds = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
            record.crossesNear = lo <= view.nearPlane * 1.001f;
            record.crossesFar = view.farPlane * 0.999f <= hi;
            nearest = std::max(lo, depth - p.radius);
            if (nearest > view.farPlane)
            {
                record.onScreen = false;
                record.screenRect = Rectf(0, 0, 0, 0);
            }
        }
        else
        {
            record.bounds = AABB(p.centre, Vector3f(p.radius, p.radius, p.radius));
            nearest = depth - p.radius;
            record.crossesNear = depth - 1.27f * p.radius <= view.nearPlane * 1.001f;
            record.crossesFar = view.farPlane * 0.999f <= depth + 1.27f * p.radius;
        }
        // Shadows are possible up to the shadow distance; the shadow code decides the rest.
        record.castsShadows = !(view.shadowDistance <= nearest) && view.shadowDistance > view.nearPlane;
        if (record.castsShadows && view.shadowCull && view.shadowCull->useFadeSphere)
        {
            const float reach = p.radius + view.shadowCull->fadeRadius;
            record.castsShadows = SqrMagnitude(p.centre - view.shadowCull->fadeCenter) <= reach * reach &&
                                  IsShadowReceiverInRange(*view.shadowCull, record.bounds);
        }
        if (record.lightmapMode == 1 && !record.castsShadows)
        {
            record.onScreen = false;
            record.screenRect = Rectf(0, 0, 0, 0);
        }
    };
    const int kTypes[2] = {kLightSpot, kLightPoint};
    int32_t* onScreenCounts[2] = {&out.numSpotLights, &out.numPointLights};
    int32_t* offScreenCounts[2] = {&out.numOffScreenSpotLights, &out.numOffScreenPointLights};
    for (int t = 0; t < 2; ++t)
        for (const PointLike& p : inView)
        {
            if (p.light->GetType() != kTypes[t])
                continue;
            Rectf rect;
            if (!ComputeLightScreenRect(view, *p.light, rect))
            {
                outside.push_back({p.light, p.centre, p.radius, 1.0f});
                continue;
            }
            if (rect.width > 1e-5f && rect.height > 1e-5f)
            {
                ActiveLight record;
                fillPointLike(record, p, true, rect);
                out.lights.push_back(record);
                ++*onScreenCounts[t];
            }
        }
    for (int t = 0; t < 2; ++t)
        for (const PointLike& p : outside)
        {
            if (p.light->GetType() != kTypes[t])
                continue;
            ActiveLight record;
            fillPointLike(record, p, false, Rectf(0, 0, 0, 0));
            out.lights.push_back(record);
            ++*offScreenCounts[t];
        }
}

namespace
{
bool BoxesOverlap(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

// The spot light's pyramid as planes (inside: non-negative), in world space.
void SpotPlanes(const Light& light, Plane planes[5])
{
    Vector3f c[5];
    SpotCorners(light, c);
    const Vector3f forward = light.GetForward();
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& a = c[1 + i];
        const Vector3f& b = c[1 + (i + 1) % 4];
        // Pointing into the pyramid: the corners run counter-clockwise seen from the apex.
        Vector3f n = Cross(a - c[0], b - c[0]);
        const float length = Magnitude(n);
        n = length > 0 ? n / length : Vector3f(0, 0, 0);
        planes[i] = Plane(n, -Dot(n, c[0]));
    }
    planes[4] = Plane(-forward, Dot(forward, c[0]) + light.GetRange());
}
} // namespace

void GetObjectLights(const ActiveLights& lights, const VisibleEntry& object, int rendererType,
                     uint32_t layerMask, bool lightmapped, bool dualLightmaps, std::vector<int32_t>& out)
{
    const TransformInfo& info = object.transform;
    for (size_t i = 0; i < lights.lights.size(); ++i)
    {
        const ActiveLight& active = lights.lights[i];
        if ((lightmapped && active.lightmapMode == 1 && !dualLightmaps) || !(active.cullingMask & layerMask))
            continue;
        if (active.type == kLightDirectional)
        {
            out.push_back(int32_t(i));
            continue;
        }
        if (!BoxesOverlap(active.bounds, info.worldAABB))
            continue;
        const Light& light = *active.light;
        if (active.type == kLightSpot)
        {
            Plane planes[5];
            SpotPlanes(light, planes);
            if (IsBoxOutsidePlanes(info.worldAABB, planes, 5))
                continue;
        }
        else if (rendererType != 4)
        {
            const Matrix4x4f& m = info.worldMatrix;
            const Vector3f d = light.GetWorldPosition() - Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
            const float s2 = info.invScale * info.invScale;
            Vector3f local;
            for (int r = 0; r < 3; ++r)
                local[r] = (m.Get(0, r) * d.x + m.Get(1, r) * d.y + m.Get(2, r) * d.z) * s2;
            const float radius = light.GetRange() * info.invScale;
            if (SqrDistanceToAABB(info.localAABB, local) > radius * radius)
                continue;
        }
        out.push_back(int32_t(i));
    }
}
