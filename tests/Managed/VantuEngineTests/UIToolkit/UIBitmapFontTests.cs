using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Fonts made in a test: glyph tables built here, on objects of a scratch scene.
    public static class UIFonts
    {
        // Glyphs for the codes given, each w wide and h high, advancing by w + 1, laid out in a
        // row of the texture from x = 0.
        public static UIFontGlyphData Glyphs(int size, int w, int h, string chars)
        {
            UIFontGlyphData data = new UIFontGlyphData();
            data.charSize = size;
            data.baseOffset = 0;
            data.texWidth = 256;
            data.texHeight = 256;
            for (int i = 0; i < chars.Length; ++i)
            {
                BMGlyph g = data.GetGlyph(chars[i], true);
                g.x = i * (w + 1);
                g.y = 0;
                g.width = w;
                g.height = h;
                g.offsetX = 0;
                g.offsetY = 0;
                g.advance = w + 1;
            }
            return data;
        }

        public static UIBitmapFont Make(Scratch scratch, string name, UIFontGlyphData data = null)
        {
            UIBitmapFont font = scratch.Make(name).AddComponent<UIBitmapFont>();
            if (data != null)
                font.glyphData = data;
            return font;
        }
    }

    public class UIBitmapFontTests
    {
        [Test]
        public void EveryPropertyGoesThroughTheReplacementChain()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 64, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UIBitmapFont first = UIFonts.Make(scratch, "first");
                        UIBitmapFont middle = UIFonts.Make(scratch, "middle");
                        UIBitmapFont last = UIFonts.Make(scratch, "last", UIFonts.Glyphs(24, 4, 6, "ab"));
                        first.Replacement = middle;
                        middle.Replacement = last;
                        Assert.IsTrue(first.glyphData == null && middle.glyphData == null, "a reference holds no glyphs");
                        UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", texture, UIAtlases.Record("glyphs", 0, 0, 32, 32));
                        Material own = new Material(UIScene.ShaderText("UIKit-Textured"));
                        try
                        {
                            first.DefaultSize = 30;
                            first.TexWidth = 128;
                            first.DynamicFontStyle = FontStyle.Bold;
                            first.Material = own;
                            Assert.AreEqual("24 30 128 Bold", first.DefaultSize + " " + last.dynamicFontSize + " " +
                                                                  last.glyphData.texWidth + " " + last.dynamicFontStyle,
                                            "the glyph size wins over the dynamic size, which alone is set");
                            Assert.IsTrue(last.material == own && first.Material == own, "the material is the last font's");
                            first.SpriteName = "glyphs";
                            first.Atlas = atlas;
                            Assert.IsTrue(last.atlas == atlas && first.Atlas == atlas && first.atlas == null, "the atlas");
                            Assert.IsTrue(first.Sprite != null && first.Sprite == last.Sprite, "the sprite");
                            Assert.IsTrue(first.Material == atlas.SpriteMaterial, "an atlas draws with its material");
                            Assert.IsTrue(first.GlyphData == last.glyphData && first.IsDynamic == false, "glyphs, not dynamic");
                            Assert.IsTrue(!first.IsValid && last.IsValid, "validity is the font's own");
                            Rect before = first.UVRect;
                            first.UVRect = new Rect(0.5f, 0.5f, 0.5f, 0.5f);
                            Assert.AreEqual(before, first.UVRect, "the atlas sprite decides the rectangle");
                            first.Atlas = null;
                            Assert.IsTrue(last.material == atlas.SpriteMaterial, "leaving the atlas keeps its material");
                            Assert.AreEqual(before, last.uvRect, "and the glyph area");
                            first.UVRect = new Rect(0.5f, 0.5f, 0.5f, 0.5f);
                            Assert.AreEqual(new Rect(0f, 0f, 1f, 1f), first.UVRect, "no atlas: the whole texture");
                            Assert.AreEqual(new Rect(0.5f, 0.5f, 0.5f, 0.5f), last.uvRect, "the stored rectangle changes");
                        }
                        finally
                        {
                            Object.DestroyImmediate(own);
                        }
                    }
                    finally
                    {
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        [Test]
        public void AReplacementThatWouldCloseALoopIsRefused()
        {
            using (Scratch scratch = new Scratch())
            {
                UIBitmapFont a = UIFonts.Make(scratch, "a"), b = UIFonts.Make(scratch, "b"), c = UIFonts.Make(scratch, "c");
                a.Replacement = a;
                Assert.IsTrue(a.Replacement == null, "itself becomes none");
                a.Replacement = b;
                b.Replacement = a;
                Assert.IsTrue(b.Replacement == a && a.Replacement == null, "a loop of two is broken for the new link");
                b.Replacement = null;
                a.Replacement = b;
                b.Replacement = c;
                List<string> log = LogCapture.During(() => c.Replacement = a);
                Assert.AreEqual(1, LogCapture.Count(log, "E:"), "one error line");
                Assert.IsTrue(c.Replacement == null && b.Replacement == c && a.Replacement == b, "the chain stays");
                Assert.AreEqual(16, a.DefaultSize, "properties still end at the last font");
                a.MarkAsChanged();
                Assert.IsTrue(CountsAsRelated(a, c), "a font references the end of its chain");
            }
        }

        private static bool CountsAsRelated(UIBitmapFont x, UIBitmapFont y)
        {
            return UIBitmapFont.CheckIfRelated(x, y) && UIBitmapFont.CheckIfRelated(y, x) &&
                   !UIBitmapFont.CheckIfRelated(x, null);
        }

        [Test]
        public void AFontThatLostItsGlyphDataCountsAsEmpty()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 64, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UIBitmapFont font = UIFonts.Make(scratch, "font", UIFonts.Glyphs(20, 4, 4, "a"));
                        UIBitmapFont other = UIFonts.Make(scratch, "other");
                        font.Replacement = other;
                        font.Replacement = null;
                        Assert.IsTrue(font.glyphData == null, "the replacement cleared the glyphs");
                        font.atlas = UIAtlases.Make(scratch, "atlas", texture, UIAtlases.Record("font", 0, 0, 8, 8));
                        font.SpriteName = "glyphs";
                        Assert.IsTrue(font.SpriteName == null && !font.IsValid, "no sprite name, not valid");
                        Assert.IsTrue(font.Sprite == null, "no sprite looked up");
                        font.Trim();
                        font.UpdateUVRect();
                        Assert.AreEqual("1 1 16", font.TexWidth + " " + font.TexHeight + " " + font.DefaultSize,
                                        "unit texture, the dynamic size");
                        Assert.IsTrue(!font.UsesSprite("glyphs"), "uses no sprite");
                    }
                    finally
                    {
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        [Test]
        public void SymbolsMatchInListOrderWhenTheyHaveASprite()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 64, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UIBitmapFont font = UIFonts.Make(scratch, "font", UIFonts.Glyphs(16, 4, 4, ":)"));
                        font.atlas = UIAtlases.Make(scratch, "atlas", texture, UIAtlases.Record("smile", 0, 0, 8, 8),
                                                    UIAtlases.Record("grin", 8, 0, 8, 8));
                        Assert.IsTrue(font.MatchSymbol(":)", 0, 2) == null && !font.HasSymbols, "no symbols");
                        font.AddSymbol(":-", "missing");
                        font.AddSymbol(":)", "smile");
                        font.AddSymbol(":))", "grin");
                        // (text, offset, length, expected sprite or "-")
                        string[,] cases = {
                            { "a:))", "1", "4", "smile" }, // the first valid wins over the longer one
                            { ":-)", "0", "3", "-" },      // a symbol without sprite is passed over
                            { "x:)", "1", "2", "-" },      // the length given cuts the text
                            { ":", "0", "1", "-" },
                        };
                        for (int i = 0; i < cases.GetLength(0); ++i)
                        {
                            UIFontSymbol s = font.MatchSymbol(cases[i, 0], int.Parse(cases[i, 1]), int.Parse(cases[i, 2]));
                            Assert.AreEqual(cases[i, 3], s != null ? s.spriteName : "-", "case " + i);
                        }
                        font.RemoveSymbol(":)");
                        Assert.AreEqual("grin", font.MatchSymbol(":))", 0, 3).spriteName, "the longer one once alone");
                        font.RenameSymbol(":-", ";)");
                        Assert.IsTrue(font.GetSymbol(";)", false) != null && font.GetSymbol(":-", false) == null, "renamed");
                        Assert.IsTrue(font.UsesSprite("grin") && !font.UsesSprite("smile") && !font.UsesSprite(""),
                                      "sprites in use");
                    }
                    finally
                    {
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        [Test]
        public void APaddedAtlasSpriteGivesTheGlyphAreaAndTrimsTheGlyphs()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 32, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UISpriteData packed = UIAtlases.Record("glyphs", 8, 4, 16, 8);
                        packed.SetPadding(2, 3, 4, 1); // left, bottom, right, top
                        UIFontGlyphData data = UIFonts.Glyphs(16, 4, 4, "abcdef");
                        UIBitmapFont font = UIFonts.Make(scratch, "font", data);
                        font.SpriteName = "glyphs";
                        font.Atlas = UIAtlases.Make(scratch, "atlas", texture, packed);
                        Assert.IsTrue(font.Sprite == packed, "the sprite of the glyph data's name");
                        // Padded rectangle: x 6, y 3, 22 x 12 pixels.
                        Assert.AreEqual(UIMath.ConvertToTexCoords(new Rect(6, 3, 22, 12), 64, 32), font.UVRect, "with padding");
                        // The packed area in the padded one: x 2..18, y 1..9; glyphs every 5 pixels.
                        string[] expected = { "2 1 2 3 2 1", "5 1 4 3 0 1", "10 1 4 3 0 1", "15 1 3 3 0 1", "20 1 0 3 0 1",
                                              "25 1 0 3 0 1" };
                        for (int i = 0; i < expected.Length; ++i)
                        {
                            BMGlyph g = data.GetGlyph("abcdef"[i]);
                            Assert.AreEqual(expected[i], g.x + " " + g.y + " " + g.width + " " + g.height + " " + g.offsetX +
                                                             " " + g.offsetY, "glyph " + i);
                        }

                        UIBitmapFont named = UIFonts.Make(scratch, "byObject", UIFonts.Glyphs(16, 4, 4, "a"));
                        named.atlas = UIAtlases.Make(scratch, "atlas2", texture, UIAtlases.Record("byObject", 0, 0, 8, 8));
                        named.SpriteName = "absent";
                        Assert.IsTrue(named.Sprite != null && named.Sprite.name == "byObject", "the object's name next");
                        UIBitmapFont lost = UIFonts.Make(scratch, "lost", UIFonts.Glyphs(16, 4, 4, "a"));
                        lost.atlas = named.atlas;
                        lost.SpriteName = "absent";
                        Assert.IsTrue(lost.Sprite == null && lost.SpriteName == null, "a missing sprite clears the name");
                    }
                    finally
                    {
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        [Test]
        public void ShaderTestsAreCachedUntilTheMaterialChanges()
        {
            UIAtlases.InContext(() =>
            {
                UIScene.LoadShaders();
                Shader packedShader =
                    UIScene.Register(UIScene.ShaderText("UIKit-Textured").Replace("UIKit/Textured Colored", "UITest/Packed Font"));
                using (Scratch scratch = new Scratch())
                {
                    Material plain = new Material(Shader.Find("UIKit/Textured Colored"));
                    Material premultiplied = new Material(Shader.Find("UIKit/Premultiplied Colored"));
                    Material packed = new Material(packedShader);
                    try
                    {
                        UIBitmapFont font = UIFonts.Make(scratch, "font", UIFonts.Glyphs(16, 4, 4, "a"));
                        font.Material = premultiplied;
                        Assert.IsTrue(font.PremultipliedAlphaShader && font.PremultipliedAlpha && !font.PackedFontShader,
                                      "premultiplied");
                        premultiplied.shader = packedShader;
                        Assert.IsTrue(font.PremultipliedAlphaShader && !font.PackedFontShader, "answers kept");
                        font.Material = packed;
                        Assert.IsTrue(!font.PremultipliedAlphaShader && font.PackedFontShader, "asked again");
                        font.Material = plain;
                        Assert.IsTrue(!font.PremultipliedAlphaShader && !font.PackedFontShader, "plain");
                        font.atlas = UIAtlases.Make(scratch, "atlas", UIAtlases.Record("a", 0, 0, 1, 1));
                        font.atlas.spriteMaterial = packed;
                        Assert.IsTrue(!font.PackedFontShader, "an atlas font is never packed");
                    }
                    finally
                    {
                        Object.DestroyImmediate(plain);
                        Object.DestroyImmediate(premultiplied);
                        Object.DestroyImmediate(packed);
                    }
                }
            });
        }

        [Test]
        public void DynamicFontsOnOneEngineFontAreRelated()
        {
            using (EngineFont first = new EngineFont())
            using (EngineFont second = new EngineFont())
            using (Scratch scratch = new Scratch())
            {
                UIBitmapFont a = UIFonts.Make(scratch, "a"), b = UIFonts.Make(scratch, "b");
                UIBitmapFont bitmap = UIFonts.Make(scratch, "bitmap", UIFonts.Glyphs(16, 4, 4, "a"));
                a.DynamicFont = first.font;
                b.DynamicFont = second.font;
                Assert.IsTrue(a.IsDynamic && a.IsValid && a.DefaultSize == 16, "dynamic at its own size");
                Assert.IsTrue(UIBitmapFont.CheckIfRelated(a, b), "one font name");
                Assert.IsTrue(!UIBitmapFont.CheckIfRelated(a, bitmap), "a bitmap font is not");
                Font plain = new Font("plain");
                try
                {
                    UIBitmapFont c = UIFonts.Make(scratch, "c");
                    UIBitmapFont d = UIFonts.Make(scratch, "d");
                    c.DynamicFont = plain;
                    d.DynamicFont = plain;
                    Assert.IsTrue(!UIBitmapFont.CheckIfRelated(c, d) && UIBitmapFont.CheckIfRelated(c, c),
                                  "a font without names is related by identity only");
                }
                finally
                {
                    Object.DestroyImmediate(plain);
                }
            }
        }
    }
}
