/*
 * Decides whether up to eight points can form a convex polygon by rehearsing the hull walk on a
 * local copy. Near duplicates are dropped first, the survivors are wrapped counter-clockwise, and
 * the resulting edges and area are measured. The outputs are written only after every check has
 * passed, so a refused call leaves them untouched.
 */
#include "Runtime/Physics2D/PolygonPoints2D.h"

#include <cmath>

bool ValidatePolygonPoints(const b2Vec2* points, int count, b2Vec2* weldedOut, int* weldedCount)
{
    constexpr int kMaxVertices = 8;
    if (!points || count < 3 || count > kMaxVertices)
        return false;
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;

    b2Vec2 welded[kMaxVertices];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        // Squared distance, so the limit is 0.05. Only kept points count: of x = 0, 0.04, 0.08 the
        // middle one goes and 0.08 stays.
        for (int j = 0; j < n && unique; ++j)
            unique = b2DistanceSquared(points[i], welded[j]) >= 0.0025f;
        if (unique)
            welded[n++] = points[i];
    }
    if (n < 3)
        return false;

    // Gift wrapping from the rightmost point (lowest on ties).
    int start = 0;
    for (int i = 1; i < n; ++i)
        if (welded[i].x > welded[start].x ||
            (welded[i].x == welded[start].x && welded[i].y < welded[start].y))
            start = i;
    b2Vec2 hull[kMaxVertices];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // The walk must come back to its start within n steps; one that goes on would make
        // the world overrun its hull.
        if (hullCount == n)
            return false;
        hull[hullCount++] = welded[current];
        int next = 0;
        for (int j = 1; j < n; ++j)
        {
            // With next at current, r is zero and every cross product is 0, so another point must
            // be taken first.
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = welded[next] - welded[current];
            const b2Vec2 v = welded[j] - welded[current];
            const float c = b2Cross(r, v);
            // A negative cross puts j clockwise of the candidate. On a tie the farther point wins:
            // from (0, 0), (2, 0) beats (1, 0), keeping collinear midpoints off the hull.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        current = next;
        if (next == start)
            break;
    }
    if (hullCount < 3)
        return false;

    float area = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const b2Vec2& a = hull[i];
        const b2Vec2& b = hull[(i + 1) % hullCount];
        if (b2DistanceSquared(a, b) <= 1.4210855e-14f)
            return false;
        area += b2Cross(a, b);
    }
    area *= 0.5f;
    if (!std::isfinite(area) || area <= 1.1920929e-7f)
        return false;
    // These are the welded points in input order, not the hull, so interior and collinear ones
    // remain.
    if (weldedOut)
        for (int i = 0; i < n; ++i)
            weldedOut[i] = welded[i];
    if (weldedCount)
        *weldedCount = n;
    return true;
}
