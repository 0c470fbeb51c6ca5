// The text generation cache: sharing and keys, expiry by frame, the anchor offsets and cursor
// queries, and the flush when a dynamic font rebuilds its texture.
#include <cmath>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Text/TextTestSupport.h"

namespace
{
// Set during static initialization, before a test runs; SetUp asserts it ahead of the cast to
// TimeManager.
const bool g_RealTime = UseRealClassForTests(ClassID_TimeManager, &RegisterClass_TimeManager);

struct TextMeshGeneratorTests : TextFixture
{
    void SetUp() override
    {
        ASSERT_TRUE(g_RealTime);
        TextFixture::SetUp();
        time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
        GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
        font = BoxFont();
    }
    // The slot is cleared after the base teardown, so the time manager stays reachable while that
    // runs and the pointer is not left behind for the next test.
    void TearDown() override
    {
        TextFixture::TearDown();
        GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
    }
    // The defaults make one plain request, so a test names just the key it varies. The generator
    // belongs to the cache: tests do not delete it, and must not use it after a collection or
    // flush has dropped it.
    TextMeshGenerator* Get(const char* text, int anchor = 0, int alignment = 0, ColorRGBA color = {255, 255, 255, 255},
                           bool pixelCorrect = false, int size = 0)
    {
        return TextMeshGenerator::Get(UTF16String(text), font, anchor, alignment, 0, 4, 1, false, pixelCorrect, color,
                                      size, 0);
    }
    void NextFrame() { time->Update(); }
    TimeManager* time = nullptr;
    Font* font = nullptr;
};

// Generators are compared by address, which works because nothing is collected between the
// requests.
TEST_F(TextMeshGeneratorTests, EqualRequestsShareAGeneratorAndAnyKeyChangeMakesAnother)
{
    TextMeshGenerator* first = Get("shared");
    EXPECT_EQ(Get("shared"), first);
    EXPECT_NE(Get("shared", 0, 0, ColorRGBA(255, 255, 254, 255)), first);
    EXPECT_NE(Get("shareD"), first);
    EXPECT_NE(Get("shared", 1, 0), first);
    EXPECT_NE(Get("shared", 0, 0, {255, 255, 255, 255}, true), first);
    // Anchor 9 takes a generator of any anchor and alignment.
    EXPECT_EQ(Get("shared", 9, 2), first);
    // The five are the first request plus the changed colour, text, anchor and pixel-correct flag.
    // The repeated request and the one with anchor 9 found an existing generator and added none.
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 5u);
    // Six letters plus the end of the text make seven quads of four vertices.
    EXPECT_EQ(first->GetMesh()->GetVertexCount(), 4u * 7u);
}

TEST_F(TextMeshGeneratorTests, TheMeshTakesTheDevicesVertexColourByteOrder)
{
    // A reference into the global capabilities, so the assignments below change what mesh creation
    // sees; the saved value is put back for later tests. The two texts differ so that the second
    // request cannot return the mesh built for the first.
    bool& bgra = GetGraphicsCaps().vertexColorsBGRA;
    const bool saved = bgra;
    bgra = true;
    Mesh* swapped = Get("bgra")->GetMesh();
    bgra = false;
    Mesh* plain = Get("rgba")->GetMesh();
    bgra = saved;
    EXPECT_TRUE(swapped->GetVertexColorsBGRA());
    EXPECT_FALSE(plain->GetVertexColorsBGRA());
    EXPECT_EQ(plain->GetHideFlags(), 13u);
}

