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
    }
}
