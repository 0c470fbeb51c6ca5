// The tree store: instances checked against the prototypes, the prepared sizes from a mesh's
// bounds, the messages of prototypes that cannot be prepared, and which renderer the Tree
// component gives its wind.
#include <limits>

#include "LogCapture.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Terrain/Tree.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// The calls run while this constant is initialised, and the && chain stops at the first one that
// returns false, leaving the later classes unregistered.
const bool g_RealTree = UseRealClassForTests(ClassID_Tree, &RegisterClass_Tree) &&
                        UseRealClassForTests(ClassID_MeshRenderer, &RegisterClass_MeshRenderer) &&
                        UseRealClassForTests(ClassID_SpriteRenderer, &RegisterClass_SpriteRenderer);

TEST_F(TerrainFixture, ValidateTreesClampsPositionsAndRemovesBadIndicesReportingEachOnce)
{
    LogCapture log;
    TerrainData* data = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(1, 1, 1));
    TreeInstanceStore& trees = data->GetTreeDatabase();
    trees.prototypes.resize(3);
    // With three prototypes the valid indices are 0 to 2, so the trees with 5, -1 and 5 must go
    // and the first and last stay. Those two also have coordinates on both sides of 0..1, which
    // shows that a tree is kept and clamped rather than removed for its position.
    const struct
    {
        Vector3f position;
        int32_t index;
    } stored[] = {{{1.2f, -0.1f, 0.5f}, 0},
                  {{0.5f, 0.5f, 0.5f}, 5},
                  {{0.1f, 0.2f, 0.3f}, -1},
                  {{0.2f, 0.2f, 0.2f}, 5},
                  {{0.4f, 2.0f, -3.0f}, 2}};
    for (const auto& s : stored)
    {
        TreeInstance tree;
        tree.position = s.position;
        tree.index = s.index;
        trees.instances.push_back(tree);
    }
    data->CheckConsistency();
    // The survivors keep their stored order: the last of the five moves up to place 1 with its
    // prototype index 2 unchanged.
    ASSERT_EQ(trees.instances.size(), 2u);
    EXPECT_EQ(trees.instances[0].position, Vector3f(1, 0, 0.5f));
    EXPECT_EQ(trees.instances[1].position, Vector3f(0.4f, 1, 0));
    EXPECT_EQ(trees.instances[1].index, 2);
    // Index 5 occurs twice but is expected once, and -1 comes before it although a 5 is stored
    // first: the expected messages go by index, not by the order of the trees.
    const std::vector<std::string> expected = {"Tree removed: invalid prototype index -1",
                                               "Tree removed: invalid prototype index 5"};
    EXPECT_EQ(log.Messages(), expected);
}

TEST(PreparedTreePrototype, SizesComeFromTheMeshBoundsAndAFlatMeshKeepsAspectOne)
{
    PreparedTreePrototype tree;
    // The box is given as centre and extent: it reaches from y = 2 - 2 = 0 to y = 2 + 2 = 4, which
    // gives both the height and the top. The aspect is width over height, 1.9 / 4 = 0.475.
    tree.SetSizes(AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1)));
    EXPECT_FLOAT_EQ(tree.height, 4);
    EXPECT_FLOAT_EQ(tree.top, 4);
    EXPECT_FLOAT_EQ(tree.width, 1.9f);
    EXPECT_FLOAT_EQ(tree.aspect, 0.475f);
    // Both boxes have no height, so width over height would divide by zero; the aspect has to stay
    // at 1 instead.
    for (const AABB& flat : {AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 1)), AABB()})
    {
        PreparedTreePrototype fresh;
        fresh.SetSizes(flat);
        EXPECT_EQ(fresh.aspect, 1.0f);
        EXPECT_EQ(fresh.height, 0.0f);
    }
}

