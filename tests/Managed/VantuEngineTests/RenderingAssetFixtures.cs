using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.Fixtures
{
    // Shader texts for the rendering asset tests, and a 32 x 32 frame with an orthographic
    // camera 4 units high (8 pixels a unit) looking at the origin over black.
    public static class RenderingAssets
    {
        public const int Size = 32;
        public const uint Black = 0xFF000000, Red = 0xFF0000FF, Green = 0xFF00FF00, Blue = 0xFFFF0000,
                          White = 0xFFFFFFFF, Cyan = 0xFFFFFF00;

        private static string Program(string keywords, string attributes, string varyings, string vertexBody,
                                      string uniforms, string color)
        {
            return "SubProgram \"gles \" { " + keywords + " \"#ifdef VERTEX\nattribute vec4 _glesVertex; " +
                   attributes + " uniform mat4 glstate_matrix_mvp;\n" + varyings + "\nvoid main() { gl_Position = " +
                   "glstate_matrix_mvp * _glesVertex; " + vertexBody + " }\n#endif\n#ifdef FRAGMENT\n" + uniforms +
                   "\n" + varyings + "\nvoid main() { gl_FragColor = " + color + "; }\n#endif\n\" }\n";
        }

        private static string Shader(string name, string tags, string programs)
        {
            return "Shader \"" + name + "\" { Properties { _Color (\"c\", Color) = (1,1,1,1) _Tint (\"t\", Color) = " +
                   "(0,0,0,0) _F (\"f\", Float) = 2 _MainTex (\"m\", 2D) = \"white\" {} } SubShader { " + tags +
                   " Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {\n" + programs +
                   "} Program \"fp\" { SubProgram \"gles \" { \"\" } } } } }";
        }

        // The texture (with its offset and scale) times _Color; with MAKE_RED on, red.
        public static string QuadShader(string name)
        {
            const string attributes = "attribute vec4 _glesMultiTexCoord0;";
            const string varyings = "varying mediump vec2 v_UV;";
            const string body = "v_UV = _glesMultiTexCoord0.xy;";
            return Shader(name, "", Program("", attributes, varyings, body,
                                            "uniform sampler2D _MainTex; uniform mediump vec4 _MainTex_ST; uniform lowp vec4 _Color;",
                                            "texture2D(_MainTex, v_UV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color") +
                                    Program("Keywords { \"MAKE_RED\" }", attributes, varyings, body, "",
                                            "vec4(1.0, 0.0, 0.0, 1.0)"));
        }

        // The sprite's texture times the renderer's tint (the vertex colour).
        public static string SpriteShader(string name)
        {
            return Shader(name, "Tags { \"Queue\"=\"Transparent\" }",
                          Program("", "attribute vec4 _glesMultiTexCoord0; attribute vec4 _glesColor;",
                                  "varying mediump vec2 v_UV; varying lowp vec4 v_Color;",
                                  "v_UV = _glesMultiTexCoord0.xy; v_Color = _glesColor;",
                                  "uniform sampler2D _MainTex;", "texture2D(_MainTex, v_UV) * v_Color"));
        }

        // Starts rendering, makes the camera, runs the body and puts everything back.
        public static void WithFrame(Action body)
        {
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            GameObject eye = new GameObject("eye");
            try
            {
                eye.transform.position = Scene.V(0, 0, -5);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 2;
                camera.clearFlags = CameraClearFlags.SolidColor;
                camera.backgroundColor = new Color(0, 0, 0, 1);
                body();
            }
            finally
            {
                Object.DestroyImmediate(eye);
                TestPlatform.StopRendering();
            }
        }

        public static string Hex(uint pixel)
        {
            return pixel.ToString("X8");
        }

        public static void Pixel(uint expected, int x, int y, string what)
        {
            Assert.AreEqual(Hex(expected), Hex(TestPlatform.ReadPixel(x, y)), what + " at " + x + "," + y);
        }

        // The console text that the action logs.
        public static string Logged(Action action)
        {
            TestPlatform.CaptureConsole(true);
            try
            {
                action();
                return TestPlatform.CapturedConsole();
            }
            finally
            {
                TestPlatform.CaptureConsole(false);
            }
        }
    }
}
