Shader "Hidden/TerrainEngine/Details/Vertexlit" {
// Detail meshes of terrains (stones, plants): the texture times the vertex colour, cut out by
// the texture's alpha, without lights.
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Float) = 0.375
}
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Cull Off ZWrite On ZTest LEqual
        Program "vp" {
            SubProgram "gles " {
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = vec4(_glesColor.rgb, 1.0);
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    lowp vec4 texel = texture2D(_MainTex, v_UV);
    lowp float alpha = texel.a * v_Color.a;
    if (alpha < _Cutoff)
        discard;
    gl_FragColor = vec4(texel.rgb * v_Color.rgb, 1.0);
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
