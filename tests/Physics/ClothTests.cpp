// Cloth: the kit's cloth solver on its own (settling, attachments, collisions, refused
// descriptions and cooked streams), the cloth base's buffers, settings, pausing and random
// acceleration, and the interactive cloth hanging from a collider in the active scene.
#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "Physics/ClothTestSupport.h"
#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Player/Loading/LevelActivation.h"

using Vantu::GameObject;
namespace Kit = Platform::PhysicsKit;

namespace
{
// Exercises the cloth solver at two levels: kit calls on a bare scene, then InteractiveCloth
// components inside the physics fixture. At kit level a KitCloth lends its own vectors as receive
// buffers, so stepping the scene fills them and the test reads them back; it therefore has to
// outlive the kit cloth made from it. At component level a mesh is assigned, waking builds the kit
// cloth, stepping reports a vertex count, and Process turns that output into the component's own
// arrays. Settings made on a component are then checked on the kit cloth behind it. This constant
// exists for its initialiser, which registers the real classes before the tests run.
const bool g_ClothRealClasses =
    UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh) &&
    UseRealClassForTests(ClassID_Cloth, &RegisterClass_Cloth) &&
    UseRealClassForTests(ClassID_InteractiveCloth, &RegisterClass_InteractiveCloth);

// ---------------------------------------------------------------------------------------------
// The kit's cloth alone

// A square cloth of n x n cells, 1 unit wide, its top edge at y = 1, as the kit takes it.
struct KitCloth
{
    // Stored row by row from the top edge, so the vertex at row r and column c has index r * (n +
    // 1) + c. The tests pick out corners and edge rows by that formula.
    std::vector<Kit::Vec3> points;
    std::vector<uint16_t> triangles;
    // Receive buffers the kit writes through raw pointers taken in Desc. They are sized once in
    // the constructor; resizing them while a kit cloth uses them would leave it with dangling
    // pointers.
    std::vector<Kit::Vec3> positions, normals;
    std::vector<uint16_t> indices;
    // Written by the kit through pointers when it delivers results. A test can zero one and step
    // to learn whether anything was delivered.
    uint32_t numVertices = 0, numIndices = 0;
    Kit::ClothMesh* mesh = nullptr;

    explicit KitCloth(int n, float z = 0)
    {
        // With n = 2, x takes the values -0.5, 0 and 0.5 and y takes 1, 0.5 and 0, which gives 9
        // vertices.
        for (int r = 0; r <= n; ++r)
            for (int c = 0; c <= n; ++c)
                points.push_back(Kit::Vec3{float(c) / float(n) - 0.5f, 1 - float(r) / float(n), z});
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
            {
                // With n = 2 the first cell has a = 0, b = 1, d = 3, e = 4 and yields the
                // triangles 0, 1, 4 and 0, 4, 3. Indices are 16 bits wide, so (n + 1) squared may
                // not exceed 65536, that is n may be at most 255.
                const uint16_t a = uint16_t(r * (n + 1) + c), b = uint16_t(a + 1), d = uint16_t(a + n + 1),
                               e = uint16_t(d + 1);
                triangles.insert(triangles.end(), {a, b, e, a, e, d});
            }
        // Exactly one slot per input vertex and index, with no spare room for vertices that
        // tearing would add.
        positions.resize(points.size());
        normals.resize(points.size());
        indices.resize(triangles.size());
        mesh = Cook(points, triangles);
    }
    ~KitCloth() { Kit::ReleaseClothMesh(mesh); }

    // Cooks into a byte stream and reads a mesh back from it, returning null when either half
    // refuses. It is static so that malformed input can be tried without a KitCloth, and the
    // caller releases the result.
    static Kit::ClothMesh* Cook(const std::vector<Kit::Vec3>& points, const std::vector<uint16_t>& triangles)
    {
        Kit::ClothMeshDesc desc;
        desc.numVertices = uint32_t(points.size());
        desc.numTriangles = uint32_t(triangles.size() / 3);
        desc.points = points.data();
        desc.triangles = triangles.data();
        std::vector<uint8_t> bytes;
        if (!Kit::CookClothMesh(
                desc,
                [](const void* data, size_t size, void* user)
                {
                    // The callback captures nothing, so the destination arrives through the user
                    // pointer. It appends, which keeps the stream whole even if it is delivered in
                    // several pieces.
                    auto* out = static_cast<std::vector<uint8_t>*>(user);
                    out->insert(out->end(), static_cast<const uint8_t*>(data),
                                static_cast<const uint8_t*>(data) + size);
                },
                &bytes))
            return nullptr;
        return Kit::CreateClothMesh(bytes.data(), bytes.size());
    }

