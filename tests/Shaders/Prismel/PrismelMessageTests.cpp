// Parse failures and messages, each with the line the scanner had reached.
#include "PrismelTestSupport.h"

namespace
{
// Adds nothing to the shared fixture; the class of its own only gives these tests their suite
// name.
class PrismelMessageTests : public PrismelTest
{
};

const char* const kGood = "Shader \"G\" { SubShader { Pass { } } }";

// The tree and the messages are checked apart, because one does not decide the other: an
// unterminated #error after a complete shader is reported and the tree is kept, while an
// unterminated #warning inside an open shader costs the tree and adds a syntax error.
TEST_F(PrismelMessageTests, FailuresAndMessages)
{
    const struct
    {
        const char* name;
        // A std::string, since a text may hold zero bytes: "\0 garbage" is built with its length
        // of 9, where the bare literal would stop at the zero and lose the rest.
        std::string text;
        bool tree;
        const char* messages;
    } cases[] = {
        {"syntax error on line 7", "Shader \"S\" {\n\n\n\n\n\n SubShader ( }", false,
         "E7 Parse error: syntax error\n"},
        {"empty text", "", false, "E1 Parse error: syntax error\n"},
        {"only a byte-order mark", "\xEF\xBB\xBF", false, "E1 Parse error: syntax error\n"},
        {"byte-order mark", std::string("\xEF\xBB\xBF") + kGood, true, ""},
        {"an #error line", "Shader \"S\" {\n#error  something bad\n}", true, "E2 something bad\n"},
        {"a #warning line", "Shader \"S\" {\n#warning careful  \n}", true, "W2 careful  \n"},
        // The scanner's own errors end the input: a shader not complete by then is a syntax error too.
        {"#warning at a line break", "Shader \"S\" {\n#warning\n}", false,
         "E2 Parse error: #warning not terminated\nE2 Parse error: syntax error\n"},
        {"#error at the end", "Shader \"S\" { } #error", true, "E1 Parse error: #error not terminated\n"},
        {"#error without its line break", "Shader \"S\" { } #error text", true,
         "E1 Parse error: #error not terminated\n"},
        {"#line at the end", "Shader \"S\" { } #line 12", true, "E1 Parse error: EOF in #LINE directive\n"},
        {"#line sets the next line", "#line 10\nShader \"S\" ( }", false, "E10 Parse error: syntax error\n"},
        {"#line 100 then an error", "#line 100\n}", false, "E100 Parse error: syntax error\n"},
        {"an unclosed block comment", "Shader \"S\" { /* a /* b */\n\n", false,
         "E3 Parse error: Block comment not closed (EOF in comment)\nE3 Parse error: syntax error\n"},
        {"an unclosed comment after a complete shader", std::string(kGood) + " /* open", true,
         "E1 Parse error: Block comment not closed (EOF in comment)\n"},
        {"a state command after the last pass", "Shader \"S\" { SubShader { Pass { } Cull Off } }", false,
         "E1 Parse error: syntax error\n"},
        {"a subshader without a pass", "Shader \"S\" { SubShader { } }", false,
         "E1 Parse error: syntax error\n"},
        {"a texture property without options before another property",
         "Shader \"S\" { Properties { _A (\"A\", 2D) = \"white\"\n _B (\"B\", Color) = (1,1,1,1) } }", false,
         "E2 Parse error: syntax error\n"},
        {"names are not allowed in property defaults",
         "Shader \"S\" { Properties { _C (\"C\", Color) = ([_X],1,1,1) } }", false,
         "E1 Parse error: syntax error\n"},
        {"stage words after ZTest with a name",
         "Shader \"S\" { SubShader { Pass { ZTest [_Z] SetTexture [_T] } } }", false,
         "E1 Parse error: syntax error\n"},
        {"a compare word ends the compare mode",
         "Shader \"S\" { SubShader { Pass { ZTest Less SetTexture [_T] } } }", true, ""},
        {"a character no rule takes", "Shader \"S\" { ; }", false, "E1 Parse error: syntax error\n"},
        {"a zero byte ends the text", std::string(kGood) + std::string("\0 garbage", 9), true, ""},
        {"a zero byte inside", std::string("Shader \"S\" {\0 }", 15), false,
         "E1 Parse error: syntax error\n"},
        {"text after the shader", std::string(kGood) + " Shader", false, "E1 Parse error: syntax error\n"},
        {"only one syntax error", "Shader \"S\" { ; ; \n ; }", false, "E1 Parse error: syntax error\n"},
    };
    for (const auto& c : cases)
    {
        auto result = Parse(c.text);
        EXPECT_EQ(result->shader != nullptr, c.tree) << c.name;
        // The whole message text is compared, so an extra message fails a row just as a missing
        // one does; three stray semicolons must still give a single E1.
        EXPECT_EQ(result->Messages(), c.messages) << c.name;
    }
}

// More than 10000 entries on the parser's stack fail the parse instead of growing it further.
TEST_F(PrismelMessageTests, DeepNestingExhaustsTheParserStack)
{
    // Opens and closes the same number of categories on one line, so the text is well formed at
    // any depth and only the depth can make it fail.
    auto nested = [](int depth)
    {
        std::string text = "Shader \"S\" {";
        for (int i = 0; i < depth; ++i)
            text += " Category {";
        for (int i = 0; i < depth; ++i)
            text += " }";
        return text + " }";
    };
    auto shallow = Parse(nested(1000));
    EXPECT_TRUE(shallow->shader);
    EXPECT_EQ(shallow->Messages(), "");

    // Going past 10000 entries at 5000 levels takes more than about two entries a level; the depth
    // has to grow if the grammar comes to need fewer.
    auto deep = Parse(nested(5000));
    EXPECT_FALSE(deep->shader);
    EXPECT_EQ(deep->Messages(), "E1 Parse error: memory exhausted\n");
}

TEST_F(PrismelMessageTests, AFailedParseLeavesNothingBehind)
{
    // Fails at the semicolon with a category, a subshader and a pass still open and Cull already
    // changed, so there is half-built state that could leak.
    auto failed = Parse("Shader \"Broken\" { Category { SubShader { Pass { Cull Front ; } } } }");
    EXPECT_FALSE(failed->shader);
    auto good = Parse(kGood);
    ASSERT_TRUE(good->shader);
    // A Cull Front left over from the failed parse would show here as "cull=1" after the pass
    // name.
    EXPECT_EQ(good->Dump(), "Shader \"G\"\nSubShader\n Pass \"\"\n");
}

TEST_F(PrismelMessageTests, CurrentShaderNameStaysAfterTheParse)
{
    auto result = Parse("Shader \"Hidden/Named\" { ; }");
    EXPECT_FALSE(result->shader);
    EXPECT_EQ(Prismel::GetCurrentShaderName(), "Hidden/Named");
    // Ends before any name is read, so the empty result shows that a new parse drops the name of
    // the one before it.
    Parse("Shader");
    EXPECT_EQ(Prismel::GetCurrentShaderName(), "");
}

// Long names, strings and messages are kept whole.
TEST_F(PrismelMessageTests, LongTextsAreKeptWhole)
{
    const std::string name(100000, 'n');
    const std::string message(70000, 'm');
    // The break after the message ends the #warning; without it the rest of the shader would
    // belong to the message.
    auto result = Parse("Shader \"" + name + "\" {\n#warning " + message + "\n Properties { _" + name +
                        " (\"" + name + "\", Float) = 1 } }");
    // An ASSERT, because the lines below dereference the tree; the one on the error count guards
    // begin() in the same way.
    ASSERT_TRUE(result->shader);
    EXPECT_EQ(result->shader->m_Name, name);
    EXPECT_EQ(Prismel::GetCurrentShaderName(), name);
    EXPECT_EQ(result->shader->m_Properties[0].m_Name, "_" + name);
    ASSERT_EQ(result->errors.GetErrors().size(), 1u);
    EXPECT_EQ(result->errors.GetErrors().begin()->message, message);
}
} // namespace
