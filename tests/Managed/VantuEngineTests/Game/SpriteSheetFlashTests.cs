using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.Fixtures;
using VantuTests.GameBoard;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    public class SpriteSheetFlashTests
    {
        // A flash of a 2 x 2 sheet of four frames at four frames a second, hidden until it plays.
        public static SpriteSheetFlash NewFlash(SceneHelperFixture f, Material sheet, bool light, bool sound)
        {
            GameObject go = f.Object("flash");
            go.SetActive(false);
            SpriteSheetFlash flash = go.AddComponent<SpriteSheetFlash>();
            flash.material = sheet;
            flash.columns = flash.rows = 2;
            flash.frameCount = 4;
            flash.framesPerSecond = 4;
            flash.facing = 3;
            flash.startScale = new Vector3(2, 2, 2);
            flash.withLight = light;
            flash.lightRange = 3f;
            flash.lightColor = Color.red;
            if (sound)
            {
                AudioSource source = go.AddComponent<AudioSource>();
                source.clip = AudioClip.Create("long", 48000 * 4, 1, 48000, false, false);
                f.made.Add(source.clip);
            }
            go.SetActive(true);
            return flash;
        }

        [Test]
        public void AFlashBuildsItsQuadGrowsAndEndsWhenItsFramesSoundAndLightAreDone()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                SpriteSheetFlash flash = NewFlash(f, f.Textured(16, 16), false, false);
                Assert.IsTrue(flash.mesh != null && flash.mesh.vertexCount == 4 && flash.mesh.triangles.Length == 6, "its own quad");
                Assert.IsTrue(!flash.meshRenderer.enabled && flash.meshRenderer.sharedMaterial == flash.material,
                              "hidden with its material until it plays");
                flash.growth = 2f;
                GameObject go = flash.gameObject;
                SceneHelperFixture.Step(1, 0.25f);
                Assert.IsTrue(flash.meshRenderer.enabled && SceneHelperFixture.Near(flash.transform.localScale, new Vector3(2.5f, 2.5f, 2.5f)),
                              "shown and grown: " + flash.transform.localScale);
                SceneHelperFixture.Step(4, 0.25f);
                Assert.IsTrue(go != null && !flash.finished, "frame 4 is not past the end");
                SceneHelperFixture.Step(1, 0.25f);
                Assert.IsTrue(go == null, "gone in the first frame past its last");

                // A light keeps it until the light has faded; a playing sound too.
                SpriteSheetFlash lit = NewFlash(f, f.Textured(16, 16), true, false);
                Light light = lit.GetComponent<Light>();
                Assert.IsTrue(light != null, "a light");
                light.intensity = 2f;
                go = lit.gameObject;
                SceneHelperFixture.Step(6, 0.25f);
                Assert.IsTrue(go != null && lit.finished && !lit.meshRenderer.enabled, "finished, hidden, kept for its light");
                SceneHelperFixture.Step(2, 0.25f);
                Assert.IsTrue(go != null, "kept while the light was still on at the check");
                SceneHelperFixture.Step(1, 0.25f);
                Assert.IsTrue(go == null, "gone once the light is out");

                Assert.IsTrue(TestPlatform.StartAudio(false), "the audio kit starts");
                try
                {
                    SpriteSheetFlash loud = NewFlash(f, f.Textured(16, 16), false, true);
                    loud.sound.Play();
                    go = loud.gameObject;
                    SceneHelperFixture.Step(8, 0.25f);
                    Assert.IsTrue(go != null && loud.finished, "kept while its sound plays");
                    loud.sound.Stop();
                    SceneHelperFixture.Step(1, 0.25f);
                    Assert.IsTrue(go == null, "gone once it is quiet");
                }
                finally
                {
                    TestPlatform.StopAudio();
                }

                // A sheet of no size ends at once.
                SpriteSheetFlash empty = NewFlash(f, f.Textured(16, 16), false, false);
                empty.columns = 0;
                go = empty.gameObject;
                empty.Update();
                Assert.IsTrue(empty.finished && !empty.meshRenderer.enabled, "an unconfigured sheet ends at once");
                SceneHelperFixture.Step(1, 0.25f);
                Assert.IsTrue(go == null, "and is removed");
            }
        }

        [Test]
        public void FacingModesTurnTheQuadTowardsTheCamera()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                GameObject eye = f.Object("eye");
                eye.AddComponent<Camera>();
                eye.transform.position = new Vector3(0, 10, -10);
                // facing, then the forward axis wanted (towards the point LookAt is given)
                object[][] cases = {
                    new object[] { 1, new Vector3(0, 0, -1) }, new object[] { 2, new Vector3(0, 0.7071f, -0.7071f) },
                    new object[] { 3, new Vector3(0, 0, 1) },
                };
                foreach (object[] c in cases)
                {
                    SpriteSheetFlash flash = NewFlash(f, f.Textured(16, 16), false, false);
                    flash.facing = (int)c[0];
                    flash.transform.position = new Vector3(3, 0, 0);
                    flash.viewCamera = eye.GetComponent<Camera>();
                    SceneHelperFixture.Step(1, 0.01f);
                    Vector3 forward = flash.transform.forward;
                    Vector3 wanted = (Vector3)c[1];
                    if ((int)c[0] == 1)
                        wanted = (new Vector3(0, 10, -10) - new Vector3(0, 10, 0) - new Vector3(3, 0, 0)).normalized;
                    Assert.IsTrue(SceneHelperFixture.Near(forward, wanted) || Vector3.Distance(forward, wanted) < 1e-3f,
                                  "facing " + c[0] + ": " + forward + " wanted " + wanted);
                }
                // Facing 0 looks at the camera's offset taken as a point.
                SpriteSheetFlash facing = NewFlash(f, f.Textured(16, 16), false, false);
                facing.facing = 0;
                facing.transform.position = new Vector3(0, 0, 0);
                facing.viewCamera = eye.GetComponent<Camera>();
                SceneHelperFixture.Step(1, 0.01f);
                Assert.IsTrue(Vector3.Distance(facing.transform.forward, new Vector3(0, 0.7071f, -0.7071f)) < 1e-3f,
                              "facing 0: " + facing.transform.forward);
            }
        }

        private static void Click(PrefabSpawnMenu menu, Vector2 at)
        {
            GUILayoutTests.InPass(EventType.MouseDown, at, () => menu.OnGUI());
            GUILayoutTests.InPass(EventType.MouseUp, at, () => menu.OnGUI());
            GUIUtility.hotControl = 0;
        }

        [Test]
        public void TheSpawnMenuPutsHalfTheButtonsLeftAndTheRestRight()
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                TestPlatform.SetScreenSize(640, 960);
                Color savedColour = GUI.color;
                try
                {
                    foreach (int count in new[] { 5, 4 })
                    {
                        PrefabSpawnMenu menu = f.Object("menu").AddComponent<PrefabSpawnMenu>();
                        menu.prefabs = new Object[count];
                        for (int i = 0; i < count; i++)
                        {
                            GameObject prefab = f.Object("p" + i);
                            prefab.transform.position = new Vector3(9, 9, 9);
                            menu.prefabs[i] = prefab;
                        }
                        int left = count / 2;
                        for (int i = 0; i < count; i++)
                        {
                            int row = i < left ? i : i - left;
                            Vector2 at = new Vector2(i < left ? 60 : 640 - 70, 30 * row + 20);
                            Click(menu, at);
                            GameObject spawned = GameObject.Find("p" + i + "(Clone)");
                            Assert.IsTrue(spawned != null && spawned.transform.position == new Vector3(0, 2, 0),
                                          count + " prefabs: button " + i + " spawns at (0, 2, 0)");
                            f.made.Add(spawned);
                            spawned.name = "spawned";
                        }
                        Click(menu, new Vector2(60, 30 * left + 20));
                        Assert.IsTrue(GameObject.Find("spawned(Clone)") == null, "no button below the left column");
                        Assert.IsTrue(GUI.color == new Color(1f, 0.75f, 0.5f, 1f), "the buttons' colour");
                    }

                    PrefabSpawnMenu gaps = f.Object("gaps").AddComponent<PrefabSpawnMenu>();
                    gaps.prefabs = new Object[] { null, f.Object("q") };
                    List<string> lines = SceneHelperFixture.Logged(() =>
                    {
                        Click(gaps, new Vector2(640 - 70, 20));
                        Click(gaps, new Vector2(640 - 70, 20));
                    });
                    Assert.IsTrue(lines.Count == 1, "an empty entry is reported once");
                    GameObject q = GameObject.Find("q(Clone)");
                    Assert.IsTrue(q != null, "and the others still spawn");
                    f.made.Add(q);
                }
                finally
                {
                    GUI.color = savedColour;
                }
            }
        }
    }

    // Sprites drawn on Mesa and read back: an atlas quad, a frame-animated sprite and a flash.
    public class SpriteDrawingTests
    {
        private const uint Red = RenderingAssets.Red, Green = RenderingAssets.Green, Blue = RenderingAssets.Blue,
                           White = RenderingAssets.White;

        // A camera 4 units high over black, 8 pixels a unit.
        private static void Eye(SceneHelperFixture f)
        {
            GameObject eye = f.Object("eye");
            eye.transform.position = new Vector3(0, 0, -5);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 2;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 0, 0, 1);
        }

        // Blocks of 8 x 8 texels in the colours, left to right, bottom row first.
        private static Material Sheet(SceneHelperFixture f, int columns, int rows, params Color[] colours)
        {
            Material material = f.Textured(columns * 8, rows * 8);
            Texture2D texture = (Texture2D)material.mainTexture;
            for (int y = 0; y < rows * 8; y++)
                for (int x = 0; x < columns * 8; x++)
                    texture.SetPixel(x, y, colours[(y / 8) * columns + x / 8]);
            texture.Apply(false, false);
            return material;
        }

        // The quad is 16 x 16 pixels in the middle of the frame; the corners sampled well inside.
        private static void Corners(uint bottomLeft, uint bottomRight, uint topLeft, uint topRight, string what)
        {
            TestPlatform.RenderFrame();
            RenderingAssets.Pixel(bottomLeft, 10, 10, what + ", bottom left");
            RenderingAssets.Pixel(bottomRight, 21, 10, what + ", bottom right");
            RenderingAssets.Pixel(topLeft, 10, 21, what + ", top left");
            RenderingAssets.Pixel(topRight, 21, 21, what + ", top right");
            RenderingAssets.Pixel(RenderingAssets.Black, 3, 3, what + ", outside");
        }

        [Test]
        public void AnAtlasQuadShowsTheWholeTextureAndEachQuadrant()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                Eye(f);
                Material sheet = Sheet(f, 2, 2, Color.red, Color.green, Color.blue, Color.white);
                AtlasQuad quad = f.Object("quad").AddComponent<AtlasQuad>();
                quad.ScaleFromSprite = false;
                quad.transform.localScale = new Vector3(2, 2, 1);
                quad.SetSprite(AtlasQuadTests.Frame(sheet, 0, 0, 16, 16));
                Corners(Red, Green, Blue, White, "the whole texture");
                quad.SetSprite(AtlasQuadTests.Frame(sheet, 0, 0, 8, 8));
                uint[] quadrants = { Red, Green, Blue, White };
                for (int i = 0; i < 4; i++)
                {
                    quad.FrameOffset = new Vector2(i % 2, i / 2);
                    uint c = quadrants[i];
                    Corners(c, c, c, c, "offset " + quad.FrameOffset);
                }
            }
        }

        [Test]
        public void ASpriteShowsFrameKAfterKFrameTimes()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                Eye(f);
                Material sheet = Sheet(f, 4, 1, Color.red, Color.green, Color.blue, Color.white);
                Sprite2D sprite = f.Object("sprite").AddComponent<Sprite2D>();
                sprite.ScaleFromFrame = false;
                sprite.transform.localScale = new Vector3(2, 2, 1);
                SceneHelperFixture.Step();
                SpriteType type = f.Asset<SpriteType>("colours");
                SpriteType.AnimationSequence run = new SpriteType.AnimationSequence();
                run.name = "run";
                run.frames = AtlasQuadTests.Frame(sheet, 0, 0, 8, 8);
                run.frameCount = 4;
                run.duration = 1f;
                run.loop = true;
                type.sequences = new[] { run };
                sprite.PlayTypeFirst(type);
                uint[] colours = { Red, Green, Blue, White, Red };
                for (int k = 0; k < colours.Length; k++)
                {
                    if (k > 0)
                        TestPlatform.FrameStep(0.3f);
                    uint c = colours[k];
                    Corners(c, c, c, c, "frame " + k);
                }
            }
        }

        // A wall of two hits over a sheet of flat colours shows the frame of its hits left, then
        // nothing once it breaks.
        [Test]
        public void AWallShowsTheFrameOfItsHitsLeft()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            using (BoardFixture b = new BoardFixture(1))
            {
                Eye(f);
                Material sheet = Sheet(f, 4, 1, Color.red, Color.green, Color.blue, Color.white);
                SpriteType type = f.Asset<SpriteType>("wall sheet");
                string[] names = { "one", "two", "clip" };
                type.sequences = new SpriteType.AnimationSequence[names.Length];
                for (int i = 0; i < names.Length; i++)
                {
                    type.sequences[i] = new SpriteType.AnimationSequence();
                    type.sequences[i].name = names[i];
                    type.sequences[i].frames = AtlasQuadTests.Frame(sheet, 8 * i, 0, 8, 8);
                }
                Sprite2D prefab = f.Object("wall prefab").AddComponent<Sprite2D>();
                prefab.ScaleFromFrame = false;
                prefab.spriteType = type;
                prefab.gameObject.SetActive(false);
                WallDef definition = b.Make<WallDef>("Wall");
                definition.prefab = prefab;
                definition.clipName = "clip";
                definition.horizontalHits = 2;
                definition.horizontalFrames = new[] { "one", "two" };
                Game.Board board = b.Plain(1, 1, false);
                board.spriteScale = new Vector3(2, 2, 1);
                Wall wall = new Wall(0, 0, definition, true, board);
                wall.sprite.gameObject.SetActive(true);
                wall.sprite.transform.position = Vector3.zero;
                SceneHelperFixture.Step();
                Corners(Green, Green, Green, Green, "two hits left");
                wall.Damage(1, true, false);
                SceneHelperFixture.Step();
                Corners(Red, Red, Red, Red, "one hit left");
                wall.Damage(1, true, false);
                SceneHelperFixture.Step();
                uint black = RenderingAssets.Black;
                Corners(black, black, black, black, "broken");
            }
        }

        [Test]
        public void AStillOrLoopingFlashKeepsPlayingOnTheFramesItHas()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                Eye(f);
                // The 2 x 2 sheet's frames, top row first: 0 blue, 1 white, 2 red, 3 green.
                // frames per second, frame count, destroy at end, step, then the frame after each step
                object[][] cases = {
                    // No rate: the position stays 0, so frame 0 shows and the flash grows until removed.
                    new object[] { 0, 4, true, 0.25f, new[] { Blue, Blue, Blue, Blue, Blue, Blue } },
                    // Three frames on four cells: 0, 1.2, 2.4, then 3.6 starts a new cycle at frame 0
                    // (the unused fourth cell is never shown).
                    new object[] { 4, 3, false, 0.3f, new[] { Blue, White, Red, Blue, White } },
                    // No frames: every position has reached the count, so each frame starts a cycle.
                    new object[] { 4, 0, false, 0.3f, new[] { Blue, Blue, Blue } },
                };
                foreach (object[] c in cases)
                {
                    Material sheet = Sheet(f, 2, 2, Color.red, Color.green, Color.blue, Color.white);
                    SpriteSheetFlash flash = SpriteSheetFlashTests.NewFlash(f, sheet, false, false);
                    flash.framesPerSecond = (int)c[0];
                    flash.frameCount = (int)c[1];
                    flash.destroyAtEnd = (bool)c[2];
                    flash.growth = 1f;
                    GameObject go = flash.gameObject;
                    string what = c[0] + " fps, " + c[1] + " frames";
                    uint[] shown = (uint[])c[4];
                    for (int i = 0; i < shown.Length; i++)
                    {
                        // Each step grows the quad: the four corners sampled stay inside it.
                        flash.transform.localScale = flash.startScale;
                        TestPlatform.FrameStep((float)c[3]);
                        Assert.IsTrue(go != null && !flash.finished && flash.meshRenderer.enabled, what + ": playing after step " + i);
                        uint k = shown[i];
                        Corners(k, k, k, k, what + ", step " + i);
                    }
                    float grown = 2f + (float)c[3];
                    Assert.IsTrue(SceneHelperFixture.Near(flash.transform.localScale, new Vector3(grown, grown, grown)),
                                  what + ": grows every frame: " + flash.transform.localScale);
                    Object.Destroy(go);
                    SceneHelperFixture.Step(1, 0.01f);
                }
            }
        }

        [Test]
        public void AFlashShowsItsSheetTopRowFirst()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                Eye(f);
                Material sheet = Sheet(f, 2, 2, Color.red, Color.green, Color.blue, Color.white);
                SpriteSheetFlash flash = SpriteSheetFlashTests.NewFlash(f, sheet, false, false);
                uint[] frames = { Blue, White, Red, Green };
                for (int k = 0; k < frames.Length; k++)
                {
                    TestPlatform.FrameStep(k == 0 ? 0.01f : 0.26f);
                    uint c = frames[k];
                    Corners(c, c, c, c, "frame " + k);
                }
                Assert.IsTrue(flash != null, "still playing");
                Assert.IsTrue(flash.material == sheet && flash.meshRenderer.sharedMaterial != sheet && flash.meshRenderer.sharedMaterial != null,
                              "the frame window is the renderer's own material's, not the shared authored one's");
            }
        }
    }
}