    // Hands out pointers into this object, so the KitCloth has to stay alive and in place for as
    // long as a cloth made from the description is stepped. Fields not set here keep the defaults
    // of ClothDesc, and tests adjust the returned copy.
    Kit::ClothDesc Desc()
    {
        Kit::ClothDesc desc;
        desc.clothMesh = mesh;
        desc.thickness = 0.05f;
        desc.meshData.positions = positions.data();
        desc.meshData.normals = normals.data();
        desc.meshData.maxVertices = uint32_t(positions.size());
        desc.meshData.numVertices = &numVertices;
        desc.meshData.indices = indices.data();
        desc.meshData.maxIndices = uint32_t(indices.size());
        desc.meshData.numIndices = &numIndices;
        return desc;
    }
};

// Gives each test a scene of its own with gravity along -y and nothing else in it. Releasing the
// scene ends the test, so cloths are released before that while their buffers still exist.
struct KitClothTests : ::testing::Test
{
    void SetUp() override { scene = Kit::CreateScene(Kit::Vec3{0, -9.81f, 0}); }
    void TearDown() override { Kit::ReleaseScene(scene); }
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Fifty of these steps make one simulated second. Every Simulate is paired with a
            // FetchResults, so the receive buffers can be read as soon as Step returns.
            Kit::Simulate(*scene, 0.02f);
            Kit::FetchResults(*scene);
        }
    }
    Kit::Scene* scene = nullptr;
};

TEST_F(KitClothTests, FallsFreelyUnderGravityAndSettlesOnABoxDeterministically)
{
    // A floor box under the cloth: the cloth lands on it and comes to rest a thickness above.
    Kit::Actor* floor = Kit::CreateActor(*scene, Kit::Pose{{0, -1, 0}, {}}, nullptr, nullptr);
    Kit::ShapeDesc box;
    // Half extents: around y = -1 the box spans -1.5 to -0.5. Adding the cloth thickness of 0.05
    // from Desc to the top gives the expected resting height of -0.45.
    box.halfExtents = Kit::Vec3{2, 0.5f, 2};
    ASSERT_NE(Kit::CreateShape(*floor, box), nullptr);
    // Lying flat at y = 0.2: the grid is turned into the xz plane by its pose.
    auto run = [&](std::vector<Kit::Vec3>& out)
    {
        // A new KitCloth for each run keeps buffers and counters from carrying over; the floor is
        // the one thing both runs share.
        KitCloth cloth(6);
        Kit::ClothDesc desc = cloth.Desc();
        // A quarter turn about x takes a grid point (x, y, 0) to (x, 0, y). With the position
        // below it lands at (x, 0.2, y - 1), so the cloth covers z from -1 to 0, well inside the
        // floor's edges.
        desc.globalPose.rotation = Kit::Quat{0.70710678f, 0, 0, 0.70710678f};
        desc.globalPose.position = Kit::Vec3{0, 0.2f, -1};
        // Added with |= so that the flags already set by default, gravity among them, stay on.
        desc.flags |= Kit::kClothDamping | Kit::kClothBending;
        Kit::Cloth* kit = Kit::CreateCloth(*scene, desc);
        // Inside a lambda this assertion leaves just the lambda. The output then stays empty, and
        // the size check after both runs stops the test.
        ASSERT_NE(kit, nullptr);
        Step(150);
        // Copied because the receive buffers die with the local KitCloth at the end of the lambda.
        out = cloth.positions;
        EXPECT_EQ(cloth.numVertices, cloth.points.size());
        EXPECT_EQ(cloth.numIndices, cloth.triangles.size());
        // Has to come before the KitCloth is destroyed, since the kit cloth writes into its
        // buffers. It also stops the second run from sharing the scene with the first cloth.
        Kit::ReleaseCloth(*scene, kit);
    };
    std::vector<Kit::Vec3> first, second;
    run(first);
    run(second);
    // 7 x 7 vertices for 6 x 6 cells.
    ASSERT_EQ(first.size(), 49u);
    for (size_t i = 0; i < first.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(first[i].x) && std::isfinite(first[i].y) && std::isfinite(first[i].z)) << i;
        // The floor's top is at y = -0.5; the cloth rests on it, not in it.
        EXPECT_NEAR(first[i].y, -0.45f, 0.02f) << i;
        // Compares the bytes with no tolerance, so even a last-bit difference between the two runs
        // counts as a failure.
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(Kit::Vec3)), 0)
            << "step " << i << " differs between runs";
    }
}

