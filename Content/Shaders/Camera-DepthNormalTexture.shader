Shader "Hidden/Camera-DepthNormalTexture" {
// View-space normals (xy) and linear depth (zw) of opaque objects.
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        ZWrite On ZTest LEqual Cull Back
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 v_NormalDepth;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    highp vec4 viewPos = glstate_matrix_modelview0 * _glesVertex;
    v_NormalDepth.xyz = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
    v_NormalDepth.w = -viewPos.z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
// The view normal in two channels (stereographic), the linear depth in two 8-bit channels.
lowp vec2 EncodeViewNormal(highp vec3 n)
{
    highp vec2 e = n.xy / (n.z + 1.0) / 1.7777;
    return e * 0.5 + 0.5;
}
highp vec2 EncodeFloatRG(highp float v)
{
    highp vec2 e = fract(vec2(1.0, 255.0) * min(v, 0.99999));
    e.x -= e.y / 255.0;
    return e;
}

varying highp vec4 v_NormalDepth;
void main()
{
    gl_FragColor = vec4(EncodeViewNormal(normalize(v_NormalDepth.xyz)), EncodeFloatRG(v_NormalDepth.w));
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
