/*
 * Simulates cloth as particles joined by distance links, and packs triangle meshes into the bytes
 * that cloths are built from. CreateClothMesh unpacks those bytes into a reference-counted mesh;
 * CreateCloth poses its points in the world, derives masses and links, and lists the cloth under
 * its scene. SimulateCloths steps the scene's cloths, and FetchClothResults then copies the
 * outcome into the caller's buffers. The scene table and the live mesh count are shared without
 * locking, so calls that change them must not overlap. Attachments keep raw shape pointers, so
 * DetachShapeFromCloths has to run before a shape is destroyed.
 */
#include "Platform/PhysicsKit/PhysicsKitCloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace Platform
{
namespace PhysicsKit
{
namespace
{
Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(const Vec3& a, float s)
{
    return Vec3{a.x * s, a.y * s, a.z * s};
}
float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vec3& a)
{
    return std::sqrt(Dot(a, a));
}
bool IsFinite(const Vec3& a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
// Expands q * v * conjugate(q) into two cross products, which holds only for a unit quaternion.
// With q = (0, 0, 0.707, 0.707), a quarter turn about z, the vector (1, 0, 0) gains (0, 1, 0) from
// t * q.w and (-1, 0, 0) from the last term, giving (0, 1, 0).
Vec3 Rotate(const Quat& q, const Vec3& v)
{
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
// Negating the vector part gives the conjugate, which is the inverse only while the quaternion has
// unit length.
Vec3 InverseRotate(const Quat& q, const Vec3& v)
{
    return Rotate(Quat{-q.x, -q.y, -q.z, q.w}, v);
}
Vec3 ToPose(const Pose& pose, const Vec3& local)
{
    return Rotate(pose.rotation, local) + pose.position;
}
// Undoes ToPose in reverse order: the position comes off first, then the rotation.
Vec3 FromPose(const Pose& pose, const Vec3& world)
{
    return InverseRotate(pose.rotation, world - pose.position);
}
// Copies through memcpy, so the caller's array needs no particular alignment. The stride is
// widened to size_t before the multiplication so that large arrays do not wrap at 32 bits.
template <class T> T ReadAt(const void* base, uint32_t stride, uint32_t index)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + size_t(stride) * index, sizeof(T));
    return value;
}
template <class T> void WriteAt(void* base, uint32_t stride, uint32_t index, const T& value)
{
    std::memcpy(static_cast<uint8_t*>(base) + size_t(stride) * index, &value, sizeof(T));
}
// NaN fails both comparisons and therefore counts as out of range.
bool InUnitRange(float value)
{
    return value >= 0 && value <= 1;
}

// The shapes one step of one cloth meets at most.
constexpr uint32_t kMaxCollisionShapes = 64;
// Four plain characters with no terminator, so they are compared with memcmp and never as a
// string.
constexpr char kClothMeshMagic[4] = {'V', 'K', 'C', '1'};
size_t g_LiveClothMeshes = 0;
} // namespace

// Shared source geometry in its own local space; Build applies the pose. The triangles are a flat
// list of three point indices each, and cloths copy what they change, so one mesh can serve
// several cloths.
class ClothMesh
{
  public:
    uint32_t flags = 0;
    std::vector<Vec3> points;
    std::vector<uint16_t> triangles;
    // The owner's reference plus one per cloth.
    int references = 1;
};

namespace
{
// Accepts null. The last reference deletes the mesh and takes back the count that CreateClothMesh
// added, so a mesh that was never counted must not come through here.
void DropReference(ClothMesh* mesh)
{
    if (mesh && --mesh->references == 0)
    {
        delete mesh;
        --g_LiveClothMeshes;
    }
}

// A distance link between two particles, used both for triangle edges and for bending links. The
// rest length is measured in world space when the cloth is built.
struct Edge
{
    uint16_t a, b;
    float rest;
};

// Pins one particle to a point fixed in the shape's local space. While it exists the particle's
// inverse mass is 0, and whoever removes it must restore that value from the mass.
struct Attachment
{
    uint32_t particle;
    const Shape* shape;
    Vec3 local;
    uint32_t flags;
};
} // namespace

// One simulated cloth. The description is its own copy, which the setters edit and the next step
// reads. Vectors indexed by particle all keep the size that Build gives them, except the
// constraint inputs, which stay empty until their setters are called.
class Cloth
{
  public:
    Scene* scene = nullptr;
    ClothMesh* mesh = nullptr;
    ClothDesc desc;
    // Velocity is not stored: it is the difference between positions and previous. Writing one
    // without the other therefore changes how fast a particle moves.
    std::vector<Vec3> positions, previous, normals, restPositions;
    // An inverse mass of 0 means attached, so solvers leave the particle alone. The true mass
    // stays in the second vector for impulses and for releasing the particle later.
    std::vector<float> inverseMass, mass;
    std::vector<uint16_t> triangles;
    std::vector<Edge> edges, bends;
    // For each particle, indices into the edges list; the bending links are not included.
    std::vector<std::vector<uint32_t>> particleEdges;
    // True when every edge belongs to exactly two triangles, which is what gives the enclosed
    // volume a meaning.
    bool closed = false;
    float restVolume = 0;
    std::vector<Attachment> attachments;
    std::vector<Vec3> constrainPositions, constrainNormals;
    std::vector<ClothConstraintCoefficients> coefficients;
    bool sleeping = false;
    // Starts true so that the first fetch hands out the initial shape even before a step has run.
    bool hasResults = true;

    void Build();
    void Step(float dt);
    void SolveEdges(const std::vector<Edge>& list, float stiffness);
    void SolvePressure();
    void SolveSelfCollision();
    void SolveConstraints();
    void Collide(float dt);
    void UpdateAttachments(float dt);
    void ComputeNormals();
    void Deliver();
};

namespace
{
// Keyed by scene address. An entry is removed when its last cloth goes, so a later scene at the
// same address does not inherit old cloths.
std::unordered_map<const Scene*, std::vector<Cloth*>>& SceneCloths()
{
    static std::unordered_map<const Scene*, std::vector<Cloth*>> cloths;
    return cloths;
}

// Puts the smaller index in the high half, so both directions of an edge share one key: (5, 2) and
// (2, 5) both give 2 * 65536 + 5 = 131077.
uint32_t EdgeKey(uint16_t a, uint16_t b)
{
    return a < b ? (uint32_t(a) << 16) | b : (uint32_t(b) << 16) | a;
}
} // namespace

// Fills the particle state from the mesh and the pose in the description. It appends to the edge
// lists without clearing them, so it is meant to run once per cloth.
void Cloth::Build()
{
    const size_t count = mesh->points.size();
    positions.resize(count);
    for (size_t i = 0; i < count; ++i)
        positions[i] = ToPose(desc.globalPose, mesh->points[i]);
    // Equal positions mean the cloth starts at rest.
    previous = positions;
    restPositions = positions;
    triangles = mesh->triangles;
    mass.assign(count, 0);
    // Each triangle gives a third of its mass to each of its corners.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vec3& p0 = positions[triangles[t]];
        // Density is mass per area: a triangle of area 0.5 at density 0.6 weighs 0.3 and adds 0.1
        // to each corner.
        const float area =
            0.5f * Length(Cross(positions[triangles[t + 1]] - p0, positions[triangles[t + 2]] - p0));
        for (int k = 0; k < 3; ++k)
            mass[triangles[t + size_t(k)]] += area * desc.density / 3;
    }
    inverseMass.resize(count);
    // A particle that belongs to no triangle, or only to ones without area, has no mass. It gets
    // an inverse mass of 1 so that it still moves and is not mistaken for an attached one.
    for (size_t i = 0; i < count; ++i)
        inverseMass[i] = mass[i] > 1e-12f ? 1 / mass[i] : 1;

    // Edges with their triangles' opposite corners: an edge of two triangles gets a bending
    // link between the two corners.
    std::map<uint32_t, std::vector<uint16_t>> opposite;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
        {
            const uint16_t a = triangles[t + size_t(k)], b = triangles[t + size_t((k + 1) % 3)],
                           c = triangles[t + size_t((k + 2) % 3)];
            opposite[EdgeKey(a, b)].push_back(c);
        }
    particleEdges.assign(count, {});
    closed = !opposite.empty();
    // The map visits edges in key order, so the links come out in the same order for the same
    // mesh. That matters because SolveEdges lets each link see the corrections of those before it.
    for (const auto& [key, corners] : opposite)
    {
        const uint16_t a = uint16_t(key >> 16), b = uint16_t(key & 0xFFFF);
        particleEdges[a].push_back(uint32_t(edges.size()));
        particleEdges[b].push_back(uint32_t(edges.size()));
        edges.push_back(Edge{a, b, Length(positions[b] - positions[a])});
        // Two triangles over the same three points would share one opposite corner, and the link
        // would join a particle to itself.
        if (corners.size() == 2 && corners[0] != corners[1])
            bends.push_back(
                Edge{corners[0], corners[1], Length(positions[corners[1]] - positions[corners[0]])});
        closed = closed && corners.size() == 2;
    }
    // Sums the signed tetrahedra between the origin and each triangle. For a closed surface with
    // consistent winding the parts outside cancel, so the position of the origin does not matter.
    restVolume = 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        restVolume +=
            Dot(positions[triangles[t]], Cross(positions[triangles[t + 1]], positions[triangles[t + 2]])) / 6;
    normals.assign(count, Vec3{});
    ComputeNormals();
}

