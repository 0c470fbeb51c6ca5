Shader "Sprites/Default" {
// The sprite renderer's default material: the sprite's texture times its renderer's tint and the
// material's tint, blended over what is behind it by its alpha. Both faces draw, so that a
// sprite flipped by a negative scale still shows.
Properties {
    _MainTex ("Sprite Texture", 2D) = "white" {}
    _Color ("Tint", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off ZWrite Off ZTest LEqual
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Vector 0 [_Color]
                SetTexture 0 [_MainTex] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor * _Color;
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_FragColor = texture2D(_MainTex, v_UV) * v_Color;
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                Vector 0 [_Color]
                SetTexture 0 [_MainTex] 2D
                "#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
out lowp vec4 v_Color;
out mediump vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor * _Color;
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 v_Color;
in mediump vec2 v_UV;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = texture(_MainTex, v_UV) * v_Color;
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " { "" }
            SubProgram "gles3 " { "" }
        }
    }
}
Fallback Off
}
