using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Atlases made in a test: records by name, a material over a texture of a given size.
    public static class UIAtlases
    {
        public static UISpriteData Record(string name, int x, int y, int w, int h)
        {
            UISpriteData d = new UISpriteData();
            d.name = name;
            d.SetRect(x, y, w, h);
            return d;
        }

        public static UISpriteAtlas Make(Scratch scratch, string name, params UISpriteData[] records)
        {
            UISpriteAtlas atlas = scratch.Make(name).AddComponent<UISpriteAtlas>();
            atlas.sprites.AddRange(records);
            return atlas;
        }

        public static UISpriteAtlas Make(Scratch scratch, string name, Texture texture, params UISpriteData[] records)
        {
            UISpriteAtlas atlas = Make(scratch, name, records);
            Material m = new Material(UIScene.ShaderText("UIKit-Textured"));
            m.mainTexture = texture;
            atlas.spriteMaterial = m;
            return atlas;
        }

        // Materials keep their textures only while a rendering context exists.
        public static void InContext(Action body)
        {
            Assert.IsTrue(TestPlatform.StartRendering(16), "a rendering context");
            try
            {
                body();
            }
            finally
            {
                TestPlatform.StopRendering();
            }
        }

        public static string Names(BetterList<string> list)
        {
            List<string> names = new List<string>();
            for (int i = 0; i < list.count; ++i)
                names.Add(list.items[i]);
            return string.Join(",", names.ToArray());
        }
    }

    public class UISpriteAtlasTests
    {
        private static string Rect4(Rect r)
        {
            return r.xMin.ToString("0.###") + "," + r.yMin.ToString("0.###") + "-" + r.xMax.ToString("0.###") + "," +
                   r.yMax.ToString("0.###");
        }

        [Test]
        public void TextureRectanglesConvertBetweenPixelsAndTextureCoordinates()
        {
            Assert.AreEqual("0,0.75-0.5,1", Rect4(UIMath.ConvertToTexCoords(new Rect(0, 0, 64, 32), 128, 128)),
                            "pixels from the top become coordinates from the bottom");
            Assert.AreEqual("0,0-64,32", Rect4(UIMath.ConvertToTexCoords(new Rect(0, 0, 64, 32), 0, 128)),
                            "a texture without width leaves the rectangle");
            Assert.AreEqual("0,64-64,128", Rect4(UIMath.ConvertToPixels(new Rect(0, 0, 0.25f, 0.5f), 256, 128, true)),
                            "coordinates from the bottom become pixels from the top");
            // Edges at 0.5 and 2.5 pixels: rounded to even, or kept.
            Rect half = new Rect(0.5f / 4, 0f, 2f / 4, 1f);
            Assert.AreEqual("0,0-2,1", Rect4(UIMath.ConvertToPixels(half, 4, 1, true)), "rounded edges");
            Assert.AreEqual("0.5,0-2.5,1", Rect4(UIMath.ConvertToPixels(half, 4, 1, false)), "fractional edges");
            Assert.AreEqual("0.25,0-0.5,1", Rect4(UIMath.SnapTexCoordRect(new Rect(0.27f, 0f, 0.26f, 1f), 4, 1)),
                            "snapped to whole texels");
            Rect r = UIMath.RoundRect(new Rect(0.4f, 1.6f, 2.2f, 3.3f));
            Assert.AreEqual("0,2-3,5", Rect4(r), "each edge rounded on its own");
        }

        [Test]
        public void SpritesAreFoundByExactName()
        {
            using (Scratch scratch = new Scratch())
            {
                UISpriteData first = UIAtlases.Record("twin", 0, 0, 1, 1), second = UIAtlases.Record("twin", 1, 0, 1, 1),
                             other = UIAtlases.Record("Other", 2, 0, 1, 1);
                UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", first, other);
                UISpriteAtlas empty = UIAtlases.Make(scratch, "empty");
                object[][] cases = {
                    new object[] { atlas, "twin", first }, new object[] { atlas, "Other", other },
                    new object[] { atlas, "other", null }, new object[] { atlas, "Other ", null },
                    new object[] { atlas, "", null }, new object[] { atlas, null, null },
                    new object[] { empty, "twin", null },
                };
                foreach (object[] c in cases)
                    Assert.IsTrue(((UISpriteAtlas)c[0]).GetSprite((string)c[1]) == c[2],
                                  "lookup of '" + c[1] + "' in " + ((UISpriteAtlas)c[0]).name);

                // A duplicate added after the index was built: the rebuilt index answers the
                // later record.
                atlas.sprites.Add(second);
                Assert.IsTrue(atlas.GetSprite("twin") == second, "the rebuilt index answers the later record");
                // Edits that change the count rebuild the index; a rename that keeps it is found
                // by the scan.
                atlas.sprites.RemoveAt(0);
                atlas.sprites.Insert(0, UIAtlases.Record("fresh", 3, 0, 1, 1));
                atlas.sprites.RemoveAt(2);
                atlas.sprites.Add(UIAtlases.Record("late", 4, 0, 1, 1));
                Assert.AreEqual("late", atlas.GetSprite("late").name, "a name added by the edit");
                Assert.IsTrue(atlas.GetSprite("twin") == null, "the stale entry is gone after the rebuild");
                atlas.sprites[2].name = "renamed";
                Assert.AreEqual(4, atlas.GetSprite("renamed").x, "a renamed record found by the scan");
                Assert.AreEqual("fresh,Other,renamed", UIAtlases.Names(atlas.GetListOfSprites()), "the full list");
            }
        }

        // The index is open to scripts, and what they leave in it is repaired by the next lookup:
        // an entry past the end of the list is rebuilt, and a name missing from an index of the
        // list's size is found by the scan, which answers the first of two alike.
        [Test]
        public void AnIndexLeftWrongIsRepairedByTheLookup()
        {
            using (Scratch scratch = new Scratch())
            {
                UISpriteData first = UIAtlases.Record("twin", 0, 0, 1, 1), other = UIAtlases.Record("other", 1, 0, 1, 1),
                             second = UIAtlases.Record("spare", 2, 0, 1, 1);
                UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", first, other, second);
                Assert.IsTrue(atlas.GetSprite("other") == other && atlas.spriteIndex.Count == 3, "the index is built");
                atlas.spriteIndex["other"] = 99;
                Assert.IsTrue(atlas.GetSprite("other") == other && atlas.spriteIndex["other"] == 1,
                              "an entry past the end is rebuilt");
                second.name = "twin";
                atlas.spriteIndex.Remove("twin");
                atlas.spriteIndex["stray"] = 0;
                Assert.IsTrue(atlas.GetSprite("twin") == first, "the scan answers the earlier record");
                Assert.IsTrue(atlas.spriteIndex["twin"] == 2 && !atlas.spriteIndex.ContainsKey("stray"),
                              "and rebuilds the index, where the later one wins");
            }
        }

        [Test]
        public void SpriteListsByKeywords()
        {
            using (Scratch scratch = new Scratch())
            {
                UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", UIAtlases.Record("red_button_big", 0, 0, 1, 1),
                                                     UIAtlases.Record("button_blue", 0, 0, 1, 1),
                                                     UIAtlases.Record("RedButton", 0, 0, 1, 1));
                string[][] cases = {
                    new[] { "Button Red", "red_button_big,RedButton" }, new[] { "  BUTTON  ", "red_button_big,button_blue,RedButton" },
                    new[] { "redbutton", "RedButton" }, new[] { "blue big", "" }, new[] { "", "red_button_big,button_blue,RedButton" },
                };
                foreach (string[] c in cases)
                    Assert.AreEqual(c[1], UIAtlases.Names(atlas.GetListOfSprites(c[0])), "match '" + c[0] + "'");
                atlas.SortAlphabetically();
                Assert.AreEqual("button_blue,red_button_big,RedButton", UIAtlases.Names(atlas.GetListOfSprites()), "sorted");
            }
        }

        [Test]
        public void ReplacementChainsAnswerFromTheirEndAndNeverCloseALoop()
        {
            using (Scratch scratch = new Scratch())
            {
                UISpriteAtlas a = UIAtlases.Make(scratch, "A", UIAtlases.Record("a", 0, 0, 1, 1));
                UISpriteAtlas b = UIAtlases.Make(scratch, "B", UIAtlases.Record("b", 0, 0, 1, 1));
                UISpriteAtlas c = UIAtlases.Make(scratch, "C", UIAtlases.Record("c", 0, 0, 1, 1));
                a.pixelSize = 2;
                c.pixelSize = 3;
                a.Replacement = a;
                Assert.IsTrue(a.Replacement == null, "an atlas does not replace itself");

                a.Replacement = b;
                b.Replacement = c;
                Assert.AreEqual("c", a.GetSprite("c").name + (a.GetSprite("a") == null ? "" : " and a"), "the chain's end answers");
                Assert.AreEqual(3f, a.PixelSize, "pixel size from the end");
                Assert.AreEqual("c", UIAtlases.Names(a.GetListOfSprites()), "sprite list from the end");
                Assert.IsTrue(UISpriteAtlas.CheckIfRelated(c, a) && a.References(c) && !c.References(a), "related");

                // Closing the loop of three is refused with one line; the chain stays.
                List<string> log = LogCapture.During(() => c.Replacement = a);
                Assert.AreEqual(1, LogCapture.Count(log, "E:"), "one error: " + string.Join("; ", log.ToArray()));
                Assert.IsTrue(c.Replacement == null && a.Replacement == b && b.Replacement == c, "no loop");
                Assert.AreEqual("c", a.GetSprite("c").name, "queries still end");

                // A loop of two is broken in favour of the new link.
                b.Replacement = null;
                a.Replacement = b;
                b.Replacement = a;
                Assert.IsTrue(b.Replacement == a && a.Replacement == null, "the older link is cleared");
            }
        }

        [Test]
        public void PixelSizeMaterialAndPremultipliedState()
        {
            using (Scratch scratch = new Scratch())
            {
                UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas");
                float[][] cases = { new[] { 10f, 4f }, new[] { 0.1f, 0.25f }, new[] { 2f, 2f } };
                foreach (float[] c in cases)
                {
                    atlas.PixelSize = c[0];
                    Assert.AreEqual(c[1], atlas.PixelSize, "pixel size " + c[0]);
                }
                UIScene.LoadShaders();
                Material plain = new Material(Shader.Find("UIKit/Textured Colored"));
                Material pre = new Material(Shader.Find("UIKit/Premultiplied Colored"));
                try
                {
                    Assert.AreEqual(-1, atlas.premultipliedState, "not known before the first query");
                    Assert.IsTrue(atlas.Texture == null && !atlas.PremultipliedAlpha, "no material");
                    atlas.SpriteMaterial = plain;
                    Assert.IsTrue(!atlas.PremultipliedAlpha && atlas.premultipliedState == 0,
                                  "a plain first material is not premultiplied");
                    atlas.SpriteMaterial = pre;
                    Assert.AreEqual(-1, atlas.premultipliedState, "a new material forgets the answer");
                    Assert.IsTrue(atlas.PremultipliedAlpha && atlas.premultipliedState == 1,
                                  "a premultiplied shader found after a change");
                    UISpriteAtlas fresh = UIAtlases.Make(scratch, "fresh");
                    Assert.IsTrue(!fresh.PremultipliedAlpha, "asked before it has a material");
                    fresh.SpriteMaterial = pre;
                    Assert.IsTrue(fresh.PremultipliedAlpha, "a premultiplied first material is read from its shader");
                }
                finally
                {
                    Object.DestroyImmediate(plain);
                    Object.DestroyImmediate(pre);
                }
            }
        }

        [Test]
        public void FontSymbolsAndChildSpritesTakeTheirAtlasSprite()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(256, 128, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UISpriteData smile = UIAtlases.Record("smile", 64, 32, 16, 8);
                        smile.SetPadding(1, 2, 3, 4);
                        UISpriteData frame = UIAtlases.Record("frame", 0, 0, 32, 32);
                        frame.SetBorder(4, 4, 4, 4);
                        UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", texture, smile, frame);
                        UISpriteAtlas bare = UIAtlases.Make(scratch, "bare", UIAtlases.Record("smile", 0, 0, 4, 4));

                        UIFontSymbol symbol = new UIFontSymbol();
                        symbol.sequence = ":)";
                        symbol.spriteName = "smile";
                        Assert.IsTrue(!symbol.Validate(null), "no atlas");
                        Assert.IsTrue(!symbol.Validate(bare), "an atlas without a texture has no sprite to draw");
                        Assert.IsTrue(symbol.sprite == null, "and keeps none");
                        Assert.IsTrue(symbol.Validate(atlas), "the sprite of its name");
                        Assert.AreEqual(smile.paddingLeft + "," + smile.paddingTop + "," + 16 + "," + 8 + "," +
                                            (smile.paddingLeft + 16 + smile.paddingRight),
                                        symbol.offsetX + "," + symbol.offsetY + "," + symbol.width + "," + symbol.height + "," +
                                            symbol.advance, "placement from the sprite and its padding");
                        Assert.AreEqual(UIMath.ConvertToTexCoords(new Rect(64, 32, 16, 8), 256, 128), symbol.uvRect,
                                        "the sprite's rectangle in texture coordinates");
                        symbol.spriteName = "frame";
                        Assert.IsTrue(symbol.Validate(atlas) && symbol.width == 16, "kept until invalidated");
                        symbol.Invalidate();
                        Assert.IsTrue(symbol.Validate(atlas) && symbol.width == 32, "derived again after");
                        symbol.Invalidate();
                        symbol.spriteName = "";
                        Assert.IsTrue(!symbol.Validate(atlas), "no sprite name");

                        // Under a panel, so that no root is made for the sprites.
                        GameObject parent = UIScene.Panel(scratch, "parent").gameObject;
                        UISprite sliced = UITools.AddChildSprite(parent, atlas, "frame");
                        UISprite simple = UITools.AddChildSprite(parent, atlas, "smile");
                        UISprite missing = UITools.AddChildSprite(parent, null, "frame");
                        Assert.AreEqual(parent.transform, sliced.transform.parent, "a child of the parent");
                        Assert.AreEqual(UISpriteType.Sliced, sliced.Type, "a bordered sprite is sliced");
                        Assert.AreEqual(UISpriteType.Simple, simple.Type, "a plain one simple");
                        Assert.AreEqual(UISpriteType.Simple, missing.Type, "without an atlas still made, simple");
                        Assert.IsTrue(sliced.Atlas == atlas && sliced.SpriteName == "frame", "atlas and name set");
                        Assert.IsTrue(simple.Depth > sliced.Depth, "each on the next free depth");
                    }
                    finally
                    {
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        [Test]
        public void OlderRecordsAreConvertedOnFirstUse()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(256, 128, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UISpriteAtlas coords = UIAtlases.Make(scratch, "coords", texture);
                        coords.legacyCoordinates = UIAtlasCoordinates.TexCoords;
                        UILegacyAtlasSprite old = new UILegacyAtlasSprite();
                        old.name = "old";
                        old.outerRect = new Rect(0f, 0.5f, 0.25f, 0.5f);
                        old.innerRect = new Rect(4f / 256, 0.5f + 8f / 128, 0.25f - 10f / 256, 0.5f - 20f / 128);
                        old.paddingFractionLeft = 0.25f;
                        old.paddingFractionTop = 0.5f;
                        coords.legacySprites.Add(old);

                        UISpriteAtlas pixels = UIAtlases.Make(scratch, "pixels", texture);
                        UILegacyAtlasSprite px = new UILegacyAtlasSprite();
                        px.name = "px";
                        px.outerRect = new Rect(10, 20, 40, 30);
                        px.innerRect = new Rect(12, 23, 30, 20);
                        px.paddingFractionRight = 0.1f;
                        px.paddingFractionBottom = 0.2f;
                        pixels.legacySprites.Add(px);

                        UISpriteAtlas noMaterial = UIAtlases.Make(scratch, "bare");
                        noMaterial.legacySprites.Add(new UILegacyAtlasSprite());

                        UISpriteData a = coords.GetSprite("old"), b = pixels.GetSprite("px");
                        Assert.IsTrue(a != null && b != null, "converted records found by name");
                        string[][] cases = {
                            new[] { "0,0 64x64", a.x + "," + a.y + " " + a.width + "x" + a.height },
                            new[] { "L4 R6 T12 B8", "L" + a.borderLeft + " R" + a.borderRight + " T" + a.borderTop + " B" + a.borderBottom },
                            new[] { "L16 R0 T32 B0", "L" + a.paddingLeft + " R" + a.paddingRight + " T" + a.paddingTop + " B" + a.paddingBottom },
                            new[] { "10,20 40x30", b.x + "," + b.y + " " + b.width + "x" + b.height },
                            new[] { "L2 R8 T3 B7", "L" + b.borderLeft + " R" + b.borderRight + " T" + b.borderTop + " B" + b.borderBottom },
                            new[] { "L0 R4 T0 B6", "L" + b.paddingLeft + " R" + b.paddingRight + " T" + b.paddingTop + " B" + b.paddingBottom },
                        };
                        foreach (string[] c in cases)
                            Assert.AreEqual(c[0], c[1], "converted record");
                        Assert.AreEqual(0, coords.legacySprites.Count, "the older records are dropped");
                        Assert.IsTrue(!noMaterial.Upgrade() && noMaterial.GetSprite("Sprite") == null, "nothing without a material");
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
