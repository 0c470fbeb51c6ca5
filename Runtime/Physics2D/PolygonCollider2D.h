#pragma once
// Polygon colliders: outlines of one or more closed paths (a traced sprite outline, say). The
// world takes only convex polygons of at most 8 vertices, so the paths are tessellated with the
// odd winding rule and the triangles merged into convex pieces, one fixture each; pieces too
// small or degenerate for the world are dropped (shape status 2) and the rest works. The
// platform has no tessellator that yields convex polygons (libtess2 is not packaged), so the
// GLU tessellator (which yields triangles only) is used and its triangles are merged greedily.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Physics2D/Collider2D.h"

class b2PolygonShape;

// One closed path of points in the collider's local space.
struct PolygonPath2D
{
    std::vector<Vector2f> points;

    static const char* GetTypeString() { return "vector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ArrayFieldNode<std::vector<Vector2f>> array(points, 0x200000);
        transfer.Transfer(array, "Array");
    }
};

struct Polygon2D
{
    // The square (-1, -1) .. (1, 1).
    Polygon2D();
    std::vector<PolygonPath2D> paths;

    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferVector(transfer, paths, "m_Paths");
    }
};

class PolygonColliderBase2D : public Collider2D
{
    VANTU_OBJECT_CLASS(PolygonColliderBase2D, Collider2D)
  public:
    explicit PolygonColliderBase2D(MemoryLabel label) : Collider2D(label) {}

    void CreateShapes(Rigidbody2D* ignore) override;
    virtual const std::vector<PolygonPath2D>& GetPaths() const = 0;
};

class PolygonCollider2D : public PolygonColliderBase2D
{
    VANTU_OBJECT_CLASS(PolygonCollider2D, PolygonColliderBase2D)
  public:
    explicit PolygonCollider2D(MemoryLabel label) : PolygonColliderBase2D(label) {}

    // The default pentagon.
    void Reset() override;
    // The sprite renderer's outline when it gives paths; else a pentagon around the bounds.
    void ResetToBounds() override;
    const std::vector<PolygonPath2D>& GetPaths() const override { return m_Poly.paths; }

    int GetPathCount() const { return int(m_Poly.paths.size()); }
    // count paths: new ones are empty; the fixtures are rebuilt.
    void SetPathCount(int count);
    // Replaces one path and rebuilds. A path with fewer than three distinct points is refused
    // with a log line (false), as is an index outside the paths.
    bool SetPath(int index, const Vector2f* points, int count);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Poly, "m_Poly");
    }

  private:
    Polygon2D m_Poly;
};

// The convex pieces of the collider's paths in the body frame given by the matrix: a block of
// shapes, one per piece, whose pointers are listed in outShapes; null when no piece could be
// built. A dropped piece sets the collider's shape status to 2. The block is given back with
// ReleasePolygonShapes.
b2PolygonShape* BuildPolygonShapes(PolygonColliderBase2D& collider, const Matrix4x4f& toBody,
                                   dynamic_array<b2Shape*>& outShapes);
void ReleasePolygonShapes(b2PolygonShape* shapes, size_t count);
// The path through the matrix into outPoints (room for every point of the path), points within
// 0.005 of the previous one welded to it; 0 when a point is not finite or lies farther than 1e6
// from the origin, the whole path then being left out.
int TransformPath(const std::vector<Vector2f>& path, const Matrix4x4f& matrix, Vector2f* outPoints);
// The paths become one path of n points on the ellipse with radii (rx, ry) around the centre,
// clockwise from the top.
void MakeRegularPolygon(int count, const Vector2f& radii, const Vector2f& center,
                        std::vector<PolygonPath2D>& paths);

void RegisterClass_PolygonColliderBase2D();
void RegisterClass_PolygonCollider2D();
