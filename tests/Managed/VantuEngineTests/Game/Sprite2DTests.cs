using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    public class Sprite2DTests
    {
        private static SpriteType.AnimationSequence Sequence(string name, SpriteFrame grid, int frameCount, float duration,
                                                             bool loop, int columns, params float[] delays)
        {
            SpriteType.AnimationSequence s = new SpriteType.AnimationSequence();
            s.name = name;
            s.frames = grid;
            s.frameCount = frameCount;
            s.duration = duration;
            s.loop = loop;
            s.columns = columns;
            s.frameDelays = delays.Length > 0 ? delays : null;
            return s;
        }

        private static SpriteType Type(SceneHelperFixture f, params SpriteType.AnimationSequence[] sequences)
        {
            SpriteType type = f.Asset<SpriteType>("type");
            type.sequences = sequences;
            return type;
        }

        // A sprite whose Start has run, on a 512 x 256 sheet of 64 x 64 frames from the top left.
        private static Sprite2D NewSprite(SceneHelperFixture f, out SpriteFrame grid)
        {
            grid = AtlasQuadTests.Frame(f.Textured(512, 256), 0, 192, 64, 64);
            Sprite2D sprite = f.Object("sprite").AddComponent<Sprite2D>();
            SceneHelperFixture.Step();
            return sprite;
        }

        private struct TimingCase
        {
            public SpriteType.AnimationSequence sequence;
            public float speed, step;
            public string expected;

            public TimingCase(SpriteType.AnimationSequence sequence, float speed, float step, string expected)
            {
                this.sequence = sequence;
                this.speed = speed;
                this.step = step;
                this.expected = expected;
            }
        }

        [Test]
        public void APreviewDrawsThePictureOfItsLevel()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                SpriteFrame grid = AtlasQuadTests.Frame(f.Textured(256, 256), 0, 0, 256, 256);
                grid.material.renderQueue = 3900;
                GameObject prefab = f.Object("Preview");
                TeamCharacter character = prefab.AddComponent<TeamCharacter>();
                GameObject body = f.Object("Sprite");
                body.transform.parent = prefab.transform;
                Sprite2D sprite = body.AddComponent<Sprite2D>();
                sprite.spriteType = Type(f, Sequence("idle", grid, 1, 1f, true, 0));
                sprite.StartSequence = "idle";
                Texture2D first = new Texture2D(256, 256), upgraded = new Texture2D(256, 256);
                TeamCharacterDefinition definition = f.Asset<TeamCharacterDefinition>("Character");
                definition.prefab = character;
                definition.levelTable = new[] { new TeamLevelEntry { threshold = 1, picture = first },
                                                new TeamLevelEntry { threshold = 5, picture = upgraded } };
                GameObject parent = f.Object("Parent");
                var cases = new[] { new { level = 1, picture = (Texture)first }, new { level = 7, picture = (Texture)upgraded } };
                foreach (var c in cases)
                {
                    GameObject view = definition.CreatePreview(c.level, parent.transform, null).gameObject;
                    f.made.Add(view);
                    SceneHelperFixture.Step();
                    Renderer drawn = view.GetComponentInChildren<Renderer>();
                    Assert.IsTrue(drawn != null && drawn.sharedMaterial != null && drawn.sharedMaterial.mainTexture == c.picture &&
                                  drawn.sharedMaterial.renderQueue == 3900,
                                  "level " + c.level + ": the level's picture, in the frames' queue");
                }
                Assert.IsTrue(grid.material.mainTexture != first && grid.material.mainTexture != upgraded, "the frames' own material unchanged");
                Object.DestroyImmediate(first);
                Object.DestroyImmediate(upgraded);
            }
        }

        [Test]
        public void FramesAdvanceByTheirTimes()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                SpriteFrame grid;
                Sprite2D sprite = NewSprite(f, out grid);
                TimingCase[] cases =
                {
                    new TimingCase(Sequence("loop", grid, 4, 1f, true, 0), 1f, 0.125f, "0 0 1 1 2 2 3 3 0 0"),
                    new TimingCase(Sequence("delayed", grid, 2, 1f, true, 0, 0.5f), 1f, 0.25f, "0 0 0 0 1 1 0 0 0 0 1"),
                    new TimingCase(Sequence("twice as fast", grid, 4, 1f, true, 0), 2f, 0.0625f, "0 0 1 1 2 2 3 3 0 0"),
                    new TimingCase(Sequence("frozen", grid, 4, 1f, true, 0), 0f, 0.25f, "0 0 0 0"),
                    new TimingCase(Sequence("once", grid, 3, 0.75f, false, 0), 1f, 0.125f, "0 0 1 1 2 2 2 2"),
                    new TimingCase(Sequence("no duration", grid, 3, 0f, true, 0), 1f, 0.25f, "1 2 0 1"),
                    new TimingCase(Sequence("catch-up", grid, 4, 0.5f, true, 0), 1f, 0.3125f, "2 0 3"),
                    new TimingCase(Sequence("no time", grid, 4, 1f, true, 0, -1f, -1f, -1f, -1f), 1f, 0.125f, "1 2 3 0"),
                    new TimingCase(Sequence("more than a cycle", grid, 2, 0.125f, true, 0), 1f, 0.1875f, "0 1 0 1"),
                    new TimingCase(Sequence("tiny", grid, 4, 1e-9f, true, 0), 1f, 0.125f, "1 2"),
                };
                foreach (TimingCase c in cases)
                {
                    sprite.Speed = c.speed;
                    sprite.PlayTypeSequence(Type(f, c.sequence), c.sequence.name);
                    Assert.AreEqual(0, sprite.FrameIndex, c.sequence.name + " starts on frame 0");
                    List<string> frames = new List<string>();
                    for (int i = 0; i < c.expected.Split(' ').Length; i++)
                    {
                        TestPlatform.FrameStep(c.step);
                        frames.Add(sprite.FrameIndex.ToString());
                    }
                    Assert.AreEqual(c.expected, string.Join(" ", frames.ToArray()), c.sequence.name);
                }
            }
        }

        [Test]
        public void ARandomStartLandsBeforeTheLastFrameAndIsUsedOnce()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                SpriteFrame grid;
                Sprite2D sprite = NewSprite(f, out grid);
                SpriteType type = Type(f, Sequence("walk", grid, 5, 1f, true, 0));
                bool[] seen = new bool[5];
                sprite.PlayTypeSequence(type, "walk");
                for (int i = 0; i < 60; i++)
                {
                    sprite.RandomStart = true;
                    sprite.PlayWithCallback("walk", null, true);
                    Assert.IsTrue(!sprite.RandomStart, "the flag is cleared");
                    seen[sprite.FrameIndex] = true;
                }
                Assert.IsTrue(seen[0] && seen[1] && seen[2] && seen[3] && !seen[4], "frames 0 to 3, never the last");
            }
        }

        [Test]
        public void TheEndHandlerIsCalledOnceBeforeTheLastFrameIsDrawn()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                SpriteFrame grid;
                Sprite2D sprite = NewSprite(f, out grid);
                sprite.PlayTypeSequence(Type(f, Sequence("once", grid, 3, 0.75f, false, 0)), "once");
                List<string> calls = new List<string>();
                SequenceEndHandler handler = (seq, s) =>
                    calls.Add(seq.name + " at " + s.FrameIndex + " showing " + AtlasQuadTests.UvRect(s.mesh).x * 512 +
                              (s.onSequenceEnd == null ? ", cleared" : ", still set"));
                sprite.PlayWithCallback("once", handler, false);
                Assert.IsTrue(sprite.onSequenceEnd == handler, "the handler stays set when the sequence already plays");
                SceneHelperFixture.Step(12, 0.125f);
                Assert.AreEqual("once at 1 showing 64, cleared", string.Join("|", calls.ToArray()), "one call");
                Assert.IsTrue(sprite.FrameIndex == 2 && SceneHelperFixture.Near(AtlasQuadTests.UvRect(sprite.mesh).x, 128f / 512),
                              "then frame 2 is drawn, and stays");
            }
        }

        [Test]
        public void SequencesEndByDestroyingRestingOrStartingAnother()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                SpriteFrame grid;
                Sprite2D sprite = NewSprite(f, out grid);
                SpriteType type = Type(f, Sequence("once", grid, 3, 0.75f, false, 0), Sequence("next", grid, 4, 2f, true, 4),
                                       Sequence("single", grid, 1, 1f, false, 0));

                sprite.PlayTypeSequence(type, "single");
                Assert.IsTrue(sprite.stopped && sprite.FrameIndex == 0, "a single frame is drawn once and stops");

                // A handler that starts another sequence: the new one shows its own first frame.
                sprite.PlayWithCallback("once", (seq, s) => s.Play("next"), false);
                sprite.AdvanceFrame(2);
                Assert.IsTrue(sprite.CurrentSequence.name == "next" && sprite.FrameIndex == 0 && sprite.timer == 0.5f,
                              "frame 0 of the new sequence with its own time: " + sprite.FrameIndex + " " + sprite.timer);
                Assert.IsTrue(SceneHelperFixture.Near(AtlasQuadTests.UvRect(sprite.mesh).x, 0f), "frame 0 drawn");

                // A handler that restarts its own sequence: it plays again from frame 0 and ends
                // again, calling the handler once more.
                int ends = 0;
                SequenceEndHandler again = null;
                again = (seq, s) => { if (++ends < 2) s.PlayWithCallback("once", again, true); };
                sprite.PlayWithCallback("once", again, true);
                sprite.AdvanceFrame(2);
                Assert.IsTrue(ends == 1 && sprite.FrameIndex == 0 && !sprite.stopped && sprite.CurrentSequence.name == "once",
                              "restarted at frame 0: " + ends + " " + sprite.FrameIndex + " " + sprite.stopped);
                SceneHelperFixture.Step(10, 0.125f);
                Assert.IsTrue(ends == 2 && sprite.FrameIndex == 2 && sprite.stopped, "ended again: " + ends + " " + sprite.FrameIndex);
                sprite.Play("next");

                // Replaying the playing sequence keeps it; a restart starts it from frame 0.
                sprite.AdvanceFrame(3);
                sprite.Play("next");
                Assert.AreEqual(3, sprite.FrameIndex, "the same sequence plays on");
                sprite.PlayWithCallback("next", null, true);
                Assert.AreEqual(0, sprite.FrameIndex, "restarted");

                // Without handler or removal a finished sequence rests on its last frame.
                sprite.Play("once");
                SceneHelperFixture.Step(20, 0.125f);
                Assert.IsTrue(sprite.FrameIndex == 2 && SceneHelperFixture.Near(AtlasQuadTests.UvRect(sprite.mesh).x, 128f / 512),
                              "rests on frame 2");

                // Destroy at end: the last frame is never drawn; the object goes with the frame.
                sprite.DestroyOnEnd = true;
                sprite.PlayWithCallback("once", null, true);
                sprite.AdvanceFrame(1);
                sprite.AdvanceFrame(2);
                Assert.IsTrue(SceneHelperFixture.Near(AtlasQuadTests.UvRect(sprite.mesh).x, 64f / 512) && sprite.FrameIndex == 1,
                              "frame 1 still shown");
                GameObject go = sprite.gameObject;
                SceneHelperFixture.Step();
                Assert.IsTrue(go == null, "destroyed");
            }
        }

        [Test]
        public void FrameCornersFollowTheGridAndWrapRows()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                Material sheet = f.Textured(512, 512);
                Sprite2D sprite = f.Object("sprite").AddComponent<Sprite2D>();
                SceneHelperFixture.Step();
                SpriteFrame wrapped = AtlasQuadTests.Frame(sheet, 250, 400, 100, 100);
                SpriteFrame grid = AtlasQuadTests.Frame(sheet, 0, 448, 64, 64);
                SpriteFrame inset = AtlasQuadTests.Frame(sheet, 0, 448, 64, 64);
                inset.inset = new Vector2(2, 3);
                SpriteType type = Type(f, Sequence("wrap", wrapped, 10, 0f, true, 0), Sequence("grid", grid, 10, 0f, true, 3),
                                       Sequence("inset", inset, 4, 0f, true, 2));
                // sequence, frame, x, y, width, height
                object[][] cases =
                {
                    new object[] { "wrap", 0, 250, 400, 100, 100 }, new object[] { "wrap", 1, 350, 400, 100, 100 },
                    new object[] { "wrap", 2, 0, 300, 100, 100 }, new object[] { "wrap", 6, 400, 300, 100, 100 },
                    new object[] { "wrap", 7, 0, 200, 100, 100 }, new object[] { "grid", 4, 64, 384, 64, 64 },
                    new object[] { "grid", 2, 128, 448, 64, 64 }, new object[] { "grid", 9, 0, 256, 64, 64 },
                    new object[] { "inset", 3, 66, 387, 60, 58 },
                };
                foreach (object[] c in cases)
                {
                    sprite.PlayTypeSequence(type, (string)c[0]);
                    sprite.AdvanceFrame((int)c[1]);
                    Rect expected = AtlasQuad.PixelsToUv((int)c[2], (int)c[3], (int)c[4], (int)c[5], 512, 512);
                    Rect shown = AtlasQuadTests.UvRect(sprite.mesh);
                    Assert.IsTrue(SceneHelperFixture.Near(shown, expected),
                                  c[0] + " frame " + c[1] + ": " + shown.x * 512 + "," + shown.y * 512);
                }
                // The scale follows the frame size only when it changes: the inset grid is 64 x 64 too.
                Assert.IsTrue(sprite.transform.localScale == new Vector3(64, 64, 1), "scaled to the last size: " + sprite.transform.localScale);
                sprite.Scale = 2f;
                Assert.IsTrue(sprite.transform.localScale == new Vector3(120, 116, 1), "the scale redraws: " + sprite.transform.localScale);
            }
        }

        [Test]
        public void BadTypesAndGridsAreReported()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                SpriteFrame grid;
                Sprite2D sprite = NewSprite(f, out grid);
                string message = Raised(() => sprite.PlayTypeSequence(Type(f), ""));
                Assert.IsTrue(message.Contains("type") && message.Contains("sprite"), "no sequences: " + message);
                SpriteType type = Type(f, Sequence("idle", grid, 4, 1f, true, 0), Sequence("thin", AtlasQuadTests.Frame(grid.material, 0, 0, 0.5f, 64), 3, 0f, true, 0),
                                       Sequence("wide", AtlasQuadTests.Frame(grid.material, 0, 0, 600, 64), 3, 0f, true, 0),
                                       Sequence("bare", AtlasQuadTests.Frame(TestPlatform.NewMaterial("bare"), 0, 0, 64, 64), 3, 0f, true, 0));
                f.made.Add(type.sequences[3].frames.material);
                sprite.PlayTypeSequence(type, "idle");
                sprite.AdvanceFrame(1);
                message = Raised(() => sprite.Play("missing"));
                Assert.IsTrue(message.Contains("missing") && message.Contains("sprite"), "an unknown sequence: " + message);
                Assert.IsTrue(sprite.CurrentSequence.name == "idle" && sprite.FrameIndex == 1, "keeps what it played");

                Rect before = AtlasQuadTests.UvRect(sprite.mesh);
                foreach (string bad in new[] { "thin", "wide", "bare" })
                {
                    List<string> lines = SceneHelperFixture.Logged(() =>
                    {
                        sprite.Play(bad);
                        for (int k = 1; k < 3; k++)
                            sprite.AdvanceFrame(k);
                    });
                    Assert.IsTrue(lines.Count == 1 && lines[0].Contains(bad) && lines[0].Contains("sprite"),
                                  bad + ": one line naming the sequence and the object: " + string.Join("|", lines.ToArray()));
                    Assert.IsTrue(SceneHelperFixture.Near(AtlasQuadTests.UvRect(sprite.mesh), before), bad + ": the frame shown stays");
                }
            }
        }

        private static string Raised(Action action)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                return e.Message;
            }
            return "(nothing raised)";
        }
    }
}
