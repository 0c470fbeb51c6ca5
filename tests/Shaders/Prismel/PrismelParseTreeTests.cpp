// The records of the parse tree: defaults, channel bindings and property attributes.
#include "PrismelTestSupport.h"

namespace
{
using namespace Prismel;

class PrismelParseTreeTests : public PrismelTest
{
};

TEST_F(PrismelParseTreeTests, FreshStateBlock)
{
    // These defaults are also what the dump leaves out, so a changed default alters the expected
    // text of many parser tests as well.
    const ParserShaderState state;
    EXPECT_EQ(DumpParserValue(state.m_ZTest), "4");
    EXPECT_EQ(DumpParserValue(state.m_ZWrite), "1");
    EXPECT_EQ(DumpParserValue(state.m_Cull), "2");
    EXPECT_EQ(DumpParserValue(state.m_ColorMask), "15");
    // Source, destination, source alpha and destination alpha in that order: 1, 0, 1, 0, which is
    // Blend One Zero for both pairs.
    EXPECT_EQ(DumpParserValue(state.m_BlendSrc) + DumpParserValue(state.m_BlendDst) +
                  DumpParserValue(state.m_BlendSrcAlpha) + DumpParserValue(state.m_BlendDstAlpha),
              "1010");
    for (const ParserValue* compare :
         {&state.m_StencilComp, &state.m_StencilCompFront, &state.m_StencilCompBack})
        EXPECT_EQ(DumpParserValue(*compare), "8");
    EXPECT_EQ(DumpParserValue(state.m_StencilReadMask) + " " + DumpParserValue(state.m_StencilWriteMask),
              "255 255");
    // The fog mode starts at -1, not 0, which keeps a block that never set it apart from one with
    // "Mode Off", which stores 0. The property of -1 means that the value is a plain number and
    // not read from a property.
    EXPECT_EQ(state.m_FogMode.m_Value, -1);
    EXPECT_EQ(state.m_FogMode.m_Property, -1);
    EXPECT_EQ(state.m_GpuProgramID, -1);
    // Fog parameters start out bound to properties, which the dump shows as names in brackets, so
    // a pass that sets none of them still refers to these four.
    EXPECT_EQ(DumpParserValue(state.m_FogStart) + DumpParserValue(state.m_FogEnd) +
                  DumpParserValue(state.m_FogDensity) + DumpParserColor(state.m_FogColor),
              "[vantu_FogStart][vantu_FogEnd][vantu_FogDensity][vantu_FogColor]");
    EXPECT_EQ(DumpParserColor(state.m_Color), "(0,0,0,1)");
    EXPECT_EQ(state.m_Channels.m_TargetMask | state.m_Channels.m_SourceMask, 0u);
}

TEST_F(PrismelParseTreeTests, ChannelBindingValidity)
{
    // Fixed-function targets take only matching sources, though a tangent may go to a texture
    // coordinate. Generic attributes are looser: even kSourceNone is valid for attribute 3, while
    // it is refused for the normal.
    const struct
    {
        int source, target;
        bool valid;
    } cases[] = {
        {kSourceVertex, kVertexCompVertex, true},     {kSourceNormal, kVertexCompNormal, true},
        {kSourceColor, kVertexCompColor, true},       {kSourceTangent, kVertexCompTexCoord2, true},
        {kSourceTexCoord, kVertexCompTexCoord, true}, {kSourceTexCoord1, kVertexCompTexCoord7, true},
        {kSourceNone, kVertexCompAttrib0 + 3, true},  {kSourceColor, kVertexCompAttrib15, true},
        {kSourceNormal, kVertexCompVertex, false},    {kSourceVertex, kVertexCompTexCoord0, false},
        {kSourceTexCoord, kVertexCompColor, false},   {kSourceNone, kVertexCompNormal, false},
    };
    for (const auto& c : cases)
    {
        // Both objects are made anew for each row, since the masks and the error list only gather
        // entries and would carry one row's result into the next.
        ShaderErrors errors;
        ParserBindChannels channels;
        channels.Bind(c.source, c.target, true, &errors);
        // A refused binding must change nothing: the slot stays at -1, its value when unbound, and
        // the target mask stays 0.
        EXPECT_EQ(channels.m_Source[c.target], c.valid ? c.source : -1) << c.source << " " << c.target;
        EXPECT_EQ(channels.m_TargetMask, c.valid ? 1u << c.target : 0u) << c.source << " " << c.target;
        EXPECT_EQ(errors.HasErrors(), !c.valid) << c.source << " " << c.target;
    }
    ShaderErrors errors;
    ParserBindChannels channels;
    channels.Bind(kSourceNormal, kVertexCompVertex, true, &errors);
    // The line is 0 because Bind is called with no scanner running. The numbers in the message are
    // the source and the target: normal is source 1, and vertex is target 1.
    EXPECT_EQ(DumpShaderErrors(errors), "E0 Invalid channel binding (1 to 1)\n");
    // Unvalidated, any pair binds; target 0 only marks its source.
    channels.Bind(kSourceNormal, kVertexCompVertex, false, &errors);
    // Afterwards the target mask holds only bit 1 from the vertex target, while the source mask
    // holds normal and tangent.
    channels.Bind(kSourceTangent, kVertexCompNone, false, &errors);
    EXPECT_EQ(channels.m_Source[kVertexCompVertex], kSourceNormal);
    EXPECT_EQ(channels.m_TargetMask, 1u << kVertexCompVertex);
    EXPECT_EQ(channels.m_SourceMask, 1u << kSourceNormal | 1u << kSourceTangent);
}

TEST_F(PrismelParseTreeTests, MergeKeepsTargetsTheOtherDoesNotBind)
{
    // Both sides bind the color target, so the merge has to choose: the argument's texcoord
    // replaces the color source held before.
    ParserBindChannels mine, other;
    // No error list is needed here, as the pair is not validated.
    mine.Bind(kSourceVertex, kVertexCompVertex, false, nullptr);
    mine.Bind(kSourceColor, kVertexCompColor, false, nullptr);
    other.Bind(kSourceTexCoord, kVertexCompColor, false, nullptr);
    other.Bind(kSourceNormal, kVertexCompNormal, false, nullptr);
    mine.Merge(other);
    EXPECT_EQ(mine.m_Source[kVertexCompVertex], kSourceVertex);
    EXPECT_EQ(mine.m_Source[kVertexCompColor], kSourceTexCoord);
    EXPECT_EQ(mine.m_Source[kVertexCompNormal], kSourceNormal);
    EXPECT_EQ(mine.m_TargetMask, 1u << 1 | 1u << 2 | 1u << 3);
    // The source masks are joined, not worked out again from the slots: bit 2 for the color source
    // stays set though no target reads it any more.
    EXPECT_EQ(mine.m_SourceMask, 1u << 0 | 1u << 1 | 1u << 2 | 1u << 3);
}

TEST_F(PrismelParseTreeTests, SourceChannelNames)
{
    // Names match in any case, as "TexCoord1" shows. Only texcoord and texcoord1 exist as sources,
    // so "texcoord2" gives kSourceNone even though it is a valid target name.
    EXPECT_EQ(ParserSourceChannelFromName("vertex"), kSourceVertex);
    EXPECT_EQ(ParserSourceChannelFromName("TexCoord1"), kSourceTexCoord1);
    EXPECT_EQ(ParserSourceChannelFromName("tangent"), kSourceTangent);
    EXPECT_EQ(ParserSourceChannelFromName("texcoord2"), kSourceNone);
    EXPECT_EQ(ParserSourceChannelFromName(""), kSourceNone);
}
} // namespace
