// The mesh shape: particles start on a mesh's vertices, edges or triangles with its normals and
// colours, from a cache that follows the mesh's changes and forgets a deleted mesh; meshes of
// other topologies, without normals or without colours, and the shape's bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Particles/ParticleTestSupport.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
// The flag itself is not read below; its initializer is what counts. It runs before any test body,
// so the real Mesh class is in place when NewShapeMesh asks Object::Produce for one.
const bool g_MeshShapeRealClasses = UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh);

// The corners of a 4 x 1 rectangle (area 4) beside a 1 x 1 right triangle (area 0.5) at z = 0,
// with +z normals and a colour per vertex.
const Vector3f kCorners[7] = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}, {10, 0, 0}, {11, 0, 0}, {10, 1, 0}};

// Builds the mesh in submesh 0 with all seven corners, whatever the topology, so only the indices
// decide which corners belong to the shape. The caller has to delete the result; Shaped takes over
// that duty by listing the mesh for TearDown.
Mesh* NewShapeMesh(int topology, bool normals, bool colors, ColorRGBA color = ColorRGBA(255, 255, 255, 255))
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetVertices(kCorners, 7);
    if (normals)
    {
        Vector3f n[7];
        for (Vector3f& v : n)
            v = Vector3f(0, 0, 1);
        mesh->SetNormals(n, 7);
    }
    if (colors)
    {
        ColorRGBA c[7];
        for (ColorRGBA& v : c)
            v = color;
        mesh->SetColors32(c, 7);
    }
    // The small triangle comes first although it has the least area (0.5 against 2 and 2), so a
    // test can tell sorting by area from plain index order.
    const uint32_t triangles[9] = {4, 5, 6, 0, 1, 2, 0, 2, 3};
    const uint32_t lines[4] = {0, 1, 1, 2};
    if (topology == kMeshTopologyLines)
        mesh->SetTriangles(lines, 4, 0, kMeshTopologyLines, 0);
    else
        mesh->SetTriangles(triangles, 9, 0, kMeshTopologyTriangles, 0);
    // The strip replaces the triangle list that was just set in the same submesh. Corners 4 to 6
    // are then no longer indexed, which leaves the rectangle's area of 4 alone.
    if (topology == kMeshTopologyTriangleStrip)
    {
        // The rectangle as the strip (0, 1, 3), (1, 3, 2).
        const uint32_t strip[4] = {0, 1, 3, 2};
        EXPECT_TRUE(mesh->SetTriangles(strip, 4, 0, kMeshTopologyTriangleStrip, 0));
    }
    // Has to follow the indices, because a submesh's box covers only the vertices it uses: the
    // strip's box ends at x = 4 although the vertex array reaches 11.
    mesh->RecalculateBounds();
    return mesh;
}

// Distance from x to the segment a–b.
float ToSegment(const Vector3f& x, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    // t is where x projects onto the segment, clamped so that a point beyond an end is measured to
    // that end. For a = (0, 0, 0), b = (4, 0, 0) and x = (5, 0, 0), t = 20 / 16 is cut to 1 and
    // the distance is 1. The ends must differ, or the division is by zero.
    const float t = std::clamp(Dot(x - a, ab) / SqrMagnitude(ab), 0.0f, 1.0f);
    return Magnitude(x - (a + ab * t));
}
} // namespace

// Fixture that owns each mesh given to Shaped. The tests compare what Emit writes before the shape
// runs with what the buffer holds afterwards.
class MeshShapeTests : public ParticleFixture
{
  protected:
    void TearDown() override
    {
        // Expects live meshes only, so a test that deletes one itself must take it off the list
        // first. The meshes go before the base fixture is torn down.
        for (Mesh* mesh : meshes)
            Object::Delete(mesh);
        ParticleFixture::TearDown();
    }

    // A system emitting from the mesh (awake again so that it joins the mesh's users) and
    // `count` particles shaped with the placement.
    ParticleSystem* Shaped(Mesh* mesh, int placement, size_t count,
                           ColorRGBA start = ColorRGBA(200, 100, 50, 255))
    {
        ParticleSystem* system = NewSystem("mesh shape");
        // A null mesh is a valid argument, for a shape without one, but is kept off the list so
        // that TearDown has nothing null to delete.
        if (mesh)
            meshes.push_back(mesh);
        // The shape is complete before AwakeAfterLoad, since that call is where the system meets
        // its mesh; emitting comes last.
        ShapeModule& shape = system->m_ShapeModule;
        shape.SetEnabled(true);
        shape.type = ShapeModule::kMesh;
        shape.placementMode = placement;
        shape.m_Mesh = PPtr<Mesh>(mesh);
        system->AwakeAfterLoad(1);
        Emit(system, count, start);
        return system;
    }
    // Overwrites the whole buffer with the same start values and then runs the shape over it. A
    // particle still at the origin with velocity (0, 0, 2) was therefore left alone by the shape.
    // It can be called repeatedly on one system, as the cache test does after each change to the
    // mesh.
    static void Emit(ParticleSystem* system, size_t count, ColorRGBA start)
    {
        ParticleBuffer& p = system->GetParticles();
        p.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            p.position[i] = Vector3f::zero;
            p.velocity[i] = Vector3f(0, 0, 2);
            p.color[i] = start;
        }
        system->m_ShapeModule.Start(Vector3f(1, 1, 1), p, Matrix4x4f(), 0);
    }
    // Meshes still to be deleted by TearDown.
    std::vector<Mesh*> meshes;
};