TEST_F(KitClothTests, AttachedParticlesFollowTheirShapeAndTheRestHangsBelow)
{
    // A kinematic box around the top edge of the cloth.
    Kit::BodyDesc body;
    // Kinematic, so gravity leaves the holder where it is and it moves when the test moves it.
    body.flags = Kit::kBodyKinematic;
    Kit::Actor* holder = Kit::CreateActor(*scene, Kit::Pose{{0, 1, 0}, {}}, &body, nullptr);
    Kit::ShapeDesc box;
    // The box reaches from y = 0.95 to 1.05. Row 0 at y = 1 lies inside and row 1 at y = 0.75 lies
    // outside, which is why exactly 5 particles attach.
    box.halfExtents = Kit::Vec3{1, 0.05f, 0.1f};
    Kit::Shape* shape = Kit::CreateShape(*holder, box);
    // 25 vertices in rows of 5: indices 0 to 4 are the attached top row and 20 to 24 the free
    // bottom row.
    KitCloth cloth(4);
    Kit::Cloth* kit = Kit::CreateCloth(*scene, cloth.Desc());
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(Kit::AttachToShape(*kit, *shape, 0), 5u);
    Step(100);
    for (int c = 0; c <= 4; ++c)
    {
        // Attached particles are placed by their shape, so after 100 steps they still match their
        // starting coordinates, while the bottom row below needs a tolerance.
        EXPECT_FLOAT_EQ(cloth.positions[size_t(c)].y, 1.0f) << c;
        EXPECT_FLOAT_EQ(cloth.positions[size_t(c)].x, cloth.points[size_t(c)].x) << c;
    }
    // The bottom row hangs about one cloth length below the top, not further (stretching).
    for (int c = 0; c <= 4; ++c)
        EXPECT_NEAR(cloth.positions[size_t(20 + c)].y, 0.0f, 0.15f) << c;
    // Moving the holder carries the attached row along.
    Kit::SetGlobalPosition(*holder, Kit::Vec3{0.5f, 1, 0});
    // Positions reach the buffers through a step, so the move shows up after this one and not
    // straight after SetGlobalPosition.
    Step(1);
    EXPECT_FLOAT_EQ(cloth.positions[0].x, cloth.points[0].x + 0.5f);
    // A shape that goes lets go: the row falls.
    Kit::ReleaseShape(shape);
    // The attachments are gone as soon as the shape is released, before any further step.
    EXPECT_EQ(Kit::GetAttachedParticleCount(*kit), 0u);
    // Ten steps are 0.2 s, in which free fall from rest covers about 0.2 units. That takes the row
    // from y = 1 clearly below the 0.95 tested next.
    Step(10);
    EXPECT_LT(cloth.positions[0].y, 0.95f);
    Kit::ReleaseCloth(*scene, kit);
}

TEST_F(KitClothTests, SleepingAndStaticClothsHoldStillAndDeliverNothing)
{
    // Nine vertices; index 8 is the last corner of the bottom row, free to fall.
    KitCloth cloth(2);
    Kit::Cloth* kit = Kit::CreateCloth(*scene, cloth.Desc());
    ASSERT_NE(kit, nullptr);
    Step(1);
    EXPECT_EQ(cloth.numVertices, 9u);
    const float y = cloth.positions[8].y;
    // Zeroed by hand so that a delivery during the sleeping steps would show as a nonzero count.
    // The step before has already proved that an awake cloth does deliver.
    cloth.numVertices = 0;
    Kit::PutToSleep(*kit);
    Step(5);
    EXPECT_EQ(cloth.numVertices, 0u) << "a sleeping cloth writes no results";
    // Woken before the static flag goes on, so that the missing results in the second half come
    // from that flag and not from sleep.
    Kit::WakeUp(*kit, 0.4f);
    Kit::SetFlags(*kit, Kit::GetFlags(*kit) | Kit::kClothStatic);
    Step(5);
    EXPECT_EQ(cloth.numVertices, 0u);
    Kit::SetFlags(*kit, Kit::GetFlags(*kit) & ~Kit::kClothStatic);
    Step(1);
    // y was read before the cloth was put to sleep, so a lower value after a single step shows
    // that the fall has resumed.
    EXPECT_LT(cloth.positions[8].y, y);
    Kit::ReleaseCloth(*scene, kit);
}

TEST_F(KitClothTests, RefusesDescriptionsOutsideItsRanges)
{
    KitCloth cloth(2);
    // Each case spoils one field of a description that is otherwise accepted, so a refusal can be
    // traced to that field. The receive buffer case, for example, offers 3 slots for 9 vertices.
    struct Case
    {
        const char* name;
        void (*change)(Kit::ClothDesc&);
    } cases[] = {
        {"no mesh", [](Kit::ClothDesc& d) { d.clothMesh = nullptr; }},
        {"thickness 0", [](Kit::ClothDesc& d) { d.thickness = 0; }},
        {"density 0", [](Kit::ClothDesc& d) { d.density = 0; }},
        {"stretching 0", [](Kit::ClothDesc& d) { d.stretchingStiffness = 0; }},
        {"bending above 1", [](Kit::ClothDesc& d) { d.bendingStiffness = 1.5f; }},
        {"friction not a number", [](Kit::ClothDesc& d) { d.friction = std::nanf(""); }},
        {"negative pressure", [](Kit::ClothDesc& d) { d.pressure = -1; }},
        {"no iterations", [](Kit::ClothDesc& d) { d.solverIterations = 0; }},
        {"receive buffer too small", [](Kit::ClothDesc& d) { d.meshData.maxVertices = 3; }},
        {"infinite acceleration", [](Kit::ClothDesc& d) { d.externalAcceleration.y = INFINITY; }},
    };
    for (const Case& c : cases)
    {
        // Built afresh for each case, otherwise the damage from one case would hide whether the
        // next is refused.
        Kit::ClothDesc desc = cloth.Desc();
        c.change(desc);
        EXPECT_EQ(Kit::CreateCloth(*scene, desc), nullptr) << c.name;
    }
    // A refused creation must not leave a half-made cloth registered in the scene.
    EXPECT_EQ(Kit::GetClothCount(*scene), 0u);
}

