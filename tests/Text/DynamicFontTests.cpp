// Dynamic fonts on the system's font files: glyphs made on request and packed into the font
// texture, rotated storage, synthetic styles, rendering modes, the texture's rebuild and growth,
// and the face search through names, the platform's font folder and its font table.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Text/FontEngine.h"
#include "Text/TextTestSupport.h"

namespace
{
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
    const std::filesystem::path folder = std::filesystem::path(getenv("VANTU_TEST_TMP") ? getenv("VANTU_TEST_TMP") : "/tmp") /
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
