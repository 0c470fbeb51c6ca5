// Font sources: the built-in font made from the system's font file at build time, read back by
// the player's reader as a dynamic font with its data, names and metrics; sources that cannot
// be used are errors.
#include <gtest/gtest.h>

#include "ContentToolTestSupport.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Text/Font.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/DistanceFieldFontSource.h"
#include "Tools/ContentTool/FontSource.h"
#include "Tools/ContentTool/ReferenceTable.h"

namespace
{
// Builds go to one output path, which Load opens with the player's reader. The objects it reads
// belong to the fixture: tests use the pointers but must not delete them.
struct FontSourceTest : ContentToolFixture
{
    // Opens the output afresh on each call, so a test may rebuild and load again. Null means that
    // the file did not open or that no object was read.
    Object* Load(int64_t pathID)
    {
        file = std::make_unique<SerializedFile>();
        if (!file->OpenFromDisk(output, nullptr, 4096, 2, 0, 0))
            return nullptr;
        Object* object = nullptr;
        file->ReadObject(pathID, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
        // Kept before any check of its class, so that an object of an unexpected class is deleted
        // too. A null may be stored here, which TearDown skips.
        loaded.push_back(object);
        return object;
    }
    void TearDown() override
    {
        // The objects go first, while the file they were last read from is still open.
        for (Object* object : loaded)
            if (object)
                Object::Delete(object);
        file.reset();
    }
    std::string output = folder / "fonts";
    std::unique_ptr<SerializedFile> file;
    ScopedReferenceTable references;
    std::vector<Object*> loaded;
};

TEST_F(FontSourceTest, TheBuiltinFontIsMadeFromTheSystemsFontFile)
{
    const std::string failure = BuildBuiltinResources(output);
    ASSERT_TRUE(failure.empty()) << failure;
    // A dynamic_cast of null is null, so the assertion below catches both a failed load and an
    // object of another class.
    Font* font = dynamic_cast<Font*>(Load(10102));
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "Arial.ttf");
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetFontSize(), 16);
    // The system's font file can differ in size between machines, so a lower bound stands for "the
    // file's data is embedded".
    EXPECT_GT(font->GetFontData().size(), 10000u);
    // Asserted, not expected, because the two lines below index the list.
    ASSERT_GE(font->GetFontNames().size(), 2u);
    EXPECT_EQ(font->GetFontNames()[0], "Liberation Sans");
    EXPECT_EQ(font->GetFontNames()[1], "DejaVu Sans");
    EXPECT_GT(font->GetAscent(), 10);
    // The line spacing has to hold the part below the baseline as well, so it must exceed the
    // ascent.
    EXPECT_GT(font->GetLineSpacingField(), font->GetAscent());
    EXPECT_NE(font->GetTexture().GetInstanceID(), 0);
    EXPECT_NE(font->GetMaterial().GetInstanceID(), 0);
}