TEST(KitClothMeshTests, CookingAndReadingRefuseWhatIsMalformed)
{
    const std::vector<Kit::Vec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Baseline for the last line of the test. Matching it again shows that neither the refusals
    // nor the released mesh left a live mesh behind.
    const size_t live = Kit::GetLiveClothMeshCount();
    // Three points allow indices 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(KitCloth::Cook(points, {0, 1, 3}), nullptr) << "index outside the points";
    EXPECT_EQ(KitCloth::Cook({{0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}}, {0, 1, 2}), nullptr) << "not finite";
    EXPECT_EQ(KitCloth::Cook(points, {}), nullptr) << "no triangles";

    // Cooked directly and not through the helper, because the checks that follow need the bytes
    // themselves.
    Kit::ClothMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.points = points.data();
    const uint16_t triangle[3] = {0, 1, 2};
    desc.triangles = triangle;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Kit::CookClothMesh(
        desc,
        [](const void* data, size_t size, void* user)
        {
            auto* out = static_cast<std::vector<uint8_t>*>(user);
            out->insert(out->end(), static_cast<const uint8_t*>(data),
                        static_cast<const uint8_t*>(data) + size);
        },
        &bytes));
    // 16 bytes come ahead of the points, then 3 points of 12 bytes and 3 indices of 2 bytes, 58 in
    // all. The offsets patched below depend on this layout.
    ASSERT_EQ(bytes.size(), 16u + 36u + 6u);
    Kit::ClothMesh* whole = Kit::CreateClothMesh(bytes.data(), bytes.size());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Kit::GetClothMeshTriangleCount(*whole), 1u);
    Kit::ReleaseClothMesh(whole);
    // Every truncation, a vertex count far beyond the bytes, and a corrupted index.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_EQ(Kit::CreateClothMesh(bytes.data(), size), nullptr) << size;
    std::vector<uint8_t> huge = bytes;
    // At 12 bytes a point this count needs 3 * 2^32 bytes, which wraps to 0 in 32-bit arithmetic.
    // A reader that computed the size in 32 bits would take the points to need no space at all.
    const uint32_t many = 0x40000000u;
    std::memcpy(huge.data() + 8, &many, 4);
    EXPECT_EQ(Kit::CreateClothMesh(huge.data(), huge.size()), nullptr);
    std::vector<uint8_t> badIndex = bytes;
    // Overwrites the first byte of the first index, right after the header and the points. The
    // index is then out of range for 3 vertices while the stream keeps its correct length.
    badIndex[16 + 36] = 7;
    EXPECT_EQ(Kit::CreateClothMesh(badIndex.data(), badIndex.size()), nullptr);
    EXPECT_EQ(Kit::GetLiveClothMeshCount(), live);
}

// ---------------------------------------------------------------------------------------------
// The cloth components

struct ClothFixture : PhysicsFixture
{
    void TearDown() override
    {
        // The base teardown runs first because the cloths refer to the meshes through m_Mesh; the
        // meshes are deleted after it.
        PhysicsFixture::TearDown();
        meshes.DeleteAll();
    }

    // An interactive cloth of the mesh on a new game object, awoken as a loaded scene wakes it.
    InteractiveCloth* NewCloth(Mesh* mesh, GameObject* holder = nullptr, bool awake = true)
    {
        GameObject* gameObject = NewGameObject("cloth");
        InteractiveCloth* cloth = Add<InteractiveCloth>(gameObject, ClassID_InteractiveCloth);
        // Mesh and attachments go in before the wake, since AwakeAfterLoad is what builds the kit
        // cloth from them.
        cloth->m_Mesh = mesh;
        if (holder)
            cloth->m_AttachedColliders.push_back(ClothAttachment{ColliderOf(holder), false, false});
        // Passing awake = false lets a test change further settings first and then wake the cloth
        // itself.
        if (awake)
            cloth->AwakeAfterLoad(0);
        return cloth;
    }
    // What the kit reports as written once a cloth has been stepped and its output processed.
    static void Process(Cloth& cloth)
    {
        cloth.ProcessSimulationOutput();
        // Cleared once the output has been used, so a later nonzero count means that a newer step
        // has written results.
        cloth.m_NumVerticesFromKit = 0;
    }

