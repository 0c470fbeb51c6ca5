#include "Runtime/Navigation/DynamicPolyMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kNone = -1;
constexpr size_t kMaxVertexCount = 0xFFFF;

// The corner (p, q, s) is strictly convex; the same form as a term of the area test.
bool IsStrictlyConvex(const Vector3f& p, const Vector3f& q, const Vector3f& s)
{
    return (q.z - p.z) * (s.x - p.x) - (q.x - p.x) * (s.z - p.z) > 0.0f;
}

bool Equal(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Vector3f SnapPoint(const Vector3f& p)
{
    return Vector3f(DynamicPolyMesh::SnapCoordinate(p.x), DynamicPolyMesh::SnapCoordinate(p.y),
                    DynamicPolyMesh::SnapCoordinate(p.z));
}

typedef dynamic_array<Vector3f> PointList;

// The part of the polygon on the inner side (distance <= 0) of the plane.
void ClipByPlane(const PointList& in, const CarvePlane& plane, PointList& out)
{
    out.clear();
    const size_t n = in.size();
    if (n == 0)
        return;
    auto distance = [&](const Vector3f& v)
    { return plane.normal.x * v.x + plane.normal.y * v.y + plane.normal.z * v.z + plane.distance; };
    Vector3f previous = in[n - 1];
    float previousDistance = distance(previous);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& current = in[i];
        const float currentDistance = distance(current);
        if ((previousDistance < 0.0f && currentDistance > 0.0f) ||
            (previousDistance > 0.0f && currentDistance < 0.0f))
        {
            const float t = previousDistance / (previousDistance - currentDistance);
            out.push_back(Vector3f(previous.x + (current.x - previous.x) * t,
                                   previous.y + (current.y - previous.y) * t,
                                   previous.z + (current.z - previous.z) * t));
        }
        if (currentDistance <= 0.0f)
            out.push_back(current);
        previous = current;
        previousDistance = currentDistance;
    }
}

// The polygon's part inside the hull, plane by plane; empty once a plane leaves nothing.
void ClipByHull(const Vector3f* points, int count, const CarveHull& hull, PointList& result)
{
    PointList scratch(kMemNavigation);
    result.clear();
    result.reserve(size_t(count) + 6);
    for (int i = 0; i < count; ++i)
        result.push_back(points[i]);
    for (const CarvePlane& plane : hull.planes)
    {
        ClipByPlane(result, plane, scratch);
        std::swap(result, scratch);
        if (result.empty())
            return;
    }
}

// The polygon vertex farthest on the outer side of the edge from a to b (x-z); the first of
// equally far ones; kNone when no vertex lies outside.
int FarthestOutside(const Vector3f* polygon, int count, const Vector3f& a, const Vector3f& b)
{
    int best = kNone;
    float bestValue = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& v = polygon[i];
        const float value = (b.z - a.z) * (v.x - a.x) - (b.x - a.x) * (v.z - a.z);
        if (value > bestValue)
        {
            bestValue = value;
            best = i;
        }
    }
    return best;
}

struct Piece
{
    Vector3f points[DynamicPolyMesh::kMaxVertices];
    int count = 0;
};

// A triangle of the subtraction is kept when it passes the area test before and after its
// points from the clipped part are put on the grid (the polygon's own points already are).
// False when the triangle fails the first test.
bool EmitTriangle(dynamic_array<Piece>& pieces, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                  bool snapA, bool snapB, bool snapC)
{
    Piece piece;
    piece.count = 3;
    piece.points[0] = a, piece.points[1] = b, piece.points[2] = c;
    if (!DynamicPolyMesh::PassesAreaTest(piece.points, 3))
        return false;
    if (snapA)
        piece.points[0] = SnapPoint(a);
    if (snapB)
        piece.points[1] = SnapPoint(b);
    if (snapC)
        piece.points[2] = SnapPoint(c);
    if (DynamicPolyMesh::PassesAreaTest(piece.points, 3))
        pieces.push_back(piece);
    return true;
}

