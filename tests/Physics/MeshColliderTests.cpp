// Collision meshes: extraction and welding, the byte stream, cooked data stored and loaded
// again, and mesh colliders sharing, scaling and losing their meshes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "TestTemporaryRoot.h"
#include "LogCapture.h"
#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/MeshRenderer.h"

using Vantu::GameObject;

namespace
{
// Checks how Mesh objects become kit collision meshes and how MeshCollider shapes use them. The
// usual path builds a small mesh in code, hands it to a collider through SetSharedMesh, then uses
// GetShape and downward rays to see whether a shape exists and where its surface lies. Other tests
// go straight to the cooking functions, the byte stream and the physics module. Class records and
// the kit's live mesh count are shared by the whole program, so counts are compared with a value
// taken in the same test. The two registrations run during static initialisation, the second only
// if the first returns true.
const bool g_MeshColliderRealClasses =
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_MeshCollider, &RegisterClass_MeshCollider);

// Owns the meshes the tests create. They are remembered by instance ID rather than by pointer, so
// a test may delete a mesh itself and teardown still copes.
struct MeshColliderFixture : PhysicsFixture
{
    void TearDown() override
    {
        // The base teardown comes first, so meshes are deleted after it has run. An ID that no
        // longer resolves gives null and is skipped, which prevents a second delete.
        PhysicsFixture::TearDown();
        for (int32_t id : meshes)
            if (Object* mesh = Object::IDToPointer(id))
                Object::Delete(mesh);
    }

    // Produces an awake mesh and records it for teardown before filling it. Vertices go in before
    // the triangles that index them. A refused index list fails the test but does not stop it: the
    // mesh is still returned.
    Mesh* NewMesh(const std::vector<Vector3f>& points, const std::vector<uint32_t>& indices,
                  int topology = kMeshTopologyTriangles)
    {
        Mesh* mesh =
            static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->AwakeAfterLoad(0);
        meshes.push_back(mesh->GetInstanceID());
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        // An empty list leaves the mesh with vertices and no triangles, which some tests need as a
        // mesh that cannot give a shape yet.
        if (!indices.empty())
            EXPECT_TRUE(mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, topology, 0));
        return mesh;
    }
    // A 10 x 10 square in the plane y = 0 around the origin.
    Mesh* NewFloor() { return NewMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2}); }
    Mesh* NewCubeMesh()
    {
        // Each bit of i picks the sign of one axis: bit 0 for x, bit 1 for y, bit 2 for z. Corner
        // 5 is binary 101, so it lies at (0.5, -0.5, 0.5). The index list below relies on this
        // numbering: two triangles for each of the six faces, 36 indices over eight shared
        // corners.
        std::vector<Vector3f> points;
        for (int i = 0; i < 8; ++i)
            points.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
        return NewMesh(points, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
    }
    // The object is placed before the collider is added and the mesh is set last, so the first
    // shape is made at the final position. A null mesh gives a collider without a shape, to be set
    // up further by the caller.
    MeshCollider* NewMeshCollider(const char* name, Mesh* mesh, const Vector3f& position = Vector3f::zero)
    {
        GameObject* gameObject = NewGameObject(name);
        gameObject->GetTransform()->SetPosition(position);
        MeshCollider* collider = Add<MeshCollider>(gameObject, ClassID_MeshCollider);
        collider->SetSharedMesh(mesh);
        return collider;
    }

    std::vector<int32_t> meshes;
};

// This program registers a stand-in under the mesh filter's class ID, which other tests rely
// on: while this lives, new mesh filters are real ones; the stand-in's factory comes back after.
struct RealMeshFilters
{
    // Changes the program's one record for the class, hence the const_cast; the effect reaches
    // every mesh filter produced until the destructor runs.
    RealMeshFilters()
        : record(const_cast<ClassRecord*>(Object::LookupClassInfo(ClassID_MeshFilter))),
          saved(record->factory)
    {
        record->factory = &ProduceObjectOfClass<MeshFilter>;
    }
    ~RealMeshFilters() { record->factory = saved; }
    // Must stay declared before saved: members are initialised in declaration order, and saved
    // reads its value through record.
    ClassRecord* record;
    ObjectFactory saved;
};

