Shader "Hidden/TerrainEngine/TreeImposter" {
// A tree prototype drawn into the imposter strip: its mesh unscaled and unbent
// (_TerrainEngineBendTree is the identity there), in the material colour (_Color), lit like the
// mesh trees by the terrain's first directional light over half ambient. The alpha written is
// the texture's alpha times _HalfOverCutoff (one half over the material's cutoff), so the
// billboards cut the picture out at one half wherever the tree itself is cut out.
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _HalfOverCutoff ("One half over the alpha cutoff", Float) = 1.0
}
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Cull Off ZWrite On ZTest LEqual
        Program "vp" {
            SubProgram "gles " {
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform lowp vec4 _TerrainTreeLightColors0;
varying lowp float v_Light;
varying mediump vec2 v_UV;
void main()
{
    highp vec3 p = _glesVertex.xyz;
    highp vec3 bent = (_TerrainEngineBendTree * vec4(p, 0.0)).xyz;
    p = mix(p, bent, clamp(p.y, 0.0, 1.0));
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
    highp float lit = clamp(dot(_glesNormal, _TerrainTreeLightDirections0.xyz), 0.0, 1.0);
    v_Light = 0.5 + 0.5 * lit * dot(_TerrainTreeLightColors0.rgb, vec3(0.3333));
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform mediump float _HalfOverCutoff;
varying lowp float v_Light;
varying mediump vec2 v_UV;
void main()
{
    lowp vec4 texel = texture2D(_MainTex, v_UV) * _Color;
    mediump float alpha = texel.a * _HalfOverCutoff;
    if (alpha < 0.5)
        discard;
    gl_FragColor = vec4(texel.rgb * v_Light * 2.0, clamp(alpha, 0.0, 1.0));
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " { "" }
        }
    }
}
}
