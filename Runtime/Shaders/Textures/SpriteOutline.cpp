/*
 * Turns a sprite's alpha channel into simplified polygon paths in world units.
 * Sprite::GenerateOutline crops the pixels and hands them to BuildSpriteOutlines, which grows the
 * solid pixels into a grid of corners, then finds, traces and removes one region after another
 * from a working copy until no cell is set. Removing a region leaves its holes as set cells, so
 * the same loop finds both, and an untouched reference grid tells them apart. Each accepted trace
 * is reduced to corners, inflated, simplified to a tolerance and rounded to whole pixels.
 */
#include "Runtime/Shaders/Textures/SpriteOutline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Shaders/Textures/Sprite.h"

namespace
{
constexpr float kEpsilon = 1e-5f;
constexpr float kCollinearEpsilon = 1e-4f;
// Applies to the traced corner cells: the four corners of a one-pixel mask enclose 1 and are
// dropped, while a 2 x 2 mask has 3 x 3 corners, encloses exactly 4 and stays.
constexpr float kMinTracedArea = 4.0f;
constexpr float kAutoToleranceFactor = 0.00040690103f;
constexpr int kMinSimplifiedPoints = 5;

struct V2
{
    float x = 0, y = 0;
};
V2 operator+(V2 a, V2 b)
{
    return {a.x + b.x, a.y + b.y};
}
V2 operator-(V2 a, V2 b)
{
    return {a.x - b.x, a.y - b.y};
}
V2 operator*(float s, V2 a)
{
    return {s * a.x, s * a.y};
}
bool operator==(V2 a, V2 b)
{
    return a.x == b.x && a.y == b.y;
}
float Cross(V2 u, V2 v)
{
    return u.x * v.y - u.y * v.x;
}
float Dot(V2 u, V2 v)
{
    return u.x * v.x + u.y * v.y;
}
float Length(V2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// One bit per cell, row-major; outside reads 0 and outside writes are ignored.
class OutlineBitGrid
{
  public:
    OutlineBitGrid(int width, int height)
        : m_Width(width), m_Height(height), m_Bits((size_t(width) * size_t(height) + 63) / 64, 0)
    {
    }
    bool Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
            return false;
        const size_t i = size_t(x) + size_t(y) * size_t(m_Width);
        return (m_Bits[i / 64] >> (i % 64)) & 1;
    }
    void Set(int x, int y, bool value)
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
            return;
        const size_t i = size_t(x) + size_t(y) * size_t(m_Width);
        if (value)
            m_Bits[i / 64] |= uint64_t(1) << (i % 64);
        else
            m_Bits[i / 64] &= ~(uint64_t(1) << (i % 64));
    }
    void Toggle(int x, int y) { Set(x, y, !Get(x, y)); }
    // The first set cell in row-major order; false when none is.
    bool FindFirst(int& x, int& y) const
    {
        for (size_t word = 0; word < m_Bits.size(); ++word)
            if (m_Bits[word])
            {
                size_t bit = 0;
                while (!((m_Bits[word] >> bit) & 1))
                    ++bit;
                const size_t i = word * 64 + bit;
                x = int(i % size_t(m_Width));
                y = int(i / size_t(m_Width));
                return true;
            }
        return false;
    }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

  private:
    int m_Width, m_Height;
    std::vector<uint64_t> m_Bits;
};

struct OutlinePoint
{
    V2 p;
    V2 normal;
    // -1 for a corner that sticks out of the solid area, 1 for one that dents it; ComputeCost
    // settles points on a straight line by travel direction.
    int side = 1;
    // Collects the costs of removed neighbours, so that repeated removals in one place grow dearer
    // and the loss spreads round the outline.
    float accumulatedCost = 0;
    // Twice the area that removing the point would add; a negative value means it cannot be
    // removed for now.
    float cost = -1;
    // How far both neighbours move along their normals when a side -1 point is removed.
    float displacement = 0;
};

struct SpriteOutline
{
    std::vector<OutlinePoint> points;
    int width = 0, height = 0;
    // '+' for the boundary of a solid region, '-' for a hole.
    int kind = '+';
    float area = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<OutlinePoint> saved;
    std::deque<int> queue;
};

struct IntPoint
{
    int x, y;
};

// Neighbour steps in rotational order, 45 degrees apart: (d + 1) % 8 is the next one round. The
// scan in TraceChain and the turn arithmetic in MakeOutline both depend on this order.
const int kDirX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int kDirY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int DirectionOf(int dx, int dy)
{
    for (int d = 0; d < 8; ++d)
        if (kDirX[d] == dx && kDirY[d] == dy)
            return d;
    return -1;
}

