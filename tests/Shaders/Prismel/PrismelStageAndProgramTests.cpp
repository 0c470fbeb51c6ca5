// Texture stages, combiner words and program blocks.
#include "PrismelTestSupport.h"

namespace
{
// Parses small shader texts and compares the result, either as fields of the parse tree or as a
// text dump of the tree and its messages. Combiner text goes through Combine, which wraps it in a
// minimal shader and prints the two packed words; the program tests parse whole passes, some of
// them for a chosen graphics API. Expected keyword IDs count from empty registries. The base
// fixture empties them around each test, and tests that parse several texts with keywords also do
// it between parses.
class PrismelStageAndProgramTests : public PrismelTest
{
  protected:
    // The color and alpha combiners of the one stage that "SetTexture [_T] { Combine <text> }" makes.
    std::string Combine(const std::string& combine)
    {
        auto result =
            Parse("Shader \"S\" { SubShader { Pass { SetTexture [_T] { Combine " + combine + " } } } }");
        // A failed parse leaves no tree to read, so the messages are returned and appear in the
        // failed comparison.
        if (!result->shader)
            return "null: " + result->Messages();
        const auto& pass =
            static_cast<const Prismel::ParserPass&>(*result->shader->m_SubShaders[0]->m_Passes[0]);
        char text[40];
        snprintf(text, sizeof(text), "%08X %08X", pass.m_Stages[0].m_ColorCombiner,
                 pass.m_Stages[0].m_AlphaCombiner);
        return text;
    }
};

// From the top byte down, a word holds scale, first source, operator and last source: "previous *
// texture Double" is 02 00 01 01. A source adds 4 for alpha and 8 for one-minus, so "one - primary
// alpha" is 3 + 4 + 8 = 0F. With three sources the third byte holds the operator in its high bits
// and the middle source below them: A3 is A0 plus 3 for primary.
TEST_F(PrismelStageAndProgramTests, CombinerWords)
{
    // A single combiner gives the same word for color and alpha. After a comma only the alpha word
    // is set, and there previous turns from 0 into 4 and texture from 1 into 5.
    const struct
    {
        const char* combine;
        const char* words;
    } cases[] = {
        {"texture", "01010000 01010000"},
        {"texture * primary", "01010103 01010103"},
        {"previous * texture Double", "02000101 02000101"},
        {"texture, texture alpha", "01010000 01050004"},
        {"previous + texture", "01000201 01000201"},
        {"previous +- texture", "01000301 01000301"},
        {"previous - texture", "01000401 01000401"},
        {"texture Dot3 primary", "01010603 01010603"},
        {"texture Dot3RGBA primary Quad", "04010703 04010703"},
        {"texture Lerp(constant) previous", "01018200 01018200"},
        {"texture * primary + previous Quad", "0401A300 0401A300"},
        {"texture * primary +- previous", "0101C300 0101C300"},
        {"texture * primary - previous", "0101E300 0101E300"},
        {"One - texture", "01090000 01090000"},
        {"one - primary alpha * constant alpha", "010F0106 010F0106"},
        // The second combiner's outer sources become alpha sources; a middle source keeps its value.
        {"texture * primary, texture * primary + previous", "01010103 0105A304"},
        {"PREVIOUS * TEXTURE double", "02000101 02000101"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Combine(c.combine), c.words) << c.combine;
}

// _MainTex has no block and _Third has one without Combine; both get the words that "texture,
// texture alpha" would give. A constant color may mix numbers and property names, or be one name.
TEST_F(PrismelStageAndProgramTests, TextureStages)
{
    auto result = Parse("Shader \"S\" { SubShader { Pass { Lighting On SetTexture [_MainTex] "
                        "SetTexture [_Detail] { ConstantColor (1,0,0,[_A]) Matrix [_DetailMatrix] "
                        "Combine previous * constant } SetTexture [_Third] { ConstantColor [_C] } } } }");
    EXPECT_EQ(result->Dump(),
              "Shader \"S\"\nSubShader\n Pass \"\" lighting=1\n"
              "  Stage tex=[_MainTex] color=0x01010000 alpha=0x01050004\n"
              "  Stage tex=[_Detail] matrix=[_DetailMatrix] color=0x01000102 alpha=0x01000102 "
              "const=(1,0,0,[_A])\n"
              "  Stage tex=[_Third] color=0x01010000 alpha=0x01050004 const=[_C]\n");
    EXPECT_EQ(result->Messages(), "");
}

// Some optional counts are left out to show the defaults: Vector and Matrix get 4 unless a number
// follows. Values after ConstBuffer belong to that buffer, and of two source strings the last one
// wins.
const char* const kProgramPass =
    "Shader \"P\" { SubShader { Pass {\n"
    " Program \"vp\" {\n"
    "  SubProgram \"gles \" { Keywords { \"POINT\" \"MY_KEY\" } Bind \"vertex\" Vertex Bind \"tangent\" "
    "ATTR2\n"
    "   Float 0 [_A] Vector 1 [_B] Vector 2 [_C] 3 ScalarInt 3 [_D] VectorInt 4 [_E] 2 ScalarBool 5 [_F]\n"
    "   VectorBool 6 [_G] 3 Matrix 0 [_M] Matrix 4 [_N] 3\n"
    "   ConstBuffer \"cb0\" 64 Vector 0 [_InCB] Matrix 16 [_MInCB] BindCB \"cb0\" 2 SetBuffer 1 [_Buf]\n"
    "   \"first\" \"source\" }\n"
    "  SubProgram \"gles3 \" { \"es3 only\" }\n"
    "  SubProgram { \"any api\" }\n"
    " }\n"
    " Program \"fp\" {\n"
    "  SubProgram \"gles \" { SetTexture 0 [_MainTex] 2D 3 SetTexture 2 [_Cube] CUBE SetTexture [_X] 3D "
    "SetTexture [_Y] 2D \"frag\" }\n"
    " }\n"
    "} } }";

// The channel masks repeat the pairs as bits: targets 1 and 15 give t=8002, sources 0 and 5 give
// s=21, both in hex. A SetTexture without a number takes the count of textures before it, so _X
// gets 2, even though _Cube has it too, and _Y gets 3.
TEST_F(PrismelStageAndProgramTests, ProgramsKeepTheSubProgramsOfTheRunningAPI)
{
    auto es2 = Parse(kProgramPass, kApiGLES20);
    EXPECT_EQ(
        es2->Dump(),
        "Shader \"P\"\nSubShader\n Pass \"\"\n  Program 1\n"
        "   Sub \"source\" keywords={3,19} channels={0>1,5>15 t=8002 s=21} value(_A,0,0,1) value(_B,0,1,4) "
        "value(_C,0,2,3) value(_D,1,3,1) value(_E,1,4,2) value(_F,2,5,1) value(_G,2,6,3) matrix(_M,0,4) "
        "matrix(_N,4,3) buffer(_Buf,1) cb(cb0,64: value(_InCB,0,0,4) matrix(_MInCB,16,4)) cbbind(cb0,2)\n"
        "   Sub \"any api\"\n"
        "  Program 2\n"
        "   Sub \"frag\" texture(_MainTex,0,3,2) texture(_Cube,2,2,4) texture(_X,2,2,3) texture(_Y,3,3,2)\n");
    EXPECT_EQ(es2->Messages(), "");

    ResetShaderRegistries();
    auto es3 = Parse(kProgramPass, kApiGLES30);
    ASSERT_TRUE(es3->shader);
    const auto& pass = static_cast<const Prismel::ParserPass&>(*es3->shader->m_SubShaders[0]->m_Passes[0]);
    ASSERT_TRUE(pass.m_Programs[1]);
    ASSERT_EQ(pass.m_Programs[1]->m_SubPrograms.size(), 3u);
    EXPECT_EQ(pass.m_Programs[1]->m_SubPrograms[1]->m_Source, "es3 only");
    // The pass declares only vp and fp, which are slots 1 and 2. Slot 0 belongs to none of the
    // five types.
    for (int slot : {0, 3, 4, 5})
        EXPECT_FALSE(pass.m_Programs[slot]) << slot;
}

TEST_F(PrismelStageAndProgramTests, ProgramSlotsAndTheirErrors)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* tree;
        const char* messages;
    } cases[] = {
        {"all five types",
         "Shader \"S\" { SubShader { Pass { Program \"vp\" { } Program \"fp\" { } Program \"gp\" { } "
         "Program \"hp\" { } Program \"dp\" { } } } }",
         "Shader \"S\"\nSubShader\n Pass \"\"\n  Program 1\n  Program 2\n  Program 3\n  Program 4\n  Program "
         "5\n",
         ""},
        {"type strings are case sensitive",
         "Shader \"S\" { SubShader { Pass {\nProgram \"VP\" { SubProgram { } }\n} } }",
         "Shader \"S\"\nSubShader\n Pass \"\"\n", "E2 Shader program had errors\n"},
        {"the second program of a type replaces the first",
         "Shader \"S\" { SubShader { Pass { Program \"fp\" { SubProgram { \"one\" } }\n"
         "Program \"fp\" { SubProgram { \"two\" } } } } }",
         "Shader \"S\"\nSubShader\n Pass \"\"\n  Program 2\n   Sub \"two\"\n",
         "E2 Shader program of type 'fp' already exists\n"},
        {"a program outside a pass has no effect",
         "Shader \"S\" { SubShader { Program \"vp\" { SubProgram { \"x\" } } Pass { } } }",
         "Shader \"S\"\nSubShader\n Pass \"\"\n", ""},
        {"a later keyword block replaces an earlier one",
         "Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram { Keywords { \"SPOT\" } "
         "Keywords { \"POINT\" \"SHADOWS_OFF\" } } } } } }",
         "Shader \"S\"\nSubShader\n Pass \"\"\n  Program 1\n   Sub \"\" keywords={3,5}\n", ""},
    };
    for (const auto& c : cases)
    {
        ResetShaderRegistries();
        auto result = Parse(c.text);
        EXPECT_EQ(result->Dump(), c.tree) << c.name;
        EXPECT_EQ(result->Messages(), c.messages) << c.name;
    }
}

