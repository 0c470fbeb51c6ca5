/*
 * Answers geometric questions about boxes, planes, polygons and frustum corners, and queues
 * objects for delayed destruction. The functions keep no state between calls; results go to the
 * return value or to storage the caller owns. Box transforms apply absolute matrix terms to the
 * extents, and the box-versus-plane tests share one half-space check. Shadow fitting builds on
 * ClipPolygonByPlane: ClipHullByBox runs it over the hull's faces for six box planes in turn, then
 * extends the surviving points with ClipRangeByPlane.
 */
#include "Runtime/Rendering/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// Absolute terms make each axis use the corner that reaches farthest. A quarter turn about z turns
// extents (1, 2, 3) into (2, 1, 3); signed terms could cancel and shrink the box.
Vector3f AbsRotated(const Matrix3x3f& m, const Vector3f& e)
{
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(m.Get(i, 0)) * e.x + std::fabs(m.Get(i, 1)) * e.y + std::fabs(m.Get(i, 2)) * e.z;
    return out;
}

Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // The negated comparison also catches a NaN w, so a vanishing or undefined divisor yields the
    // origin.
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0, 0, 0);
    const Vector3f q = m.MultiplyPoint3(p);
    return q / w;
}

double Det3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// 4x4 determinant of rows r[k] = (c0, c1, c2, c3).
double Det4(const double r[4][4])
{
    // Cofactor expansion along row 0, with signs alternating from +.
    double sum = 0;
    for (int col = 0; col < 4; ++col)
    {
        double minor[9];
        int k = 0;
        for (int row = 1; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                if (c != col)
                    minor[k++] = r[row][c];
        const double sign = (col % 2) ? -1.0 : 1.0;
        sum += sign * r[0][col] *
               Det3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
    }
    return sum;
}

void DestroyDelayed(Object* owner, void*)
{
    if (owner)
        DestroyObjectChecked(owner, false);
}
} // namespace

// Clamps each axis on its own and returns the squared distance, 0 for a point inside. For a box
// spanning 0..1 and the point (3, 0.5, -1), closest is (1, 0.5, 0) and the result is 4 + 0 + 1 =
// 5. Extents must not be negative, because std::clamp is undefined when the minimum exceeds the
// maximum.
float ClosestPointToAABB(const Vector3f& point, const AABB& box, Vector3f& closest)
{
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    float sqr = 0;
    for (int i = 0; i < 3; ++i)
    {
        closest[i] = std::clamp(point[i], lo[i], hi[i]);
        const float d = point[i] - closest[i];
        sqr += d * d;
    }
    return sqr;
}

float SqrDistanceToAABB(const AABB& box, const Vector3f& point)
{
    Vector3f closest;
    return ClosestPointToAABB(point, box, closest);
}

// Bits 0, 1 and 2 of the index select the maximum on x, y and z: corner 5 (binary 101) is (max x,
// min y, max z).
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(i & 1 ? box.m_Max.x : box.m_Min.x, i & 2 ? box.m_Max.y : box.m_Min.y,
                              i & 4 ? box.m_Max.z : box.m_Min.z);
}

void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    GetMinMaxAABBCorners(MinMaxAABB(box.GetMin(), box.GetMax()), corners);
}

void EncapsulatePoint(AABB& box, const Vector3f& point)
{
    MinMaxAABB corners(box.GetMin(), box.GetMax());
    corners.Encapsulate(point);
    box = AABB::FromMinMax(corners);
}

// An invalid box is skipped, since its bounds would otherwise be taken for real points and stretch
// the result.
MinMaxAABB MergeMinMaxAABB(const MinMaxAABB& first, const MinMaxAABB& second)
{
    MinMaxAABB out;
    if (first.IsValid())
        out = first;
    if (second.IsValid())
    {
        out.Encapsulate(second.m_Min);
        out.Encapsulate(second.m_Max);
    }
    return out;
}

