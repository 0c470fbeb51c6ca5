/*
 * Checks the built-in table that maps a system font file's base name to its faces, and the lookup
 * that falls back to reading the file when the table has no entry. Five version flags choose which
 * rows go into a table, so most tests fill one table per system version and compare counts, names
 * and flags. The lookup tests use an empty table to force reading from disk, or a filled one with
 * a path that need not exist. The font folder is a global setting, which the fixture restores.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Runtime/iOS/SystemFontFaceTable.h"
#include "tests/LogCapture.h"

namespace
{
// The band flags of a system version.
struct Band
{
    const char* version;
    // The flags are cumulative, each meaning "this version or later": 5.1 sets at42 and at50 and
    // leaves the rest false.
    bool at42, at50, at60, at70, at80;
};
const Band k41{"4.1", false, false, false, false, false};
const Band k51{"5.1", true, true, false, false, false};
const Band k71{"7.1", true, true, true, true, false};
const Band k81{"8.1", true, true, true, true, true};

// Passes the flags explicitly, so rows of any system version can be tested whatever system the
// test runs on.
SystemFontFaceTable Filled(const Band& band)
{
    SystemFontFaceTable table;
    FillSystemFontFaceTableFor(table, band.at42, band.at50, band.at60, band.at70, band.at80);
    return table;
}

// Keeps a copy of the global font folder, because a test here points it at a folder that does not
// exist.
class SystemFontFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override { m_Saved = GetSystemFontFolder(); }
    void TearDown() override { SetSystemFontFolder(m_Saved); }
    std::string m_Saved;
};
} // namespace

TEST(SystemFontFaceTable, TheBandChoosesTheRows)
{
    const SystemFontFaceTable eight = Filled(k81);
    const auto& lights = eight.at("_H_HelveticaNeueLights");
    ASSERT_EQ(lights.size(), 9u);
    // The faces are keyed by index in a sorted map, so the last key of nine gapless faces is 8.
    EXPECT_EQ(lights.rbegin()->first, 8);
    EXPECT_STREQ(lights.at(2).familyName, ".Helvetica Neue Interface");
    EXPECT_STREQ(lights.at(2).styleName, "Light");
    EXPECT_EQ(lights.at(2).styleFlags, 0);
    EXPECT_EQ(lights.at(2).faceFlags, 0x859);
    EXPECT_EQ(eight.at("_H_HelveticaNeue").size(), 13u);
    // The same file can carry other flags in another band: this face has style flags 0 here and 2
    // in the 7.1 table below.
    EXPECT_EQ(eight.at("Keycaps").at(0).styleFlags, 0);

    const SystemFontFaceTable seven = Filled(k71);
    EXPECT_EQ(seven.at("_H_HelveticaNeue").size(), 12u);
    EXPECT_EQ(seven.at("_H_HelveticaNeueLights").size(), 8u);
    const auto& keycaps = seven.at("Keycaps");
    const char* styles[] = {"Keys", "Popups", "Light", "Thin"};
    for (int32_t face = 0; face < 4; ++face)
    {
        EXPECT_STREQ(keycaps.at(face).familyName, ".Keycaps");
        EXPECT_STREQ(keycaps.at(face).styleName, styles[face]);
        // Style flag 2 is bold, and even "Light" and "Thin" carry it. The flags are table data and
        // cannot be worked out from the style name.
        EXPECT_EQ(keycaps.at(face).styleFlags, 2);
    }

    const SystemFontFaceTable five = Filled(k51);
    // Absent files are tested with count(), since at() would throw. In this band the Courier faces
    // are listed under "_UH_Courier" instead.
    EXPECT_EQ(five.count("_H_Courier"), 0u);
    // 3 is bold (2) and italic (1) together.
    EXPECT_EQ(five.at("_UH_Courier").at(3).styleFlags, 3);
    EXPECT_EQ(five.count("AppleColorEmoji@2x"), 0u);
    EXPECT_EQ(five.at("AppleColorEmoji").at(0).faceFlags, 0x839);
    EXPECT_EQ(eight.count("AppleColorEmoji"), 0u);
    for (const SystemFontFaceTable* table : {&five, &seven, &eight})
    {
        EXPECT_STREQ(table->at("LastResort").at(0).familyName, ".LastResort");
        EXPECT_STREQ(table->at("Fallback").at(0).familyName, ".PhoneFallback");
    }

    // Every face is scalable and each file's faces are numbered from 0 without gaps.
    for (const SystemFontFaceTable* table : {&five, &seven, &eight})
        for (const auto& file : *table)
        {
            // The map iterates in ascending index order, so counting along from 0 exposes a gap as
            // well as a wrong start.
            int32_t expected = 0;
            for (const auto& face : file.second)
            {
                EXPECT_EQ(face.first, expected++) << file.first;
                EXPECT_TRUE(face.second.faceFlags & 1) << file.first;
            }
        }
}

// Every band holds all its files and faces; over the five bands together the face flags occur
// as often as the systems' own files carry them.
TEST(SystemFontFaceTable, EveryBandListsAllItsFiles)
{
    // These two bands are needed only here. 4.1 is left out of the sums because its table is
    // empty.
    const Band k42{"4.2", true, false, false, false, false};
    const Band k60{"6.0", true, true, true, false, false};
    struct Expected
    {
        const Band& band;
        size_t files, faces;
    } bands[] = {{k42, 88, 174}, {k51, 95, 187}, {k60, 96, 221}, {k71, 119, 301}, {k81, 123, 297}};
    // Counts faces by flag value over all five tables together. The expected counts add up to
    // 1180, the same as the face totals 174 + 187 + 221 + 301 + 297, so a change to a row must
    // keep both lists in step.
    std::map<int32_t, int> flags;
    // A file listed in several bands counts once here: the five tables hold 521 entries but only
    // 176 different names.
    std::set<std::string> names;
    for (const Expected& expected : bands)
    {
        const SystemFontFaceTable table = Filled(expected.band);
        size_t faces = 0;
        for (const auto& file : table)
        {
            names.insert(file.first);
            faces += file.second.size();
            for (const auto& face : file.second)
                ++flags[face.second.faceFlags];
        }
        EXPECT_EQ(table.size(), expected.files) << expected.band.version;
        EXPECT_EQ(faces, expected.faces) << expected.band.version;
    }
    EXPECT_EQ(names.size(), 176u);
    const std::map<int32_t, int> want = {{0x859, 525}, {0x819, 472}, {0x839, 73}, {0x39, 41},
                                         {0x81d, 27},  {0x85b, 16},  {0x81b, 11}, {0x81f, 5},
                                         {0x83b, 5},   {0x219, 4},   {0x259, 1}};
    // Comparing whole maps also fails on a flag value that is not expected at all, not just on a
    // wrong count.
    EXPECT_EQ(flags, want);

    // Totals would not notice two rows trading places, so single faces are checked too, mainly
    // where bands differ.
    const SystemFontFaceTable four = Filled(k42), six = Filled(k60), seven = Filled(k71), eight = Filled(k81);
    EXPECT_EQ(four.at("_H_HelveticaNeue").size(), 8u);
    EXPECT_STREQ(four.at("_H_HelveticaNeue").at(1).styleName, "Bold");
    EXPECT_STREQ(four.at("_H_HelveticaNeue").at(2).styleName, "Italic");
    EXPECT_EQ(four.at("_H_HelveticaNeue").at(0).faceFlags, 0x819);
    EXPECT_EQ(six.at("_H_HelveticaNeue").size(), 8u);
    EXPECT_EQ(four.at("AppleColorEmoji").at(0).faceFlags, 0x819);
    EXPECT_STREQ(four.at("_PO_AcademyEngraved").at(0).styleName, "Plain");
    EXPECT_EQ(four.count("AcademyEngraved"), 0u);
    EXPECT_EQ(four.at("AppleGothic").at(0).faceFlags, 0x839);
    // Same file name as in 4.2, other flags: 0x839 there, 0x219 from the 6.0 table.
    EXPECT_EQ(six.at("AppleGothic").at(0).faceFlags, 0x219);
    EXPECT_EQ(seven.at("STHeiti-UltraLight").at(0).faceFlags, 0x839);
    EXPECT_EQ(eight.at("STHeiti-UltraLight").at(0).faceFlags, 0x83b);
    EXPECT_EQ(eight.at("Kohinoor").at(0).faceFlags, 0x259);
    EXPECT_STREQ(eight.at("_H_HelveticaNeueInterface").at(1).familyName, ".Helvetica Neue Interface");
    EXPECT_STREQ(eight.at("_H_HelveticaNeueInterface").at(1).styleName, "Regular");
    // An italic style by name, yet without the italic flag.
    EXPECT_EQ(eight.at("_H_HelveticaNeue").at(10).styleFlags, 0);      // "Medium Italic"
    EXPECT_EQ(eight.at("_H_HelveticaNeueLights").at(8).styleFlags, 0); // "Thin Italic"
}

TEST(SystemFontFaceTable, FilledOnceAndNeverBeforeFourPointTwo)
{
    // Before 4.2 no flag is set and no row is added, so every file would have to be read from
    // disk.
    EXPECT_TRUE(Filled(k41).empty());
    SystemFontFaceTable table = Filled(k71);
    const size_t files = table.size();
    // A later call, even for another band, leaves the table as it is.
    FillSystemFontFaceTableFor(table, true, true, true, true, true);
    // Had the second call taken effect, there would be the 123 files of 8.1, or more, instead of
    // 119, and 13 faces here instead of 12.
    EXPECT_EQ(table.size(), files);
    EXPECT_EQ(table.at("_H_HelveticaNeue").size(), 12u);
}

TEST_F(SystemFontFolderTest, UnlistedFilesAreReadWithFreeType)
{
    // The test relies on the DejaVu fonts being installed in this folder. It stops here if the
    // default folder is another one.
    ASSERT_EQ(GetSystemFontFolder(), "/usr/share/fonts/truetype/dejavu");
    const std::vector<std::string> files = ListSystemFontFiles();
    const std::string sans = GetSystemFontFolder() + "/DejaVuSans-Bold.ttf";
    ASSERT_NE(std::find(files.begin(), files.end(), sans), files.end());

    // Left empty on purpose: with no listed name to match, the faces must come from the file
    // itself.
    SystemFontFaceTable table;
    std::vector<SystemFontFace> faces;
    ASSERT_TRUE(GetSystemFontFileFaces(table, sans, faces));
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].familyName, "DejaVu Sans");
    EXPECT_EQ(faces[0].styleName, "Bold");
    EXPECT_EQ(faces[0].styleFlags, 2);
    EXPECT_TRUE(faces[0].faceFlags & 1);

    // Not a font by its extension, and a font file that is not there.
    EXPECT_FALSE(GetSystemFontFileFaces(table, GetSystemFontFolder() + "/README", faces));
    LogCapture log;
    EXPECT_FALSE(GetSystemFontFileFaces(table, "/nonexistent/Missing.ttf", faces));
    // The vector still held the bold face from the first lookup, so failed lookups must not leave
    // old results behind.
    EXPECT_TRUE(faces.empty());
    EXPECT_NE(log.Text().find("Missing.ttf"), std::string::npos);

    SetSystemFontFolder("/nonexistent");
    EXPECT_TRUE(ListSystemFontFiles().empty());
}

TEST(SystemFontFaceTable, ListedFilesAreAnsweredFromTheTable)
{
    // The file need not exist: a listed base name is answered without opening it.
    SystemFontFaceTable table = Filled(k81);
    std::vector<SystemFontFace> faces;
    // Folder and extension are dropped before the lookup, which leaves "_H_Courier" as the key.
    ASSERT_TRUE(GetSystemFontFileFaces(table, "/System/Library/Fonts/Cache/_H_Courier.ttc", faces));
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[2].styleName, "Oblique");
    EXPECT_EQ(faces[2].styleFlags, 1);
}
