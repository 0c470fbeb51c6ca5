using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UITextureWidgetTests
    {
        private static string Quads(UIWidget w)
        {
            BetterList<Vector3> v = w.geometry.verts;
            BetterList<Vector2> u = w.geometry.uvs;
            List<string> quads = new List<string>();
            for (int q = 0; q + 3 < v.count; q += 4)
                quads.Add(v.items[q].x + "," + v.items[q].y + "-" + v.items[q + 2].x + "," + v.items[q + 2].y + " uv " +
                          u.items[q].x.ToString("0.###") + "," + u.items[q].y.ToString("0.###") + "-" +
                          u.items[q + 2].x.ToString("0.###") + "," + u.items[q + 2].y.ToString("0.###"));
            return string.Join(" | ", quads.ToArray());
        }

        private static string Fill(UITextureWidget w)
        {
            w.geometry.Clear();
            w.OnFill(w.geometry.verts, w.geometry.uvs, w.geometry.cols);
            return Quads(w);
        }

        // Simple and sliced quads with flips, an invisible centre and minimum sizes, as
        // position and texture-coordinate tables; widgets 100 x 50 with a bottom-left pivot at 0.
        [Test]
        public void SimpleAndSlicedGeometry()
        {
            Texture2D texture = UIScene.Texture(40, 40, Color.white);
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    // Widgets without a panel above them would be moved into a new root.
                    GameObject panelHost = UIScene.Panel(scratch, "panel host").gameObject;
                    UITextureWidget w = UIScene.Widget<UITextureWidget>(scratch, "w", panelHost, 0);
                    w.texture = texture;
                    w.pivot = UIWidget.Pivot.BottomLeft;
                    w.width = 100;
                    w.height = 50;
                    Assert.AreEqual("0,0-100,50 uv 0,0-1,1", Fill(w), "simple");
                    w.flip = UISpriteFlip.Horizontally;
                    Assert.AreEqual("0,0-100,50 uv 1,0-0,1", Fill(w), "simple flipped");
                    w.flip = UISpriteFlip.Both;
                    Assert.AreEqual("0,0-100,50 uv 1,1-0,0", Fill(w), "simple flipped both ways");
                    w.flip = UISpriteFlip.Nothing;
                    w.uvRect = new Rect(0.5f, 0f, 0.5f, 1f);
                    Assert.AreEqual("0,0-100,50 uv 0.5,0-1,1", Fill(w), "the right half");
                    w.uvRect = new Rect(0f, 0f, 1f, 1f);

                    w.spriteType = UISpriteType.Sliced;
                    Assert.AreEqual("0,0-100,50 uv 0,0-1,1", Fill(w), "sliced without border is simple");
                    w.border = new Vector4(10, 10, 10, 10);
                    string sliced = Fill(w);
                    Assert.AreEqual("0,0-10,10 uv 0,0-0.25,0.25 | 0,10-10,40 uv 0,0.25-0.25,0.75 | 0,40-10,50 uv 0,0.75-0.25,1 | " +
                                    "10,0-90,10 uv 0.25,0-0.75,0.25 | 10,10-90,40 uv 0.25,0.25-0.75,0.75 | " +
                                    "10,40-90,50 uv 0.25,0.75-0.75,1 | 90,0-100,10 uv 0.75,0-1,0.25 | " +
                                    "90,10-100,40 uv 0.75,0.25-1,0.75 | 90,40-100,50 uv 0.75,0.75-1,1", sliced, "nine parts");
                    w.centerPart = UIPartFill.Invisible;
                    Assert.AreEqual(8, Fill(w).Split('|').Length, "no centre");
                    w.centerPart = UIPartFill.Sliced;
                    w.border = new Vector4(10, 0, 20, 0);
                    w.flip = UISpriteFlip.Horizontally;
                    // Without bottom and top borders each column's first and last rows are empty.
                    string middle = Fill(w).Split('|')[1].Trim();
                    Assert.AreEqual("0,0-20,50 uv 1,0-0.5,1", middle, "flipped: the left column shows the right border");
                    w.flip = UISpriteFlip.Nothing;

                    w.border = new Vector4(3, 0, 4, 1);
                    Assert.AreEqual("8 2", w.MinWidth + " " + w.MinHeight, "minimum sizes from the border");
                    // Each side is scaled before the two are added: 0.4 + 2.1 rounds to 3, made
                    // even 4, where the unscaled sum 25 times 0.1 would round to 2.
                    ScaledTexture scaled = UIScene.Widget<ScaledTexture>(scratch, "scaled", panelHost, 0);
                    scaled.scale = 0.1f;
                    scaled.spriteType = UISpriteType.Sliced;
                    scaled.border = new Vector4(4, 4, 21, 21);
                    Assert.AreEqual("4 4", scaled.MinWidth + " " + scaled.MinHeight, "minimum sizes at pixel size 0.1");
                    w.spriteType = UISpriteType.Simple;
                    Assert.AreEqual("2 2", w.MinWidth + " " + w.MinHeight, "no minimum without slicing");
                    w.spriteType = (UISpriteType)9;
                    Assert.AreEqual("", Fill(w), "an unknown kind draws nothing");
                    w.FillAmount = 1.5f;
                    Assert.AreEqual(1f, w.fillAmount, "fill clamped up");
                    w.FillAmount = -1f;
                    Assert.AreEqual(0f, w.fillAmount, "fill clamped down");
                }
            }
            finally
            {
                Object.DestroyImmediate(texture);
            }
        }

        [Test]
        public void TextureSizesAspectsAndPixelPerfectSizes()
        {
            Texture2D wide = UIScene.Texture(512, 256, Color.white), odd = UIScene.Texture(255, 100, Color.white);
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    // Widgets without a panel above them would be moved into a new root.
                    GameObject panelHost = UIScene.Panel(scratch, "panel host").gameObject;
                    UITextureWidget w = UIScene.Widget<UITextureWidget>(scratch, "w", panelHost, 0);
                    w.texture = wide;
                    w.width = 200;
                    w.height = 200;
                    w.FixedAspect = true;
                    UIScene.Frame();
                    Assert.AreEqual(new Vector4(0, 0.25f, 1, 0.75f), w.drawRegion, "a wide texture in a square");
                    w.width = 400;
                    w.height = 100;
                    UIScene.Frame();
                    Assert.AreEqual(new Vector4(0.25f, 0, 0.75f, 1), w.drawRegion, "a wide texture in a wider box");

                    w.FixedAspect = false;
                    w.texture = odd;
                    w.MakePixelPerfect();
                    Assert.AreEqual("256x100", w.width + "x" + w.height, "odd sizes made even");
                    w.pivot = UIWidget.Pivot.BottomLeft;
                    w.width = 255;
                    // The odd column is left out of the drawn rectangle.
                    Assert.AreEqual(new Vector4(0, 0, 254, 100), w.DrawingDimensions, "odd texture width");
                    w.flip = UISpriteFlip.Horizontally;
                    Assert.AreEqual(new Vector4(1, 0, 255, 100), w.DrawingDimensions, "flipped: on the other side");
                }
            }
            finally
            {
                Object.DestroyImmediate(wide);
                Object.DestroyImmediate(odd);
            }
        }

        // Alone in its batch and without a material, a new texture or shader goes straight to
        // the batch; otherwise the widget leaves the panel and is batched again.
        [Test]
        public void ASingleWidgetHandsItsTextureStraightToItsBatch()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            Texture2D red = UIScene.Texture(2, 2, Color.red), blue = UIScene.Texture(2, 2, Color.blue);
            Material material = new Material(Shader.Find(UIDrawBatch.DefaultShaderName));
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel panel = UIScene.Panel(scratch, "panel");
                    CountingTexture alone = UIScene.Picture(scratch, "alone", panel.gameObject, red, 0);
                    UIScene.Frame();
                    UIDrawBatch batch = alone.drawBatch;
                    Assert.AreEqual(1, batch.widgetCount, "alone");
                    alone.MainTexture = blue;
                    Assert.IsTrue(batch.MainTexture == blue && alone.drawBatch == batch && alone.panel == panel,
                                  "the batch took the texture");
                    alone.Shader = Shader.Find("UIKit/Premultiplied Colored");
                    Assert.IsTrue(batch.Shader == alone.shader && alone.panel == panel, "the batch took the shader");
                    batch.RefreshMaterial();
                    Assert.AreEqual("UIKit/Premultiplied Colored", batch.DynamicMaterial.shader.name, "the material follows");

                    CountingTexture second = UIScene.Picture(scratch, "second", panel.gameObject, blue, 1);
                    second.shader = alone.shader;
                    UIScene.Frame();
                    Assert.AreEqual(2, alone.drawBatch.widgetCount, "shared batch");
                    alone.MainTexture = red;
                    Assert.IsTrue(alone.panel == null, "a shared batch: the widget leaves its panel");
                    UIScene.Frame();
                    Assert.IsTrue(alone.panel == panel && alone.drawBatch != second.drawBatch, "batched again");

                    alone.material = material;
                    alone.MarkAsChanged();
                    UIScene.Frame();
                    alone.MainTexture = blue;
                    Assert.IsTrue(alone.panel == null, "with a material the widget leaves its panel");
                }
            }
            finally
            {
                Object.DestroyImmediate(red);
                Object.DestroyImmediate(blue);
                Object.DestroyImmediate(material);
            }
        }

        [Test]
        public void SpringMoversArriveInWorldAndLocalSpaceWithTheGamePaused()
        {
            float scale = Time.timeScale;
            Time.timeScale = 0f;
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject parent = scratch.Make("parent");
                    parent.transform.position = new Vector3(100, 0, 0);
                    foreach (bool world in new[] { true, false })
                    {
                        GameObject go = scratch.Make(world ? "world" : "local", parent);
                        UISpringMover mover = UISpringMover.Begin(go, new Vector3(10, 20, 0), 13f);
                        Assert.IsTrue(UISpringMover.Begin(go, new Vector3(10, 20, 0), 13f) == mover, "one mover an object");
                        mover.worldSpace = world;
                        mover.ignoreTimeScale = true;
                        UISpringMover arrived = null;
                        mover.onFinished = () => arrived = UISpringMover.current;
                        int frames = 0;
                        while (mover.enabled && frames < 600)
                        {
                            UIScene.Frame();
                            ++frames;
                        }
                        Assert.IsTrue(arrived == mover && UISpringMover.current == null, "arrival reported, " + world);
                        Vector3 at = world ? go.transform.position : go.transform.localPosition;
                        Assert.AreEqual(new Vector3(10, 20, 0), at, "exactly at the target, " + world);
                        Assert.IsTrue(frames > 5, "it glides, " + world + ": " + frames);
                    }

                    // With the game's time paused and scaled time, it does not move.
                    GameObject still = scratch.Make("still");
                    UISpringMover scaled = UISpringMover.Begin(still, new Vector3(50, 0, 0), 13f);
                    UIScene.Frames(3);
                    Assert.IsTrue(scaled.enabled && still.transform.position == Vector3.zero, "paused");
                    // A target where it already is arrives in its first step.
                    GameObject there = scratch.Make("there");
                    UISpringMover at0 = UISpringMover.Begin(there, Vector3.zero, 13f);
                    UIScene.Frame();
                    Assert.IsTrue(!at0.enabled, "already there");
                }
            }
            finally
            {
                Time.timeScale = scale;
            }
        }

        [Test]
        public void StartComponentsPushTheirAlphaAndColour()
        {
            using (Scratch scratch = new Scratch())
            {
                // Widgets without a panel above them would be moved into a new root.
                GameObject panelHost = UIScene.Panel(scratch, "panel host").gameObject;
                GameObject go = scratch.Make("w", panelHost);
                UIWidget w = go.AddComponent<UIWidget>();
                go.AddComponent<UIAlphaOnStart>().alpha = 0.25f;
                GameObject p = scratch.Make("p");
                UIPanel panel = p.AddComponent<UIPanel>();
                p.AddComponent<UIAlphaOnStart>().alpha = 0.5f;
                GameObject c = scratch.Make("c", panelHost);
                UIWidget cw = c.AddComponent<UIWidget>();
                c.AddComponent<UIColorOnStart>().color = Color.red;
                scratch.Make("no widget").AddComponent<UIColorOnStart>();
                UIScene.Frame();
                Assert.AreEqual("0.25 0.5 " + Color.red, w.color.a + " " + panel.alpha + " " + cw.color, "pushed");
            }
        }
    }
}
