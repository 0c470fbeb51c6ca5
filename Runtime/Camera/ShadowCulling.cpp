// The shadowed part of a camera's view, the receiver range and fade values, a light's
// caster-culling planes, and the collection of the casters that throw shadows into the view.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SceneRegistry.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Works out which objects must be drawn into a light's shadow maps for one camera view.
// SetupShadowCullData cuts the view at the shadow distance and stores it in ShadowCullData, which
// the culling functions read, so it has to run first. CullShadowCasters turns a light and that
// data into index lists, GenerateShadowCasterParts expands those lists into casters with ranges of
// drawable parts, and CullCascadedShadowCasters clears the bits of cascades a caster cannot
// shadow. SetupShadowCullPlanes holds the geometry that the light and cascade tests share. The
// fade functions need only the camera and the quality settings.
float QualityShadowDistance()
{
    QualitySettings* quality = GetQualitySettings();
    // Without quality settings the distance is 0, which puts the far shadow plane at the camera
    // and sends CalculateShadowFadeParams to its constant branch.
    return quality ? quality->GetCurrent().shadowDistance : 0.0f;
}

bool StableFit()
{
    QualitySettings* quality = GetQualitySettings();
    return quality && quality->GetCurrent().shadowProjection != 0;
}

Vector3f ViewDirection(Camera& camera)
{
    const Vector3f f = -camera.GetCameraToWorldMatrix().GetAxisZ();
    // A camera matrix scaled to almost nothing has no usable axis; the zero vector avoids a
    // division by that tiny length.
    return Magnitude(f) > 0.00001f ? Normalize(f) : Vector3f::zero;
}

// True when the four near-to-far edges of the clip frustum run straight from the camera, as
// they do for a plain perspective projection.
bool EdgesMeetAtCamera(const Matrix4x4f& clip, const Vector3f& position, float zNear, float zFar)
{
    Matrix4x4f inverse;
    if (!clip.Invert(inverse))
        return false;
    Vector3f corners[8];
    GetFrustumCorners(inverse, corners);
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& n = corners[i];
        const Vector3f& f = corners[i + 4];
        // In a plain perspective a far corner is its near corner pushed away from the camera by
        // far / near. With 0.5 and 100 the factor is 200, so a near offset of (0.1, 0.1, 0.5) must
        // land at (20, 20, 100).
        const Vector3f predicted = position + (n - position) * (zFar / zNear);
        // Both sides are squared, so 0.01 allows a miss of a tenth of the edge's length.
        if (SqrMagnitude(predicted - f) > 0.01f * SqrMagnitude(f - n))
            return false;
    }
    return true;
}

