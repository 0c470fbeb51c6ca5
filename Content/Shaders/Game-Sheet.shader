Shader "Game/Sheet" {
// The board's sprite sheet: the texture times the tint, on meshes without vertex colours. Both
// faces draw: the board's sprites may be flipped by a negative scale. The board's clip keeps the
// blocks of its hidden spawn rows unseen until they fall in: nothing draws above the world y
// _ClipTop.x that stands behind the world depth _ClipTop.y, seen along the sign _ClipTop.z (0,
// the default, clips nothing). Blocks on the visible rows and raised blocks stand in front.
Properties {
    _Color ("Tint", Color) = (1,1,1,1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _ClipTop ("Clip Top", Vector) = (0,0,0,0)
}
SubShader {
    Tags { "Queue"="Geometry" "RenderType"="Opaque" }
    Pass {
        Cull Off ZWrite On ZTest LEqual
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Vector 0 [_Color]
                Vector 1 [_ClipTop]
                SetTexture 0 [_MainTex] 2D
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform lowp vec4 _Color;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
varying highp vec2 v_World;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _Color;
    v_UV = _glesMultiTexCoord0.xy;
    v_World = (_Object2World * _glesVertex).yz;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _ClipTop;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
varying highp vec2 v_World;
void main()
{
    if (v_World.x > _ClipTop.x && (v_World.y - _ClipTop.y) * _ClipTop.z > 0.0)
        discard;
    gl_FragColor = texture2D(_MainTex, v_UV) * v_Color;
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
