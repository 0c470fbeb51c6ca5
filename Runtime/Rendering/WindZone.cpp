/*
 * Sums the wind that a linked list of sources puts on a box, and separately provides
 * two-dimensional gradient noise. ComputeTotalWind reads the clock once, walks the list from its
 * head and adds up what ComputeWindForce returns for each source. The links live inside the
 * sources, so adding and removing allocate nothing, but a source has to be removed before it is
 * destroyed. The noise shares no state with the wind and works from the permutation table and the
 * small helpers at the top.
 */
#include "Runtime/Rendering/WindZone.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Rendering/GeometryHelpers.h"

namespace
{
constexpr float kPi = 3.1415927f;

// A zero vector comes back as zero instead of dividing by 0, so a source exactly at its target
// point gives no force, only turbulence.
Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f::zero;
}

// The reference permutation of 0 .. 255, read twice over.
const unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,
    142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252,
    219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,
    175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230,
    220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209,
    76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186,
    3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,
    227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,
    221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178,
    185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,
    145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,
    45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,
    215, 61,  156, 180};

// The mask wraps the index into the table, so sums past 255 need no second copy: Perm(256) reads
// entry 0 and gives 151.
int Perm(int i)
{
    return kPermutation[i & 255];
}

// Runs from 0 at t = 0 through 0.5 at t = 0.5 to 1 at t = 1. Its first and second derivatives are
// 0 at both ends, which keeps creases from showing at cell borders.
float Fade(float t)
{
    return t * t * t * (t * (t * 6 - 15) + 10);
}

float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// The improved-noise gradient of the low four bits of the hash, with z = 0.
float Grad(int hash, float x, float y)
{
    // Bit 0 flips the sign of u and bit 1 that of v. Hash 12 picks u = y and v = x and gives y +
    // x; hash 8 has no second term and gives y.
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}
} // namespace

Vector4Wind ComputeWindForce(const WindSource& source, const Vector3f& centre, const Vector3f& extents,
                             float time)
{
    // The position shifts the phase, so boxes apart in x or z sway out of step; height has no
    // influence.
    const float phase = time * kPi * source.windPulseFrequency + 0.1f * centre.x + 0.1f * centre.z;
    // The three cosines run at different rates, which hides the repetition. Their sum is at most
    // 3, so the pulse stays within about 1 plus or minus the magnitude: phase 0 with magnitude 0.5
    // gives 1.4995.
    const float pulse =
        1.0f + source.windPulseMagnitude * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) *
                   0.333f;
    Transform* transform = source.transform;
    Vector4Wind out;
    if (source.mode == WindSource::kDirectional)
    {
        const Vector3f d = Normalized(transform ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1));
        const float s = source.windMain * pulse;
        out.x = d.x * s;
        out.y = d.y * s;
        out.z = d.z * s;
        out.w = source.windTurbulence * pulse;
        return out;
    }
    const Vector3f position = transform ? transform->GetPosition() : Vector3f::zero;
    const float radius2 = source.radius * source.radius;
    // Falls linearly with the squared distance: radius 20 and distance 10 give 1 - 100 / 400 =
    // 0.75. A zero radius gives 0, so the source has no effect and nothing is divided by 0.
    const float a = radius2 > 0 ? 1.0f - SqrDistanceToAABB(AABB(centre, extents), position) / radius2 : 0.0f;
    if (a <= 0)
        return out;
    // The push aims above the box's centre, so a source level with the centre also lifts slightly
    // when extents.y is positive.
    const Vector3f target(centre.x, centre.y + extents.y * 0.5f, centre.z);
    const Vector3f d = Normalized(Vector3f(target.x - position.x, target.y - position.y, target.z - position.z));
    const float s = source.windMain * pulse * a;
    out.x = d.x * s;
    out.y = d.y * s;
    out.z = d.z * s;
    out.w = source.windTurbulence * pulse * a;
    return out;
}

// Appends at the tail. A source already listed keeps its place, since linking its node twice would
// corrupt the chain.
void WindSourceList::Add(WindSource& source)
{
    WindSourceNode& node = source.node;
    if (node.listed)
        return;
    node.prev = m_Tail;
    node.next = nullptr;
    (m_Tail ? m_Tail->next : m_Head) = &node;
    m_Tail = &node;
    node.listed = true;
}

// Unlinking a source that is not listed does nothing. The flag does not say which list holds the
// node, so this must be the list it was added to, or the wrong head or tail is patched.
void WindSourceList::Remove(WindSource& source)
{
    WindSourceNode& node = source.node;
    if (!node.listed)
        return;
    (node.prev ? node.prev->next : m_Head) = node.next;
    (node.next ? node.next->prev : m_Tail) = node.prev;
    node.prev = node.next = nullptr;
    node.listed = false;
}

void WindSourceList::Clear()
{
    // Remove moves m_Head on to the next node, which is what ends the loop.
    while (m_Head)
        Remove(*m_Head->source);
}

Vector4Wind ComputeTotalWind(const WindSourceList& list, const AABB& box)
{
    TimeManager* timeManager = GetTimeManager();
    const float time = timeManager ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    Vector4Wind total;
    for (const WindSourceNode* node = list.GetHead(); node; node = node->next)
    {
        const Vector4Wind f = ComputeWindForce(*node->source, box.m_Center, box.m_Extent, time);
        total.x += f.x;
        total.y += f.y;
        total.z += f.z;
        total.w += f.w;
    }
    return total;
}

WindSourceList& GetWindSourceList()
{
    // Built on the first call. Its destructor walks what is still linked at exit, so those sources
    // must still exist then.
    static WindSourceList list;
    return list;
}

float PerlinNoise(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    const float fx = std::floor(x), fy = std::floor(y);
    // Only the low 8 bits of the cell number count, so the pattern repeats every 256 units.
    const int X = int(fx) & 255, Y = int(fy) & 255;
    x = std::min(x - fx, 1.0f);
    y = std::min(y - fy, 1.0f);
    const float u = Fade(x), v = Fade(y);
    // Hashes of the cell's corners: AA is (X, Y), AB (X, Y + 1), BA (X + 1, Y) and BB (X + 1, Y +
    // 1).
    const int A = Perm(X) + Y, AA = Perm(A), AB = Perm(A + 1);
    const int B = Perm(X + 1) + Y, BA = Perm(B), BB = Perm(B + 1);
    // Each gradient gets the offset from its own corner, hence x - 1 and y - 1 on the far sides.
    // The blend runs along x on both edges, then along y.
    return Lerp(v, Lerp(u, Grad(Perm(AA), x, y), Grad(Perm(BA), x - 1, y)),
                Lerp(u, Grad(Perm(AB), x, y - 1), Grad(Perm(BB), x - 1, y - 1)));
}
