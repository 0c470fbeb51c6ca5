using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class MapDrumTests
    {
        private static bool Near(float a, float b, float tolerance)
        {
            return Mathf.Abs(a - b) <= tolerance;
        }

        // The rubber-band zones cover a whole page of one allowed page: without them a focus
        // rests where it turns to.
        internal static void NoZones(SceneViewController c)
        {
            c.softLimitLow = c.softLimitHigh = 0f;
        }

        [Test]
        public void AtStartTheDrumShowsThePlayersLevelWithItsMarkers()
        {
            using (MapRig r = new MapRig())
            {
                SceneViewController map = r.Start(1, NoZones);
                Assert.IsTrue(SceneViewController.Instance == map && map.slotSegments[0] == 0 && map.slotSegments[1] == 1, "pages 0 and 1 built");
                Assert.AreEqual(5, map.nodes.Count, "the nodes of both pages");
                Assert.IsTrue(Near(map.Angle, 22.5f, 0.05f), "level 1 turned to face the camera: " + map.Angle);
                Transform node1 = map.NodeForLevel(1);
                Assert.IsTrue(map.currentMarker.parent == node1 && map.currentMarker.gameObject.activeSelf, "the current marker on level 1");
                Assert.IsTrue(map.NodeForLevel(0).Find("Passed") != null && map.NodeForLevel(2).Find("Ahead") != null, "passed and ahead");
                Assert.IsTrue(map.NodeForLevel(1).GetComponentsInChildren<TextMesh>(true)[0].gameObject.activeSelf &&
                              !map.NodeForLevel(2).GetComponentsInChildren<TextMesh>(true)[0].gameObject.activeSelf, "numbers up to the level");
                Assert.IsTrue(SceneViewController.LastShownLevel == 1 && LevelContext.currentLevelIndex == -1, "the shown level kept");
                Assert.IsTrue(!map.autoScrolling && !map.promptPending, "a first visit: no animation, no prompt");
            }
        }

        [Test]
        public void EachHalfTurnIsAPageInTwoSlots()
        {
            using (MapRig r = new MapRig())
            {
                SceneViewController map = r.Start(3, null);
                map.unclamped = true;
                map.ScrollTo(179.999f);
                Assert.IsTrue(map.slotSegments[0] == 0 && map.slotSegments[1] == 1, "pages 0 and 1");
                Assert.IsTrue(MapRig.RotationError(r.Slot(0), -179.999f) < 0.01f && MapRig.RotationError(r.Slot(1), 0.001f) < 0.01f,
                              "turned by -179.999 and 0.001");
                map.ScrollTo(10f);
                Transform a = r.Slot(0), b = r.Slot(1);
                map.ScrollTo(190f);
                Assert.IsTrue(r.Slot(0) == b && map.slotSegments[0] == 1 && map.slotSegments[1] == 2 && r.Slot(1) != a, "on a page: t + 1 moves into slot 0");
                StartupFixture.Step(1);
                Assert.IsTrue(a == null, "page 0 destroyed");
                Transform c = r.Slot(1);
                map.ScrollTo(10f);
                Assert.IsTrue(r.Slot(1) == b && map.slotSegments[0] == 0 && map.slotSegments[1] == 1, "back: slot 0 moves into slot 1");
                StartupFixture.Step(1);
                Assert.IsTrue(c == null, "page 2 destroyed");
                Transform d = r.Slot(0);
                map.ScrollTo(370f);
                Assert.IsTrue(r.Slot(0) != d && r.Slot(0) != b && map.slotSegments[0] == 2 && r.Slot(1) == null && map.slotSegments[1] == -1,
                              "a jump of two rebuilds; no page beyond the last");
                Assert.AreEqual(0, map.nodes.Count, "the last page has no nodes");
            }
        }

        [Test]
        public void TheEndsAreRubberBands()
        {
            using (MapRig r = new MapRig())
            {
                // Level 3 is on page 1: the drum may turn up to page 1's end.
                SceneViewController map = r.Start(3, null);
                map.unclamped = true;
                map.ScrollTo(100.001f);
                map.unclamped = false;
                map.dragging = true;
                map.Scroll(-30f, false);
                Assert.IsTrue(Near(map.PagePosition * 180f, 90.001f - 20f * 0.6f, 0.01f), "10 in the zone shown as 6, past 90: " + map.PagePosition * 180f);
                Assert.IsTrue(Near(map.Angle, 70.001f, 0.01f), "while dragging the angle keeps the full drag");
                map.Scroll(-1000f, false);
                Assert.IsTrue(Near(map.PagePosition * 180f, 0.001f, 0.0001f), "never past 0.001");
                map.dragging = false;
                map.unclamped = true;
                map.ScrollTo(300f);
                map.unclamped = false;
                map.Scroll(30f, false);
                Assert.IsTrue(Near(map.Angle, 269.999f + 60f * 0.6f, 0.01f), "the end zone: " + map.Angle);
                map.Scroll(1000f, false);
                Assert.IsTrue(Near(map.Angle, 359.999f, 0.001f), "never past the last allowed page: " + map.Angle);
            }
        }

        [Test]
        public void AnAnimatedFocusEasesInFromItsLead()
        {
            using (MapRig r = new MapRig())
            {
                SceneViewController map = r.Start(2, NoZones);
                float target = map.Angle;
                Assert.IsTrue(Near(target, 45f, 0.05f), "level 2 faces the camera at 45: " + target);
                map.FocusLevel(2, true);
                Assert.IsTrue(map.autoScrolling && Near(map.Angle, target - 25f, 0.01f), "25 short: " + map.Angle);
                StartupFixture.Step(9);
                Assert.IsTrue(Near(map.Angle, target - 25f, 0.01f), "waits 0.2 s");
                StartupFixture.Step(3);
                float remaining = target - map.Angle;
                // One or two steps of (1 - 6 × 0.02) after the delay's last frame.
                Assert.IsTrue(remaining < 25f * 0.88f + 0.01f && remaining > 25f * 0.88f * 0.88f - 0.01f, "then 6 per second: " + remaining);
                int frames = 0;
                while (map.autoScrolling && frames < 200)
                {
                    StartupFixture.Step(1);
                    frames++;
                }
                Assert.IsTrue(!map.autoScrolling && Near(map.Angle, target, 0.01f / 0.88f) && frames > 40, "stops once less than 0.01 remains (no last step): " + (target - map.Angle));

                // A long frame ends the approach on the level instead of swinging past it.
                map.FocusLevel(2, true);
                map.autoScrollTimer = 0f;
                TestPlatform.FrameStep(0.5f);
                Assert.IsTrue(!map.autoScrolling && Near(map.Angle, target, 0.01f), "ended on the level, no swing: " + map.Angle);
            }
        }

        [Test]
        public void TheVelocityDecaysWithoutSwingingPastZero()
        {
            using (MapRig r = new MapRig())
            {
                SceneViewController map = r.Start(3, null);
                map.velocity = 10f;
                TestPlatform.FrameStep(0.02f);
                Assert.IsTrue(Near(map.velocity, 8f, 0.001f), "10 per second: " + map.velocity);
                map.velocity = 10f;
                TestPlatform.FrameStep(0.5f);
                Assert.AreEqual(0f, map.velocity, "a long frame stops it");
            }
        }

        [Test]
        public void FocusingBeyondTheLastLevelEndsOnItsPage()
        {
            using (MapRig r = new MapRig())
            {
                // Every level done: the player's level is one past the last.
                SceneViewController map = r.Start(5, null);
                Assert.IsTrue(map.slotSegments[0] == 1 && map.NodeForLevel(4) != null, "the last level's page: " + map.slotSegments[0]);
                Assert.IsTrue(map.PagePosition >= 1f && map.PagePosition < 2f, "on page 1: " + map.PagePosition);
            }
        }

        [Test]
        public void ALoopingScrollTweenPlaysOnce()
        {
            using (MapRig r = new MapRig())
            {
                SceneViewController map = r.Start(3, null);
                GameObject go = r.m.startup.Object("Tween");
                UIAlphaTween tween = go.AddComponent<UIAlphaTween>();
                tween.enabled = false;
                tween.playStyle = UITweenStyle.Loop;
                tween.duration = 0.2f;
                tween.useRealTime = false;
                float start = map.Angle;
                map.ScrollBy(90f, tween);
                Assert.IsTrue(map.IsAutoScrolling(), "scrolling");
                StartupFixture.Step(20);
                Assert.IsTrue(!map.IsAutoScrolling() && tween.playStyle == UITweenStyle.Once, "ended and forgotten");
                Assert.IsTrue(map.Angle > start + 45f && map.Angle <= start + 90f + 0.01f, "turned by up to the amount: " + (map.Angle - start));
            }
        }

        [Test]
        public void ALayoutSizeOfZeroIsTheDefault()
        {
            using (MapRig r = new MapRig())
            {
                SceneViewController map = r.Start(0, null);
                MapNode node = new MapNode { layoutPosition = new Vector2(300f, 700f) };
                Transform page = map.slots[0];
                Collider box = page.GetComponent<Collider>();
                Vector3 sized = map.CylinderPoint(new MapSegment { layoutSize = new Vector2(1024f, 1024f) }, node, page, box);
                Vector3 zero = map.CylinderPoint(new MapSegment { layoutSize = Vector2.zero }, node, page, box);
                Assert.IsTrue((sized - zero).magnitude < 1e-5f && !float.IsNaN(zero.x), "the same point: " + zero);
            }
        }

        [Test]
        public void WithoutMapDataOrCameraTheMapBuildsNothing()
        {
            using (MapRig r = new MapRig())
            {
                Object.DestroyImmediate(r.camera.gameObject);
                List<string> lines = StartupFixture.Logged(() => r.Start(0, null));
                Assert.AreEqual(1, StartupFixture.Count(lines, "Error: The map has nothing to show: no perspective camera"), "logged");
                Assert.IsTrue(r.map.slots[0] == null && r.map.nodes.Count == 0, "nothing built");
                r.map.HandleTap(new Vector2(10f, 10f));
                r.map.FocusLevel(1, true);
                StartupFixture.Step(2);
            }
            using (MapRig r = new MapRig())
            {
                List<string> lines = StartupFixture.Logged(() =>
                {
                    r.map = r.m.startup.Woken<SceneViewController>("Map", null);
                    StartupFixture.Step(1);
                    r.map.HandleTap(new Vector2(10f, 10f));
                    r.map.ScrollBy(90f, null);
                    StartupFixture.Step(2);
                });
                Assert.IsTrue(StartupFixture.Count(lines, "Error: The map has nothing to show: no map data") == 1 && StartupFixture.Count(lines, "Exception") == 0,
                              "logged, nothing thrown: " + string.Join(" | ", lines.ToArray()));
                Assert.IsTrue(r.map.slots[0] == null && r.map.nodes.Count == 0, "nothing built");
            }
        }
    }
}