TEST_F(MeshColliderFixture, ResetTakesTheMeshFilterMeshOnlyWhenItHasNone)
{
    Mesh* floor = NewFloor();
    Mesh* cube = NewCubeMesh();
    {
        RealMeshFilters real;
        GameObject* gameObject = NewGameObject("drawn");
        MeshFilter* filter = Add<MeshFilter>(gameObject, ClassID_MeshFilter);
        filter->SetSharedMesh(floor);
        MeshCollider* collider = Add<MeshCollider>(gameObject, ClassID_MeshCollider);
        // Both settings are turned on first so that Reset has something to undo. Convex falling
        // back to false is also why the shape below is a triangle mesh and not a hull.
        collider->SetConvex(true);
        collider->SetSmoothSphereCollisions(true);
        collider->Reset();
        EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), floor->GetInstanceID());
        EXPECT_FALSE(collider->GetConvex());
        ASSERT_NE(collider->GetShape(), nullptr);
        EXPECT_EQ(Kit::GetKind(*collider->GetShape()), Kit::kShapeTriangleMesh);

        // A collider with a mesh of its own keeps it.
        collider->SetSharedMesh(cube);
        // The filter on this object still holds the floor, so a Reset that took the filter's mesh
        // regardless would show up here as the wrong ID.
        collider->Reset();
        EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), cube->GetInstanceID());
    }
    // The stand-in filter of this program is not a mesh filter: nothing is taken from it.
    GameObject* other = NewGameObject("stand-in");
    Add<Vantu::Component>(other, ClassID_MeshFilter);
    MeshCollider* collider = Add<MeshCollider>(other, ClassID_MeshCollider);
    collider->Reset();
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), 0);
    EXPECT_EQ(collider->GetShape(), nullptr);
}

// Asks one collider directly, without going through the manager, so other colliders in the scene
// cannot answer in its place. Surfaces more than 100 units below the start are missed.
bool RayDown(Collider& collider, const Vector3f& from, RaycastHit& hit)
{
    return collider.Raycast(from, Vector3f(0, -1, 0), 100, hit);
}

TEST_F(MeshColliderFixture, ATriangleMeshColliderAnswersRaysOnItsTriangles)
{
    MeshCollider* floor = NewMeshCollider("floor", NewFloor());
    ASSERT_NE(floor->GetShape(), nullptr);
    EXPECT_TRUE(floor->UsesSharedKitMesh());
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Vector3f(1, 5, 2), Vector3f(0, -1, 0), 100, hit, 0xFFFFFFFFu));
    EXPECT_EQ(hit.collider, floor);
    EXPECT_NEAR(hit.point.x, 1, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    EXPECT_NEAR(hit.point.z, 2, 1e-4f);
    // The absolute value accepts a normal pointing up or down, so the check does not depend on the
    // winding of the floor's triangles.
    EXPECT_NEAR(std::fabs(hit.normal.y), 1, 1e-4f);
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
    // The floor has two triangles, so a valid face index is 0 or 1.
    EXPECT_LT(hit.faceIndex, 2u);
    // The floor ends at x = 5, so a ray at x = 6 passes beside it.
    EXPECT_FALSE(manager->Raycast(Vector3f(6, 5, 0), Vector3f(0, -1, 0), 100, hit, 0xFFFFFFFFu));
}