// Moves the ends of each link towards its rest length, split by inverse mass. For rest 1, length
// 1.5, equal inverse masses and stiffness 1, each end moves 0.25 and the length becomes 1. Lower
// stiffness closes only that fraction of the gap per pass.
void Cloth::SolveEdges(const std::vector<Edge>& list, float stiffness)
{
    for (const Edge& edge : list)
    {
        const float wa = inverseMass[edge.a], wb = inverseMass[edge.b];
        // Both ends are attached: nothing may move, and the division below would be by zero.
        if (wa + wb <= 0)
            continue;
        const Vec3 d = positions[edge.b] - positions[edge.a];
        const float length = Length(d);
        // Coinciding ends give no direction to push along.
        if (length < 1e-9f)
            continue;
        const Vec3 correction = d * ((length - edge.rest) / length * stiffness / (wa + wb));
        positions[edge.a] = positions[edge.a] + correction * wa;
        positions[edge.b] = positions[edge.b] - correction * wb;
    }
}

// Moves the particles along the volume gradient until the enclosed volume approaches the rest
// volume times the pressure. A pressure of 1 keeps the built volume, and 1.5 inflates it by half.
void Cloth::SolvePressure()
{
    if (!closed)
        return;
    const size_t count = positions.size();
    std::vector<Vec3> gradient(count, Vec3{});
    float volume = 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint16_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        const Vec3 &p0 = positions[i0], &p1 = positions[i1], &p2 = positions[i2];
        volume += Dot(p0, Cross(p1, p2)) / 6;
        // The derivative of the tetrahedron's volume by one corner is the cross product of the
        // other two over 6, taken in cyclic order to keep the sign.
        gradient[i0] = gradient[i0] + Cross(p1, p2) * (1.0f / 6);
        gradient[i1] = gradient[i1] + Cross(p2, p0) * (1.0f / 6);
        gradient[i2] = gradient[i2] + Cross(p0, p1) * (1.0f / 6);
    }
    float weight = 0;
    for (size_t i = 0; i < count; ++i)
        weight += inverseMass[i] * Dot(gradient[i], gradient[i]);
    // All particles are attached or the shape has collapsed, so no movement would change the
    // volume.
    if (weight < 1e-12f)
        return;
    // To first order the volume changes by lambda * weight. With rest volume 2, pressure 1.5,
    // current volume 2.5 and weight 4, lambda is (3 - 2.5) / 4 = 0.125.
    const float lambda = (desc.pressure * restVolume - volume) / weight;
    for (size_t i = 0; i < count; ++i)
        positions[i] = positions[i] + gradient[i] * (lambda * inverseMass[i]);
}

