Shader "Hidden/TerrainEngine/BillboardTree" {
// Far trees of terrains: one quad per tree facing the imposter camera (_TreeBillboardCameraRight,
// _TreeBillboardCameraUp), textured with the tree's rectangle of the imposter strip (_MainTex)
// and tinted by the tree's colour. Every vertex stands at the tree's foot: UV1 holds its offset
// across and up the quad, UV0 the strip's u and the signed half height, so the quad's middle sits
// at the tree's middle height whatever the camera's pitch. Beyond the tree distance
// (_TreeBillboardDistances.x, squared, from _TreeBillboardCameraPos) nothing is drawn; strip
// texels of alpha below one half (the tree's own cutoff there) are cut out.
Properties {
    _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue"="Geometry+200" "RenderType"="TreeBillboard" }
    Pass {
        Cull Off ZWrite On ZTest LEqual
        Program "vp" {
            SubProgram "gles " {
                "#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraFront;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    highp vec3 foot = _glesVertex.xyz;
    highp float middle = _glesMultiTexCoord1.y - _glesMultiTexCoord0.y;
    highp vec3 p = foot + vec3(0.0, middle, 0.0) + _glesMultiTexCoord1.x * _TreeBillboardCameraRight.xyz +
                   (_glesMultiTexCoord1.y - middle) * _TreeBillboardCameraUp.xyz;
    // A hair towards the camera, so that the quad of a tree seen from above is not hidden by the
    // ground it stands on.
    p -= _TreeBillboardCameraFront.xyz * 0.01;
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
    highp vec2 offset = foot.xz - _TreeBillboardCameraPos.xz;
    lowp float inside = dot(offset, offset) < _TreeBillboardDistances.x ? 1.0 : 0.0;
    v_Color = vec4(_glesColor.rgb, inside);
    v_UV = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 v_Color;
varying mediump vec2 v_UV;
void main()
{
    lowp vec4 texel = texture2D(_MainTex, v_UV);
    if (texel.a * v_Color.a < 0.5)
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