TEST_F(MeshColliderFixture, TheSmoothSphereSettingReachesTheShapeWhenItAwakes)
{
    MeshCollider* floor = NewMeshCollider("floor", NewFloor());
    ASSERT_NE(floor->GetShape(), nullptr);
    // Bit 0 of the kit mesh flags mirrors the smooth sphere setting; the other bits are masked
    // out.
    EXPECT_EQ(Kit::GetMeshFlags(*floor->GetShape()) & 1u, 0u);
    floor->SetSmoothSphereCollisions(true);
    // The flag is checked after an awake, not straight after the setter. The shape is fetched
    // again each time because the awake may replace it.
    floor->AwakeAfterLoad(0);
    ASSERT_NE(floor->GetShape(), nullptr);
    EXPECT_EQ(Kit::GetMeshFlags(*floor->GetShape()) & 1u, 1u);
    floor->SetSmoothSphereCollisions(false);
    floor->AwakeAfterLoad(0);
    ASSERT_NE(floor->GetShape(), nullptr);
    EXPECT_EQ(Kit::GetMeshFlags(*floor->GetShape()) & 1u, 0u);
}

TEST_F(MeshColliderFixture, UnscaledCollidersShareTheKitMeshScaledOnesCookTheirOwn)
{
    Mesh* mesh = NewFloor();
    MeshCollider* first = NewMeshCollider("first", mesh);
    MeshCollider* second = NewMeshCollider("second", mesh, Vector3f(0, 2, 0));
    ASSERT_NE(first->GetShape(), nullptr);
    ASSERT_NE(second->GetShape(), nullptr);
    EXPECT_EQ(Kit::GetMesh(*first->GetShape()), Kit::GetMesh(*second->GetShape()));
    // Counted while both colliders use one kit mesh, as the baseline for the check after the scale
    // is undone.
    const size_t shared = Kit::GetLiveMeshCount();

    Transform* transform = second->GetGameObject()->GetTransform();
    // The scale is part of the cooked points, so this collider can no longer use the shared kit
    // mesh. Its square grows from 5 to 10 units each way, which lets the ray at x = 9 tell the two
    // colliders apart.
    transform->SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_NE(second->GetShape(), nullptr);
    EXPECT_FALSE(second->UsesSharedKitMesh());
    EXPECT_NE(Kit::GetMesh(*second->GetShape()), Kit::GetMesh(*first->GetShape()));
    RaycastHit hit;
    EXPECT_TRUE(RayDown(*second, Vector3f(9, 5, 0), hit)); // the scaled square reaches x = 10
    EXPECT_FALSE(RayDown(*first, Vector3f(9, 5, 0), hit));

    transform->SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_TRUE(second->UsesSharedKitMesh());
    // An equal count means the mesh cooked for the scaled shape was released when the collider
    // went back to the shared one.
    EXPECT_EQ(Kit::GetLiveMeshCount(), shared);

    // Losing one user must not take the shared kit mesh from the other: the second collider still
    // answers at its own height, y = 2.
    first->SetEnabled(false);
    ASSERT_TRUE(RayDown(*second, Vector3f(0, 5, 0), hit));
    EXPECT_NEAR(hit.point.y, 2, 1e-4f);
}

TEST_F(MeshColliderFixture, DeletingTheMeshReleasesTheShapesOfItsColliders)
{
    Mesh* mesh = NewFloor();
    MeshCollider* first = NewMeshCollider("first", mesh);
    MeshCollider* second = NewMeshCollider("second", mesh);
    ASSERT_NE(first->GetShape(), nullptr);
    // The mesh goes while two colliders still refer to it, and both must drop their shapes at
    // once, without a further call on them. Teardown later finds no object for this ID.
    Object::Delete(mesh);
    EXPECT_EQ(first->GetShape(), nullptr);
    EXPECT_EQ(second->GetShape(), nullptr);
}

TEST_F(MeshColliderFixture, MeshesThatCannotBeBuiltGiveNoShape)
{
    LogCapture log;
    MeshCollider* noIndices = NewMeshCollider("no indices", NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}));
    EXPECT_EQ(noIndices->GetShape(), nullptr);
    // The mesh itself accepts this topology, as NewMesh expects; it is the extraction of collision
    // data that refuses it and logs the message.
    MeshCollider* lines =
        NewMeshCollider("lines", NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 1, 2}, 3));
    EXPECT_EQ(lines->GetShape(), nullptr);
    EXPECT_TRUE(log.Saw("Failed to extract collision data: non-triangle mesh."));
    // A convex hull needs four points that are not flat: the kit refuses the build.
    log.Clear();
    // Created without a mesh so that convex is already set when the mesh arrives. Set the other
    // way round, a triangle mesh would be tried first.
    MeshCollider* flat = NewMeshCollider("flat", nullptr);
    flat->SetConvex(true);
    flat->SetSharedMesh(NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    EXPECT_EQ(flat->GetShape(), nullptr);
    EXPECT_TRUE(log.Saw("The collision mesh could not be built from this mesh."));
}