// Pushes apart particles that have come closer than the self-collision thickness. It tests every
// pair, so the cost grows with the square of the particle count: 1000 particles make 499500 pairs.
void Cloth::SolveSelfCollision()
{
    const float thickness = desc.selfCollisionThickness;
    const size_t count = positions.size();
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
        {
            // Particles that start closer than the thickness are neighbours, not a collision.
            if (Length(restPositions[j] - restPositions[i]) < thickness)
                continue;
            const Vec3 d = positions[j] - positions[i];
            const float length = Length(d);
            const float w = inverseMass[i] + inverseMass[j];
            if (length >= thickness || length < 1e-9f || w <= 0)
                continue;
            // The factor is negative here, so the two move apart. At thickness 0.1 and distance
            // 0.06, equal inverse masses give each particle 0.02.
            const Vec3 correction = d * ((length - thickness) / length / w);
            positions[i] = positions[i] + correction * inverseMass[i];
            positions[j] = positions[j] - correction * inverseMass[j];
        }
}

// Keeps each particle within a sphere around its constrain position and, when normals are given,
// out of a second sphere behind it. Inverse mass is not consulted, so attached particles move too,
// until UpdateAttachments puts them back.
void Cloth::SolveConstraints()
{
    // Constraints are off until SetConstrainPositions has filled the vector.
    if (constrainPositions.size() != positions.size())
        return;
    const bool withNormals = constrainNormals.size() == positions.size();
    for (size_t i = 0; i < positions.size(); ++i)
    {
        // Without coefficients the allowed distance is 0, which holds every particle exactly at
        // its constrain position.
        const ClothConstraintCoefficients& c = coefficients.size() == positions.size()
                                                   ? coefficients[i]
                                                   : ClothConstraintCoefficients{0, 0, 0, 0};
        const Vec3 normal = withNormals ? constrainNormals[i] : Vec3{};
        const float maxDistance = std::max(c.maxDistance, 0.0f);
        // The bias shifts the sphere along the normal in units of its radius: a distance of 2 with
        // a bias of 0.5 moves the centre by 1. Without normals the shift is zero.
        const Vec3 centre = constrainPositions[i] + normal * (c.maxDistanceBias * maxDistance);
        const Vec3 d = positions[i] - centre;
        const float length = Length(d);
        // A particle 0.5 away with a limit of 0.2 has its offset scaled by 0.4 and lands on the
        // sphere. The inner check avoids dividing by zero when the limit is 0.
        if (length > maxDistance)
            positions[i] = length > 1e-9f ? centre + d * (maxDistance / length) : centre;
        if (withNormals && c.collisionSphereRadius > 0 && c.collisionSphereDistance > 0)
        {
            // Placing the centre at distance plus radius leaves the sphere's front lying the given
            // distance behind the constrain position.
            const Vec3 sphere =
                constrainPositions[i] - normal * (c.collisionSphereDistance + c.collisionSphereRadius);
            const Vec3 e = positions[i] - sphere;
            const float distance = Length(e);
            if (distance < c.collisionSphereRadius && distance > 1e-9f)
                positions[i] = sphere + e * (c.collisionSphereRadius / distance);
        }
    }
}

namespace
{
// The point on the shape's surface nearest to `p`, the outward normal there and whether `p`
// is inside. False for kinds the cloth does not meet.
bool NearestSurface(const Shape& shape, const Vec3& p, Vec3& surface, Vec3& normal, bool& inside)
{
    // The work is done in the shape's local space, where boxes are axis-aligned and capsules run
    // along y; the results are turned back into world space at the end.
    const Pose pose = GetShapeGlobalPose(shape);
    const Vec3 local = FromPose(pose, p);
    Vec3 nearest, outward;
    switch (GetKind(shape))
    {
    case kShapeSphere:
    case kShapeCapsule:
    {
        // A sphere is handled as a capsule without length. For a capsule the centre slides along
        // the axis to the point level with the particle, stopping at the ends.
        Vec3 centre{};
        if (GetKind(shape) == kShapeCapsule)
            centre.y = std::clamp(local.y, -GetHeight(shape) / 2, GetHeight(shape) / 2);
        const Vec3 d = local - centre;
        const float length = Length(d);
        const float radius = GetRadius(shape);
        // A particle exactly on the centre has no outward direction, so local up is chosen.
        outward = length > 1e-9f ? d * (1 / length) : Vec3{0, 1, 0};
        nearest = centre + outward * radius;
        inside = length < radius;
        break;
    }
    case kShapeBox:
    {
        const Vec3 h = GetBoxHalfExtents(shape);
        const Vec3 clamped{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                           std::clamp(local.z, -h.z, h.z)};
        // Clamping changes nothing when the point is inside. A point exactly on a face also counts
        // as inside, which gives it a proper face normal instead of a zero offset.
        inside = clamped.x == local.x && clamped.y == local.y && clamped.z == local.z;
        if (!inside)
        {
            nearest = clamped;
            const Vec3 d = local - clamped;
            outward = d * (1 / std::max(Length(d), 1e-9f));
            break;
        }
        // Inside: out through the nearest face.
        const float gaps[6] = {h.x - local.x, local.x + h.x, h.y - local.y,
                               local.y + h.y, h.z - local.z, local.z + h.z};
        // The order is +x, -x, +y, -y, +z, -z, so face / 2 is the axis and an even face is the
        // positive side. With half extents (1, 2, 3) and the point (0.75, 0, 0), the smallest gap
        // is 0.25 at face 0, and the point leaves through x = 1.
        const int face = int(std::min_element(gaps, gaps + 6) - gaps);
        nearest = local;
        outward = Vec3{};
        float* axis = face < 2 ? &nearest.x : (face < 4 ? &nearest.y : &nearest.z);
        float* out = face < 2 ? &outward.x : (face < 4 ? &outward.y : &outward.z);
        const float extent = face < 2 ? h.x : (face < 4 ? h.y : h.z);
        *axis = (face % 2 == 0) ? extent : -extent;
        *out = (face % 2 == 0) ? 1.0f : -1.0f;
        break;
    }
    default:
        return false;
    }
    surface = ToPose(pose, nearest);
    normal = Rotate(pose.rotation, outward);
    return true;
}
} // namespace