// Outward directions of the clip cube's faces, indexed by the enum below. The sum of two
// neighbours, minus and plus a third, gives the ends of their shared edge: left + bottom with far
// gives (-1, -1, -1) and (-1, -1, 1).
const Vector3f kPlaneDirections[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
enum
{
    kLeft,
    kRight,
    kBottom,
    kTop,
    kNear,
    kFar
};
// The side planes in the order their edges go round.
const int kSideCycle[4] = {kLeft, kBottom, kRight, kTop};

// Takes a corner of the clip cube to world space and slides it along the line from the camera. As
// the volume's side edges meet at the camera, scaling the offset changes the depth without leaving
// the edge: a far corner at depth 1000 with a farScale of 0.15 lands at depth 150.
Vector3f EdgeCorner(const Matrix4x4f& inverseClip, const Vector3f& device, const Vector3f& cameraPosition,
                    float nearScale, float farScale)
{
    const float x = device.x, y = device.y, z = device.z;
    const float w = inverseClip.Get(3, 0) * x + inverseClip.Get(3, 1) * y + inverseClip.Get(3, 2) * z +
                    inverseClip.Get(3, 3);
    Vector3f world = Vector3f::zero;
    if (std::fabs(w) > 0.0000001f)
        world = inverseClip.MultiplyPoint3(device) / w;
    const float scale = z < 0 ? nearScale : farScale;
    return cameraPosition + (world - cameraPosition) * scale;
}

// Builds the plane that holds the edge shared by planes a and b and either the light's position
// or, for a directional light, its direction. c only gives the axis on which the two ends of the
// edge lie. Returns false and leaves out untouched when a directional light runs almost along the
// edge.
bool BuildEdgePlane(const Plane planes[6], const Matrix4x4f& inverseClip, const Vector3f& cameraPosition,
                    float nearScale, float farScale, int lightType, const Vector3f& lightVector, int a, int b,
                    int c, Plane& out)
{
    const Vector3f base = kPlaneDirections[a] + kPlaneDirections[b];
    const Vector3f c1 =
        EdgeCorner(inverseClip, base - kPlaneDirections[c], cameraPosition, nearScale, farScale);
    const Vector3f c2 =
        EdgeCorner(inverseClip, base + kPlaneDirections[c], cameraPosition, nearScale, farScale);
    Vector3f n;
    if (lightType != kLightDirectional)
    {
        n = Cross(c1 - lightVector, c2 - lightVector);
        const float length = Magnitude(n);
        n = length > 0 ? n / length : Vector3f::zero;
    }
    else
    {
        const Vector3f edge = c2 - c1;
        const float edgeLength = Magnitude(edge);
        const Vector3f e = edgeLength > 0 ? edge / edgeLength : Vector3f::zero;
        n = Cross(e, lightVector);
        const float length = Magnitude(n);
        // With a unit light vector this length is the sine of the angle between edge and light;
        // near 0 the two span no plane.
        if (length < 0.001f)
            return false;
        n = n / length;
    }
    // The sign of a cross product depends on the order of the corners, so the normal is turned to
    // the inner side of a and b, whose normals point into the frustum.
    if (Dot(n, planes[a].normal + planes[b].normal) < 0)
        n = -n;
    out = Plane(n, -Dot(n, c1));
    return true;
}
} // namespace

// Places a sphere ahead of the camera whose front ends exactly at the shadow distance. A field of
// view of 90 gives k = 0.2, so a distance of 100 puts the center 20 ahead with a radius of 80.
// Without the stable fit, center and radius keep the caller's values, which
// CalculateShadowFadeParams relies on.
bool CalculateShadowFadeSphere(Camera& camera, Vector3f& center, float& radius)
{
    if (!StableFit())
        return false;
    const float distance = QualityShadowDistance();
    const float k = std::clamp(1.0f - camera.GetFieldOfView() / 180.0f, 0.0f, 1.0f) * 0.4f;
    center = camera.GetPosition() + ViewDirection(camera) * (k * distance);
    radius = (1.0f - k) * distance;
    return true;
}

// Packs the fade as scale and offset: distance * data[2] + data[3] rises from 0 to 1 over the last
// stretch before r, 0.2 * c long. With c = r = 100 they are 0.05 and -4, so distance 80 gives 0
// and distance 100 gives 1.
void CalculateShadowFadeParams(Camera& camera, float strength, float data[4], float fade[4])
{
    const float c = std::min(camera.GetFar(), QualityShadowDistance());
    float r = c;
    Vector3f center = camera.GetPosition();
    const bool sphere = CalculateShadowFadeSphere(camera, center, r);
    data[0] = 1.0f - strength;
    if (r > 0)
    {
        data[1] = camera.GetFar() / c;
        data[2] = 1.0f / (0.2f * c);
        data[3] = -(r - 0.2f * c) / (0.2f * c);
    }
    else
    {
        data[1] = std::numeric_limits<float>::infinity();
        // Scale 0 and offset 1 give 1 at every distance, without dividing by an empty range.
        data[2] = 0;
        data[3] = 1;
    }
    fade[0] = center.x, fade[1] = center.y, fade[2] = center.z;
    fade[3] = sphere ? 1.0f : 0.0f;
}

