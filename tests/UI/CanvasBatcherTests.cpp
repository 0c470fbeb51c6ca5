// The batcher on hand-made items: ordering by overlap with merging of equal materials, the
// runs and their submeshes, tinting under the canvas alpha, nested-canvas slots, the optional
// vertex streams, and the texture property blocks.
#include <deque>

#include "LogCapture.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "UI/UITestSupport.h"

namespace
{
// Tests queue items with Add, batch them with Build and look at the result, which stays in place
// between builds so that a second Build works on what the first one left.
struct CanvasBatcherTests : UIFixture
{
    // One quad item of the material at (x, y), 10 x 10, in canvas space.
    CanvasBatchItem& Add(int32_t material, float x, float y, float size = 10,
                         ColorRGBA color = {255, 255, 255, 255})
    {
        // The quad itself stays white and at the origin; place and colour go into the item. A
        // moved position or a tint in the mesh therefore has to come from the batcher.
        quads.push_back(UITest::Quad(0, 0, size, size, {255, 255, 255, 255}));
        CanvasBatchItem item;
        item.material = material;
        item.matrix.SetTranslate(Vector3f(x, y, 0));
        item.color = color;
        item.vertices = quads.back().data();
        item.vertexCount = 4;
        for (const UIVertex& v : quads.back())
            item.localBounds.Encapsulate(v.position);
        // Comes last because the rect depends on the matrix and bounds set above.
        item.UpdateCanvasRect();
        items.push_back(item);
        // The reference points into a vector that may reallocate, so callers must be done with it
        // before the next Add.
        return items.back();
    }
    void Build(float alpha = 1, bool normals = false, bool positionUVs = false)
    {
        CanvasBatcher::Build(items.data(), int(items.size()), alpha, normals, positionUVs, result);
    }
    std::vector<int32_t> Materials() const
    {
        return std::vector<int32_t>(result.materials.begin(), result.materials.end());
    }

