Shader "Hidden/UIKit/Textured Colored (TextureClip)" {
// The interface's texture-times-vertex-colour shader, blended over what is behind, cut by the alpha of a mask texture.
Properties {
    _MainTex ("Base (RGB), Alpha (A)", 2D) = "white" {}
    _ClipTex ("Mask (A)", 2D) = "white" {}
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
                SetTexture 0 [_MainTex] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
uniform highp vec4 _ClipRange0;
varying highp vec2 v_Clip0;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
    v_UV = _glesMultiTexCoord0.xy;
    v_Clip0 = (_glesVertex.xy * _ClipRange0.zw + _ClipRange0.xy) * 0.5 + vec2(0.5);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
uniform sampler2D _ClipTex;
varying highp vec2 v_Clip0;
void main()
{
    lowp vec4 col = texture2D(_MainTex, v_UV) * v_Color;
    highp float f = texture2D(_ClipTex, v_Clip0).a;
    col.a *= f;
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
