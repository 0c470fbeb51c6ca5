Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
// Grass meshes of terrains: waving in the wind and cut out by the texture's alpha, unlit (the
// vertex colour is the grass's healthy or dry tint).
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Float) = 0.375
}
SubShader {
    Tags { "Queue"="Geometry+200" "RenderType"="Grass" }
    Pass {
        Cull Off ZWrite On ZTest LEqual
        Program "vp" {
            SubProgram "gles " {
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _WaveAndDistance;
uniform highp vec4 _CameraPosition;
uniform lowp vec4 _WavingTint;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
// The wind bends the top of the grass (its colour's alpha) along x and z; beyond the detail
// distance (the w of _WaveAndDistance, squared) the grass fades out.
vec4 Wave(vec4 vertex, lowp float top)
{
    highp float phase = _WaveAndDistance.x * 6.2831853 + (vertex.x + vertex.z) * 0.25;
    vertex.xz += vec2(sin(phase), cos(phase * 0.7)) * _WaveAndDistance.z * 0.02 * top;
    return vertex;
}
lowp float Fade(vec4 vertex)
{
    highp vec3 offset = vertex.xyz - _CameraPosition.xyz;
    return clamp(2.0 * (1.0 - dot(offset, offset) * _CameraPosition.w), 0.0, 1.0);
}
void main()
{
    vec4 vertex = Wave(_glesVertex, _glesColor.a);
    gl_Position = glstate_matrix_mvp * vertex;
    v_Color = vec4(_glesColor.rgb * _WavingTint.rgb * 2.0, Fade(vertex));
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    lowp vec4 texel = texture2D(_MainTex, v_UV);
    lowp float alpha = texel.a * v_Color.a;
    if (alpha < _Cutoff)
        discard;
    gl_FragColor = vec4(texel.rgb * v_Color.rgb, 1.0);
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
}