// Lifts particles out of nearby shapes to the cloth's thickness and, if two-way collision is on,
// pushes dynamic actors back. There must be at least one particle, which Step checks beforehand.
void Cloth::Collide(float dt)
{
    Vec3 minimum = positions[0], maximum = positions[0];
    for (const Vec3& p : positions)
    {
        minimum = Vec3{std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z)};
        maximum = Vec3{std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z)};
    }
    // The box grows by the thickness because a particle is already corrected when it comes that
    // near, before it touches.
    const float margin = desc.thickness;
    minimum = minimum - Vec3{margin, margin, margin};
    maximum = maximum + Vec3{margin, margin, margin};
    // One bit for each group that the cloth's own group collides with. Masking with 31 keeps the
    // cloth's group within the 32 available.
    uint32_t groups = 0;
    for (int g = 0; g < 32; ++g)
        if (GetGroupCollisionFlag(*scene, desc.collisionGroup & 31, g))
            groups |= 1u << g;
    Shape* shapes[kMaxCollisionShapes];
    const size_t found = OverlapBounds(*scene, minimum, maximum, 3, groups, shapes, kMaxCollisionShapes);
    const bool twoWay = (desc.flags & kClothCollisionTwoWay) && desc.collisionResponseCoefficient > 0;
    for (size_t s = 0; s < found; ++s)
    {
        const Shape& shape = *shapes[s];
        if (GetFlags(shape) & kTriggerFlags)
            continue;
        Vec3 push{};
        for (size_t i = 0; i < positions.size(); ++i)
        {
            if (inverseMass[i] <= 0)
                continue;
            Vec3 surface, normal;
            bool inside = false;
            // The answer depends on the shape's kind and not on the particle, so one refusal
            // settles the whole shape.
            if (!NearestSurface(shape, positions[i], surface, normal, inside))
                break;
            // Signed along the outward normal, so it is negative inside. Particles inside are
            // corrected whatever the value.
            const float distance = Dot(positions[i] - surface, normal);
            if (!inside && distance >= desc.thickness)
                continue;
            const Vec3 target = surface + normal * desc.thickness;
            const Vec3 correction = target - positions[i];
            // The previous position is not moved by this correction, so being pushed out also adds
            // to the particle's velocity in the next step.
            positions[i] = target;
            // Friction takes away part of the motion along the surface.
            const Vec3 motion = positions[i] - previous[i];
            const Vec3 tangent = motion - normal * Dot(motion, normal);
            // Shortens the next step's velocity, since that is taken from previous. With friction
            // 0.25 and a slide of 0.04, previous follows by 0.01 and 0.03 of the slide remains.
            previous[i] = previous[i] + tangent * desc.friction;
            // The shape receives the opposite of what the particle was moved, weighted by mass.
            // Dividing the sum by dt below turns mass times distance into an impulse.
            push = push - correction * mass[i];
        }
        Actor& actor = GetActor(shape);
        if (twoWay && IsDynamic(actor) && dt > 0 && Length(push) > 0)
            AddForce(actor, push * (desc.collisionResponseCoefficient / dt), kImpulse, true);
    }
}

