Shader "Hidden/Internal-CombineDepthNormals" {
// The prepass's depth and world normals combined into one depth-normals texture.
SubShader {
    Pass {
        ZWrite Off ZTest Always Cull Off
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_UV = _glesMultiTexCoord0.xy;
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

varying highp vec2 v_UV;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _WorldToCamera;
void main()
{
    highp float z = texture2D(_CameraDepthTexture, v_UV).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 world = texture2D(_CameraNormalsTexture, v_UV).xyz * 2.0 - 1.0;
    highp vec3 local = mat3(_WorldToCamera) * world;
    highp vec3 view = normalize(vec3(local.xy, -local.z));
    // Nothing was drawn where the depth is the far plane: keep the clear value there.
    if (z >= 1.0)
        discard;
    gl_FragColor = vec4(EncodeViewNormal(view), EncodeFloatRG(depth01));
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