    ClothMeshes meshes;
    LogCapture log;
};

TEST_F(ClothFixture, HangsFromItsColliderWithoutNaNAndTheAttachedRowStays)
{
    GameObject* holder = NewBox("holder", Vector3f(0, 1, 0), Vector3f(3, 0.02f, 0.3f), false);
    // 9 x 9 vertices with rows 0.25 apart, from y = 1 down to -1. Just the top row meets the thin
    // holder, hence 9 attached particles; the bottom row starts at index 72 = 8 * 9.
    InteractiveCloth* cloth = NewCloth(meshes.NewGrid(8, 8, -1, 1, 2, 2), holder);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetClothScene(), GetDynamicsScene());
    EXPECT_EQ(Kit::GetAttachedParticleCount(*cloth->GetKitCloth()), 9u);
    EXPECT_EQ(cloth->m_NumVertices, 81u);
    Step(200);
    // Checked before Process, which sets this count back to 0.
    ASSERT_NE(cloth->m_NumVerticesFromKit, 0u);
    Process(*cloth);
    ASSERT_TRUE(AllFinite(cloth->m_Vertices, cloth->m_NumVertices));
    for (int c = 0; c <= 8; ++c)
        EXPECT_FLOAT_EQ(cloth->m_Vertices[size_t(c)].y, 1.0f) << c;
    // The bottom row has settled close to its rest length below the top.
    for (int c = 0; c <= 8; ++c)
        EXPECT_NEAR(cloth->m_Vertices[size_t(72 + c)].y, -1.0f, 0.2f) << c;
    // The whole run has to stay silent, so a warning from waking, stepping or processing fails the
    // test too.
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}

// A cloth kept across a level load, with no actor left in the scene, keeps its scene: a
// rebuilt scene would have freed the kit cloth under the component.
TEST_F(ClothFixture, AKeptClothKeepsTheSceneAcrossALevelLoad)
{
    // No holder is passed, so there is no collider and therefore no actor that could keep the
    // scene alive in the cloth's place.
    InteractiveCloth* cloth = NewCloth(meshes.NewGrid(4, 4, -1, 1, 2, 2));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    Kit::Scene* scene = GetDynamicsScene();
    ASSERT_EQ(Kit::GetActorCount(*scene), 0u);
    GameObject* kept = cloth->GetGameObject();
    kept->SetHideFlags(kept->GetHideFlags() | 4); // not unloaded with the level
    UnloadCurrentScene();
    // The flag was needed just for the unload; without it the object is an ordinary one again.
    kept->SetHideFlags(kept->GetHideFlags() & ~4u);
    EXPECT_EQ(GetDynamicsScene(), scene);
    ASSERT_EQ(cloth->GetClothScene(), GetDynamicsScene());
    // Equal pointers alone could also come from a new scene allocated at the old address. Finding
    // the cloth still counted shows that this is the same scene.
    EXPECT_EQ(Kit::GetClothCount(*GetDynamicsScene()), 1u);
    Step(5);
    Process(*cloth);
    EXPECT_TRUE(AllFinite(cloth->m_Vertices, cloth->m_NumVertices));
}

TEST_F(ClothFixture, WeldedDuplicatesDrawFromTheSimulationUnlessTheirChannelsDiffer)
{
    // Two triangles sharing an edge through duplicated vertices 3 and 4 (copies of 1 and 2),
    // and, in the last case, a duplicate listed before the vertex it copies is first used.
    struct Case
    {
        // In the first two cases 6 mesh vertices have 4 distinct positions and weld to 4
        // particles. In the second, vertex 4 has u = 0.5 where vertex 2, at the same position, has
        // 0, so one shared vertex cannot serve both.
        const char* name;
        std::vector<Vector3f> points;
        std::vector<uint32_t> indices;
        std::vector<Vector2f> uv;
        // True when the cloth is expected to draw from its own render vertices through a remap,
        // false when it draws the simulated vertices directly.
        bool ownVertices;
    } cases[] = {
        {"shared coordinates",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
         {0, 1, 2, 3, 5, 4},
         {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}},
         false},
        {"one differing coordinate",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
         {0, 1, 2, 3, 5, 4},
         {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {0.5f, 1}, {1, 1}},
         true},
        {"duplicate listed early",
         {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
         {0, 2, 3, 1, 3, 4},
         {{0, 0}, {0.5f, 0.5f}, {1, 0}, {0, 1}, {0, 1}},
         true},
    };
    for (const Case& c : cases)
    {
        // NewMesh gives every vertex the same normal, so the texture coordinates are the one
        // channel in which duplicates can differ.
        Mesh* mesh = meshes.NewMesh(c.points, c.indices);
        // Set before the cloth is made, because the choice between shared and own vertices is made
        // when it wakes.
        mesh->SetUVs(0, c.uv.data(), uint32_t(c.uv.size()));
        InteractiveCloth* cloth = NewCloth(mesh);
        ASSERT_NE(cloth->GetKitCloth(), nullptr) << c.name;
        EXPECT_EQ(cloth->m_VertexRemap.empty(), !c.ownVertices) << c.name;
        EXPECT_EQ(cloth->m_ActiveVertices == &cloth->m_RenderVertices, c.ownVertices) << c.name;
        EXPECT_EQ(cloth->m_NumRenderVertices,
                  c.ownVertices ? uint32_t(c.points.size()) : cloth->m_NumVertices)
            << c.name;
        // Each draw vertex carries the coordinate its mesh vertex (or its welded vertex's first
        // mesh vertex) has.
        Step(1);
        Process(*cloth);
        // Guards the indexing below, which would otherwise read past the end of a short array.
        ASSERT_GE(cloth->m_UV.size(), cloth->m_NumRenderVertices) << c.name;
        if (c.ownVertices)
            for (uint32_t i = 0; i < c.points.size(); ++i)
                EXPECT_EQ(cloth->m_UV[i].x, c.uv[i].x) << c.name << " " << i;
        else
            EXPECT_EQ(cloth->m_NumVertices, 4u) << c.name;
    }
}