    // Owns the vertices that the items point at by raw pointer, so an entry must stay until the
    // last Build. Appending to a deque does not move the entries already there.
    std::deque<std::vector<UIVertex>> quads;
    std::vector<CanvasBatchItem> items;
    CanvasBatchResult result;
};

struct OrderCase
{
    const char* name;
    float middleX; // where the B item sits between two A items at x 0 and x 40
    // Material of each expected run in draw order; the count is also the expected number of
    // submeshes.
    std::vector<int32_t> batches;
};

const OrderCase kOrderCases[] = {
    // Apart: the two A items merge ahead of B.
    {"ApartMerges", 20, {1, 2}},
    // Overlapping both neighbours: the hierarchy order stays.
    {"OverlapKeepsOrder", 5, {1, 2, 1}},
};

class CanvasBatchOrderTests : public CanvasBatcherTests, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(CanvasBatchOrderTests, RunsFollowOverlapAndMaterial)
{
    const OrderCase& c = GetParam();
    // With middleX 20 the three quads span x 0 to 10, 20 to 30 and 40 to 50, and none meet. With 5
    // the B quad is 40 wide and spans 5 to 45, crossing both A quads, so the second A may not move
    // ahead of it.
    Add(1, 0, 0);
    // The overlapping B item is wide enough to cover both A items.
    Add(2, c.middleX, 0, c.middleX == 20 ? 10 : 40);
    Add(1, 40, 0);
    Build();
    EXPECT_EQ(Materials(), c.batches);
    Mesh* mesh = result.GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "BatchedMesh");
    EXPECT_EQ(mesh->GetHideFlags(), 13u);
    EXPECT_EQ(mesh->GetSubMeshCount(), int(c.batches.size()));
    // Merging never drops geometry: three quads give 12 vertices and 18 indices in both cases.
    // Only the split differs, 12 + 6 indices for two runs and 6 + 6 + 6 for three.
    EXPECT_EQ(mesh->GetVertexCount(), 12u);
    // Each submesh holds its run's quads, six indices each.
    uint32_t indices = 0;
    for (int s = 0; s < mesh->GetSubMeshCount(); ++s)
        indices += mesh->GetSubMesh(s).indexCount;
    EXPECT_EQ(indices, 18u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasBatchOrderTests, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST_F(CanvasBatcherTests, TouchingRectsCountAsOverlapping)
{
    // The first rect ends at x 10, exactly where the second begins; the third starts half a unit
    // further on.
    CanvasRect a{0, 0, 10, 10}, touching{10, 0, 10, 10}, apart{10.5f, 0, 10, 10};
    EXPECT_TRUE(CanvasBatcher::RectsOverlap(a, touching));
    EXPECT_FALSE(CanvasBatcher::RectsOverlap(a, apart));
    // A, B, A where B only touches its neighbours keeps three runs.
    Add(1, 0, 0);
    // B spans 10 to 20 and shares one edge with each A, which is enough to stop the merge.
    Add(2, 10, 0);
    Add(1, 20, 0);
    Build();
    EXPECT_EQ(Materials(), (std::vector<int32_t>{1, 2, 1}));
}

TEST_F(CanvasBatcherTests, ColoursAreTintedByItemColourAndCanvasAlpha)
{
    EXPECT_EQ(CanvasBatcher::AlphaFactor(1), 256);
    // The factor is read against 256, so full alpha leaves a value as it was. For half alpha, 255
    // * 129 / 256 is about 128.5, in line with the 128 expected of the vertex below.
    EXPECT_EQ(CanvasBatcher::AlphaFactor(0.5f), 129);
    Add(1, 0, 0, 10, ColorRGBA(255, 128, 0, 255));
    Build(0.5f);
    Mesh* mesh = result.GetMesh();
    ASSERT_NE(mesh, nullptr);
    std::vector<ColorRGBA> colors(mesh->GetVertexCount());
    mesh->CopyColors32(colors.data());
    // Canvas alpha scales the alpha channel alone. Red, green and blue are the item's colour
    // unchanged, because the quad's vertices are white.
    EXPECT_EQ(colors[0].r, 255);
    EXPECT_EQ(colors[0].g, 128);
    EXPECT_EQ(colors[0].b, 0);
    EXPECT_EQ(colors[0].a, 128);
    EXPECT_FLOAT_EQ(result.alpha, 0.5f);
}

TEST_F(CanvasBatcherTests, PositionsAreInCanvasSpaceWithOptionalStreams)
{
    Add(1, 100, 50);
    Build(1, true, true);
    Mesh* mesh = result.GetMesh();
    ASSERT_NE(mesh, nullptr);
    std::vector<Vector3f> positions(4), normals(4);
    std::vector<Vector2f> uv1(4);
    std::vector<Vector4f> tangents(4);
    mesh->CopyVertices(positions.data());
    mesh->CopyNormals(normals.data());
    mesh->CopyUVs(1, uv1.data());
    mesh->CopyTangents(tangents.data());
    // Corner 2 is (10, 10) in the quad, and the item's offset of (100, 50) takes it to (110, 60).
    EXPECT_EQ(positions[2], Vector3f(110, 60, 0));
    EXPECT_EQ(uv1[2], Vector2f(10, 10)); // the untransformed local position
    EXPECT_EQ(normals[0], Vector3f(0, 0, -1));
    EXPECT_EQ(tangents[0], Vector4f(1, 0, 0, -1));
    EXPECT_NE(mesh->GetVertexData().GetStream(1).channelMask, 0u);
}

TEST_F(CanvasBatcherTests, ANestedCanvasTakesASlotWithoutGeometry)
{
    Add(1, 0, 0);
    CanvasBatchItem& nested = Add(0, 0, 0);
    // Add made an ordinary quad item; it is stripped here, before the next Add can invalidate the
    // reference.
    nested.isNestedCanvas = true;
    nested.vertices = nullptr;
    nested.vertexCount = 0;
    Add(1, 0, 0);
    Build();
    // Both quads share a material and a place, yet the slot between them keeps them in separate
    // runs, so the nested canvas can draw between the two. The slot's material is the 0 passed to
    // Add.
    EXPECT_EQ(Materials(), (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(std::vector<uint8_t>(result.isNestedSlot.begin(), result.isNestedSlot.end()),
              (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(result.GetMesh()->GetVertexCount(), 8u);
}

TEST_F(CanvasBatcherTests, NoItemsGiveAnEmptyMeshAndNoBatches)
{
    Build();
    EXPECT_EQ(result.GetBatchCount(), 0);
    ASSERT_NE(result.GetMesh(), nullptr);
    EXPECT_EQ(result.GetMesh()->GetVertexCount(), 0u);
}

TEST_F(CanvasBatcherTests, ARebuildReplacesTheMesh)
{
    Add(1, 0, 0);
    Build();
    // Keeps the id and not the pointer, because the next Build destroys this mesh and only an id
    // can still be looked up afterwards.
    const int32_t first = result.mesh;
    Build();
    EXPECT_NE(result.mesh, first);
    EXPECT_EQ(ResolveInstanceID(first), nullptr);
    // Clearing leaves no mesh at all, unlike a Build without items, which leaves an empty one.
    CanvasBatcher::ClearResult(result);
    EXPECT_EQ(result.GetMesh(), nullptr);
    EXPECT_EQ(result.GetBatchCount(), 0);
}

TEST_F(CanvasBatcherTests, OnlyTexturesGetAPropertyBlock)
{
    Texture2D* texture = MakeReset<Texture2D>(ClassID_Texture2D);
    GameObject* notATexture = NewGameObject("thing");
    // Three ids are tried: a texture, a live object of another class, and a number that resolves
    // to no object. Distinct materials keep the items in separate batches, so the block index
    // equals the item index.
    Add(1, 0, 0).texture = texture->GetInstanceID();
    Add(2, 20, 0).texture = notATexture->GetInstanceID();
    Add(3, 40, 0).texture = 987654;
    Build();
    ASSERT_EQ(result.GetBatchCount(), 3);
    ASSERT_NE(result.propertyBlocks[0], nullptr);
    EXPECT_EQ(result.propertyBlocks[0]->GetDescriptors().size(), 1u);
    EXPECT_EQ(result.propertyBlocks[1], nullptr);
    EXPECT_EQ(result.propertyBlocks[2], nullptr);
}

TEST_F(CanvasBatcherTests, MoreVerticesThanSixteenBitIndicesReachAreRefused)
{
    // A single item that is one quad over the limit, so the refusal cannot be avoided by splitting
    // between items.
    std::vector<UIVertex> many(CanvasBatcher::kMaxVertices + 4, UITest::Quad(0, 0, 1, 1)[0]);
    CanvasBatchItem item;
    item.material = 1;
    item.vertices = many.data();
    item.vertexCount = int32_t(many.size());
    items.push_back(item);
    // Must exist before Build to catch the message. The oversized input is refused with a log line
    // and zero batches.
    LogCapture log;
    Build();
    EXPECT_EQ(result.GetBatchCount(), 0);
    EXPECT_FALSE(log.GetLines().empty());
}
} // namespace
