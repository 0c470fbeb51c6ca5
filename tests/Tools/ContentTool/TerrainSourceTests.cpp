// Terrain sources: a greyscale picture becomes the height grid of a terrain data asset with its
// baked patch tables, splat layers and alphamaps fill the splat database, and bad sources are
// errors that name the problem.
#include <gtest/gtest.h>

#include "ContentToolTestSupport.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ReferenceTable.h"
#include "Tools/ContentTool/TerrainSource.h"

namespace
{
// Writes small grey PNGs and a one-object JSON source into the fixture's folder, builds them into
// a serialized file, and reads the terrain asset back to compare heights, patch tables, splats,
// details and trees. WriteGrey has to run before Build, because the source names its pictures by
// file. Build hands back the builder's error list: empty means success, and the error test
// searches it for a text. The patch table test needs no file and passes samples straight to the
// baker. Pictures count y from the top while terrain z counts from the bottom, so expected
// positions are flipped.
struct TerrainSourceTest : ContentToolFixture
{
    // A picture grey(x, y) with y from the picture's top.
    void WriteGrey(const std::string& name, int width, int height, int (*grey)(int, int))
    {
        Image image(width, height, kTexFormatRGB24);
        // ASSERT macros leave the current function with a plain return, so this helper has to be
        // void, and a failure here ends WriteGrey but not the test that called it.
        ASSERT_NE(image.GetImageData(), nullptr);
        // Image rows run bottom-up: the picture's top is the last row.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // RGB24 has three bytes a texel, and equal values in all three make it grey. With
                // height 33, picture row y = 25 is stored in row 33 - 1 - 25 = 7.
                uint8_t* texel = image.GetRowPtr(height - 1 - y) + size_t(x) * 3;
                texel[0] = texel[1] = texel[2] = uint8_t(grey(x, y));
            }
        std::vector<uint8_t> png;
        ASSERT_TRUE(EncodeImagePNG(image, png));
        ASSERT_TRUE(WriteWholeFile(png.data(), png.size(), (folder / name).c_str()));
    }
    // The terrain argument is raw JSON, spliced in as the value of "terrain", so callers pass a
    // whole object with its braces. The asset gets path id 6500, which the tests use to read it
    // back. Build returns a value, so it can't use ASSERT macros itself; callers compare the
    // returned list instead.
    std::vector<std::string> Build(const std::string& terrain, const std::string& output)
    {
        const std::string text = R"({"objects": [{"pathID": 6500, "class": "TerrainData", "terrain": )" +
                                 terrain + R"(, "fields": {"m_Name": "Hills"}}]})";
        std::vector<std::string> errors;
        BuildSerializedFile(WriteSource("terrain.json", text), output, errors);
        return errors;
    }
};