// The camera, the replacement shader and the setup are kept as bare pointers, so they have to
// outlive out.
void SetupShadowCullData(Camera& camera, const Vector3f& position, Shader* replacementShader,
                         int32_t replacementTagID, bool replacementTagSet, const CullSetup* setup,
                         ShadowCullData& out)
{
    const Rectf viewport = camera.GetScreenViewportRect(true);
    out.viewWidth = viewport.width;
    out.viewHeight = viewport.height;
    const float zNear = camera.GetNear(), zFar = camera.GetFar();
    // The far clip caps the distance, which keeps shadowRangeRatio at or below 1 for a positive
    // far clip: distance 150 and far 1000 give 0.15.
    const float distance = std::min(QualityShadowDistance(), zFar);
    const Vector3f f = ViewDirection(camera);
    out.camera = &camera;
    out.position = position;
    out.viewDirection = f;
    out.shadowDistance = distance;
    out.cameraNear = zNear;
    out.cameraFar = zFar;
    out.shadowRangeRatio = zFar > 0 ? distance / zFar : 0.0f;
    out.cameraClip = camera.GetWorldToClipMatrix();

    // EdgeCorner scales corners away from the camera position, which is only right when the edges
    // meet there.
    if (EdgesMeetAtCamera(out.cameraClip, position, zNear, zFar))
        out.shadowClip = out.cameraClip;
    else
    {
        // Oblique and other custom projections: the camera's standard projection stands in.
        Matrix4x4f projection;
        projection.SetPerspective(camera.GetFieldOfView(), camera.GetAspect(), zNear, zFar);
        MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &out.shadowClip);
    }
    if (!out.shadowClip.Invert(out.shadowClipInverse))
        out.shadowClipInverse.SetIdentity();

    ExtractProjectionPlanes(out.shadowClip, out.shadowPlanes);
    // The camera's depth along its own view direction. Adding a distance to it gives the offset of
    // a far plane at that distance, which is how the camera's far plane below and the layer planes
    // in IsShadowCasterCandidate are made.
    out.farPlaneBase = Dot(f, position);
    // Near and far are rebuilt from the view direction because the clip matrix ends at zFar, not
    // at the shadow distance. With the camera at depth 10 and a distance of 150, the far plane
    // yields 160 minus a point's depth, negative once the point is out of range.
    out.shadowPlanes[kNear] = Plane(f, -Dot(f, position) - zNear);
    out.shadowPlanes[kFar] = Plane(-f, Dot(f, position) + distance);
    std::copy(out.shadowPlanes, out.shadowPlanes + 6, out.cameraFrustumPlanes);
    out.cameraFrustumPlanes[kFar].distance = out.farPlaneBase + zFar;

    out.fadeCenter = Vector3f::zero;
    out.fadeRadius = 1e15f;
    out.useFadeSphere = false;
    Vector3f center;
    float radius;
    if (CalculateShadowFadeSphere(camera, center, radius))
    {
        out.fadeCenter = center;
        out.fadeRadius = radius;
        out.useFadeSphere = true;
    }
    out.fadeRadiusSq = out.fadeRadius * out.fadeRadius;

    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.replacementShader = replacementShader;
    out.replacementTagID = replacementTagID;
    out.replacementTagSet = replacementTagSet;
    out.cullSetup = setup;
}

bool IsShadowReceiverInRange(const ShadowCullData& data, const AABB& box)
{
    if (!data.useFadeSphere)
        return !IsBoxOutsidePlanes(box, &data.shadowPlanes[kFar], 1);
    // A center inside the sphere settles the question cheaply; a large box with its center outside
    // can still reach in, which the nearest-point test below catches.
    if (SqrMagnitude(box.m_Center - data.fadeCenter) < data.fadeRadiusSq)
        return true;
    return SqrDistanceToAABB(box, data.fadeCenter) < data.fadeRadiusSq;
}

