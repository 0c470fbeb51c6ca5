using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameBoard;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    public class BoardSpriteTests
    {
        private static SpriteType Sheet(SceneHelperFixture s, Material material, params string[] names)
        {
            SpriteType sheet = s.Asset<SpriteType>("sheet");
            sheet.sequences = new SpriteType.AnimationSequence[names.Length];
            for (int i = 0; i < names.Length; i++)
            {
                SpriteType.AnimationSequence sequence = new SpriteType.AnimationSequence();
                sequence.name = names[i];
                sequence.frames = AtlasQuadTests.Frame(material, 32 * i, 0, 32, 32);
                sheet.sequences[i] = sequence;
            }
            return sheet;
        }

        [Test]
        public void ABlocksSheetPlaysOnItsSprite()
        {
            using (SceneHelperFixture s = new SceneHelperFixture())
            using (BoardFixture f = new BoardFixture(1))
            {
                BoardServices.View = new SpriteBoardView();
                Material material = s.Textured(128, 32);
                SpriteType sheet = Sheet(s, material, "idle", "dimmed");
                GameObject prefab = s.Object("block prefab");
                prefab.AddComponent<Block>();
                prefab.AddComponent<Sprite2D>();
                Game.Board board = f.Plain(3, 3, false);
                BlockType type = f.Type("Red", f.Element("Fire"));
                type.prefab = prefab;
                type.spriteType = sheet;
                Block block = Block.Create(f.Group("Red", type), null, 1, 1, board);
                Sprite2D sprite = block.GetComponent<Sprite2D>();
                Assert.IsTrue(sprite.spriteType == sheet && sprite.CurrentSequence.name == "idle", "placed: its idle frames");
                Assert.IsTrue(block.GetComponent<Renderer>().sharedMaterial == material, "the sheet's material");
                BoardServices.View.BlockSequence(block, sheet, board.dimmedAnimation);
                Assert.IsTrue(sprite.CurrentSequence.name == "dimmed" &&
                              SceneHelperFixture.Near(AtlasQuadTests.UvRect(sprite.mesh).x, 0.25f), "dimmed: its dimmed frame");

                List<string> lines = SceneHelperFixture.Logged(() => BoardServices.View.BlockSequence(block, sheet, "armed"));
                Assert.IsTrue(lines.Count == 1 && sprite.CurrentSequence.name == "dimmed", "a missing sequence is reported");

                // A block with a sprite renderer and no sheet is tinted as before.
                GameObject plain = s.Object("plain prefab");
                plain.AddComponent<Block>();
                plain.AddComponent<SpriteRenderer>();
                BlockType tinted = f.Type("Blue", f.Element("Water"));
                tinted.element.color1 = Color.blue;
                tinted.prefab = plain;
                Block other = Block.Create(f.Group("Blue", tinted), null, 0, 0, board);
                Assert.IsTrue(other.GetComponent<SpriteRenderer>().color == Color.blue, "tinted");
            }
        }

        // A sprite of its own under a prefab: frame i of the sheet lies at u = i / 4.
        private static Sprite2D SpritePrefab(SceneHelperFixture s, string name, SpriteType sheet)
        {
            Sprite2D sprite = s.Object(name).AddComponent<Sprite2D>();
            sprite.ScaleFromFrame = false;
            sprite.spriteType = sheet;
            return sprite;
        }

        private static string Shown(Sprite2D sprite)
        {
            if (sprite == null || sprite.CurrentSequence == null)
                return "-";
            return sprite.CurrentSequence.name + "@" + AtlasQuadTests.UvRect(sprite.mesh).x.ToString("0.00", System.Globalization.CultureInfo.InvariantCulture);
        }

        // Walls and modifiers play their clip, then the frame of their hits left; a frame the sheet
        // lacks is reported and the sprite keeps what it shows.
        [Test]
        public void WallsAndModifiersShowTheFrameOfTheirHitsLeft()
        {
            using (SceneHelperFixture s = new SceneHelperFixture())
            using (BoardFixture f = new BoardFixture(1))
            {
                SpriteType sheet = Sheet(s, s.Textured(128, 32), "wall", "one", "two", "v");
                Game.Board board = f.Plain(3, 3, true);
                WallDef breakable = f.Make<WallDef>("Breakable");
                breakable.prefab = SpritePrefab(s, "wall prefab", sheet);
                breakable.clipName = "wall";
                breakable.horizontalHits = 2;
                breakable.horizontalFrames = new[] { "one", "two" };
                breakable.hasVertical = true;
                breakable.verticalHits = 2;
                breakable.verticalFrames = new[] { "missing", "v" };
                WallLayout layout = new WallLayout(3, 3);
                layout.Set(1, 1, breakable);
                Walls.BuildWalls(layout, board);
                Wall bottom = Walls.horizontalWalls.Get(1, 1), left = Walls.verticalWalls.Get(1, 1);
                Assert.IsTrue(bottom.sprite != null && bottom.sprite.transform.parent == board.transform, "an instance on the board");

                BlockModifierDef ice = f.Make<FreezeModifierDef>("Ice");
                ice.prefab = SpritePrefab(s, "ice prefab", sheet).gameObject;
                ice.clipName = "wall";
                ice.hitCount = 3;
                ice.hitFrames = new[] { "one", "two" };
                BlockModifierDef bare = f.Make<AnchorModifierDef>("Bare");
                bare.prefab = SpritePrefab(s, "bare prefab", sheet).gameObject;
                bare.hitFrames = new[] { "one" };
                BlockModifier frozen = board.GetTile(2, 2).AddModifier(ice);
                BlockModifier anchored = board.GetTile(0, 0).AddModifier(bare);

                List<string> errors = null;
                // step: what it does; then what the bottom wall, the left wall, the freeze and the anchor show
                object[,] steps = {
                    { "built", "two@0.50", "v@0.75", "wall@0.00", "-" },   // three hits left: past the frames, the clip
                    { "hit", "one@0.25", "v@0.75", "two@0.50", "-" },     // the left wall's frame is missing: it keeps its own
                    { "hit", "-", "-", "one@0.25", "-" },
                };
                for (int i = 0; i < steps.GetLength(0); i++)
                {
                    if ((string)steps[i, 0] == "hit")
                    {
                        errors = SceneHelperFixture.Logged(() =>
                        {
                            Walls.DamageAround(1, 1, 1, true, false);
                            frozen.Damage(new PendingHit());
                        });
                    }
                    Sprite2D[] sprites = { bottom.sprite, left.sprite, frozen.GetComponent<Sprite2D>(), anchored.GetComponent<Sprite2D>() };
                    for (int k = 0; k < sprites.Length; k++)
                        Assert.AreEqual((string)steps[i, k + 1], Shown(sprites[k]), "step " + i + ", sprite " + k);
                    if (i == 1)
                        Assert.IsTrue(errors.Count == 1 && errors[0].Contains("missing"), "the missing frame reported once: " + string.Join("|", errors.ToArray()));
                }
                Assert.IsTrue(Walls.horizontalWalls.Get(1, 1) == null && bottom.sprite == null, "a broken wall's sprite goes with it");
            }
        }

        // The overlay plays its type's sequence on its own sprite, and an orientation a special
        // previews from its start.
        [Test]
        public void TheOverlayPlaysItsSequence()
        {
            using (SceneHelperFixture s = new SceneHelperFixture())
            using (BoardFixture f = new BoardFixture(1))
            {
                BoardServices.View = new SpriteBoardView();
                Material material = s.Textured(128, 32);
                GameObject prefab = s.Object("block prefab");
                prefab.AddComponent<Block>();
                prefab.AddComponent<Sprite2D>();
                Game.Board board = f.Plain(3, 3, false);
                BlockType type = f.Type("Line", f.Element("Fire"));
                type.prefab = prefab;
                type.spriteType = Sheet(s, material, "idle");
                type.overlayPrefab = SpritePrefab(s, "overlay prefab", Sheet(s, material, "column", "row")).gameObject;
                type.overlaySequence = "row";
                Block block = Block.Create(f.Group("Line", type), null, 1, 1, board);
                block.CreateOverlay();
                Sprite2D overlay = block.overlayObject.GetComponent<Sprite2D>();
                Assert.IsTrue(block.overlayObject.transform.parent == block.GetView().transform &&
                              block.overlayObject.transform.localPosition.z == -1f, "in front of the block's sprite");
                Assert.AreEqual("row@0.25", Shown(overlay), "the type's sequence");
                Assert.AreEqual("row", overlay.StartSequence, "and it starts with it");
                block.PlayOverlay("column");
                Assert.AreEqual("column@0.00", Shown(overlay), "an orientation");
                List<string> errors = SceneHelperFixture.Logged(() => block.PlayOverlay("diagonal"));
                Assert.IsTrue(errors.Count == 1 && Shown(overlay) == "column@0.00", "a missing one is reported and the frame kept");
            }
        }

        // A clip of a quarter second that scales the block's view up and back.
        private static AnimationClip Bounce(SceneHelperFixture s, string name)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = name;
            s.made.Add(clip);
            foreach (string axis in new[] { "x", "y", "z" })
                clip.SetCurve("View", typeof(Transform), "localScale." + axis,
                              new AnimationCurve(new[] { new Keyframe(0f, 1f, 0f, 0f), new Keyframe(0.125f, 1.3f, 0f, 0f), new Keyframe(0.25f, 1f, 0f, 0f) }));
            return clip;
        }

        // A prefab of the board's blocks: the block with its legacy animation, its view a child.
        private static GameObject ClipPrefab(SceneHelperFixture s)
        {
            GameObject prefab = s.Object("clip block prefab");
            prefab.AddComponent<Block>();
            Animation animation = prefab.AddComponent<Animation>();
            animation.playAutomatically = false;
            GameObject view = s.Object("View");
            view.transform.parent = prefab.transform;
            view.AddComponent<Sprite2D>().ScaleFromFrame = false;
            return prefab;
        }

        private static void Run(float seconds)
        {
            for (float t = 0f; t < seconds; t += 0.02f)
                TestPlatform.NextFrame(0.02f);
        }

        [Test]
        public void ABlocksClipsPlayOnItsAnimationAndMoveOnlyItsView()
        {
            using (SceneHelperFixture s = new SceneHelperFixture())
            using (BoardFixture f = new BoardFixture(1))
            {
                BoardServices.View = new SpriteBoardView();
                SpriteType sheet = Sheet(s, s.Textured(128, 32), "idle", "active", "dimmed");
                Game.Board board = f.Plain(3, 3, false);
                board.spriteScale = new Vector3(1.2f, 1.2f, 1.2f);
                board.hintClip = Bounce(s, "hint");
                board.landingClips = new List<AnimationClip> { Bounce(s, "land1"), Bounce(s, "land2"), Bounce(s, "land3") };
                BlockType type = f.Type("Red", f.Element("Fire"));
                type.prefab = ClipPrefab(s);
                type.spriteType = sheet;
                Block block = Block.Create(f.Group("Red", type), null, 1, 1, board);
                Animation animation = block.GetComponent<Animation>();
                Assert.IsTrue(block.GetView() != null && block.GetView().gameObject != block.gameObject &&
                                  block.GetView().transform.localScale == board.spriteScale,
                              "the view is the prefab's child, at the board's sprite scale");
                Vector3 rest = block.transform.localPosition;

                block.SetSelected(true);
                Assert.IsTrue(animation.IsPlaying("hint"), "a change of selection plays the hint clip");
                TestPlatform.NextFrame(0.1f);
                Assert.IsTrue(block.GetView().transform.localScale.x > board.spriteScale.x + 0.01f,
                              "the clip scales the view: " + block.GetView().transform.localScale);
                Assert.IsTrue(block.transform.localPosition == rest, "the block stays in its cell");
                block.StopClip();

                block.PlayClipDelayed(board.hintClip, 0.3f);
                Run(0.2f);
                Assert.IsTrue(!animation.IsPlaying("hint"), "a delayed clip waits");
                Run(0.2f);
                Assert.IsTrue(animation.IsPlaying("hint"), "and plays after its delay");
                block.StopClip();
                block.PlayClipDelayed(board.hintClip, 0.2f);
                block.StopClip();
                Run(0.4f);
                Assert.IsTrue(!animation.IsPlaying("hint"), "stopping the clips stops a delayed one too");

                block.GetView().transform.localPosition = new Vector3(0f, 0.3f, 0f);
                block.Land(7);
                Assert.IsTrue(block.GetView().transform.localPosition == Vector3.zero, "a landing puts the view back first");
                Run(Block.MaxLandingDelay + 0.02f);
                Assert.IsTrue(animation.IsPlaying("land3") && !animation.IsPlaying("land1"),
                              "a fall of 7 cells plays the last of three landing clips");
                block.StopClip();
                block.Land(0);
                Run(0.1f);
                Assert.IsTrue(!animation.IsPlaying("land1") && !animation.IsPlaying("land3"), "no fall, no landing clip");

                board.appearClip = Bounce(s, "appear");
                BlockType stone = f.Type("Stone", f.Element("Earth"));
                stone.prefab = ClipPrefab(s);
                stone.spriteType = sheet;
                type.replacementGroup = f.Group("Rubble", stone);
                board.RemoveBlock(block, false);
                Object.Destroy(block.gameObject);
                Block replacement = board.GetTile(1, 1);
                Assert.IsTrue(replacement != null && replacement.type == stone &&
                                  replacement.GetComponent<Animation>().IsPlaying("appear"),
                              "a replacement block plays the appear clip");
            }
        }

        // A sheet material whose shader has the board's clip, as the default game's sheet shader.
        private static Material Clipped(SceneHelperFixture s)
        {
            string text = RenderingAssets.QuadShader("Test/Clipped Sheet")
                              .Replace("_Tint (\"t\", Color)", Game.Board.ClipProperty + " (\"t\", Vector)");
            Material material = new Material(text);
            s.made.Add(material);
            return material;
        }

        [Test]
        public void TheBlocksMaterialsClipTheHiddenRowsAboveTheBoardsTopEdge()
        {
            using (SceneHelperFixture s = new SceneHelperFixture())
            using (BoardFixture f = new BoardFixture(1))
            {
                BoardServices.View = new SpriteBoardView();
                Material first = Clipped(s);
                Material second = Clipped(s);
                Game.Board board = f.Plain(3, 3, false);
                board.transform.position = new Vector3(0f, -1f, 2f);
                board.transform.localScale = new Vector3(1f, 1f, 0.01f);
                BlockType red = f.Type("Red", f.Element("Fire"));
                red.prefab = ClipPrefab(s);
                red.spriteType = Sheet(s, first, "idle");
                BlockType blue = f.Type("Blue", f.Element("Water"));
                blue.prefab = ClipPrefab(s);
                blue.spriteType = Sheet(s, second, "idle");
                Block.Create(f.Group("Red", red), null, 1, 1, board);
                Assert.IsTrue(first.GetColor(Game.Board.ClipProperty) == new Color(0f, 0f, 0f, 0f), "no clip before the frame's late update");

                TestPlatform.FrameStep(0.02f);
                float top = -1f + 3 * board.cellHeight + board.clipMargin;
                float depth = 2f + Game.Board.ClipDepth * 0.01f;
                Color clip = first.GetColor(Game.Board.ClipProperty);
                Assert.IsTrue(SceneHelperFixture.Near(clip.r, top) && SceneHelperFixture.Near(clip.g, depth) && clip.b == 1f,
                              "the clip line above the top edge, the clip depth and the side of the rows: " + clip);
                Assert.IsTrue(Game.Board.ClipDepth < Game.Board.DepthBlock + 9 * Game.Board.DepthRowStep &&
                                  Game.Board.ClipDepth > Game.Board.DepthRaised,
                              "ten rows of blocks stand behind the clip depth, raised blocks in front");

                Block.Create(f.Group("Blue", blue), null, 0, 4, board);
                board.transform.position = new Vector3(0f, 1f, 2f);
                TestPlatform.FrameStep(0.02f);
                Assert.IsTrue(SceneHelperFixture.Near(second.GetColor(Game.Board.ClipProperty).r, top + 2f),
                              "a block in the hidden rows brings in its material");
                Assert.IsTrue(SceneHelperFixture.Near(first.GetColor(Game.Board.ClipProperty).r, top + 2f),
                              "the board moved: the line moves with it");

                Object.DestroyImmediate(board.gameObject);
                Assert.IsTrue(first.GetColor(Game.Board.ClipProperty) == new Color(0f, 0f, 0f, 0f) &&
                                  second.GetColor(Game.Board.ClipProperty) == new Color(0f, 0f, 0f, 0f),
                              "the board gone, the shared materials clip nothing");
            }
        }

        [Test]
        public void TheFramesOfTheChainRunAsAWave()
        {
            using (SceneHelperFixture s = new SceneHelperFixture())
            using (BoardFixture f = new BoardFixture(1))
            {
                BoardServices.View = new SpriteBoardView();
                Material material = s.Textured(128, 32);
                SpriteType sheet = s.Asset<SpriteType>("wave sheet");
                SpriteType.AnimationSequence active = new SpriteType.AnimationSequence();
                active.name = "active";
                active.frames = AtlasQuadTests.Frame(material, 0, 0, 32, 32);
                active.frameCount = 4;
                active.columns = 4;
                active.loop = true;
                active.duration = 0.4f;
                SpriteType.AnimationSequence idle = new SpriteType.AnimationSequence();
                idle.name = "idle";
                idle.frames = AtlasQuadTests.Frame(material, 0, 0, 32, 32);
                sheet.sequences = new[] { idle, active };
                Game.Board board = f.Plain(3, 3, false);
                board.waveFrameOffset = 1;
                BlockType type = f.Type("Red", f.Element("Fire"));
                type.prefab = ClipPrefab(s);
                type.spriteType = sheet;
                BlockGroup group = f.Group("Red", type);
                Block a = Block.Create(group, null, 0, 0, board), b = Block.Create(group, null, 1, 0, board);
                board.inputState = new BoardInputController();
                board.inputState.chain = new List<Block> { a };
                a.SetSelected(true);
                a.GetView().AdvanceFrame(2);
                board.inputState.chain.Add(b);
                b.SetSelected(true);
                Assert.IsTrue(b.GetView().CurrentSequence == active, "the block joining the chain plays the active frames");
                Assert.AreEqual(3, b.GetView().FrameIndex, "one frame on from the block before it");
                a.GetView().AdvanceFrame(3);
                b.UpdateVisual();
                Assert.AreEqual(0, b.GetView().FrameIndex, "the frames wrap around the sequence");
            }
        }

        internal sealed class Pools : IObjectPools
        {
            public readonly GameObject prefab;
            public readonly string key;
            public readonly List<GameObject> returned = new List<GameObject>();
            public readonly List<string> returnedTo = new List<string>();
            public int taken;

            public Pools(GameObject prefab) : this(prefab, Game.Board.MarkerPoolKey) {}

            // Only the pool named key holds markers.
            public Pools(GameObject prefab, string key)
            {
                this.prefab = prefab;
                this.key = key;
            }

            public VantuEngine.Object Prefab(string name) { return name == key ? prefab : null; }
            public GameObject Take(string name)
            {
                taken++;
                return name == key ? (GameObject)VantuEngine.Object.Instantiate(prefab) : null;
            }
            public void Return(string name, GameObject instance)
            {
                returned.Add(instance);
                returnedTo.Add(name);
                instance.SetActive(false);
            }
        }

        private sealed class Decorations : ISpriteGroup
        {
            public readonly List<string> played = new List<string>();
            public void PlayOnAll(string sequence) { played.Add(sequence); }
        }

        [Test]
        public void TheOverlayCellMarkersAndDecorationsFollowTheChain()
        {
            using (SceneHelperFixture s = new SceneHelperFixture())
            using (BoardFixture f = new BoardFixture(1))
            {
                GameObject markerPrefab = s.Object("marker prefab");
                markerPrefab.transform.localPosition = new Vector3(0f, 0f, -3f);
                // The scene names a pool of its own for the markers.
                Pools pools = new Pools(markerPrefab, "Scene Markers");
                Decorations decorations = new Decorations();
                BoardServices.Pools = pools;
                BoardServices.SpriteGroup = decorations;
                GameObject overlayPrefab = s.Object("overlay prefab");
                UIScaleTween tween = overlayPrefab.AddComponent<UIScaleTween>();
                tween.useRealTime = false;
                tween.duration = 0.1f;
                overlayPrefab.SetActive(false);

                GameObject boardObject = s.Object("Overlay Board");
                Game.Board board = boardObject.AddComponent<Game.Board>();
                board.overlayPrefab = overlayPrefab;
                board.markerPoolKey = "Scene Markers";
                board.cellWidth = board.cellHeight = 2f;
                BlockGroup group = f.Group("Plain", f.Type("Red", f.Element("Fire")));
                Assert.IsTrue(board.SetUp(f.Level(4, 3, group, BoardFixture.Entry(group, 1f, -1))), "set up");
                UITweenBase overlay = board.overlay;
                Assert.IsTrue(overlay != null && !overlay.gameObject.activeSelf, "the overlay is made, hidden");
                Assert.IsTrue(overlay.transform.localPosition == new Vector3(5f, 1f, Game.Board.DepthOverlay) &&
                                  overlay.transform.localScale == new Vector3(16f, 14f, 1f),
                              "over the board, two cells beyond it all round: " + overlay.transform.localPosition + " " +
                                  overlay.transform.localScale);
                board.SetOverlayShown(true);
                Assert.IsTrue(board.overlayShown && overlay.gameObject.activeSelf && overlay.Direction == 1, "shown: played forward");
                for (int i = 0; i < 10; i++)
                    TestPlatform.FrameStep(0.02f);
                board.SetOverlayShown(false);
                Assert.IsTrue(overlay.gameObject.activeSelf && overlay.Direction == -1, "hidden: played back");
                for (int i = 0; i < 10; i++)
                    TestPlatform.FrameStep(0.02f);
                Assert.IsTrue(!overlay.gameObject.activeSelf, "once back at its start it goes");

                Assert.AreEqual(-3f, board.markerDepth, "the marker depth is the pool prefab's");
                board.SetCellMarker(1, 2, true);
                GameObject marker = board.markers.Get(1, 2);
                Assert.IsTrue(marker != null && marker.activeSelf && marker.transform.parent == board.transform &&
                                  marker.transform.localPosition == board.CellToWorld(1, 2, true, -3f) &&
                                  marker.transform.localScale == board.spriteScale,
                              "a marker from the pool on the cell");
                board.SetCellMarker(1, 2, true);
                board.SetCellMarker(9, 9, true);
                Assert.AreEqual(1, pools.taken, "one marker a cell; none outside the board");
                board.SetCellMarker(1, 2, false);
                Assert.IsTrue(board.markers.Get(1, 2) == null && pools.returned.Contains(marker), "returned to its pool");
                board.SetCellMarker(0, 0, true);
                board.SetCellMarker(3, 1, true);
                board.ReturnAllMarkers();
                Assert.IsTrue(pools.returned.Count == 3 && board.markers.Get(0, 0) == null && board.markers.Get(3, 1) == null,
                              "all markers go back");
                Assert.IsTrue(pools.returnedTo.TrueForAll(k => k == "Scene Markers"), "to the scene's marker pool");
                foreach (GameObject made in pools.returned)
                    s.made.Add(made);

                board.HighlightFor(group.members[0]);
                board.ClearHighlights();
                board.ClearHighlights();
                Assert.AreEqual("dimmed idle idle", string.Join(" ", decorations.played.ToArray()),
                                "the decorations dim with a chain and come back with every clearing");
                VantuEngine.Object.DestroyImmediate(boardObject);
            }
        }

        [Test]
        public void TheBoardsSoundsGoToTheAudioManagerWhileItExists()
        {
            Assert.IsTrue(TestPlatform.StartAudio(false), "the audio kit starts");
            try
            {
                using (SceneHelperFixture s = new SceneHelperFixture())
                {
                    SoundEffect chime = s.Asset<SoundEffect>("chime");
                    chime.kind = SoundKind.Music;
                    chime.clip = AudioClip.Create("chime", 4800, 1, 48000, false, false);
                    s.made.Add(chime.clip);
                    ManagedGameAudio audio = new ManagedGameAudio();
                    audio.Play(chime);
                    Assert.IsTrue(!AudioManager.Exists(), "no manager: nothing made");
                    AudioManager.CreateInstance();
                    try
                    {
                        audio.Play(chime);
                        audio.Play(null);
                        Assert.IsTrue(AudioManager.instance.musicSource.clip == chime.clip &&
                                      AudioManager.instance.musicSource.isPlaying, "played by the manager");

                        // A sound over a source logs the pitch that source plays: what it holds.
                        AudioSource voice = s.Object("voice").AddComponent<AudioSource>();
                        foreach (float pitch in new[] { 1.25f, 3.25f, -3.5f, 0f })
                        {
                            voice.pitch = pitch;
                            string held = TestPlatform.SourcePitch(voice).ToString("0.00", System.Globalization.CultureInfo.InvariantCulture);
                            Assert.AreEqual(held, ManagedGameAudio.PitchText(pitch), "pitch " + pitch);
                        }
                    }
                    finally
                    {
                        Object.DestroyImmediate(AudioManager.instance.root);
                        AudioManager.instance = null;
                    }
                }
            }
            finally
            {
                TestPlatform.StopAudio();
            }
        }
    }
}