// For an affine matrix this gives the same box as TransformAABBSlow, up to rounding, without
// visiting eight corners. There is no perspective divide.
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix)
{
    Matrix3x3f m;
    m.FromMatrix4x4(matrix);
    return AABB(matrix.MultiplyPoint3(box.m_Center), AbsRotated(m, box.m_Extent));
}

AABB TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB out;
    for (const Vector3f& c : corners)
        out.Encapsulate(matrix.MultiplyPoint3(c));
    return AABB::FromMinMax(out);
}

AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    return AABB(RotateVectorByQuat(rotation, box.m_Center) + position, AbsRotated(m, box.m_Extent));
}

// Undoes the pose in reverse order: subtract the position, then rotate back. The conjugate is the
// inverse only for a unit quaternion. A round trip with TransformAABBByPose can return a larger
// box, as each step wraps a rotated box anew.
AABB InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    const Quaternionf inverse = Conjugate(rotation);
    Matrix3x3f m;
    QuaternionToMatrix(inverse, m);
    return AABB(RotateVectorByQuat(inverse, box.m_Center - position), AbsRotated(m, box.m_Extent));
}

// One separated axis is enough to reject. Boxes that merely touch do not intersect, and the
// negated test makes a NaN reject too.
bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

// Touching counts here: centres 2 apart with extents 1 and 1 intersect, which IntersectAABBAABB
// denies.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

// The strict comparison rejects a sphere that only touches the box, and any sphere of radius 0.
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius)
{
    return SqrDistanceToAABB(box, center) < radius * radius;
}

namespace
{
// Tests the corner farthest along the normal; reach is that corner's offset from the centre,
// projected on the normal. With normal (1, 0, 0), distance 0, centre x = -1 and extent 2, the sum
// is -1 + 0 + 2 = 1 and the box is kept. Only the sign matters, so the plane need not be
// normalized.
bool BoxInFrontOf(const AABB& box, const Plane& p)
{
    const Vector3f& n = p.normal;
    const float reach =
        std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return Dot(n, box.m_Center) + p.distance + reach >= 0;
}
} // namespace

// Rejects a box only when it lies wholly behind a single plane. A box just outside an edge of the
// volume may be behind no one plane and still pass, so true means "possibly inside".
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (!BoxInFrontOf(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

// Bit i enables planes[i], so the array must reach the highest set bit. A zero mask reads no plane
// and returns true.
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1) && !BoxInFrontOf(box, planes[i]))
            return false;
    return true;
}

// Returns the smallest depth among the planes the point is behind, or 0 when it is behind none:
// distances 2, -3 and -0.5 give 0.5.
float PlaneDistancePenetration(const Vector3f& point, const Plane* planes, int count)
{
    float closest = -kInf;
    bool behind = false;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(point);
        if (d < 0 && d > closest)
        {
            closest = d;
            behind = true;
        }
    }
    return behind ? -closest : 0.0f;
}

// Here t counts multiples of direction, not world units, unless direction is normalized. A nearly
// parallel ray leaves t untouched, but a plane behind the origin returns false with t already
// written.
bool IntersectRayPlane(const Vector3f& origin, const Vector3f& direction, const Plane& plane, float& t)
{
    const float denominator = Dot(plane.normal, direction);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    t = -(Dot(plane.normal, origin) + plane.distance) / denominator;
    return t > 0;
}

// Both ends count as hits, and point is written only on success. The edge is not normalized, so a
// very short segment is also treated as parallel.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f ab = b - a;
    const float denominator = Dot(plane.normal, ab);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    const float t = -(Dot(plane.normal, a) + plane.distance) / denominator;
    if (t < 0 || t > 1)
        return false;
    point = a + ab * t;
    return true;
}