// API 8 does not keep a "d3d9 " block, yet its body must follow the grammar. Float 0 lacks its
// bracketed name, and this one error costs the whole shader.
TEST_F(PrismelStageAndProgramTests, DroppedSubProgramsAreStillParsed)
{
    auto result =
        Parse("Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { Float 0 } } } } }",
              kApiGLES20);
    EXPECT_EQ(result->Dump(), "null\n");
    EXPECT_EQ(result->Messages(), "E1 Parse error: syntax error\n");
}

// The first new keyword gets ID 19, so K0 to K12 fill bits 19 to 31 of the first word and K13 to
// K44 fill the second. K45 gets 64, one past the last bit, so it and the later ones leave the set
// unchanged.
TEST_F(PrismelStageAndProgramTests, SixtyFifthKeywordAddsNothing)
{
    std::string keywords;
    for (int i = 0; i < 50; ++i)
        keywords += "\"K" + std::to_string(i) + "\" ";
    auto result = Parse("Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram { Keywords { " +
                        keywords + "} } } } } }");
    ASSERT_TRUE(result->shader);
    const auto& pass = static_cast<const Prismel::ParserPass&>(*result->shader->m_SubShaders[0]->m_Passes[0]);
    const ShaderKeywordSet& set = pass.m_Programs[1]->m_SubPrograms[0]->m_Keywords;
    EXPECT_EQ(set.m_Bits[0], 0xFFF80000u);
    EXPECT_EQ(set.m_Bits[1], 0xFFFFFFFFu);
    EXPECT_EQ(ShaderKeyword::Create("K45"), 64);
}
} // namespace

