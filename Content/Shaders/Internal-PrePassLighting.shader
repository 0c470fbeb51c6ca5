Shader "Hidden/Internal-PrePassLighting" {
// Lights the prepass: the light buffer gets, per pixel, the light's colour times N.L times its
// attenuation, from the normals and depth of the base pass. Pass 0 writes 2^-light into a buffer
// that starts white (multiplying); pass 1 adds the light itself (HDR, the buffer starts black).
// A shadowed spot light reads its shadow map, a point light its cube of caster distances (over
// the range, encoded in four 8-bit steps), the main directional light its shadows collected into
// screen space.
SubShader {
    Pass {
        ZWrite Off
        Blend DstColor Zero
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "SPOT" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_SPOT

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    // Without HDR the buffer multiplies: it holds 2^-light, starting at white.
    gl_FragColor = exp2(-vec4(light, 0.0));
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_SPOT
#define SHADOW_DEPTH_MAP

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    // Without HDR the buffer multiplies: it holds 2^-light, starting at white.
    gl_FragColor = exp2(-vec4(light, 0.0));
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : enable
#define LIGHT_SPOT
#define SHADOW_NATIVE_MAP
// GLSL ES 1.00 has shadow samplers only through the 2.0 extension; without it the map is a
// plain depth texture (the 3.0 device's prepass maps are).
#ifndef GL_EXT_shadow_samplers
#undef SHADOW_NATIVE_MAP
#define SHADOW_DEPTH_MAP
#endif

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    // Without HDR the buffer multiplies: it holds 2^-light, starting at white.
    gl_FragColor = exp2(-vec4(light, 0.0));
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "DIRECTIONAL" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_DIRECTIONAL

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    // Without HDR the buffer multiplies: it holds 2^-light, starting at white.
    gl_FragColor = exp2(-vec4(light, 0.0));
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_DIRECTIONAL
#define SHADOW_SCREEN_TERM

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    // Without HDR the buffer multiplies: it holds 2^-light, starting at white.
    gl_FragColor = exp2(-vec4(light, 0.0));
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "DIRECTIONAL_COOKIE" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_DIRECTIONAL_COOKIE

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    // Without HDR the buffer multiplies: it holds 2^-light, starting at white.
    gl_FragColor = exp2(-vec4(light, 0.0));
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "POINT" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_POINT

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    // Without HDR the buffer multiplies: it holds 2^-light, starting at white.
    gl_FragColor = exp2(-vec4(light, 0.0));
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "POINT" "SHADOWS_CUBE" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_POINT
#define SHADOW_CUBE_MAP

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    // Without HDR the buffer multiplies: it holds 2^-light, starting at white.
    gl_FragColor = exp2(-vec4(light, 0.0));
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "POINT_COOKIE" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_POINT_COOKIE

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    // Without HDR the buffer multiplies: it holds 2^-light, starting at white.
    gl_FragColor = exp2(-vec4(light, 0.0));
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " { "" }
        }
    }
    Pass {
        ZWrite Off
        Blend One One
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "SPOT" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_SPOT

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "SPOT" "SHADOWS_DEPTH" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_SPOT
#define SHADOW_DEPTH_MAP

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : enable
#define LIGHT_SPOT
#define SHADOW_NATIVE_MAP
// GLSL ES 1.00 has shadow samplers only through the 2.0 extension; without it the map is a
// plain depth texture (the 3.0 device's prepass maps are).
#ifndef GL_EXT_shadow_samplers
#undef SHADOW_NATIVE_MAP
#define SHADOW_DEPTH_MAP
#endif

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "DIRECTIONAL" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_DIRECTIONAL

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_DIRECTIONAL
#define SHADOW_SCREEN_TERM

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "DIRECTIONAL_COOKIE" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_DIRECTIONAL_COOKIE

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "POINT" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_POINT

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "POINT" "SHADOWS_CUBE" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_POINT
#define SHADOW_CUBE_MAP

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    gl_FragColor = vec4(light, 0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Keywords { "POINT_COOKIE" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _LightAsQuad;
varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
void main()
{
    highp vec4 pos = glstate_matrix_mvp * _glesVertex;
    gl_Position = pos;
    v_Screen = vec4((pos.xy + pos.ww) * 0.5, 0.0, pos.w);
    // A volume's ray is its view-space position; a quad's comes in its normal (z towards the view).
    highp vec3 volumeRay = (glstate_matrix_modelview0 * _glesVertex).xyz;
    highp vec3 quadRay = vec3(_glesNormal.xy, -_glesNormal.z);
    v_Ray = mix(volumeRay, quadRay, _LightAsQuad.x);
}
#endif
#ifdef FRAGMENT
#define LIGHT_POINT_COOKIE

varying highp vec4 v_Screen;
varying highp vec3 v_Ray;
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTexture0;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _LightMatrix0;
#if defined(SHADOW_SCREEN_TERM)
uniform sampler2D _ShadowMapTexture;
#elif defined(SHADOW_DEPTH_MAP)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOW_NATIVE_MAP)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOW_CUBE_MAP)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
#endif
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
// The attenuation ramp of the built-in attenuation texture, over distance squared / range squared.
highp float Falloff(highp float t)
{
    highp float f = 1.0 / (1.0 + 25.0 * t);
    if (t > 0.64)
        f *= 1.0 - (t - 0.64) / 0.36;
    return t >= 1.0 ? 0.0 : f;
}
void main()
{
    highp vec2 uv = v_Screen.xy / v_Screen.w;
    highp float z = texture2D(_CameraDepthTexture, uv).r;
    highp float depth01 = 1.0 / (_ZBufferParams.x * z + _ZBufferParams.y);
    highp vec3 ray = v_Ray * (-_ProjectionParams.z / v_Ray.z);
    highp vec3 viewPos = ray * depth01;
    // The camera's transform looks along +z, its view space along -z.
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#if defined(LIGHT_DIRECTIONAL) || defined(LIGHT_DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float atten = 1.0;
#ifdef LIGHT_DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
#endif
#else
    highp vec3 offset = _LightPos.xyz - worldPos;
    highp float atten = Falloff(dot(offset, offset) * _LightPos.w);
    highp vec3 toLight = normalize(offset);
#ifdef LIGHT_SPOT
    highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
    highp vec2 cookieUV = cookie.xy / cookie.w;
    bool inside = cookie.w < 0.0 && all(greaterThanEqual(cookieUV, vec2(0.0))) && all(lessThanEqual(cookieUV, vec2(1.0)));
    atten *= inside ? texture2D(_LightTexture0, cookieUV).w : 0.0;
#endif
#endif
    // Shadows: the collected screen-space term of the main directional light, or the spot
    // light's own map (the light's shadow strength kept in _LightShadowData.x).
#if defined(SHADOW_SCREEN_TERM)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOW_DEPTH_MAP) || defined(SHADOW_NATIVE_MAP)
    highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);
    highp vec3 shadowPos = shadowCoord.xyz / shadowCoord.w;
#ifdef SHADOW_NATIVE_MAP
    atten *= mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, shadowPos));
#else
    atten *= texture2D(_ShadowMapTexture, shadowPos.xy).r < shadowPos.z ? _LightShadowData.x : 1.0;
#endif
#elif defined(SHADOW_CUBE_MAP)
    // The cube holds each caster's distance from the light over the range, in four 8-bit steps.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = dot(textureCube(_ShadowMapTexture, fromLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, toLight)) * atten;

    gl_FragColor = vec4(light, 0.0);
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
