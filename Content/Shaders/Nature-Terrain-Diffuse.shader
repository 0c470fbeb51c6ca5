Shader "Nature/Terrain/Diffuse" {
// Terrain ground near the camera: four splat layers, each tiled over the terrain, weighted by
// the red, green, blue and alpha of the control texture (the alphamap). Further groups of four
// layers are added on top by the add-pass shader; distant ground uses the base-map shader.
Properties {
    _Control ("Control (RGBA)", 2D) = "red" {}
    _Splat3 ("Layer 3 (A)", 2D) = "white" {}
    _Splat2 ("Layer 2 (B)", 2D) = "white" {}
    _Splat1 ("Layer 1 (G)", 2D) = "white" {}
    _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    _MainTex ("BaseMap (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "SplatCount"="4" "Queue"="Geometry-100" "RenderType"="Opaque" }
    Pass {
        Cull Back ZWrite On ZTest LEqual
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Vector 0 [_Splat0_ST]
                Vector 1 [_Splat1_ST]
                Vector 2 [_Splat2_ST]
                Vector 3 [_Splat3_ST]
                SetTexture 0 [_Control] 2D
                SetTexture 1 [_Splat0] 2D
                SetTexture 2 [_Splat1] 2D
                SetTexture 3 [_Splat2] 2D
                SetTexture 4 [_Splat3] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
varying highp vec2 v_Control;
varying highp vec4 v_UV01;
varying highp vec4 v_UV23;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec2 uv = _glesMultiTexCoord0.xy;
    v_Control = uv;
    v_UV01 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);
    v_UV23 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
varying highp vec2 v_Control;
varying highp vec4 v_UV01;
varying highp vec4 v_UV23;
void main()
{
    lowp vec4 weights = texture2D(_Control, v_Control);
    lowp vec3 color = weights.r * texture2D(_Splat0, v_UV01.xy).rgb;
    color += weights.g * texture2D(_Splat1, v_UV01.zw).rgb;
    color += weights.b * texture2D(_Splat2, v_UV23.xy).rgb;
    color += weights.a * texture2D(_Splat3, v_UV23.zw).rgb;
    gl_FragColor = vec4(color, 1.0);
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
Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"
Dependency "BaseMapShader" = "Diffuse"
}
