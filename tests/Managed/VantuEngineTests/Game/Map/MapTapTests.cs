using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class MapTapTests
    {
        private static MapRig Rig(int reached, Action<AppBootstrap> setUp)
        {
            MapRig r = new MapRig();
            AppBootstrap b = r.m.boot;
            b.gameSceneName = "GameScene";
            b.levelStartScene = "LevelStartScene";
            b.gateScene = "GateScene";
            b.comingSoonScene = "ComingSoonScene";
            r.m.config.priceTable = new List<LevelEntry> { new LevelEntry { level = 0, value = 5 } };
            if (setUp != null)
                setUp(b);
            r.Start(reached, MapDrumTests.NoZones);
            return r;
        }

        // The log of a tap on the level's node, with the scene load it asked for.
        private static List<string> Tap(MapRig r, int level)
        {
            Vector2 at = r.ScreenPointOf(level);
            return StartupFixture.Logged(() => r.map.HandleTap(at));
        }

        [Test]
        public void ATapOpensWhatTheLevelAsksFor()
        {
            using (MapRig r = Rig(2, b => b.levelGates = new[] { new LevelGate { levelNumber = 2 } }))
            {
                r.m.Data.cappedBalance = 20;
                List<string> lines = Tap(r, 1);
                Assert.IsTrue(LevelContext.currentLevelIndex == 1 && LevelContext.currentLevelDef == r.levels[1] && !LevelContext.playingNewLevel,
                              "level 1 chosen, played before");
                Assert.IsTrue(StartupFixture.Count(lines, "LevelStartScene") > 0 && r.m.Data.cappedBalance == 20, "its start popup, nothing spent");
                LevelContext.currentLevelIndex = -1;
                LevelContext.currentLevelDef = null;
                lines = Tap(r, 2);
                Assert.IsTrue(LevelContext.currentLevelIndex == 2 && LevelContext.currentLevelDef == null && StartupFixture.Count(lines, "GateScene") > 0,
                              "a closed gate: its popup");
                r.m.Data.markerIndex = 2;
                lines = Tap(r, 2);
                Assert.IsTrue(LevelContext.playingNewLevel && StartupFixture.Count(lines, "LevelStartScene") > 0, "the opened gate: the start popup");
            }
        }

        [Test]
        public void LevelZeroStartsAtOnceWhenAffordable()
        {
            using (MapRig r = Rig(0, null))
            {
                r.m.Data.cappedBalance = 3;
                List<string> lines = Tap(r, 0);
                Assert.IsTrue(r.m.Data.cappedBalance == 3 && StartupFixture.Count(lines, "GameScene") == 0, "too little: nothing spent, nothing loaded");
                Assert.AreEqual(1, ShopScenes.opened.Count, "the refill shop opened instead");
                r.m.Data.cappedBalance = 8;
                lines = Tap(r, 0);
                Assert.IsTrue(r.m.Data.cappedBalance == 3 && StartupFixture.Count(lines, "GameScene") > 0 && LevelContext.playingNewLevel,
                              "the cost spent, the level loaded");
            }
        }

        [Test]
        public void TapsBeyondTheReachedOrReleasedLevelsStartNothing()
        {
            using (MapRig r = Rig(1, b => b.releasedLevelCount = 1))
            {
                Tap(r, 2);
                Assert.AreEqual(-1, LevelContext.currentLevelIndex, "an unreached level: nothing");
                List<string> lines = Tap(r, 1);
                Assert.IsTrue(LevelContext.currentLevelIndex == -1 && StartupFixture.Count(lines, "ComingSoonScene") > 0, "beyond the released: coming soon");
            }
        }

        [Test]
        public void AReleaseDuringADragStartsNoTap()
        {
            using (MapRig r = Rig(1, null))
            {
                Vector2 at = r.ScreenPointOf(1);
                r.map.HandleTouchDown(at);
                r.map.HandleDragStart(new DragInfo(at, Vector2.zero, 1));
                r.map.HandleTouchUp(at);
                r.map.HandleDragEnd(new DragInfo(at, Vector2.zero, 1));
                StartupFixture.Step(3);
                Assert.IsTrue(LevelContext.currentLevelIndex == -1 && !r.map.pressArmed, "no tap, disarmed");
                r.map.HandleTouchUp(at);
                StartupFixture.Step(3);
                Assert.AreEqual(-1, LevelContext.currentLevelIndex, "a release without a touch-down: no tap");
                r.map.HandleTouchDown(at);
                r.map.HandleTouchUp(at);
                Assert.IsTrue(r.map.tapInProgress && InputBlocker.IsLocked(), "the tap routine holds input");
                StartupFixture.Step(3);
                Assert.IsTrue(LevelContext.currentLevelIndex == 1 && !InputBlocker.IsLocked(), "tapped after two frame ends, input free");
            }
        }

        // The touch events of a frame whose touches the platform holds, as the touch relay
        // passes them on: each finger's begin or end.
        private static void Fingers(MapRig r, TouchPhase phase, params Vector2[] at)
        {
            for (int i = 0; i < at.Length; i++)
                TestPlatform.SetTouch(i, at[i].x, at[i].y, (int)phase, 1);
            StartupFixture.Step(1);
            foreach (Vector2 p in at)
                if (phase == TouchPhase.Began)
                    r.map.HandleTouchDown(p);
                else
                    r.map.HandleTouchUp(p);
        }

        [Test]
        public void APinchStartsNoTap()
        {
            using (MapRig r = Rig(1, null))
            {
                Vector2 at = r.ScreenPointOf(0), apart = at + new Vector2(0f, 48f);
                // Two fingers down together and lifted apart; then one held while a second
                // comes and goes, the first lifted alone.
                Fingers(r, TouchPhase.Began, at, at);
                Fingers(r, TouchPhase.Ended, at, apart);
                StartupFixture.Step(3);
                Assert.IsTrue(LevelContext.currentLevelIndex == -1 && !r.map.tapInProgress, "two fingers at once: no tap");
                Fingers(r, TouchPhase.Began, at);
                foreach (TouchPhase second in new[] { TouchPhase.Began, TouchPhase.Ended })
                {
                    TestPlatform.SetTouch(0, at.x, at.y, (int)TouchPhase.Stationary, 1);
                    TestPlatform.SetTouch(1, apart.x, apart.y, (int)second, 1);
                    StartupFixture.Step(1);
                    if (second == TouchPhase.Began)
                        r.map.HandleTouchDown(apart);
                    else
                        r.map.HandleTouchUp(apart);
                }
                Fingers(r, TouchPhase.Ended, at);
                StartupFixture.Step(3);
                Assert.IsTrue(LevelContext.currentLevelIndex == -1 && !r.map.tapInProgress, "a second finger since the press: no tap");
                // A lone finger after them taps again.
                Fingers(r, TouchPhase.Began, at);
                Fingers(r, TouchPhase.Ended, at);
                StartupFixture.Step(3);
                Assert.AreEqual(0, LevelContext.currentLevelIndex, "one finger: the tap plays level 0");
            }
        }

        [Test]
        public void ATouchOnAnInterfaceControlIsNoMapTap()
        {
            using (MapRig r = Rig(1, null))
            {
                // An interface camera of its own far off the map, with a control over the whole
                // screen, as the overlay's buttons lie over the map.
                const int Layer = 5;
                GameObject eye = r.m.startup.Object("Overlay Eye");
                eye.transform.position = new Vector3(5000f, 0f, -5f);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 1000f;
                camera.depth = 20f;
                camera.cullingMask = 1 << Layer;
                UICamera ui = eye.AddComponent<UICamera>();
                ui.eventType = UICamera.EventType.UI3D;
                ui.eventReceiverMask = 1 << Layer;
                GameObject control = r.m.startup.Object("Control");
                control.layer = Layer;
                control.transform.position = new Vector3(5000f, 0f, 0f);
                control.AddComponent<BoxCollider>().size = new Vector3(5000f, 5000f, 1f);
                Vector2 at = r.ScreenPointOf(1);
                r.map.HandleTouchDown(at);
                r.map.HandleTouchUp(at);
                Assert.IsTrue(!r.map.tapInProgress && !InputBlocker.IsLocked(), "no tap routine, input free for the control");
                control.SetActive(false);
                r.map.HandleTouchDown(at);
                r.map.HandleTouchUp(at);
                StartupFixture.Step(3);
                Assert.AreEqual(1, LevelContext.currentLevelIndex, "without the control the node is tapped");
                UICamera.rayHitObject = null;
                UICamera.currentCamera = null;
            }
        }

        [Test]
        public void ATapOnSomethingElseThanANodeIsIgnored()
        {
            using (MapRig r = Rig(1, null))
            {
                Vector2 at = r.ScreenPointOf(1);
                r.map.nodeOfTransform.Remove(r.map.NodeForLevel(1));
                List<string> lines = StartupFixture.Logged(() => r.map.HandleTap(at));
                Assert.IsTrue(LevelContext.currentLevelIndex == -1 && StartupFixture.Count(lines, "Error: A tap hit") == 1, "ignored, logged");
            }
        }

        [Test]
        public void PromptsFollowTheAdvance()
        {
            // The level shown last, the player's level, the lists; animated, prompt pending.
            var cases = new[] {
                new { last = -1, level = 2, connect = new[] { 2 }, animated = false, pending = false },
                new { last = 0, level = 2, connect = new[] { 2 }, animated = true, pending = false },
                new { last = 1, level = 2, connect = new[] { 2 }, animated = true, pending = true },
                new { last = 1, level = 2, connect = new[] { 3 }, animated = true, pending = false },
            };
            int saved = SceneViewController.LastShownLevel;
            try
            {
                foreach (var c in cases)
                    Prompts(c.last, c.level, c.connect, c.animated, c.pending);
            }
            finally
            {
                SceneViewController.LastShownLevel = saved;
            }
        }

        private static void Prompts(int last, int level, int[] connect, bool animated, bool pending)
        {
            var c = new { last, level, connect, animated, pending };
            {
                SceneViewController.LastShownLevel = c.last;
                using (MapRig r = Rig(c.level, b =>
                {
                    b.connectPromptLevels = c.connect;
                    b.secondPromptLevels = new[] { 2 };
                }))
                {
                    string what = "shown " + c.last + ", now " + c.level + ", listed " + c.connect[0];
                    Assert.AreEqual(c.animated, r.map.autoScrolling, what + ": animated");
                    Assert.AreEqual(c.pending, r.map.promptPending, what + ": the connect prompt");
                    Assert.AreEqual(c.level, SceneViewController.LastShownLevel, what + ": shown");
                    if (c.pending)
                    {
                        Vector2 at = r.ScreenPointOf(1);
                        r.map.HandleTap(at);
                        Assert.AreEqual(-1, LevelContext.currentLevelIndex, what + ": taps wait for the prompt");
                    }
                }
            }
        }
    }
}
