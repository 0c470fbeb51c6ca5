// Sprite outlines: known masks (full, L, ring with and without holes, one-pixel lines, single
// pixels, empty) traced into hand-computed paths, the sprite's pixel rectangle, units and offset,
// unreadable and missing textures, the path list's set and resize, and random masks whose paths
// must all be closed, inside the rectangle and free of repeated points.
#include <cstdlib>
#include <random>
#include <string>

#include "Runtime/Shaders/Textures/Sprite.h"
#include "Runtime/Shaders/Textures/SpriteOutline.h"
#include "Shaders/Textures/TextureTestSupport.h"

namespace
{
typedef std::vector<Vector2f> Path;

// Rows are given top row first, '#' opaque; the pixels are stored bottom-up.
std::vector<uint8_t> Mask(const std::vector<std::string>& rows, uint8_t opaque = 255)
{
    const int height = int(rows.size()), width = int(rows[0].size());
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[size_t(height - 1 - y)][size_t(x)] == '#')
                rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = opaque;
    return rgba;
}

std::vector<std::string> Rect(int width, int height, int x0, int y0, int x1, int y1, int hx0 = 0, int hy0 = 0,
                              int hx1 = 0, int hy1 = 0)
{
    // Opaque in [x0, x1) x [y0, y1) except the hole [hx0, hx1) x [hy0, hy1); y counts from the bottom.
    std::vector<std::string> rows(size_t(height), std::string(size_t(width), '.'));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            const bool hole = x >= hx0 && x < hx1 && y >= hy0 && y < hy1;
            if (inside && !hole)
                rows[size_t(height - 1 - y)][size_t(x)] = '#';
        }
    return rows;
}

// Same points in the same cyclic order, starting anywhere.
bool SameCycle(const Path& actual, const Path& expected)
{
    if (actual.size() != expected.size())
        return false;
    const size_t n = actual.size();
    for (size_t start = 0; start < n; ++start)
    {
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
            same = actual[(start + i) % n] == expected[i];
        if (same)
            return true;
    }
    return n == 0;
}

std::string Show(const Path& path)
{
    std::string text;
    for (const Vector2f& p : path)
        text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return text;
}

std::vector<Path> Trace(const std::vector<std::string>& rows, float detail = 1.0f, bool holes = true,
                        int alphaTolerance = 0, uint8_t opaque = 255)
{
    const std::vector<uint8_t> rgba = Mask(rows, opaque);
    std::vector<Path> outlines;
    BuildSpriteOutlines(rgba.data(), int(rows[0].size()), int(rows.size()), 1 - detail, alphaTolerance, holes,
                        1, 1.0f, outlines);
    for (Path& outline : outlines)
        RemoveCollinearPoints(outline);
    return outlines;
}

TEST(SpriteOutlineMaskTest, KnownMasksTraceIntoHandComputedPaths)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        bool holes;
        std::vector<Path> expected;
    };
    const Case cases[] = {
        // The mask already covers the region: the corners' square, pushed out and clipped back.
        {"full", Rect(4, 4, 0, 0, 4, 4), true, {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}},
        // Grown by a pixel the notch corner lies at (4, 4) and is cut diagonally by the trace;
        // the cheaper of the two cut corners goes, the other rounds to the notch corner.
        {"L", Rect(8, 8, 0, 0, 8, 8, 3, 3, 8, 8), true, {{{0, 0}, {8, 0}, {8, 5}, {5, 5}, {5, 8}, {0, 8}}}},
        // The 8x8 hole shrinks by the growth, the corner grid and the push into it.
        {"ring",
         Rect(14, 14, 0, 0, 14, 14, 3, 3, 11, 11),
         true,
         {{{0, 0}, {14, 0}, {14, 14}, {0, 14}}, {{6, 6}, {6, 8}, {8, 8}, {8, 6}}}},
        {"ring without holes",
         Rect(14, 14, 0, 0, 14, 14, 3, 3, 11, 11),
         false,
         {{{0, 0}, {14, 0}, {14, 14}, {0, 14}}}},
        // A one-pixel line along the whole region, and one in the middle of a wider one, which
        // grows a pixel to each side and is pushed out by one more.
        {"row", Rect(8, 1, 0, 0, 8, 1), true, {{{0, 0}, {8, 0}, {8, 1}, {0, 1}}}},
        {"column", Rect(8, 5, 3, 0, 4, 5), true, {{{1, 0}, {6, 0}, {6, 5}, {1, 5}}}},
        {"empty", Rect(6, 6, 0, 0, 0, 0), true, {}},
        // One pixel traces an area of 1, below the smallest kept.
        {"single pixel region", Rect(1, 1, 0, 0, 1, 1), true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Path> paths = Trace(c.rows, 1.0f, c.holes);
        ASSERT_EQ(paths.size(), c.expected.size());
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_TRUE(SameCycle(paths[i], c.expected[i])) << Show(paths[i]);
    }
}