// Puts attached particles back on their anchors, tears those that are stretched too far and pulls
// on dynamic actors. With dt 0 it applies no impulse and only pins or tears.
void Cloth::UpdateAttachments(float dt)
{
    for (size_t k = 0; k < attachments.size();)
    {
        Attachment& attachment = attachments[k];
        const uint32_t i = attachment.particle;
        const Vec3 anchor = ToPose(GetShapeGlobalPose(*attachment.shape), attachment.local);
        // How far the cloth pulls on the particle: the longest stretch of its edges.
        Vec3 pull{};
        float stretch = 0;
        for (uint32_t e : particleEdges[i])
        {
            const Edge& edge = edges[e];
            // Measured from the anchor and not from the particle, because other solvers may have
            // moved the particle since it was last pinned.
            const Vec3 d = positions[edge.a == i ? edge.b : edge.a] - anchor;
            const float length = Length(d);
            if (edge.rest > 1e-9f)
                stretch = std::max(stretch, length / edge.rest);
            if (length > 1e-9f)
                pull = pull + d * ((length - edge.rest) / length);
        }
        // Stretch is a ratio to the rest length: a neighbour 1.6 away on an edge of rest length 1
        // gives 1.6, which tears at a factor of 1.5.
        if ((attachment.flags & kClothAttachmentTearable) && stretch > desc.attachmentTearFactor)
        {
            // Gives the particle its weight back so that it moves freely again, using the same
            // rule as Build.
            inverseMass[i] = mass[i] > 1e-12f ? 1 / mass[i] : 1;
            // The next entry slides into slot k, so k stays as it is. The reference to the erased
            // entry must not be used after this.
            attachments.erase(attachments.begin() + std::ptrdiff_t(k));
            continue;
        }
        positions[i] = anchor;
        Actor& actor = GetActor(*attachment.shape);
        if ((attachment.flags & kClothAttachmentTwoWay) && IsDynamic(actor) && dt > 0)
            AddForce(actor, pull * (mass[i] * desc.attachmentResponseCoefficient / dt), kImpulse, true);
        ++k;
    }
}

// Advances the cloth by Verlet integration, then relaxes the constraints in turn. The order sets
// the priority: a later stage can override an earlier one, so collision comes after the links and
// pinning comes last.
void Cloth::Step(float dt)
{
    // A sleeping cloth skips the attachments as well, so its pinned particles do not follow a
    // moving shape until it wakes.
    if (sleeping || (desc.flags & kClothStatic) || dt <= 0 || positions.empty())
        return;
    const Vec3 gravity = (desc.flags & kClothGravity) ? GetGravity(*scene) : Vec3{};
    const Vec3 acceleration = gravity + desc.externalAcceleration;
    const float keep = (desc.flags & kClothDamping) ? 1 - desc.dampingCoefficient : 1;
    // Kept so that a step with a non-finite result can be taken back.
    const std::vector<Vec3> start = positions;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        if (inverseMass[i] <= 0)
            continue;
        // This is the distance moved in the last step, not a speed, which is why the acceleration
        // is scaled by dt * dt. At dt 0.02 an acceleration of 10 adds 0.004. A damping coefficient
        // of 0.1 keeps 0.9 of the motion.
        const Vec3 velocity = (positions[i] - previous[i]) * keep;
        previous[i] = positions[i];
        positions[i] = positions[i] + velocity + acceleration * (dt * dt);
    }
    // Each pass spreads corrections further through the mesh, so more iterations make the cloth
    // stiffer even at the same stiffness values.
    const uint32_t iterations = std::max(desc.solverIterations, 1u);
    for (uint32_t n = 0; n < iterations; ++n)
    {
        UpdateAttachments(dt / float(iterations));
        SolveEdges(edges, desc.stretchingStiffness);
        if (desc.flags & kClothBending)
            SolveEdges(bends, desc.bendingStiffness);
        if (desc.flags & kClothPressure)
            SolvePressure();
        SolveConstraints();
    }
    if (desc.flags & kClothSelfCollision)
        SolveSelfCollision();
    if (!(desc.flags & kClothDisableCollision))
        Collide(dt);
    // The constraints may have moved attached particles off their anchors, so they are pinned once
    // more before the results are read.
    UpdateAttachments(0);
    // A step that blew up is undone rather than handed on.
    for (const Vec3& p : positions)
        if (!IsFinite(p))
        {
            // Giving both vectors the same values also stops the cloth, so the velocity that
            // caused the trouble is not carried into the next step.
            positions = start;
            previous = start;
            break;
        }
    ComputeNormals();
    hasResults = true;
}

void Cloth::ComputeNormals()
{
    std::fill(normals.begin(), normals.end(), Vec3{});
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint16_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        // Left unnormalised on purpose: its length is twice the triangle's area, so larger
        // triangles count for more in the vertex normal.
        const Vec3 n = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
        normals[i0] = normals[i0] + n;
        normals[i1] = normals[i1] + n;
        normals[i2] = normals[i2] + n;
    }
    for (Vec3& n : normals)
    {
        const float length = Length(n);
        // Particles without triangles, or whose triangles cancel out, get a zero normal instead of
        // a division by zero.
        n = length > 1e-12f ? n * (1 / length) : Vec3{};
    }
}

// Copies the latest state into the buffers named in the description, once per completed step.
// Buffers that are null are skipped, and the others must still be alive at this point.
void Cloth::Deliver()
{
    if (!hasResults)
        return;
    hasResults = false;
    ClothMeshData& data = desc.meshData;
    // Positions and normals share this one limit. It is applied again here so that a copy never
    // runs past the stated capacity.
    const uint32_t vertices = std::min(uint32_t(positions.size()), data.maxVertices);
    for (uint32_t i = 0; i < vertices; ++i)
    {
        if (data.positions)
            WriteAt(data.positions, data.positionStrideBytes, i, positions[i]);
        if (data.normals)
            WriteAt(data.normals, data.normalStrideBytes, i, normals[i]);
    }
    if (data.numVertices)
        *data.numVertices = vertices;
    const uint32_t indices = std::min(uint32_t(triangles.size()), data.maxIndices);
    if (data.indices)
        for (uint32_t i = 0; i < indices; ++i)
            WriteAt(data.indices, data.indexStrideBytes, i, triangles[i]);
    // Reports 0 when there is no index buffer, unlike the vertex count, which is reported either
    // way.
    if (data.numIndices)
        *data.numIndices = data.indices ? indices : 0;
    // Nothing is ever split: every vertex is its own parent.
    const uint32_t parents = std::min(uint32_t(positions.size()), data.maxParentIndices);
    if (data.parentIndices)
        for (uint32_t i = 0; i < parents; ++i)
            WriteAt(data.parentIndices, data.parentIndexStrideBytes, i, uint16_t(i));
    if (data.numParentIndices)
        *data.numParentIndices = data.parentIndices ? parents : 0;
}