TEST_F(MeshColliderFixture, SettingTheMeshTheShapeWasMadeFromRebuildsNothing)
{
    // Built from a mesh without triangles: the collider remembers the mesh but has no shape.
    Mesh* mesh = NewMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}}, {});
    MeshCollider* collider = NewMeshCollider("late", mesh);
    ASSERT_EQ(collider->GetShape(), nullptr);
    const uint32_t triangle[] = {0, 2, 1};
    ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0, kMeshTopologyTriangles, 0));
    // The mesh now has a triangle, but it is the one already remembered, so the call returns
    // without a new build. Changing a mesh's contents is therefore not picked up by setting it
    // again.
    collider->SetSharedMesh(mesh);
    EXPECT_EQ(collider->GetShape(), nullptr);
    // The next transform change tries again.
    collider->GetGameObject()->GetTransform()->SetPosition(Vector3f(0, 1, 0));
    EXPECT_NE(collider->GetShape(), nullptr);

    // Another mesh set while inactive, then the built one again: the last one set is kept.
    Mesh* other = NewFloor();
    collider->GetGameObject()->SetActive(false);
    collider->SetSharedMesh(other);
    // The last build used this mesh, yet other has been set since. A shortcut that looked only at
    // the built mesh would ignore this call and leave other in place.
    collider->SetSharedMesh(mesh);
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    collider->GetGameObject()->SetActive(true);
    ASSERT_NE(collider->GetShape(), nullptr);
    // The triangle covers the half of the floor where x > z only.
    RaycastHit hit;
    // The full floor would answer both rays. A hit at (4, -4) with a miss at (-4, 4) shows that
    // the shape came from the single triangle.
    EXPECT_TRUE(RayDown(*collider, Vector3f(4, 10, -4), hit));
    EXPECT_FALSE(RayDown(*collider, Vector3f(-4, 10, 4), hit));
}

TEST_F(MeshColliderFixture, ADisabledColliderGetsNoShapeFromItsMesh)
{
    RaycastHit hit;
    MeshCollider* set = NewMeshCollider("set", nullptr);
    set->SetEnabled(false);
    set->SetSharedMesh(NewFloor());
    EXPECT_EQ(set->GetShape(), nullptr);
    EXPECT_FALSE(manager->Raycast(Vector3f(1, 5, 1), Vector3f(0, -1, 0), 100, hit, 0xFFFFFFFFu));
    // Enabling builds the shape from the mesh remembered while the collider was disabled; the mesh
    // is not set again.
    set->SetEnabled(true);
    EXPECT_NE(set->GetShape(), nullptr);

    RealMeshFilters real;
    GameObject* drawn = NewGameObject("drawn");
    Add<MeshFilter>(drawn, ClassID_MeshFilter)->SetSharedMesh(NewFloor());
    MeshCollider* reset = Add<MeshCollider>(drawn, ClassID_MeshCollider);
    reset->SetEnabled(false);
    // Reset still picks up the filter's mesh on a disabled collider, but must leave the shape
    // unbuilt.
    reset->Reset();
    EXPECT_NE(reset->GetSharedMesh().GetInstanceID(), 0);
    EXPECT_EQ(reset->GetShape(), nullptr);
}

