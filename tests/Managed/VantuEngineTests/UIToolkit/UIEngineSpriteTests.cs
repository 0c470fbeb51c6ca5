using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Engine sprites as widgets, both flip-book animations and the orthographic camera sizer.
    public class UIEngineSpriteTests
    {
        private static string Dims(Vector4 v)
        {
            return v.x.ToString("0.##") + "," + v.y.ToString("0.##") + "-" + v.z.ToString("0.##") + "," + v.w.ToString("0.##");
        }

        // A sprite of rect w x h whose packed pixels are the texture rectangle tr inside it.
        private static Sprite Trimmed(Texture2D texture, float w, float h, Rect tr)
        {
            Rect rect = new Rect(0, 0, w, h);
            Vector2 offset = new Vector2(tr.x, tr.y);
            Sprite s = TestPlatform.NewSprite(texture, ref rect, 1, 3, ref offset);
            TestPlatform.TrimSprite(s, ref tr, ref offset);
            return s;
        }

        private static UIEngineSprite Widget(Scratch scratch, Sprite sprite, int w, int h)
        {
            // Under a panel of the scratch scene, so that no root is made for it.
            GameObject panel = UIScene.Panel(scratch, "panel").gameObject;
            UIEngineSprite widget = UIScene.Widget<UIEngineSprite>(scratch, "engine", panel, 0);
            widget.pivot = UIWidget.Pivot.BottomLeft;
            widget.sprite = sprite;
            widget.width = w;
            widget.height = h;
            return widget;
        }

        [Test]
        public void TrimmedMarginsFlipsAndPixelPerfectSize()
        {
            Texture2D texture = UIScene.Texture(64, 64, Color.white);
            List<Sprite> sprites = new List<Sprite>();
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    Sprite across = Trimmed(texture, 31, 20, new Rect(1, 0, 29, 20));
                    Sprite upright = Trimmed(texture, 30, 21, new Rect(0, 2, 30, 17));
                    sprites.Add(across);
                    sprites.Add(upright);
                    UIEngineSprite w = Widget(scratch, across, 62, 40);
                    object[][] cases = {
                        // sprite, widget size, type, flip, drawn rectangle
                        new object[] { across, 62, 40, UISpriteType.Simple, UISpriteFlip.Nothing, "2,0-58,40" },
                        new object[] { across, 62, 40, UISpriteType.Simple, UISpriteFlip.Horizontally, "4,0-60,40" },
                        new object[] { across, 62, 40, UISpriteType.Sliced, UISpriteFlip.Nothing, "1,0-61,40" },
                        new object[] { across, 62, 40, UISpriteType.Tiled, UISpriteFlip.Nothing, "0,0-62,40" },
                        new object[] { upright, 60, 42, UISpriteType.Filled, UISpriteFlip.Nothing, "0,4-60,36" },
                        new object[] { upright, 60, 42, UISpriteType.Simple, UISpriteFlip.Vertically, "0,6-60,38" },
                        new object[] { upright, 60, 42, UISpriteType.Simple, UISpriteFlip.Both, "0,6-60,38" },
                    };
                    foreach (object[] c in cases)
                    {
                        w.sprite = (Sprite)c[0];
                        w.width = (int)c[1];
                        w.height = (int)c[2];
                        w.spriteType = (UISpriteType)c[3];
                        w.flip = (UISpriteFlip)c[4];
                        Assert.AreEqual(c[5], Dims(w.DrawingDimensions), c[3] + " " + c[4] + " on " + c[1] + "x" + c[2]);
                    }
                    // The packed rectangle gives the texture coordinates, counted from the bottom.
                    w.sprite = upright;
                    w.spriteType = UISpriteType.Simple;
                    w.flip = UISpriteFlip.Nothing;
                    w.geometry.Clear();
                    w.OnFill(w.geometry.verts, w.geometry.uvs, w.geometry.cols);
                    Vector2 bl = w.geometry.uvs.items[0], tr = w.geometry.uvs.items[2];
                    Assert.AreEqual("0,0.03-0.47,0.3", Dims(new Vector4(bl.x, bl.y, tr.x, tr.y)), "texture rectangle");

                    w.sprite = across;
                    w.MakePixelPerfect();
                    Assert.AreEqual("32x20", w.width + "x" + w.height, "the untrimmed size made even");
                    w.spriteType = UISpriteType.Sliced;
                    w.border = new Vector4(2, 2, 2, 2);
                    w.width = 50;
                    w.MakePixelPerfect();
                    Assert.AreEqual(50, w.width, "a sliced sprite with a border keeps its size");
                }
                finally
                {
                    foreach (Sprite s in sprites)
                        Object.DestroyImmediate(s);
                    Object.DestroyImmediate(texture);
                }
            }
        }

        [Test]
        public void FixedAspectPendingSpriteAndShader()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 64, Color.white);
                List<Sprite> sprites = new List<Sprite>();
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        Sprite square = Trimmed(texture, 50, 50, new Rect(0, 0, 50, 50));
                        // 40 x 50 with 5 texels trimmed on either side: 50 x 50 with its margins.
                        Sprite narrow = Trimmed(texture, 40, 50, new Rect(5, 0, 30, 50));
                        sprites.Add(square);
                        sprites.Add(narrow);
                        UIEngineSprite w = Widget(scratch, square, 200, 100);
                        w.fixedAspect = true;
                        object[][] cases = {
                            new object[] { square, 200, 100, "0.25,0-0.75,1" }, new object[] { square, 100, 200, "0,0.25-1,0.75" },
                            new object[] { narrow, 200, 100, "0.25,0-0.75,1" },
                        };
                        foreach (object[] c in cases)
                        {
                            w.sprite = (Sprite)c[0];
                            w.width = (int)c[1];
                            w.height = (int)c[2];
                            w.drawRegion = new Vector4(0, 0, 1, 1);
                            UIScene.Frame();
                            Assert.AreEqual(c[3], Dims(w.drawRegion), "draw region on " + c[1] + "x" + c[2]);
                        }

                        // A texture from the material alone has no sprite to keep the aspect of.
                        UIScene.LoadShaders();
                        Material m = new Material(UIScene.ShaderText("UIKit-Textured"));
                        m.mainTexture = texture;
                        w.sprite = null;
                        w.material = m;
                        w.drawRegion = new Vector4(0, 0, 1, 1);
                        List<string> log = LogCapture.During(() => UIScene.Frame());
                        Assert.IsTrue(log.Count == 0 && w.drawRegion == new Vector4(0, 0, 1, 1), "no sprite: the region stays");
                        Assert.IsTrue(w.MainTexture == texture, "the material's texture");
                        Object.DestroyImmediate(m);
                        w.material = null;

                        w.sprite = square;
                        w.pendingSprite = square;
                        UIScene.Frame();
                        Assert.IsTrue(w.Sprite == square && w.pendingSprite == null, "a pending sprite equal to the current is cleared");
                        w.pendingSprite = narrow;
                        UIScene.Frame();
                        Assert.IsTrue(w.Sprite == narrow && w.pendingSprite == null, "a different one is taken");

                        w.Shader = Shader.Find("UIKit/Premultiplied Colored");
                        Assert.IsTrue(w.PremultipliedAlpha, "a premultiplied shader without material");
                        w.Shader = Shader.Find(UITextureWidget.DefaultShaderName);
                        Assert.IsTrue(!w.PremultipliedAlpha, "the state is found again after a shader change");
                    }
                    finally
                    {
                        foreach (Sprite s in sprites)
                            Object.DestroyImmediate(s);
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        [Test]
        public void EngineSpriteFlipBookPlaysForwardsBackwardsAndSurvivesAShorterList()
        {
            Texture2D texture = UIScene.Texture(64, 64, Color.white);
            Sprite[] frames = new Sprite[4];
            for (int i = 0; i < frames.Length; ++i)
            {
                Rect r = new Rect(i * 8, 0, 8, 8);
                Vector2 o = Vector2.zero;
                frames[i] = TestPlatform.NewSprite(texture, ref r, 1, 3, ref o);
            }
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    GameObject go = scratch.Make("flipbook", UIScene.Panel(scratch, "panel").gameObject);
                    UIEngineSprite widget = go.AddComponent<UIEngineSprite>();
                    UIEngineSpriteAnimation anim = go.AddComponent<UIEngineSpriteAnimation>();
                    anim.frames = frames;
                    UIScene.Frame();
                    object[][] cases = {
                        // rate, loop, frame time, the frame index after the start and each step
                        new object[] { 20, true, 0.06f, "0 1 2 3 0 1" },
                        new object[] { 20, true, 0.02f, "0 0 0 1 1 1" },
                        new object[] { -10, false, 0.11f, "3 2 1 0 0 0" },
                        new object[] { 20, false, 0.06f, "0 1 2 3 3 3" },
                        new object[] { 0, true, 0.5f, "0 0 0 0 0 0" },
                    };
                    foreach (object[] c in cases)
                    {
                        anim.framesPerSecond = (int)c[0];
                        anim.loop = (bool)c[1];
                        anim.ResetToBeginning();
                        anim.Play();
                        List<string> seen = new List<string>();
                        seen.Add(anim.frameIndex.ToString());
                        for (int i = 0; i < 5; ++i)
                        {
                            TestPlatform.FrameStep((float)c[2]);
                            seen.Add(anim.frameIndex.ToString());
                        }
                        string what = "rate " + c[0] + (anim.loop ? " looping" : " once") + " at " + c[2] + " s";
                        Assert.AreEqual(c[3], string.Join(" ", seen.ToArray()), what);
                        Assert.AreEqual(anim.loop || (int)c[0] == 0, anim.IsPlaying, what + ": playing");
                        Assert.IsTrue((widget.pendingSprite ?? widget.Sprite) == frames[anim.frameIndex],
                                      what + ": the frame goes to the widget");
                    }
                    // A finished one-shot animation plays again from its start.
                    anim.framesPerSecond = 20;
                    anim.loop = false;
                    anim.frameIndex = 3;
                    anim.enabled = false;
                    anim.Play();
                    Assert.IsTrue(anim.IsPlaying && anim.frameIndex == 0, "played again from the start");

                    anim.frameIndex = 3;
                    anim.frames = new[] { frames[0], frames[1] };
                    anim.Play();
                    TestPlatform.FrameStep(0.06f);
                    Assert.IsTrue(anim.frameIndex < 2, "the index brought into a shorter list: " + anim.frameIndex);

                    anim.frames = new Sprite[0];
                    TestPlatform.FrameStep(0.06f);
                    Assert.IsTrue(!anim.enabled, "no frames: the animation stops");
                }
                finally
                {
                    foreach (Sprite s in frames)
                        Object.DestroyImmediate(s);
                    Object.DestroyImmediate(texture);
                }
            }
        }

        [Test]
        public void AtlasFlipBookPlaysFramesInNameOrder()
        {
            UIAtlases.InContext(() =>
            {
                Texture2D texture = UIScene.Texture(64, 64, Color.white);
                using (Scratch scratch = new Scratch())
                {
                    try
                    {
                        UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", texture, UIAtlases.Record("walk_2", 0, 0, 8, 8),
                                                             UIAtlases.Record("walk_10", 8, 0, 9, 8), UIAtlases.Record("run_1", 0, 8, 8, 8),
                                                             UIAtlases.Record("walk_1", 16, 0, 8, 8));
                        GameObject go = scratch.Make("walker", UIScene.Panel(scratch, "panel").gameObject);
                        UISprite sprite = go.AddComponent<UISprite>();
                        sprite.atlas = atlas;
                        UISpriteFrameAnimation anim = go.AddComponent<UISpriteFrameAnimation>();
                        anim.namePrefix = "walk";
                        UIScene.Frame();
                        Assert.AreEqual("walk_1,walk_10,walk_2", string.Join(",", anim.frameNames.ToArray()), "string order");

                        object[][] cases = {
                            // frame time, loop, the names shown after each of four steps
                            new object[] { 0.1f, true, "walk_10 walk_2 walk_1 walk_10" },
                            new object[] { 0.02f, true, "walk_1 walk_10 walk_10 walk_2" },
                            new object[] { 0f, true, "walk_1 walk_1 walk_1 walk_1" },
                            new object[] { 0.1f, false, "walk_10 walk_2 walk_2 walk_2" },
                        };
                        foreach (object[] c in cases)
                        {
                            anim.loop = (bool)c[1];
                            anim.ResetToBeginning();
                            anim.elapsed = 0f;
                            List<string> seen = new List<string>();
                            for (int i = 0; i < 4; ++i)
                            {
                                TestPlatform.FrameStep((float)c[0]);
                                seen.Add(sprite.SpriteName);
                            }
                            Assert.AreEqual(c[2], string.Join(" ", seen.ToArray()), "steps of " + c[0] + " s, loop " + c[1]);
                        }
                        Assert.IsTrue(!anim.IsPlaying && anim.frameIndex == 0, "a one-shot ends with the index back at 0");
                        anim.ResetToBeginning();
                        anim.elapsed = 0f;
                        anim.loop = true;
                        Assert.AreEqual("8x8", sprite.width + "x" + sprite.height, "the first frame made pixel-perfect");
                        TestPlatform.FrameStep(0.1f);
                        Assert.AreEqual("10x8", sprite.width + "x" + sprite.height, "and the next, its odd width made even");

                        // A prefix that shrinks the list while the last frame shows leaves the
                        // index past it; the next step wraps it to the first frame.
                        TestPlatform.FrameStep(0.1f);
                        Assert.AreEqual(2, anim.frameIndex, "on the last frame");
                        anim.NamePrefix = "walk_1";
                        Assert.IsTrue(anim.FrameCount == 2 && anim.frameIndex == 2, "the index left as it was: " + anim.frameIndex);
                        TestPlatform.FrameStep(0.1f);
                        Assert.AreEqual("walk_1 0", sprite.SpriteName + " " + anim.frameIndex, "plays on from the first frame");
                        // Without looping that wrap stops the animation on the frame it shows.
                        anim.loop = false;
                        anim.NamePrefix = "walk";
                        TestPlatform.FrameStep(0.1f);
                        TestPlatform.FrameStep(0.1f);
                        anim.NamePrefix = "walk_1";
                        TestPlatform.FrameStep(0.1f);
                        Assert.AreEqual("walk_2 stopped", sprite.SpriteName + (anim.IsPlaying ? " playing" : " stopped"),
                                        "a one-shot past the shorter list");
                        anim.Play();
                        anim.NamePrefix = "run";
                        string shown = sprite.SpriteName;
                        TestPlatform.FrameStep(0.1f);
                        Assert.AreEqual(shown, sprite.SpriteName, "a single frame never changes the sprite");
                    }
                    finally
                    {
                        Object.DestroyImmediate(texture);
                    }
                }
            });
        }

        [Test]
        public void CameraSizerKeepsOneUnitPerPixelOfItsViewport()
        {
            int sw = Screen.width, sh = Screen.height;
            TestPlatform.SetScreenSize(640, 1136);
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    GameObject eye = scratch.Make("eye");
                    Camera camera = eye.AddComponent<Camera>();
                    eye.AddComponent<UIOrthoCameraSizer>();
                    object[][] cases = {
                        new object[] { new Rect(0, 0, 1, 1), 1f, 568f }, new object[] { new Rect(0, 0.25f, 1, 0.5f), 1f, 284f },
                        new object[] { new Rect(0.5f, 0.5f, 0.5f, 0.5f), 2f, 568f }, new object[] { new Rect(0, 0, 1, 0.25f), 0.5f, 71f },
                    };
                    foreach (object[] c in cases)
                    {
                        camera.rect = (Rect)c[0];
                        eye.transform.localScale = Vector3.one * (float)c[1];
                        UIScene.Frame();
                        Assert.IsTrue(camera.orthographic, "orthographic");
                        Assert.IsTrue(Math.Abs(camera.orthographicSize - (float)c[2]) < 0.01f,
                                      "viewport " + c[0] + " scale " + c[1] + ": " + camera.orthographicSize);
                    }

                    // On a root's object the root keeps the scale and the sizer is switched off.
                    GameObject rooted = scratch.Make("rooted");
                    Camera rootCamera = rooted.AddComponent<Camera>();
                    rootCamera.orthographicSize = 10;
                    UIOrthoCameraSizer sizer = rooted.AddComponent<UIOrthoCameraSizer>();
                    UIRoot root = rooted.AddComponent<UIRoot>();
                    root.scaling = UIRoot.Scaling.Constrained;
                    List<string> log = LogCapture.During(() => UIScene.Frames(2));
                    Assert.AreEqual(1, LogCapture.Count(log, "W:"), "one warning: " + string.Join("; ", log.ToArray()));
                    Assert.IsTrue(!sizer.enabled && rootCamera.orthographicSize == 1f, "the sizer is off, the camera at size 1");
                    Assert.IsTrue(rooted.transform.localScale == Vector3.one, "the root did not scale itself");
                }
                finally
                {
                    TestPlatform.SetScreenSize(sw, sh);
                }
            }
        }
    }
}
