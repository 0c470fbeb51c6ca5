/*
 * Holds the listed lights in an intrusive doubly linked list and derives from it the lights of a
 * view and the lights of an object. CullLights filters the list for one view and writes records in
 * a fixed order: main directional light, other directionals, spots then points with a screen
 * rectangle, then spots and points without one. GetObjectLights walks those records for one object
 * and appends their indices, so it needs the CullLights result first, and its indices hold only
 * while that array stays unchanged. The records keep plain pointers to the lights, which must
 * therefore outlive them.
 */
#include "Runtime/Camera/LightManager.h"

#include <algorithm>
#include <cmath>

#include "Platform/Occlusion/OcclusionKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/GeometryHelpers.h"

LightManager::~LightManager()
{
    // RemoveLight moves m_First on to the next light, which is what ends this loop. It also clears
    // each light's links, so none keeps a pointer into a list that is gone.
    while (m_First)
        RemoveLight(*m_First);
}

void LightManager::AddLight(Light& light)
{
    // The only light of a list has both links null, so the comparison with m_First is needed to
    // see that it is listed. Adding a listed light again moves it to the end.
    if (light.m_NextLight || light.m_PreviousLight || m_First == &light)
        RemoveLight(light);
    light.m_PreviousLight = m_Last;
    light.m_NextLight = nullptr;
    (m_Last ? m_Last->m_NextLight : m_First) = &light;
    m_Last = &light;
}

void LightManager::RemoveLight(Light& light)
{
    // Removing an unlisted light does nothing, so callers need not track membership. For a list A,
    // B, C, removing B sets A's next to C and C's previous to A; at either end m_First or m_Last
    // takes the place of the missing neighbour.
    const bool listed = light.m_NextLight || light.m_PreviousLight || m_First == &light;
    if (!listed)
        return;
    (light.m_PreviousLight ? light.m_PreviousLight->m_NextLight : m_First) = light.m_NextLight;
    (light.m_NextLight ? light.m_NextLight->m_PreviousLight : m_Last) = light.m_PreviousLight;
    // Null links are what mark a light as unlisted. A loop that removes lights as it walks must
    // read m_NextLight before the call.
    light.m_NextLight = light.m_PreviousLight = nullptr;
}

int LightManager::GetLightCount() const
{
    // No counter is kept; each call walks the whole list.
    int count = 0;
    for (const Light* l = m_First; l; l = l->m_NextLight)
        ++count;
    return count;
}

void LightManager::GetLightsOfTypeOnLayer(int type, int layer, std::vector<Light*>& out) const
{
    // Earlier content of the vector is dropped. The layer must lie in 0 to 31, as it is a shift
    // count on a 32-bit value. Intensity and validity are not looked at.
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
    // The weights sum to 1, so white gives 1; alpha plays no part.
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

int32_t LightmapModeOf(const Light& light)
{
    // An area light counts as mode 2 whatever its own settings, and a light that was not actually
    // baked as 0. CullLights drops mode 2 lights before it makes records, so its records do not
    // hold that value.
    if (light.GetType() == kLightArea)
        return 2;
    return light.GetActuallyLightmapped() ? light.GetLightmapping() : 0;
}

// Apex, then the four corners of the far face, placed by the light-to-world matrix.
void SpotCorners(const Light& light, const Matrix4x4f& lightToWorld, Vector3f out[5])
{
    const float range = light.GetRange();
    // Dividing by the cotangent multiplies by the tangent of the half angle: a 30 degree spot with
    // range 10 has a far face reaching 10 / 3.732 = 2.68 to each side of the axis.
    const float half = range / light.GetCotanHalfSpotAngle();
    out[0] = lightToWorld.MultiplyPoint3(Vector3f(0, 0, 0));
    // The corners run around the face, so neighbours in the array share an edge;
    // ComputeLightScreenRect builds the side triangles from that order.
    out[1] = lightToWorld.MultiplyPoint3(Vector3f(-half, -half, range));
    out[2] = lightToWorld.MultiplyPoint3(Vector3f(half, -half, range));
    out[3] = lightToWorld.MultiplyPoint3(Vector3f(half, half, range));
    out[4] = lightToWorld.MultiplyPoint3(Vector3f(-half, half, range));
}

uint32_t CameraCullingMask(const ShadowCullData& data)
{
    // Without a camera every layer passes.
    return data.camera ? data.camera->GetCullingMask() : 0xFFFFFFFFu;
}

// Keeps the part of a convex polygon on the positive side of the plane.
void ClipPolygon(const std::vector<Vector3f>& in, const Plane& plane, std::vector<Vector3f>& out)
{
    // The result is cleared before the input is read, so the two must be different vectors. A
    // polygon wholly behind the plane gives an empty result.
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % n];
        const float da = plane.GetDistanceToPoint(a), db = plane.GetDistanceToPoint(b);
        if (da >= 0)
            out.push_back(a);
        // The edge crosses the plane, so one distance is negative and the other is not, and the
        // divisor cannot be zero. With da = 3 and db = -1 the new point lies 3 / 4 of the way from
        // a to b.
        if ((da >= 0) != (db >= 0))
            out.push_back(a + (b - a) * (da / (da - db)));
    }
}

