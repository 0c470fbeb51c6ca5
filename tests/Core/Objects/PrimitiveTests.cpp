/*
 * Checks what CreatePrimitive builds: the name, the order of the components, and the mesh,
 * material and collider settings. CreatePrimitive reaches those assets through an installed
 * PrimitiveSupportInterface; RecordingSupport answers from two preset pointers and logs the
 * arguments of the set calls. The fixture installs it in SetUp and withdraws it in TearDown, and
 * the tests compare its logs with the components of the finished game object. The last test
 * installs a different support to see how component classes that do not exist are handled.
 */
#include <string>
#include <vector>

#include "GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/PrimitiveSupportInterface.h"
#include "Runtime/Core/Objects/Primitives.h"

namespace
{
// Answers a mesh per name and one default material, and records what the primitive asks.
struct RecordingSupport : PrimitiveSupportInterface
{
    Object* GetBuiltinMesh(const char* name) override
    {
        // Stored as a std::string, so the log holds its own copy of the text.
        meshNames.push_back(name);
        return mesh;
    }
    void SetMeshFilterMesh(Vantu::Component& meshFilter, Object* value) override
    {
        // A null value is logged as well, so a test can tell a call that passed null from no call
        // at all.
        meshSets.push_back({&meshFilter, value});
    }
    void SetCapsuleColliderHeight(Vantu::Component& capsule, float height) override
    {
        heights.push_back({&capsule, height});
    }
    // Not logged itself; the material handed out here shows up again in SetRendererMaterial.
    Object* GetDefaultMaterial() override { return material; }
    void SetRendererMaterial(Vantu::Component& renderer, int index, Object* value) override
    {
        materialSets.push_back({&renderer, index, value});
    }

    // The records keep plain addresses for comparison with GetComponentAtIndex and own nothing.
    struct MeshSet
    {
        Vantu::Component* filter;
        Object* mesh;
    };
    struct HeightSet
    {
        Vantu::Component* capsule;
        float height;
    };
    struct MaterialSet
    {
        Vantu::Component* renderer;
        int index;
        Object* material;
    };
    // Read anew on each request, so a test can still change or empty them after SetUp.
    Object* mesh = nullptr;
    Object* material = nullptr;
    std::vector<std::string> meshNames;
    std::vector<MeshSet> meshSets;
    std::vector<HeightSet> heights;
    std::vector<MaterialSet> materialSets;
};

struct PrimitiveTests : GameObjectFixture
{
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // The assets are made after the base fixture is up and before the support is installed, so
        // the first primitive already finds both.
        support.mesh = Make(ClassID_Mesh);
        support.material = Make(ClassID_Material);
        SetPrimitiveSupportInterface(&support);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is taken out before the
        // fixture goes away.
        SetPrimitiveSupportInterface(nullptr);
        GameObjectFixture::TearDown();
    }
    // Lists the class IDs by slot, so one comparison checks the number and order of components
    // along with their classes.
    static std::vector<int32_t> ClassesOf(GameObject* gameObject)
    {
        std::vector<int32_t> classes;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            classes.push_back(gameObject->GetComponentClassIDAtIndex(i));
        return classes;
    }
    static int CountGameObjects()
    {
        // No output list is passed; only the returned count is of interest.
        return Object::CollectObjectIDsOfClass(ClassID_GameObject, nullptr, false);
    }

    RecordingSupport support;
};