// A mesh awoken after a threaded load cooks its shared kit meshes anew and releases the old
// ones, which then live only as long as the shapes still made from them.
TEST_F(MeshColliderFixture, ABodyChangeAfterTheMeshReplacedItsKitMeshUsesTheNewOne)
{
    Mesh* mesh = NewCubeMesh();
    GameObject* gameObject = NewGameObject("cube");
    gameObject->GetTransform()->SetPosition(Vector3f(0, 3, 0));
    MeshCollider* hull = Add<MeshCollider>(gameObject, ClassID_MeshCollider);
    // Convex and the body are in place before the mesh is set, so the first shape is already a
    // hull attached to the body and uses the mesh's shared convex kit mesh.
    hull->SetConvex(true);
    Rigidbody* body = Add<Rigidbody>(gameObject, ClassID_Rigidbody);
    body->AwakeAfterLoad(0);
    hull->SetSharedMesh(mesh);
    ASSERT_NE(hull->GetShape(), nullptr);
    ASSERT_TRUE(hull->UsesSharedKitMesh());
    const size_t live = Kit::GetLiveMeshCount();

    // From here the mesh holds a new kit mesh while the hull's shape still keeps the old one
    // alive.
    mesh->AwakeAfterLoad(3);
    // Changing the detection mode makes the collider build its shape again. It has to fetch the
    // kit mesh from the mesh anew; reusing the one in its old shape would fail the pointer
    // comparison below.
    body->SetCollisionDetectionMode(1);
    ASSERT_NE(hull->GetShape(), nullptr);
    EXPECT_EQ(Kit::GetMesh(*hull->GetShape()), mesh->GetCollisionHolder().convexMesh);
    EXPECT_EQ(hull->GetAttachedRigidbody(), body);
    EXPECT_EQ(Kit::GetLiveMeshCount(), live); // the replaced kit mesh went with the old shape
    RaycastHit hit;
    ASSERT_TRUE(RayDown(*hull, Vector3f(0.2f, 10, 0.1f), hit));
    // The cube's centre is at y = 3 and its half height is 0.5, so the top lies at 3.5.
    EXPECT_NEAR(hit.point.y, 3.5f, 0.1f); // the top face, within the hull's margin
}