void FillCommon(ActiveLight& record, Light& light)
{
    // Fills only what does not depend on the view; bounds, screen rectangle, fade and the shadow
    // flag are left to the caller.
    record.light = &light;
    record.shadowData = nullptr;
    record.lightmapMode = LightmapModeOf(light);
    record.cullingMask = light.GetCullingMask();
    record.hasCookie = light.GetCookie() != nullptr;
    record.renderMode = light.GetRenderMode();
    record.type = light.GetType();
}
} // namespace

// Clips the faces of the light's volume to the near plane, projects them and returns their bounds
// in units where the screen is 0 to 1. Projected x from -0.5 to 1.5 becomes x = 0.25 with width 1.
// Types other than point and spot return false and leave the rectangle untouched.
bool ComputeLightScreenRect(const ShadowCullData& shadowCullData, const Light& light,
                            const Matrix4x4f& lightToWorld, Rectf& out)
{
    std::vector<std::vector<Vector3f>> polygons;
    const Vector3f p = lightToWorld.GetPosition();
    const float r = light.GetRange();
    if (light.GetType() == kLightPoint)
    {
        // The box around the light's sphere, with bits 0, 1 and 2 of the index choosing the side
        // in x, y and z: corner 5 is (+r, -r, +r).
        Vector3f c[8];
        for (int i = 0; i < 8; ++i)
            c[i] = p + Vector3f(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r);
        // Corners go around each face, as ClipPolygon takes successive entries for edges. Winding
        // is free, since only the bounds are used.
        static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& face : kFaces)
            polygons.push_back({c[face[0]], c[face[1]], c[face[2]], c[face[3]]});
    }
    else if (light.GetType() == kLightSpot)
    {
        Vector3f c[5];
        SpotCorners(light, lightToWorld, c);
        polygons.push_back({c[1], c[2], c[3], c[4]});
        // The modulo closes the ring: the last side joins corners 4 and 1 to the apex.
        for (int i = 0; i < 4; ++i)
            polygons.push_back({c[0], c[1 + i], c[1 + (i + 1) % 4]});
    }
    else
        return false;
    const Vector3f& f = shadowCullData.viewDirection;
    const float u = Dot(f, shadowCullData.position) + shadowCullData.cameraNear;
    // Clipping has to come before the divide by w, since points behind the eye would project
    // mirrored. The plane sits slightly beyond the near plane, by an amount that grows with the
    // coordinates: u = 1000 moves it by 0.1.
    const Plane nearPlane(f, -(u + 0.0001f * std::fabs(u)));
    // The bounds start reversed, so they stay reversed when no vertex survives the clip and the
    // test after the loop fails.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    std::vector<Vector3f> clipped;
    for (const auto& polygon : polygons)
    {
        ClipPolygon(polygon, nearPlane, clipped);
        for (const Vector3f& v : clipped)
        {
            const Matrix4x4f& m = shadowCullData.cameraClip;
            const float x = m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z + m.Get(0, 3);
            const float y = m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z + m.Get(1, 3);
            const float w = m.Get(3, 0) * v.x + m.Get(3, 1) * v.y + m.Get(3, 2) * v.z + m.Get(3, 3);
            if (w == 0)
                continue;
            minX = std::min(minX, x / w), maxX = std::max(maxX, x / w);
            minY = std::min(minY, y / w), maxY = std::max(maxY, y / w);
        }
    }
    // Only a result without extent on both axes fails here. One that is flat on a single axis
    // returns true, and CullLights drops it by its own size test.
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

