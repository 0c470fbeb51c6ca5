// The scanner alone: tokens, their values and the modes, as a text of one word per token.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PrismelGrammar.hpp"
#include "PrismelTestSupport.h"
#include "Runtime/Shaders/Prismel/PrismelParseState.h"
#include "Runtime/Shaders/Prismel/PrismelScanner.h"

namespace
{
std::string TokenText(int token)
{
    struct Named
    {
        int token;
        const char* name;
    };
    static const Named kKeywords[] = {
        {K_PASS, "Pass"},
        {K_SPASS, "StencilPass"},
        {K_FLOAT, "Float"},
        {K_SETTEXTURE, "SetTexture"},
        {K_ZTEST, "ZTest"},
        {K_BLEND, "Blend"},
        {K_COLORMASK, "ColorMask"},
        {K_FALSE, "Off"},
        {K_TRUE, "On"},
        {K_COLOR, "Color"},
        {K_BIND, "Bind"},
        {K_STENCIL, "Stencil"},
        {K_COLORMATERIAL, "ColorMaterial"},
        {K_ONE, "StageOne"},
        {K_CONSTANTCOLOR, "StageConstantColor"},
        {K_TEXGEN, "TexGen"},
        {K_COMBINE, "Combine"},
        {K_FOG, "Fog"},
        {K_MODE, "Mode"},
        {K_CULL, "Cull"},
    };
    for (const Named& named : kKeywords)
        if (named.token == token)
            return named.name;
    char text[96];
    switch (token)
    {
    case 0:
        return "END";
    case T_NUMBER:
        snprintf(text, sizeof(text), "N(%g)", double(prismellval.number));
        return text;
    case T_IDENTIFIER:
    case T_STRING:
    case T_BRACKETNAME:
    {
        const char* kind = token == T_IDENTIFIER ? "ID" : token == T_STRING ? "S" : "NAME";
        std::string value = std::string(kind) + "(" + prismellval.text + ")";
        Prismel::PrismelFreeTempString(prismellval.text);
        return value;
    }
    case T_CMASK:
        return "MASK(" + std::to_string(prismellval.intValue) + ")";
    case T_COMPARE:
        return "CMP(" + std::to_string(prismellval.intValue) + ")";
    case T_COMBSRC:
        return "SRC(" + std::to_string(prismellval.intValue) + ")";
    case T_BLENDFACTOR:
        return "BF(" + std::to_string(prismellval.intValue) + ")";
    case T_TEXDIM:
        return "DIM(" + std::to_string(prismellval.intValue) + ")";
    case T_VERTEXCOMP:
        return "VC(" + std::to_string(prismellval.intValue) + ")";
    case T_FOGMODE:
        return "FOG(" + std::to_string(prismellval.intValue) + ")";
    case T_STENCILOP:
        return "SOP(" + std::to_string(prismellval.intValue) + ")";
    case T_CULLMODE:
        return "CULL(" + std::to_string(prismellval.intValue) + ")";
    case T_COLORMATMODE:
        return "CM(" + std::to_string(prismellval.intValue) + ")";
    case T_TEXGENMODE:
        return "TG(" + std::to_string(prismellval.intValue) + ")";
    }
    if (token < 256)
    {
        snprintf(text, sizeof(text), "'%c'", token);
        return token > 32 && token < 127 ? text : "CHAR(" + std::to_string(token) + ")";
    }
    return "T" + std::to_string(token);
}

// Every token up to the end, and the line reached: "Pass ID(x) @3".
std::string Scan(const std::string& text)
{
    PrismelScanText(text.data(), text.size());
    std::string out;
    for (int guard = 0; guard < 1000; ++guard)
    {
        const int token = PrismelNextToken();
        if (token == 0)
            break;
        out += TokenText(token) + " ";
    }
    out += "@" + std::to_string(PrismelCurrentLine());
    PrismelEndScan();
    return out;
}

struct ScanCase
{
    const char* text;
    const char* tokens;
};

TEST(PrismelScannerTests, TokensValuesAndModes)
{
    const ScanCase cases[] = {
        // Keywords in any letter case, as whole longest matches only.
        {"pass PASS Pass Pass2 Passes Pass{", "Pass Pass Pass ID(Pass2) ID(Passes) Pass '{' @1"},
        {"_a #x a#1 9b", "ID(_a) ID(#x) ID(a#1) N(9) ID(b) @1"},
        // Combiner sources with two words need exactly one space.
        {"SetTexture previous alpha Previous  Alpha previous\talpha",
         "SetTexture SRC(4) SRC(0) ID(Alpha) SRC(0) ID(alpha) @1"},
        // Color-mask values only in the color-mask mode; bracketed names and Off keep it open.
        {"ColorMask RGB RGB", "ColorMask MASK(14) ID(RGB) @1"},
        {"ColorMask A", "ColorMask MASK(1) @1"},
        {"ColorMask 0 0", "ColorMask MASK(0) N(0) @1"},
        {"ColorMask rgba", "ColorMask MASK(15) @1"},
        {"ColorMask [_M] Off GBA", "ColorMask NAME(_M) Off MASK(7) @1"},
        // Bracketed names: no blank after "[", no tab or line break inside.
        {"[_MainTex] [ _MainTex] [a b.c,(d)] [a\tb]",
         "NAME(_MainTex) '[' ID(_MainTex) ']' NAME(a b.c,(d)) '[' ID(a) ID(b) ']' @1"},
        // Numbers: optional minus, no exponent, no plus.
        {"-.5 - 5 1.2.3 1e5 +3 7.", "N(-0.5) '-' N(5) N(1.2) N(0.3) N(1) ID(e5) '+' N(3) N(7) @1"},
        // Strings keep line breaks and count them.
        {"\"a\nb\nc\" x", "S(a\nb\nc) ID(x) @3"},
        // Line breaks: \r\n, \n\r, \r and \n each count one.
        {"a\r\nb\n\rc\rd\ne", "ID(a) ID(b) ID(c) ID(d) ID(e) @5"},
        // Comments: line comments end before the line break; block comments nest.
        {"a // b\nc", "ID(a) ID(c) @2"},
        {"a /* b /* c */ d */ e", "ID(a) ID(e) @1"},
        {"a /* \r\n \n\r */ b", "ID(a) ID(b) @4"},
        // "#line" sets the line of the next line; written against its digits it is a name.
        {"#line 40\nx", "ID(x) @40"},
        {"#line40 x", "ID(#line40) ID(x) @1"},
        {"#LINE\nx", "ID(x) @0"},
        // Compare words leave the compare mode, but not the stencil mode.
        {"ZTest Less Less", "ZTest CMP(2) ID(Less) @1"},
        {"Stencil { Pass Keep Less Less } Less",
         "Stencil '{' StencilPass SOP(0) CMP(2) CMP(2) '}' ID(Less) @1"},
        // After ZTest with a name the compare mode stays open: stage words are names there,
        // until a compare word or one of the mode-ending keywords.
        {"ZTest [_Z] Float SetTexture Blend Float", "ZTest NAME(_Z) ID(Float) ID(SetTexture) Blend Float @1"},
        {"ZTest [_Z] Pass SetTexture", "ZTest NAME(_Z) Pass SetTexture @1"},
        // The stage mode: its own words until "}", and One / ConstantColor as tokens of their own.
        {"One ConstantColor SetTexture One ConstantColor } One",
         "BF(1) BF(1) SetTexture StageOne StageConstantColor '}' BF(1) @1"},
        {"2D Combine } Combine", "DIM(2) Combine '}' ID(Combine) @1"},
        {"SetTexture TexGen CubeNormal Combine", "SetTexture TexGen TG(5) Combine @1"},
        // The bind mode: Color is a bind target there.
        {"Color Bind Color Color", "Color Bind VC(2) Color @1"},
        // A name that is no target keeps the bind mode open.
        {"Bind ATTR15 Bind ATTR16 TexCoord7 TexCoord7",
         "Bind VC(28) Bind ID(ATTR16) VC(12) ID(TexCoord7) @1"},
        // The fog mode: Off is a fog mode there.
        {"Fog { Mode Off Color } Off", "Fog '{' Mode FOG(0) Color '}' Off @1"},
        // The color-material mode skips everything but its two words, line breaks uncounted.
        {"ColorMaterial {\n x \n Emission Cull", "ColorMaterial CM(1) Cull @1"},
        // Characters no rule takes come as themselves; a zero byte ends the input.
        {"! ; \x7f", "'!' ';' CHAR(127) @1"},
        {"a \xc3\xa9", "ID(a) CHAR(195) CHAR(169) @1"},
    };
    for (const ScanCase& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

TEST(PrismelScannerTests, ZeroByteEndsTheInput)
{
    EXPECT_EQ(Scan(std::string("a\0b", 3)), "ID(a) @1");
}

TEST(PrismelScannerTests, LineDirectiveSaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(Scan("#line 99999999999999999999\nx"), "ID(x) @2147483647");
    EXPECT_EQ(Scan("#line 2147483647\nx\ny"), "ID(x) ID(y) @2147483647");
    // At most 255 digits are read; the 256th ends them and is consumed.
    EXPECT_EQ(Scan("#line " + std::string(255, '0') + "12 x"), "N(2) ID(x) @0");
}
} // namespace
