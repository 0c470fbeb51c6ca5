// Keyword sets, the variant choice of a program and its cache, and property IDs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "Prismel/PrismelTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"

namespace
{
class ShaderProgramTests : public PrismelTest
{
  protected:
    static ShaderKeywordSet Keywords(const std::vector<std::string>& names)
    {
        ShaderKeywordSet set;
        // Create also registers a name it has not met, so building a set can use up a keyword
        // number.
        for (const std::string& name : names)
            set.Enable(ShaderKeyword::Create(name.c_str()));
        return set;
    }
    static Prismel::SubProgram* Variant() { return new Prismel::SubProgram(FakeGpuProgram(), true); }
    static GpuProgram* FakeGpuProgram()
    {
        // A variant counts as compiled when its pointer is not null, so the address of a static
        // int is enough, and all variants can share it.
        static int storage;
        return reinterpret_cast<GpuProgram*>(&storage);
    }
};

TEST_F(ShaderProgramTests, KeywordIndexPastTheLastBitLeavesSetsUnchanged)
{
    // The built-in keywords hold 0 to 18, so these 45 names fill the registry up to 63. The next
    // name gets 64, one past the last bit, and gets it again when repeated.
    for (int i = 19; i < 64; ++i)
        EXPECT_EQ(ShaderKeyword::Create(("K" + std::to_string(i)).c_str()), i);
    const int extra = ShaderKeyword::Create("ONE_TOO_MANY");
    EXPECT_EQ(extra, 64);
    EXPECT_EQ(ShaderKeyword::Create("ONE_TOO_MANY"), 64);

    LogCapture log;
    // Bits 0 and 63 are the ends of the range. If index 64 wrapped round to bit 0, the Disable
    // below would clear it and change the mask.
    ShaderKeywordSet set = ShaderKeywordSet::FromMask(0x8000000000000001ull);
    set.Enable(extra);
    set.Disable(extra);
    EXPECT_FALSE(set.IsEnabled(extra));
    set.Enable(-1);
    EXPECT_EQ(set.GetMask(), 0x8000000000000001ull);
    // Reported once per process: earlier tests may already have used it up.
    EXPECT_LE(log.GetLines().size(), 1u);
    set.Disable(63);
    set.Disable(0);
    EXPECT_EQ(set.GetMask(), 0u);
}

TEST_F(ShaderProgramTests, ClosestVariantFollowsTheScore)
{
    struct Case
    {
        std::vector<std::vector<std::string>> variants;
        std::vector<std::string> wanted;
        int expected;
    };
    // In the second row the empty variant beats POINT with SHADOWS_SCREEN, so one unwanted keyword
    // costs more than one match gains. In the third row equal scores go to the variant added
    // first.
    const Case cases[] = {
        {{{}, {"POINT"}}, {"POINT", "SHADOWS_OFF"}, 1},
        {{{"POINT", "SHADOWS_SCREEN"}, {}}, {"POINT"}, 1},
        {{{"POINT"}, {"POINT"}}, {"POINT"}, 0},
        {{{"SPOT"}}, {"POINT"}, 0}, // the only variant wins even with a negative score
        {{{"A"}, {"A", "B"}, {"B"}}, {"A", "B"}, 1},
    };
    for (const Case& c : cases)
    {
        Prismel::Program program(int(c.variants.size()), 1);
        std::vector<Prismel::SubProgram*> made;
        for (const auto& keywords : c.variants)
        {
            made.push_back(Variant());
            program.AddSubProgram(made.back(), Keywords(keywords));
        }
        EXPECT_EQ(program.GetMatchingSubProgram(Keywords(c.wanted)), made[size_t(c.expected)]);
        // The cached answer is the same.
        EXPECT_EQ(program.GetMatchingSubProgram(Keywords(c.wanted)), made[size_t(c.expected)]);
        EXPECT_TRUE(program.IsSupported());
    }
}

TEST_F(ShaderProgramTests, FailedAndMissingVariants)
{
    Prismel::Program empty(0, 2);
    EXPECT_FALSE(empty.IsSupported());
    EXPECT_EQ(empty.GetMatchingSubProgram(ShaderKeywordSet()), nullptr);
    empty.AddSubProgram(nullptr, ShaderKeywordSet());
    EXPECT_FALSE(empty.IsSupported());

    Prismel::Program failed(1, 1);
    // A null GPU program stands for a failed compile: the variant is not kept, so the count stays
    // 0.
    failed.AddSubProgram(new Prismel::SubProgram(nullptr, true), ShaderKeywordSet());
    EXPECT_FALSE(failed.IsSupported());
    EXPECT_EQ(failed.GetSubProgramCount(), 0u);
    EXPECT_EQ(failed.GetMatchingSubProgram(ShaderKeywordSet()), nullptr);

    Prismel::Program kindOnly(0, 1);
    // Setting a kind makes a program supported even with no variants, yet there is still none to
    // match.
    kindOnly.SetProgramKind(3);
    EXPECT_TRUE(kindOnly.IsSupported());
    EXPECT_EQ(kindOnly.GetMatchingSubProgram(ShaderKeywordSet()), nullptr);
}

TEST_F(ShaderProgramTests, CacheGrowsAndKeepsEveryAnswer)
{
    Prismel::Program program(2, 1);
    Prismel::SubProgram* plain = Variant();
    Prismel::SubProgram* shadowed = Variant();
    program.AddSubProgram(plain, ShaderKeywordSet());
    program.AddSubProgram(shadowed, Keywords({"SHADOWS_SCREEN"}));
    const int screen = ShaderKeyword::Create("SHADOWS_SCREEN");
    for (int round = 0; round < 2; ++round)
        for (uint64_t i = 0; i < 200; ++i)
        {
            // The values 0 to 199 fill bits 20 to 27, above the number of SHADOWS_SCREEN, so the
            // 200 sets are distinct and only odd ones ask for shadows. The second round repeats
            // the same keys after the cache has grown.
            ShaderKeywordSet wanted = ShaderKeywordSet::FromMask(i << 20);
            if (i & 1)
                wanted.Enable(screen);
            ASSERT_EQ(program.GetMatchingSubProgram(wanted), (i & 1) ? shadowed : plain) << i;
        }
    EXPECT_EQ(program.GetCacheCapacity(), 512u);
    // The all-ones set is the empty-bucket mark: it is answered without being cached.
    EXPECT_EQ(program.GetMatchingSubProgram(ShaderKeywordSet::FromMask(~0ull)), shadowed);
    program.ComputeChannelsAndShadowUse();
    EXPECT_TRUE(program.UsesShadowKeywords());
}

TEST_F(ShaderProgramTests, BuiltinPropertyNamesAreTagged)
{
    FastPropertyName time("_Time");
    int index = -1;
    ASSERT_TRUE(GetBuiltinVectorParamIndex("_Time", index));
    // The top two bits tell the kind of a built-in and the rest is its table index: 01 for
    // vectors, 10 for matrices, 11 for texture environments. Ordinary names have both bits clear.
    EXPECT_EQ(time.index, index | 0x40000000);
    EXPECT_STREQ(FastPropertyName::GetName(time.index), "_Time");
    FastPropertyName first("_First"), second("_Second");
    EXPECT_EQ(first.index & kPropertyTagMask, 0);
    EXPECT_EQ(second.index, first.index + 1);
    ASSERT_TRUE(GetBuiltinMatrixParamIndex(GetBuiltinMatrixParamName(0), index));
    // These IDs are negative as int32_t, so a negative ID need not mean a missing name.
    EXPECT_EQ(FastPropertyName(GetBuiltinMatrixParamName(0)).index, int32_t(0x80000000u));
    EXPECT_EQ(FastPropertyName(GetBuiltinTexEnvParamName(1)).index, int32_t(0xC0000001u));
}

TEST_F(ShaderProgramTests, NameHashesFindTheLastName)
{
    // The hash is the CRC-32 with its top four bits cleared: 0x352441C2 becomes 0x052441C2.
    // Hashing does not register the name, so the lookup below finds nothing.
    EXPECT_EQ(GetPropertyNameHash("abc"), 0x052441C2u);
    EXPECT_EQ(FindPropertyIDByNameHash(GetPropertyNameHash("abc")), -1);
    // "plumless" and "buckeroo" share a CRC-32; so do their 28-bit hashes.
    ASSERT_EQ(GetPropertyNameHash("plumless"), GetPropertyNameHash("buckeroo"));
    FastPropertyName a("plumless"), b("buckeroo");
    EXPECT_EQ(FindPropertyIDByNameHash(GetPropertyNameHash("buckeroo")), a.index);
    EXPECT_EQ(FindPropertyIDByNameHash(0x0FFFFFFF), -1);
}
} // namespace