// A. The grown pixel mask as a corner grid of (W + 1) x (H + 1).
OutlineBitGrid BuildCornerGrid(const uint8_t* rgba, int width, int height, int alphaTolerance, int extrude)
{
    std::vector<int> distance(size_t(width) * size_t(height));
    // A cap above any real distance, since the two farthest pixels are (width - 1) + (height - 1)
    // steps apart.
    const int far = width + height;
    bool anySolid = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = size_t(x) + size_t(y) * size_t(width);
            const bool solid = rgba[i * 4 + 3] > alphaTolerance;
            anySolid |= solid;
            int d = far;
            if (solid)
                d = 0;
            else
            {
                if (y > 0)
                    d = std::min(d, distance[i - size_t(width)] + 1);
                if (x > 0)
                    d = std::min(d, distance[i - 1] + 1);
            }
            distance[i] = d;
        }
    // The first pass carried distances down from above and from the left; this one brings in those
    // from below and the right. Together they count horizontal and vertical steps to the nearest
    // solid pixel, so extrude 1 grows a lone pixel into a plus of five.
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x)
        {
            const size_t i = size_t(x) + size_t(y) * size_t(width);
            if (y + 1 < height)
                distance[i] = std::min(distance[i], distance[i + size_t(width)] + 1);
            if (x + 1 < width)
                distance[i] = std::min(distance[i], distance[i + 1] + 1);
        }
    OutlineBitGrid corners(width + 1, height + 1);
    // Without any solid pixel every distance is the cap, which a large extrusion would reach:
    // an empty region stays empty.
    if (!anySolid)
        return corners;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (distance[size_t(x) + size_t(y) * size_t(width)] <= extrude)
            {
                // Marking corners makes the outline run along pixel edges: a single pixel becomes
                // a 2 x 2 block of cells, and adjoining pixels share marks.
                corners.Set(x, y, true);
                corners.Set(x + 1, y, true);
                corners.Set(x, y + 1, true);
                corners.Set(x + 1, y + 1, true);
            }
    return corners;
}

// B.2: Moore-neighbour tracing from the start cell; the chain and its signed area.
std::vector<IntPoint> TraceChain(const OutlineBitGrid& grid, int sx, int sy, float& area)
{
    std::vector<IntPoint> chain;
    // The start must be the first set cell in row-major order. The cell to its left is then clear
    // or outside the grid, which makes it a valid place to scan from.
    IntPoint prev{sx - 1, sy}, cur{sx, sy};
    area = 0;
    // A closed trace visits each cell from at most eight sides.
    const size_t limit = size_t(grid.GetWidth()) * size_t(grid.GetHeight()) * 8 + 8;
    while (chain.size() < limit)
    {
        chain.push_back(cur);
        // The scan begins one step past the cell just left and reaches that cell last, at k = 8. A
        // dead end therefore turns back the way it came, and only an isolated cell finds nothing.
        const int back = DirectionOf(prev.x - cur.x, prev.y - cur.y);
        bool found = false;
        IntPoint next{};
        for (int k = 1; k <= 8; ++k)
        {
            const int d = (back + k) % 8;
            if (grid.Get(cur.x + kDirX[d], cur.y + kDirY[d]))
            {
                next = {cur.x + kDirX[d], cur.y + kDirY[d]};
                found = true;
                break;
            }
        }
        if (!found)
            break;
        // Shoelace sum: each step adds half the cross product of its two ends. The closing step is
        // counted before the loop ends, though the start cell is not stored twice.
        area += float(cur.x * next.y - cur.y * next.x) / 2.0f;
        if (next.x == sx && next.y == sy)
            break;
        prev = cur;
        cur = next;
    }
    return chain;
}