TEST_F(TerrainFixture, PrototypesThatCannotBePreparedAreReportedAndTheUsersHearOnce)
{
    LogCapture log;
    TerrainData* data = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(1, 1, 1));
    data->SetName("Hills");
    TreeInstanceStore& trees = data->GetTreeDatabase();
    Vantu::GameObject* bare = NewGameObject("Bare", nullptr, {});
    trees.prototypes.resize(2);
    // The two prototypes fail at different points: the first has an ID with no object behind it,
    // the second a live game object without a renderer.
    trees.prototypes[0].prefab = PPtr<Vantu::GameObject>(123456789); // gone
    trees.prototypes[1].prefab = bare;
    trees.prototypes[1].bendFactor = 3;
    trees.RefreshPrototypes();
    // A prototype that fails still gets its entry, so the prepared list stays in step with the
    // prototype indices.
    ASSERT_EQ(trees.prepared.size(), 2u);
    EXPECT_TRUE(trees.prepared[0]->mesh.IsNull());
    EXPECT_EQ(trees.prepared[1]->bendFactor, 0.0f); // stopped before the sizes
    // With no prefab to name, the first message names the terrain data asset, which is why the
    // test calls it Hills; the second can name the game object itself.
    const std::vector<std::string> expected = {
        "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the Hills "
        "asset in "
        "a scene and make it reference only tree prefabs that exist.",
        "The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer"};
    EXPECT_EQ(log.Messages(), expected);
    // Validity goes by the range of the two entries, 0 and 1, and not by whether preparation
    // succeeded: index 1 is valid although its prototype was reported.
    EXPECT_TRUE(trees.IsValidIndex(1));
    EXPECT_FALSE(trees.IsValidIndex(2));
    EXPECT_FALSE(trees.IsValidIndex(-1));
}

// Only a mesh renderer takes the tree's wind; any other renderer, or none, is left alone.
TEST_F(TerrainFixture, OnlyAMeshRendererTakesTheTreesWind)
{
    const FastPropertyName wind("_Wind");
    const struct
    {
        const char* name;
        int32_t rendererClass; // 0: no renderer
        bool windSet;
    } cases[] = {{"mesh renderer", ClassID_MeshRenderer, true},
                 {"sprite renderer", ClassID_SpriteRenderer, false},
                 {"no renderer", 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has its own game object, so a property block set in one case cannot show up in
        // the next.
        Vantu::GameObject* go = NewGameObject("tree", nullptr, {});
        Renderer* renderer = nullptr;
        if (c.rendererClass == ClassID_MeshRenderer)
            renderer = Add<MeshRenderer>(go, ClassID_MeshRenderer);
        else if (c.rendererClass == ClassID_SpriteRenderer)
            renderer = Add<SpriteRenderer>(go, ClassID_SpriteRenderer);
        Tree* tree = Add<Tree>(go, ClassID_Tree);
        // The same mask is expected in all three cases, so it does not depend on the renderer
        // beside the tree.
        EXPECT_EQ(tree->QueryMessageMask(), 16u);
        MessageData none;
        // The handler is called directly, without any rendering. With no renderer, the check is
        // just that the call returns.
        Tree::OnWillRenderObject(tree, 0, none);
        if (!renderer)
            continue;
        const CustomPropertyBlock* block = renderer->GetCustomProperties();
        // A renderer with no block and one whose block lacks the vector both count as wind not
        // set.
        EXPECT_EQ(block && block->FindVector(wind.index), c.windSet);
    }
}
} // namespace

// Stored tree numbers that are not numbers, infinite or huge: a position coordinate falls into
// 0..1 (not a number to 0, as a clamp would not), a scale that is not a number leaves the tree
// unscaled and a huge one is held to the size bound, so no tree transform or collider gets a
// value that is not finite.
TEST_F(TerrainFixture, HostileTreePositionsAndScalesAreHeldToTheirRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    TerrainData* data = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(1, 1, 1));
    TreeInstanceStore& trees = data->GetTreeDatabase();
    trees.prototypes.resize(1);
    // One value goes into all three coordinates and both scales, and the other two columns are
    // what each must become. The scale bound is 2^24 = 16777216, which a float holds exactly, so
    // exact comparison works. The sign of a scale survives: -1e30 becomes -16777216, and -1 is
    // within the bound and stays, while the same -1 as a position becomes 0.
    struct Case
    {
        float value, position, scale;
    } cases[] = {{nan, 0, 1},
                 {inf, 1, 16777216.0f},
                 {-inf, 0, -16777216.0f},
                 {1e30f, 1, 16777216.0f},
                 {-1e30f, 0, -16777216.0f},
                 {-1.0f, 0, -1.0f},
                 {0.5f, 0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        TreeInstance tree;
        tree.position = Vector3f(c.value, c.value, c.value);
        tree.widthScale = tree.heightScale = c.value;
        // The list is replaced, not added to, so each case checks one fresh tree that no earlier
        // pass has changed. Its index is left at the default, which has to name the single
        // prototype for the tree to survive the check.
        trees.instances.assign(1, tree);
        data->CheckConsistency();
        ASSERT_EQ(trees.instances.size(), 1u);
        EXPECT_EQ(trees.instances[0].position, Vector3f(c.position, c.position, c.position));
        EXPECT_EQ(trees.instances[0].widthScale, c.scale);
        EXPECT_EQ(trees.instances[0].heightScale, c.scale);
    }
}
