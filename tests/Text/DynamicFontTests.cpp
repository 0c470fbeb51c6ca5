// Dynamic fonts on the system's font files: glyphs made on request and packed into the font
// texture, rotated storage, synthetic styles, rendering modes, the texture's rebuild and growth,
// and the face search through names, the platform's font folder and its font table.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "TestTemporaryRoot.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Text/FontEngine.h"
#include "Text/TextTestSupport.h"

namespace
{
// Damage to a font file, made on the bytes of a Debian font: big-endian fields of its tables.
struct FontBytes
{
    std::vector<char> data;
    uint32_t Read(size_t at, int bytes) const
    {
        uint32_t v = 0;
        for (int k = 0; k < bytes; ++k)
            v = (v << 8) | uint8_t(data.at(at + size_t(k)));
        return v;
    }
    void Write16(size_t at, uint16_t v)
    {
        data.at(at) = char(v >> 8);
        data.at(at + 1) = char(v & 0xFF);
    }
    size_t Table(const char* tag) const
    {
        const uint32_t count = Read(4, 2);
        for (uint32_t i = 0; i < count; ++i)
            if (std::memcmp(&data.at(12 + 16 * i), tag, 4) == 0)
                return Read(12 + 16 * i + 8, 4);
        ADD_FAILURE() << "no table " << tag;
        return 0;
    }
    // Moves the first point of the glyph's outline whose y is stored in two bytes far up, so
    // that the glyph is many times taller than its em.
    void StretchGlyph(uint32_t glyph)
    {
        const size_t head = Table("head"), loca = Table("loca"), glyf = Table("glyf");
        const bool longOffsets = Read(head + 50, 2) != 0;
        size_t at = glyf + (longOffsets ? Read(loca + 4 * glyph, 4) : 2 * Read(loca + 2 * glyph, 2));
        const uint32_t contours = Read(at, 2);
        ASSERT_GT(contours, 0u) << "a simple glyph";
        ASSERT_LT(contours, 0x8000u) << "a simple glyph";
        at += 10;
        const uint32_t points = Read(at + 2 * (contours - 1), 2) + 1;
        at += 2 * contours;
        at += 2 + Read(at, 2); // the instructions
        std::vector<uint8_t> flags;
        while (flags.size() < points)
        {
            const uint8_t flag = uint8_t(data.at(at++));
            flags.push_back(flag);
            if (flag & 8)
                for (uint32_t repeat = uint8_t(data.at(at++)); repeat > 0; --repeat)
                    flags.push_back(flag);
        }
        for (uint8_t flag : flags)
            at += (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
        for (uint8_t flag : flags)
        {
            if (!(flag & 4) && !(flag & 32))
            {
                Write16(at, 30000);
                return;
            }
            at += (flag & 4) ? 1 : 0;
        }
        ADD_FAILURE() << "no point with a two-byte y";
    }
    uint32_t GlyphOf(int character) const
    {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Memory_Face(FontEngine::GetLibrary(), reinterpret_cast<const FT_Byte*>(data.data()),
                                     FT_Long(data.size()), 0, &face),
                  0);
        const uint32_t index = face ? FT_Get_Char_Index(face, FT_ULong(character)) : 0;
        if (face)
            FT_Done_Face(face);
        return index;
    }
};

struct DynamicFontTests : TextFixture
{
    void TearDown() override
    {
        SetPlatformFontServices(PlatformFontServices());
        SetFontTextureRebuiltCallback(nullptr);
        TextFixture::TearDown();
    }
    bool Request(Font& font, const char* text, int size = 0, int style = 0)
    {
        UTF16String units(text);
        return font.CacheFontForText(units.Data(), units.Length(), size, style);
    }
    Texture2D* TextureOf(Font& font) { return dynamic_cast<Texture2D*>(static_cast<Texture*>(font.GetTexture())); }
};

TEST_F(DynamicFontTests, RequestedCharactersAreRasterisedOnce)
{
    Font* font = DynamicFont();
    EXPECT_TRUE(Request(*font, "abcde"));
    EXPECT_EQ(font->GetCharacterRects().size(), 5u);
    EXPECT_TRUE(Request(*font, "abcde"));
    EXPECT_EQ(font->GetCharacterRects().size(), 5u);
    EXPECT_TRUE(font->HasCharacterInTexture('c', 0, 0));
    // Another size is another character.
    EXPECT_TRUE(Request(*font, "c", 24));
    EXPECT_EQ(font->GetCharacterRects().size(), 6u);
    EXPECT_TRUE(font->HasCharacterInTexture('c', 24, 0));
    // Control characters are never made.
    EXPECT_TRUE(Request(*font, "\t\n"));
    EXPECT_EQ(font->GetCharacterRects().size(), 6u);
}

TEST_F(DynamicFontTests, GlyphPixelsLandWhereTheirTextureCoordinatesPoint)
{
    Font* font = DynamicFont();
    font->SetCharacterPadding(2);
    ASSERT_TRUE(Request(*font, "H"));
    Rectf vert, uv;
    bool flipped = true;
    font->GetCharacterRenderInfo('H', 0, 0, vert, uv, flipped);
    EXPECT_FALSE(flipped);
    // The first glyph of a new font goes to the top-left corner, inside its padding.
    EXPECT_FLOAT_EQ(uv.x, 0);
    EXPECT_NEAR(uv.y + uv.height, 0, 1e-6);
    Texture2D* texture = TextureOf(*font);
    const uint8_t* image = texture->GetRawImageData();
    const int w = int(std::lround(uv.width * 256)), h = int(std::lround(-uv.height * 256));
    // Inside the padding frame there is ink; the frame itself stays clear.
    int ink = 0, frame = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool inside = x >= 2 && y >= 2 && x < w - 2 && y < h - 2;
            (inside ? ink : frame) += image[y * 256 + x] > 128;
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(frame, 0);
    EXPECT_FLOAT_EQ(vert.width, float(w));
    EXPECT_GT(font->GetCharacterWidth('H'), 0);
}

TEST_F(DynamicFontTests, WideGlyphsAreStoredRotated)
{
    Font* font = DynamicFont();
    font->SetCharacterSpacing(0);
    RenderedGlyph glyph;
    ASSERT_TRUE(font->RenderGlyph('W', 0, 0, glyph));
    ASSERT_GT(glyph.width, glyph.rows);
    ASSERT_TRUE(Request(*font, "W"));
    Rectf vert, uv;
    bool flipped = false;
    font->GetCharacterRenderInfo('W', 0, 0, vert, uv, flipped);
    EXPECT_TRUE(flipped);
    EXPECT_FLOAT_EQ(uv.width, float(glyph.rows) / 256);
    EXPECT_FLOAT_EQ(-uv.height, float(glyph.width) / 256);
    // The placement stays the unrotated one.
    EXPECT_FLOAT_EQ(vert.width, float(glyph.width));
}

TEST_F(DynamicFontTests, SyntheticStylesAndRenderingModes)
{
    Font* font = DynamicFont();
    RenderedGlyph regular, bold, italic, mono;
    ASSERT_TRUE(font->RenderGlyph('H', 40, 0, regular));
    ASSERT_TRUE(font->RenderGlyph('H', 40, kFontStyleBold, bold));
    ASSERT_TRUE(font->RenderGlyph('H', 40, kFontStyleItalic, italic));
    EXPECT_NEAR(float(bold.width) / float(regular.width), 1.25f, 0.1f);
    EXPECT_GT(italic.width, regular.width); // sheared
    EXPECT_EQ(italic.rows, regular.rows);

    // An italic face asked for italic gets no shear.
    Font* oblique = DynamicFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf");
    RenderedGlyph plainItalic, askedItalic;
    ASSERT_TRUE(oblique->RenderGlyph('H', 40, 0, plainItalic));
    ASSERT_TRUE(oblique->RenderGlyph('H', 40, kFontStyleItalic, askedItalic));
    EXPECT_EQ(plainItalic.width, askedItalic.width);

    font->SetFontRenderingMode(2);
    ASSERT_TRUE(font->RenderGlyph('e', 20, 0, mono));
    ASSERT_FALSE(mono.pixels.empty());
    for (int y = 0; y < mono.rows; ++y)
        for (int x = 0; x < mono.width; ++x)
        {
            const uint8_t v = mono.pixels[size_t(y * mono.pitch + x)];
            ASSERT_TRUE(v == 0 || v == 255) << int(v);
        }
    // Converted through the one scratch bitmap of the process, which keeps the last glyph.
    const FT_Bitmap* scratch = FontEngine::GetScratchBitmap();
    EXPECT_EQ(scratch, FontEngine::GetScratchBitmap());
    EXPECT_EQ(int(scratch->width), mono.width);
    EXPECT_EQ(int(scratch->rows), mono.rows);
    font->SetFontRenderingMode(7);
    ASSERT_TRUE(font->RenderGlyph('e', 20, 0, mono));
    EXPECT_TRUE(Logged("Unknown font rendering mode."));
}

TEST_F(DynamicFontTests, AFullTextureIsRebuiltThenGrownAndTextUsersAreTold)
{
    Font* font = DynamicFont();
    int rebuilt = 0;
    static int* s_Rebuilt = nullptr;
    s_Rebuilt = &rebuilt;
    SetFontTextureRebuiltCallback([](Font&) { ++*s_Rebuilt; });
    const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_TRUE(Request(*font, text, 60));
    EXPECT_EQ(rebuilt, 1);
    // 256 x 256 -> 256 x 512 -> 512 x 512 ...: height first, then width.
    const unsigned w = font->GetTexWidth(), h = font->GetTexHeight();
    EXPECT_TRUE(w == h || h == 2 * w) << w << " x " << h;
    EXPECT_GT(w * h, 256u * 256u);
    EXPECT_EQ(TextureOf(*font)->GetDataWidth(), int(w));
    EXPECT_EQ(TextureOf(*font)->GetDataHeight(), int(h));
    // Every requested glyph is in the new texture (they were all used this frame).
    for (const char* c = text; *c; ++c)
        EXPECT_TRUE(font->HasCharacterInTexture(*c, 60, 0)) << *c;
}

TEST_F(DynamicFontTests, ARebuildKeepsExactlyTheCharactersRequestedThisFrame)
{
    // "abc" and "xyz" were made in an earlier frame; this frame asks for "abc" again, then for
    // more than the texture holds. Both lookups (the direct table at the font's own size, the
    // sorted list at another size) must mark what the rebuild keeps.
    for (int size : {0, 24})
    {
        Font* font = DynamicFont();
        ASSERT_TRUE(Request(*font, "abcxyz", size));
        for (CharacterInfo& info : font->GetCharacterRectsForEdit())
            info.lastUsedFrame = GetPlayerFrameCounter() - 1;
        font->RebuildCharacterLookup();
        ASSERT_TRUE(Request(*font, "abc", size));
        ASSERT_TRUE(Request(*font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 60));
        ASSERT_GT(font->GetTexHeight(), 256u) << "the texture was rebuilt";
        for (char c : std::string("abc"))
            EXPECT_TRUE(font->HasCharacterInTexture(c, size, 0)) << c << " at size " << size;
        for (char c : std::string("xyz"))
            EXPECT_FALSE(font->HasCharacterInTexture(c, size, 0)) << c << " at size " << size;
    }
}

TEST_F(DynamicFontTests, ATextureBeyondTheLargestSizeIsRefused)
{
    Font* font = DynamicFont();
    font->SetTextureSize(4096, 8192);
    EXPECT_FALSE(font->ResetCachedTexture());
    EXPECT_TRUE(Logged("Failed to generate dynamic font texture, because all the needed characters do not fit onto "
                       "a single texture. Try using less text or a smaller font size."));
    EXPECT_EQ(font->GetTexWidth(), 4096u);
    EXPECT_EQ(font->GetTexHeight(), 4096u);
}

TEST_F(DynamicFontTests, AGlyphLargerThanTheTextureCanHoldIsLeftOut)
{
    // One glyph stretched to many times its em; then every glyph, through units per em 16.
    struct Case
    {
        const char* what;
        int size;
        std::function<void(FontBytes&)> damage;
    } cases[] = {
        {"a stretched 'I'", 40, [](FontBytes& f) { f.StretchGlyph(f.GlyphOf('I')); }},
        {"units per em 16", 128, [](FontBytes& f) { f.Write16(f.Table("head") + 18, 16); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Font* font = DynamicFont();
        FontBytes bytes{font->GetFontData()};
        c.damage(bytes);
        font->GetFontDataForEdit() = bytes.data;
        font->LoadFontData();
        log.Clear();

        RenderedGlyph glyph;
        ASSERT_TRUE(font->RenderGlyph('I', c.size, 0, glyph));
        EXPECT_TRUE(glyph.pixels.empty()) << "nothing that large is rasterised";
        EXPECT_EQ(glyph.width * glyph.rows, 0);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_TRUE(Request(*font, "HIHIH", c.size)) << "the request carries on";
        EXPECT_TRUE(font->HasCharacterInTexture('I', c.size, 0));
        EXPECT_LE(font->GetTexWidth() * font->GetTexHeight(), 1024u * 1024u)
            << "the texture did not grow for it";
        size_t reports = 0;
        for (const std::string& line : log.GetLines())
        {
            reports += line.find("is larger than its texture can hold") != std::string::npos;
            EXPECT_EQ(line.find("Failed to generate dynamic font texture"), std::string::npos) << line;
        }
        EXPECT_EQ(reports, 1u) << "reported once for the font";
        Rectf vert, uv;
        bool flipped = false;
        font->GetCharacterRenderInfo('I', c.size, 0, vert, uv, flipped);
        EXPECT_EQ(vert.width, 0.0f) << "no picture";
    }
    // The undamaged font draws 'I' at 40 as usual.
    Font* font = DynamicFont();
    ASSERT_TRUE(Request(*font, "I", 40));
    Rectf vert, uv;
    bool flipped = false;
    font->GetCharacterRenderInfo('I', 40, 0, vert, uv, flipped);
    EXPECT_GT(vert.width, 0.0f);
}

TEST_F(DynamicFontTests, LargeSizesAreDrawnAsFarAsTheTextureHoldsThem)
{
    struct Case
    {
        int size;
        bool drawn;    // 'I' has a picture in the texture
        bool reported; // the glyph is larger than the largest texture takes
    } cases[] = {
        {4097, true, false},
        {5000, true, false},
        {20000, false, true}, // about 1900 x 13800 pixels
        {INT_MAX, false, false}, // beyond the pixel sizes FreeType takes: no glyph
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        Font* font = DynamicFont();
        log.Clear();
        ASSERT_TRUE(Request(*font, "I", c.size));
        Rectf vert, uv;
        bool flipped = false;
        font->GetCharacterRenderInfo('I', c.size, 0, vert, uv, flipped);
        EXPECT_EQ(vert.width > 0, c.drawn) << vert.width;
        EXPECT_EQ(font->GetCharacterWidth('I', c.size) > 0, c.drawn) << "the advance";
        EXPECT_EQ(Logged("is larger than its texture can hold"), c.reported);
    }
}

TEST_F(DynamicFontTests, WithoutFreeTypeFontDataIsUnreadable)
{
    // Restarted whatever the test's outcome; no font holds a face while it is stopped.
    struct Restart
    {
        ~Restart() { FontEngine::Startup(); }
    } restart;
    FontEngine::Shutdown();
    ASSERT_EQ(FontEngine::GetLibrary(), nullptr);
    Font* font = DynamicFont();
    EXPECT_TRUE(Logged("Failed to load font from memory"));
    EXPECT_TRUE(font->GetFaceCache().empty());
}

TEST_F(DynamicFontTests, UnreadableFontDataIsReported)
{
    Font* font = static_cast<Font*>(Make(ClassID_Font));
    font->Reset();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->GetFontDataForEdit() = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    font->GetFontNamesForEdit() = {"Nothing"};
    font->AwakeAfterLoad(1);
    EXPECT_TRUE(Logged("Failed to load font from memory"));
    EXPECT_TRUE(font->GetFaceCache().empty());
}

TEST_F(DynamicFontTests, LoadedDataPutsItsFamilyFirst)
{
    Font* font = DynamicFont();
    ASSERT_FALSE(font->GetFontNames().empty());
    EXPECT_EQ(font->GetFontNames()[0], "Liberation Sans");
    EXPECT_EQ(font->GetFontNames()[1], "Test Family");
    EXPECT_EQ(font->GetFaceCache().count(FontFaceKey("Liberation Sans", 0)), 1u);
}

PlatformFontServices FolderServices()
{
    PlatformFontServices services;
    services.mapFontFolder = [](const std::string&) { return std::vector<std::string>{TextTest::kDejaVuFolder}; };
    return services;
}

TEST_F(DynamicFontTests, CharactersMissingFromTheDataComeFromNamedSystemFamilies)
{
    SetPlatformFontServices(FolderServices());
    Font* font = DynamicFont();
    font->GetFontNamesForEdit().push_back("DejaVu Sans");
    const int forAll = 0x2200; // in the DejaVu Sans faces, not in Liberation Sans
    ASSERT_TRUE(Request(*font, "\xE2\x88\x80"));
    EXPECT_GT(font->GetCharacterWidth(forAll), 0);
    // A family name with " Bold" finds the family's bold face.
    FontFaceCache cache;
    FT_Face face = FontEngine::FindFace(cache, {"DejaVu Sans Bold"}, {}, 0, 'a');
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->style_flags & FT_STYLE_FLAG_BOLD);
    // Bold asked of a family with no bold face gets the regular face.
    face = FontEngine::FindFace(cache, {"DejaVu Math TeX Gyre"}, {}, kFontStyleBold, 'a');
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->style_flags & FT_STYLE_FLAG_BOLD);
    // A failed open is remembered as no face.
    cache[FontFaceKey("Gone", 0)] = nullptr;
    EXPECT_EQ(FontEngine::GetFace(cache, FontFaceKey("Gone", 0), {}), nullptr);
    for (auto& entry : cache)
        if (entry.second)
            FT_Done_Face(entry.second);
}

TEST_F(DynamicFontTests, TheFontTableDescribesTheFilesItKnows)
{
    static const char* s_Folder = nullptr;
    const std::filesystem::path folder = std::filesystem::path(TestTemporaryRoot()) /
                                         ("fonttable" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "sub");
    const std::string sans = std::string(TextTest::kDejaVuFolder) + "/DejaVuSans.ttf";
    std::filesystem::copy_file(sans, folder / "Listed.ttc");
    std::filesystem::copy_file(sans, folder / "UPPER.TTF");
    std::filesystem::copy_file(sans, folder / "old.fon");
    std::filesystem::copy_file(sans, folder / "sub" / "Nested.ttf");
    const std::string folderText = folder.string();
    s_Folder = folderText.c_str();
    PlatformFontServices services;
    services.mapFontFolder = [](const std::string& device) {
        EXPECT_EQ(device, FontEngine::kDeviceFontFolder);
        return std::vector<std::string>{s_Folder};
    };
    // The table lists two faces of "Listed"; the file itself is never opened for them.
    services.describeFile = [](const std::string& baseName, std::map<int32_t, PlatformFaceInfo>& faces) {
        if (baseName != "Listed")
            return false;
        faces[0] = PlatformFaceInfo{"Table Family", "Regular", 0, 1};
        faces[1] = PlatformFaceInfo{"Table Family", "Bold", 2, 1};
        return true;
    };
    SetPlatformFontServices(services);
    const std::vector<std::string> files = FontEngine::GetPlatformFontFiles();
    EXPECT_EQ(files, (std::vector<std::string>{folderText + "/Listed.ttc", folderText + "/UPPER.TTF"}));
    const auto& map = FontEngine::GetPlatformFontMap();
    ASSERT_EQ(map.count(FontFaceKey("Table Family", 0)), 1u);
    ASSERT_EQ(map.count(FontFaceKey("Table Family", kFontStyleBold)), 1u);
    EXPECT_EQ(map.at(FontFaceKey("Table Family", kFontStyleBold)).faceIndex, 1);
    // The unlisted file is described by FreeType.
    ASSERT_EQ(map.count(FontFaceKey("DejaVu Sans", 0)), 1u);
    EXPECT_EQ(map.at(FontFaceKey("DejaVu Sans", 0)).path, folderText + "/UPPER.TTF");
    SetPlatformFontServices(PlatformFontServices());
    std::filesystem::remove_all(folder);
}
} // namespace