// B.3: the traced region leaves the working grid by parity filling against the first point's
// column; then the chain's own cells are cleared.
void RemoveTracedRegion(OutlineBitGrid& grid, const std::vector<IntPoint>& chain)
{
    const size_t n = chain.size();
    // Each run of chain cells in one row toggles the cells between its end and this column. Where
    // a right and a left side cross the same row, only the cells between them stay toggled: solid
    // ones become 0, and those of a hole become 1, to be found later as a region of their own.
    const int a = chain[0].x;
    int b = chain[n - 1].y;
    size_t i = 0;
    while (i < n)
    {
        const int d = chain[i].y;
        int c = chain[i].x;
        size_t j = i + 1;
        for (; j < n && chain[j].y == d; ++j)
        {
            const int fx = chain[j].x;
            // The end of the run that bounds the fill is wanted: the largest x when the trace came
            // from a smaller y, the smallest when it came from a larger one.
            if ((fx > c && b < d) || (fx < c && b > d))
                c = fx;
        }
        const int from = std::min(c, a), to = std::max(c, a);
        for (int k = from; k < to; ++k)
            grid.Toggle(k, d);
        const IntPoint& after = chain[j % n];
        // When the trace leaves towards the row it came from, the run is a tip and not a crossing,
        // so a second toggle undoes the first. In a 3 x 3 block at the origin, row 2 toggles x 0
        // and 1 twice, while row 1 toggles them once.
        if (after.y != d && b != d && b == after.y)
            for (int k = from; k < to; ++k)
                grid.Toggle(k, d);
        b = d;
        i = j;
    }
    // The half-open fills leave out the right-hand end of a row, and tips are not filled at all.
    // Clearing the chain removes those cells and the start cell, which lets the caller's search
    // move on.
    for (const IntPoint& point : chain)
        grid.Set(point.x, point.y, false);
}

// Unit normal to the right of d, or zero for a step too short to have a direction. Since outer
// boundaries wind with positive area and holes with negative, it points away from the solid side:
// (1, 0) along the low-y edge gives (0, -1).
V2 RightNormal(V2 d)
{
    const float length = Length(d);
    if (length <= kEpsilon)
        return {};
    return {d.y / length, -d.x / length};
}

// Both edges weigh the same whatever their length: (1, 0) followed by (0, 1) gives about (0.71,
// -0.71). Edges that double back cancel to zero, and inflation then leaves the point where it is.
V2 PointNormal(V2 prev, V2 cur, V2 next)
{
    const V2 sum = RightNormal(cur - prev) + RightNormal(next - cur);
    const float length = Length(sum);
    if (length <= kEpsilon)
        return {};
    return {sum.x / length, sum.y / length};
}

void ComputeNormals(std::vector<OutlinePoint>& points)
{
    const size_t n = points.size();
    std::vector<V2> normals(n);
    for (size_t i = 0; i < n; ++i)
        normals[i] = PointNormal(points[(i + n - 1) % n].p, points[i].p, points[(i + 1) % n].p);
    for (size_t i = 0; i < n; ++i)
        points[i].normal = normals[i];
}

// D.2: keeps the points a chord from a to b (indices into the chain, cyclic) cannot stand for.
void SplitChord(const std::vector<IntPoint>& chain, size_t a, size_t b, std::vector<V2>& kept)
{
    const size_t n = chain.size();
    // Equal ends stand for the whole loop, not for an empty span.
    const size_t span = (b + n - a) % n == 0 ? n : (b + n - a) % n;
    const V2 A{float(chain[a].x), float(chain[a].y)}, B{float(chain[b].x), float(chain[b].y)};
    if (span > 1)
    {
        float best = -1;
        size_t bestIndex = a;
        for (size_t k = 0; k <= span; ++k)
        {
            const size_t index = (a + k) % n;
            const V2 P{float(chain[index].x), float(chain[index].y)};
            const float value = std::fabs(Cross(B - A, P - A));
            if (value > best)
            {
                best = value;
                bestIndex = index;
            }
        }
        // The cross product divided by the chord's longer axis extent is the deviation along the
        // other axis, so this limit allows half a pixel. On the chord (0, 0) to (4, 1) the point
        // (2, 0) gives 2, which does not exceed 2; on (0, 0) to (4, 0) the point (2, 1) gives 4
        // and splits it.
        const float limit = 0.5f * std::max(std::fabs(B.x - A.x), std::fabs(B.y - A.y));
        if (best > limit && bestIndex != a && bestIndex != b)
        {
            SplitChord(chain, a, bestIndex, kept);
            SplitChord(chain, bestIndex, b, kept);
            return;
        }
    }
    // Only the end is kept, because the start is already the end of the chord before it.
    kept.push_back(B);
}

