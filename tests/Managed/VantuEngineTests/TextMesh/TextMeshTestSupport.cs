using System;
using System.Collections.Generic;
using System.Reflection;
using Kerno;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests.TextMeshToolkit
{
    // A small font with round metrics: point size 10, so that size 10 in orthographic mode lays
    // glyphs out in face units (scale 1). Every letter is 6 x 8 with its top 8 above the baseline.
    public static class TextFixture
    {
        public static GlyphInfo Glyph(int id, float x, float y, float w, float h, float xOffset, float yOffset,
                                      float advance)
        {
            GlyphInfo g = new GlyphInfo();
            g.id = id;
            g.x = x;
            g.y = y;
            g.width = w;
            g.height = h;
            g.xOffset = xOffset;
            g.yOffset = yOffset;
            g.xAdvance = advance;
            return g;
        }

        public static List<GlyphInfo> StandardGlyphs()
        {
            return new List<GlyphInfo>
            {
                Glyph(32, 0, 0, 0, 0, 0, 0, 3),
                Glyph(46, 40, 0, 2, 2, 0, 2, 3),
                Glyph(65, 0, 0, 6, 8, 0, 8, 7),
                Glyph(66, 16, 0, 6, 8, 1, 8, 8),
                Glyph(86, 8, 0, 6, 8, 0, 8, 7),
                Glyph(88, 24, 0, 6, 8, 0, 8, 7),
                Glyph(95, 32, 0, 6, 1, 0, 0, 7),
            };
        }

        public static FontFaceInfo Face()
        {
            FontFaceInfo face = new FontFaceInfo();
            face.Name = "Fixture";
            face.PointSize = 10;
            face.LineHeight = 12;
            face.Ascender = 8;
            face.Descender = -2;
            face.Underline = -1;
            face.AtlasWidth = 64;
            face.AtlasHeight = 64;
            return face;
        }

        public static KernoTextFont Font(List<GlyphInfo> glyphs, Material material = null)
        {
            KernoTextFont font = ScriptableObject.CreateInstance<KernoTextFont>();
            font.faceInfo = Face();
            font.glyphList = glyphs;
            font.kerningTable = new KerningTable();
            font.kerningTable.AddKerningPair(65, 86, -2f);
            font.defaultMaterial = material;
            font.regularWeight = 0f;
            return font;
        }

        // A rendering session of the test host. The host forgets shader property names when a
        // session ends, while the toolkit looks them up once per process (as the player keeps
        // them for its lifetime): they are looked up again for each session.
        public static void Frame(Action body)
        {
            RenderingAssets.WithFrame(() =>
            {
                typeof(MaterialProperties).TypeInitializer.Invoke(null, null);
                body();
            });
        }

        // Runs the body with a text component on a renderer, using the fixture font and a plain
        // material (no distance range, so no padding), orthographic at size 10.
        public static void WithText(Action<KernoText> body, List<GlyphInfo> glyphs = null)
        {
            Frame(() =>
            {
                Material material = new Material(RenderingAssets.QuadShader("Test/TextPlain"));
                KernoTextFont font = Font(glyphs ?? StandardGlyphs(), material);
                GameObject holder = new GameObject("text");
                try
                {
                    holder.AddComponent<MeshRenderer>();
                    KernoText text = null;
                    Quiet(() => text = holder.AddComponent<KernoText>());
                    Quiet(() => text.Font = font);
                    text.OrthographicMode = true;
                    text.FontSize = 10;
                    text.Anchor = KernoAnchor.BaseLine;
                    body(text);
                }
                finally
                {
                    Object.DestroyImmediate(holder);
                    Object.DestroyImmediate(font);
                    Object.DestroyImmediate(material);
                }
            });
        }

        // What the scripts' log received while the action ran.
        public static List<string> Quiet(Action action)
        {
            return VantuTests.UIToolkit.LogCapture.During(action);
        }

        public static void Layout(KernoText text, string value)
        {
            text.Text = value;
            text.ForceMeshUpdate();
        }

        public static T Get<T>(object target, string field)
        {
            FieldInfo info = target.GetType().GetField(field, BindingFlags.Instance | BindingFlags.NonPublic |
                                                                   BindingFlags.Public);
            return (T)info.GetValue(target);
        }

        public static void Set(object target, string field, object value)
        {
            target.GetType().GetField(field, BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public)
                .SetValue(target, value);
        }

        public static object Call(object target, string method, object[] arguments)
        {
            foreach (MethodInfo info in target.GetType().GetMethods(BindingFlags.Instance | BindingFlags.NonPublic |
                                                                    BindingFlags.Public))
                if (info.Name == method && info.GetParameters().Length == arguments.Length)
                    return info.Invoke(target, arguments);
            throw new Exception("no method " + method);
        }

        // The change flags as letters: P properties, L layout, I input, D padding.
        public static string Flags(KernoText text)
        {
            return (Get<bool>(text, "propertiesChanged") ? "P" : "") + (Get<bool>(text, "layoutChanged") ? "L" : "") +
                   (Get<bool>(text, "inputChanged") ? "I" : "") + (Get<bool>(text, "paddingDirty") ? "D" : "");
        }

        public static void ClearFlags(KernoText text)
        {
            foreach (string flag in new[] { "propertiesChanged", "layoutChanged", "inputChanged", "paddingDirty" })
                Set(text, flag, false);
        }

        public static int[] Codes(string s)
        {
            int[] codes = new int[s.Length + 1];
            for (int i = 0; i < s.Length; ++i)
                codes[i] = s[i];
            return codes;
        }

        public static Vector3[] Vertices(KernoText text)
        {
            return text.Mesh.vertices;
        }

        public static void Near(float expected, float actual, string what)
        {
            MathCheck.Near(expected, actual, 1e-4f, what);
        }

        // Left and right x of the quad of character record k.
        public static string QuadX(KernoText text, int k)
        {
            Kerno_CharacterInfo r = text.TextInfo.characterInfo[k];
            Vector3[] v = Vertices(text);
            return v[r.vertexIndex].x.ToString("0.###") + ".." + v[r.vertexIndex + 2].x.ToString("0.###");
        }
    }
}

namespace VantuTests.TextMeshToolkit
{
    public static class DistanceField
    {
        // The toolkit's distance-field shader, copied into the test data folder.
        public static string ShaderText()
        {
            string managed = System.IO.Path.GetDirectoryName(typeof(DistanceField).Assembly.Location);
            return System.IO.File.ReadAllText(System.IO.Path.Combine(System.IO.Path.GetDirectoryName(managed),
                                                                     "TextMesh-DistanceField.shader"));
        }

        public static Material NewMaterial()
        {
            return new Material(ShaderText());
        }
    }
}