TEST_F(ClothFixture, AMeshWithoutNormalsWarnsAndStillMakesACloth)
{
    InteractiveCloth* cloth = NewCloth(meshes.NewGrid(2, 2, 0, 0, 1, 1, false));
    EXPECT_TRUE(log.Saw("Cloth simulation requires normals!")) << log.Text();
    EXPECT_NE(cloth->GetKitCloth(), nullptr);
    log.Clear();
    // Without a mesh the component still exists and wakes, but has no kit cloth, so callers of
    // GetKitCloth have to expect null.
    InteractiveCloth* empty = NewCloth(nullptr);
    EXPECT_EQ(empty->GetKitCloth(), nullptr);
}

TEST_F(ClothFixture, SettersClampWithTheirMessagesAndReachTheKit)
{
    InteractiveCloth* cloth = NewCloth(meshes.NewGrid(2, 2, 0, 0, 1, 1));
    Kit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    struct Case
    {
        const char* name;
        // The setters share one signature on the Cloth base class, so a member pointer lets one
        // loop drive them all.
        void (Cloth::*set)(float);
        float value;
        float stored;
        const char* message;
    } cases[] = {
        {"thickness -1", &Cloth::SetThickness, -1, 0, "value must be greater than 0"},
        {"thickness 0.3", &Cloth::SetThickness, 0.3f, 0.3f, nullptr},
        {"stretching 0", &Cloth::SetStretchingStiffness, 0, 0, "value must be greater than 0"},
        {"stretching 2", &Cloth::SetStretchingStiffness, 2, 1, "value must be smaller than or equal to 1"},
        {"bending -0.5", &Cloth::SetBendingStiffness, -0.5f, 0, "value must be greater than or equal to 0"},
        {"bending 0.5", &Cloth::SetBendingStiffness, 0.5f, 0.5f, nullptr},
        {"damping 3", &Cloth::SetDamping, 3, 1, "value must be smaller than or equal to 1"},
    };
    for (const Case& c : cases)
    {
        // Cleared per case, so that a message from an earlier setter cannot satisfy or spoil this
        // one.
        log.Clear();
        (cloth->*c.set)(c.value);
        if (c.message)
            EXPECT_TRUE(log.Saw(c.message)) << c.name << ": " << log.Text();
        else
            EXPECT_TRUE(log.GetLines().empty()) << c.name << ": " << log.Text();
    }
    // The cases ran in order on the same cloth, so each setting now holds the result of its last
    // case: thickness 0.3, stretching 2 clamped to 1, bending 0.5 and damping 3 clamped to 1.
    EXPECT_EQ(cloth->m_Thickness, 0.3f);
    EXPECT_EQ(Kit::GetThickness(*kit), 0.3f);
    EXPECT_EQ(cloth->m_StretchingStiffness, 1.0f);
    EXPECT_EQ(cloth->m_BendingStiffness, 0.5f);
    EXPECT_TRUE(Kit::GetFlags(*kit) & Kit::kClothBending);
    EXPECT_EQ(cloth->m_Damping, 1.0f);
    EXPECT_TRUE(Kit::GetFlags(*kit) & Kit::kClothDamping);
    // The kit's damping flag follows the value: on while damping is above 0, off once it is 0.
    cloth->SetDamping(0);
    EXPECT_FALSE(Kit::GetFlags(*kit) & Kit::kClothDamping);
    cloth->SetUseGravity(false);
    EXPECT_FALSE(Kit::GetFlags(*kit) & Kit::kClothGravity);
    // A value that is not a number is refused and nothing changes.
    log.Clear();
    // Every ordered comparison with NaN is false, so range checks like those above would let it
    // through; it needs a test of its own.
    cloth->SetFriction(std::nanf(""));
    EXPECT_TRUE(log.Saw(kInvalidParameterMessage));
    EXPECT_EQ(cloth->m_Friction, 0.5f);
}

