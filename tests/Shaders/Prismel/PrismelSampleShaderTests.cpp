/*
 * Parses the sample shaders from end to end and checks that they give a tree and no messages. The
 * fixed-function sample is compared with its full dump, which ties properties, inherited state,
 * texture stages and the special passes together. The other samples are checked for success only,
 * under both device settings.
 */
#include "PrismelSampleShaders.h"
#include "PrismelTestSupport.h"

namespace
{
class PrismelSampleShaderTests : public PrismelTest
{
};

TEST_F(PrismelSampleShaderTests, FixedFunctionShader)
{
    auto result = Parse(PrismelSamples::kFixedFunction);
    EXPECT_EQ(result->Messages(), "");
    // Lighting Off and Comp Always are missing from the pass because they equal the defaults. The
    // category's tags appear on both the subshader and its pass.
    EXPECT_EQ(result->Dump(),
              "Shader \"Legacy/Diffuse Detail\" fallback=\"Legacy/VertexLit\"\n"
              "Property _Color \"Main Color\" Color (1,1,1,1)\n"
              "Property _MainTex \"Base (RGB)\" Texture (0,0,0,0) flags=1 tex=\"white\" dim=2\n"
              "Property _Detail \"Detail (RGB)\" Texture (0,0,0,0) tex=\"gray\" dim=2 texgen=2\n"
              "Property _Cutoff \"Alpha cutoff\" Range (0.5,0,1,0)\n"
              "SubShader lod=100 tags={Queue=AlphaTest,RenderType=TransparentCutout}\n"
              " Pass \"BASE\" atest=5 aref=[_Cutoff] cmask=14 diffuse=[_Color] ambient=[_Color] spass=2 "
              "sref=1 fogstart=0 fogend=100 fogcolor=(0.5,0.5,0.5,1) fogmode=1 channels={0>1,3>5 t=22 s=9} "
              "tags={Queue=AlphaTest,RenderType=TransparentCutout} lod=100\n"
              "  Stage tex=[_MainTex] color=0x01010102 alpha=0x01010102 const=[_Color]\n"
              "  Stage tex=[_Detail] color=0x02000101 alpha=0x01040004\n"
              " UsePass \"Legacy/VertexLit/SHADOWCASTER\"\n"
              " GrabPass \"GRAB\" tex=\"_GrabTexture\" tags={}\n");
}

TEST_F(PrismelSampleShaderTests, EverySampleParsesOnBothDevices)
{
    for (const std::string& text : PrismelSamples::All())
        for (int api : {kApiGLES20, kApiGLES30})
        {
            // Reset before each parse, so that no result rests on names registered by the text or
            // device before it.
            ResetShaderRegistries();
            auto result = Parse(text, api);
            EXPECT_TRUE(result->shader) << api << "\n" << text;
            EXPECT_EQ(result->Messages(), "") << api;
        }
    auto longShader = Parse(PrismelSamples::MakeLongShader(), kApiGLES20);
    ASSERT_TRUE(longShader->shader);
    // One for each turn of the generator's outer loop.
    EXPECT_EQ(longShader->shader->m_SubShaders.size(), 4u);
}
} // namespace
