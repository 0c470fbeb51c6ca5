Shader "TextMesh/Distance Field" {
// Text of the text mesh toolkit from a distance-field atlas: a face with dilation, an outline
// with its width and softness, an optional outer layer (a halo) and an offset layer (a
// displaced copy), each scaled by the ratios the toolkit keeps, laid one under the other with
// premultiplied alpha: the outline shows only in the ring it adds around the face, so that with
// no outline an edge fades the face colour alone. Edges soften over one pixel of the screen,
// from the screen-space derivatives where the device has them (OpenGL ES 3.0, or the
// standard-derivatives extension on 2.0), the perspective filter choosing how far a slanted
// text's edge softens towards its more foreshortened way; without them over one atlas texel. A
// bevel lights the face's edge from the light direction. The depth test comparison is a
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
    _Bevel ("Bevel", Float) = 0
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
#ifdef GL_OES_standard_derivatives
#extension GL_OES_standard_derivatives : enable
#define SCREEN_SPACE_SOFTNESS
#endif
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
uniform mediump float _PerspectiveFilter;
uniform mediump float _LightDirection;
uniform mediump float _Bevel;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
// Coverage of a shape whose edge lies at signed distance 0, softened over soft texels.
mediump float Cover(mediump float distance, mediump float soft)
{
    return clamp(distance / max(soft, 0.001) + 0.5, 0.0, 1.0);
}
// A colour whose alpha covers this much of the pixel, premultiplied.
mediump vec4 Layer(lowp vec4 color, mediump float cover)
{
    mediump float a = color.a * cover;
    return vec4(color.rgb * a, a);
}
// The atlas texels one pixel of the screen spans here. A text seen at a slant spans more texels
// one way than the other: the perspective filter goes from their mean (0) to the wider (1).
mediump float PixelTexels()
{
#ifdef SCREEN_SPACE_SOFTNESS
    mediump vec2 texels = 1.0 / _MainTex_TexelSize.xy;
    mediump float across = length(dFdx(v_UV) * texels);
    mediump float down = length(dFdy(v_UV) * texels);
    return mix(0.5 * (across + down), max(across, down), clamp(_PerspectiveFilter, 0.0, 1.0));
#else
    return 1.0;
#endif
}
// Light on the face: over a bevel of that width inside the edge the face slopes towards the
// edge (steepest, 45 degrees, half way), facing away from the glyph; the light comes from the
// light direction's angle in the text's plane, 45 degrees above it. A flat face keeps its colour,
// a slope towards the light is up to a fifth brighter, one away from it down to half as bright.
mediump float Shade(mediump float face, mediump float width)
{
    if (width <= 0.0)
        return 1.0;
    mediump vec2 t = _MainTex_TexelSize.xy;
    mediump vec2 inward = vec2(texture2D(_MainTex, v_UV + vec2(t.x, 0.0)).a - texture2D(_MainTex, v_UV - vec2(t.x, 0.0)).a,
                               texture2D(_MainTex, v_UV + vec2(0.0, t.y)).a - texture2D(_MainTex, v_UV - vec2(0.0, t.y)).a);
    mediump float along = clamp(face / width, 0.0, 1.0);
    mediump float tilt = face > 0.0 ? 4.0 * along * (1.0 - along) : 0.0;
    mediump vec3 normal = normalize(vec3(-normalize(inward + vec2(0.0001, 0.0)) * tilt, 1.0));
    mediump vec3 light = normalize(vec3(cos(_LightDirection), sin(_LightDirection), 1.0));
    return 0.5 + 0.5 * dot(normal, light) / light.z;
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
    mediump float pixel = PixelTexels();
    mediump float soft = pixel + _OutlineSoftness * _FaceRatio * range;
    mediump float faceCover = Cover(face, soft);
    mediump float shapeCover = Cover(face + outline, soft);
    lowp vec4 faceColor = vec4(_FaceColor.rgb * v_Color.rgb * Shade(face, _Bevel * _FaceRatio * range), _FaceColor.a);
    mediump vec4 color = Layer(faceColor, faceCover) + Layer(_OutlineColor, max(shapeCover - faceCover, 0.0));
#ifdef OUTER_LAYER
    mediump float outer = Cover(face + (_OuterOffset + _OuterExtent) * _OuterRatio * range, soft);
    color += Layer(_OuterColor, outer) * (1.0 - color.a);
#endif
#ifdef OFFSET_LAYER
    mediump vec2 shift = vec2(_LayerOffsetX, _LayerOffsetY) * _LayerRatio * range * _MainTex_TexelSize.xy;
    mediump float ld = (texture2D(_MainTex, v_UV - shift).a - 0.5) * 2.0 * range;
    mediump float layer = Cover(ld + (_FaceDilation + _LayerDilation) * _LayerRatio * range, pixel + _LayerSoftness * _LayerRatio * range);
    color += Layer(_LayerColor, layer) * (1.0 - color.a);
#endif
    color *= alpha;
    gl_FragColor = vec4(clamp(color.rgb / max(color.a, 0.0039), 0.0, 1.0), color.a);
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
#ifdef GL_OES_standard_derivatives
#extension GL_OES_standard_derivatives : enable
#define SCREEN_SPACE_SOFTNESS
#endif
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
uniform mediump float _PerspectiveFilter;
uniform mediump float _LightDirection;
uniform mediump float _Bevel;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
// Coverage of a shape whose edge lies at signed distance 0, softened over soft texels.
mediump float Cover(mediump float distance, mediump float soft)
{
    return clamp(distance / max(soft, 0.001) + 0.5, 0.0, 1.0);
}
// A colour whose alpha covers this much of the pixel, premultiplied.
mediump vec4 Layer(lowp vec4 color, mediump float cover)
{
    mediump float a = color.a * cover;
    return vec4(color.rgb * a, a);
}
// The atlas texels one pixel of the screen spans here. A text seen at a slant spans more texels
// one way than the other: the perspective filter goes from their mean (0) to the wider (1).
mediump float PixelTexels()
{
#ifdef SCREEN_SPACE_SOFTNESS
    mediump vec2 texels = 1.0 / _MainTex_TexelSize.xy;
    mediump float across = length(dFdx(v_UV) * texels);
    mediump float down = length(dFdy(v_UV) * texels);
    return mix(0.5 * (across + down), max(across, down), clamp(_PerspectiveFilter, 0.0, 1.0));
#else
    return 1.0;
#endif
}
// Light on the face: over a bevel of that width inside the edge the face slopes towards the
// edge (steepest, 45 degrees, half way), facing away from the glyph; the light comes from the
// light direction's angle in the text's plane, 45 degrees above it. A flat face keeps its colour,
// a slope towards the light is up to a fifth brighter, one away from it down to half as bright.
mediump float Shade(mediump float face, mediump float width)
{
    if (width <= 0.0)
        return 1.0;
    mediump vec2 t = _MainTex_TexelSize.xy;
    mediump vec2 inward = vec2(texture2D(_MainTex, v_UV + vec2(t.x, 0.0)).a - texture2D(_MainTex, v_UV - vec2(t.x, 0.0)).a,
                               texture2D(_MainTex, v_UV + vec2(0.0, t.y)).a - texture2D(_MainTex, v_UV - vec2(0.0, t.y)).a);
    mediump float along = clamp(face / width, 0.0, 1.0);
    mediump float tilt = face > 0.0 ? 4.0 * along * (1.0 - along) : 0.0;
    mediump vec3 normal = normalize(vec3(-normalize(inward + vec2(0.0001, 0.0)) * tilt, 1.0));
    mediump vec3 light = normalize(vec3(cos(_LightDirection), sin(_LightDirection), 1.0));
    return 0.5 + 0.5 * dot(normal, light) / light.z;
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
    mediump float pixel = PixelTexels();
    mediump float soft = pixel + _OutlineSoftness * _FaceRatio * range;
    mediump float faceCover = Cover(face, soft);
    mediump float shapeCover = Cover(face + outline, soft);
    lowp vec4 faceColor = vec4(_FaceColor.rgb * v_Color.rgb * Shade(face, _Bevel * _FaceRatio * range), _FaceColor.a);
    mediump vec4 color = Layer(faceColor, faceCover) + Layer(_OutlineColor, max(shapeCover - faceCover, 0.0));
#ifdef OUTER_LAYER
    mediump float outer = Cover(face + (_OuterOffset + _OuterExtent) * _OuterRatio * range, soft);
    color += Layer(_OuterColor, outer) * (1.0 - color.a);
#endif
#ifdef OFFSET_LAYER
    mediump vec2 shift = vec2(_LayerOffsetX, _LayerOffsetY) * _LayerRatio * range * _MainTex_TexelSize.xy;
    mediump float ld = (texture2D(_MainTex, v_UV - shift).a - 0.5) * 2.0 * range;
    mediump float layer = Cover(ld + (_FaceDilation + _LayerDilation) * _LayerRatio * range, pixel + _LayerSoftness * _LayerRatio * range);
    color += Layer(_LayerColor, layer) * (1.0 - color.a);
#endif
    color *= alpha;
    gl_FragColor = vec4(clamp(color.rgb / max(color.a, 0.0039), 0.0, 1.0), color.a);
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
#ifdef GL_OES_standard_derivatives
#extension GL_OES_standard_derivatives : enable
#define SCREEN_SPACE_SOFTNESS
#endif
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
uniform mediump float _PerspectiveFilter;
uniform mediump float _LightDirection;
uniform mediump float _Bevel;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
// Coverage of a shape whose edge lies at signed distance 0, softened over soft texels.
mediump float Cover(mediump float distance, mediump float soft)
{
    return clamp(distance / max(soft, 0.001) + 0.5, 0.0, 1.0);
}
// A colour whose alpha covers this much of the pixel, premultiplied.
mediump vec4 Layer(lowp vec4 color, mediump float cover)
{
    mediump float a = color.a * cover;
    return vec4(color.rgb * a, a);
}
// The atlas texels one pixel of the screen spans here. A text seen at a slant spans more texels
// one way than the other: the perspective filter goes from their mean (0) to the wider (1).
mediump float PixelTexels()
{
#ifdef SCREEN_SPACE_SOFTNESS
    mediump vec2 texels = 1.0 / _MainTex_TexelSize.xy;
    mediump float across = length(dFdx(v_UV) * texels);
    mediump float down = length(dFdy(v_UV) * texels);
    return mix(0.5 * (across + down), max(across, down), clamp(_PerspectiveFilter, 0.0, 1.0));
#else
    return 1.0;
#endif
}
// Light on the face: over a bevel of that width inside the edge the face slopes towards the
// edge (steepest, 45 degrees, half way), facing away from the glyph; the light comes from the
// light direction's angle in the text's plane, 45 degrees above it. A flat face keeps its colour,
// a slope towards the light is up to a fifth brighter, one away from it down to half as bright.
mediump float Shade(mediump float face, mediump float width)
{
    if (width <= 0.0)
        return 1.0;
    mediump vec2 t = _MainTex_TexelSize.xy;
    mediump vec2 inward = vec2(texture2D(_MainTex, v_UV + vec2(t.x, 0.0)).a - texture2D(_MainTex, v_UV - vec2(t.x, 0.0)).a,
                               texture2D(_MainTex, v_UV + vec2(0.0, t.y)).a - texture2D(_MainTex, v_UV - vec2(0.0, t.y)).a);
    mediump float along = clamp(face / width, 0.0, 1.0);
    mediump float tilt = face > 0.0 ? 4.0 * along * (1.0 - along) : 0.0;
    mediump vec3 normal = normalize(vec3(-normalize(inward + vec2(0.0001, 0.0)) * tilt, 1.0));
    mediump vec3 light = normalize(vec3(cos(_LightDirection), sin(_LightDirection), 1.0));
    return 0.5 + 0.5 * dot(normal, light) / light.z;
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
    mediump float pixel = PixelTexels();
    mediump float soft = pixel + _OutlineSoftness * _FaceRatio * range;
    mediump float faceCover = Cover(face, soft);
    mediump float shapeCover = Cover(face + outline, soft);
    lowp vec4 faceColor = vec4(_FaceColor.rgb * v_Color.rgb * Shade(face, _Bevel * _FaceRatio * range), _FaceColor.a);
    mediump vec4 color = Layer(faceColor, faceCover) + Layer(_OutlineColor, max(shapeCover - faceCover, 0.0));
#ifdef OUTER_LAYER
    mediump float outer = Cover(face + (_OuterOffset + _OuterExtent) * _OuterRatio * range, soft);
    color += Layer(_OuterColor, outer) * (1.0 - color.a);
#endif
#ifdef OFFSET_LAYER
    mediump vec2 shift = vec2(_LayerOffsetX, _LayerOffsetY) * _LayerRatio * range * _MainTex_TexelSize.xy;
    mediump float ld = (texture2D(_MainTex, v_UV - shift).a - 0.5) * 2.0 * range;
    mediump float layer = Cover(ld + (_FaceDilation + _LayerDilation) * _LayerRatio * range, pixel + _LayerSoftness * _LayerRatio * range);
    color += Layer(_LayerColor, layer) * (1.0 - color.a);
#endif
    color *= alpha;
    gl_FragColor = vec4(clamp(color.rgb / max(color.a, 0.0039), 0.0, 1.0), color.a);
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
#ifdef GL_OES_standard_derivatives
#extension GL_OES_standard_derivatives : enable
#define SCREEN_SPACE_SOFTNESS
#endif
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
uniform mediump float _PerspectiveFilter;
uniform mediump float _LightDirection;
uniform mediump float _Bevel;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
// Coverage of a shape whose edge lies at signed distance 0, softened over soft texels.
mediump float Cover(mediump float distance, mediump float soft)
{
    return clamp(distance / max(soft, 0.001) + 0.5, 0.0, 1.0);
}
// A colour whose alpha covers this much of the pixel, premultiplied.
mediump vec4 Layer(lowp vec4 color, mediump float cover)
{
    mediump float a = color.a * cover;
    return vec4(color.rgb * a, a);
}
// The atlas texels one pixel of the screen spans here. A text seen at a slant spans more texels
// one way than the other: the perspective filter goes from their mean (0) to the wider (1).
mediump float PixelTexels()
{
#ifdef SCREEN_SPACE_SOFTNESS
    mediump vec2 texels = 1.0 / _MainTex_TexelSize.xy;
    mediump float across = length(dFdx(v_UV) * texels);
    mediump float down = length(dFdy(v_UV) * texels);
    return mix(0.5 * (across + down), max(across, down), clamp(_PerspectiveFilter, 0.0, 1.0));
#else
    return 1.0;
#endif
}
// Light on the face: over a bevel of that width inside the edge the face slopes towards the
// edge (steepest, 45 degrees, half way), facing away from the glyph; the light comes from the
// light direction's angle in the text's plane, 45 degrees above it. A flat face keeps its colour,
// a slope towards the light is up to a fifth brighter, one away from it down to half as bright.
mediump float Shade(mediump float face, mediump float width)
{
    if (width <= 0.0)
        return 1.0;
    mediump vec2 t = _MainTex_TexelSize.xy;
    mediump vec2 inward = vec2(texture2D(_MainTex, v_UV + vec2(t.x, 0.0)).a - texture2D(_MainTex, v_UV - vec2(t.x, 0.0)).a,
                               texture2D(_MainTex, v_UV + vec2(0.0, t.y)).a - texture2D(_MainTex, v_UV - vec2(0.0, t.y)).a);
    mediump float along = clamp(face / width, 0.0, 1.0);
    mediump float tilt = face > 0.0 ? 4.0 * along * (1.0 - along) : 0.0;
    mediump vec3 normal = normalize(vec3(-normalize(inward + vec2(0.0001, 0.0)) * tilt, 1.0));
    mediump vec3 light = normalize(vec3(cos(_LightDirection), sin(_LightDirection), 1.0));
    return 0.5 + 0.5 * dot(normal, light) / light.z;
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
    mediump float pixel = PixelTexels();
    mediump float soft = pixel + _OutlineSoftness * _FaceRatio * range;
    mediump float faceCover = Cover(face, soft);
    mediump float shapeCover = Cover(face + outline, soft);
    lowp vec4 faceColor = vec4(_FaceColor.rgb * v_Color.rgb * Shade(face, _Bevel * _FaceRatio * range), _FaceColor.a);
    mediump vec4 color = Layer(faceColor, faceCover) + Layer(_OutlineColor, max(shapeCover - faceCover, 0.0));
#ifdef OUTER_LAYER
    mediump float outer = Cover(face + (_OuterOffset + _OuterExtent) * _OuterRatio * range, soft);
    color += Layer(_OuterColor, outer) * (1.0 - color.a);
#endif
#ifdef OFFSET_LAYER
    mediump vec2 shift = vec2(_LayerOffsetX, _LayerOffsetY) * _LayerRatio * range * _MainTex_TexelSize.xy;
    mediump float ld = (texture2D(_MainTex, v_UV - shift).a - 0.5) * 2.0 * range;
    mediump float layer = Cover(ld + (_FaceDilation + _LayerDilation) * _LayerRatio * range, pixel + _LayerSoftness * _LayerRatio * range);
    color += Layer(_LayerColor, layer) * (1.0 - color.a);
#endif
    color *= alpha;
    gl_FragColor = vec4(clamp(color.rgb / max(color.a, 0.0039), 0.0, 1.0), color.a);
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