// ---------------------------------------------------------------------------------------------
// Cloth meshes

bool CookClothMesh(const ClothMeshDesc& desc, StreamWriter writer, void* user)
{
    // The limit of 65536 vertices comes from the 16-bit triangle indices. A point takes 12 bytes
    // and a triangle 6, so smaller strides would make entries overlap.
    if (!writer || desc.numVertices == 0 || desc.numVertices > 65536 || desc.numTriangles == 0 ||
        !desc.points || !desc.triangles || desc.pointStrideBytes < 12 || desc.triangleStrideBytes < 6)
        return false;
    std::vector<uint8_t> bytes;
    auto put = [&bytes](const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    // The layout is a 16-byte header, 12 bytes per point and 6 per triangle, in the machine's own
    // byte order. Three points and one triangle take 16 + 36 + 6 = 58 bytes. CreateClothMesh reads
    // the same layout, so the two must change together.
    put(kClothMeshMagic, 4);
    put(&desc.flags, 4);
    put(&desc.numVertices, 4);
    put(&desc.numTriangles, 4);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        const Vec3 p = ReadAt<Vec3>(desc.points, desc.pointStrideBytes, i);
        if (!IsFinite(p))
            return false;
        put(&p, 12);
    }
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
    {
        uint16_t corners[3];
        std::memcpy(corners,
                    static_cast<const uint8_t*>(desc.triangles) + size_t(desc.triangleStrideBytes) * t, 6);
        for (uint16_t c : corners)
            if (c >= desc.numVertices)
                return false;
        put(corners, 6);
    }
    // Called once, after every point and index has passed, so a rejected mesh writes nothing.
    writer(bytes.data(), bytes.size(), user);
    return true;
}

// Rebuilds a mesh from cooked bytes, or returns null if they do not fit the layout. The caller
// owns the one reference the new mesh starts with and gives it up through ReleaseClothMesh.
ClothMesh* CreateClothMesh(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 16 || std::memcmp(bytes, kClothMeshMagic, 4) != 0)
        return nullptr;
    uint32_t header[3];
    std::memcpy(header, bytes + 4, 12);
    const uint32_t vertices = header[1], triangles = header[2];
    const size_t remaining = size - 16;
    // Sizes are checked before anything is allocated. Dividing the bytes left by 6, instead of
    // multiplying the triangle count, cannot overflow. For 58 bytes and 3 points, 42 - 36 = 6
    // bytes remain, enough for 1 triangle. Extra bytes at the end are accepted.
    if (vertices == 0 || vertices > 65536 || triangles == 0 || uint64_t(vertices) * 12 > remaining ||
        (remaining - size_t(vertices) * 12) / 6 < triangles)
        return nullptr;
    ClothMesh* mesh = new ClothMesh();
    mesh->flags = header[0];
    mesh->points.resize(vertices);
    std::memcpy(mesh->points.data(), bytes + 16, size_t(vertices) * 12);
    mesh->triangles.resize(size_t(triangles) * 3);
    std::memcpy(mesh->triangles.data(), bytes + 16 + size_t(vertices) * 12, size_t(triangles) * 6);
    bool valid = true;
    for (const Vec3& p : mesh->points)
        valid = valid && IsFinite(p);
    // The solvers index the particle vectors with these values unchecked, so this is the place
    // that keeps them in range.
    for (uint16_t c : mesh->triangles)
        valid = valid && c < vertices;
    if (!valid)
    {
        // Deleted directly and not through DropReference, because the mesh has not been counted
        // yet.
        delete mesh;
        return nullptr;
    }
    ++g_LiveClothMeshes;
    return mesh;
}

// Gives up the owner's reference; the mesh lives on until the last cloth using it is released.
void ReleaseClothMesh(ClothMesh* mesh)
{
    DropReference(mesh);
}

uint32_t GetClothMeshVertexCount(const ClothMesh& mesh)
{
    return uint32_t(mesh.points.size());
}

uint32_t GetClothMeshTriangleCount(const ClothMesh& mesh)
{
    return uint32_t(mesh.triangles.size() / 3);
}

uint32_t GetClothMeshFlags(const ClothMesh& mesh)
{
    return mesh.flags;
}

size_t GetLiveClothMeshCount()
{
    return g_LiveClothMeshes;
}

// ---------------------------------------------------------------------------------------------
// Cloths

bool IsClothDescValid(const ClothDesc& d)
{
    // Checked for finiteness first, so the range tests further down need not consider NaN or
    // infinity.
    const float values[] = {d.thickness,
                            d.selfCollisionThickness,
                            d.density,
                            d.bendingStiffness,
                            d.stretchingStiffness,
                            d.dampingCoefficient,
                            d.friction,
                            d.pressure,
                            d.tearFactor,
                            d.collisionResponseCoefficient,
                            d.attachmentResponseCoefficient,
                            d.attachmentTearFactor};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    if (!d.clothMesh || !IsFinite(d.externalAcceleration) || !IsFinite(d.globalPose.position))
        return false;
    // Stretching stiffness must be above 0, while bending stiffness may be 0, which leaves the
    // cloth free to fold.
    if (!(d.thickness > 0) || !(d.density > 0) || !(d.stretchingStiffness > 0) || d.stretchingStiffness > 1 ||
        !InUnitRange(d.bendingStiffness) || !InUnitRange(d.dampingCoefficient) || !InUnitRange(d.friction) ||
        !InUnitRange(d.attachmentResponseCoefficient) || d.collisionResponseCoefficient < 0 ||
        d.pressure < 0 || d.tearFactor < 0 || d.attachmentTearFactor < 0 || d.solverIterations < 1)
        return false;
    // Each buffer that is given must hold the whole mesh. The index limit counts indices and not
    // triangles, so 10 triangles need room for 30.
    const ClothMeshData& m = d.meshData;
    const uint32_t vertices = GetClothMeshVertexCount(*d.clothMesh);
    if (m.positions && (m.maxVertices < vertices || m.positionStrideBytes < 12))
        return false;
    if (m.normals && (m.maxVertices < vertices || m.normalStrideBytes < 12))
        return false;
    if (m.indices && (m.maxIndices < d.clothMesh->triangles.size() || m.indexStrideBytes < 2))
        return false;
    return true;
}