// D: corner reduction and inflation of one chain.
SpriteOutline MakeOutline(const std::vector<IntPoint>& chain, int kind, float area, int width, int height,
                          float inflation)
{
    SpriteOutline outline;
    outline.width = width;
    outline.height = height;
    outline.kind = kind;
    outline.area = area;
    const size_t n = chain.size();
    if (n < 3)
    {
        for (const IntPoint& point : chain)
        {
            OutlinePoint made;
            made.p = {float(point.x), float(point.y)};
            outline.points.push_back(made);
        }
    }
    else
    {
        // A digitised straight line uses at most two neighbouring step directions. A break is
        // therefore set where a step turns more than 45 degrees from the run's first step or
        // brings in a third direction: steps 4, 5, 4 are one run, and a following 3 ends it.
        std::vector<size_t> breaks{0};
        int runDirection = -1;
        uint32_t seen = 0;
        for (size_t i = 0; i < n; ++i)
        {
            const IntPoint& from = chain[i];
            const IntPoint& to = chain[(i + 1) % n];
            const int direction = DirectionOf(to.x - from.x, to.y - from.y);
            if (direction < 0)
                continue; // a zero step
            if (runDirection < 0)
            {
                runDirection = direction;
                seen = 1u << direction;
                continue;
            }
            const int turn = (direction - runDirection + 8) % 8;
            const uint32_t seenAfter = seen | (1u << direction);
            if ((turn != 0 && turn != 1 && turn != 7) || __builtin_popcount(seenAfter) >= 3)
            {
                if (breaks.back() != i)
                    breaks.push_back(i);
                runDirection = direction;
                seen = 1u << direction;
            }
            else
                seen = seenAfter;
        }
        std::vector<V2> kept;
        for (size_t k = 0; k < breaks.size(); ++k)
            SplitChord(chain, breaks[k], breaks[(k + 1) % breaks.size()], kept);
        for (const V2& point : kept)
        {
            OutlinePoint made;
            made.p = point;
            outline.points.push_back(made);
        }
        // All normals are taken before any point moves, so none is computed from an inflated
        // neighbour.
        ComputeNormals(outline.points);
        for (OutlinePoint& point : outline.points)
            point.p = point.p + inflation * point.normal;
    }
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const OutlinePoint& point : outline.points)
    {
        minX = std::min(minX, point.p.x);
        maxX = std::max(maxX, point.p.x);
        minY = std::min(minY, point.p.y);
        maxY = std::max(maxY, point.p.y);
    }
    // Measured after inflation but clamped to the image; BuildSpriteOutlines clips outer
    // boundaries to these bounds once they are simplified.
    outline.minX = std::clamp(minX, 0.0f, float(width));
    outline.maxX = std::clamp(maxX, 0.0f, float(width));
    outline.minY = std::clamp(minY, 0.0f, float(height));
    outline.maxY = std::clamp(maxY, 0.0f, float(height));
    // Simplify restarts from this copy, which also carries the normals that ComputeCost reads from
    // neighbouring points.
    outline.saved = outline.points;
    return outline;
}

// Edge i runs from point i - 1 to point i, so a skipped index leaves out both edges that meet
// there. Parallel edges count as not crossing, while a touch at an end, with t or u exactly 0 or
// 1, does count.
bool SegmentCrossesOutline(const std::vector<OutlinePoint>& points, V2 A, V2 B, const int* skip,
                           int skipCount)
{
    const size_t n = points.size();
    const V2 segment = B - A;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t previous = (i + n - 1) % n;
        bool skipped = false;
        for (int s = 0; s < skipCount; ++s)
            skipped |= int(i) == skip[s] || int(previous) == skip[s];
        if (skipped)
            continue;
        const V2 e0 = points[previous].p, e1 = points[i].p;
        // An edge that shares an exact end point with the segment would otherwise report a hit at
        // that very point.
        if (e0 == A || e0 == B || e1 == A || e1 == B)
            continue;
        const V2 edge = e1 - e0;
        const float denominator = Cross(segment, edge);
        if (std::fabs(denominator) < kEpsilon)
            continue;
        const float t = Cross(e0 - A, edge) / denominator;
        const float u = Cross(e0 - A, segment) / denominator;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1)
            return true;
    }
    return false;
}

bool NearlyOne(float value)
{
    // Within 10 units in the last place of 1.
    return std::fabs(value - 1.0f) <= 10.0f * FLT_EPSILON;
}

