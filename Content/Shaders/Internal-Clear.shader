Shader "Hidden/Internal-Clear" {
// Clears part of a target by drawing over it: the vertex colour and the vertices' depth replace
// whatever is there.
SubShader {
    Tags { "Queue"="Overlay" }
    Pass {
        ZTest Always ZWrite On Cull Off
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
}
#endif
#ifdef FRAGMENT
varying lowp vec4 v_Color;
void main()
{
    gl_FragColor = v_Color;
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                Bind "color" Color
                "#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 v_Color;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
}
#endif
#ifdef FRAGMENT
in lowp vec4 v_Color;
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = v_Color;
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
