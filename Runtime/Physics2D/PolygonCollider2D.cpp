/*
 * Turns the paths of a polygon collider into Box2D fixtures. A build transforms the paths to body
 * space, welds close neighbours, has the GLU tessellator cut the area into triangles, merges these
 * into convex pieces and makes one b2PolygonShape of each valid piece. CreateShapes owns the
 * resulting block for one call and releases it once the fixtures exist. The editing methods change
 * m_Poly first and then call Recreate, because existing fixtures keep the outline they were built
 * from.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <GL/glu.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <new>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics2D/ColliderFitting2D.h"
#include "Runtime/Physics2D/PolygonPoints2D.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// The square of 0.005, so that it compares with squared distances; points no farther apart than
// that count as one.
constexpr float kWeldDistanceSquared = 0.000025f;
constexpr size_t kMaxPieceVertices = 8;

// Paths up to this many points are transformed on the stack.
constexpr size_t kStackPathPoints = 64;

// Counts a point only if it lies beyond the weld distance from all points kept so far. With x at
// 0, 0.004 and 0.008 the second is dropped and the third kept, since it is measured against 0: the
// result is 2.
int DistinctPointCount(const Vector2f* points, int count)
{
    std::vector<b2Vec2> kept;
    for (int i = 0; i < count; ++i)
    {
        // A NaN kept first would make all later distance tests false and hold the count at 1.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            continue;
        const b2Vec2 p(points[i].x, points[i].y);
        bool distinct = true;
        for (const b2Vec2& k : kept)
            distinct = distinct && b2DistanceSquared(p, k) > kWeldDistanceSquared;
        if (distinct)
            kept.push_back(p);
    }
    return int(kept.size());
}

// What the tessellator hands back: triangles over vertex slots that stay put while it runs.
struct Tessellation
{
    // A deque keeps its elements in place when it grows at the end; corners and the tessellator
    // hold their addresses while OnCombine adds more.
    std::deque<b2Vec2> vertices;
    std::vector<const b2Vec2*> corners; // three per triangle
    bool failed = false;
};

void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    static_cast<Tessellation*>(data)->corners.push_back(static_cast<const b2Vec2*>(vertex));
}

// Registered only so that the tessellator emits plain triangles, never fans or strips.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

// Called where edges cross or points coincide. Without it the tessellator reports an error for a
// self-crossing path. The new vertex needs only a position, so the neighbours and weights are
// ignored.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    Tessellation& tessellation = *static_cast<Tessellation*>(data);
    tessellation.vertices.emplace_back(float(coords[0]), float(coords[1]));
    *out = &tessellation.vertices.back();
}

void GLAPIENTRY OnError(GLenum, void* data)
{
    static_cast<Tessellation*>(data)->failed = true;
}

float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b)
{
    return b2Cross(a - o, b - o);
}

// Expects counter-clockwise order, where a right turn gives a negative cross product. The small
// tolerance lets collinear corners pass despite rounding.
bool IsConvex(const std::vector<const b2Vec2*>& polygon)
{
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(*polygon[i], *polygon[(i + 1) % n], *polygon[(i + 2) % n]) < -1e-6f)
            return false;
    return true;
}

// Greedy merging of counter-clockwise triangles into convex pieces of at most 8 vertices: a
// triangle joins the first piece it shares an edge with when the result stays convex.
std::vector<std::vector<const b2Vec2*>> MergeTriangles(const std::vector<const b2Vec2*>& corners)
{
    std::vector<std::vector<const b2Vec2*>> pieces;
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
    {
        std::vector<const b2Vec2*> triangle{corners[t], corners[t + 1], corners[t + 2]};
        // The shared-edge test below relies on all triangles running counter-clockwise.
        if (Cross(*triangle[0], *triangle[1], *triangle[2]) < 0)
            std::swap(triangle[1], triangle[2]);
        bool merged = false;
        for (std::vector<const b2Vec2*>& piece : pieces)
        {
            if (piece.size() >= kMaxPieceVertices)
                continue;
            for (size_t i = 0; i < piece.size() && !merged; ++i)
            {
                // Edges match by vertex address, not by position, so two slots with equal
                // coordinates do not join.
                const b2Vec2* a = piece[i];
                const b2Vec2* b = piece[(i + 1) % piece.size()];
                for (int k = 0; k < 3; ++k)
                {
                    // The triangle runs b -> a along the shared edge; its third corner goes between.
                    if (triangle[k] != b || triangle[(k + 1) % 3] != a)
                        continue;
                    std::vector<const b2Vec2*> candidate = piece;
                    // For piece A, B, C and triangle B, A, D the shared edge is A to B, and D goes
                    // in at index 1: A, D, B, C.
                    candidate.insert(candidate.begin() + std::ptrdiff_t(i + 1), triangle[(k + 2) % 3]);
                    if (IsConvex(candidate))
                    {
                        piece = std::move(candidate);
                        merged = true;
                    }
                    // A triangle has this directed edge at most once; if the result was not
                    // convex, the search goes on with the piece's next edge.
                    break;
                }
            }
            if (merged)
                break;
        }
        if (!merged)
            pieces.push_back(std::move(triangle));
    }
    return pieces;
}
} // namespace

Polygon2D::Polygon2D()
{
    paths.resize(1);
    paths[0].points = {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)};
}

// Writes the welded path to outPoints, which must have room for all points of the path, and
// returns the number kept. Each point is compared only with the last one kept, so the first and
// last may still coincide.
int TransformPath(const std::vector<Vector2f>& path, const Matrix4x4f& m, Vector2f* outPoints)
{
    int count = 0;
    for (const Vector2f& point : path)
    {
        const float x = m.Get(0, 0) * point.x + m.Get(0, 1) * point.y + m.Get(0, 3);
        const float y = m.Get(1, 0) * point.x + m.Get(1, 1) * point.y + m.Get(1, 3);
        const float z = m.Get(2, 0) * point.x + m.Get(2, 1) * point.y + m.Get(2, 3);
        // One non-finite point, or one more than 1000000 from the origin, discards the whole path.
        // z serves only this test.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || x * x + y * y + z * z > 1e12f)
            return 0;
        const Vector2f p(x, y);
        const float dx = count == 0 ? 0.0f : p.x - outPoints[count - 1].x;
        const float dy = count == 0 ? 0.0f : p.y - outPoints[count - 1].y;
        if (count == 0 || dx * dx + dy * dy > kWeldDistanceSquared)
            outPoints[count++] = p;
    }
    return count;
}

// The shapes were constructed in raw memory, so their destructors are called by hand; count is the
// number constructed, which may be less than the block holds.
void ReleasePolygonShapes(b2PolygonShape* shapes, size_t count)
{
    if (!shapes)
        return;
    for (size_t i = 0; i < count; ++i)
        shapes[i].~b2PolygonShape();
    VANTU_FREE(kMemPhysics, shapes);
}

// On success the caller owns the block and must pass it to ReleasePolygonShapes with the size of
// outShapes. On null, outShapes is empty.
b2PolygonShape* BuildPolygonShapes(PolygonColliderBase2D& collider, const Matrix4x4f& toBody,
                                   dynamic_array<b2Shape*>& outShapes)
{
    outShapes.clear();
    std::vector<std::vector<b2Vec2>> contours;
    for (const PolygonPath2D& path : collider.GetPaths())
        if (path.points.size() > 2)
        {
            Vector2f onStack[kStackPathPoints];
            Vector2f* transformed = onStack;
            if (path.points.size() > kStackPathPoints)
                transformed = static_cast<Vector2f*>(
                    VANTU_MALLOC(kMemTempAlloc, path.points.size() * sizeof(Vector2f)));
            const int count = transformed ? TransformPath(path.points, toBody, transformed) : 0;
            if (count > 2)
            {
                contours.emplace_back();
                for (int i = 0; i < count; ++i)
                    contours.back().emplace_back(transformed[i].x, transformed[i].y);
            }
            if (transformed != onStack)
                VANTU_FREE(kMemTempAlloc, transformed);
        }
    if (contours.empty())
        return nullptr;

    Tessellation tessellation;
    std::vector<std::array<GLdouble, 3>> coordinates;
    for (const std::vector<b2Vec2>& contour : contours)
        for (const b2Vec2& p : contour)
        {
            tessellation.vertices.push_back(p);
            // Both lists are filled before any address is taken, because this vector may move its
            // elements as it grows. They share one order, which the index next relies on.
            coordinates.push_back({GLdouble(p.x), GLdouble(p.y), 0.0});
        }
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return nullptr;
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    // Under the odd rule a path inside another cuts a hole whichever way either runs: the winding
    // there is 2 or 0, both even. A third path inside the hole is solid again.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &tessellation);
    size_t next = 0;
    for (const std::vector<b2Vec2>& contour : contours)
    {
        gluTessBeginContour(tess);
        for (size_t i = 0; i < contour.size(); ++i, ++next)
            gluTessVertex(tess, coordinates[next].data(), &tessellation.vertices[next]);
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (tessellation.failed)
        return nullptr;

    // The pieces point into tessellation.vertices, which must live until the shapes have copied
    // their points.
    const std::vector<std::vector<const b2Vec2*>> pieces = MergeTriangles(tessellation.corners);
    b2PolygonShape* shapes =
        pieces.empty()
            ? nullptr
            : static_cast<b2PolygonShape*>(VANTU_MALLOC(kMemPhysics, pieces.size() * sizeof(b2PolygonShape)));
    if (!shapes)
        return nullptr;
    size_t built = 0;
    for (const std::vector<const b2Vec2*>& piece : pieces)
    {
        std::vector<b2Vec2> points;
        for (const b2Vec2* p : piece)
            if (points.empty() || b2DistanceSquared(*p, points.back()) > kWeldDistanceSquared)
                points.push_back(*p);
        b2Vec2 welded[8];
        int weldedCount = 0;
        if (points.size() > 2 && points.size() <= 8 &&
            ValidatePolygonPoints(points.data(), int(points.size()), welded, &weldedCount))
        {
            // built advances only for accepted pieces, so the constructed shapes fill the front of
            // the block without gaps and match outShapes in number.
            b2PolygonShape* shape = new (&shapes[built++]) b2PolygonShape();
            shape->Set(welded, weldedCount);
            outShapes.push_back(shape);
        }
        else
        {
            collider.MarkPiecesDropped();
        }
    }
    if (built == 0)
    {
        ReleasePolygonShapes(shapes, 0);
        return nullptr;
    }
    return shapes;
}

// The first path decides whether a build is tried: with fewer than three points there, later paths
// are not looked at and the status stays as it was.
void PolygonColliderBase2D::CreateShapes(Rigidbody2D* ignore)
{
    const std::vector<PolygonPath2D>& paths = GetPaths();
    if (!IsGameObjectActive() || paths.empty() || paths[0].points.size() < 3)
        return;
    b2Body* body;
    Matrix4x4f toBody;
    FindAttachedBody(ignore, body, toBody);
    dynamic_array<b2Shape*> pointers(kMemTempAlloc);
    b2PolygonShape* shapes = BuildPolygonShapes(*this, toBody, pointers);
    if (!shapes)
    {
        m_ShapeStatus = kNoShapeBuilt;
        return;
    }
    // Kept across CreateFixtures, so that the status left by BuildPolygonShapes is the one that
    // remains.
    const int32_t status = m_ShapeStatus;
    b2FixtureDef definition = MakeFixtureDefinition();
    CreateFixtures(definition, body, pointers.data(), int(pointers.size()));
    m_ShapeStatus = status;
    ReleasePolygonShapes(shapes, pointers.size());
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    MakeRegularPolygon(5, Vector2f(1, 1), Vector2f(0, 0), m_Poly.paths);
    Recreate(true, nullptr);
}

// Prefers the sprite's outline, then a pentagon around the local bounds, then a pentagon of radius
// 1 at the origin.
void PolygonCollider2D::ResetToBounds()
{
    Vantu::GameObject* gameObject = GetGameObject();
    std::vector<std::vector<Vector2f>> outline;
    if (gameObject && GetSpriteOutlineForCollider2D(*gameObject, outline) && !outline.empty())
    {
        m_Poly.paths.resize(outline.size());
        for (size_t i = 0; i < outline.size(); ++i)
            m_Poly.paths[i].points = std::move(outline[i]);
        Recreate(true, nullptr);
        return;
    }
    Vector3f center, extents;
    if (gameObject && GetLocalBoundsForCollider2D(*gameObject, center, extents))
    {
        const float radius = std::max(extents.x, extents.y);
        // Bounds without size would put all five corners on one spot, so the radius falls back to
        // 1. Extents of 2 and 0.5 give 2.
        const float r = radius > 0.0f ? radius : 1.0f;
        MakeRegularPolygon(5, Vector2f(r, r), Vector2f(center.x, center.y), m_Poly.paths);
    }
    else
    {
        MakeRegularPolygon(5, Vector2f(1, 1), Vector2f(0, 0), m_Poly.paths);
    }
    Recreate(true, nullptr);
}

// Replaces all paths with one. The first point is at the top and the rest follow clockwise: with
// count 5 and radii 1 the step is 72 degrees, and the second point is about (0.95, 0.31).
void MakeRegularPolygon(int count, const Vector2f& radii, const Vector2f& center,
                        std::vector<PolygonPath2D>& paths)
{
    std::vector<Vector2f> points;
    float angle = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        points.emplace_back(center.x + radii.x * std::sin(angle), center.y + radii.y * std::cos(angle));
        angle += 6.2831855f / float(count);
    }
    paths.resize(1);
    paths[0].points = std::move(points);
}

// Shrinking drops paths from the end; growing adds empty ones, which build nothing until SetPath
// fills them. A negative count is ignored.
void PolygonCollider2D::SetPathCount(int count)
{
    if (count < 0)
        return;
    m_Poly.paths.resize(size_t(count));
    Recreate(true, nullptr);
}

bool PolygonCollider2D::SetPath(int index, const Vector2f* points, int count)
{
    if (index < 0 || index >= int(m_Poly.paths.size()))
    {
        ErrorStringObject("PolygonCollider2D: path index out of range", GetInstanceID());
        return false;
    }
    // Checked before anything is stored, so a refused call leaves the old path and fixtures. Only
    // distances count here: three distinct points on a line pass.
    if (!points || count < 3 || DistinctPointCount(points, count) < 3)
    {
        ErrorStringObject("PolygonCollider2D: a path needs at least three distinct points", GetInstanceID());
        return false;
    }
    m_Poly.paths[size_t(index)].points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

namespace
{
// The base registers no transfer functions; PolygonCollider2D registers its own.
void RegisterPolygonColliderBase2DClass()
{
    RegisterObjectClass<PolygonColliderBase2D>();
}

void RegisterPolygonCollider2DClass()
{
    RegisterObjectClass<PolygonCollider2D>();
    RegisterObjectTransfers<PolygonCollider2D>();
}
} // namespace

void RegisterClass_PolygonColliderBase2D()
{
    RegisterClassCallbacks(ClassID_PolygonColliderBase2D, &RegisterPolygonColliderBase2DClass, nullptr,
                           nullptr, nullptr);
}

void RegisterClass_PolygonCollider2D()
{
    RegisterClassCallbacks(ClassID_PolygonCollider2D, &RegisterPolygonCollider2DClass, nullptr, nullptr,
                           nullptr);
}