TEST_F(FontSourceTest, UnusableSourcesAreErrors)
{
    // Each source is pasted in after an object's empty "fields", and its message must be in the
    // first error. The order of checks matters in the last case: its file is unreadable too, yet
    // the size has to be reported first. /etc/hostname stands for a file that can be read but
    // holds no font.
    struct Case
    {
        std::string source, message;
    } cases[] = {
        {R"("font": {"file": "/nowhere/none.ttf", "size": 16})", "none of the font files can be read"},
        {R"("font": {"file": "/etc/hostname", "size": 16})", "is not a font FreeType can read"},
        {R"("font": {"size": 16})", "needs its \"file\""},
        {R"("font": {"file": "/nowhere/none.ttf", "size": 0})", "size must be from 1 to 500"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> errors;
        BuildSerializedFile(WriteSource("font.json", R"({"objects": [{"pathID": 1, "class": "Font", "fields": {}, )" +
                                                         c.source + "}]}"),
                            output, errors);
        ASSERT_FALSE(errors.empty()) << c.source;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
    // Raw font data is held to what FreeType reads: a face it cannot open, and one whose units
    // per em it refuses, are errors; a whole font file given as data builds.
    std::string real, chosen, error;
    ASSERT_TRUE(ReadFirstFontFile(Json("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
                                  real, chosen, error))
        << error;
    // Makes a source whose font is given as plain field values, with no "font" member. The bytes
    // are written as signed numbers: 0x41 becomes 65 and 0xC8 becomes -56.
    auto rawFont = [](const std::string& bytes)
    {
        Json data = Json::array();
        for (char c : bytes)
            data.push_back(int(static_cast<signed char>(c)));
        Json fields = {{"m_FontSize", 16}, {"m_FontData", data}};
        return Json({{"objects", Json::array({{{"pathID", 1}, {"class", "Font"}, {"fields", fields}}})}})
            .dump();
    };
    // The head table's units per em (at 18 bytes into it) set to 0, which FreeType refuses.
    std::string noEm = real;
    // Font files are big-endian: bytes 4 and 5 hold the number of tables, so 0x00 0x12 is 18. The
    // casts to uint8_t stop a char above 0x7F from being sign-extended into the upper bits.
    const size_t tables = size_t(uint8_t(real[4])) << 8 | uint8_t(real[5]);
    for (size_t t = 0; t < tables; ++t)
    {
        // The table records follow a 12-byte header and take 16 bytes each: tag, checksum, offset,
        // length. Record 2 starts at 12 + 32 = 44, and its table's offset is in bytes 52 to 55.
        const size_t entry = 12 + 16 * t;
        if (real.compare(entry, 4, "head") != 0)
            continue;
        const size_t offset = size_t(uint8_t(real[entry + 8])) << 24 |
                              size_t(uint8_t(real[entry + 9])) << 16 |
                              size_t(uint8_t(real[entry + 10])) << 8 | uint8_t(real[entry + 11]);
        // The offset is read from the untouched font and the change goes to the copy, so the
        // unmodified bytes remain for the case that must build.
        noEm[offset + 18] = noEm[offset + 19] = 0;
    }
    // Shows that a head table was found and changed; otherwise the copy would still be a usable
    // font and its case below would test nothing.
    ASSERT_NE(noEm, real);
    // The 200-byte piece keeps a valid start but has room for just 11 whole table records (12 + 11
    // * 16 = 188), so opening it must fail on missing data and not on a wrong signature.
    const struct
    {
        std::string bytes;
        bool builds;
    } raw[] = {{"not a font at all", false}, {noEm, false}, {real.substr(0, 200), false}, {real, true}};
    for (const auto& r : raw)
    {
        std::vector<std::string> rawErrors;
        const bool built = BuildSerializedFile(WriteSource("raw.json", rawFont(r.bytes)), output, rawErrors);
        EXPECT_EQ(built, r.builds) << r.bytes.size() << ": " << (rawErrors.empty() ? "" : rawErrors[0]);
        // The message gives the data's length, which ties the error to this case: the first text
        // has 17 bytes, so "the font's 17 bytes of font data" is looked for.
        if (!r.builds)
            EXPECT_TRUE(AnyContains(rawErrors, "fields.m_FontData: the font's " +
                                                   std::to_string(r.bytes.size()) +
                                                   " bytes of font data are not a font FreeType can"))
                << (rawErrors.empty() ? "" : rawErrors[0]);
    }

    // The font file is unreadable here as well, but the first error must be about the class: a
    // mesh is refused before its font source is used.
    std::vector<std::string> errors;
    BuildSerializedFile(WriteSource("mesh.json", R"({"objects": [{"pathID": 1, "class": "Mesh", "fields": {},
        "font": {"file": "/nowhere/none.ttf", "size": 16}}]})"),
                        output, errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("only fonts take a font source"), std::string::npos) << errors[0];
}
} // namespace

