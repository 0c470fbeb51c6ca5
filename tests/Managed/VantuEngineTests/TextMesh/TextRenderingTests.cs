using System;
using System.Collections.Generic;
using Kerno;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests.TextMeshToolkit
{
    // A one-glyph distance-field font drawn on the 32 x 32 frame (8 pixels a unit): the glyph is
    // a square of 8 x 8 texels in a 16 x 16 cell, drawn 2 units (16 pixels) wide.
    public class TextRenderingTests
    {
        private const float Range = 4f;

        private static Texture2D SquareAtlas()
        {
            Texture2D atlas = new Texture2D(16, 16, TextureFormat.ARGB32, false);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                {
                    float px = x + 0.5f, py = y + 0.5f;
                    float dx = Math.Max(4f - px, px - 12f), dy = Math.Max(4f - py, py - 12f);
                    float d = dx <= 0f && dy <= 0f ? -Math.Max(dx, dy)
                                                   : -(float)Math.Sqrt(Math.Max(dx, 0f) * Math.Max(dx, 0f) +
                                                                       Math.Max(dy, 0f) * Math.Max(dy, 0f));
                    atlas.SetPixel(x, y, new Color(1f, 1f, 1f, Mathf.Clamp01(0.5f + d / (2f * Range))));
                }
            atlas.Apply();
            return atlas;
        }

        private static string OpaqueShader()
        {
            return "Shader \"Test/Opaque Green\" { SubShader { Pass { Cull Off ZWrite On ZTest LEqual Program \"vp\" {\n" +
                   "SubProgram \"gles \" { \"#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n" +
                   "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n" +
                   "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n\" }\n} Program \"fp\" { SubProgram " +
                   "\"gles \" { \"\" } } } } }";
        }

        // A flat backdrop behind the text (the text stands at z 0, the camera at z -5).
        private static string BackdropShader()
        {
            return OpaqueShader().Replace("Opaque Green", "Grass").Replace("vec4(0.0, 1.0, 0.0, 1.0)",
                                                                            "vec4(77.0 / 255.0, 179.0 / 255.0, 77.0 / 255.0, 1.0)");
        }

        private static void WithBackdrop(Action body)
        {
            Material grass = new Material(BackdropShader());
            GameObject back = new GameObject("backdrop");
            Mesh quad = new Mesh();
            try
            {
                quad.vertices = new[] { new Vector3(-9, -9, 0), new Vector3(-9, 9, 0), new Vector3(9, 9, 0), new Vector3(9, -9, 0) };
                quad.triangles = new[] { 0, 1, 2, 2, 3, 0 };
                back.AddComponent<MeshFilter>().mesh = quad;
                back.AddComponent<MeshRenderer>().sharedMaterial = grass;
                back.transform.position = new Vector3(0, 0, 1);
                body();
            }
            finally
            {
                Object.DestroyImmediate(back);
                Object.DestroyImmediate(quad);
                Object.DestroyImmediate(grass);
            }
        }

        private static Camera Eye()
        {
            return GameObject.Find("eye").GetComponent<Camera>();
        }

        private static int Channel(uint pixel, int c)
        {
            return (int)((pixel >> (8 * c)) & 0xFF);
        }

        // The pixels of one row whose red lies strictly between the two levels.
        private static int PartlyCovered(int y, int low, int high)
        {
            int count = 0;
            for (int x = 0; x < 32; ++x)
            {
                int r = Channel(TestPlatform.ReadPixel(x, y), 0);
                if (r > low && r < high)
                    ++count;
            }
            return count;
        }

        private static void WithSquare(Action<KernoText> body)
        {
            TextFixture.Frame(() =>
            {
                Texture2D atlas = SquareAtlas();
                Material material = DistanceField.NewMaterial();
                material.mainTexture = atlas;
                material.SetFloat("_DistanceRange", Range);
                material.SetFloat("_RegularWeight", 0f);
                material.SetFloat("_BoldWeight", 0f);
                KernoTextFont font = ScriptableObject.CreateInstance<KernoTextFont>();
                font.faceInfo = new FontFaceInfo();
                font.faceInfo.PointSize = 16;
                font.faceInfo.LineHeight = 16;
                font.faceInfo.Ascender = 16;
                font.faceInfo.AtlasWidth = 16;
                font.faceInfo.AtlasHeight = 16;
                font.glyphList = new List<GlyphInfo> { TextFixture.Glyph(65, 0, 0, 16, 16, 0, 16, 16) };
                font.kerningTable = new KerningTable();
                font.atlasTexture = atlas;
                font.defaultMaterial = material;
                GameObject holder = new GameObject("drawn text");
                try
                {
                    holder.AddComponent<MeshRenderer>();
                    KernoText text = null;
                    TextFixture.Quiet(() => text = holder.AddComponent<KernoText>());
                    TextFixture.Quiet(() => text.Font = font);
                    text.OrthographicMode = true;
                    text.FontSize = 2;
                    text.Anchor = KernoAnchor.Center;
                    text.Text = "A";
                    TextFixture.Quiet(() => text.ForceMeshUpdate());
                    body(text);
                }
                finally
                {
                    Object.DestroyImmediate(holder);
                    Object.DestroyImmediate(font);
                    Object.DestroyImmediate(material);
                    Object.DestroyImmediate(atlas);
                }
            });
        }

        private static string Describe(uint pixel)
        {
            return "r" + (pixel & 0xFF) + " g" + ((pixel >> 8) & 0xFF) + " b" + ((pixel >> 16) & 0xFF);
        }

        // r, g, b each at least 200 ('H'), at most 60 ('L') or anything ('*').
        private static void Pixel(string rgb, int x, int y, string what)
        {
            uint pixel = TestPlatform.ReadPixel(x, y);
            for (int c = 0; c < 3; ++c)
            {
                uint v = (pixel >> (8 * c)) & 0xFF;
                bool ok = rgb[c] == '*' || (rgb[c] == 'H' ? v >= 200 : v <= 60);
                Assert.IsTrue(ok, what + " at " + x + "," + y + ": expected " + rgb + ", was " + Describe(pixel));
            }
        }

        [Test]
        public void TheGlyphIsDrawnWhereTheLayoutPutsIt()
        {
            WithSquare(text =>
            {
                TestPlatform.RenderFrame();
                Pixel("HHH", 16, 16, "the face in the middle");
                Pixel("HHH", 12, 19, "inside its corner");
                Pixel("LLL", 11, 16, "just outside its left edge");
                Pixel("LLL", 16, 21, "just above it");

                text.Anchor = KernoAnchor.TopLeft;
                text.ForceMeshUpdate();
                TestPlatform.RenderFrame();
                Pixel("LLL", 16, 16, "moved away from the middle");
                Pixel("HHH", 24, 8, "to the right and below the origin");
            });
        }

        [Test]
        public void AnOutlineWidensTheGlyphEdge()
        {
            WithSquare(text =>
            {
                text.OutlineColor = new Color32(255, 0, 0, 255);
                text.OutlineWidth = 0.5f;
                TextFixture.Quiet(() => text.ForceMeshUpdate());
                TestPlatform.RenderFrame();
                Pixel("HHH", 16, 16, "the face stays");
                Pixel("HLL", 11, 16, "the outline beyond the edge");
                Pixel("LLL", 8, 16, "and not far beyond");
            });
        }

        [Test]
        public void OverlayTextDrawsOverAQuadInFrontOfIt()
        {
            WithSquare(text =>
            {
                Material green = new Material(OpaqueShader());
                GameObject front = new GameObject("front");
                Mesh quad = new Mesh();
                try
                {
                    quad.vertices = new[] { new Vector3(-1, -1, 0), new Vector3(-1, 1, 0), new Vector3(1, 1, 0), new Vector3(1, -1, 0) };
                    quad.triangles = new[] { 0, 1, 2, 2, 3, 0 };
                    front.AddComponent<MeshFilter>().mesh = quad;
                    front.AddComponent<MeshRenderer>().sharedMaterial = green;
                    front.transform.position = new Vector3(0, 0, -1);
                    TestPlatform.RenderFrame();
                    Pixel("LHL", 16, 16, "the quad hides the text behind it");
                    text.IsOverlay = true;
                    TextFixture.Quiet(() => text.ForceMeshUpdate());
                    TestPlatform.RenderFrame();
                    Pixel("HHH", 16, 16, "overlay text draws over it");
                    Pixel("LHL", 10, 16, "the quad around the glyph");
                }
                finally
                {
                    Object.DestroyImmediate(front);
                    Object.DestroyImmediate(quad);
                    Object.DestroyImmediate(green);
                }
            });
        }

        // Without an outline an edge pixel is the face colour over the backdrop, partly covering
        // it: each channel lies between the two (no dark fringe of the outline colour), and the
        // glyph's middle is the face. The glyph stands a quarter texel off the pixel grid, so
        // that its edges cut pixels.
        [Test]
        public void AnEdgeWithoutAnOutlineFadesTheFaceColourAlone()
        {
            WithSquare(text => WithBackdrop(() =>
            {
                Color32 face = new Color32(120, 31, 149, 255), grass = new Color32(77, 179, 77, 255);
                text.FaceColor = face;
                text.transform.position = new Vector3(0.25f / 8f, 0.25f / 8f, 0f);
                TextFixture.Quiet(() => text.ForceMeshUpdate());
                TestPlatform.RenderFrame();
                uint middle = TestPlatform.ReadPixel(16, 16);
                Assert.IsTrue(Math.Abs(Channel(middle, 0) - 120) <= 2 && Math.Abs(Channel(middle, 1) - 31) <= 2,
                              "the face in the middle: " + Describe(middle));
                byte[] f = { face.r, face.g, face.b }, g = { grass.r, grass.g, grass.b };
                int edges = 0;
                for (int x = 6; x < 26; ++x)
                {
                    uint pixel = TestPlatform.ReadPixel(x, 16);
                    for (int c = 0; c < 3; ++c)
                    {
                        int v = Channel(pixel, c);
                        Assert.IsTrue(v >= Math.Min(f[c], g[c]) - 2 && v <= Math.Max(f[c], g[c]) + 2,
                                      "pixel " + x + " between the face and the backdrop: " + Describe(pixel));
                    }
                    int green = Channel(pixel, 1);
                    if (green > 41 && green < 169)
                        ++edges;
                }
                Assert.IsTrue(edges >= 2, "edge pixels partly covered: " + edges);
            }));
        }

        // Seen eight screen pixels to a texel, an edge softens over about one pixel, not over the
        // eight of a texel.
        [Test]
        public void EdgesSoftenOverOnePixelOfTheScreen()
        {
            WithSquare(text =>
            {
                Camera eye = Eye();
                eye.orthographicSize = 0.25f;
                eye.transform.position = new Vector3(-0.5f + 0.25f / 64f, 0f, -5f);
                TestPlatform.RenderFrame();
                Pixel("LLL", 4, 16, "outside, left of the edge");
                Pixel("HHH", 28, 16, "inside, right of it");
                int soft = PartlyCovered(16, 30, 225);
                Assert.IsTrue(soft >= 1 && soft <= 2, "pixels between outside and inside across the edge: " + soft);
            });
        }

        // A text stretched to eight times its height spans eight times fewer texels a pixel
        // upwards than across. Its side edge softens over the pixel's width across with the full
        // perspective filter; with none, over the mean of the two ways, a little over half that:
        // the pixel just outside the edge is less dark with the filter.
        [Test]
        public void ThePerspectiveFilterSoftensTowardsTheWiderWay()
        {
            WithSquare(text =>
            {
                Camera eye = Eye();
                eye.orthographicSize = 0.25f;
                eye.transform.position = new Vector3(-0.5f + 0.25f / 64f, 0f, -5f);
                text.transform.localScale = new Vector3(1f, 8f, 1f);
                Material material = text.GetComponent<MeshRenderer>().sharedMaterial;
                int[] beside = new int[2];
                for (int i = 0; i < 2; ++i)
                {
                    material.SetFloat("_PerspectiveFilter", i);
                    TestPlatform.RenderFrame();
                    beside[i] = Channel(TestPlatform.ReadPixel(15, 16), 0);
                }
                Assert.IsTrue(beside[0] > 0 && beside[1] < 128 && beside[1] > beside[0] + 15,
                              "the pixel beside the edge without and with the filter: " + beside[0] + ", " + beside[1]);
            });
        }

        // A bevel slopes the face's edge: lit from the left, the left slope is brighter than the
        // flat middle and the right one darker; without a bevel the face is one colour.
        [Test]
        public void ABevelLightsTheFaceFromTheLightDirection()
        {
            WithSquare(text =>
            {
                text.FaceColor = new Color32(128, 128, 128, 255);
                TextFixture.Quiet(() => text.ForceMeshUpdate());
                Material material = text.GetComponent<MeshRenderer>().sharedMaterial;
                material.SetFloat("_LightDirection", (float)Math.PI);
                int[] flat = new int[3], lit = new int[3];
                int[] columns = { 12, 16, 19 };
                foreach (float bevel in new[] { 0f, 0.5f })
                {
                    material.SetFloat("_Bevel", bevel);
                    TestPlatform.RenderFrame();
                    for (int i = 0; i < 3; ++i)
                        (bevel == 0f ? flat : lit)[i] = Channel(TestPlatform.ReadPixel(columns[i], 16), 0);
                }
                Assert.IsTrue(Math.Abs(flat[0] - flat[1]) <= 2 && Math.Abs(flat[2] - flat[1]) <= 2,
                              "flat: " + flat[0] + " " + flat[1] + " " + flat[2]);
                Assert.IsTrue(lit[0] > lit[1] + 10 && lit[2] < lit[1] - 10 && Math.Abs(lit[1] - flat[1]) <= 2,
                              "bevelled, lit from the left: " + lit[0] + " " + lit[1] + " " + lit[2]);
            });
        }
    }
}