// Walks the edges a to b and emits b rather than a, so the winding is kept but the output may
// start at a later vertex. outCount is reset here while newCount is not, which lets ClipHullByBox
// gather the cut points of many faces in one array.
bool ClipPolygonByPlane(const Vector3f* points, int count, const Plane& plane, Vector3f* out,
                        uint8_t& outCount, Vector3f* newPoints, uint8_t& newCount, int outCapacity,
                        int newCapacity)
{
    outCount = 0;
    if (count < 3)
        return false;
    auto emit = [&](const Vector3f& p)
    {
        // Points beyond the capacity are dropped. The counter has 8 bits, so a capacity must not
        // exceed 255.
        if (outCount < outCapacity)
            out[outCount++] = p;
    };
    auto emitNew = [&](const Vector3f& p)
    {
        emit(p);
        if (newPoints && newCount < newCapacity)
            newPoints[newCount++] = p;
    };
    for (int j = 0; j < count; ++j)
    {
        const Vector3f& a = points[j];
        const Vector3f& b = points[(j + 1) % count];
        const float da = plane.GetDistanceToPoint(a), db = plane.GetDistanceToPoint(b);
        const bool inA = da >= 0, inB = db >= 0;
        if (inA && inB)
            emit(b);
        else if (inA != inB)
        {
            // One distance is negative and the other is not, so the divisor cannot be 0. With da =
            // 3 and db = -1, t is 3 / 4.
            const float t = da / (da - db);
            const Vector3f crossing = a + (b - a) * t;
            emitNew(crossing);
            if (inB)
                emit(b);
        }
    }
    return outCount != 0;
}

// Narrows [t0, t1] to the values where denominator * t <= numerator: a negative denominator raises
// t0, a positive one lowers t1, and a near-zero one leaves only the sign of the numerator to test.
// False means that no range is left.
bool ClipRangeByPlane(float& t0, float& t1, float numerator, float denominator)
{
    if (denominator < -1e-10f)
    {
        const float t = numerator / denominator;
        if (t > t1)
            return false;
        t0 = std::max(t0, t);
        return true;
    }
    if (denominator > 1e-10f)
    {
        const float t = numerator / denominator;
        if (t < t0)
            return false;
        t1 = std::min(t1, t);
        return true;
    }
    return numerator >= 0;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

// The clip cube's depth runs from -1 (near) to 1 (far), so the matrix must invert a projection
// with that depth range.
void GetFrustumCorners(const Matrix4x4f& inverseViewProjection, Vector3f corners[8])
{
    static const float kFace[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 8; ++i)
        corners[i] = ProjectPoint(inverseViewProjection,
                                  Vector3f(kFace[i % 4][0], kFace[i % 4][1], i < 4 ? -1.0f : 1.0f));
}

// Fractions run along the edges from the near face (0) to the far face (1): between depths 1 and
// 101, 0.1 gives depth 11. slice must not be the corners array, as slice[i] is written before
// corners[i] is read again.
void GetFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f slice[8])
{
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f edge = corners[i + 4] - corners[i];
        slice[i] = corners[i] + edge * nearFraction;
        slice[i + 4] = corners[i] + edge * farFraction;
    }
}

void GetPlaneCorners(const Matrix4x4f& matrix, float distance, float halfSize, Vector3f corners[4])
{
    const Vector3f center = matrix.GetPosition() + matrix.GetAxisZ() * distance;
    const Vector3f x = matrix.GetAxisX() * halfSize, y = matrix.GetAxisY() * halfSize;
    corners[0] = center - x - y;
    corners[1] = center + x - y;
    corners[2] = center + x + y;
    corners[3] = center - x + y;
}

// Clipping comes first so that points behind the plane never reach the perspective divide. bounds
// is only grown, so the caller chooses its starting value and can accumulate over several calls.
void ClipPolygonsAndBound(const Vector3f* const* polygons, const int* counts, int polygonCount,
                          const Plane& plane, const Matrix4x4f& projection, MinMaxAABB& bounds)
{
    Vector3f clipped[256];
    for (int p = 0; p < polygonCount; ++p)
    {
        uint8_t count = 0, unused = 0;
        ClipPolygonByPlane(polygons[p], std::min(counts[p], 255), plane, clipped, count, nullptr, unused);
        for (int i = 0; i < count; ++i)
            bounds.Encapsulate(ProjectPoint(projection, clipped[i]));
    }
}

