Shader "Hidden/UIKit/Textured Colored 4" {
// The interface's texture-times-vertex-colour shader, blended over what is behind, cut by 4 soft-edged clip regions.
Properties {
    _MainTex ("Base (RGB), Alpha (A)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off ZWrite Off ZTest LEqual
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "color" Color
                Bind "texcoord" TexCoord0
                SetTexture 0 [_MainTex] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
uniform highp vec4 _ClipRange0;
uniform highp vec4 _ClipArgs0;
varying highp vec2 v_Clip0;
uniform highp vec4 _ClipRange1;
uniform highp vec4 _ClipArgs1;
varying highp vec2 v_Clip1;
uniform highp vec4 _ClipRange2;
uniform highp vec4 _ClipArgs2;
varying highp vec2 v_Clip2;
uniform highp vec4 _ClipRange3;
uniform highp vec4 _ClipArgs3;
varying highp vec2 v_Clip3;
highp vec2 Turn(highp vec2 v, highp vec2 sc)
{
    return vec2(v.x * sc.y - v.y * sc.x, v.x * sc.x + v.y * sc.y);
}
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
    v_UV = _glesMultiTexCoord0.xy;
    v_Clip0 = Turn(_glesVertex.xy, _ClipArgs0.zw) * _ClipRange0.zw + _ClipRange0.xy;
    v_Clip1 = Turn(_glesVertex.xy, _ClipArgs1.zw) * _ClipRange1.zw + _ClipRange1.xy;
    v_Clip2 = Turn(_glesVertex.xy, _ClipArgs2.zw) * _ClipRange2.zw + _ClipRange2.xy;
    v_Clip3 = Turn(_glesVertex.xy, _ClipArgs3.zw) * _ClipRange3.zw + _ClipRange3.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
uniform highp vec4 _ClipArgs0;
varying highp vec2 v_Clip0;
uniform highp vec4 _ClipArgs1;
varying highp vec2 v_Clip1;
uniform highp vec4 _ClipArgs2;
varying highp vec2 v_Clip2;
uniform highp vec4 _ClipArgs3;
varying highp vec2 v_Clip3;
void main()
{
    lowp vec4 col = texture2D(_MainTex, v_UV) * v_Color;
    highp vec2 e0 = (vec2(1.0) - abs(v_Clip0)) * _ClipArgs0.xy;
    highp vec2 e1 = (vec2(1.0) - abs(v_Clip1)) * _ClipArgs1.xy;
    highp vec2 e2 = (vec2(1.0) - abs(v_Clip2)) * _ClipArgs2.xy;
    highp vec2 e3 = (vec2(1.0) - abs(v_Clip3)) * _ClipArgs3.xy;
    highp float f = clamp(min(min(min(min(e0.x, e0.y), min(e1.x, e1.y)), min(e2.x, e2.y)), min(e3.x, e3.y)), 0.0, 1.0);
    col.a *= f;
    gl_FragColor = col;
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