TEST_F(MeshShapeTests, ParticlesStartOnTheMeshAsThePlacementSays)
{
    // Large enough for the share tested below: a probability of 1/9 over 600 draws has a standard
    // deviation of about 0.013, so the tolerance of 0.04 is roughly three of them.
    constexpr size_t kCount = 600;
    // The rectangle's two triangles as corner indices; they share the diagonal 0–2.
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int placement : {ShapeModule::kVertex, ShapeModule::kEdge, ShapeModule::kTriangle})
    {
        SCOPED_TRACE(placement);
        ParticleSystem* system = Shaped(NewShapeMesh(kMeshTopologyTriangles, true, true), placement, kCount);
        const ShapeModule& shape = system->m_ShapeModule;
        // An assertion that ends the test, because entries 0 and 2 are read next.
        ASSERT_EQ(shape.GetMeshTriangles().size(), 3u);
        EXPECT_NEAR(shape.GetMeshTotalArea(), 4.5f, 1e-5f);
        EXPECT_GE(shape.GetMeshTriangles()[0].area, shape.GetMeshTriangles()[2].area) << "largest first";
        const ParticleBuffer& p = system->GetParticles();
        std::set<int> vertices;
        std::set<std::pair<int, int>> edges;
        int onSmall = 0;
        for (size_t i = 0; i < kCount; ++i)
        {
            const Vector3f& x = p.position[i];
            // The normals are +z and the start speed is 2, so the expected velocity equals the one
            // Emit wrote.
            ASSERT_NEAR(Magnitude(p.velocity[i] - Vector3f(0, 0, 2)), 0.0f, 1e-5f)
                << "the mesh normal, same speed";
            ASSERT_EQ(x.z, 0.0f);
            // The rectangle ends at x = 4 and the triangle begins at x = 10, so x alone tells them
            // apart.
            const bool small = x.x >= 10.0f;
            onSmall += small ? 1 : 0;
            if (placement == ShapeModule::kVertex)
            {
                // Looks for the corner the particle sits on; k = 7 means that none matched.
                int k = 0;
                while (k < 7 && Magnitude(kCorners[k] - x) > 1e-6f)
                    ++k;
                ASSERT_LT(k, 7) << "on a vertex";
                vertices.insert(k);
                continue;
            }
            // Inside the rectangle or the small triangle.
            const bool inRectangle = x.x >= -1e-5f && x.x <= 4.00001f && x.y >= -1e-5f && x.y <= 1.00001f;
            // The slanted side is the line (x − 10) + y = 1: (10.5, 0.5) lies on it, while (10.8,
            // 0.5) gives 1.3 and is outside.
            const bool inSmall = small && x.y >= -1e-5f && x.x - 10.0f + x.y <= 1.00001f;
            ASSERT_TRUE(inRectangle || inSmall) << x.x << ", " << x.y;
            // Edge particles on the small triangle are only checked for being inside it; the edge
            // search covers the rectangle's triangles.
            if (placement == ShapeModule::kEdge && !small)
            {
                bool onEdge = false;
                // The search does not stop at the first hit, so a particle near a corner may count
                // for more than one edge.
                for (const auto& t : triangles)
                    for (int e = 0; e < 3; ++e)
                        if (ToSegment(x, kCorners[t[e]], kCorners[t[(e + 1) % 3]]) < 1e-4f)
                        {
                            onEdge = true;
                            // Stored with the smaller index first, so the diagonal, walked as 2 to
                            // 0 in one triangle and 0 to 2 in the other, is one entry. Six walked
                            // sides thus give five edges.
                            edges.insert({std::min(t[e], t[(e + 1) % 3]), std::max(t[e], t[(e + 1) % 3])});
                        }
                ASSERT_TRUE(onEdge) << x.x << ", " << x.y;
            }
        }
        if (placement == ShapeModule::kVertex)
            EXPECT_EQ(vertices.size(), 7u) << "every vertex, the unused ones too";
        else
            // The small triangle holds a ninth of the area.
            EXPECT_NEAR(float(onSmall) / kCount, 0.5f / 4.5f, 0.04f);
        if (placement == ShapeModule::kEdge)
            EXPECT_EQ(edges.size(), 5u) << "the rectangle's four sides and its diagonal";
    }
}