TEST_F(MeshColliderFixture, CookedDataIsStoredLoadedAndQueried)
{
    Mesh* mesh = NewFloor();
    // The caller owns the returned stream and deletes it once its bytes are in the file.
    MemoryStream* cooked = CookCollisionMeshToStream(*mesh, false);
    ASSERT_GT(cooked->GetWritePosition(), 0u);
    const std::string folder = TestTemporaryRoot();
    std::filesystem::create_directories(folder);
    // The process ID in the name keeps test programs running at the same time from writing to the
    // same file.
    const std::string path = folder + "/collision-mesh-" + std::to_string(getpid());
    {
        // The inner block closes the file, so its bytes are flushed before it is opened for
        // reading.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(cooked->GetData()), cooked->GetWritePosition());
        ASSERT_TRUE(out.good());
    }
    delete cooked;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    ASSERT_FALSE(bytes.empty());

    MemoryStream stored(bytes.data(), uint32_t(bytes.size()));
    Kit::Mesh* loaded = CreateCollisionMeshFromStream(false, MemoryStream(bytes.data(), 0));
    EXPECT_EQ(loaded, nullptr); // nothing written to a borrowed stream counts
    MemoryStream filled(nullptr, 0);
    // The bytes are copied in by a write, which moves the write position past them; the borrowed
    // stream above had no written bytes to offer.
    filled.StoreBuffer(bytes.data(), uint32_t(bytes.size()));
    loaded = CreateCollisionMeshFromStream(false, filled);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Kit::GetMeshTriangleCount(*loaded), 2u);
    MeshCollider* collider = NewMeshCollider("loaded", nullptr, Vector3f(0, 1, 0));
    collider->CreateShapeFromKitMesh(loaded, nullptr);
    ASSERT_NE(collider->GetShape(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(RayDown(*collider, Vector3f(2, 5, 2), hit));
    EXPECT_NEAR(hit.point.y, 1, 1e-4f);
    collider->ReleaseShape();

    // Damaged data: truncated, or a count larger than what follows.
    LogCapture log;
    MemoryStream truncated(nullptr, 0);
    // One missing byte at the end is enough: the loader must notice it rather than build a mesh
    // from what it could read.
    truncated.StoreBuffer(bytes.data(), uint32_t(bytes.size() - 1));
    EXPECT_EQ(CreateCollisionMeshFromStream(false, truncated), nullptr);
    std::vector<uint8_t> hostile = bytes;
    // Bytes 8 to 11 form a little-endian count. With 0xFF lowest and 0x7F highest it is at least
    // 0x7F0000FF, over two thousand million, while staying positive if read as signed.
    hostile[8] = 0xFF;
    hostile[11] = 0x7F;
    MemoryStream big(nullptr, 0);
    big.StoreBuffer(hostile.data(), uint32_t(hostile.size()));
    EXPECT_EQ(CreateCollisionMeshFromStream(false, big), nullptr);
    EXPECT_TRUE(log.Saw("The collision mesh data is damaged: no collision mesh was made from it."));
}

// The mesh asset keeps its cooked meshes through the physics module: cooked on first use,
// made anew from the mesh when it awakes with mode 2, released with the mesh.
TEST_F(MeshColliderFixture, TheModuleCooksStreamsAndMeshesForTheMeshAsset)
{
    IPhysics* physics = GetPhysicsModule();
    ASSERT_NE(physics, nullptr);
    Mesh* mesh = NewFloor();
    MemoryStream* stream = physics->CookMeshToStream(mesh, false);
    ASSERT_NE(stream, nullptr);
    Kit::Mesh* triangles = physics->CreateCollisionMesh(false, stream);
    ASSERT_NE(triangles, nullptr);
    EXPECT_FALSE(Kit::IsConvex(*triangles));
    EXPECT_EQ(Kit::GetMeshTriangleCount(*triangles), 2u);
    physics->DeleteStream(stream);
    // Deleting a null stream is allowed and does nothing the test can notice.
    physics->DeleteStream(nullptr);
    MemoryStream into(nullptr, 0);
    EXPECT_TRUE(physics->CookMesh(mesh, false, nullptr, 0, &into));
    EXPECT_GT(into.GetWritePosition(), 0u);
    // Null input is reported through the return value: false for a missing mesh here, a null kit
    // mesh for a missing stream below.
    EXPECT_FALSE(physics->CookMesh(nullptr, false, nullptr, 0, &into));
    EXPECT_EQ(physics->CreateCollisionMesh(false, nullptr), nullptr);

    // This count includes the triangles mesh made above. If it is n, releasing that mesh gives n -
    // 1, the asset's first cooking brings it back to n, and the awake must leave it at n by
    // releasing one mesh for the one it makes.
    const size_t before = Kit::GetLiveMeshCount();
    physics->ReleaseTriangleMesh(triangles);
    EXPECT_EQ(Kit::GetLiveMeshCount(), before - 1);
    void* cooked = mesh->GetCookedTriangleMesh();
    ASSERT_NE(cooked, nullptr);
    EXPECT_EQ(Kit::GetLiveMeshCount(), before);
    mesh->AwakeAfterLoad(2);
    // The pointer is asked for again because the one in cooked belongs to the kit mesh that the
    // awake replaced.
    ASSERT_NE(mesh->GetCookedTriangleMesh(), nullptr);
    EXPECT_EQ(Kit::GetMeshTriangleCount(*static_cast<Kit::Mesh*>(mesh->GetCookedTriangleMesh())), 2u);
    EXPECT_EQ(Kit::GetLiveMeshCount(), before) << "the old one released";
}

TEST_F(MeshColliderFixture, CollisionMeshDataWeldsAndTriangulates)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    // Vertex 3 repeats vertex 0: they merge, the others keep their order.
    Mesh* welded = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}}, {0, 1, 2, 3, 1, 4});
    // Old vertex 3 becomes 0 and old vertex 4 moves down to 3, so the indices 0, 1, 2, 3, 1, 4
    // turn into 0, 1, 2, 0, 1, 3.
    ASSERT_TRUE(GetCollisionMeshData(*welded, vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 0, 1, 3}));

    // A strip with a degenerate joint keeps only its real triangles.
    Mesh* strip = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 1, 2, 2, 3, 4},
                          kMeshTopologyTriangleStrip);
    // Six strip indices give four candidate triangles: (0, 1, 2), (1, 2, 2), (2, 2, 3) and (2, 3,
    // 4). The middle two repeat a vertex and must be dropped.
    ASSERT_TRUE(GetCollisionMeshData(*strip, vertices, indices, remap));
    for (size_t t = 0; t < indices.size(); t += 3)
        EXPECT_TRUE(indices[t] != indices[t + 1] && indices[t + 1] != indices[t + 2] &&
                    indices[t] != indices[t + 2]);

    // One triangle is cooked as two.
    Mesh* single = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    Kit::Mesh* kitMesh = CreateCookedCollisionMesh(*single, false, Matrix4x4f(), 0);
    ASSERT_NE(kitMesh, nullptr);
    EXPECT_EQ(Kit::GetMeshTriangleCount(*kitMesh), 2u);
    // This kit mesh was cooked for the caller and belongs to no mesh asset, so the test releases
    // it itself.
    Kit::ReleaseMesh(kitMesh);
}

