Shader "Nature/Terrain/Tree" {
// Mesh trees of terrains: the mesh scaled by the instance (_Scale), bent by the wind
// (_TerrainEngineBendTree, more towards the top), squashed towards the plane facing the camera
// as the tree nears its billboard (_SquashPlaneNormal, _SquashAmount), in the material colour
// times the tree's colour (_Color), cut out at _Cutoff, lit by the terrain's first directional
// light (_TerrainTreeLightDirections0, _TerrainTreeLightColors0) over half ambient.
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    _Cutoff ("Alpha cutoff", Float) = 0.5
}
SubShader {
    Tags { "RenderType"="Opaque" }
    Pass {
        Cull Off ZWrite On ZTest LEqual
        Program "vp" {
            SubProgram "gles " {
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _Scale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform lowp vec4 _TerrainTreeLightColors0;
varying lowp float v_Light;
varying mediump vec2 v_UV;
void main()
{
    highp vec3 p = _glesVertex.xyz * _Scale.xyz;
    highp vec3 bent = (_TerrainEngineBendTree * vec4(p, 0.0)).xyz;
    p = mix(p, bent, clamp(p.y, 0.0, 1.0));
    highp vec3 n = _SquashPlaneNormal.xyz;
    highp vec3 onPlane = p - (dot(n, p) + _SquashPlaneNormal.w) * n;
    p = mix(onPlane, p, _SquashAmount);
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
    highp float lit = clamp(dot(_glesNormal, _TerrainTreeLightDirections0.xyz), 0.0, 1.0);
    v_Light = 0.5 + 0.5 * lit * dot(_TerrainTreeLightColors0.rgb, vec3(0.3333));
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
varying lowp float v_Light;
varying mediump vec2 v_UV;
void main()
{
    lowp vec4 texel = texture2D(_MainTex, v_UV) * _Color;
    if (texel.a < _Cutoff)
        discard;
    gl_FragColor = vec4(texel.rgb * v_Light * 2.0, 1.0);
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
Dependency "BillboardShader" = "Hidden/TerrainEngine/TreeImposter"
}
