Shader "Hidden/Internal-PrePassCollectShadows" {
// Collects a directional light's shadows into screen space from the camera's depth texture:
// the pixel's world position (its view ray, carried in the normal, times its linear depth)
// is looked up in the shadow map. Red holds the shadow term (the light's shadow strength
// applied), green and blue the view depth over the far clip for the blur. A native shadow
// map is read through its comparison sampler.
Properties {
    _ShadowMapTexture ("", 2D) = "white" {}
}
SubShader {
    Pass {
        ZWrite Off ZTest Always Cull Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                SetTexture 0 [_CameraDepthTexture] 2D
                SetTexture 1 [_ShadowMapTexture] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Screen = gl_Position;
    v_Ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightShadowData;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w * 0.5 + 0.5;
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
    highp vec4 view = vec4(v_Ray * depth, 1.0);
    highp vec4 world = _CameraToWorld * view;
    highp vec4 coord = _World2Shadow * world;
    highp float lit = texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? _LightShadowData.x : 1.0;
    // Beyond the shadow distance the term fades to lit.
    highp float fade = clamp(-view.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    highp float encoded = depth * 255.0;
    gl_FragColor = vec4(mix(lit, 1.0, fade), floor(encoded) / 255.0, fract(encoded), 1.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "SHADOWS_NATIVE" }
                Bind "vertex" Vertex
                Bind "normal" Normal
                SetTexture 0 [_CameraDepthTexture] 2D
                SetTexture 1 [_ShadowMapTexture] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Screen = gl_Position;
    v_Ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : enable
uniform highp sampler2D _CameraDepthTexture;
// GLSL ES 1.00 has shadow samplers only through the 2.0 extension; without it the map is a
// plain depth texture (the 3.0 device's prepass maps are).
#ifdef GL_EXT_shadow_samplers
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightShadowData;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w * 0.5 + 0.5;
    highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
    highp vec4 view = vec4(v_Ray * depth, 1.0);
    highp vec4 world = _CameraToWorld * view;
    highp vec4 coord = _World2Shadow * world;
#ifdef GL_EXT_shadow_samplers
    highp float lit = mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, coord.xyz));
#else
    highp float lit = texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? _LightShadowData.x : 1.0;
#endif
    // Beyond the shadow distance the term fades to lit.
    highp float fade = clamp(-view.z * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    highp float encoded = depth * 255.0;
    gl_FragColor = vec4(mix(lit, 1.0, fade), floor(encoded) / 255.0, fract(encoded), 1.0);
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