// Builds the volume from which a caster can shadow the given frustum: the planes through which
// light leaves it, plus planes through its silhouette edges. Planes where light enters are
// dropped, so casters in front of them survive. For light (0, -1, 0), a floor with normal (0, 1,
// 0) gives -1 and stays, while a ceiling with (0, -1, 0) gives 1 and goes. lightVector is the
// light's direction if directional, otherwise its position. A face marked in skip is not added
// itself.
void SetupShadowCullPlanes(const Plane planes[6], const Matrix4x4f& inverseClip,
                           const Vector3f& cameraPosition, float nearScale, float farScale, int lightType,
                           const Vector3f& lightVector, const bool skip[6], ShadowCullPlanes& out)
{
    out.count = 0;
    bool lit[6], usable[6];
    Plane adjusted[6];
    std::copy(planes, planes + 6, adjusted);
    // Returns false once ten planes are stored, which ends the build. Leaving planes out only
    // enlarges the volume, so casters are kept rather than lost.
    auto add = [&](const Plane& plane)
    {
        if (out.count < 10)
            out.planes[out.count++] = plane;
        return out.count < 10;
    };
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f& n = planes[i].normal;
        if (lightType == kLightDirectional)
        {
            usable[i] = true;
            lit[i] = Dot(n, lightVector) < 0;
        }
        else
        {
            const float t = Dot(n, lightVector) + planes[i].distance;
            // The light is outside this plane and shines in through it, so the plane must not cut
            // off the casters between them.
            if (t <= -0.01f)
            {
                usable[i] = true;
                lit[i] = false;
                continue;
            }
            lit[i] = true;
            // A light within 0.01 of the plane is almost level with the edges in it, so the plane
            // is kept but takes no part in edge planes.
            usable[i] = !(t < 0.01f);
            // A light just outside has the plane moved back onto it: t = -0.005 adds 0.005 to the
            // distance.
            if (t < 0)
                adjusted[i].distance = planes[i].distance - t;
        }
        if (lit[i] && !skip[i] && !add(adjusted[i]))
            return;
    }
    auto edge = [&](int a, int b, int c)
    {
        Plane plane;
        // An edge that spans no plane is passed over; only a full list stops the loops.
        if (BuildEdgePlane(adjusted, inverseClip, cameraPosition, nearScale, farScale, lightType, lightVector,
                           a, b, c, plane))
            return add(plane);
        return true;
    };
    // Where a lit side meets an unlit one lies a silhouette edge. It runs from near to far, hence
    // kFar as the axis.
    for (int s = 0; s < 4; ++s)
    {
        const int a = kSideCycle[s], b = kSideCycle[(s + 1) & 3];
        if (!skip[a] && lit[a] != lit[b] && usable[a] && usable[b] && !edge(a, b, kFar))
            return;
    }
    // The edges round the near and far faces. b is the side that meets the face, and the next side
    // in the cycle gives the axis along their edge.
    for (int a : {kNear, kFar})
    {
        if (skip[a])
            continue;
        for (int s = 0; s < 4; ++s)
        {
            const int b = kSideCycle[s], c = kSideCycle[(s + 1) & 3];
            if (lit[a] != lit[b] && usable[a] && usable[b] && !edge(a, b, c))
                return;
        }
    }
}

void SetupLightShadowCullPlanes(const Plane planes[6], const Matrix4x4f& inverseClip,
                                const Vector3f& cameraPosition, float nearScale, float farScale,
                                int lightType, const Matrix4x4f& lightToWorld, ShadowCullPlanes& out)
{
    // The axis is normalized because BuildEdgePlane compares a sine with a fixed limit.
    const Vector3f lightVector =
        lightType == kLightDirectional ? Normalize(lightToWorld.GetAxisZ()) : lightToWorld.GetPosition();
    const bool noSkip[6] = {};
    SetupShadowCullPlanes(planes, inverseClip, cameraPosition, nearScale, farScale, lightType, lightVector,
                          noSkip, out);
}

// ---- Casters ----