TEST_F(TextMeshGeneratorTests, AStaticFontDropsSizeOverridesWithOneWarning)
{
    // The override of 30 is dropped to 0, so the plain request below has the same key and finds
    // this generator. That second request carries no override and adds no warning.
    TextMeshGenerator* sized = Get("x", 0, 0, {255, 255, 255, 255}, false, 30);
    EXPECT_EQ(sized->GetFontSize(), 0);
    EXPECT_EQ(Get("x"), sized);
    int warnings = 0;
    for (const std::string& line : log.GetLines())
        warnings += line.find("Font size and style overrides are only supported for dynamic fonts.") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(TextMeshGeneratorTests, GeneratorsExpireAfterSixFramesUnused)
{
    // Frames are advanced first so that a recorded frame of 0 is already old: at the collection in
    // frame 11 the age is 11, although the text was made one frame before.
    for (int k = 0; k < 10; ++k)
        NextFrame();
    Get("made in frame 10");
    NextFrame();
    TextMeshGenerator::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u); // never hit: its frame stayed 0

    while (time->GetFrameCount() < 19)
        NextFrame();
    Get("hit in frame 20");
    NextFrame();
    // This second request is the hit that records frame 20; without it the recorded frame would
    // stay 0 and the first collection would drop the text. At frame 25 the age is 5 and it stays,
    // at 26 the age is 6 and it goes.
    Get("hit in frame 20");
    for (int frame = 21; frame <= 25; ++frame)
    {
        NextFrame();
        TextMeshGenerator::GarbageCollect();
        EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 1u) << frame;
    }
    NextFrame();
    TextMeshGenerator::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);
}

TEST_F(TextMeshGeneratorTests, AlignmentFromTheAnchorsColumn)
{
    // Alignment 3 takes the anchor's column, the remainder of the anchor divided by 3: anchor 5
    // gives 2, anchor 7 gives 1.
    const int anchors[] = {0, 4, 5, 7};
    const int expected[] = {0, 1, 2, 1};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Get("abc", anchors[k], 3)->GetAlignment(), expected[k]) << anchors[k];
}

TEST_F(TextMeshGeneratorTests, RawOffsetsByAnchor)
{
    // The column adds 0, 50 or 100 to x, with no allowance for the text's width. The row adds 0,
    // half or all of the height left over by the text, 50 - 12 = 38, so y is 20, 39 or 58.
    const Rectf rect(10, 20, 100, 50);
    struct Case
    {
        int anchor;
        bool pixelCorrect;
        Vector2f offset;
    } cases[] = {
        {0, false, {10, 20}}, {1, false, {60, 20}},  {2, false, {110, 20}}, {3, false, {10, 39}},
        {4, true, {60, 39}},  {5, false, {110, 39}}, {6, false, {10, 58}},  {7, false, {60, 58}},
        {8, false, {110, 58}},
    };
    for (const Case& c : cases)
    {
        // One line of the box font: 12 high.
        const Vector2f offset = Get("a", c.anchor, 0, {255, 255, 255, 255}, c.pixelCorrect)->GetRawTextOffset(rect);
        EXPECT_FLOAT_EQ(offset.x, c.offset.x) << c.anchor;
        EXPECT_FLOAT_EQ(offset.y, c.offset.y) << c.anchor;
    }
}