namespace
{
// A block can list several names, each followed by a space: "ps3 xbox360 " serves API 3 and API 6.
// Names match whole, so API 8 takes "gles " but not "glesdesktop ". An unnamed block is kept in
// every case here, and 4 and 11 keep all blocks in their written order.
TEST_F(PrismelStageAndProgramTests, SubProgramsAreFilteredByTheGraphicsAPIName)
{
    const std::string text =
        "Shader \"S\" { SubShader { Pass { Program \"vp\" { "
        "SubProgram \"opengl \" { \"opengl\" } SubProgram \"d3d9 \" { \"d3d9\" } "
        "SubProgram \"d3d11 \" { \"d3d11\" } SubProgram \"gles \" { \"gles\" } "
        "SubProgram \"glesdesktop \" { \"glesdesktop\" } SubProgram \"flash \" { \"flash\" } "
        "SubProgram \"ps3 xbox360 \" { \"consoles\" } SubProgram { \"any\" } } } } }";
    const struct
    {
        int api;
        const char* recorded;
    } cases[] = {
        {0, "opengl any"},
        {1, "d3d9 any"},
        {2, "d3d11 any"},
        {3, "consoles any"},
        {6, "consoles any"},
        {8, "gles any"},
        {9, "flash any"},
        {10, "glesdesktop any"},
        {12, "any"},
        {13, "any"},
        {14, "any"},
        {11, "opengl d3d9 d3d11 gles glesdesktop flash consoles any"},
        {4, "opengl d3d9 d3d11 gles glesdesktop flash consoles any"},
    };
    for (const auto& c : cases)
    {
        auto result = Parse(text, c.api);
        ASSERT_TRUE(result->shader) << c.api;
        const auto& pass =
            static_cast<const Prismel::ParserPass&>(*result->shader->m_SubShaders[0]->m_Passes[0]);
        std::string recorded;
        for (const auto& sub : pass.m_Programs[1]->m_SubPrograms)
            recorded += (recorded.empty() ? "" : " ") + sub->m_Source;
        EXPECT_EQ(recorded, c.recorded) << c.api;
    }
}
} // namespace
