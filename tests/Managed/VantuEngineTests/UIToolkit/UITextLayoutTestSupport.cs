using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests
{
    public static partial class TestPlatform
    {
        // The dynamic font the default resources call "Arial.ttf" (Liberation Sans at size 16),
        // rasterising into the texture and drawn with the material (may be null); null when no
        // font file is installed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font NewDynamicFont(Texture2D texture, Material material);
    }
}

namespace VantuTests.UIToolkit
{
    // A bitmap font made in code: every glyph 10 wide in a cell of a 256 x 128 texture, drawn 8 x 12
    // one pixel right of the pen and two below the line's top; the space advances 7, 'W' 12,
    // 'V' after 'A' kerns by +2, '#' lies on texture channel 2, and ":)" is a symbol drawn as the
    // atlas sprite "smile" when an atlas is given. Each lives on an object of its own until the
    // layout settings that were current when it was made are put back.
    public class LayoutFont : UIBitmapFont
    {
        public static readonly List<LayoutFont> Made = new List<LayoutFont>();

        public UIFontGlyphData data
        {
            get { return glyphData; }
        }

        private static LayoutFont New()
        {
            LayoutFont font = new GameObject("layout font").AddComponent<LayoutFont>();
            Made.Add(font);
            return font;
        }

        public static BMGlyph Glyph(int code, int advance)
        {
            return new BMGlyph { index = code, x = (code % 16) * 16, y = (code / 16 % 8) * 16, width = 8, height = 12,
                                 offsetX = 1, offsetY = 2, advance = advance };
        }

        public static LayoutFont Standard()
        {
            LayoutFont font = New();
            font.data.texWidth = 256;
            font.data.texHeight = 128;
            foreach (char c in "ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz0123456789_-.,![]/")
                font.data.glyphList.Add(Glyph(c, 10));
            font.data.glyphList.Add(Glyph('W', 12));
            BMGlyph space = Glyph(' ', 7);
            space.width = 6;
            font.data.glyphList.Add(space);
            BMGlyph packed = Glyph('#', 10);
            packed.channel = 2;
            font.data.glyphList.Add(packed);
            font.data.GetGlyph('V').SetKerning('A', 2);
            return font;
        }

        // The symbol's sprite: 16 x 16 at (32, 0) of a 64 x 64 atlas texture, one pixel of padding on
        // the left and two on the right, so it advances 19.
        public static LayoutFont WithSymbol(Scratch scratch)
        {
            LayoutFont font = Standard();
            UISpriteData smile = UIAtlases.Record("smile", 32, 0, 16, 16);
            smile.paddingLeft = 1;
            smile.paddingRight = 2;
            font.atlas = UIAtlases.Make(scratch, "symbols", UIScene.Texture(64, 64, Color.white), smile);
            font.symbols.Add(new UIFontSymbol { sequence = ":)", spriteName = "smile" });
            return font;
        }
    }

    // The layout's settings and derived values as a test found them, put back at its end.
    public sealed class LayoutSettings : IDisposable
    {
        private readonly UIBitmapFont bitmapFont = UITextLayout.ActiveBitmapFont;
        // The fonts made from here on are destroyed with these settings.
        private int fontsMade = LayoutFont.Made.Count;
        private readonly Font engineFont = UITextLayout.ActiveEngineFont;
        private readonly int pointSize = UITextLayout.PointSize;
        private readonly float glyphScale = UITextLayout.GlyphScale;
        private readonly float density = UITextLayout.DensityFactor;
        private readonly FontStyle style = UITextLayout.EngineFontStyle;
        private readonly UITextLayout.HorizontalAlign alignment = UITextLayout.LineAlignment;
        private readonly Color tint = UITextLayout.TintColor;
        private readonly int boxWidth = UITextLayout.BoxWidth, boxHeight = UITextLayout.BoxHeight;
        private readonly int wrapWidth = UITextLayout.WrapWidth, wrapHeight = UITextLayout.WrapHeight;
        private readonly int lineLimit = UITextLayout.LineLimit;
        private readonly bool gradient = UITextLayout.GradientEnabled;
        private readonly Color low = UITextLayout.GradientLowColor, high = UITextLayout.GradientHighColor;
        private readonly bool markup = UITextLayout.MarkupEnabled;
        private readonly float spacingX = UITextLayout.ExtraSpacingX, spacingY = UITextLayout.ExtraSpacingY;
        private readonly bool premultiply = UITextLayout.PremultiplyAlpha;
        private readonly UITextLayout.SymbolMode symbols = UITextLayout.SymbolDrawing;
        private readonly int requestSize = UITextLayout.RequestSize;
        private readonly float scaledSpacing = UITextLayout.ScaledSpacingX, lineAdvance = UITextLayout.LineAdvance;
        private readonly bool symbolsActive = UITextLayout.SymbolsActive;
        private readonly float baselineShift = UITextLayout.BaselineShift;
        private readonly float alphaFactor = UITextLayout.AlphaFactor;

