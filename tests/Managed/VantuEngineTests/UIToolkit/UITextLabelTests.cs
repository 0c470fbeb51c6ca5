using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Counts how often the label registers with its panel again: a widget that joins a panel
    // invalidates itself and its children.
    public class CountingLabel : UITextLabel
    {
        public int registered;

        public override void Invalidate(bool includeChildren)
        {
            if (includeChildren)
                ++registered;
            base.Invalidate(includeChildren);
        }
    }

    // Labels made in a test, under a panel of their own.
    public static class UILabels
    {
        // Glyphs 9 wide and 10 high advancing by 10, at a size of 10, so one unit of font size
        // is one pixel of printed text.
        public static UIBitmapFont TenFont(Scratch scratch, string name = "ten")
        {
            return UIFonts.Make(scratch, name, UIFonts.Glyphs(10, 9, 10, "abcdefghij *"));
        }

        // Box glyphs for 'a' to 'z', 10 wide, made in code: a font the label takes as dynamic.
        public static Font BoxFont()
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

        public static T Make<T>(Scratch scratch, GameObject parent, string name, UIBitmapFont font, int w, int h)
            where T : UITextLabel
        {
            T label = UIScene.Widget<T>(scratch, name, parent, 0);
            label.width = w;
            label.height = h;
            label.fontSize = 10;
            if (font != null)
                label.BitmapFont = font;
            return label;
        }

        public static string Shown(string text)
        {
            return text == null ? "(none)" : text.Replace('\n', '|');
        }
    }

    public class UITextLabelTests
    {
        [Test]
        public void SettersClampAndMarkOnlyWhatChanged()
        {
            using (new LayoutSettings())
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                    UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", null, 100, 20);
                    Assert.AreEqual(16, label.DefaultFontSize, "no font");
                    label.FontSize = 300;
                    label.MaxLines = -3;
                    Assert.AreEqual("256 0", label.FontSize + " " + label.MaxLines, "clamped");
                    label.Text = "same";
                    label.NeedsProcessing = false;
                    label.changed = false;
                    label.Text = "same";
                    Assert.IsTrue(!label.NeedsProcessing && !label.changed, "the same text changes nothing");
                    label.Text = null;
                    Assert.AreEqual("", label.Text, "null clears to empty");
                    label.EffectColor = Color.red;
                    Assert.IsTrue(label.NeedsProcessing, "the empty text is processed again");
                    label.NeedsProcessing = false;
                    label.EffectColor = Color.blue;
                    Assert.IsTrue(!label.NeedsProcessing, "an effect colour without effect");
                    label.EffectKind = EffectKind.Shadow;
                    label.NeedsProcessing = false;
                    label.EffectColor = Color.green;
                    Assert.IsTrue(label.NeedsProcessing, "with a shadow");
                    label.IsMultiline = false;
                    Assert.AreEqual(1, label.MaxLines, "single line");
                    label.IsMultiline = true;
                    Assert.AreEqual(0, label.MaxLines, "multi-line");
                    label.Overflow = UITextLabel.OverflowRule.Clamp;
                    label.ShrinksToFit = false;
                    Assert.AreEqual(UITextLabel.OverflowRule.Clamp, label.Overflow, "false does nothing");
                    label.ShrinksToFit = true;
                    Assert.AreEqual(UITextLabel.OverflowRule.Shrink, label.Overflow, "true shrinks");
                    Assert.IsTrue(!label.HasFont && label.ProcessedText == null, "nothing processed without a font");
                }
            }
        }

        [Test]
        public void ProcessingFollowsTheOverflowRuleAndTheRectangle()
        {
            using (new LayoutSettings())
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                    UIBitmapFont font = UILabels.TenFont(scratch);
                    // (text, rule, width, height, region width, line limit, markup) ->
                    // processed text, printed size, scale, widget size
                    object[][] cases = {
                        new object[] { "abc", UITextLabel.OverflowRule.Clamp, 100, 20, 1f, 0, true, "abc 30x10 1 100x20" },
                        new object[] { "abc def", UITextLabel.OverflowRule.Clamp, 40, 20, 1f, 0, true, "abc|def 30x20 1 40x20" },
                        new object[] { "abc def ghi", UITextLabel.OverflowRule.Clamp, 40, 100, 1f, 2, true, "abc|def 30x20 1 40x100" },
                        new object[] { "abcdefgh", UITextLabel.OverflowRule.Shrink, 40, 10, 1f, 0, true, "abcdefgh 32x4 0.4 40x10" },
                        new object[] { "abc def", UITextLabel.OverflowRule.GrowBoth, 40, 20, 1f, 0, true, "abc def 70x10 1 70x10" },
                        new object[] { "abc def", UITextLabel.OverflowRule.GrowHeight, 40, 2, 1f, 0, true, "abc|def 30x20 1 40x20" },
                        new object[] { "abc def", UITextLabel.OverflowRule.GrowHeight, 40, 0, 1f, 0, true, "abc|def 30x20 1 40x20" },
                        new object[] { "abc def", UITextLabel.OverflowRule.Clamp, 80, 20, 0.5f, 0, true, "abc|def 30x20 1 80x20" },
                        new object[] { "[ff0000]ab[-]", UITextLabel.OverflowRule.GrowBoth, 40, 20, 1f, 0, true, "[ff0000]ab[-] 20x10 1 20x10" },
                        new object[] { "[ff0000]ab[-]", UITextLabel.OverflowRule.GrowBoth, 40, 20, 1f, 0, false, "[ff0000]ab[-] 40x10 1 40x10" },
                        new object[] { "abc", UITextLabel.OverflowRule.Clamp, 100, 20, 0f, 0, true, " 0x0 1 100x20" },
                    };
                    for (int i = 0; i < cases.Length; ++i)
                    {
                        object[] c = cases[i];
                        UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label" + i, font, (int)c[2], (int)c[3]);
                        label.overflow = (UITextLabel.OverflowRule)c[1];
                        label.drawRegion = new Vector4(0f, 0f, (float)c[4], 1f);
                        label.maxLines = (int)c[5];
                        label.parseMarkup = (bool)c[6];
                        label.text = (string)c[0];
                        label.MarkAsChanged();
                        string shown = UILabels.Shown(label.ProcessedText);
                        Vector2 printed = label.PrintedSize;
                        Assert.AreEqual((string)c[7], shown + " " + printed.x + "x" + printed.y + " " + label.Scale + " " +
                                                          label.width + "x" + label.height, "case " + i);
                    }
                }
            }
        }

        [Test]
        public void ARegionWithoutHeightLeavesAGrowingLabelAlone()
        {
            using (new LayoutSettings())
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                    UIBitmapFont font = UILabels.TenFont(scratch);
                    UITextLabel.OverflowRule[] rules = { UITextLabel.OverflowRule.GrowBoth, UITextLabel.OverflowRule.GrowHeight };
                    for (int i = 0; i < rules.Length; ++i)
                    {
                        UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label" + i, font, 40, 20);
                        label.overflow = rules[i];
                        label.drawRegion = new Vector4(0f, 0.5f, 1f, 0.5f);
                        label.Text = "abc def";
                        Assert.AreEqual("\"\" 40x20", "\"" + label.ProcessedText + "\" " + label.width + "x" + label.height,
                                        "rule " + rules[i]);
                    }
                }
            }
        }

        [Test]
        public void ShrinkingStepsTheSizeDownByTwo()
        {
            using (new LayoutSettings())
            {
                Font boxes = UILabels.BoxFont();
                try
                {
                    using (Scratch scratch = new Scratch())
                    {
                        GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                        UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", null, 70, 16);
                        label.fontSize = 16;
                        label.DynamicFont = boxes;
                        label.Text = "aaaaaaaaaa";
                        Assert.AreEqual("0.625 16", label.Scale + " " + label.FinalFontSize, "16, 14, 12 and 10 tried");
                        label.Text = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
                        Assert.AreEqual(2f / 16, label.Scale, "nothing fits: the last try is size 2");
                        label.crispMode = 2;
                        label.FontSize = 15;
                        Assert.AreEqual("1 1", label.Scale + " " + label.FinalFontSize, "crisp: sizes 15 to 1 tried as sizes");
                        label.FontSize = 0;
                        Assert.AreEqual("\"\" 1", "\"" + label.ProcessedText + "\" " + label.Scale, "size 0");
                    }
                }
                finally
                {
                    Object.DestroyImmediate(boxes);
                }
            }
        }

        [Test]
        public void ACrispLabelWithoutARootLaysOutAtDensityOne()
        {
            using (new LayoutSettings())
            {
                Font boxes = UILabels.BoxFont();
                float before = UITextLayout.DensityFactor;
                try
                {
                    using (Scratch scratch = new Scratch())
                    {
                        GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                        UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", null, 200, 20);
                        label.crispMode = 2;
                        label.DynamicFont = boxes;
                        label.Text = "abc";
                        UITextLayout.DensityFactor = 3f;
                        label.ApplyLayoutSettings();
                        Assert.AreEqual(1f, UITextLayout.DensityFactor, "not the density left by an earlier label");
                        Assert.AreEqual("30x10", label.PrintedSize.x + "x" + label.PrintedSize.y, "printed at density 1");
                    }
                }
                finally
                {
                    UITextLayout.DensityFactor = before;
                    UITextLayout.ActiveEngineFont = null;
                    Object.DestroyImmediate(boxes);
                }
            }
        }

        [Test]
        public void GrowingAndPixelPerfectSizesFollowTheText()
        {
            using (new LayoutSettings())
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                    UIBitmapFont font = UILabels.TenFont(scratch);
                    UITextLabel clamp = UILabels.Make<UITextLabel>(scratch, panel, "clamp", font, 20, 30);
                    clamp.overflow = UITextLabel.OverflowRule.Clamp;
                    clamp.Text = "abcd";
                    clamp.MakePixelPerfect();
                    Assert.AreEqual("40x30", clamp.width + "x" + clamp.height, "each side only grows");
                    UITextLabel fit = UILabels.Make<UITextLabel>(scratch, panel, "fit", font, 20, 30);
                    fit.fontSize = 13;
                    fit.Text = "abc";
                    fit.FitToText();
                    // 39 x 13 printed at 1.3 times the font's size.
                    Assert.AreEqual("40x14", fit.width + "x" + fit.height, "even sizes");
                    UITextLabel grow = UILabels.Make<UITextLabel>(scratch, panel, "grow", font, 10, 10);
                    grow.overflow = UITextLabel.OverflowRule.GrowBoth;
                    grow.Text = "ab";
                    Vector3[] corners = grow.LocalCorners;
                    Assert.AreEqual(20f, corners[2].x - corners[0].x, "corners ask for the grown size");
                    GameObject anchorTarget = scratch.Make("target", panel);
                    grow.SetAnchor(anchorTarget);
                    grow.UpdateAnchors();
                    Assert.AreEqual(UITextLabel.OverflowRule.Shrink, grow.Overflow, "fully anchored: no longer grows");
                }
            }
        }

        [Test]
        public void OlderDataIsUpgradedOnce()
        {
            using (new LayoutSettings())
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                    UIBitmapFont font = UILabels.TenFont(scratch);
                    UITextLabel label = UILabels.Make<UITextLabel>(scratch, panel, "label", font, 100, 20);
                    label.maxLinesUpgraded = false;
                    label.legacyLineWidthF = 49.6f;
                    UIScene.Frame();
                    Assert.AreEqual("1 True 50 0", label.maxLines + " " + label.maxLinesUpgraded + " " + label.legacyLineWidth + " " +
                                                       label.legacyLineWidthF, "line limit and float width");
                    label.maxLines = 0;
                    label.Text = "abc";
                    label.transform.localScale = new Vector3(20f, 20f, 1f);
                    label.legacyLineWidth = 0;
                    label.UpgradeFromScale();
                    // Laid out at the scale's size (20) with glyphs of the label's size (10).
                    Assert.AreEqual("GrowBoth 30x20 10", label.overflow + " " + label.width + "x" + label.height + " " +
                                                              label.fontSize, "a scaled label takes its printed size");
                }
            }
        }

        [Test]
        public void DynamicFontUsesAreCountedOverEnableAndDisable()
        {
            using (new LayoutSettings())
            {
                Font boxes = UILabels.BoxFont();
                try
                {
                    using (Scratch scratch = new Scratch())
                    {
                        GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                        UITextLabel a = UILabels.Make<UITextLabel>(scratch, panel, "a", null, 100, 20);
                        UITextLabel b = UILabels.Make<UITextLabel>(scratch, panel, "b", null, 100, 20);
                        UIScene.Frame();
                        a.DynamicFont = boxes;
                        b.DynamicFont = boxes;
                        Assert.IsTrue(UITextLabel.FontUseCount[boxes] == 2 && boxes.textureRebuildCallback != null, "two uses");
                        a.enabled = false;
                        Assert.IsTrue(UITextLabel.FontUseCount[boxes] == 1 && boxes.textureRebuildCallback != null, "one left");
                        b.enabled = false;
                        Assert.IsTrue(!UITextLabel.FontUseCount.ContainsKey(boxes) && boxes.textureRebuildCallback == null,
                                      "none");
                        a.enabled = true;
                        Assert.AreEqual(1, UITextLabel.FontUseCount[boxes], "enabled again");
                        Assert.IsTrue(UITextLabel.Registry.Contains(a) && !UITextLabel.Registry.Contains(b), "the registry");
                    }
                    Assert.IsTrue(!UITextLabel.FontUseCount.ContainsKey(boxes), "destroyed labels hold none");
                }
                finally
                {
                    Object.DestroyImmediate(boxes);
                }
            }
        }

        [Test]
        public void ATextureRebuiltInsideTheRebuildRebuildsEveryLabelOnce()
        {
            using (new LayoutSettings())
            {
                using (EngineFont engine = new EngineFont())
                using (Scratch scratch = new Scratch())
                {
                    GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                    CountingLabel small = UILabels.Make<CountingLabel>(scratch, panel, "small", null, 300, 300);
                    CountingLabel large = UILabels.Make<CountingLabel>(scratch, panel, "large", null, 3000, 3000);
                    small.DynamicFont = engine.font;
                    large.DynamicFont = engine.font;
                    small.Text = "small";
                    large.overflow = UITextLabel.OverflowRule.Clamp;
                    large.fontSize = 256;
                    large.Text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00c0\u00c1\u00c2\u00c3\u00c4\u00c5\u00c6\u00c7\u00c8\u00c9\u00ca" +
                                 "\u00cb\u00cc\u00cd\u00ce\u00cf\u00d0\u00d1\u00d2\u00d3\u00d4\u00d5\u00d6\u00d8\u00d9\u00da\u00db\u00dc";
                    UIScene.Frame();
                    small.registered = large.registered = 0;
                    int calls = 0;
                    Font.FontTextureRebuildCallback labels = engine.font.textureRebuildCallback;
                    Font.FontTextureRebuildCallback counted = () =>
                    {
                        ++calls;
                        labels();
                    };
                    engine.font.textureRebuildCallback = counted;
                    // Characters the texture has never held, large: the large label's request inside
                    // the rebuild does not fit and rebuilds the texture again.
                    System.Text.StringBuilder many = new System.Text.StringBuilder();
                    for (char c = '\u0410'; c <= '\u044f'; ++c)
                        many.Append(c);
                    for (char c = '\u0391'; c <= '\u03c9'; ++c)
                        many.Append(c);
                    large.text = many.ToString();
                    counted();
                    engine.font.textureRebuildCallback = labels;
                    Assert.IsTrue(calls >= 2, "the rebuild was nested: " + calls);
                    Assert.AreEqual("1 1", small.registered + " " + large.registered, "each label rebuilt once");
                    CharacterInfo info;
                    Assert.IsTrue(engine.font.GetCharacterInfo('s', out info, small.FinalFontSize, FontStyle.Normal),
                                  "the small label's characters are in the final texture");
                }
            }
        }

        [Test]
        public void AChangedFontOrAtlasRefreshesTheLabelsOfRelatedFonts()
        {
            using (new LayoutSettings())
            {
                UIAtlases.InContext(() =>
                {
                    Texture2D texture = UIScene.Texture(64, 64, Color.white);
                    using (Scratch scratch = new Scratch())
                    {
                        try
                        {
                            GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
                            UIBitmapFont font = UILabels.TenFont(scratch);
                            UIBitmapFont reference = UIFonts.Make(scratch, "reference");
                            reference.Replacement = font;
                            UIBitmapFont other = UILabels.TenFont(scratch, "other");
                            UITextLabel onReference = UILabels.Make<UITextLabel>(scratch, panel, "onReference", reference, 100, 20);
                            UITextLabel onOther = UILabels.Make<UITextLabel>(scratch, panel, "onOther", other, 100, 20);
                            onReference.Text = onOther.Text = "abc";
                            Assert.IsTrue(!onReference.NeedsProcessing && !onOther.NeedsProcessing, "processed");
                            font.MarkAsChanged();
                            Assert.IsTrue(onReference.NeedsProcessing && !onOther.NeedsProcessing, "only the related label");

                            UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", texture, UIAtlases.Record("ten", 0, 0, 32, 32));
                            font.atlas = atlas;
                            font.SpriteName = "ten";
                            Assert.IsTrue(font.Sprite != null, "the sprite");
                            onReference.ProcessText();
                            atlas.MarkAsChanged();
                            Assert.IsTrue(onReference.NeedsProcessing && !onOther.NeedsProcessing, "through the atlas");
                            Assert.IsTrue(font.Atlas == atlas && font.Sprite != null, "the font keeps its atlas");
                        }
                        finally
                        {
                            Object.DestroyImmediate(texture);
                        }
                    }
                });
            }
        }
    }
}
