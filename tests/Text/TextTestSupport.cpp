/*
 * Makes the fonts for the text tests and keeps generated text from passing between tests. SetUp
 * checks the class registration done at static initialisation, then flushes the mesh generator,
 * and TearDown flushes it again before the base cleans up. Both font makers go through the
 * fixture's Make, so they are called once SetUp has run.
 */
#include "Text/TextTestSupport.h"

#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
const bool g_TextTestSupportRealClasses = UseRealClassForTests(ClassID_Font, &RegisterClass_Font) &&
                                          UseRealClassForTests(ClassID_TextMesh, &RegisterClass_TextMesh) &&
                                          UseRealClassForTests(ClassID_Texture, &RegisterClass_Texture) &&
                                          UseRealClassForTests(ClassID_Texture2D, &RegisterClass_Texture2D) &&
                                          UseRealClassForTests(ClassID_Mesh, &RegisterClass_Mesh);
} // namespace

void TextFixture::SetUp()
{
    ASSERT_TRUE(g_TextTestSupportRealClasses);
    ObjectFixture::SetUp();
    TextMeshGenerator::Flush();
}

void TextFixture::TearDown()
{
    TextMeshGenerator::Flush();
    ObjectFixture::TearDown();
}

Font* TextFixture::BoxFont()
{
    Font* font = static_cast<Font*>(Make(ClassID_Font));
    font->Reset();
    font->SetLineSpacing(12);
    for (int c = 32; c < 128; ++c)
    {
        float advance = 10;
        if (c == ' ')
            advance = 5;
        else if (c == '.')
            advance = 5;
        else if (c == ',')
            advance = 4;
        else if (c == 'W')
            advance = 101;
        // A box is as wide as its advance, so "a.W" comes to 10 + 5 + 101 = 116. The space gets a
        // default rect in place of a box but still advances by 5.
        const Rectf vert = c == ' ' ? Rectf() : Rectf(0, 0, advance, -10);
        font->AddCharacterInfo(c, Rectf(0, 0, 1, 1), vert, advance, false, 0, 0);
    }
    return font;
}

Font* TextFixture::DynamicFont(const char* path, int fontSize)
{
    Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
    texture->Reset();
    Font* font = static_cast<Font*>(Make(ClassID_Font));
    font->Reset();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(fontSize);
    // Spacing and ascent follow the size: 16 gives 18.4 and 14.4.
    font->SetLineSpacing(float(fontSize) * 1.15f);
    font->SetAscent(float(fontSize) * 0.9f);
    font->SetCharacterPadding(0);
    font->SetCharacterSpacing(1);
    font->GetFontDataForEdit() = TextTest::ReadFile(path);
    font->GetFontNamesForEdit() = {"Test Family"};
    font->SetTexture(PPtr<Texture>(texture));
    // Last, once data, names and texture are set.
    font->AwakeAfterLoad(0);
    return font;
}