TEST_F(ClothFixture, TearFactorRecreatesOnlyWhenTheTearableStateChanges)
{
    InteractiveCloth* cloth = NewCloth(meshes.NewGrid(2, 2, 0, 0, 1, 1));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_FALSE(Kit::GetFlags(*cloth->GetKitCloth()) & Kit::kClothTearable);
    EXPECT_TRUE(Kit::GetClothMeshFlags(*Kit::GetClothMesh(*cloth->GetKitCloth())) & Kit::kClothMeshTearable)
        << "the mesh is always cooked tearable";
    EXPECT_EQ(cloth->m_Vertices.size(), 9u) << "capacity factor 1";
    cloth->SetTearFactor(1);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_TRUE(Kit::GetFlags(*cloth->GetKitCloth()) & Kit::kClothTearable);
    // The kit's factor is the component's plus one: 1 becomes 2 here, and 2 becomes 3 below.
    EXPECT_EQ(Kit::GetTearFactor(*cloth->GetKitCloth()), 2.0f);
    // Twice the 9 vertices of the mesh. The larger buffers are part of why becoming tearable needs
    // a new kit cloth.
    EXPECT_EQ(cloth->m_Vertices.size(), 18u) << "room for split vertices";
    EXPECT_EQ(cloth->m_ParentIndices.size(), 18u);
    // Fetched after the change to tearable, which replaced the kit cloth; a pointer taken before
    // it would be stale.
    Kit::Cloth* live = cloth->GetKitCloth();
    cloth->SetTearFactor(2);
    EXPECT_EQ(cloth->GetKitCloth(), live);
    EXPECT_EQ(Kit::GetTearFactor(*live), 3.0f);
    // The same density the kit has does not build the cloth again.
    cloth->SetDensity(1);
    EXPECT_EQ(cloth->GetKitCloth(), live);
}

TEST_F(ClothFixture, ATornClothLosesItsPressureForGood)
{
    // Left asleep so that the pressure is in place when the kit cloth is first built.
    InteractiveCloth* cloth = NewCloth(meshes.NewGrid(2, 2, 0, 0, 1, 1), nullptr, false);
    cloth->m_Pressure = 2;
    cloth->AwakeAfterLoad(0);
    Kit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(Kit::GetFlags(*kit) & Kit::kClothPressure);
    // The kit reports a split vertex.
    cloth->m_NumVerticesFromKit = cloth->m_NumVertices + 1;
    cloth->CheckTorn();
    EXPECT_TRUE(cloth->m_Torn);
    EXPECT_FALSE(Kit::GetFlags(*kit) & Kit::kClothPressure);
    // m_Torn outlasts the call that set it, so even a new positive pressure does not bring the
    // flag back.
    cloth->SetPressure(3);
    EXPECT_FALSE(Kit::GetFlags(*kit) & Kit::kClothPressure);
}

// Reset gives what a new component has: settings, no attachments, not torn; the next wake
// builds the kit cloth again from them.
TEST_F(ClothFixture, ResetGivesTheDefaultsOfANewCloth)
{
    GameObject* holder = NewBox("holder", Vector3f(0, 1, 0), Vector3f(3, 0.02f, 0.3f), false);
    InteractiveCloth* cloth = NewCloth(meshes.NewGrid(2, 2, -1, 1, 2, 2), holder);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    ASSERT_GT(Kit::GetAttachedParticleCount(*cloth->GetKitCloth()), 0u);
    cloth->m_NumVerticesFromKit = cloth->m_NumVertices + 1;
    cloth->CheckTorn();
    ASSERT_TRUE(cloth->m_Torn);
    // 0.7 differs from every default checked below, so a field that Reset forgets cannot pass by
    // chance. The fields are written directly, which leaves the kit cloth alone.
    cloth->m_Friction = cloth->m_Density = cloth->m_Pressure = cloth->m_CollisionResponse = 0.7f;
    cloth->m_TearFactor = cloth->m_AttachmentTearFactor = cloth->m_AttachmentResponse = 0.7f;

    cloth->Reset();
    EXPECT_EQ(cloth->m_Friction, 0.5f);
    EXPECT_EQ(cloth->m_Density, 1.0f);
    EXPECT_EQ(cloth->m_Pressure, 0.0f);
    EXPECT_EQ(cloth->m_CollisionResponse, 0.0f);
    EXPECT_EQ(cloth->m_TearFactor, 0.0f);
    EXPECT_EQ(cloth->m_AttachmentTearFactor, 0.5f);
    EXPECT_EQ(cloth->m_AttachmentResponse, 0.2f);
    EXPECT_TRUE(cloth->m_AttachedColliders.empty());
    EXPECT_FALSE(cloth->m_Torn);
    cloth->AwakeAfterLoad(0);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    // The holder still overlaps the top row, yet nothing attaches: attachments come from the
    // component's list, which Reset has emptied.
    EXPECT_EQ(Kit::GetAttachedParticleCount(*cloth->GetKitCloth()), 0u);
}

