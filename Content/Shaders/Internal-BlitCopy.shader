Shader "Hidden/BlitCopy" {
// The full-screen copy of image filters and of the screen: the source texture, unblended.
Properties {
    _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        ZTest Always Cull Off ZWrite Off Fog { Mode Off }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                SetTexture 0 [_MainTex] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
varying mediump vec2 v_UV;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 v_UV;
void main()
{
    gl_FragColor = texture2D(_MainTex, v_UV);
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