TEST_F(PrimitiveTests, EveryKindHasItsNameComponentsMeshAndMaterial)
{
    struct Case
    {
        uint32_t type;
        const char* name;
        int32_t collider;
        const char* mesh;
    };
    // Six kinds share four collider classes: the cylinder takes a capsule collider, and plane and
    // quad both take a mesh collider.
    const Case cases[] = {
        {kPrimitiveSphere, "Sphere", ClassID_SphereCollider, "New-Sphere.fbx"},
        {kPrimitiveCapsule, "Capsule", ClassID_CapsuleCollider, "New-Capsule.fbx"},
        {kPrimitiveCylinder, "Cylinder", ClassID_CapsuleCollider, "New-Cylinder.fbx"},
        {kPrimitiveCube, "Cube", ClassID_BoxCollider, "Cube.fbx"},
        {kPrimitivePlane, "Plane", ClassID_MeshCollider, "New-Plane.fbx"},
        {kPrimitiveQuad, "Quad", ClassID_MeshCollider, "Quad.fbx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same support serves all rounds, so its logs are emptied before each one; the size
        // checks below expect exactly one entry.
        support.meshNames.clear();
        support.meshSets.clear();
        support.materialSets.clear();
        LogCapture log;
        GameObject* gameObject = CreatePrimitive(c.type);
        ASSERT_NE(gameObject, nullptr);
        EXPECT_STREQ(gameObject->GetName(), c.name);
        EXPECT_TRUE(gameObject->IsActive());
        // This order is what the fixed indices rely on: 1 is the mesh filter, 2 the collider and 3
        // the renderer.
        EXPECT_EQ(ClassesOf(gameObject), (std::vector<int32_t>{ClassID_Transform, ClassID_MeshFilter,
                                                               c.collider, ClassID_MeshRenderer}));
        EXPECT_EQ(support.meshNames, std::vector<std::string>{c.mesh});
        // An ASSERT, because the following lines read element 0.
        ASSERT_EQ(support.meshSets.size(), 1u);
        EXPECT_EQ(support.meshSets[0].filter, gameObject->GetComponentAtIndex(1));
        EXPECT_EQ(support.meshSets[0].mesh, support.mesh);
        ASSERT_EQ(support.materialSets.size(), 1u);
        EXPECT_EQ(support.materialSets[0].renderer, gameObject->GetComponentAtIndex(3));
        EXPECT_EQ(support.materialSets[0].index, 0);
        EXPECT_EQ(support.materialSets[0].material, support.material);
        EXPECT_TRUE(log.Take().empty());
    }
}

TEST_F(PrimitiveTests, CollidersAreFittedAfterTheMesh)
{
    // Capsule and cylinder get the height 2; cube, plane and quad reset and awake again; the
    // sphere keeps what its Reset on adding gave it.
    for (uint32_t type : {kPrimitiveCapsule, kPrimitiveCylinder})
    {
        support.heights.clear();
        GameObject* gameObject = CreatePrimitive(type);
        ASSERT_EQ(support.heights.size(), 1u);
        EXPECT_EQ(support.heights[0].capsule, gameObject->GetComponentAtIndex(2));
        EXPECT_EQ(support.heights[0].height, 2.0f);
    }
    // Emptied so that the final check covers just the four kinds created from here on.
    support.heights.clear();
    // The sphere's collider shows what adding alone does; a refit is one more reset and awake.
    StandInRecord* sphere = GetStandInRecord(CreatePrimitive(kPrimitiveSphere)->GetComponentAtIndex(2));
    ASSERT_NE(sphere, nullptr);
    for (uint32_t type : {kPrimitiveCube, kPrimitivePlane, kPrimitiveQuad})
    {
        StandInRecord* collider = GetStandInRecord(CreatePrimitive(type)->GetComponentAtIndex(2));
        ASSERT_NE(collider, nullptr);
        // The sphere serves as the baseline, so the test does not depend on how many resets adding
        // causes. If the sphere shows one, the others must show two.
        EXPECT_EQ(collider->resetCount, sphere->resetCount + 1) << type;
        // A copy, so the sphere's own list stays the baseline for the next kind. The refit must
        // add one awake with mode 0 at the end.
        std::vector<int32_t> awakes = sphere->awakeModes;
        awakes.push_back(0);
        EXPECT_EQ(collider->awakeModes, awakes) << type;
    }
    EXPECT_TRUE(support.heights.empty());
}

TEST_F(PrimitiveTests, ValuesBeyondTheKindsCreateNothing)
{
    const int before = CountGameObjects();
    // 6 is the first value past the kinds. 0xFFFFFFFF is -1 when read as signed, so a signed "less
    // than 6" test alone would let it through.
    for (uint32_t type : {6u, 7u, 0xFFFFFFFFu})
        EXPECT_EQ(CreatePrimitive(type), nullptr) << type;
    // Equal counts show that no half-built object was left behind by a refused call.
    EXPECT_EQ(CountGameObjects(), before);
    EXPECT_TRUE(support.meshNames.empty());
}

TEST_F(PrimitiveTests, TwoPrimitivesShareMeshAndMaterial)
{
    GameObject* first = CreatePrimitive(kPrimitiveCube);
    GameObject* second = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(first, second);
    ASSERT_EQ(support.meshSets.size(), 2u);
    // The support returns the same pointer each time, so unequal pointers would mean that the mesh
    // was copied on the way.
    EXPECT_EQ(support.meshSets[0].mesh, support.meshSets[1].mesh);
    ASSERT_EQ(support.materialSets.size(), 2u);
    EXPECT_EQ(support.materialSets[0].material, support.materialSets[1].material);
}

TEST_F(PrimitiveTests, MissingMeshAndMaterialLeaveTheSlotsEmpty)
{
    support.mesh = nullptr;
    support.material = nullptr;
    LogCapture log;
    GameObject* gameObject = CreatePrimitive(kPrimitiveQuad);
    ASSERT_NE(gameObject, nullptr);
    // The set call is still made and passes null; a missing asset neither stops the creation nor
    // logs anything.
    ASSERT_EQ(support.meshSets.size(), 1u);
    EXPECT_EQ(support.meshSets[0].mesh, nullptr);
    ASSERT_EQ(support.materialSets.size(), 1u);
    EXPECT_EQ(support.materialSets[0].material, nullptr);
    EXPECT_TRUE(log.Take().empty());
}

// Without an installed support only the registered classes are added; each missing one is reported.
struct UnregisteredClassesSupport : PrimitiveSupportInterface
{
    // Passes the mesh filter on and swaps other names for one without a class, so a single
    // creation shows both outcomes of the default method.
    void AddPrimitiveComponent(Vantu::GameObject& gameObject, const char* className) override
    {
        // The std::string makes this compare the text and not two addresses.
        if (std::string(className) == "MeshFilter")
            PrimitiveSupportInterface::AddPrimitiveComponent(gameObject, className);
        else
            PrimitiveSupportInterface::AddPrimitiveComponent(gameObject, "NoSuchClass");
    }
};

TEST_F(PrimitiveTests, DefaultSupportReportsAndSkipsClassesThatDoNotExist)
{
    UnregisteredClassesSupport partial;
    SetPrimitiveSupportInterface(&partial);
    LogCapture log;
    GameObject* gameObject = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_STREQ(gameObject->GetName(), "Cube");
    // Creation goes on after a component fails: of the usual four, the two whose classes exist
    // remain, in their usual order.
    EXPECT_EQ(ClassesOf(gameObject), (std::vector<int32_t>{ClassID_Transform, ClassID_MeshFilter}));
    // The collider and the renderer.
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>(2, "Can't add component because class 'NoSuchClass' doesn't exist!"));
}
} // namespace