TEST(MemoryStreamTests, ReadsStopAtTheEndAndWritesGrow)
{
    MemoryStream empty(nullptr, 0);
    // A read without enough bytes returns zero and leaves the position alone, so zero by itself
    // does not tell a caller whether a value was read.
    EXPECT_EQ(empty.ReadDword(), 0u);
    EXPECT_EQ(empty.GetReadPosition(), 0u);

    MemoryStream stream(nullptr, 8);
    stream.StoreDword(1);
    EXPECT_EQ(stream.GetCapacity(), 8u);
    // A write that exactly reaches the capacity grows the buffer.
    stream.StoreDword(2);
    EXPECT_EQ(stream.GetCapacity(), 8u + 4096u);
    std::vector<uint8_t> large(5000, 7);
    // 8 bytes are in use and 5000 more do not fit in 4104, so the buffer grows by 10000, twice the
    // size of this write, to 14104.
    stream.StoreBuffer(large.data(), uint32_t(large.size()));
    EXPECT_EQ(stream.GetCapacity(), 8u + 4096u + 10000u);
    // The first two values survive both reallocations, and reading starts at the front however far
    // writing has gone.
    EXPECT_EQ(stream.ReadDword(), 1u);
    EXPECT_EQ(stream.ReadDword(), 2u);

    const uint8_t borrowed[4] = {9, 0, 0, 0};
    MemoryStream reader(borrowed, 4);
    EXPECT_FALSE(reader.OwnsBuffer());
    // The word takes two of the four bytes. The two left are too few for a dword, which the next
    // read shows.
    EXPECT_EQ(reader.ReadWord(), 9u);
    EXPECT_EQ(reader.ReadDword(), 0u); // past the end: nothing read, the position stays
    EXPECT_EQ(reader.GetReadPosition(), 2u);
}

TEST_F(MeshColliderFixture, AConvexMeshOnARigidbodyRestsOnTheGround)
{
    // The box is one unit high and centred at y = -0.5, so its top is at y = 0.
    NewBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), false);
    GameObject* body = NewGameObject("body");
    body->GetTransform()->SetPosition(Vector3f(0, 2, 0));
    Add<Rigidbody>(body, ClassID_Rigidbody);
    MeshCollider* hull = Add<MeshCollider>(body, ClassID_MeshCollider);
    hull->SetConvex(true);
    hull->SetSharedMesh(NewCubeMesh());
    ASSERT_NE(hull->GetShape(), nullptr);
    EXPECT_EQ(Kit::GetKind(*hull->GetShape()), Kit::kShapeConvexMesh);
    Step(150);
    // A unit cube resting on y = 0 has its centre at 0.5. Starting from y = 2, the body must have
    // fallen 1.5 units and stopped; the tolerance leaves room for the collision margin.
    EXPECT_NEAR(body->GetTransform()->GetPosition().y, 0.5f, 0.06f);
}
} // namespace