// F.2a: normal, side and removal cost of one point.
void ComputeCost(SpriteOutline& outline, size_t i)
{
    std::vector<OutlinePoint>& pts = outline.points;
    const size_t n = pts.size();
    OutlinePoint& cur = pts[i];
    const OutlinePoint& prev = pts[(i + n - 1) % n];
    const OutlinePoint& next = pts[(i + 1) % n];
    const V2 pp = pts[(i + n - 2) % n].p, nn = pts[(i + 2) % n].p;
    // Only this point's normal is refreshed. The neighbours' normals used below are the stored
    // ones, from MakeOutline or an earlier call.
    cur.normal = PointNormal(prev.p, cur.p, next.p);
    // Twice the signed area of the triangle: negative at a corner that sticks out, positive at a
    // dent. For prev (0, 0), cur (1, 0) and next (1, 1) it is -1.
    const float s = Cross(next.p - prev.p, cur.p - prev.p);
    bool positive = s > 0;
    // A point in line with its neighbours takes its side from the travel direction. Going towards
    // larger y, or towards smaller x at equal y, makes it +1 with cost 0.
    if (s == 0)
        positive = prev.p.y != next.p.y ? (prev.p.y - next.p.y) < 0 : (next.p.x - prev.p.x) < 0;
    cur.side = positive ? 1 : -1;
    cur.cost = -1;
    cur.displacement = 0;
    if (positive)
    {
        // Removing a dent just joins its neighbours, which adds this triangle to the covered area.
        if (s >= 0)
            cur.cost = s;
        return;
    }
    // A protruding corner stays unless its neighbours' normals are less than 90 degrees apart and
    // not practically equal.
    const float normalDot = Dot(prev.normal, next.normal);
    if (normalDot <= 0 || NearlyOne(normalDot))
        return;
    // Moving prev and next by m along their normals must bring the line between them onto cur, so
    // that the corner stays covered. This gives a * m * m - b * m + c = 0, hence the plain b in
    // the roots. With prev (0, 0), cur (1, -1), next (2, 0) and normals (-0.6, -0.8) and (0.6,
    // -0.8), a = -0.96, b = 0.4 and c = 2; the roots are 1.25 and about -1.67, and m is 1.25.
    const float a = Cross(next.normal, prev.normal);
    const float b = Cross(prev.p - next.p, prev.normal) + Cross(next.normal - prev.normal, cur.p - prev.p);
    const float c = Cross(prev.p - next.p, cur.p - prev.p);
    float m;
    if (std::fabs(a) < kEpsilon)
    {
        if (std::fabs(b) <= kEpsilon)
            return;
        m = c / b;
    }
    else
    {
        const float discriminant = b * b - 4 * a * c;
        if (discriminant < 0)
            return;
        const float root = std::sqrt(discriminant);
        const float m1 = (b - root) / (2 * a), m2 = (b + root) / (2 * a);
        // Of two positive roots the smaller moves the neighbours least; otherwise the larger is
        // taken, and the next check turns it down if it is negative.
        m = m1 > 0 && m2 > 0 ? std::min(m1, m2) : std::max(m1, m2);
    }
    if (!(m >= 0))
        return;
    const V2 prevMoved = prev.p + m * prev.normal, nextMoved = next.p + m * next.normal;
    // Twice the area of the four triangles between the old edges and the new ones, the same unit
    // as s, so that both kinds of point compete on one scale.
    cur.cost = Cross(cur.p - prevMoved, prev.p - prevMoved) + Cross(prevMoved - pp, prev.p - pp) +
               Cross(nextMoved - cur.p, next.p - cur.p) + Cross(nn - nextMoved, next.p - nextMoved);
    cur.displacement = m;
}

// F.2b: removes the cheapest removable point; false when none is.
bool RemoveOnePoint(SpriteOutline& outline)
{
    std::vector<OutlinePoint>& pts = outline.points;
    const size_t n = pts.size();
    // A candidate whose new edges would cross the outline is marked -1 and the next cheapest is
    // tried. The mark lasts until ComputeCost runs on that point again.
    for (size_t attempt = 0; attempt < n; ++attempt)
    {
        size_t best = n;
        float bestValue = FLT_MAX;
        for (size_t i = 0; i < n; ++i)
            if (pts[i].cost >= 0 && pts[i].cost + pts[i].accumulatedCost < bestValue)
            {
                bestValue = pts[i].cost + pts[i].accumulatedCost;
                best = i;
            }
        if (best == n)
            return false;
        const size_t ip = (best + n - 1) % n, in = (best + 1) % n;
        const size_t ipp = (best + n - 2) % n, inn = (best + 2) % n;
        OutlinePoint& cur = pts[best];
        // Side +1 needs no skip list: the edges at prev and next share an end point with the new
        // edge and are passed over for that reason.
        bool removable;
        V2 prevMoved = pts[ip].p, nextMoved = pts[in].p;
        if (cur.side < 0)
        {
            prevMoved = pts[ip].p + cur.displacement * pts[ip].normal;
            nextMoved = pts[in].p + cur.displacement * pts[in].normal;
            // The edges at prev, cur and next are the ones being replaced: the new edges are
            // tested against the rest of the outline.
            const int skip[3] = {int(ip), int(best), int(in)};
            removable = !SegmentCrossesOutline(pts, pts[ipp].p, prevMoved, skip, 3) &&
                        !SegmentCrossesOutline(pts, prevMoved, nextMoved, skip, 3) &&
                        !SegmentCrossesOutline(pts, nextMoved, pts[inn].p, skip, 3);
        }
        else
            removable = !SegmentCrossesOutline(pts, pts[ip].p, pts[in].p, nullptr, 0);
        if (!removable)
        {
            cur.cost = -1;
            continue;
        }
        const float cost = cur.cost;
        pts[ip].p = prevMoved;
        pts[in].p = nextMoved;
        pts[ip].accumulatedCost += cost;
        pts[in].accumulatedCost += cost;
        // Side -1 moved prev and next: they and the points beside them are queued. Side +1 moved
        // nothing: cur and cur + 1 are queued, and after the removal both stand for the point that
        // followed the removed one (prev keeps the cost it had with the removed vertex).
        const bool concave = cur.side < 0;
        const std::vector<size_t> touched =
            concave ? std::vector<size_t>{ipp, ip, in, inn} : std::vector<size_t>{best, in};
        pts.erase(pts.begin() + std::ptrdiff_t(best));
        // Indices beyond the removed point have moved down by one, and the remainder wraps past
        // the end. Removing point 3 of 8 on side -1 turns 1, 2, 4, 5 into 1, 2, 3, 4.
        for (size_t index : touched)
            if (!concave || index != best)
                outline.queue.push_back(int((index > best ? index - 1 : index) % pts.size()));
        return true;
    }
    return false;
}

