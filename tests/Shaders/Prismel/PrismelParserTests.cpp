// Shader texts and the parse trees and messages they give.
#include "PrismelTestSupport.h"

namespace
{
class PrismelParserTests : public PrismelTest
{
};

// One row of a table: the name is printed when a check fails, and the text is parsed. In
// StateCommands the tree holds only what follows the pass name; in the other tables it is the
// whole dump.
struct TreeCase
{
    const char* name;
    std::string text;
    const char* tree;
    const char* messages;
};

// One subshader with one pass around the given pass body.
std::string InPass(const std::string& body)
{
    // Everything stays on one line, and the pass has no name, so the dump of such a text begins
    // with kPassHead.
    return "Shader \"S\" { SubShader { Pass { " + body + " } } }";
}

// The dump of InPass up to the point where state fields are listed. A row that expects an empty
// tree text therefore says that the pass ends up equal to a fresh state block.
const std::string kPassHead = "Shader \"S\"\nSubShader\n Pass \"\"";

// A field is listed only when it differs from its default, so a command that sets the default
// leaves no trace: "ZTest Less ZTest On" expects nothing, because On stores 4, the fresh value,
// over the earlier Less. Rows such as "Blend DstColor Zero Blend Off" use the same trick to show
// that the later command wins. "AlphaTest Greater 1 AlphaTest Off" resets the compare mode but
// keeps the reference of 1.
TEST_F(PrismelParserTests, StateCommands)
{
    // Whole-number fields drop the fraction toward zero: LOD 200.7 gives 200 and -1.5 gives -1.
    // One blend pair also fills the alpha pair, so SrcAlpha OneMinusSrcAlpha gives 5, 10, 5, 10,
    // and a single BlendOp is copied to alpha likewise. In "One One, Zero DstColor" the source of
    // 1 is the default and is not listed. ColorMask RGB is 14, the full 15 less the alpha bit of
    // 1. A color of three numbers gets an alpha of 1.
    const TreeCase cases[] = {
        {"lod", InPass("LOD 200.7"), " lod=200", ""},
        {"negative lod", InPass("LOD -1.5"), " lod=-1", ""},
        {"ztest values", InPass("ZTest Greater"), " ztest=5", ""},
        {"ztest off", InPass("ZTest Off"), " ztest=0", ""},
        {"ztest on", InPass("ZTest Less ZTest On"), "", ""},
        {"ztest property", InPass("ZTest [_ZTest]"), " ztest=[_ZTest]", ""},
        {"zwrite", InPass("ZWrite Off"), " zwrite=0", ""},
        {"zwrite property", InPass("ZWrite [_ZWrite]"), " zwrite=[_ZWrite]", ""},
        {"alpha test", InPass("AlphaTest Greater 0.5"), " atest=5 aref=0.5", ""},
        {"alpha test names", InPass("AlphaTest [_F] [_Cutoff]"), " atest=[_F] aref=[_Cutoff]", ""},
        {"alpha test on", InPass("AlphaTest On 0.25"), " atest=4 aref=0.25", ""},
        {"alpha test off", InPass("AlphaTest Greater 1 AlphaTest Off"), " aref=1", ""},
        {"cull", InPass("Cull Front"), " cull=1", ""},
        {"cull off", InPass("Cull Off"), " cull=0", ""},
        {"cull property", InPass("Cull [_Cull]"), " cull=[_Cull]", ""},
        {"offset", InPass("Offset -1, [_Units]"), " ofactor=-1 ounits=[_Units]", ""},
        {"lighting", InPass("Lighting On SeparateSpecular On"), " lighting=1 sepspec=1", ""},
        {"lighting off", InPass("Lighting True Lighting Off"), "", ""},
        {"alpha to mask", InPass("AlphaToMask On"), " a2m=1", ""},
        {"blend two factors", InPass("Blend SrcAlpha OneMinusSrcAlpha"), " src=5 dst=10 srca=5 dsta=10", ""},
        {"blend two pairs", InPass("Blend One One, Zero DstColor"), " dst=1 srca=0 dsta=2", ""},
        {"blend constants", InPass("Blend ConstantAlpha OneMinusConstantColor"), "", ""},
        {"blend names", InPass("Blend [_Src] [_Dst]"), " src=[_Src] dst=[_Dst] srca=[_Src] dsta=[_Dst]", ""},
        {"blend off", InPass("Blend DstColor Zero Blend Off"), "", ""},
        {"blend op", InPass("BlendOp RevSub"), " op=2 opa=2", ""},
        {"blend op pair", InPass("BlendOp Max, LogicalOrInverted"), " op=4 opa=20", ""},
        {"color mask", InPass("ColorMask RGB"), " cmask=14", ""},
        {"color mask off", InPass("ColorMask Off"), " cmask=0", ""},
        {"color mask property", InPass("ColorMask [_Mask]"), " cmask=[_Mask]", ""},
        {"color", InPass("Color (1, 0.5, [_G], 0)"), " color=(1,0.5,[_G],0)", ""},
        {"color three", InPass("Color (1,2,3)"), " color=(1,2,3,1)", ""},
        {"color property", InPass("Color [_Color]"), " color=[_Color]", ""},
        {"material",
         InPass("Material { Diffuse (1,1,1,1) Ambient [_A] Specular (0,0,1) Emission (1,0,0,0) "
                "Shininess [_Shininess] }"),
         " shininess=[_Shininess] diffuse=(1,1,1,1) ambient=[_A] specular=(0,0,1,1) emission=(1,0,0,0)", ""},
        {"color material", InPass("ColorMaterial AmbientAndDiffuse"), " colormat=2", ""},
        {"fog", InPass("Fog { Mode Exp2 Color (1,1,1,1) Density 0.1 Range 1, [_End] }"),
         " fogstart=1 fogend=[_End] fogdensity=0.1 fogcolor=(1,1,1,1) fogmode=3", ""},
        {"fog off", InPass("Fog { Mode Off }"), " fogmode=0", ""},
        {"fog mode property", InPass("Fog { Mode [_FogMode] }"), " fogmode=[_FogMode]", ""},
        {"stencil",
         InPass("Stencil { Ref 2 ReadMask [_R] WriteMask 7 Comp Equal Pass Replace Fail Zero "
                "ZFail IncrSat }"),
         " spass=2 sfail=1 szfail=3 scomp=3 srmask=[_R] swmask=7 sref=2", ""},
        {"stencil faces",
         InPass("Stencil { CompFront Less PassFront Invert FailFront IncrWrap ZFailFront "
                "DecrWrap CompBack [_C] PassBack DecrSat FailBack Keep ZFailBack Zero }"),
         " spassf=5 sfailf=6 szfailf=7 scompf=2 spassb=4 szfailb=1 scompb=[_C]", ""},
        {"gpu program id", InPass("GpuProgramID 12.9"), " gpuid=12", ""},
        {"bind channels",
         InPass("BindChannels { Bind \"vertex\", vertex Bind \"Tangent\", texcoord2 "
                "Bind \"color\", color }"),
         " channels={0>1,2>2,5>7 t=86 s=25}", ""},
        {"invalid binding", InPass("BindChannels { Bind \"normal\", vertex }"), "",
         "E0 Invalid channel binding (1 to 1)\n"},
        {"binding by other name", InPass("BindChannels { Bind \"foo\", ATTR3 }"), "", ""},
        {"keywords in any case", InPass("zwrite off CULL front"), " zwrite=0 cull=1", ""},
    };
    for (const TreeCase& c : cases)
    {
        auto result = Parse(c.text);
        EXPECT_EQ(result->Dump(), std::string(kPassHead) + c.tree + "\n") << c.name;
        EXPECT_EQ(result->Messages(), c.messages) << c.name;
    }
}

// State is inherited downward and in text order. A pass takes what its subshader has set before
// it, so ZTest Less between two passes reaches only the second, and ZWrite Off inside the first
// does not reach its neighbour. Closing a category brings back the outer state: the subshader
// after the inner category keeps Blend One One but not Cull Front, and the one after both has
// neither. Use and grab passes carry no state fields.
TEST_F(PrismelParserTests, Structure)
{
    // Tag names are compared in any case, and two opposite rules decide a clash. Inside one block
    // the last value wins: Queue=Geometry, then queue=Transparent, gives Transparent under the
    // first spelling. Between blocks the earlier value wins, whether the other block is on the
    // same level or in an inner pass, so a pass cannot change its subshader's LightMode. Fallback
    // and CustomEditor keep the last one given, while dependencies add up in order.
    const TreeCase cases[] = {
        {"fallback, editor and dependencies",
         "Shader \"S\" { Fallback \"A\" CustomEditor \"E1\" Dependency \"d1\" = \"X\" Fallback \"B\", 2 "
         "CustomEditor \"E2\" Dependency \"d2\" = \"Y\" }",
         "Shader \"S\" fallback=\"B\" editor=\"E2\" dep(\"d1\"=\"X\") dep(\"d2\"=\"Y\")\n", ""},
        {"fallback off", "Shader \"S\" { Fallback Off }", "Shader \"S\" fallbackoff\n", ""},
        {"subshader state reaches later passes only",
         "Shader \"S\" { SubShader { LOD 100 Cull Off Pass { ZWrite Off } ZTest Less Pass { } } }",
         "Shader \"S\"\nSubShader lod=100\n Pass \"\" zwrite=0 cull=0 lod=100\n Pass \"\" ztest=2 cull=0 "
         "lod=100\n",
         ""},
        {"categories nest and pass their state down",
         "Shader \"S\" { Category { Blend One One Category { Cull Front SubShader { Pass { } } } "
         "SubShader { Pass { } } } SubShader { Pass { } } }",
         "Shader \"S\"\nSubShader\n Pass \"\" cull=1 dst=1 dsta=1\nSubShader\n Pass \"\" dst=1 dsta=1\n"
         "SubShader\n Pass \"\"\n",
         ""},
        {"use pass and grab pass",
         "Shader \"S\" { SubShader { UsePass \"Other/BASE\" GrabPass { } GrabPass { Name \"grab\" \"_Grab\" "
         "Tags { \"A\" = \"1\" } Tags { \"a\" = \"2\" \"B\" = \"3\" } } } }",
         "Shader \"S\"\nSubShader\n UsePass \"Other/BASE\"\n GrabPass \"\" tex=\"\" tags={}\n"
         " GrabPass \"GRAB\" tex=\"_Grab\" tags={A=1,B=3}\n",
         ""},
        {"grab pass takes no state", "Shader \"S\" { SubShader { Name \"x\" Cull Off GrabPass { } } }",
         "Shader \"S\"\nSubShader\n GrabPass \"\" tex=\"\" tags={}\n", ""},
        {"inherited tags keep their value",
         "Shader \"S\" { SubShader { Tags { \"LightMode\" = \"Vertex\" } Pass { Tags { \"LightMode\" = "
         "\"ForwardBase\" \"Queue\" = \"Geometry\" } } } }",
         "Shader \"S\"\nSubShader tags={LightMode=Vertex}\n Pass \"\" "
         "tags={LightMode=Vertex,Queue=Geometry}\n",
         ""},
        {"a later tag of one block wins",
         "Shader \"S\" { SubShader { Tags { \"Queue\" = \"Geometry\" \"queue\" = \"Transparent\" } Pass { } "
         "} }",
         "Shader \"S\"\nSubShader tags={Queue=Transparent}\n Pass \"\" tags={Queue=Transparent}\n", ""},
        {"tags of identifiers", "Shader \"S\" { SubShader { Tags { RenderType = Opaque } Pass { } } }",
         "Shader \"S\"\nSubShader tags={RenderType=Opaque}\n Pass \"\" tags={RenderType=Opaque}\n", ""},
        {"an earlier tag block of the same level keeps its value",
         "Shader \"S\" { SubShader { Tags { \"Q\" = \"1\" } Tags { \"Q\" = \"2\" } Pass { } } }",
         "Shader \"S\"\nSubShader tags={Q=1}\n Pass \"\" tags={Q=1}\n", ""},
        {"channel bindings merge into inherited ones",
         "Shader \"S\" { SubShader { BindChannels { Bind \"vertex\", vertex Bind \"normal\", normal } "
         "Pass { BindChannels { Bind \"texcoord\", normal Bind \"texcoord1\", texcoord } } } }",
         "Shader \"S\"\nSubShader\n Pass \"\" channels={0>1,1>3,4>4 t=1A s=13}\n",
         "E0 Invalid channel binding (3 to 3)\n"},
    };
    // In the channel row the pass inherits 0>1 and 1>3. Its texcoord to normal is refused as "3 to
    // 3", so 1>3 survives, and 4>4 is added: targets 1, 3 and 4 give 0x1A, sources 0, 1 and 4 give
    // 0x13.
    for (const TreeCase& c : cases)
    {
        auto result = Parse(c.text);
        EXPECT_EQ(result->Dump(), c.tree) << c.name;
        EXPECT_EQ(result->Messages(), c.messages) << c.name;
    }
}

// The dump shows the stored kind, which follows the default value as well as the declared type: a
// Float given (4,3,2) becomes a Vector with 1 as its fourth number, and an Int is kept as a Float.
TEST_F(PrismelParserTests, Properties)
{
    // A range keeps its default first and its limits next, so Range(0, 2) = 1 is stored as
    // (1,0,2,0). Textures leave the four numbers at zero and record a dimension instead: 2D and
    // Rect both give 2, 3D gives 3, Cube 4 and Any 5. HideInInspector and PerRendererData, matched
    // in any case, become flag bits 1 and 2, hence flags=3, and leave the attribute list; other
    // attributes stay there as text in their order.
    const TreeCase cases[] = {
        {"every kind with defaults",
         "Shader \"S\" { Properties { _Color (\"Main Color\", Color) = (1,0.5,0.25,1) "
         "_Tint (\"Tint\", Color) = (1,2,3) _V (\"V\", Vector) = (1,2,3,4) _FV (\"FV\", Float) = (4,3,2) "
         "_F (\"F\", Float) = 0.5 _I (\"I\", Int) = 3 _R (\"R\", Range(0, 2)) = 1 "
         "_MainTex (\"Base\", 2D) = \"white\" { } _Cube (\"Cube\", Cube) = \"\" { TexGen CubeReflect } "
         "_Vol (\"Vol\", 3D) = \"gray\" { Matrix [_VolMatrix] LightmapMode 2D } _Rect (\"Rect\", Rect) = "
         "\"black\" "
         "_Any (\"Any\", Any) = \"bump\" {} } }",
         "Shader \"S\"\n"
         "Property _Color \"Main Color\" Color (1,0.5,0.25,1)\n"
         "Property _Tint \"Tint\" Color (1,2,3,1)\n"
         "Property _V \"V\" Vector (1,2,3,4)\n"
         "Property _FV \"FV\" Vector (4,3,2,1)\n"
         "Property _F \"F\" Float (0.5,0,0,0)\n"
         "Property _I \"I\" Float (3,0,0,0)\n"
         "Property _R \"R\" Range (1,0,2,0)\n"
         "Property _MainTex \"Base\" Texture (0,0,0,0) tex=\"white\" dim=2\n"
         "Property _Cube \"Cube\" Texture (0,0,0,0) tex=\"\" dim=4 texgen=4\n"
         "Property _Vol \"Vol\" Texture (0,0,0,0) tex=\"gray\" dim=3 matrix=_VolMatrix\n"
         "Property _Rect \"Rect\" Texture (0,0,0,0) tex=\"black\" dim=2\n"
         "Property _Any \"Any\" Texture (0,0,0,0) tex=\"bump\" dim=5\n",
         ""},
        {"attributes and flags",
         "Shader \"S\" { Properties { [hideininspector] [Toggle] [PERRENDERERDATA] [Enum(A,1,B,2)] "
         "_T (\"T\", Float) = 0 } }",
         "Shader \"S\"\nProperty _T \"T\" Float (0,0,0,0) [Toggle] [Enum(A,1,B,2)] flags=3\n", ""},
    };
    for (const TreeCase& c : cases)
    {
        // Each row gets a parse of its own, and the messages are compared too, so a property that
        // parses to the right tree but adds a warning still fails.
        auto result = Parse(c.text);
        EXPECT_EQ(result->Dump(), c.tree) << c.name;
        EXPECT_EQ(result->Messages(), c.messages) << c.name;
    }
}

TEST_F(PrismelParserTests, PassNameIsUpperCased)
{
    // Only letters change; the digit and the underscore stay as written. Grab pass names are
    // treated the same way, but the path of a UsePass is kept as it is.
    auto result = Parse(InPass("Name \"base_Pass1\""));
    EXPECT_EQ(result->Dump(), "Shader \"S\"\nSubShader\n Pass \"BASE_PASS1\"\n");
}
} // namespace
