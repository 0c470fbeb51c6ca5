Shader "Hidden/Internal-GUITexture" {
// GUI textures: the texture times the vertex colour, blended over what is there.
Properties {
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Blend SrcAlpha OneMinusSrcAlpha ZTest Always Cull Off ZWrite Off Fog { Mode Off }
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
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
uniform highp mat4 glstate_matrix_mvp;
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
    gl_FragColor = texture2D(_MainTex, v_UV) * v_Color;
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
Fallback Off
}
