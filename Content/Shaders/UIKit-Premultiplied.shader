Shader "UIKit/Premultiplied Colored" {
// The interface's shader for textures whose colour is premultiplied by alpha.
Properties {
    _MainTex ("Base (RGB), Alpha (A)", 2D) = "white" {}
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

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
    v_UV = _glesMultiTexCoord0.xy;

}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;

void main()
{
    lowp vec4 col = texture2D(_MainTex, v_UV) * v_Color;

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