// Returns null for a description that IsClothDescValid refuses. The description is copied, but the
// output buffers it points to stay the caller's.
Cloth* CreateCloth(Scene& scene, const ClothDesc& desc)
{
    if (!IsClothDescValid(desc))
        return nullptr;
    Cloth* cloth = new Cloth();
    cloth->scene = &scene;
    cloth->desc = desc;
    cloth->mesh = desc.clothMesh;
    // The cloth's own reference lets the caller release the mesh straight after this call.
    ++cloth->mesh->references;
    cloth->sleeping = false;
    cloth->Build();
    SceneCloths()[&scene].push_back(cloth);
    return cloth;
}

// Accepts null. Pass the scene the cloth was created in, because only that scene's list is
// searched for the pointer.
void ReleaseCloth(Scene& scene, Cloth* cloth)
{
    if (!cloth)
        return;
    auto found = SceneCloths().find(&scene);
    if (found != SceneCloths().end())
    {
        std::vector<Cloth*>& list = found->second;
        list.erase(std::remove(list.begin(), list.end(), cloth), list.end());
        if (list.empty())
            SceneCloths().erase(found);
    }
    DropReference(cloth->mesh);
    delete cloth;
}

void ReleaseSceneCloths(Scene& scene)
{
    auto found = SceneCloths().find(&scene);
    if (found == SceneCloths().end())
        return;
    // The list is taken out of the table before anything is deleted, so the table never holds
    // pointers to deleted cloths.
    std::vector<Cloth*> list;
    list.swap(found->second);
    SceneCloths().erase(found);
    for (Cloth* cloth : list)
    {
        DropReference(cloth->mesh);
        delete cloth;
    }
}

size_t GetClothCount(const Scene& scene)
{
    auto found = SceneCloths().find(&scene);
    return found == SceneCloths().end() ? 0 : found->second.size();
}

// Cloths are listed in creation order. Releasing one shifts those after it, so an index is not a
// lasting handle.
Cloth* GetCloth(const Scene& scene, size_t index)
{
    auto found = SceneCloths().find(&scene);
    return found == SceneCloths().end() || index >= found->second.size() ? nullptr : found->second[index];
}

Scene& GetScene(const Cloth& cloth)
{
    return *cloth.scene;
}
ClothMesh* GetClothMesh(const Cloth& cloth)
{
    return cloth.mesh;
}
void* GetUserData(const Cloth& cloth)
{
    return cloth.desc.userData;
}
uint32_t GetNumberOfParticles(const Cloth& cloth)
{
    return uint32_t(cloth.positions.size());
}
uint32_t GetFlags(const Cloth& cloth)
{
    return cloth.desc.flags;
}
// Replaces all flags at once; to change one, start from the value of GetFlags.
void SetFlags(Cloth& cloth, uint32_t flags)
{
    cloth.desc.flags = flags;
}

// The setters keep what the kit accepts: a value outside the description's range is ignored.
#define VANTU_CLOTH_VALUE(Name, field, accepts)                                                              \
    float Get##Name(const Cloth& cloth)                                                                      \
    {                                                                                                        \
        return cloth.desc.field;                                                                             \
    }                                                                                                        \
    void Set##Name(Cloth& cloth, float value)                                                                \
    {                                                                                                        \
        if (std::isfinite(value) && (accepts))                                                               \
            cloth.desc.field = value;                                                                        \
    }
// Each use makes one getter and one setter. The condition refers to the setter's parameter, so it
// has to be written with the name value. A refused value leaves the old one in place: setting
// friction to 1.5 changes nothing.
VANTU_CLOTH_VALUE(Thickness, thickness, value > 0)
VANTU_CLOTH_VALUE(SelfCollisionThickness, selfCollisionThickness, value >= 0)
VANTU_CLOTH_VALUE(BendingStiffness, bendingStiffness, InUnitRange(value))
VANTU_CLOTH_VALUE(StretchingStiffness, stretchingStiffness, value > 0 && value <= 1)
VANTU_CLOTH_VALUE(DampingCoefficient, dampingCoefficient, InUnitRange(value))
VANTU_CLOTH_VALUE(Friction, friction, InUnitRange(value))
VANTU_CLOTH_VALUE(Pressure, pressure, value >= 0)
VANTU_CLOTH_VALUE(TearFactor, tearFactor, value >= 0)
VANTU_CLOTH_VALUE(AttachmentTearFactor, attachmentTearFactor, value >= 0)
VANTU_CLOTH_VALUE(CollisionResponseCoefficient, collisionResponseCoefficient, value >= 0)
VANTU_CLOTH_VALUE(AttachmentResponseCoefficient, attachmentResponseCoefficient, InUnitRange(value))
#undef VANTU_CLOTH_VALUE

