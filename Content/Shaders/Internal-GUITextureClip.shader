Shader "Hidden/Internal-GUITextureClip" {
// GUI textures inside a clip rectangle: the texture times the vertex colour, masked by _GUIClipTexture.
Properties {
    _MainTex ("Texture", 2D) = "white" {}
    _GUIClipTexture ("Clip", 2D) = "white" {}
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
                SetTexture 1 [_GUIClipTexture] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
uniform highp mat4 _GUIClipTextureMatrix;
varying mediump vec2 v_ClipUV;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
    v_UV = _glesMultiTexCoord0.xy;
    v_ClipUV = (_GUIClipTextureMatrix * _glesVertex).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
varying mediump vec2 v_ClipUV;
void main()
{
    lowp vec4 c = texture2D(_MainTex, v_UV) * v_Color;
    c.a *= texture2D(_GUIClipTexture, v_ClipUV).a;
    gl_FragColor = c;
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