// Triangles that cover the polygon P less its clipped part H.
void Subtract(const PointList& H, const Vector3f* P, int m, dynamic_array<Piece>& pieces)
{
    const int n = int(H.size());
    pieces.clear();
    if (n == 1)
    {
        for (int i = 0; i < m; ++i)
            EmitTriangle(pieces, P[i], P[(i + 1) % m], H[0], false, false, true);
        return;
    }
    dynamic_array<int> first(kMemNavigation), last(kMemNavigation);
    dynamic_array<uint8_t> used(kMemNavigation);
    first.resize(size_t(n));
    last.resize(size_t(n));
    used.resize(size_t(m));
    std::fill(first.begin(), first.end(), kNone);
    std::fill(last.begin(), last.end(), kNone);
    std::fill(used.begin(), used.end(), uint8_t(0));
    for (int w = 0; w < n; ++w)
    {
        const int before = (w + n - 1) % n;
        const int f = FarthestOutside(P, m, H[size_t(w)], H[size_t(before)]);
        if (f == kNone)
            continue;
        first[size_t(w)] = f;
        last[size_t(before)] = f;
        EmitTriangle(pieces, H[size_t(w)], H[size_t(before)], P[f], true, true, false);
    }
    // Each clipped vertex fans to the polygon edges between the farthest vertices of its two
    // edges. A vertex of the clipped part that lies on the polygon's outline has only one of
    // them: its walk ends at the first edge it cannot see (the triangle fails the area test),
    // where the outline passes through it, instead of taking every edge left, which would cover
    // the clipped part again.
    for (int v = 0; v < n; ++v)
    {
        const Vector3f& h = H[size_t(v)];
        const int from = first[size_t(v)], to = last[size_t(v)];
        if (from != kNone)
            for (int i = from, steps = 0; i != to && steps < m; ++steps, i = (i + 1) % m)
            {
                if (used[size_t(i)])
                    continue;
                if (!EmitTriangle(pieces, P[i], P[(i + 1) % m], h, false, false, true) && to == kNone)
                    break;
                used[size_t(i)] = 1;
            }
        if (to != kNone)
            for (int i = to, steps = 0; i != from && steps < m; ++steps, i = (i + m - 1) % m)
            {
                const int edge = (i + m - 1) % m; // the edge (i - 1, i)
                if (used[size_t(edge)])
                    continue;
                if (!EmitTriangle(pieces, P[edge], P[i], h, false, false, true) && from == kNone)
                    break;
                used[size_t(edge)] = 1;
            }
    }
}

// Joins two convex polygons across an edge with exactly equal ends when the result is convex
// and has at most six vertices.
bool Merge(const Piece& A, const Piece& B, Piece& merged)
{
    const int a = A.count, b = B.count;
    if (a < 3 || b < 3 || a + b - 2 > DynamicPolyMesh::kMaxVertices)
        return false;
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j)
        {
            const int i1 = (i + 1) % a, j1 = (j + b - 1) % b;
            if (!Equal(A.points[i], B.points[j]) || !Equal(A.points[i1], B.points[j1]))
                continue;
            const Vector3f& aBefore = A.points[(i + a - 1) % a];
            const Vector3f& aAfter = A.points[(i + 2) % a];
            const Vector3f& bAfter = B.points[(j + 1) % b];
            const Vector3f& bBefore = B.points[(j + b - 2) % b];
            if (!IsStrictlyConvex(aBefore, A.points[i], bAfter) ||
                !IsStrictlyConvex(bBefore, A.points[i1], aAfter))
                return false;
            Piece out;
            for (int k = i1; k != i; k = (k + 1) % a)
                out.points[out.count++] = A.points[k];
            for (int k = j; k != j1; k = (k + 1) % b)
                out.points[out.count++] = B.points[k];
            for (int k = 0; k < out.count; ++k)
                if (!IsStrictlyConvex(out.points[(k + out.count - 1) % out.count], out.points[k],
                                      out.points[(k + 1) % out.count]))
                    return false;
            merged = out;
            return true;
        }
    return false;
}