// One level means a grid of 33 x 33 vertices: patches of 16 cells, two along each side, plus one
// shared edge vertex. A picture of the same size gives each vertex its own pixel, so single pixels
// can be checked exactly.
TEST_F(TerrainSourceTest, APictureBecomesTheHeightGridWithItsPatchTables)
{
    // Black, with a white right edge and one white spike; the picture matches the grid.
    WriteGrey("hills.png", 33, 33, [](int x, int y) { return x == 32 || (x == 5 && y == 25) ? 255 : 0; });
    const std::string output = folder / "terrain";
    ASSERT_EQ(Build(R"({"heights": "hills.png", "levels": 1, "size": [64, 20, 32],
                        "splats": [{"texture": {"m_FileID": 0, "m_PathID": 6501}, "tileSize": [8, 4]}],
                        "alphamaps": [{"m_FileID": 0, "m_PathID": 6502}], "alphamapResolution": 16})",
                    output),
              std::vector<std::string>());
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
    // Set up before the read, because the asset refers to path ids 6501 and 6502, which are not
    // objects of this file.
    ScopedReferenceTable references;
    Object* object = nullptr;
    file.ReadObject(6500, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
    TerrainData* data = dynamic_cast<TerrainData*>(object);
    ASSERT_NE(data, nullptr);
    Heightmap& heightmap = data->GetHeightmap();
    ASSERT_TRUE(heightmap.IsValid());
    EXPECT_EQ(heightmap.GetWidth(), 33);
    EXPECT_EQ(heightmap.GetLevels(), 1);
    EXPECT_EQ(heightmap.GetWorldSize(), Vector3f(64, 20, 32));
    // Picture left = x 0, bottom = z 0.
    EXPECT_FLOAT_EQ(heightmap.GetHeight(0, 0), 0);
    // White is full height, so it becomes the size's y of 20. The white column x = 32 is the last
    // vertex column.
    EXPECT_FLOAT_EQ(heightmap.GetHeight(32, 0), 20);
    // The spike was drawn at picture row 25, which is z = 32 - 25 = 7. The next check looks at z =
    // 25 and finds 0, so a grid built upside down fails both.
    EXPECT_FLOAT_EQ(heightmap.GetHeight(5, 7), 20);
    EXPECT_FLOAT_EQ(heightmap.GetHeight(5, 25), 0);
    // Level 0 patches are exact; the top patch steps over the spike.
    EXPECT_EQ(heightmap.GetPatchError(0, 0, 0), 0);
    // The arguments are patch x, patch z and level. The level 1 patch uses every second vertex, so
    // the spike at the odd position (5, 7) falls between its vertices and the error is the spike's
    // whole height.
    EXPECT_FLOAT_EQ(heightmap.GetPatchError(0, 0, 1), 20);
    // This level 0 patch covers x from 16 to 32: black ground with the white edge on its last
    // column, hence bounds from 0 to 20. The spike lies in the patch to its left.
    const AABB right = heightmap.GetPatchBounds(1, 0, 0);
    EXPECT_NEAR(right.GetMin().y, 0, 1e-3f);
    EXPECT_NEAR(right.GetMax().y, 20, 1e-3f);
    SplatDatabase& splats = data->GetSplatDatabase();
    ASSERT_EQ(splats.splats.size(), 1u);
    EXPECT_EQ(splats.splats[0].tileSize, Vector2f(8, 4));
    EXPECT_EQ(splats.alphaTextures.size(), 1u);
    EXPECT_EQ(splats.alphamapResolution, 16);
    // The source gives no "baseMapResolution", so this is the default.
    EXPECT_EQ(splats.baseMapResolution, 512);
    Object::Delete(object);
}

// A coarser patch leaves out at least the vertices its children leave out, so its error must be no
// smaller than theirs. Otherwise a parent could pass as exact where a child is not.
TEST_F(TerrainSourceTest, ParentPatchesAreNeverMoreExactThanTheirChildren)
{
    // A single spike in one level-0 patch of a 2-level grid: its error reaches the top patch.
    const int32_t side = 65;
    std::vector<int16_t> samples(size_t(side) * side, 0);
    // Row 5, column 7. Both are below 16, so the spike is in the first level 0 patch, and neither
    // is a multiple of 2 or 4, so the vertex steps of levels 1 and 2 both miss it. 32766 is full
    // height here, as the checks on errors and minMax show.
    samples[size_t(5) * side + 7] = 32766;
    std::vector<float> errors, minMax;
    BakeTerrainPatchTables(2, samples, 10, errors, minMax);
    // Levels follow one another, finest first: 4 x 4 + 2 x 2 + 1 = 21 patches. Level 1 therefore
    // starts at index 16 and the top patch is index 20. minMax holds two values a patch, minimum
    // then maximum.
    ASSERT_EQ(errors.size(), 21u);
    ASSERT_EQ(minMax.size(), 42u);
    EXPECT_EQ(errors[0], 0);         // level 0 is the full grid
    EXPECT_FLOAT_EQ(errors[16], 10); // level 1, patch (0, 0): the spike is between its vertices
    EXPECT_FLOAT_EQ(errors[20], 10); // the top patch
    // The next patch of level 1 has no spike, so the error climbs only through the spike's own
    // parents.
    EXPECT_EQ(errors[17], 0);
    // Index 1 is the maximum of patch 0 and index 3 that of patch 1. Heights here are fractions of
    // the full height, while the errors above are scaled by the 10 passed in.
    EXPECT_FLOAT_EQ(minMax[1], 1); // patch (0, 0) holds the spike
    EXPECT_FLOAT_EQ(minMax[3], 0);
}

