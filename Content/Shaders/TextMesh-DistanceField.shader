Shader "TextMesh/Distance Field" {
// Text of the text mesh toolkit from a distance-field atlas: a face with dilation, an outline
// with its width and softness, an optional outer layer (a halo) and an offset layer (a
// displaced copy), each scaled by the ratios the toolkit keeps. The depth test comparison is a
// property, so that overlay text can draw over everything.
Properties {
    _MainTex ("Font Atlas", 2D) = "white" {}
    _FaceColor ("Face Color", Color) = (1,1,1,1)
    _FaceDilation ("Face Dilation", Float) = 0
    _OutlineColor ("Outline Color", Color) = (0,0,0,1)
    _OutlineWidth ("Outline Width", Float) = 0
    _OutlineSoftness ("Outline Softness", Float) = 0
    _OuterColor ("Outer Color", Color) = (0,0,0,0.5)
    _OuterOffset ("Outer Offset", Float) = 0
    _OuterExtent ("Outer Extent", Float) = 0
    _LayerColor ("Layer Color", Color) = (0,0,0,0.5)
    _LayerOffsetX ("Layer Offset X", Float) = 0
    _LayerOffsetY ("Layer Offset Y", Float) = 0
    _LayerDilation ("Layer Dilation", Float) = 0
    _LayerSoftness ("Layer Softness", Float) = 0
    _RegularWeight ("Regular Weight", Float) = 0
    _BoldWeight ("Bold Weight", Float) = 0.75
    _DistanceRange ("Distance Range", Float) = 4
    _FaceRatio ("Face Ratio", Float) = 1
    _OuterRatio ("Outer Ratio", Float) = 1
    _LayerRatio ("Layer Ratio", Float) = 1
    _PerspectiveFilter ("Perspective Filter", Float) = 0.875
    _LightDirection ("Light Direction", Float) = 0
    _DepthTest ("Depth Test", Float) = 4
}
SubShader {
    Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
    Pass {
        Cull Off ZWrite Off ZTest [_DepthTest]
        Blend SrcAlpha OneMinusSrcAlpha
        Program "vp" {
            SubProgram "gles " {
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _MainTex_TexelSize;
uniform lowp vec4 _FaceColor;
uniform lowp vec4 _OutlineColor;
uniform lowp vec4 _OuterColor;
uniform lowp vec4 _LayerColor;
uniform mediump float _FaceDilation;
uniform mediump float _OutlineWidth;
uniform mediump float _OutlineSoftness;
uniform mediump float _OuterOffset;
uniform mediump float _OuterExtent;
uniform mediump float _LayerOffsetX;
uniform mediump float _LayerOffsetY;
uniform mediump float _LayerDilation;
uniform mediump float _LayerSoftness;
uniform mediump float _RegularWeight;
uniform mediump float _BoldWeight;
uniform mediump float _DistanceRange;
uniform mediump float _FaceRatio;
uniform mediump float _OuterRatio;
uniform mediump float _LayerRatio;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
// Coverage of a shape whose edge lies at signed distance 0, softened over soft texels.
mediump float Cover(mediump float distance, mediump float soft)
{
    return clamp(distance / max(soft, 0.001) + 0.5, 0.0, 1.0);
}
void main()
{
    // The atlas keeps 0.5 on the glyph's edge and spreads the distance range over 0 .. 1.
    mediump float range = max(_DistanceRange, 0.001);
    mediump float d = (texture2D(_MainTex, v_UV).a - 0.5) * 2.0 * range;
    // The vertex alpha carries the text's alpha halved, plus 128 for bold.
    mediump float bold = step(0.5, v_Color.a);
    mediump float alpha = clamp((v_Color.a - bold * 128.0 / 255.0) * 2.0, 0.0, 1.0);
    mediump float weight = mix(_RegularWeight, _BoldWeight, bold) / range;
    mediump float face = d + (_FaceDilation + weight) * _FaceRatio * range;
    mediump float outline = _OutlineWidth * _FaceRatio * range;
    mediump float soft = 1.0 + _OutlineSoftness * _FaceRatio * range;
    mediump float faceCover = Cover(face, soft);
    mediump float shapeCover = Cover(face + outline, soft);
    lowp vec4 faceColor = vec4(_FaceColor.rgb * v_Color.rgb, _FaceColor.a);
    lowp vec4 color = mix(_OutlineColor, faceColor, faceCover);
    color.a *= shapeCover;
#ifdef OUTER_LAYER
    mediump float outer = Cover(face + (_OuterOffset + _OuterExtent) * _OuterRatio * range, soft);
    color = mix(vec4(_OuterColor.rgb, _OuterColor.a * outer), vec4(color.rgb, 1.0), color.a);
#endif
#ifdef OFFSET_LAYER
    mediump vec2 shift = vec2(_LayerOffsetX, _LayerOffsetY) * _LayerRatio * range * _MainTex_TexelSize.xy;
    mediump float ld = (texture2D(_MainTex, v_UV - shift).a - 0.5) * 2.0 * range;
    mediump float layer = Cover(ld + (_FaceDilation + _LayerDilation) * _LayerRatio * range, 1.0 + _LayerSoftness * _LayerRatio * range);
    color = mix(vec4(_LayerColor.rgb, _LayerColor.a * layer), vec4(color.rgb, 1.0), color.a);
#endif
    gl_FragColor = vec4(color.rgb, color.a * alpha);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "OUTER_LAYER_ON" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#define OUTER_LAYER
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _MainTex_TexelSize;
uniform lowp vec4 _FaceColor;
uniform lowp vec4 _OutlineColor;
uniform lowp vec4 _OuterColor;
uniform lowp vec4 _LayerColor;
uniform mediump float _FaceDilation;
uniform mediump float _OutlineWidth;
uniform mediump float _OutlineSoftness;
uniform mediump float _OuterOffset;
uniform mediump float _OuterExtent;
uniform mediump float _LayerOffsetX;
uniform mediump float _LayerOffsetY;
uniform mediump float _LayerDilation;
uniform mediump float _LayerSoftness;
uniform mediump float _RegularWeight;
uniform mediump float _BoldWeight;
uniform mediump float _DistanceRange;
uniform mediump float _FaceRatio;
uniform mediump float _OuterRatio;
uniform mediump float _LayerRatio;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
// Coverage of a shape whose edge lies at signed distance 0, softened over soft texels.
mediump float Cover(mediump float distance, mediump float soft)
{
    return clamp(distance / max(soft, 0.001) + 0.5, 0.0, 1.0);
}
void main()
{
    // The atlas keeps 0.5 on the glyph's edge and spreads the distance range over 0 .. 1.
    mediump float range = max(_DistanceRange, 0.001);
    mediump float d = (texture2D(_MainTex, v_UV).a - 0.5) * 2.0 * range;
    // The vertex alpha carries the text's alpha halved, plus 128 for bold.
    mediump float bold = step(0.5, v_Color.a);
    mediump float alpha = clamp((v_Color.a - bold * 128.0 / 255.0) * 2.0, 0.0, 1.0);
    mediump float weight = mix(_RegularWeight, _BoldWeight, bold) / range;
    mediump float face = d + (_FaceDilation + weight) * _FaceRatio * range;
    mediump float outline = _OutlineWidth * _FaceRatio * range;
    mediump float soft = 1.0 + _OutlineSoftness * _FaceRatio * range;
    mediump float faceCover = Cover(face, soft);
    mediump float shapeCover = Cover(face + outline, soft);
    lowp vec4 faceColor = vec4(_FaceColor.rgb * v_Color.rgb, _FaceColor.a);
    lowp vec4 color = mix(_OutlineColor, faceColor, faceCover);
    color.a *= shapeCover;
#ifdef OUTER_LAYER
    mediump float outer = Cover(face + (_OuterOffset + _OuterExtent) * _OuterRatio * range, soft);
    color = mix(vec4(_OuterColor.rgb, _OuterColor.a * outer), vec4(color.rgb, 1.0), color.a);
#endif
#ifdef OFFSET_LAYER
    mediump vec2 shift = vec2(_LayerOffsetX, _LayerOffsetY) * _LayerRatio * range * _MainTex_TexelSize.xy;
    mediump float ld = (texture2D(_MainTex, v_UV - shift).a - 0.5) * 2.0 * range;
    mediump float layer = Cover(ld + (_FaceDilation + _LayerDilation) * _LayerRatio * range, 1.0 + _LayerSoftness * _LayerRatio * range);
    color = mix(vec4(_LayerColor.rgb, _LayerColor.a * layer), vec4(color.rgb, 1.0), color.a);
#endif
    gl_FragColor = vec4(color.rgb, color.a * alpha);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "OFFSET_LAYER_ON" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#define OFFSET_LAYER
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _MainTex_TexelSize;
uniform lowp vec4 _FaceColor;
uniform lowp vec4 _OutlineColor;
uniform lowp vec4 _OuterColor;
uniform lowp vec4 _LayerColor;
uniform mediump float _FaceDilation;
uniform mediump float _OutlineWidth;
uniform mediump float _OutlineSoftness;
uniform mediump float _OuterOffset;
uniform mediump float _OuterExtent;
uniform mediump float _LayerOffsetX;
uniform mediump float _LayerOffsetY;
uniform mediump float _LayerDilation;
uniform mediump float _LayerSoftness;
uniform mediump float _RegularWeight;
uniform mediump float _BoldWeight;
uniform mediump float _DistanceRange;
uniform mediump float _FaceRatio;
uniform mediump float _OuterRatio;
uniform mediump float _LayerRatio;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
// Coverage of a shape whose edge lies at signed distance 0, softened over soft texels.
mediump float Cover(mediump float distance, mediump float soft)
{
    return clamp(distance / max(soft, 0.001) + 0.5, 0.0, 1.0);
}
void main()
{
    // The atlas keeps 0.5 on the glyph's edge and spreads the distance range over 0 .. 1.
    mediump float range = max(_DistanceRange, 0.001);
    mediump float d = (texture2D(_MainTex, v_UV).a - 0.5) * 2.0 * range;
    // The vertex alpha carries the text's alpha halved, plus 128 for bold.
    mediump float bold = step(0.5, v_Color.a);
    mediump float alpha = clamp((v_Color.a - bold * 128.0 / 255.0) * 2.0, 0.0, 1.0);
    mediump float weight = mix(_RegularWeight, _BoldWeight, bold) / range;
    mediump float face = d + (_FaceDilation + weight) * _FaceRatio * range;
    mediump float outline = _OutlineWidth * _FaceRatio * range;
    mediump float soft = 1.0 + _OutlineSoftness * _FaceRatio * range;
    mediump float faceCover = Cover(face, soft);
    mediump float shapeCover = Cover(face + outline, soft);
    lowp vec4 faceColor = vec4(_FaceColor.rgb * v_Color.rgb, _FaceColor.a);
    lowp vec4 color = mix(_OutlineColor, faceColor, faceCover);
    color.a *= shapeCover;
#ifdef OUTER_LAYER
    mediump float outer = Cover(face + (_OuterOffset + _OuterExtent) * _OuterRatio * range, soft);
    color = mix(vec4(_OuterColor.rgb, _OuterColor.a * outer), vec4(color.rgb, 1.0), color.a);
#endif
#ifdef OFFSET_LAYER
    mediump vec2 shift = vec2(_LayerOffsetX, _LayerOffsetY) * _LayerRatio * range * _MainTex_TexelSize.xy;
    mediump float ld = (texture2D(_MainTex, v_UV - shift).a - 0.5) * 2.0 * range;
    mediump float layer = Cover(ld + (_FaceDilation + _LayerDilation) * _LayerRatio * range, 1.0 + _LayerSoftness * _LayerRatio * range);
    color = mix(vec4(_LayerColor.rgb, _LayerColor.a * layer), vec4(color.rgb, 1.0), color.a);
#endif
    gl_FragColor = vec4(color.rgb, color.a * alpha);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "OUTER_LAYER_ON" "OFFSET_LAYER_ON" }
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_Color = _glesColor;
    v_UV = _glesMultiTexCoord0.xy;
}
#endif
#define OUTER_LAYER
#define OFFSET_LAYER
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _MainTex_TexelSize;
uniform lowp vec4 _FaceColor;
uniform lowp vec4 _OutlineColor;
uniform lowp vec4 _OuterColor;
uniform lowp vec4 _LayerColor;
uniform mediump float _FaceDilation;
uniform mediump float _OutlineWidth;
uniform mediump float _OutlineSoftness;
uniform mediump float _OuterOffset;
uniform mediump float _OuterExtent;
uniform mediump float _LayerOffsetX;
uniform mediump float _LayerOffsetY;
uniform mediump float _LayerDilation;
uniform mediump float _LayerSoftness;
uniform mediump float _RegularWeight;
uniform mediump float _BoldWeight;
uniform mediump float _DistanceRange;
uniform mediump float _FaceRatio;
uniform mediump float _OuterRatio;
uniform mediump float _LayerRatio;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
// Coverage of a shape whose edge lies at signed distance 0, softened over soft texels.
mediump float Cover(mediump float distance, mediump float soft)
{
    return clamp(distance / max(soft, 0.001) + 0.5, 0.0, 1.0);
}
void main()
{
    // The atlas keeps 0.5 on the glyph's edge and spreads the distance range over 0 .. 1.
    mediump float range = max(_DistanceRange, 0.001);
    mediump float d = (texture2D(_MainTex, v_UV).a - 0.5) * 2.0 * range;
    // The vertex alpha carries the text's alpha halved, plus 128 for bold.
    mediump float bold = step(0.5, v_Color.a);
    mediump float alpha = clamp((v_Color.a - bold * 128.0 / 255.0) * 2.0, 0.0, 1.0);
    mediump float weight = mix(_RegularWeight, _BoldWeight, bold) / range;
    mediump float face = d + (_FaceDilation + weight) * _FaceRatio * range;
    mediump float outline = _OutlineWidth * _FaceRatio * range;
    mediump float soft = 1.0 + _OutlineSoftness * _FaceRatio * range;
    mediump float faceCover = Cover(face, soft);
    mediump float shapeCover = Cover(face + outline, soft);
    lowp vec4 faceColor = vec4(_FaceColor.rgb * v_Color.rgb, _FaceColor.a);
    lowp vec4 color = mix(_OutlineColor, faceColor, faceCover);
    color.a *= shapeCover;
#ifdef OUTER_LAYER
    mediump float outer = Cover(face + (_OuterOffset + _OuterExtent) * _OuterRatio * range, soft);
    color = mix(vec4(_OuterColor.rgb, _OuterColor.a * outer), vec4(color.rgb, 1.0), color.a);
#endif
#ifdef OFFSET_LAYER
    mediump vec2 shift = vec2(_LayerOffsetX, _LayerOffsetY) * _LayerRatio * range * _MainTex_TexelSize.xy;
    mediump float ld = (texture2D(_MainTex, v_UV - shift).a - 0.5) * 2.0 * range;
    mediump float layer = Cover(ld + (_FaceDilation + _LayerDilation) * _LayerRatio * range, 1.0 + _LayerSoftness * _LayerRatio * range);
    color = mix(vec4(_LayerColor.rgb, _LayerColor.a * layer), vec4(color.rgb, 1.0), color.a);
#endif
    gl_FragColor = vec4(color.rgb, color.a * alpha);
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