void MergePieces(dynamic_array<Piece>& pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = pieces.size() - 1; j > i; --j)
        {
            Piece merged;
            if (Merge(pieces[i], pieces[j], merged))
            {
                pieces[i] = merged;
                pieces.erase(pieces.begin() + j);
            }
        }
}
} // namespace

DynamicPolyMesh::DynamicPolyMesh()
    : m_Vertices(kMemNavigation), m_Polygons(kMemNavigation), m_SourceIndices(kMemNavigation)
{
}

float DynamicPolyMesh::SnapCoordinate(float value)
{
    float a = 100.0f * value + 0.5f;
    if (a < 0.0f)
        a = a - 0.99999994f;
    return std::trunc(a) * 0.01f;
}

bool DynamicPolyMesh::PassesAreaTest(const Vector3f* p, int count)
{
    if (count < 3)
        return false;
    float area = 0.0f, spread = 0.0f;
    for (int j = 2; j < count; ++j)
        area += (p[j - 1].z - p[0].z) * (p[j].x - p[0].x) - (p[j - 1].x - p[0].x) * (p[j].z - p[0].z);
    for (int j = 1; j < count; ++j)
    {
        const float dx = p[j].x - p[0].x, dy = p[j].y - p[0].y, dz = p[j].z - p[0].z;
        spread = std::max(spread, dx * dx + dy * dy + dz * dz);
    }
    return area > 0.0f && area * area > spread * 1e-8f;
}

bool DynamicPolyMesh::Reserve(size_t polygonCount, size_t vertexCount)
{
    return m_Polygons.reserve(polygonCount) && m_SourceIndices.reserve(polygonCount) &&
           m_Vertices.reserve(vertexCount);
}

bool DynamicPolyMesh::AddSnappedVertex(const Vector3f& point)
{
    if (m_Vertices.size() >= kMaxVertexCount)
        return false;
    return m_Vertices.push_back(SnapPoint(point));
}

bool DynamicPolyMesh::AddPolygon(const uint16_t* indices, int count, uint32_t sourceIndex)
{
    if (count < 3 || count > kMaxVertices)
        return false;
    Polygon polygon = {};
    for (int i = 0; i < count; ++i)
    {
        if (indices[i] >= m_Vertices.size())
            return false;
        polygon.vertices[i] = indices[i];
    }
    polygon.vertexCount = uint32_t(count);
    polygon.carved = 0;
    if (!m_Polygons.push_back(polygon))
        return false;
    if (!m_SourceIndices.push_back(sourceIndex))
    {
        m_Polygons.pop_back();
        return false;
    }
    return true;
}

bool DynamicPolyMesh::AddPolygon(const Vector3f* points, int count, uint32_t sourceIndex, uint32_t carved)
{
    if (count < 3 || count > kMaxVertices || !PassesAreaTest(points, count))
        return false;
    const size_t verticesBefore = m_Vertices.size();
    Polygon polygon = {};
    Vector3f welded[kMaxVertices];
    for (int i = 0; i < count; ++i)
    {
        size_t index = m_Vertices.size();
        for (size_t v = 0; v < m_Vertices.size(); ++v)
            if (Equal(m_Vertices[v], points[i]))
            {
                index = v;
                break;
            }
        if (index == m_Vertices.size() && (index >= kMaxVertexCount || !m_Vertices.push_back(points[i])))
        {
            m_Vertices.resize(verticesBefore);
            return false;
        }
        polygon.vertices[i] = uint16_t(index);
        welded[i] = m_Vertices[index];
    }
    polygon.vertexCount = uint32_t(count);
    polygon.carved = carved;
    // Welding can fold two points of the polygon onto one vertex.
    if (!PassesAreaTest(welded, count) || !m_Polygons.push_back(polygon))
    {
        m_Vertices.resize(verticesBefore);
        return false;
    }
    if (!m_SourceIndices.push_back(sourceIndex))
    {
        m_Polygons.pop_back();
        m_Vertices.resize(verticesBefore);
        return false;
    }
    return true;
}

void DynamicPolyMesh::RemovePolygon(size_t index)
{
    if (index >= m_Polygons.size())
        return;
    m_Polygons.erase(m_Polygons.begin() + index);
    m_SourceIndices.erase(m_SourceIndices.begin() + index);
}