// Writes each point of the hull cut to the box and, where the line allows it, the point where
// going against direction leaves the box. Corners shared by faces appear repeatedly: out is a set
// of points, not a list of polygons.
void ClipHullByBox(const Vector3f frustum[8], const Vector3f& direction, const MinMaxAABB& box,
                   dynamic_array<Vector3f>& out)
{
    constexpr int kMaxFaces = 128, kMaxPoints = 256;
    // Polygons lie back to back in one point array. A face that does not fit whole is refused,
    // which keeps writes within the arrays.
    struct Faces
    {
        int count = 0;
        uint8_t sizes[kMaxFaces];
        int starts[kMaxFaces];
        Vector3f points[kMaxPoints];
        int used = 0;
        bool Add(const Vector3f* p, int n)
        {
            if (count >= kMaxFaces || used + n > kMaxPoints || n <= 0)
                return false;
            starts[count] = used;
            sizes[count++] = uint8_t(n);
            std::copy(p, p + n, points + used);
            used += n;
            return true;
        }
    };
    static const int kHull[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                    {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    Faces buffers[2];
    Faces* current = &buffers[0];
    Faces* next = &buffers[1];
    for (const int* face : kHull)
    {
        const Vector3f quad[4] = {frustum[face[0]], frustum[face[1]], frustum[face[2]], frustum[face[3]]};
        current->Add(quad, 4);
    }
    // Each normal points into the box, so "in front" of all six planes means inside it.
    const Plane planes[6] = {Plane(Vector3f(0, 1, 0), -box.m_Min.y), Plane(Vector3f(0, -1, 0), box.m_Max.y),
                             Plane(Vector3f(1, 0, 0), -box.m_Min.x), Plane(Vector3f(-1, 0, 0), box.m_Max.x),
                             Plane(Vector3f(0, 0, 1), -box.m_Min.z), Plane(Vector3f(0, 0, -1), box.m_Max.z)};
    for (int p = 0; p < 6; ++p)
    {
        *next = Faces();
        Vector3f created[kMaxPoints];
        uint8_t createdCount = 0;
        for (int f = 0; f < current->count; ++f)
        {
            Vector3f clipped[255];
            uint8_t count = 0;
            ClipPolygonByPlane(current->points + current->starts[f], current->sizes[f], planes[p], clipped,
                               count, created, createdCount, 255, 255);
            if (count > 0)
                next->Add(clipped, count);
        }
        // No face survived this plane, so the hull misses the box and the result is empty.
        if (next->count == 0)
        {
            out.clear();
            return;
        }
        // The cut points form a cap that closes the hull again. When the frustum encloses the
        // whole box, its own faces are all cut away and only caps remain. After the last plane
        // only points matter, and the clipped faces already hold the new ones.
        if (p < 5 && createdCount > 0)
            next->Add(created, createdCount);
        std::swap(current, next);
    }
    out.clear();
    out.reserve(size_t(current->used) * 2);
    for (int f = 0; f < current->count; ++f)
        for (int i = 0; i < current->sizes[f]; ++i)
        {
            const Vector3f& p = current->points[current->starts[f] + i];
            out.push_back(p);
            // The range holds the t for which p - direction * t stays in the box. With z bounds 0
            // and 10, p.z = 4 and direction (0, 0, -1), t1 becomes 6 and the added point has z =
            // 10.
            float t0 = 0, t1 = 1e30f;
            const bool inside = ClipRangeByPlane(t0, t1, p.z - box.m_Min.z, direction.z) &&
                                ClipRangeByPlane(t0, t1, box.m_Max.z - p.z, -direction.z) &&
                                ClipRangeByPlane(t0, t1, p.y - box.m_Min.y, direction.y) &&
                                ClipRangeByPlane(t0, t1, box.m_Max.y - p.y, -direction.y) &&
                                ClipRangeByPlane(t0, t1, p.x - box.m_Min.x, direction.x) &&
                                ClipRangeByPlane(t0, t1, box.m_Max.x - p.x, -direction.x);
            if (inside)
                out.push_back(p - direction * t1);
        }
}

// Prefers the sphere over the far face's diagonal, from corner 5 to corner 7, when it already
// holds near corners 0 and 3. Testing only those two relies on the slice being symmetric.
void BoundingSphereOfSlice(const Vector3f corners[8], Vector3f& center, float& radius)
{
    auto within = [](const Vector3f& c, float sqrRadius, const Vector3f& p)
    { return SqrMagnitude(p - c) <= sqrRadius; };
    const Vector3f& c0 = corners[0];
    const Vector3f& c3 = corners[3];
    const Vector3f& c5 = corners[5];
    const Vector3f& c7 = corners[7];
    const Vector3f far = (c5 + c7) * 0.5f;
    // A quarter of the squared diagonal is the squared radius: a diagonal of 8 gives 64 * 0.25 =
    // 16, radius 4.
    const float farSqr = SqrMagnitude(c7 - c5) * 0.25f;
    if (within(far, farSqr, c0) && within(far, farSqr, c3))
    {
        center = far;
        radius = std::sqrt(farSqr);
        return;
    }
    const Vector3f near = (c0 + c3) * 0.5f;
    const float nearSqr = SqrMagnitude(c3 - c0) * 0.25f;
    if (within(near, nearSqr, c5) && within(near, nearSqr, c7))
    {
        center = near;
        radius = std::sqrt(nearSqr);
        return;
    }
    const Vector3f four[4] = {c0, c3, c5, c7};
    SphereThroughFourPoints(four, center, radius);
}

// Each centre coordinate comes from the determinant with that column replaced by the squared
// lengths s. For (1, 0, 0), (-1, 0, 0), (0, 1, 0) and (0, 0, 1) every s is 1, so dx, dy and dz
// vanish, c = -a, and the radius is sqrt(0 + 1) = 1. Doubles limit the loss when large products
// cancel.
bool SphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius)
{
    double x[4], y[4], z[4], s[4];
    for (int i = 0; i < 4; ++i)
    {
        x[i] = points[i].x, y[i] = points[i].y, z[i] = points[i].z;
        s[i] = x[i] * x[i] + y[i] * y[i] + z[i] * z[i];
    }
    auto det = [&](const double* c0, const double* c1, const double* c2, const double* c3)
    {
        double rows[4][4];
        for (int i = 0; i < 4; ++i)
        {
            rows[i][0] = c0 ? c0[i] : 1.0;
            rows[i][1] = c1 ? c1[i] : 1.0;
            rows[i][2] = c2 ? c2[i] : 1.0;
            rows[i][3] = c3 ? c3[i] : 1.0;
        }
        return Det4(rows);
    };
    // The null pointer stands for a column of ones. The magnitude of a is six times the
    // tetrahedron's volume, so a tiny one falls under the threshold like a flat one.
    const double a = det(x, y, z, nullptr);
    if (std::fabs(a) < 1e-12)
    {
        // Four points in one plane have no single sphere through them.
        center = Vector3f(0, 0, 0);
        radius = 0;
        return false;
    }
    const double dx = det(s, y, z, nullptr), dy = det(x, s, z, nullptr), dz = det(x, y, s, nullptr);
    const double c = det(s, x, y, z);
    const double cx = dx / (2 * a), cy = dy / (2 * a), cz = dz / (2 * a);
    center = Vector3f(float(cx), float(cy), float(cz));
    // Rounding can take the sum slightly below 0; the clamp keeps NaN out of the radius.
    radius = float(std::sqrt(std::max(0.0, cx * cx + cy * cy + cz * cz - c / a)));
    return true;
}

// The queue gets an instance ID instead of the pointer, so it holds no address that could go stale
// during the delay. Without a manager nothing is queued and the object stays.
void QueueDelayedDestroy(Object* object, float delay)
{
    if (!object)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->QueueDelayedCall(&DestroyDelayed, PPtr<Object>(object->GetInstanceID()), delay, nullptr,
                                  0.0f, nullptr, 3);
}
