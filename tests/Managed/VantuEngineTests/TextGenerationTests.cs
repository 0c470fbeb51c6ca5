using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests
{
    // Fonts and the text generator as scripts use them, on a font of box glyphs made from code:
    // the glyph table, the generator's handle, its cache rule and result lists, the settings'
    // comparison and the list buffer.
    public class TextGenerationTests
    {
        // Box glyphs for 'a' to 'z', 10 wide.
        static Font BoxFont()
        {
            Font font = new Font("boxes");
            List<CharacterInfo> glyphs = new List<CharacterInfo>();
            for (char c = 'a'; c <= 'z'; ++c)
            {
                CharacterInfo info = new CharacterInfo();
                info.index = c;
                info.uv = new Rect(0, 0, 0.1f, 0.1f);
                info.vert = new Rect(0, 0, 10, -10);
                info.width = 10;
                glyphs.Add(info);
            }
            font.characterInfo = glyphs.ToArray();
            return font;
        }

        static TextGenerationSettings Settings(Font font)
        {
            TextGenerationSettings settings = new TextGenerationSettings();
            settings.font = font;
            settings.color = new Color(1, 1, 1, 1);
            settings.generationExtents = new Vector2(200, 100);
            settings.pivot = new Vector2(0, 1);
            return settings;
        }

        [Test]
        public void AFontFromCodeKeepsItsGlyphTable()
        {
            Font font = BoxFont();
            try
            {
                Assert.IsTrue(!font.dynamic, "a font made from code is not dynamic");
                Assert.AreEqual(26, font.characterInfo.Length, "glyphs");
                Assert.AreEqual((int)'c', font.characterInfo[2].index, "index");
                Assert.IsTrue(font.HasCharacter('q'), "has q");
                Assert.IsTrue(!font.HasCharacter('Q'), "has no Q");
                CharacterInfo info;
                Assert.IsTrue(font.GetCharacterInfo('q', out info), "q's info");
                Assert.AreEqual(10f, info.width, "q's advance");
                Assert.AreEqual(-10f, info.vert.height, "q's height");
                info.width = 77;
                Assert.IsTrue(!font.GetCharacterInfo('Q', out info), "no Q");
                Assert.AreEqual(77f, info.width, "the record is left alone");
                font.fontNames = new[] { "Other" };
                Assert.AreEqual(0, font.fontNames.Length, "names stay unset on a static font");
                font.characterInfo = null;
                Assert.AreEqual(0, font.characterInfo.Length, "a null table empties it");
                Assert.AreEqual(4, Font.GetMaxVertsForString(""), "an empty string's vertices");
            }
            finally
            {
                Object.DestroyImmediate(font);
            }
        }

        [Test]
        public void TheGeneratorLaysOutOnceAndCopiesWhatFits()
        {
            Font font = BoxFont();
            TextGenerator generator = new TextGenerator();
            try
            {
                Assert.AreEqual(0, generator.vertexCount, "nothing before a generation");
                Assert.AreEqual(0, generator.verts.Count, "an empty list before a generation");
                TextGenerationSettings settings = Settings(null);
                generator.Populate("ab", settings);
                Assert.AreEqual(0, generator.vertexCount, "no font, no result");

                settings = Settings(font);
                settings.color = new Color(2f, -1f, float.NaN, 0.5f);
                generator.Populate("ab", settings);
                Assert.AreEqual(12, generator.vertexCount, "four vertices a character and the end");
                Assert.AreEqual(3, generator.characterCount, "characters");
                Assert.AreEqual(1, generator.lineCount, "lines");
                IList<UIVertex> verts = generator.verts;
                Assert.AreEqual(12, verts.Count, "the list holds the result");
                Assert.AreEqual(20f, verts[5].position.x, "the second quad's right edge");
                Color32 c = verts[0].color;
                Assert.IsTrue(c.r == 255 && c.g == 0 && c.b == 0 && c.a == 128, "colour clamped and rounded");
                Assert.AreEqual(10f, generator.characters[1].cursorPos.x, "the second cursor");
                Assert.AreEqual(200f, generator.rectExtents.width, "the box");

                UIVertex[] few = new UIVertex[5];
                Assert.AreEqual(5, generator.GetVerts(few), "a short array takes what fits");
                UIVertex[] many = new UIVertex[20];
                many[19].position.x = 42;
                Assert.AreEqual(12, generator.GetVerts(many), "a long array takes the result");
                Assert.AreEqual(42f, many[19].position.x, "the rest is untouched");

                // The same string and settings are not laid out again: a changed glyph shows
                // only after Invalidate.
                CharacterInfo[] glyphs = font.characterInfo;
                glyphs[1].width = 30;
                font.characterInfo = glyphs;
                settings.color = new Color(2f, -1f, float.NaN, 0.5001f); // the same colour in 8 bits
                generator.Populate("ab", settings);
                Assert.AreEqual(10f, generator.characters[1].cursorPos.x, "a cache hit");
                generator.Invalidate();
                generator.Populate("bb", settings);
                Assert.AreEqual(30f, generator.characters[1].cursorPos.x, "laid out again");

                generator.Dispose();
                string message = null;
                try
                {
                    int unused = generator.vertexCount;
                }
                catch (NullReferenceException e)
                {
                    message = e.Message;
                }
                Assert.AreEqual("GetRef", message, "a disposed generator");
                generator.Dispose();
            }
            finally
            {
                Object.DestroyImmediate(font);
            }
        }

        [Test]
        public void SettingsCompareColoursIn8BitsAndVectorsApproximately()
        {
            Font font = BoxFont();
            Font other = BoxFont();
            try
            {
                TextGenerationSettings a = Settings(font), b = Settings(font);
                a.color = new Color(0.5f, 0.5f, 0.5f, 1f);
                b.color = new Color(0.5f, 0.5f, 0.5001f, 1f);
                b.generationExtents = new Vector2(200.00001f, 100f);
                Assert.IsTrue(a.Equals(b), "close settings are equal");
                b.font = other;
                Assert.IsTrue(!a.Equals(b), "another font is another request");
                b = Settings(font);
                b.wrapMode = TextWrapMode.Grow;
                Assert.IsTrue(!a.Equals(b), "another wrap mode");
            }
            finally
            {
                Object.DestroyImmediate(font);
                Object.DestroyImmediate(other);
            }
        }

        [Test]
        public void AListBufferIsReadOnlyAndGrowsByDoubling()
        {
            ListBuffer<int> list = new ListBuffer<int>(2);
            list.Resize(2);
            list[0] = 5;
            list[1] = 6;
            list.Resize(1);
            Assert.AreEqual(-1, list.IndexOf(6), "beyond the count is not found");
            Assert.AreEqual(0, list.IndexOf(5), "within it is");
            list.Resize(3, true);
            Assert.AreEqual(4, list.Buffer.Length, "doubled");
            Assert.AreEqual(5, list[0], "kept");
            bool raised = false;
            try
            {
                int unused = list[3];
            }
            catch (IndexOutOfRangeException e)
            {
                raised = e.Message.Contains("3");
            }
            Assert.IsTrue(raised, "an index past the count raises, naming it");
            raised = false;
            try
            {
                list.Add(1);
            }
            catch (NotSupportedException)
            {
                raised = true;
            }
            Assert.IsTrue(raised, "adding is not supported");
            ListBuffer<int> empty = new ListBuffer<int>(0);
            empty.Resize(3);
            Assert.AreEqual(3, empty.Buffer.Length, "an empty storage grows to the count");
        }
    }
}