namespace
{
// The spot light's view volume as a clip matrix of world space.
Matrix4x4f SpotClip(const Light& light)
{
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
    Matrix4x4f flip;
    // The projection looks down negative z while the light shines along its positive z, so z is
    // flipped between the two.
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f view, clip;
    MultiplyMatrices4x4(&flip, &light.GetWorldToLocalMatrix(), &view);
    MultiplyMatrices4x4(&projection, &view, &clip);
    return clip;
}
} // namespace

bool IsShadowCasterCandidate(const ShadowCasterContext& context, const SceneEntry& entry, const AABB& box)
{
    const BaseRenderer* renderer = entry.renderer;
    if (!renderer || !renderer->GetCastShadows())
        return false;
    if (context.excludeLightmapped && renderer->HasLightmapIndex())
        return false;
    // The layer serves as a shift count and as an index into 32 distances, so it has to be within
    // 0 to 31 first.
    if (entry.layer < 0 || entry.layer > 31 || !(context.cullingMask & (1u << entry.layer)))
        return false;
    const ShadowCullData& data = *context.data;
    const float d = data.layerCullDistances[entry.layer];
    // A distance of 0 means that the layer has no limit of its own.
    if (d == 0)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(box.m_Center - data.position) <= d * d;
    const Plane layerFar(data.shadowPlanes[kFar].normal, data.farPlaneBase + d);
    return !IsBoxOutsidePlanes(box, &layerFar, 1);
}

// Keeps the camera's object lists but swaps its planes for the light's caster volume.
// data.cullSetup is read unchecked here, so callers test it first, as CullShadowCasters does.
CullSetup ShadowCasterCullSetup(const Light& light, const ShadowCullData& data)
{
    CullSetup setup = *data.cullSetup;
    const int type = light.GetType();
    const Matrix4x4f lightToWorld = LightToWorld(light);
    ShadowCullPlanes planes;
    // The inverse matrix ends at the camera's far clip while the planes end at the shadow
    // distance; shadowRangeRatio pulls the far corners in to match.
    SetupLightShadowCullPlanes(data.shadowPlanes, data.shadowClipInverse, data.position, 1.0f,
                               data.shadowRangeRatio, type, lightToWorld, planes);
    std::copy(planes.planes, planes.planes + planes.count, setup.planes);
    setup.planeCount = planes.count;
    // IsShadowCasterCandidate applies the layer distances later, measured from the camera.
    setup.layerCullMode = kLayerCullNone;
    // This vector points back towards the light, opposite to the one the planes were built with.
    if (type == kLightDirectional)
        setup.lightDirection = lightToWorld.MultiplyVector3(Vector3f(0, 0, -1));
    return setup;
}

