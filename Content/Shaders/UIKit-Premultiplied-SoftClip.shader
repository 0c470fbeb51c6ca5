Shader "UIKit/Premultiplied Colored (SoftClip)" {
// The interface's shader for textures whose colour is premultiplied by alpha, cut by one soft-edged region given as the texture's offset and scale.
Properties {
    _MainTex ("Base (RGB), Alpha (A)", 2D) = "white" {}
    _ClipSharpness ("Clip Sharpness", Vector) = (20,20,0,0)
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off ZWrite Off ZTest LEqual
        Blend One OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                SetTexture 0 [_MainTex] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
uniform highp vec4 _MainTex_ST;
varying highp vec2 v_Clip0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
    v_UV = _glesMultiTexCoord0.xy;
    v_Clip0 = _glesVertex.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
uniform highp vec4 _ClipSharpness;
varying highp vec2 v_Clip0;
void main()
{
    lowp vec4 col = texture2D(_MainTex, v_UV) * v_Color;
    highp vec2 e0 = (vec2(1.0) - abs(v_Clip0)) * _ClipSharpness.xy;
    highp float f = clamp(min(e0.x, e0.y), 0.0, 1.0);
    col *= f;
    gl_FragColor = col;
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
