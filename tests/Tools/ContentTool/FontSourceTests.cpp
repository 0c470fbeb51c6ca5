// Font sources: the built-in font made from the system's font file at build time, read back by
// the player's reader as a dynamic font with its data, names and metrics; sources that cannot
// be used are errors.
#include <gtest/gtest.h>

#include "ContentToolTestSupport.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Text/Font.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ReferenceTable.h"

namespace
{
struct FontSourceTest : ContentToolFixture
{
    Object* Load(int64_t pathID)
    {
        file = std::make_unique<SerializedFile>();
        if (!file->OpenFromDisk(output, nullptr, 4096, 2, 0, 0))
            return nullptr;
        Object* object = nullptr;
        file->ReadObject(pathID, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
        loaded.push_back(object);
        return object;
    }
    void TearDown() override
    {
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
    Font* font = dynamic_cast<Font*>(Load(10102));
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "Arial.ttf");
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetFontSize(), 16);
    EXPECT_GT(font->GetFontData().size(), 10000u);
    ASSERT_GE(font->GetFontNames().size(), 2u);
    EXPECT_EQ(font->GetFontNames()[0], "Liberation Sans");
    EXPECT_EQ(font->GetFontNames()[1], "DejaVu Sans");
    EXPECT_GT(font->GetAscent(), 10);
    EXPECT_GT(font->GetLineSpacingField(), font->GetAscent());
    EXPECT_NE(font->GetTexture().GetInstanceID(), 0);
    EXPECT_NE(font->GetMaterial().GetInstanceID(), 0);
}

TEST_F(FontSourceTest, UnusableSourcesAreErrors)
{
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
    std::vector<std::string> errors;
    BuildSerializedFile(WriteSource("mesh.json", R"({"objects": [{"pathID": 1, "class": "Mesh", "fields": {},
        "font": {"file": "/nowhere/none.ttf", "size": 16}}]})"),
                        output, errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("only fonts take a font source"), std::string::npos) << errors[0];
}
} // namespace