// Gathers the objects inside the caster volume, then removes those that fail the light's own
// tests. The results are indices into the lists of data.cullSetup and lose their meaning if those
// change.
void CullShadowCasters(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                       ShadowVisibleList& lists)
{
    // Clearing comes before the early return, so a missing setup yields empty lists and not those
    // of an earlier light.
    for (std::vector<int32_t>& list : lists)
        list.clear();
    if (!data.cullSetup)
        return;
    const int type = light.GetType();
    const CullSetup setup = ShadowCasterCullSetup(light, data);
    if (type == kLightDirectional && setup.useOcclusion)
        CullShadowCastersWithOcclusion(setup, lists);
    else
        for (int l = 0; l < kCullListCount; ++l)
        {
            const CullEntryList& list = setup.lists[l];
            for (int i = 0; i < list.count; ++i)
                if (!IsBoxOutsidePlanes(list.bounds[i], setup.planes, setup.planeCount) &&
                    IsEntryVisible(list.entries[i], list.bounds[i], setup))
                    lists[l].push_back(i);
        }

    // A layer has to be in both the light's mask and the camera's.
    ShadowCasterContext context{&data, excludeLightmapped,
                                light.GetCullingMask() & data.cullSetup->cullingMask};
    const Vector3f lightPosition = light.GetWorldPosition();
    const float range = light.GetRange();
    Matrix4x4f spot;
    Plane spotPlanes[6];
    if (type == kLightSpot)
    {
        spot = SpotClip(light);
        ExtractProjectionPlanes(spot, spotPlanes);
    }
    for (int l = 0; l < kCullListCount; ++l)
    {
        const CullEntryList& list = setup.lists[l];
        std::vector<int32_t>& visible = lists[l];
        size_t kept = 0;
        // The list is compacted in place. kept never passes the read position, so no unread index
        // is overwritten and the order is preserved.
        for (int32_t i : visible)
        {
            const SceneEntry& entry = list.entries[i];
            const AABB& box = list.bounds[i];
            if (!IsShadowCasterCandidate(context, entry, box))
                continue;
            if (type == kLightPoint && !(SqrDistanceToAABB(box, lightPosition) < range * range))
                continue;
            if (type == kLightSpot)
            {
                if (IsBoxOutsidePlanes(box, spotPlanes, 6))
                    continue;
                // The world box of a turned object is loose: a thin bar 10 long at 45 degrees
                // fills a box of about 7 by 7. Planes taken from spot * world lie in the object's
                // own space, where its tighter local box can be tested.
                BaseRenderer& renderer = *entry.renderer;
                const TransformInfo& info = renderer.GetTransformInfo();
                Matrix4x4f local;
                MultiplyMatrices4x4(&spot, &info.worldMatrix, &local);
                Plane localPlanes[6];
                ExtractProjectionPlanes(local, localPlanes);
                if (IsBoxOutsidePlanes(info.localAABB, localPlanes, 6))
                    continue;
            }
            visible[kept++] = i;
        }
        visible.resize(kept);
    }
}

// Appends without clearing, and each caster records where its parts begin and end. Casters point
// into the setup's entries and bounds, which must outlive them. The lists must come from a cull
// with the same setup.
void GenerateShadowCasterParts(const Light& light, const ShadowCullData& data, const ShadowVisibleList& lists,
                               MinMaxAABB& casterBounds, dynamic_array<ShadowCaster>& casters,
                               dynamic_array<ShadowCasterPart>& parts)
{
    if (!data.cullSetup)
        return;
    const bool directional = light.GetType() == kLightDirectional;
    Shader* replacement = data.replacementShader;
    for (int l = 0; l < kCullListCount; ++l)
    {
        const CullEntryList& list = data.cullSetup->lists[l];
        for (int32_t i : lists[l])
        {
            const SceneEntry& entry = list.entries[i];
            const AABB& box = list.bounds[i];
            BaseRenderer* renderer = entry.renderer;
            if (!renderer)
                continue;
            // This frustum reaches to the camera's far clip, not just to the shadow distance.
            // Casters outside it are still added but do not grow casterBounds, and lights of other
            // types leave the bounds alone.
            const bool inView = directional && !IsBoxOutsidePlanes(box, data.cameraFrustumPlanes, 6);
            const int32_t first = int32_t(parts.size());
            for (int m = 0; m < renderer->GetMaterialCount(); ++m)
            {
                Vantu::Material* material = renderer->GetMaterial(m);
                if (!material)
                    continue;
                Shader* shader = material->GetShader();
                if (!shader)
                    continue;
                int subShader;
                if (replacement)
                {
                    // With a tag set, the material's tag value picks the replacement's subshader
                    // of the same value. A material without the tag, or with a value the
                    // replacement lacks, adds no part.
                    if (data.replacementTagSet)
                    {
                        const Prismel::RuntimeShader* runtime = shader->GetRuntimeShader();
                        const int32_t value = runtime ? runtime->GetTag(data.replacementTagID, true) : -1;
                        if (value < 0)
                            continue;
                        subShader = replacement->GetSubShaderWithTagValue(data.replacementTagID, value);
                        if (subShader == -1)
                            continue;
                    }
                    else
                        subShader = 0;
                    shader = replacement;
                }
                else
                    subShader = shader->GetActiveSubShaderIndex();
                if (!shader->GetShadowCasterPassToUse(subShader))
                    continue;
                parts.push_back({renderer->GetSubsetIndex(m), subShader, shader, material});
            }
            // An object that added no part would have an empty range, so it becomes no caster and
            // leaves the bounds unchanged.
            if (int32_t(parts.size()) == first)
                continue;
            casters.push_back({&entry, &box, first, int32_t(parts.size()), 1u});
            if (inView)
            {
                casterBounds.Encapsulate(box.m_Center - box.m_Extent);
                casterBounds.Encapsulate(box.m_Center + box.m_Extent);
            }
        }
    }
}