        // The settings a bitmap font test starts from.
        public static LayoutSettings WithFont(UIBitmapFont font)
        {
            LayoutSettings saved = new LayoutSettings();
            int made = LayoutFont.Made.IndexOf(font as LayoutFont);
            if (made >= 0 && made < saved.fontsMade)
                saved.fontsMade = made;
            UITextLayout.ActiveBitmapFont = font;
            UITextLayout.ActiveEngineFont = null;
            UITextLayout.Refresh();
            return saved;
        }

        public void Dispose()
        {
            for (int i = LayoutFont.Made.Count - 1; i >= fontsMade; --i)
            {
                if (LayoutFont.Made[i] != null)
                    Object.DestroyImmediate(LayoutFont.Made[i].gameObject);
                LayoutFont.Made.RemoveAt(i);
            }
            UITextLayout.ActiveBitmapFont = bitmapFont;
            UITextLayout.ActiveEngineFont = engineFont;
            UITextLayout.PointSize = pointSize;
            UITextLayout.GlyphScale = glyphScale;
            UITextLayout.DensityFactor = density;
            UITextLayout.EngineFontStyle = style;
            UITextLayout.LineAlignment = alignment;
            UITextLayout.TintColor = tint;
            UITextLayout.BoxWidth = boxWidth;
            UITextLayout.BoxHeight = boxHeight;
            UITextLayout.WrapWidth = wrapWidth;
            UITextLayout.WrapHeight = wrapHeight;
            UITextLayout.LineLimit = lineLimit;
            UITextLayout.GradientEnabled = gradient;
            UITextLayout.GradientLowColor = low;
            UITextLayout.GradientHighColor = high;
            UITextLayout.MarkupEnabled = markup;
            UITextLayout.ExtraSpacingX = spacingX;
            UITextLayout.ExtraSpacingY = spacingY;
            UITextLayout.PremultiplyAlpha = premultiply;
            UITextLayout.SymbolDrawing = symbols;
            UITextLayout.RequestSize = requestSize;
            UITextLayout.ScaledSpacingX = scaledSpacing;
            UITextLayout.LineAdvance = lineAdvance;
            UITextLayout.SymbolsActive = symbolsActive;
            UITextLayout.BaselineShift = baselineShift;
            UITextLayout.AlphaFactor = alphaFactor;
            UITextLayout.ColorStack.Clear();
        }
    }

    // The built-in dynamic font for one test, destroyed at its end.
    public sealed class EngineFont : IDisposable
    {
        public readonly Texture2D texture = new Texture2D(4, 4, TextureFormat.Alpha8, false);
        public readonly Font font;

        public EngineFont(Material material = null)
        {
            font = TestPlatform.NewDynamicFont(texture, material);
            Assert.IsTrue(font != null, "the built-in font's file is installed");
            Assert.IsTrue(font.dynamic, "the font is dynamic");
        }

        public void Dispose()
        {
            Object.DestroyImmediate(font);
            Object.DestroyImmediate(texture);
        }
    }

    public static class LayoutText
    {
        public static string Xs(BetterList<Vector3> verts)
        {
            List<string> xs = new List<string>();
            for (int i = 0; i < verts.count; ++i)
                xs.Add(verts.items[i].x.ToString("0.##"));
            return string.Join(" ", xs.ToArray());
        }

        public static string Points(BetterList<Vector3> verts)
        {
            List<string> ps = new List<string>();
            for (int i = 0; i < verts.count; ++i)
                ps.Add(verts.items[i].x.ToString("0.##") + "," + verts.items[i].y.ToString("0.##"));
            return string.Join(" ", ps.ToArray());
        }

        public static string Ints(BetterList<int> list)
        {
            List<string> s = new List<string>();
            for (int i = 0; i < list.count; ++i)
                s.Add(list.items[i].ToString());
            return string.Join(" ", s.ToArray());
        }

        public static BetterList<Vector3> Quads(params float[] lefts)
        {
            BetterList<Vector3> verts = new BetterList<Vector3>();
            for (int i = 0; i + 1 < lefts.Length; i += 2)
            {
                verts.Add(new Vector3(lefts[i], -10, 0));
                verts.Add(new Vector3(lefts[i], 0, 0));
                verts.Add(new Vector3(lefts[i + 1], 0, 0));
                verts.Add(new Vector3(lefts[i + 1], -10, 0));
            }
            return verts;
        }
    }
}