TEST_F(ClothFixture, PauseRequestsAreCountedAndBothMustBeUndone)
{
    InteractiveCloth* cloth = NewCloth(meshes.NewGrid(2, 2, 0, 0, 1, 1));
    Kit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    // Disabling the component is one pause request and leaving the view is another; the count
    // reaches 2 and the cloth wakes when it is back at 0.
    cloth->SetEnabled(false);
    cloth->ChangeSuspendCount(true); // the renderer went out of view
    EXPECT_EQ(cloth->GetSuspendCount(), 2);
    EXPECT_TRUE(Kit::IsSleeping(*kit));
    // Comparing with the whole mask requires all of its bits to be set; the check after resuming
    // requires none of them.
    EXPECT_EQ(Kit::GetFlags(*kit) & kClothFlagHeldStill, kClothFlagHeldStill);
    cloth->SetEnabled(true);
    EXPECT_TRUE(Kit::IsSleeping(*kit)) << "still out of view";
    cloth->ChangeSuspendCount(false);
    EXPECT_FALSE(Kit::IsSleeping(*kit));
    EXPECT_EQ(Kit::GetFlags(*kit) & kClothFlagHeldStill, 0u);

    // A resume request without a pause leaves no debt: the next pause still pauses.
    cloth->ChangeSuspendCount(false);
    // The count stops at 0. If it fell to -1, the next pause would just bring it back to 0 and the
    // cloth would go on moving.
    EXPECT_EQ(cloth->GetSuspendCount(), 0);
    EXPECT_FALSE(Kit::IsSleeping(*kit));
    cloth->ChangeSuspendCount(true);
    EXPECT_TRUE(Kit::IsSleeping(*kit));
}

TEST_F(ClothFixture, AccelerationIsTheExternalOnePlusTheSeededRandomOne)
{
    InteractiveCloth* cloth = NewCloth(meshes.NewGrid(2, 2, 0, 0, 1, 1));
    Kit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    cloth->m_ExternalAcceleration = Vector3f(1, 2, 3);
    for (int i = 0; i < 3; ++i)
    {
        // Called directly, without stepping the scene, so the kit receives the acceleration and
        // nothing else changes. The random part is zero here, which makes the comparison exact.
        cloth->FixedUpdate();
        const Kit::Vec3 a = Kit::GetExternalAcceleration(*kit);
        EXPECT_EQ(a.x, 1.0f);
        EXPECT_EQ(a.y, 2.0f);
        EXPECT_EQ(a.z, 3.0f);
    }
    // With a random part, a level load starts the same sequence again.
    cloth->m_ExternalAcceleration = Vector3f::zero;
    cloth->m_RandomAcceleration = Vector3f(1, 1, 1);
    // Four updates with three components each give 12 values. Every update draws anew, so the
    // result depends on where the generator stands when the sample starts.
    auto sample = [&]
    {
        std::vector<float> values;
        for (int i = 0; i < 4; ++i)
        {
            cloth->FixedUpdate();
            const Kit::Vec3 a = Kit::GetExternalAcceleration(*kit);
            values.insert(values.end(), {a.x, a.y, a.z});
        }
        return values;
    };
    // Both samples begin with this callback, which seeds the generator again, so numbers drawn
    // earlier have no influence on either.
    GetGlobalCallbacks().Invoke(GlobalCallbacks::kAfterLevelLoaded);
    const std::vector<float> first = sample();
    GetGlobalCallbacks().Invoke(GlobalCallbacks::kAfterLevelLoaded);
    EXPECT_EQ(sample(), first);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(first[i] >= -1 && first[i] <= 1 && first[i] != 0.0f) << i;
    // The first draw after seeding: x = 1, then w = w ^ (w >> 19) ^ t ^ (t >> 8) with t = 1 ^ (1 << 11).
    ClothRandom::Seed();
    // Here t = 0x801 and t ^ (t >> 8) = 0x809, while w ^ (w >> 19) = 0xDBFFFDA3, so the first draw
    // is 0xDBFFF5AA. The sampling above has moved the generator on, which is why it is seeded
    // again first.
    uint32_t w = 0xDBFFE6DCu, t = 1u ^ (1u << 11);
    EXPECT_EQ(ClothRandom::Next(), w ^ (w >> 19) ^ t ^ (t >> 8));
}
} // namespace
