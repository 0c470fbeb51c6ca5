using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // The label's vertex blocks, their colours and placement, and what lies under a point.
    public class UITextLabelGeometryTests
    {
        private sealed class Buffers
        {
            public readonly BetterList<Vector3> v = new BetterList<Vector3>();
            public readonly BetterList<Vector2> u = new BetterList<Vector2>();
            public readonly BetterList<Color32> c = new BetterList<Color32>();
        }

        private static Buffers Fill(UITextLabel label)
        {
            Buffers b = new Buffers();
            label.OnFill(b.v, b.u, b.c);
            return b;
        }

        private static string Shift(Buffers b, int block, int blockSize)
        {
            Vector3 d = b.v.items[block * blockSize] - b.v.items[b.v.count - blockSize];
            return d.x + "," + d.y;
        }

        [Test]
        public void ShadowAndOutlineCopiesComeBeforeTheText()
        {
            using (new LayoutSettings())
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", UILabels.TenFont(scratch), 100, 20);
                label.Text = "ab";
                int firstFilled = -1;
                label.onFilled = (w, first, v, u, c) => firstFilled = first;
                Assert.AreEqual("8 0", Fill(label).v.count + " " + firstFilled, "no effect: the glyphs, once");

                label.EffectKind = EffectKind.Shadow;
                label.EffectOffset = new Vector2(2f, 3f);
                Buffers shadow = Fill(label);
                Assert.AreEqual("16 0 2,-3", shadow.v.count + " " + firstFilled + " " + Shift(shadow, 0, 8),
                                "the shadow first, moved right and down");
                Assert.AreEqual(shadow.v.items[8], Fill(label).v.items[8], "the same geometry each time");

                label.EffectKind = EffectKind.Outline;
                Buffers outline = Fill(label);
                string shifts = Shift(outline, 0, 8) + " " + Shift(outline, 1, 8) + " " + Shift(outline, 2, 8) + " " +
                                Shift(outline, 3, 8);
                Assert.AreEqual("40 24 2,-3 -2,3 2,3 -2,-3", outline.v.count + " " + firstFilled + " " + shifts,
                                "four copies, then the text; the callback gets the last copy");
                Assert.AreEqual(outline.u.items[0], outline.u.items[32], "copies keep their texture coordinates");
            }
        }

        [Test]
        public void EffectColoursFollowTheGlyphsAlpha()
        {
            using (new LayoutSettings())
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", UILabels.TenFont(scratch), 100, 20);
                label.Text = "[80]a[ff]b";
                label.EffectKind = EffectKind.Shadow;
                label.EffectColor = new Color(0f, 0f, 1f, 1f);
                label.finalAlpha = 0.5f;
                Buffers b = Fill(label);
                Color32 faded = b.c.items[8], opaqueText = b.c.items[12];
                Color32 fadedShadow = b.c.items[0], shadow = b.c.items[4];
                Assert.AreEqual("64 127", faded.a + " " + opaqueText.a, "the text's alpha: tag and widget");
                Assert.AreEqual("0 0 255 32", fadedShadow.r + " " + fadedShadow.g + " " + fadedShadow.b + " " + fadedShadow.a,
                                "over a faded glyph: the effect colour at the glyph's share of alpha");
                Assert.AreEqual("0 0 255 63", shadow.r + " " + shadow.g + " " + shadow.b + " " + shadow.a,
                                "over the widget's alpha: the same share");
                label.finalAlpha = 1f;
                label.Text = "b";
                label.EffectColor = new Color(0f, 0f, 1f, 0.5f);
                Color32 solid = Fill(label).c.items[0];
                Assert.AreEqual("0 0 255 127", solid.r + " " + solid.g + " " + solid.b + " " + solid.a,
                                "over an opaque glyph: the effect colour");
            }
        }

        [Test]
        public void GradientsPremultipliedAndPackedFonts()
        {
            UIAtlases.InContext(() =>
            {
                UIScene.LoadShaders();
                Shader packedShader = Shader.Find("UITest/Packed Font");
                if (packedShader == null)
                    packedShader = UIScene.Register(
                        UIScene.ShaderText("UIKit-Textured").Replace("UIKit/Textured Colored", "UITest/Packed Font"));
                Material premultiplied = new Material(Shader.Find("UIKit/Premultiplied Colored"));
                Material packed = new Material(packedShader);
                try
                {
                    using (new LayoutSettings())
                    using (Scratch scratch = new Scratch())
                    {
                        GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                        UIBitmapFont font = UILabels.TenFont(scratch);
                        UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", font, 100, 20);
                        label.Text = "a";
                        label.UseGradient = true;
                        label.GradientTop = Color.red;
                        label.GradientBottom = Color.blue;
                        Buffers g = Fill(label);
                        Color32 bottom = g.c.items[0], top = g.c.items[1];
                        Assert.IsTrue(top.r > bottom.r && bottom.b > top.b, "red at the top, blue at the bottom: " + top + " " + bottom);

                        label.UseGradient = false;
                        label.color = new Color(1f, 1f, 1f, 0.5f);
                        label.finalAlpha = 0.5f;
                        font.Material = premultiplied;
                        Color32 p = Fill(label).c.items[0];
                        // 0.5 of 255 is written as 127.
                        Assert.AreEqual("127 127 127 127", p.r + " " + p.g + " " + p.b + " " + p.a, "premultiplied");

                        font.Material = packed;
                        label.EffectKind = EffectKind.Outline;
                        label.UseGradient = true;
                        bool called = false;
                        label.onFilled = (w, first, v, u, c) => called = true;
                        Buffers k = Fill(label);
                        Assert.IsTrue(k.v.count == 4 && !called, "a packed font: the glyphs only, no callback");
                        label.ApplyLayoutSettings();
                        Assert.IsTrue(!UITextLayout.GradientEnabled, "and no gradient");
                    }
                }
                finally
                {
                    Object.DestroyImmediate(premultiplied);
                    Object.DestroyImmediate(packed);
                }
            });
        }

        [Test]
        public void ThePivotMovesTheText()
        {
            using (new LayoutSettings())
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", UILabels.TenFont(scratch), 100, 20);
                label.Text = "ab";
                // (pivot, expected offset)
                object[][] cases = {
                    new object[] { UIWidget.Pivot.TopLeft, "0,0" },
                    new object[] { UIWidget.Pivot.Center, "-50,5" },
                    new object[] { UIWidget.Pivot.BottomRight, "-100,10" },
                };
                foreach (object[] c in cases)
                {
                    label.RawPivot = (UIWidget.Pivot)c[0];
                    BetterList<Vector3> v = new BetterList<Vector3>();
                    v.Add(Vector3.zero);
                    Vector2 o = label.ApplyPivotOffset(v, 0);
                    Assert.AreEqual((string)c[1], o.x + "," + o.y + (v.items[0] == new Vector3(o.x, o.y, 0f) ? "" : " not moved"),
                                    c[0].ToString());
                }
            }
        }

        [Test]
        public void CharactersWordsAndLinksAreFoundAtPointsAndIndices()
        {
            using (new LayoutSettings())
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", UILabels.TenFont(scratch), 100, 40);
                label.RawPivot = UIWidget.Pivot.TopLeft;
                label.overflow = UITextLabel.OverflowRule.Clamp;
                label.Text = "abc def\nghi";
                // (x, y, precise index, nearest index)
                int[,] points = { { 15, -5, 1, 1 }, { 45, -5, 4, 4 }, { 5, -15, 8, 8 }, { 500, -15, 0, 11 } };
                for (int i = 0; i < points.GetLength(0); ++i)
                {
                    Vector2 p = new Vector2(points[i, 0], points[i, 1]);
                    Assert.AreEqual(points[i, 2] + " " + points[i, 3],
                                    label.CharIndexAtPoint(p, true) + " " + label.CharIndexAtPoint(p), "point " + i);
                }
                Assert.AreEqual("def", label.WordAtPoint(new Vector2(55f, -5f)), "the word under a point");
                Assert.IsTrue(label.WordAtPoint(new Vector2(35f, -5f)) == null, "no word under the space");
                // Index: the ends of the words, the space, the line feed, the next line, outside.
                int[] wordAt = { 2, 3, 4, 6, 7, 8, 10, -1, -2, 11 };
                string[] words = Array.ConvertAll(wordAt, i => label.WordAtCharIndex(i) ?? "-");
                Assert.AreEqual("abc - def def - ghi ghi - - -", string.Join(" ", words), "the words at indices");
                Vector3 world = label.transform.TransformPoint(new Vector3(15f, -5f, 0f));
                Assert.AreEqual(1, label.CharIndexAtPoint(world, true), "a world point");

                label.Text = "go [url=http://x]here[/url] and on";
                int[] linkAt = { 2, 3, 4, 5, 6, 7, 18, 29, 30, -1, -2 };
                string[] links = Array.ConvertAll(linkAt, i => label.LinkAtCharIndex(i) ?? "-");
                Assert.AreEqual("- http://x http://x http://x http://x http://x http://x - - - -", string.Join(" ", links),
                                "before the tag, on each character of its opening, in the text, after it, in the last 6 " +
                                    "characters, outside");
            }
        }

        [Test]
        public void NavigationKeysStepAcrossLines()
        {
            using (new LayoutSettings())
            using (Scratch scratch = new Scratch())
            {
                GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", UILabels.TenFont(scratch), 100, 40);
                label.RawPivot = UIWidget.Pivot.TopLeft;
                label.overflow = UITextLabel.OverflowRule.Clamp;
                label.Text = "abc\ndef";
                // (from, key, to)
                object[][] cases = {
                    new object[] { 5, KeyCode.UpArrow, 1 }, new object[] { 1, KeyCode.DownArrow, 5 },
                    new object[] { 1, KeyCode.UpArrow, 0 }, new object[] { 5, KeyCode.DownArrow, 7 },
                    new object[] { 5, KeyCode.Home, 4 }, new object[] { 4, KeyCode.End, 7 },
                    new object[] { 1, KeyCode.End, 3 }, new object[] { 2, KeyCode.A, 2 },
                };
                foreach (object[] c in cases)
                    Assert.AreEqual((int)c[2], label.StepCharIndex((int)c[0], (KeyCode)c[1]), c[0] + " " + c[1]);
                UITextLabel none = UILabels.Make<UITextLabel>(scratch, panel, "none", null, 100, 40);
                Assert.AreEqual("3 0", none.StepCharIndex(3, KeyCode.End) + " " + none.CharIndexAtPoint(Vector2.zero),
                                "no font");
            }
        }
    }
}
