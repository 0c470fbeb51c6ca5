using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UISpriteTests
    {
        private static string Dims(Vector4 v)
        {
            return v.x.ToString("0.##") + "," + v.y.ToString("0.##") + "-" + v.z.ToString("0.##") + "," + v.w.ToString("0.##");
        }

        private static UISprite Sprite(Scratch scratch, UISpriteAtlas atlas, string name, int w, int h)
        {
            UISprite s = UIScene.Widget<UISprite>(scratch, "sprite", null, 0);
            s.pivot = UIWidget.Pivot.BottomLeft;
            s.width = w;
            s.height = h;
            s.atlas = atlas;
            s.spriteName = name;
            return s;
        }

        // Paddings trimmed on each side, odd full sizes, flips, kinds and draw regions.
        [Test]
        public void DrawingDimensionsRestoreTrimmedMargins()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 64, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UISpriteData odd = UIAtlases.Record("odd", 0, 0, 21, 10);
                        UISpriteData padded = UIAtlases.Record("padded", 0, 0, 20, 10);
                        padded.SetPadding(4, 2, 6, 8); // left, bottom, right, top: full size 30 x 20
                        UISpriteData framed = UIAtlases.Record("framed", 0, 0, 20, 20);
                        framed.SetBorder(3, 4, 5, 6);
                        UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", texture, odd, padded, framed);
                        UISprite s = Sprite(scratch, atlas, "odd", 42, 20);
                        object[][] cases = {
                            // name, type, flip, draw region, expected rectangle
                            new object[] { "odd", UISpriteType.Simple, UISpriteFlip.Nothing, null, "0,0-40,20" },
                            new object[] { "odd", UISpriteType.Simple, UISpriteFlip.Horizontally, null, "2,0-42,20" },
                            new object[] { "odd", UISpriteType.Sliced, UISpriteFlip.Nothing, null, "0,0-42,20" },
                            new object[] { "padded", UISpriteType.Simple, UISpriteFlip.Nothing, null, "5.6,2-33.6,12" },
                            new object[] { "padded", UISpriteType.Filled, UISpriteFlip.Horizontally, null, "8.4,2-36.4,12" },
                            new object[] { "padded", UISpriteType.Simple, UISpriteFlip.Vertically, null, "5.6,8-33.6,18" },
                            new object[] { "padded", UISpriteType.Simple, UISpriteFlip.Both, null, "8.4,8-36.4,18" },
                            new object[] { "padded", UISpriteType.Sliced, UISpriteFlip.Nothing, null, "4,2-36,12" },
                            new object[] { "padded", UISpriteType.Tiled, UISpriteFlip.Nothing, null, "0,0-42,20" },
                            new object[] { "padded", UISpriteType.Simple, UISpriteFlip.Nothing, new Vector4(0, 0, 0.5f, 1), "5.6,2-19.6,12" },
                            // The border's width is kept out of the lerp of the draw region.
                            new object[] { "framed", UISpriteType.Sliced, UISpriteFlip.Nothing, new Vector4(0.5f, 0, 1, 0.5f), "17,0-42,15" },
                        };
                        foreach (object[] c in cases)
                        {
                            s.SpriteName = (string)c[0];
                            s.spriteType = (UISpriteType)c[1];
                            s.flip = (UISpriteFlip)c[2];
                            s.drawRegion = c[3] != null ? (Vector4)c[3] : new Vector4(0, 0, 1, 1);
                            Assert.AreEqual(c[4], Dims(s.DrawingDimensions), c[0] + " " + c[1] + " " + c[2]);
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
        public void MinimumAndPixelPerfectSizes()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 64, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UISpriteData framed = UIAtlases.Record("framed", 0, 0, 30, 30);
                        framed.SetBorder(5, 2, 6, 3);
                        framed.SetPadding(1, 0, 0, 1);
                        UISpriteData plain = UIAtlases.Record("plain", 0, 0, 33, 20);
                        UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", texture, framed, plain);
                        UISprite s = Sprite(scratch, atlas, "framed", 50, 50);
                        object[][] cases = {
                            // type, pixel size, min width, min height
                            new object[] { UISpriteType.Sliced, 1f, 12, 6 }, new object[] { UISpriteType.Advanced, 1f, 12, 6 },
                            new object[] { UISpriteType.Sliced, 2f, 24, 12 }, new object[] { UISpriteType.Simple, 1f, 2, 2 },
                            new object[] { UISpriteType.Tiled, 1f, 2, 2 },
                        };
                        foreach (object[] c in cases)
                        {
                            s.spriteType = (UISpriteType)c[0];
                            atlas.pixelSize = (float)c[1];
                            Assert.AreEqual(c[2] + "x" + c[3], s.MinWidth + "x" + s.MinHeight, "minimum of " + c[0] + " at " + c[1]);
                        }
                        atlas.pixelSize = 1f;

                        s.SpriteName = "plain";
                        s.spriteType = UISpriteType.Simple;
                        s.MakePixelPerfect();
                        Assert.AreEqual("34x20", s.width + "x" + s.height, "odd record sizes made even");
                        atlas.pixelSize = 1.5f;
                        s.MakePixelPerfect();
                        Assert.AreEqual("50x30", s.width + "x" + s.height, "scaled by the pixel size");
                        atlas.pixelSize = 1f;
                        s.width = s.height = 80;
                        s.SpriteName = "framed";
                        s.spriteType = UISpriteType.Sliced;
                        s.MakePixelPerfect();
                        Assert.AreEqual("80x80", s.width + "x" + s.height, "a sliced sprite with a border keeps its size");
                        s.spriteType = UISpriteType.Tiled;
                        s.MakePixelPerfect();
                        Assert.AreEqual("80x80", s.width + "x" + s.height, "a tiled sprite keeps its size");
                        s.SpriteName = "missing";
                        s.spriteType = UISpriteType.Simple;
                        s.transform.localPosition = new Vector3(0.4f, 0, 0);
                        s.MakePixelPerfect();
                        Assert.IsTrue(!s.IsValid && s.width == 80 && s.transform.localPosition.x == 0.4f,
                                      "a missing sprite does nothing at all");
                    }
                    finally
                    {
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        [Test]
        public void RecordsAreResolvedLazilyFromNameAndAtlas()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 32, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UISpriteData first = UIAtlases.Record("first", 0, 0, 16, 8), second = UIAtlases.Record("second", 16, 8, 32, 24);
                        second.SetBorder(1, 2, 3, 4);
                        UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", texture, first, second);
                        UISprite s = UIScene.Widget<UISprite>(scratch, "sprite", null, 0);
                        Assert.IsTrue(!s.IsValid && s.Material == null && s.PixelSize == 1f && !s.PremultipliedAlpha,
                                      "no atlas: no material, pixel size 1");
                        s.Atlas = atlas;
                        Assert.AreEqual("first", s.SpriteName, "an atlas on a sprite without name selects its first sprite");
                        Assert.IsTrue(s.Material == atlas.spriteMaterial && s.MainTexture == texture, "material from the atlas");

                        s.changed = false;
                        s.SpriteName = "second";
                        Assert.IsTrue(s.changed, "a new name marks the sprite changed");
                        s.changed = false;
                        s.SpriteName = "second";
                        Assert.IsTrue(!s.changed, "the same name again does not");
                        Assert.AreEqual("(1.0, 2.0, 3.0, 4.0)", s.Border.ToString(), "border as left, bottom, right, top");

                        // Texture coordinates from a record measured from the top of the texture.
                        s.pivot = UIWidget.Pivot.BottomLeft;
                        s.width = 32;
                        s.height = 24;
                        s.spriteType = UISpriteType.Simple;
                        int filledFrom = -1;
                        s.onFilled = (w, first2, v, u, c) => filledFrom = first2;
                        s.geometry.Clear();
                        s.OnFill(s.geometry.verts, s.geometry.uvs, s.geometry.cols);
                        Vector2 bl = s.geometry.uvs.items[0], tr = s.geometry.uvs.items[2];
                        Assert.AreEqual("0.25,0-0.75,0.75", bl.x + "," + bl.y + "-" + tr.x + "," + tr.y, "texture rectangle");
                        Assert.AreEqual(0, filledFrom, "the fill callback gets the first vertex");

                        s.SpriteName = "gone";
                        s.geometry.Clear();
                        s.OnFill(s.geometry.verts, s.geometry.uvs, s.geometry.cols);
                        Assert.IsTrue(!s.IsValid && s.geometry.verts.count == 0, "a missing name fills nothing");

                        s.FillCenter = false;
                        Assert.IsTrue(s.centerPart == UIPartFill.Invisible && !s.FillCenter, "the centre hidden");
                        s.FillCenter = true;
                        Assert.IsTrue(s.centerPart == UIPartFill.Sliced, "and shown");
                    }
                    finally
                    {
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        // A change of the atlas (here its replacement) reaches the sprites that draw from it.
        [Test]
        public void AnAtlasChangeRefreshesItsSprites()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D red = UIScene.Texture(8, 8, Color.red), blue = UIScene.Texture(16, 16, Color.blue);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UISpriteAtlas reference = UIAtlases.Make(scratch, "reference");
                        UISpriteAtlas small = UIAtlases.Make(scratch, "small", red, UIAtlases.Record("icon", 0, 0, 8, 8));
                        UISpriteAtlas large = UIAtlases.Make(scratch, "large", blue, UIAtlases.Record("icon", 0, 0, 16, 16));
                        reference.Replacement = small;
                        UISprite s = UIScene.Widget<UISprite>(scratch, "sprite", null, 0);
                        s.Atlas = reference;
                        s.SpriteName = "icon";
                        Assert.AreEqual(8, s.GetSpriteData().width, "drawn from the first replacement");
                        reference.Replacement = large;
                        Assert.AreEqual(16, s.GetSpriteData().width, "the record of the new replacement");
                        Assert.IsTrue(s.MainTexture == blue && s.atlas == reference, "its texture; the sprite keeps its atlas");
                    }
                    finally
                    {
                        Object.DestroyImmediate(red);
                        Object.DestroyImmediate(blue);
                    }
                }
            });
        }
    }
}