TEST(SpriteOutlineMaskTest, PixelsGrowAndAlphaAtTheToleranceIsTransparent)
{
    // A single pixel in a larger region grows into a plus of five pixels: one outline.
    EXPECT_EQ(Trace(Rect(5, 5, 2, 2, 3, 3)).size(), 1u);
    // Alpha equal to the tolerance is transparent; one above it is opaque.
    EXPECT_TRUE(Trace(Rect(4, 4, 0, 0, 4, 4), 1.0f, true, 200, 200).empty());
    EXPECT_EQ(Trace(Rect(4, 4, 0, 0, 4, 4), 1.0f, true, 200, 201).size(), 1u);
    // The largest growth does not fill an empty region.
    std::vector<Path> outlines;
    const std::vector<uint8_t> empty(4 * 4 * 4, 0);
    BuildSpriteOutlines(empty.data(), 4, 4, 0.0f, 0, true, 32, 1.0f, outlines);
    EXPECT_TRUE(outlines.empty());
    // A separate blob gives a second outer outline.
    EXPECT_EQ(Trace({"##....##", "##....##"}).size(), 2u);
}

TEST(SpriteOutlineMaskTest, LowerDetailThinsAnOutlineButKeepsAtLeastFourPoints)
{
    // A disc: many corners to remove.
    std::vector<std::string> rows(24, std::string(24, '.'));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 11.5f) * (x - 11.5f) + (y - 11.5f) * (y - 11.5f) < 100)
                rows[size_t(y)][size_t(x)] = '#';
    const std::vector<Path> fine = Trace(rows, 1.0f);
    const std::vector<Path> coarse = Trace(rows, 0.0f);
    const std::vector<Path> automatic = Trace(rows, 2.0f); // tolerance -1: chosen from the area
    ASSERT_EQ(fine.size(), 1u);
    ASSERT_EQ(coarse.size(), 1u);
    ASSERT_EQ(automatic.size(), 1u);
    EXPECT_GT(fine[0].size(), coarse[0].size());
    EXPECT_GE(coarse[0].size(), 4u);
    EXPECT_LE(coarse[0].size(), 5u);
}