// Alternates between refreshing the costs of the queued points and removing the cheapest one. The
// queue starts with the whole outline and then holds just the points that the last removal
// touched. Outlines of fewer than five points are left as saved.
void Simplify(SpriteOutline& outline, float tolerance)
{
    outline.points = outline.saved;
    const size_t n = outline.points.size();
    if (n < size_t(kMinSimplifiedPoints))
        return;
    const size_t target =
        std::max<size_t>(kMinSimplifiedPoints, size_t(float(n) * (1.0f - std::clamp(tolerance, 0.0f, 1.0f))));
    outline.queue.clear();
    for (size_t i = 0; i < n; ++i)
        outline.queue.push_back(int(i));
    while (outline.points.size() >= 3)
    {
        for (int index : outline.queue)
            if (size_t(index) < outline.points.size())
                ComputeCost(outline, size_t(index));
        outline.queue.clear();
        // The count is taken before the removal, so the loop ends one below the target. 40 points
        // at tolerance 0.25 give a target of 30 and end at 29, if enough points can be removed.
        const size_t count = outline.points.size();
        if (!RemoveOnePoint(outline) || count <= target)
            break;
    }
}

// F.3: Sutherland-Hodgman against one bound. axis 0 clips x, 1 clips y; keepAbove keeps >= bound.
std::vector<V2> ClipAgainst(const std::vector<V2>& input, int axis, float bound, bool keepAbove)
{
    std::vector<V2> output;
    const size_t n = input.size();
    auto inside = [&](V2 p)
    {
        const float v = axis == 0 ? p.x : p.y;
        return keepAbove ? v >= bound : v <= bound;
    };
    auto intersect = [&](V2 p, V2 q)
    {
        const float dx = q.x - p.x, dy = q.y - p.y;
        if (axis == 0)
        {
            // On a vertical bound y comes from the edge's line through its first point.
            const float slope = dx != 0 ? dy / dx : 0.0f;
            return V2{bound, p.y + slope * (bound - p.x)};
        }
        // A vertical edge has no slope and keeps its x; a level one is caught further down, before
        // the division by its slope.
        if (dx == 0)
            return V2{p.x, bound};
        const float slope = dy / dx, intercept = p.y - slope * p.x;
        if (slope == 0)
            return V2{p.x, bound};
        return V2{(bound - intercept) / slope, bound};
    };
    // Each edge is judged from its end point: entering adds the crossing and then the point,
    // leaving adds only the crossing, which preserves the order round the polygon.
    for (size_t i = 0; i < n; ++i)
    {
        const V2 current = input[i], previous = input[(i + n - 1) % n];
        const bool currentIn = inside(current), previousIn = inside(previous);
        if (currentIn)
        {
            if (!previousIn)
                output.push_back(intersect(previous, current));
            output.push_back(current);
        }
        else if (previousIn)
            output.push_back(intersect(previous, current));
    }
    return output;
}

// Clamping t measures a point beyond either end to that end and not to the infinite line. A
// segment of zero length keeps t at 0 and gives the distance to a.
float DistanceToSegment(Vector2f p, Vector2f a, Vector2f b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = 0;
    if (lengthSquared > 0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}
} // namespace