TEST_F(TextMeshGeneratorTests, CursorPositionsAndTheIndexAtAPoint)
{
    TextMeshGenerator* generator = Get("ab\ncd");
    const Rectf rect(100, 200, 0, 0);
    const Vector2f third = generator->GetCursorPosition(rect, 4);
    EXPECT_FLOAT_EQ(third.x, 110);
    EXPECT_FLOAT_EQ(third.y, 212);
    // Indices outside the text are clamped: -3 becomes the first position and 99 the one after the
    // last character.
    EXPECT_FLOAT_EQ(generator->GetCursorPosition(rect, -3).x, 100);
    EXPECT_FLOAT_EQ(generator->GetCursorPosition(rect, 99).x, 120); // the end of the text
    // The nearer edge of a character wins. The first letter spans 100 to 110, so x 101 gives 0 and
    // 106 gives 1. The second line starts at y 212, and a point right of its end gives the end of
    // the text.
    struct Case
    {
        Vector2f point;
        int index;
    } cases[] = {
        {{101, 205}, 0}, {{106, 205}, 1}, {{114, 205}, 1}, {{116, 205}, 2},
        {{101, 215}, 3}, {{109, 215}, 4}, {{130, 215}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generator->GetCursorIndexAtPosition(rect, c.point), c.index)
            << c.point.x << ", " << c.point.y;
}

// The layout's indices go to storage on the stack while 6 a character fit in 1984 bytes (165
// characters) and to temporary memory past that; every character keeps its quad either way, and
// the cursor positions the generator keeps are under the text label.
TEST_F(TextMeshGeneratorTests, ShortAndLongTextsKeepEveryQuadAndCursor)
{
    // With two-byte indices 165 characters need 1980 bytes and 166 need 1992, so these two lengths
    // lie on either side of the limit.
    for (size_t length : {size_t(1), size_t(165), size_t(166), size_t(700)})
    {
        const std::string text(length, 'a');
        TextMeshGenerator* generator = Get(text.c_str());
        ASSERT_NE(generator->GetMesh(), nullptr) << length;
        // The end of the text has a cursor position but no indices, hence length here and length +
        // 1 below.
        EXPECT_EQ(generator->GetMesh()->GetIndexCount(), 6 * length) << length;
        EXPECT_EQ(generator->GetCursorPositions().size(), length + 1) << length;
        EXPECT_EQ(generator->GetCursorPositions().label(), kMemUTF16String) << length;
        EXPECT_FLOAT_EQ(generator->GetCursorPositions()[length].x, 10.0f * float(length)) << length;
    }
}

// The tab size is made an integer toward zero, however large; below 1 it is 1.
TEST_F(TextMeshGeneratorTests, TheTabSizeIsConvertedTowardZero)
{
    // Stops are multiples of the converted size, and the tab moves to the first one beyond 10: 7.9
    // becomes 7 and gives 14. Both 0.5 and NaN end up as 1 and give 11.
    struct Case
    {
        float tabSize, stop;
    } cases[] = {{7.9f, 14}, {100000.7f, 100000}, {0.5f, 11}, {NAN, 11}};
    for (const Case& c : cases)
    {
        // "a" ends at 10 in the box font: the tab goes to the next stop after it.
        TextMeshGenerator* generator = TextMeshGenerator::Get(UTF16String("a\tb"), font, 0, 0, 0, c.tabSize, 1, false,
                                                              false, {255, 255, 255, 255}, 0, 0);
        EXPECT_FLOAT_EQ(generator->GetCursorPosition(Rectf(0, 0, 0, 0), 2).x, c.stop) << c.tabSize;
    }
}

TEST_F(TextMeshGeneratorTests, ADynamicFontRebuildFlushesTheCache)
{
    Font* dynamic = DynamicFont();
    TextMeshGenerator::Get(UTF16String("abc"), dynamic, 0, 0, 0, 4, 1, false, false, {255, 255, 255, 255}, 0, 0);
    ASSERT_EQ(TextMeshGenerator::GetCacheSize(), 1u);
    UTF16String many("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Caching 26 letters at size 60 makes the font rebuild its texture, which moves glyphs and
    // would leave the texture coordinates of the cached mesh stale. No collection runs here, so
    // the empty cache comes from the flush alone.
    ASSERT_TRUE(dynamic->CacheFontForText(many.Data(), many.Length(), 60, 0));
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);
}

TEST_F(TextMeshGeneratorTests, TheEnginesCleanUpDropsEveryCachedText)
{
    Get("one");
    Get("two");
    ASSERT_EQ(TextMeshGenerator::GetCacheSize(), 2u);
    // Asserted first because calling through a null function pointer would crash the test run.
    ASSERT_NE(GetPlayerModuleHooks().freeGeneratedTexts, nullptr);
    GetPlayerModuleHooks().freeGeneratedTexts();
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);
}
} // namespace