bool DynamicPolyMesh::ClipPolygons(const CarveHull* hulls, size_t hullCount)
{
    bool cut = false;
    PointList clipped(kMemNavigation);
    dynamic_array<Piece> pieces(kMemNavigation);
    for (size_t h = 0; h < hullCount; ++h)
    {
        // Pieces appended during this hull's pass sit after the polygons it still has to visit.
        size_t index = 0;
        for (size_t remaining = m_Polygons.size(); remaining > 0; --remaining)
        {
            const Polygon polygon = m_Polygons[index];
            Vector3f points[kMaxVertices];
            const int count = int(std::min<uint32_t>(polygon.vertexCount, kMaxVertices));
            for (int i = 0; i < count; ++i)
                points[i] = m_Vertices[polygon.vertices[i]];
            ClipByHull(points, count, hulls[h], clipped);
            if (clipped.empty())
            {
                ++index;
                continue;
            }
            cut = true;
            Subtract(clipped, points, count, pieces);
            MergePieces(pieces);
            const uint32_t source = m_SourceIndices[index];
            RemovePolygon(index);
            for (const Piece& piece : pieces)
                AddPolygon(piece.points, piece.count, source, 1);
        }
    }
    return cut;
}

bool DynamicPolyMesh::PolygonPassesAreaTest(const Polygon& polygon) const
{
    if (polygon.vertexCount < 3 || polygon.vertexCount > kMaxVertices)
        return false;
    Vector3f points[kMaxVertices];
    for (uint32_t i = 0; i < polygon.vertexCount; ++i)
        points[i] = m_Vertices[polygon.vertices[i]];
    return PassesAreaTest(points, int(polygon.vertexCount));
}

void DynamicPolyMesh::RemoveDegeneratePolygons()
{
    for (size_t i = m_Polygons.size(); i-- > 0;)
        if (!PolygonPassesAreaTest(m_Polygons[i]))
            RemovePolygon(i);
}

void DynamicPolyMesh::ConnectNeighbours()
{
    // Every edge of a polygon that passes the area test, keyed by its two vertex indices; of the
    // sides that share a key, the first two in polygon order are joined.
    struct EdgeSide
    {
        uint32_t low, high;
        uint32_t polygon;
        uint32_t edge;
    };
    dynamic_array<EdgeSide> sides(kMemNavigation);
    for (Polygon& polygon : m_Polygons)
        std::memset(polygon.neighbours, 0, sizeof(polygon.neighbours));
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const Polygon& polygon = m_Polygons[p];
        if (!PolygonPassesAreaTest(polygon))
            continue;
        for (uint32_t e = 0; e < polygon.vertexCount; ++e)
        {
            const uint32_t u = polygon.vertices[e], w = polygon.vertices[(e + 1) % polygon.vertexCount];
            sides.push_back({std::min(u, w), std::max(u, w), uint32_t(p), e});
        }
    }
    std::stable_sort(sides.begin(), sides.end(),
                     [](const EdgeSide& a, const EdgeSide& b)
                     { return a.low != b.low ? a.low < b.low : a.high < b.high; });
    for (size_t i = 0; i + 1 < sides.size(); ++i)
    {
        const EdgeSide& a = sides[i];
        const EdgeSide& b = sides[i + 1];
        if (a.low != b.low || a.high != b.high)
            continue;
        // Neighbour entries are 16-bit: a polygon past that range is left unlinked.
        if (a.polygon < kMaxVertexCount && b.polygon < kMaxVertexCount)
        {
            m_Polygons[a.polygon].neighbours[a.edge] = uint16_t(b.polygon + 1);
            m_Polygons[b.polygon].neighbours[b.edge] = uint16_t(a.polygon + 1);
        }
        // A third side of the same edge stays unlinked.
        while (i + 1 < sides.size() && sides[i + 1].low == a.low && sides[i + 1].high == a.high)
            ++i;
    }
}

void DynamicPolyMesh::Finalize()
{
    RemoveDegeneratePolygons();
    ConnectNeighbours();
}
