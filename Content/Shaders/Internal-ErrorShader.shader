Shader "Hidden/InternalErrorShader" {
// The last resort of every shader that cannot draw: magenta, nothing the device could refuse.
SubShader {
    Pass {
        ZTest LEqual ZWrite On Cull Back
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                "#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
void main()
{
    gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
"
            }
            SubProgram "gles3 " {
                Bind "vertex" Vertex
                "#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragData;
void main()
{
    _glesFragData = vec4(1.0, 0.0, 1.0, 1.0);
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