// Detail layers from count pictures: resolution 16 in patches of 8 samples gives 2 x 2 patches;
// the counts picture is white on its upper left quarter (far left of the terrain: x < 8 and
// z >= 8), so only patch (0, 1) holds the layer, 8 objects a cell. Tree instances keep their
// fields.
TEST_F(TerrainSourceTest, DetailLayersAndTreesFillTheDetailDatabase)
{
    // Black left column, white right column: the ground reaches full height at x = 1, where the
    // second tree stands.
    WriteGrey("flat.png", 2, 2, [](int x, int) { return x == 1 ? 255 : 0; });
    // Each of the 4 x 4 pixels covers 4 x 4 of the 16 x 16 detail samples, so the white pixels x <
    // 2, y < 2 fill exactly one patch of 8 x 8 samples.
    WriteGrey("grass.png", 4, 4, [](int x, int y) { return x < 2 && y < 2 ? 255 : 0; });
    const std::string output = folder / "terrain";
    ASSERT_EQ(Build(R"({"heights": "flat.png", "levels": 0,
                        "details": {"resolution": 16, "patchSamples": 8, "wavingGrassSpeed": 0.25,
                                    "layers": [{"counts": "grass.png", "maxCount": 8, "renderMode": 0,
                                                "texture": {"m_FileID": 0, "m_PathID": 6501},
                                                "width": [1, 3], "height": [2, 4]}]},
                        "trees": {"prototypes": [{"prefab": {"m_FileID": 0, "m_PathID": 6502}, "bendFactor": 2}],
                                  "instances": [{"prototype": 0, "position": [0.25, 0, 0.75],
                                                 "heightScale": 1.5, "color": [1, 0, 0, 1]},
                                                {"position": [1, 0.5]}]}})",
                    output),
              std::vector<std::string>());
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
    ScopedReferenceTable references;
    Object* object = nullptr;
    file.ReadObject(6500, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
    TerrainData* data = dynamic_cast<TerrainData*>(object);
    ASSERT_NE(data, nullptr);
    DetailDatabase& details = data->GetDetailDatabase();
    EXPECT_EQ(details.patchCount, 2);
    EXPECT_EQ(details.patchSamples, 8);
    EXPECT_FLOAT_EQ(details.wavingGrassSpeed, 0.25f);
    // Not given in the source, so this is the default, unlike the speed above.
    EXPECT_FLOAT_EQ(details.wavingGrassAmount, 0.5f);
    ASSERT_EQ(details.prototypes.size(), 1u);
    const DetailPrototype& prototype = details.prototypes[0];
    EXPECT_EQ(prototype.renderMode, 0);
    EXPECT_EQ(prototype.usePrototypeMesh, 0);
    // A reference to a path id outside this file must still come back as a non-zero id, not as an
    // empty reference.
    EXPECT_EQ(prototype.prototypeTexture.GetInstanceID() != 0, true);
    // "width" and "height" are [minimum, maximum] pairs; one end of each is checked.
    EXPECT_FLOAT_EQ(prototype.minWidth, 1);
    EXPECT_FLOAT_EQ(prototype.maxHeight, 4);
    ASSERT_EQ(details.patches.size(), 4u);
    for (int patch = 0; patch < 4; ++patch)
    {
        const DetailPatch& p = details.patches[size_t(patch)];
        // Patches are stored row by row, so the index is z * 2 + x and patch (0, 1) is index 2.
        if (patch == 2) // (0, 1)
        {
            ASSERT_EQ(p.layerIndices, std::vector<uint8_t>{0});
            // One count for each of the 8 x 8 samples. White stands for "maxCount", so each count
            // is 8.
            EXPECT_EQ(p.numberOfObjects, std::vector<uint8_t>(64, 8));
        }
        else
        {
            // A layer without objects in a patch leaves no entry there at all, not a block of zero
            // counts.
            EXPECT_TRUE(p.layerIndices.empty()) << patch;
            EXPECT_TRUE(p.numberOfObjects.empty()) << patch;
        }
    }
    EXPECT_TRUE(details.Validate());
    ASSERT_EQ(data->GetTreeDatabase().prototypes.size(), 1u);
    EXPECT_FLOAT_EQ(data->GetTreeDatabase().prototypes[0].bendFactor, 2);
    ASSERT_EQ(data->GetTreeDatabase().instances.size(), 2u);
    // Given [x, z], the tree stands on the ground: the picture's white right edge.
    EXPECT_NEAR(data->GetTreeDatabase().instances[1].position.y, 1, 1e-4f);
    EXPECT_FLOAT_EQ(data->GetTreeDatabase().instances[1].position.x, 1);
    EXPECT_FLOAT_EQ(data->GetTreeDatabase().instances[1].position.z, 0.5f);
    const TreeInstance& tree = data->GetTreeDatabase().instances[0];
    // A position with three numbers is taken as given, y included.
    EXPECT_EQ(tree.position, Vector3f(0.25f, 0, 0.75f));
    EXPECT_FLOAT_EQ(tree.heightScale, 1.5f);
    EXPECT_FLOAT_EQ(tree.widthScale, 1);
    // Red and alpha are full and fill the outer bytes; green and blue are the zero bytes between
    // them.
    EXPECT_EQ(tree.color.GetUInt32(), 0xff0000ffu);
    EXPECT_EQ(tree.index, 0);
}

