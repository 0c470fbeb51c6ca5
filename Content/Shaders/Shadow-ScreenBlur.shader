Shader "Hidden/Shadow-ScreenBlur" {
// Soft directional shadows: eight taps of the collected shadow term (red) around each pixel,
// each kept only where its depth (green and blue, view depth over the far clip) is within
// 0.2 units of the pixel's own; the spread narrows with distance.
Properties {
    _MainTex ("Collected shadows", 2D) = "white" {}
}
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Vector 0 [_BlurOffsets0]
                Vector 1 [_BlurOffsets1]
                Vector 2 [_BlurOffsets2]
                Vector 3 [_BlurOffsets3]
                Vector 4 [_BlurOffsets4]
                Vector 5 [_BlurOffsets5]
                Vector 6 [_BlurOffsets6]
                Vector 7 [_BlurOffsets7]
                SetTexture 0 [_MainTex] 2D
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
uniform sampler2D _MainTex;
uniform highp vec4 vantu_ShadowBlurParams;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
varying highp vec2 v_UV;
highp float DecodeDepth(highp vec2 rg) { return dot(rg, vec2(1.0, 1.0 / 255.0)); }
void main()
{
    highp vec4 centre = texture2D(_MainTex, v_UV);
    highp float depth = DecodeDepth(centre.gb);
    highp float spread = 1.0 / (1.0 + depth / max(vantu_ShadowBlurParams.x, 0.000001) * 0.2 * vantu_ShadowBlurParams.y);
    highp float sum = centre.r;
    highp float weights = 1.0;
    highp vec2 offsets[8];
    offsets[0] = _BlurOffsets0.xy; offsets[1] = _BlurOffsets1.xy; offsets[2] = _BlurOffsets2.xy;
    offsets[3] = _BlurOffsets3.xy; offsets[4] = _BlurOffsets4.xy; offsets[5] = _BlurOffsets5.xy;
    offsets[6] = _BlurOffsets6.xy; offsets[7] = _BlurOffsets7.xy;
    for (int i = 0; i < 8; ++i)
    {
        highp vec4 tap = texture2D(_MainTex, v_UV + offsets[i] * spread);
        highp float w = abs(DecodeDepth(tap.gb) - depth) < vantu_ShadowBlurParams.x ? 1.0 : 0.0;
        sum += tap.r * w;
        weights += w;
    }
    gl_FragColor = vec4(sum / weights, centre.gb, 1.0);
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
