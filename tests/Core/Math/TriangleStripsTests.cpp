/*
 * Checks the conversion between triangle strips and triangle lists in both directions. One table
 * of strips runs through the counting, unrolling and appending functions for 16-bit and 32-bit
 * indices, so they must all agree. For the opposite direction a fake stripifier is installed
 * through a factory. It is created and destroyed inside the call under test, so its static fields
 * carry the prepared answer in and the recorded input out. The fixture installs it before each
 * test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Math/TriangleStripifierInterface.h"
#include "Runtime/Core/Math/TriangleStrips.h"

namespace
{
typedef std::vector<uint32_t> Indices;

struct UnrollCase
{
    Indices strip;
    Indices triangles;
};

// At odd positions the first two indices are swapped to keep the winding: position 1 of the first
// strip reads 1, 2, 3 and comes out as 2, 1, 3. Windows with a repeated index are dropped and not
// counted, yet they still advance the position, which is what decides the swap for the second
// piece.
const UnrollCase kUnrollCases[] = {
    {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
    // Two pieces joined by four degenerate candidates; the second starts at the odd position 5.
    {{0, 1, 2, 2, 4, 4, 5, 6}, {0, 1, 2, 5, 4, 6}},
    {{0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
    {{7, 7, 7}, {}},
    {{0, 1}, {}},
    {{}, {}},
};

Indices Unroll16(const Indices& strip)
{
    const std::vector<uint16_t> narrow(strip.begin(), strip.end());
    // The unrolling writes through a bare pointer and cannot grow the buffer, so the triangles are
    // counted first. Strips without a triangle give an empty buffer, into which nothing may be
    // written.
    std::vector<uint16_t> out(3 * CountTrianglesInStrip(narrow.data(), narrow.size()));
    DestripifyIndices(narrow.data(), narrow.size(), out.data());
    return {out.begin(), out.end()};
}
} // namespace

TEST(TriangleStrips, EveryUnrollingFormAgrees)
{
    for (const UnrollCase& c : kUnrollCases)
    {
        const std::vector<uint16_t> narrow(c.strip.begin(), c.strip.end());
        EXPECT_EQ(CountTrianglesInStrip(narrow.data(), narrow.size()), int(c.triangles.size() / 3));
        EXPECT_EQ(CountTrianglesInStrip32(c.strip.data(), c.strip.size()), int(c.triangles.size() / 3));
        EXPECT_EQ(Unroll16(c.strip), c.triangles);

        Indices wide(c.triangles.size());
        DestripifyIndices16To32(narrow.data(), narrow.size(), wide.data());
        EXPECT_EQ(wide, c.triangles);
        DestripifyIndices32(c.strip.data(), c.strip.size(), wide.data());
        EXPECT_EQ(wide, c.triangles);

        // The append forms keep what the vector held.
        for (int form = 0; form < 2; ++form)
        {
            dynamic_array<uint32_t> appended(kMemTempAlloc);
            appended.push_back(99);
            if (form == 0)
                AppendStripAsTriangles16(narrow.data(), narrow.size(), appended);
            else
                AppendStripAsTriangles32(c.strip.data(), c.strip.size(), appended);
            Indices expected{99};
            expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
            EXPECT_EQ(Indices(appended.begin(), appended.end()), expected);
        }
    }
}

namespace
{
// A stand-in stripifier that records its input and answers with prepared strips.
struct FakeStripifier : ITriangleStripifier
{
    // Static because the factory function takes no arguments and the test never sees the instance.
    // The values persist between tests unless they are set again.
    static inline bool s_BuildResult = true;
    static inline std::vector<Indices> s_Strips;
    static inline uint32_t s_LastTriangleCount = 0;
    static inline int s_Live = 0;

    Indices lengths, indices;
    FakeStripifier() { ++s_Live; }
    ~FakeStripifier() override { --s_Live; }

    // The strips are stored even when the result is false, so the caller has to go by the return
    // value and not by what GetStrips would offer.
    bool Build(uint32_t triangleCount, const uint32_t*) override
    {
        s_LastTriangleCount = triangleCount;
        for (const Indices& strip : s_Strips)
        {
            lengths.push_back(uint32_t(strip.size()));
            indices.insert(indices.end(), strip.begin(), strip.end());
        }
        return s_BuildResult;
    }
    // The pointers lead into this object's own vectors, so the caller must copy the data before
    // releasing the stripifier.
    bool GetStrips(int& count, const uint32_t*& stripLengths, const uint32_t*& stripIndices) override
    {
        count = int(lengths.size());
        stripLengths = lengths.data();
        stripIndices = indices.data();
        return true;
    }
    static ITriangleStripifier* Create() { return new FakeStripifier(); }
};

struct StripifyFixture : ::testing::Test
{
    dynamic_array<uint32_t> strip{kMemTempAlloc};
    // The trailing 9 does not complete a triangle and must be ignored.
    const Indices triangles{0, 1, 2, 2, 1, 3, 9};

    void SetUp() override
    {
        FakeStripifier::s_BuildResult = true;
        // The reverse of what the input would suggest, so the output can only have come from the
        // stripifier.
        FakeStripifier::s_Strips = {{3, 2, 1, 0}};
        SetTriangleStripifierFactory(FakeStripifier::Create);
        // Old content that both success and failure must clear away.
        strip.push_back(42);
    }
    void TearDown() override
    {
        SetTriangleStripifierFactory(nullptr);
        EXPECT_EQ(FakeStripifier::s_Live, 0); // the working data is always released
    }
};
} // namespace

TEST_F(StripifyFixture, OneStripIsCopiedExactly)
{
    // Reserves far more than needed, so the capacity of 4 checked below shows that the storage is
    // refitted to the strip.
    strip.reserve(64);
    ASSERT_TRUE(StripifyTriangles(triangles.data(), triangles.size(), strip));
    EXPECT_EQ(Indices(strip.begin(), strip.end()), (Indices{3, 2, 1, 0}));
    EXPECT_EQ(strip.capacity(), 4u);
    EXPECT_EQ(FakeStripifier::s_LastTriangleCount, 2u); // 7 indices are 2 whole triangles
}

TEST_F(StripifyFixture, FailuresLeaveTheOutputEmpty)
{
    // Two separate strips cannot be returned as one, so this counts as failure even though the
    // build succeeded.
    FakeStripifier::s_Strips = {{0, 1, 2}, {3, 4, 5}};
    EXPECT_FALSE(StripifyTriangles(triangles.data(), triangles.size(), strip));
    EXPECT_TRUE(strip.empty());

    FakeStripifier::s_Strips = {{0, 1, 2}};
    FakeStripifier::s_BuildResult = false;
    // The output is filled again so that finding it empty says something about this call and not
    // the one before.
    strip.push_back(1);
    EXPECT_FALSE(StripifyTriangles(triangles.data(), triangles.size(), strip));
    EXPECT_TRUE(strip.empty());

    FakeStripifier::s_BuildResult = true;
    // A marker that stays at 77 only if the stripifier is not run at all for an empty index list.
    FakeStripifier::s_LastTriangleCount = 77;
    EXPECT_FALSE(StripifyTriangles(triangles.data(), 0, strip));
    EXPECT_EQ(FakeStripifier::s_LastTriangleCount, 77u);

    SetTriangleStripifierFactory(nullptr);
    EXPECT_FALSE(StripifyTriangles(triangles.data(), triangles.size(), strip));
}