// Overlapping discs and boxes thinned at detail 0.25. After a convex vertex goes only the point
// that followed it gets a new cost (its predecessor keeps the one it had), which decides the
// order of the later removals and so the outline.
TEST(SpriteOutlineMaskTest, AConvexRemovalRecomputesOnlyTheFollowingPoint)
{
    struct Blob
    {
        int cx, cy, r;
        bool box; // |dx| <= r and |dy| <= r / 2; else a disc of radius r
    };
    struct Case
    {
        int width, height;
        std::vector<Blob> blobs;
        Path expected;
    };
    const Case cases[] = {
        {48, 24, {{17, 7, 8, false}, {8, 22, 12, false}}, {{27, 0}, {26, 24}, {0, 24}, {0, 10}, {9, 0}}},
        {28,
         34,
         {{20, 22, 4, true}, {5, 18, 9, false}, {19, 29, 12, false}},
         {{0, 7}, {14, 7}, {28, 17}, {28, 34}, {5, 34}, {0, 30}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint8_t> rgba(size_t(c.width) * size_t(c.height) * 4, 0);
        for (const Blob& b : c.blobs)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                {
                    const int dx = x - b.cx, dy = y - b.cy;
                    const bool inside = b.box ? std::abs(dx) <= b.r && std::abs(dy) <= b.r / 2
                                              : dx * dx + dy * dy <= b.r * b.r;
                    if (inside)
                        rgba[(size_t(y) * size_t(c.width) + size_t(x)) * 4 + 3] = 255;
                }
        std::vector<Path> outlines;
        BuildSpriteOutlines(rgba.data(), c.width, c.height, 0.75f, 200, true, 1, 1.0f, outlines);
        ASSERT_EQ(outlines.size(), 1u);
        EXPECT_EQ(outlines[0], c.expected) << Show(outlines[0]);
    }
}

class SpriteOutlineTest : public TextureDeviceTest
{
  protected:
    Sprite* MakeSprite(const std::vector<std::string>& rows, Rectf rect, float pixelsToUnits)
    {
        Texture2D* texture = Make<Texture2D>();
        const int width = int(rows[0].size()), height = int(rows.size());
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        const std::vector<uint8_t> rgba = Mask(rows);
        std::copy(rgba.begin(), rgba.end(), texture->GetRawImageData());
        Sprite* sprite = Make<Sprite>();
        sprite->GetRenderData().texture = texture;
        sprite->SetRect(rect);
        sprite->SetPixelsToUnits(pixelsToUnits);
        return sprite;
    }
};

TEST_F(SpriteOutlineTest, PathsAreInWorldUnitsAroundThePivot)
{
    // A 4x4 opaque block at (2, 2) of an 8x8 texture, cut out by the sprite's rectangle.
    Sprite* sprite = MakeSprite(Rect(8, 8, 2, 2, 6, 6), Rectf(2, 2, 4, 4), 100.0f);
    PathList paths;
    Sprite::GenerateOutline(*sprite, 1.0f, 0, true, paths, -1);
    ASSERT_EQ(paths.GetPathCount(), 1);
    EXPECT_TRUE(
        SameCycle(paths.GetPath(0), {{-0.02f, -0.02f}, {0.02f, -0.02f}, {0.02f, 0.02f}, {-0.02f, 0.02f}}))
        << Show(paths.GetPath(0));

    // The collider's call: the list emptied first, and the offset added.
    paths.SetColliderDefault();
    paths.Resize(3);
    sprite->SetOffset(Vector2f(100, 0)); // the pivot one unit to the right
    Sprite::GenerateOutlineOffset(paths, *sprite, Vector2f(0.5f, 0.25f), 0.25f, 200, true);
    ASSERT_EQ(paths.GetPathCount(), 1);
    for (const Vector2f& point : paths.GetPath(0))
    {
        EXPECT_TRUE(std::fabs(point.x - (0.5f - 1.0f)) <= 0.021f) << point.x;
        EXPECT_TRUE(std::fabs(point.y - 0.25f) <= 0.021f) << point.y;
    }
}

TEST_F(SpriteOutlineTest, MissingOrUnreadablePixelsLeaveThePathsAlone)
{
    PathList paths;
    paths.SetColliderDefault();
    Sprite* noTexture = Make<Sprite>();
    m_Log.Clear();
    Sprite::GenerateOutline(*noTexture, 1.0f, 0, true, paths, 0);
    EXPECT_EQ(paths.GetPathCount(), 1);
    EXPECT_TRUE(m_Log.GetLines().empty());

    Sprite* sprite = MakeSprite(Rect(4, 4, 0, 0, 4, 4), Rectf(0, 0, 4, 4), 1.0f);
    Texture2D* texture = sprite->GetRenderData().texture;
    texture->Apply(false, true); // no longer readable: the pixels go
    Sprite::GenerateOutline(*sprite, 1.0f, 0, true, paths, 0);
    EXPECT_TRUE(
        m_Log.Saw("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                  "make the texture readable?"));
    ASSERT_EQ(paths.GetPathCount(), 1);
    EXPECT_EQ(paths.GetPath(0).size(), 4u);

    // A fully transparent sprite empties the list.
    Sprite* clear = MakeSprite(Rect(4, 4, 0, 0, 0, 0), Rectf(0, 0, 4, 4), 1.0f);
    Sprite::GenerateOutline(*clear, 1.0f, 0, true, paths, 0);
    EXPECT_EQ(paths.GetPathCount(), 0);
    // A rectangle beyond the texture is limited to it.
    Sprite* beyond = MakeSprite(Rect(4, 4, 0, 0, 4, 4), Rectf(-3, -3, 20, 20), 1.0f);
    Sprite::GenerateOutline(*beyond, 1.0f, 0, true, paths, 0);
    EXPECT_EQ(paths.GetPathCount(), 1);
}

TEST(PathListTest, SetPathAndResize)
{
    PathList paths;
    LogCapture log;
    const Path triangle{{0, 0}, {1, 0}, {0, 1}};
    paths.SetPath(0, triangle); // index 0 on an empty list makes it one path long
    ASSERT_EQ(paths.GetPathCount(), 1);
    EXPECT_EQ(paths.GetPath(0), triangle);
    paths.Resize(2);
    EXPECT_TRUE(paths.GetPath(1).empty());
    for (int index : {2, -1})
    {
        log.Clear();
        paths.SetPath(index, triangle);
        EXPECT_TRUE(log.Saw("Failed setting path. Index is out of bounds.")) << index;
    }
    EXPECT_EQ(paths.GetPathCount(), 2);
    paths.SetPath(1, triangle);
    EXPECT_EQ(paths.GetPath(1), triangle);
    paths.Resize(1);
    EXPECT_EQ(paths.GetPathCount(), 1);
    paths.SetColliderDefault();
    EXPECT_EQ(paths.GetPath(0), (Path{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}));
}

TEST(SpriteOutlineMaskTest, RandomMasksGiveClosedPathsInsideTheRectangle)
{
    std::mt19937 random(20261216);
    int traced = 0;
    for (int round = 0; round < 300; ++round)
    {
        const int width = 1 + int(random() % 14), height = 1 + int(random() % 14);
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        const unsigned density = random() % 100;
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i + 3] = random() % 100 < density ? uint8_t(random() % 256) : 0;
        const float tolerance = round % 3 == 0 ? -1.0f : float(random() % 101) / 100.0f;
        const bool holes = random() % 2;
        const int extrude = 1 + int(random() % 3);
        std::vector<Path> outlines;
        BuildSpriteOutlines(rgba.data(), width, height, tolerance, int(random() % 256), holes, extrude, 1.0f,
                            outlines);
        for (Path& path : outlines)
        {
            RemoveCollinearPoints(path);
            if (path.size() < 3)
                continue; // dropped by the sprite's outline generation
            ++traced;
            SCOPED_TRACE("round " + std::to_string(round) + ": " + Show(path));
            for (size_t i = 0; i < path.size(); ++i)
            {
                const Vector2f& point = path[i];
                EXPECT_TRUE(point.x >= 0 && point.x <= width && point.y >= 0 && point.y <= height);
                EXPECT_NE(point, path[(i + 1) % path.size()]); // the last point is not the first again
            }
        }
    }
    EXPECT_GT(traced, 100); // the masks are not all empty
}
} // namespace