// Clears a caster's bit for each cascade it cannot shadow: with four cascades the mask starts at
// 15 and becomes 13 when cascade 1 is ruled out. A cascade not in use is passed over by both tests
// and keeps its bit.
void CullCascadedShadowCasters(dynamic_array<ShadowCaster>& casters, const ShadowCascade* cascades, int count,
                               const Matrix4x4f& lightRotation, const Vector3f& lightDirection,
                               const ShadowCullData& data)
{
    const bool stable = StableFit();
    // With one cascade and no stable fit neither test applies, so casters keep the mask of 1 that
    // GenerateShadowCasterParts gave them.
    if (!stable && count == 1)
        return;
    count = std::clamp(count, 1, 4);
    Matrix4x4f worldToLightRotation = lightRotation;
    // A transpose undoes a rotation only if the matrix holds no scale.
    worldToLightRotation.Transpose();
    Vector3f centers[4];
    float radii[4] = {};
    ShadowCullPlanes planes[4];
    for (int i = 0; i < count; ++i)
    {
        const ShadowCascade& cascade = cascades[i];
        if (!cascade.inUse)
            continue;
        if (stable)
        {
            centers[i] = worldToLightRotation.MultiplyVector3(cascade.sphereCenter);
            radii[i] = cascade.sphereRadius;
        }
        if (count > 1)
        {
            Plane six[6];
            std::copy(data.shadowPlanes, data.shadowPlanes + 6, six);
            // Moves the end planes to the cascade's split. With near 0.3, shadow distance 150 and
            // a split from 20 to 50, the near offset drops by 19.7 and the far one by 100.
            six[kNear].distance -= cascade.splitNear - data.cameraNear;
            six[kFar].distance += cascade.splitFar - data.shadowDistance;
            // Only the planes between cascades are new here; the sides and the outer ends were
            // already used by ShadowCasterCullSetup.
            const bool skip[6] = {true, true, true, true, i == 0, i == count - 1};
            SetupShadowCullPlanes(six, data.shadowClipInverse, data.position,
                                  cascade.splitNear / data.cameraNear, cascade.splitFar / data.cameraFar,
                                  kLightDirectional, lightDirection, skip, planes[i]);
        }
    }
    const uint32_t all = (1u << count) - 1;
    for (ShadowCaster& caster : casters)
    {
        caster.visibleMask = all;
        const AABB& box = *caster.bounds;
        if (stable)
        {
            const Vector3f c = worldToLightRotation.MultiplyVector3(box.m_Center);
            const float r = Magnitude(box.m_Extent);
            for (int i = 0; i < count; ++i)
            {
                if (!cascades[i].inUse)
                    continue;
                // Depth along the light is ignored, since a caster far up the light can still
                // shadow the cascade. Half extents of (3, 4, 0) give r = 5, so a cascade radius of
                // 20 makes a reach of 25.
                const float dx = c.x - centers[i].x, dy = c.y - centers[i].y;
                const float reach = r + radii[i];
                if (dx * dx + dy * dy > reach * reach)
                    caster.visibleMask &= ~(1u << i);
            }
        }
        if (count > 1)
            for (int i = 0; i < count; ++i)
                if (cascades[i].inUse && (caster.visibleMask & (1u << i)) &&
                    IsBoxOutsidePlanes(box, planes[i].planes, planes[i].count))
                    caster.visibleMask &= ~(1u << i);
    }
}