// Each source breaks one rule and keeps the rest valid, so the error expected can come from that
// rule alone. A new case should do the same.
TEST_F(TerrainSourceTest, BadSourcesAreErrors)
{
    WriteGrey("flat.png", 2, 2, [](int, int) { return 0; });
    const struct
    {
        const char* source;
        // A part of the message, not all of it: it may match anywhere in any error of the list.
        const char* error;
    } cases[] = {
        {R"({"levels": 1})", "\"heights\" names a greyscale image"},
        {R"({"heights": "flat.png", "levels": 9})", "\"levels\" is a whole number from 0 to 8"},
        {R"({"heights": "flat.png"})", "\"levels\" is a whole number"},
        {R"({"heights": "flat.png", "levels": 0, "size": [1, 0, 1]})", "\"size\" is [x, y, z], each above 0"},
        {R"({"heights": "missing.png", "levels": 0})", "missing.png"},
        {R"({"heights": "flat.png", "levels": 0, "splats": [{"tileSize": [1, 1]}]})", "names its texture"},
        {R"({"heights": "flat.png", "levels": 0, "splats": [{"texture": {"m_FileID": 0, "m_PathID": 1},
             "tileSize": [0, 1]}]})",
         "tile size is above 0"},
        {R"({"heights": "flat.png", "levels": 0, "alphamaps": [5]})",
         "\"alphamaps\" is a list of texture references"},
        {R"({"heights": "flat.png", "levels": 0, "baseMapResolution": 0})", "from 1 to 4096"},
        {R"({"heights": "flat.png", "levels": 0, "details": {"resolution": 12, "patchSamples": 8, "layers": []}})",
         "a multiple of \"patchSamples\""},
        {R"({"heights": "flat.png", "levels": 0, "details": {"patchSamples": 0, "layers": []}})",
         "\"patchSamples\" is a whole number from 1 to 128"},
        {R"({"heights": "flat.png", "levels": 0, "details": {}})", "a list of at most 255 \"layers\""},
        {R"({"heights": "flat.png", "levels": 0, "details": {"layers": [{"counts": "flat.png"}]}})",
         "either a \"texture\" or a \"prototype\""},
        {R"({"heights": "flat.png", "levels": 0, "details": {"layers": [{"counts": "flat.png",
             "texture": {"m_FileID": 0, "m_PathID": 1}, "renderMode": 3}]}})",
         "\"renderMode\" is 0 (billboard)"},
        {R"({"heights": "flat.png", "levels": 0, "details": {"layers": [{"counts": "flat.png",
             "texture": {"m_FileID": 0, "m_PathID": 1}, "maxCount": 256}]}})",
         "\"maxCount\" is a whole number from 0 to 255"},
        {R"({"heights": "flat.png", "levels": 0, "details": {"layers": [{"counts": "nothing.png",
             "texture": {"m_FileID": 0, "m_PathID": 1}}]}})",
         "nothing.png"},
        {R"({"heights": "flat.png", "levels": 0, "details": {"layers": [{"counts": "flat.png",
             "texture": {"m_FileID": 0, "m_PathID": 1}, "healthyColor": [2, 0, 0, 1]}]}})",
         "colours are [r, g, b, a]"},
        {R"({"heights": "flat.png", "levels": 0, "trees": {"prototypes": [{"bendFactor": 1}]}})",
         "names its \"prefab\""},
        {R"({"heights": "flat.png", "levels": 0, "trees": {"prototypes": [{"prefab": {"m_FileID": 0,
             "m_PathID": 1}}], "instances": [{"prototype": 1, "position": [0, 0, 0]}]}})",
         "an index into the tree prototypes"},
        {R"({"heights": "flat.png", "levels": 0, "trees": {"prototypes": [{"prefab": {"m_FileID": 0,
             "m_PathID": 1}}], "instances": [{"position": [0, 0, 1.5]}]}})",
         "fractions of the terrain size"},
        {R"({"heights": "flat.png", "levels": 0, "trees": {"prototypes": [{"prefab": {"m_FileID": 0,
             "m_PathID": 1}}], "instances": [{"position": [0.5]}]}})",
         "[x, y, z] or [x, z]"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(AnyContains(Build(c.source, folder / "bad"), c.error)) << c.source;
}
} // namespace