void PathList::Resize(int count)
{
    m_Paths.resize(size_t(std::max(count, 0)));
}

void PathList::SetPath(int index, const std::vector<Vector2f>& points)
{
    // Index 0 may be set on an empty list, which then grows to one path; any other index must
    // already exist.
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[size_t(index)] = points;
}

void PathList::SetColliderDefault()
{
    m_Paths.assign(1, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
}

// After an erase i stays put, so the next point is tested against the same base: of (0, 0), (1,
// 0), (2, 0), (3, 0) both middle points go. Repeated points have distance 0 and go too, while a
// spike that reaches past its neighbours stays.
void RemoveCollinearPoints(std::vector<Vector2f>& path)
{
    for (size_t i = 0; i + 2 < path.size();)
    {
        if (DistanceToSegment(path[i + 1], path[i], path[i + 2]) <= kCollinearEpsilon)
            path.erase(path.begin() + std::ptrdiff_t(i + 1));
        else
            ++i;
    }
    // The path is closed, so its first and last points are tested across the seam as well; the
    // size is checked again because the first erase may leave only two points.
    if (path.size() >= 3 && DistanceToSegment(path.front(), path.back(), path[1]) <= kCollinearEpsilon)
        path.erase(path.begin());
    if (path.size() >= 3 &&
        DistanceToSegment(path.back(), path[path.size() - 2], path.front()) <= kCollinearEpsilon)
        path.pop_back();
}

void BuildSpriteOutlines(const uint8_t* rgba, int width, int height, float tolerance, int alphaTolerance,
                         bool holeDetection, int extrude, float inflation,
                         std::vector<std::vector<Vector2f>>& result)
{
    result.clear();
    if (!rgba || width <= 0 || height <= 0)
        return;
    const OutlineBitGrid reference = BuildCornerGrid(rgba, width, height, alphaTolerance, extrude);
    OutlineBitGrid working = reference;

    std::vector<SpriteOutline> outlines;
    float netArea = 0;
    int sx = 0, sy = 0;
    while (working.FindFirst(sx, sy))
    {
        // Cells of a hole are set in the working grid once the region around them is removed, but
        // still read 0 in the reference.
        const int kind = reference.Get(sx, sy) ? '+' : '-';
        float area = 0;
        std::vector<IntPoint> chain = TraceChain(working, sx, sy, area);
        // Removal must come before the checks that skip a trace; otherwise FindFirst would return
        // the same cell again and the loop would not end.
        RemoveTracedRegion(working, chain);
        if (std::fabs(area) < kMinTracedArea)
            continue;
        // Outer boundaries are wound with positive area and holes with negative, so that the
        // normals make inflation enlarge the shape and shrink the hole.
        if ((kind == '+' && area < 0) || (kind == '-' && area > 0))
            std::reverse(chain.begin(), chain.end());
        area = std::fabs(area);
        if (kind == '-' && !holeDetection)
            continue;
        // With automatic tolerance a hole must cover at least a quarter of the image: 2500 in one
        // of 100 x 100.
        if (kind == '-' && tolerance < 0 && area < float(width) * float(height) * 0.25f)
            continue;
        outlines.push_back(MakeOutline(chain, kind, area, width, height, inflation));
        netArea += kind == '+' ? area : -area;
    }

    if (tolerance < 0)
    {
        float budget = 0;
        for (const SpriteOutline& outline : outlines)
            budget += outline.kind == '+' ? float(outline.points.size()) - 2 : 2;
        // More area per budgeted point lowers the tolerance and keeps more points: a net area of
        // 10000 with a budget of 20 gives about 1 - 4.07 / 20 = 0.80. Without any outline the
        // budget is 0 and the division is avoided.
        tolerance = budget != 0 ? 1 - netArea * kAutoToleranceFactor / budget : 1;
        tolerance = std::min(std::max(tolerance, 0.0f), 1.0f);
    }

    for (SpriteOutline& outline : outlines)
    {
        Simplify(outline, tolerance);
        std::vector<V2> points;
        for (const OutlinePoint& point : outline.points)
            points.push_back(point.p);
        // Simplification pushes points of an outer boundary outwards, so it is cut back to the
        // bounds from MakeOutline. Holes are not clipped.
        if (outline.kind == '+')
        {
            points = ClipAgainst(points, 0, outline.minX, true);
            points = ClipAgainst(points, 0, outline.maxX, false);
            points = ClipAgainst(points, 1, outline.minY, true);
            points = ClipAgainst(points, 1, outline.maxY, false);
        }
        // Rounding to whole pixels can make neighbouring points coincide; GenerateOutline removes
        // such repeats afterwards.
        std::vector<Vector2f> path;
        for (const V2& point : points)
            path.emplace_back(std::floor(point.x + 0.5f), std::floor(point.y + 0.5f));
        result.push_back(std::move(path));
    }
}

void Sprite::GenerateOutline(const Sprite& sprite, float detail, int alphaTolerance, bool holeDetection,
                             PathList& paths, int extrude)
{
    if (extrude < 0)
        extrude = int(std::min<uint32_t>(sprite.GetExtrude(), 32));
    Texture2D* texture = sprite.m_RD.texture;
    if (!texture)
        return;
    const int textureWidth = texture->GetDataWidth(), textureHeight = texture->GetDataHeight();
    const Rectf& rect = sprite.GetRect();
    // The rectangle is kept inside the texture on every side.
    const int x0 = std::clamp(int(std::floor(rect.x)), 0, std::max(textureWidth, 0));
    const int y0 = std::clamp(int(std::floor(rect.y)), 0, std::max(textureHeight, 0));
    const int x1 = std::min(textureWidth, int(std::ceil(rect.x + rect.width)));
    const int y1 = std::min(textureHeight, int(std::ceil(rect.y + rect.height)));
    const int width = x1 - x0, height = y1 - y0;

    std::vector<uint8_t> full(size_t(std::max(textureWidth, 0)) * size_t(std::max(textureHeight, 0)) * 4);
    if (full.empty() || !texture->ReadMipLevelRGBA32(0, full.data()))
    {
        ErrorStringObject(
            "Sprite outline generation failed - could not read texture pixel data. Did you forget to "
            "make the texture readable?",
            sprite.GetInstanceID());
        return;
    }
    // A rectangle with no overlap leaves this empty and is passed on as null. The result is then
    // an empty path list, unlike the early returns above, which leave the paths unchanged.
    std::vector<uint8_t> region;
    if (width > 0 && height > 0)
    {
        region.resize(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            std::copy_n(&full[(size_t(y + y0) * size_t(textureWidth) + size_t(x0)) * 4], size_t(width) * 4,
                        &region[size_t(y) * size_t(width) * 4]);
    }
    full.clear();
    full.shrink_to_fit();

    // Detail 1 becomes tolerance 0 and detail 0 becomes 1; a negative detail passes through and
    // selects the automatic tolerance.
    const float tolerance = detail >= 0 ? 1 - std::min(detail, 1.0f) : detail;
    // The mask is grown by at least one pixel and at most 32, so the 0 from GenerateOutlineOffset
    // acts as 1.
    const int e = extrude >= 1 && extrude <= 32 ? extrude : (extrude > 32 ? 32 : 1);
    std::vector<std::vector<Vector2f>> outlines;
    BuildSpriteOutlines(region.empty() ? nullptr : region.data(), width, height, tolerance, alphaTolerance,
                        holeDetection, e, 1.0f, outlines);

    const float p = sprite.GetPixelsToUnits();
    // The origin sits at the rectangle's centre plus the offset: for a whole-pixel rectangle 64
    // wide with offset 0 and 100 pixels per unit, ox is 32 and x = 64 becomes 0.32.
    const float ox = sprite.GetOffset().x + float(width) / 2 - (rect.x - float(x0));
    const float oy = sprite.GetOffset().y + float(height) / 2 - (rect.y - float(y0));
    // Outlines that collapse below three points enclose nothing a collider could use.
    std::vector<std::vector<Vector2f>> kept;
    for (std::vector<Vector2f>& outline : outlines)
    {
        RemoveCollinearPoints(outline);
        if (outline.size() >= 3)
            kept.push_back(std::move(outline));
    }
    paths.Resize(int(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
    {
        std::vector<Vector2f>& path = paths.EditPath(int(i));
        path.clear();
        for (const Vector2f& point : kept[i])
            path.emplace_back((point.x - ox) / p, (point.y - oy) / p);
    }
}

void Sprite::GenerateOutlineOffset(PathList& paths, const Sprite& sprite, Vector2f offset, float detail,
                                   int alphaTolerance, bool holeDetection)
{
    // GenerateOutline leaves the list alone when it cannot read a texture; without this, paths
    // from an earlier call would survive and be shifted by the offset.
    paths.Clear();
    GenerateOutline(sprite, detail, alphaTolerance, holeDetection, paths, 0);
    if (offset.x == 0 && offset.y == 0)
        return;
    for (int i = 0; i < paths.GetPathCount(); ++i)
        for (Vector2f& point : paths.EditPath(i))
        {
            point.x += offset.x;
            point.y += offset.y;
        }
}