void CullLights(const CullSetup& setup, const ShadowCullData& shadowCullData, ActiveLights& out)
{
    const ShadowCullData& view = shadowCullData;
    const uint32_t cameraCullingMask = CameraCullingMask(view);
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
    // Each light ends in at most one of the three lists, so the total is enough room for each,
    // also for lights moved to the outside list later.
    const int total = GetLightManager().GetLightCount();
    directional.reserve(size_t(total));
    inView.reserve(size_t(total));
    outside.reserve(size_t(total));
    for (Light* light = GetLightManager().GetFirstLight(); light; light = light->m_NextLight)
    {
        const int type = light->GetType();
        // Dropped before any geometry: area lights, baked lights with lightmapping 2, lights
        // sharing no layer with the camera, nearly black ones and those not valid to render.
        if (type == kLightArea || (light->GetActuallyLightmapped() && light->GetLightmapping() == 2) ||
            !(light->GetCullingMask() & cameraCullingMask) || light->GetIntensity() < 0.01f ||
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
        // For a spot the sphere is centred on the apex and reaches the rim of the cone, so its
        // radius is the slant length: range 10 at 30 degrees gives 10.35.
        const float radius =
            type == kLightPoint ? light->GetRange() : light->GetRange() * light->GetInvCosHalfSpotAngle();
        const Vector3f centre = light->GetWorldPosition();
        float d = 0;
        bool first = true;
        for (int i = 0; i < setup.planeCount; ++i)
        {
            const float distance = setup.planes[i].GetDistanceToPoint(centre);
            // The smallest of the distances is kept: a centre 3 behind one plane and 8 behind
            // another gives 3, which errs towards keeping the light.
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
        // With radius 10, a light at d = 4 is in view with fade 1, one at d = 15 is outside with
        // fade 0.5, and one at d = 20 is dropped.
        if (radius > d)
            inView.push_back({light, centre, radius, 1.0f});
        else if (d < 2 * radius)
            outside.push_back({light, centre, radius, 1.0f - (d - radius) / radius});
    }
    // With occlusion culling the lights hidden behind the baked occluders go, and the kit's own
    // light query may drop more; the outside lights are not asked about.
    if (setup.useOcclusion && !inView.empty())
    {
        // Compacts in place: the write index cannot pass the element being read, and the order of
        // the lights is kept.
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
        // Starts as all visible, so a light whose entry the query leaves alone is kept.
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
    // A light must score above zero to become the main one, so black lights and those marked not
    // important cannot. On a tie the light listed first wins.
    float best = 0;
    for (Light* light : directional)
    {
        float score = 0;
        if (light->GetRenderMode() != kLightRenderNotImportant &&
            !(light->GetActuallyLightmapped() && light->GetLightmapping() == 2))
        {
            score = light->GetIntensity() * Luminance(light->GetColor());
            // Shadows outweigh brightness: a white light of intensity 0.5 with shadows scores 8,
            // one of intensity 7 without them scores 7.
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
        // A directional light has no place, so infinite extents and the full screen rectangle
        // stand for reaching everything.
        record.bounds = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
        record.screenRect = Rectf(0, 0, 1, 1);
        record.offScreen = false;
        record.fade = 1;
        out.lights.push_back(record);
    };
    out.hasMainLight = main != nullptr;
    // The main light goes in first, so it is at index 0 whenever hasMainLight is set; numDirLights
    // counts it too.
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
        const Matrix4x4f lightToWorld = LightToWorld(light);
        record.onScreen = onScreen;
        record.offScreen = !onScreen;
        record.screenRect = rect;
        record.fade = p.fade;
        const Vector3f& forward = view.viewDirection;
        // Distance of the centre from the eye along the view direction, negative behind the eye.
        const float depth = Dot(forward, p.centre) - Dot(forward, view.position);
        float nearest;
        if (light.GetType() == kLightSpot)
        {
            Vector3f c[5];
            SpotCorners(light, lightToWorld, c);
            MinMaxAABB box;
            float lo = 1e30f, hi = -1e30f;
            for (const Vector3f& v : c)
            {
                box.Encapsulate(v);
                const float z = Dot(forward, v) - Dot(forward, view.position);
                lo = std::min(lo, z), hi = std::max(hi, z);
            }
            record.bounds = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
            record.crossesNear = lo <= view.cameraNear * 1.001f;
            record.crossesFar = view.cameraFar * 0.999f <= hi;
            // The corners and the sphere each give a lower limit for where the light begins, so
            // the larger one is the tighter.
            nearest = std::max(lo, depth - p.radius);
            // A spot starting beyond the far plane loses its rectangle, but its record stays in
            // the list and in the caller's count.
            if (nearest > view.cameraFar)
            {
                record.onScreen = false;
                record.screenRect = Rectf(0, 0, 0, 0);
            }
        }
        else
        {
            record.bounds = AABB(p.centre, Vector3f(p.radius, p.radius, p.radius));
            nearest = depth - p.radius;
            // The plane tests take the sphere 27 percent larger than the range, so a light close
            // to a plane already counts as crossing it; nearest uses the plain radius.
            record.crossesNear = depth - 1.27f * p.radius <= view.cameraNear * 1.001f;
            record.crossesFar = view.cameraFar * 0.999f <= depth + 1.27f * p.radius;
        }
        // Shadows are possible up to the shadow distance; the shadow code decides the rest.
        record.castsShadows = !(view.shadowDistance <= nearest) && view.shadowDistance > view.cameraNear;
        if (record.castsShadows && view.useFadeSphere)
        {
            // Two spheres meet when their centres are no further apart than the sum of the radii;
            // comparing squares avoids the root.
            const float reach = p.radius + view.fadeRadius;
            record.castsShadows = SqrMagnitude(p.centre - view.fadeCenter) <= reach * reach &&
                                  IsShadowReceiverInRange(view, record.bounds);
        }
        // Has to follow the shadow decision: a baked light with lightmapping 1 keeps its screen
        // presence only where it may cast shadows. Its record is still added.
        if (record.lightmapMode == 1 && !record.castsShadows)
        {
            record.onScreen = false;
            record.screenRect = Rectf(0, 0, 0, 0);
        }
    };
    // The index t pairs each type with its counters, so the three arrays must keep the same order.
    const int kTypes[2] = {kLightSpot, kLightPoint};
    int32_t* onScreenCounts[2] = {&out.numSpotLights, &out.numPointLights};
    int32_t* offScreenCounts[2] = {&out.numOffScreenSpotLights, &out.numOffScreenPointLights};
    for (int t = 0; t < 2; ++t)
        for (const PointLike& p : inView)
        {
            if (p.light->GetType() != kTypes[t])
                continue;
            Rectf rect;
            if (!ComputeLightScreenRect(view, *p.light, LightToWorld(*p.light), rect))
            {
                // A light near the view whose volume projects to nothing continues as an outside
                // light at full fade. The loop over the outside lights has to run after this one
                // to pick it up.
                outside.push_back({p.light, p.centre, p.radius, 1.0f});
                continue;
            }
            // A sliver thinner than this is dropped altogether and does not join the outside
            // lights.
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
    // Boxes that merely touch do not overlap: centres 5 apart with extents 2 and 3 fail.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

// The spot light's frustum as a clip matrix of world space: the perspective of the spot cone
// from near = max(range x 1e-5, 1e-4) to the range, seen from the light with its z axis flipped.
Matrix4x4f SpotFrustum(const Light& light)
{
    const float range = light.GetRange();
    Matrix4x4f projection;
    // The lower limit keeps the near distance above zero for short ranges; a range of 100 gives
    // 0.001.
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(range * 1e-5f, 1e-4f), range);
    Matrix4x4f flip;
    // The light shines along its +Z while the projection looks along -Z, so z is negated between
    // the two.
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f view, clip;
    MultiplyMatrices4x4(&flip, &light.GetWorldToLocalMatrix(), &view);
    MultiplyMatrices4x4(&projection, &view, &clip);
    return clip;
}
} // namespace

void GetObjectLights(const ActiveLights& activeLights, const AABB& worldBounds, const AABB& localBounds,
                     const VisibleEntry& visibleObject, float inverseScale, int rendererType,
                     uint32_t layerMask, bool lightmappedFlag, bool dualLightmapsFlag,
                     std::vector<int32_t>& out)
{
    // Indices are appended in record order and the vector is not cleared here. Whether a light is
    // on screen is not asked, so off-screen lights can be returned as well.
    const Matrix4x4f& objectMatrix = visibleObject.transform.worldMatrix;
    for (size_t i = 0; i < activeLights.lights.size(); ++i)
    {
        const ActiveLight& active = activeLights.lights[i];
        // An object with lightmaps skips mode 1 lights, unless dual lightmaps are in use.
        if ((lightmappedFlag && active.lightmapMode == 1 && !dualLightmapsFlag) ||
            !(active.cullingMask & layerMask))
            continue;
        if (active.type == kLightDirectional)
        {
            out.push_back(int32_t(i));
            continue;
        }
        if (!BoxesOverlap(active.bounds, worldBounds))
            continue;
        const Light& light = *active.light;
        if (active.type == kLightSpot)
        {
            // The frustum taken into the object's own space meets its own box: a long or turned
            // object beside the cone is not lit because its world box reaches into it.
            const Matrix4x4f frustum = SpotFrustum(light);
            Matrix4x4f local;
            // The product takes object space straight to clip space, so the planes extracted from
            // it are already in object space and the object matrix need not be inverted.
            MultiplyMatrices4x4(&frustum, &objectMatrix, &local);
            Plane planes[6];
            ExtractProjectionPlanes(local, planes);
            if (IsBoxOutsidePlanes(localBounds, planes, 6))
                continue;
        }
        else if (rendererType != 4)
        {
            const Matrix4x4f& m = objectMatrix;
            const Vector3f d = light.GetWorldPosition() - Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
            // The transposed matrix times the squared inverse scale undoes rotation and uniform
            // scale without a full inverse. At scale 2, unrotated, an offset of 4 gives 2 x 4 x
            // 0.25 = 2. This relies on the scale being uniform and inverseScale being its
            // reciprocal.
            const float s2 = inverseScale * inverseScale;
            Vector3f local;
            for (int r = 0; r < 3; ++r)
                local[r] = (m.Get(0, r) * d.x + m.Get(1, r) * d.y + m.Get(2, r) * d.z) * s2;
            const float radius = light.GetRange() * inverseScale;
            // Range is brought into object space as well, 10 becoming 5 at scale 2. A box exactly
            // at the range is still lit.
            if (SqrDistanceToAABB(localBounds, local) > radius * radius)
                continue;
        }
        out.push_back(int32_t(i));
    }
}
