Shader "Hidden/Camera-DepthTexture" {
// The depth of opaque objects: only the depth buffer of the target matters.
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        ZWrite On ZTest LEqual Cull Back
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
    gl_FragColor = vec4(0.0);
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