float GetDensity(const Cloth& cloth)
{
    return cloth.desc.density;
}

Vec3 GetExternalAcceleration(const Cloth& cloth)
{
    return cloth.desc.externalAcceleration;
}

void SetExternalAcceleration(Cloth& cloth, const Vec3& acceleration)
{
    if (IsFinite(acceleration))
        cloth.desc.externalAcceleration = acceleration;
}

bool IsSleeping(const Cloth& cloth)
{
    return cloth.sleeping;
}

void PutToSleep(Cloth& cloth)
{
    cloth.sleeping = true;
    // Clears the velocity, so the cloth does not resume its old motion on waking.
    cloth.previous = cloth.positions;
}

void WakeUp(Cloth& cloth, float wakeCounter)
{
    cloth.sleeping = false;
    cloth.desc.wakeUpCounter = wakeCounter;
}

// Attaches the free particles that lie inside the shape or within the cloth's thickness of its
// surface, and returns how many were added. A shape kind that NearestSurface refuses gives 0 on
// the first particle, before anything is attached.
uint32_t AttachToShape(Cloth& cloth, const Shape& shape, uint32_t attachmentFlags)
{
    uint32_t attached = 0;
    const Pose pose = GetShapeGlobalPose(shape);
    for (uint32_t i = 0; i < cloth.positions.size(); ++i)
    {
        Vec3 surface, normal;
        bool inside = false;
        if (!NearestSurface(shape, cloth.positions[i], surface, normal, inside))
            return 0;
        if (!inside && Length(cloth.positions[i] - surface) > cloth.desc.thickness)
            continue;
        bool known = false;
        // A particle has at most one attachment, whichever shape holds it, so two anchors never
        // compete for it.
        for (const Attachment& a : cloth.attachments)
            known = known || a.particle == i;
        if (known)
            continue;
        // The anchor is the particle's present place in the shape's space, so attaching does not
        // make it jump to the surface.
        cloth.attachments.push_back(
            Attachment{i, &shape, FromPose(pose, cloth.positions[i]), attachmentFlags});
        cloth.inverseMass[i] = 0;
        ++attached;
    }
    return attached;
}

uint32_t GetAttachedParticleCount(const Cloth& cloth)
{
    return uint32_t(cloth.attachments.size());
}

// Teleports particles: setting previous as well leaves them without velocity. The array must hold
// one entry per particle, and a non-finite entry leaves its particle where it was.
void SetPositions(Cloth& cloth, const void* positions, uint32_t strideBytes)
{
    if (!positions || strideBytes < 12)
        return;
    for (uint32_t i = 0; i < cloth.positions.size(); ++i)
    {
        const Vec3 p = ReadAt<Vec3>(positions, strideBytes, i);
        if (IsFinite(p))
            cloth.positions[i] = cloth.previous[i] = p;
    }
}

// Switches on SolveConstraints for this cloth. The values are copied, so a moving target has to be
// passed again for each step.
void SetConstrainPositions(Cloth& cloth, const void* positions, uint32_t strideBytes)
{
    if (!positions || strideBytes < 12)
        return;
    cloth.constrainPositions.resize(cloth.positions.size());
    for (uint32_t i = 0; i < cloth.positions.size(); ++i)
        cloth.constrainPositions[i] = ReadAt<Vec3>(positions, strideBytes, i);
}

// Has an effect only together with constrain positions; it enables the distance bias and the
// sphere behind each particle.
void SetConstrainNormals(Cloth& cloth, const void* normals, uint32_t strideBytes)
{
    if (!normals || strideBytes < 12)
        return;
    cloth.constrainNormals.resize(cloth.positions.size());
    for (uint32_t i = 0; i < cloth.positions.size(); ++i)
        cloth.constrainNormals[i] = ReadAt<Vec3>(normals, strideBytes, i);
}

void SetConstrainCoefficients(Cloth& cloth, const ClothConstraintCoefficients* coefficients,
                              uint32_t strideBytes)
{
    if (!coefficients || strideBytes < sizeof(ClothConstraintCoefficients))
        return;
    cloth.coefficients.resize(cloth.positions.size());
    for (uint32_t i = 0; i < cloth.positions.size(); ++i)
        cloth.coefficients[i] = ReadAt<ClothConstraintCoefficients>(coefficients, strideBytes, i);
}

// Looks through the cloths of all scenes and frees each particle held by the shape, restoring its
// inverse mass just as tearing does.
void DetachShapeFromCloths(const Shape& shape)
{
    for (auto& [scene, cloths] : SceneCloths())
        for (Cloth* cloth : cloths)
        {
            std::vector<Attachment>& list = cloth->attachments;
            for (size_t k = 0; k < list.size();)
            {
                if (list[k].shape != &shape)
                {
                    ++k;
                    continue;
                }
                const uint32_t i = list[k].particle;
                cloth->inverseMass[i] = cloth->mass[i] > 1e-12f ? 1 / cloth->mass[i] : 1;
                list.erase(list.begin() + std::ptrdiff_t(k));
            }
        }
}

void SimulateCloths(Scene& scene, float dt)
{
    auto found = SceneCloths().find(&scene);
    if (found == SceneCloths().end())
        return;
    for (Cloth* cloth : found->second)
        cloth->Step(dt);
}

// Writes nothing for a cloth that has not stepped since the last fetch, so its buffers keep their
// earlier contents.
void FetchClothResults(Scene& scene)
{
    auto found = SceneCloths().find(&scene);
    if (found == SceneCloths().end())
        return;
    for (Cloth* cloth : found->second)
        cloth->Deliver();
}
} // namespace PhysicsKit
} // namespace Platform
