/*
 * Provides two fixed shader texts and one built by a loop, all meant to parse without messages.
 * The first covers fixed-function state, the second compiled programs for two devices, and the
 * built one repeats both kinds of pass to reach a useful length. All() hands them out together, so
 * a text added there is also picked up by the test that parses each of them on both devices.
 */
#pragma once
// Whole shader texts as authors write them: the seeds of the parser's fuzz target, the input
// of its benchmark and a test of their own.
#include <string>
#include <vector>

namespace PrismelSamples
{
// The SHADER delimiter is needed because the text holds a parenthesis followed by a quote, as in
// "Base (RGB)", which would end a plain raw string. One test compares the full dump of this text,
// so a change here has to be matched there.
inline const char* const kFixedFunction = R"SHADER(Shader "Legacy/Diffuse Detail" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    [HideInInspector] _MainTex ("Base (RGB)", 2D) = "white" {}
    _Detail ("Detail (RGB)", 2D) = "gray" { TexGen ObjectLinear }
    _Cutoff ("Alpha cutoff", Range(0,1)) = 0.5
}
Category {
    Tags { "Queue"="AlphaTest" "RenderType"="TransparentCutout" }
    Lighting Off
    SubShader {
        LOD 100
        Pass {
            Name "BASE"
            AlphaTest Greater [_Cutoff]
            ColorMask RGB
            Material { Diffuse [_Color] Ambient [_Color] }
            Fog { Mode Linear Range 0, 100 Color (0.5,0.5,0.5,1) }
            Stencil { Ref 1 Comp Always Pass Replace }
            BindChannels { Bind "Vertex", vertex Bind "texcoord", texcoord0 }
            SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }
            SetTexture [_Detail] { combine previous * texture Double, previous }
        }
        UsePass "Legacy/VertexLit/SHADOWCASTER"
        GrabPass { Name "grab" "_GrabTexture" }
    }
}
Fallback "Legacy/VertexLit", 1
}
)SHADER";

// Each program has a subprogram for both devices, so either setting finds its own. The two differ
// on purpose: the gles one binds a matrix and a vector directly, the gles3 one goes through a
// constant buffer, and SetTexture appears with and without an index. Program sources are quoted
// strings that run over several lines, and the # lines in them are part of the string, not
// directives to the scanner.
inline const char* const kPrograms = R"SHADER(Shader "Mobile/Programs" {
Properties { _MainTex ("Base", 2D) = "white" {} _Shift ("Shift", Vector) = (0,0,0,1) }
SubShader {
    Tags { "LightMode"="ForwardBase" }
    Pass {
        ZWrite On ZTest LEqual Cull Back
        Blend SrcAlpha OneMinusSrcAlpha, One Zero
        BlendOp Add
        Program "vp" {
            SubProgram "gles " {
                Keywords { "DIRECTIONAL" "LIGHTMAP_OFF" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Matrix 0 [glstate_matrix_mvp]
                Vector 4 [_Shift]
                "#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif"
            }
            SubProgram "gles3 " {
                Keywords { "DIRECTIONAL" "LIGHTMAP_ON" }
                ConstBuffer "$Globals" 32
                Vector 0 [_Shift]
                BindCB "$Globals" 0
                "#version 300 es
void main() {}"
            }
        }
        Program "fp" {
            SubProgram "gles " { SetTexture 0 [_MainTex] 2D "void main() {}" }
            SubProgram "gles3 " { SetTexture [_MainTex] 2D "void main() {}" }
        }
    }
}
Fallback Off
}
)SHADER";

// A shader of about 200 lines: four subshaders of fixed-function and program passes.
inline std::string MakeLongShader()
{
    std::string text = "Shader \"Bench/Long\" {\nProperties {\n";
    // Declares _Color0 to _Color11. The passes below use _Color0 to _Color3, so a count under four
    // would leave them naming undeclared properties.
    for (int i = 0; i < 12; ++i)
        text +=
            "    _Color" + std::to_string(i) + " (\"Color " + std::to_string(i) + "\", Color) = (1,1,1,1)\n";
    text += "    _MainTex (\"Base\", 2D) = \"white\" {}\n    _Cutoff (\"Cutoff\", Range(0,1)) = 0.5\n}\n";
    for (int sub = 0; sub < 4; ++sub)
    {
        // Detail levels run 100, 200, 300, 400, so the subshaders differ in this value while their
        // passes are the same.
        text += "SubShader {\n    Tags { \"Queue\"=\"Geometry\" \"RenderType\"=\"Opaque\" }\n    LOD " +
                std::to_string(100 * (sub + 1)) + "\n";
        // Holds two texture stages, the first with separate color and alpha combines, so stage
        // parsing weighs in the benchmark too.
        text += "    Pass {\n        Name \"FIXED\"\n        Lighting On\n        ZWrite On\n"
                "        Cull Back\n        Blend SrcAlpha OneMinusSrcAlpha\n        ColorMask RGBA\n"
                "        Material { Diffuse [_Color0] Ambient (0.2,0.2,0.2,1) Shininess 0.7 }\n"
                "        SetTexture [_MainTex] { constantColor [_Color1] combine texture * primary Double, "
                "texture * constant }\n        SetTexture [_MainTex] { combine previous * texture }\n    }\n";
        // The pass adds LightMode to the Queue and RenderType it inherits; the names do not clash,
        // so all three remain.
        text += "    Pass {\n        Name \"PROGRAM\"\n        Tags { \"LightMode\"=\"ForwardBase\" }\n"
                "        ZTest LEqual\n        Program \"vp\" {\n";
        // Writes the same body under both names, so the vertex program has a match on either
        // device. The trailing blank is part of each name, as in kPrograms.
        for (const char* api : {"gles ", "gles3 "})
            text += std::string("            SubProgram \"") + api +
                    "\" {\n                Keywords { \"DIRECTIONAL\" }\n"
                    "                Bind \"vertex\" Vertex\n                Bind \"normal\" Normal\n"
                    "                Matrix 0 [glstate_matrix_mvp]\n                Vector 4 [_Color2]\n"
                    "                Vector 5 [_Color3]\n                \"void main() {\n"
                    "    gl_Position = vec4(0.0);\n}\"\n            }\n";
        // The fragment program has a gles subprogram only, and the text must still parse without
        // messages on the other device.
        text += "        }\n        Program \"fp\" {\n"
                "            SubProgram \"gles \" {\n                SetTexture 0 [_MainTex] 2D\n"
                "                Float 0 [_Cutoff]\n                \"void main() {}\"\n            }\n"
                "        }\n    }\n}\n";
    }
    // Closes the brace opened with the shader name; the fallback has to come before it, as text
    // after a complete shader is a syntax error.
    return text + "Fallback \"Diffuse\"\n}\n";
}

// Gives copies in a fixed order, and the long shader is built again on each call, so a caller that
// measures time should fetch the texts beforehand.
inline std::vector<std::string> All()
{
    return {kFixedFunction, kPrograms, MakeLongShader()};
}
} // namespace PrismelSamples