// Distance-field fonts: the atlas holds each glyph's distance to its outline (above 0.5
// inside, below it outside), the glyph records name where in the atlas each glyph lies, and
// the texture and the tables of one source agree.
TEST_F(FontSourceTest, DistanceFieldFontsAreMadeFromTheSystemsFontFile)
{
    // The first file does not exist, so the build has to move on to the next in the list. The
    // characters are out of code order on purpose, to show that the glyph tables are sorted.
    const Json source = Json::parse(R"({"file": ["/nowhere/none.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"], "size": 24, "spread": 3, "characters": "I lA\u00e9", "width": 64})");
    DistanceFieldFont font;
    std::string error;
    ASSERT_TRUE(BuildDistanceFieldFont(source, font, error)) << error;
    EXPECT_EQ(font.width, 64);
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    EXPECT_EQ(font.height & (font.height - 1), 0) << "a power of two: " << font.height;
    // The space counts as a glyph although it has no outline.
    ASSERT_EQ(font.glyphs.size(), 5u);
    EXPECT_EQ(font.codes, Json::parse("[32, 65, 73, 108, 233]")) << "sorted by code";
    EXPECT_EQ(font.face["CharacterCount"], 5);
    EXPECT_EQ(font.face["Padding"], 3);
    EXPECT_GT(font.face["LineHeight"].get<float>(), font.face["Ascender"].get<float>());
    EXPECT_LT(font.face["Descender"].get<float>(), 0.0f);
    // The atlas is stored from the bottom row up while glyph positions count from the top, so the
    // row is flipped: in an atlas 64 high, 10 from the top is row 53. Fractions are cut off to
    // whole pixels.
    auto alphaAt = [&](float x, float yFromTop)
    { return font.alpha[size_t(font.height - 1 - int(yFromTop)) * size_t(font.width) + size_t(x)]; };
    for (const Json& glyph : font.glyphs)
    {
        if (glyph["id"] != 73) // the capital I: a bar, solid in its middle
            continue;
        const float x = glyph["x"], y = glyph["y"], w = glyph["width"], h = glyph["height"];
        EXPECT_GT(w, 0.0f);
        EXPECT_GT(glyph["xAdvance"].get<float>(), w);
        // The outline lies at 0.5, which is about 128 in a byte. The last sample is taken 3 pixels
        // out, the source's spread, where the field must have nearly run out; a limit of 40
        // instead of 0 leaves room for sampling at whole pixels.
        EXPECT_GT(alphaAt(x + w / 2, y + h / 2), 128) << "inside the bar";
        EXPECT_LT(alphaAt(x - 2, y + h / 2), 128) << "left of it";
        EXPECT_LT(alphaAt(x - 3, y + h / 2), 40) << "a spread away";
    }

    // The spread and characters cases name a file that is no font, yet must report the bad option.
    // The last case asks for a W at size 200 in an atlas 16 pixels wide, where it cannot fit.
    const std::string failures[][2] = {
        {R"({"file": "/nowhere/none.ttf", "size": 16})", "none of the font files can be read"},
        {R"({"file": "/etc/hostname", "size": 16})", "is not a font FreeType can read"},
        {R"({"size": 16})", "needs its \"file\""},
        {R"({"file": "/etc/hostname", "size": 16, "spread": 0})", "the spread from 1 to 32"},
        {R"({"file": "/etc/hostname", "size": 16, "characters": 5})", "\"characters\" must be a text"},
        {R"({"file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": 200, "width": 16, "characters": "W"})",
         "wider than the atlas"},
    };
    for (const auto& failure : failures)
    {
        DistanceFieldFont unused;
        EXPECT_FALSE(BuildDistanceFieldFont(Json::parse(failure[0]), unused, error)) << failure[0];
        EXPECT_NE(error.find(failure[1]), std::string::npos) << error;
    }

    // The texture may take a distance-field source and the mesh may not, so exactly one error also
    // shows that the texture's part went through.
    std::vector<std::string> errors;
    BuildSerializedFile(WriteSource("field.json", R"({"objects": [{"pathID": 1, "class": "Texture2D",
        "fields": {"m_Name": "atlas"}, "distanceFieldFont": {"file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "size": 16, "characters": "AB"}}, {"pathID": 2, "class": "Mesh", "fields": {},
        "distanceFieldFont": {"file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": 16}}]})"),
                        output, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("only a texture (its atlas) or a script asset"), std::string::npos) << errors[0];
}