TEST_F(MeshShapeTests, VertexColoursTintTheParticlesAndMissingChannelsAreHarmless)
{
    // The wanted colour is the start colour (200, 100, 50, 255) multiplied per channel by the mesh
    // colour, where 255 stands for one. Without normals the wanted speed drops from 2 to 0.
    struct Case
    {
        const char* name;
        bool normals, colors;
        ColorRGBA meshColor;
        ColorRGBA want;
        float speed;
    } cases[] = {
        {"white vertices keep the colour", true, true, ColorRGBA(255, 255, 255, 255),
         ColorRGBA(200, 100, 50, 255), 2},
        {"black vertices make it black", true, true, ColorRGBA(0, 0, 0, 255), ColorRGBA(0, 0, 0, 255), 2},
        {"no colours: unchanged", true, false, ColorRGBA(0, 0, 0, 0), ColorRGBA(200, 100, 50, 255), 2},
        {"no normals: no direction, no speed", false, true, ColorRGBA(255, 255, 255, 255),
         ColorRGBA(200, 100, 50, 255), 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // All vertices of a mesh have the same colour and normal, so the result does not depend on
        // where a particle lands and both placements can share the table.
        for (int placement : {ShapeModule::kVertex, ShapeModule::kTriangle})
        {
            ParticleSystem* system =
                Shaped(NewShapeMesh(kMeshTopologyTriangles, k.normals, k.colors, k.meshColor), placement, 20);
            const ParticleBuffer& p = system->GetParticles();
            for (size_t i = 0; i < 20; ++i)
            {
                // Compared exactly: multiplying by a vertex byte of 255 must give back 200, not
                // 199.
                ASSERT_EQ(p.color[i], k.want);
                ASSERT_NEAR(Magnitude(p.velocity[i]), k.speed, 1e-5f);
            }
        }
    }
}

TEST_F(MeshShapeTests, TheCacheFollowsTheMeshAndADeletedMeshStopsTheShape)
{
    Mesh* mesh = NewShapeMesh(kMeshTopologyTriangleStrip, true, true);
    ParticleSystem* system = Shaped(mesh, ShapeModule::kTriangle, 50);
    ShapeModule& shape = system->m_ShapeModule;
    // Four strip indices make 4 − 2 triangles.
    EXPECT_EQ(shape.GetMeshTriangles().size(), 2u) << "the strip becomes two triangles";
    EXPECT_NEAR(shape.GetMeshTotalArea(), 4.0f, 1e-5f);
    Vector3f lo, hi;
    shape.CalculateBounds(lo, hi, Vector3f(1, 1, 1), 0.0f, 0.0f);
    EXPECT_NEAR(hi.x, 4.0f, 1e-5f) << "the first submesh's box";
    EXPECT_NEAR(hi.y, 1.0f, 1e-5f);

    // A changed mesh is sampled as it is now.
    const uint32_t small[3] = {4, 5, 6};
    // The system is not woken again after this change; the next query must already see the new
    // indices.
    ASSERT_TRUE(mesh->SetTriangles(small, 3, 0, kMeshTopologyTriangles, 0));
    EXPECT_EQ(shape.GetMeshTriangles().size(), 1u);
    Emit(system, 30, ColorRGBA(255, 255, 255, 255));
    // Only the small triangle is left, and it starts at x = 10.
    EXPECT_GE(system->GetParticles().position[0].x, 10.0f);

    // Deleted: the particles keep the emitter's origin and forward axis.
    meshes.clear();
    // The list was emptied first so that TearDown does not delete this mesh a second time. The
    // shape still refers to it, and its cache must now answer null.
    Object::Delete(mesh);
    EXPECT_EQ(shape.GetCachedMesh(), nullptr);
    Emit(system, 30, ColorRGBA(255, 255, 255, 255));
    EXPECT_EQ(system->GetParticles().position[5], Vector3f::zero);
    EXPECT_EQ(system->GetParticles().velocity[5], Vector3f(0, 0, 2));

    // A mesh of lines is no shape either; nor is no mesh at all.
    ParticleSystem* lines = Shaped(NewShapeMesh(kMeshTopologyLines, true, true), ShapeModule::kEdge, 10);
    // The mesh is alive here, yet its topology has no triangles to sample, so it counts as absent
    // and the particles stay at the origin.
    EXPECT_EQ(lines->m_ShapeModule.GetCachedMesh(), nullptr);
    EXPECT_EQ(lines->GetParticles().position[3], Vector3f::zero);
    ParticleSystem* none = Shaped(nullptr, ShapeModule::kVertex, 10);
    EXPECT_EQ(none->GetParticles().velocity[3], Vector3f(0, 0, 2));
}
