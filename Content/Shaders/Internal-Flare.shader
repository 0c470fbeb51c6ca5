Shader "Hidden/Internal-Flare" {
// Lens flares: the flare texture times the vertex colour, added over everything.
Properties {
    _FlareTexture ("Flare", 2D) = "black" {}
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Blend One One ZTest Always ZWrite Off Cull Off Fog { Mode Off }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                SetTexture 0 [_FlareTexture] 2D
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
uniform sampler2D _FlareTexture;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_FragColor = texture2D(_FlareTexture, v_UV) * v_Color;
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
