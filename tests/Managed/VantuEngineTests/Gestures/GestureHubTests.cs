using System;
using Game;
using VantuEngine;

namespace VantuTests.Gestures
{
    public class GestureHubTests
    {
        private static readonly Vector2 P = new Vector2(30, 40);

        [Test]
        public void TapsWithAndWithoutMultiTap()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                GestureManager.RaiseTap(new Tap(P));
                Assert.AreEqual("TapPosition 30,40 | Tap 1", rig.Events(), "multi-tap off");

                GestureManager.SetMultiTapEnabled(true);
                rig.Clear();
                GestureManager.RaiseTap(new Tap(P));
                Assert.AreEqual("TapPosition 30,40", rig.Events(), "a lone tap waits");
                rig.frame = 0.1f;
                rig.Frames(6);
                Assert.AreEqual("TapPosition 30,40", rig.Events(), "still waiting at 0.6 s");
                rig.Frames(2);
                Assert.AreEqual("TapPosition 30,40 | Tap 1", rig.Events(), "reported after 0.7 s");

                rig.Clear();
                GestureManager.RaiseTap(new Tap(P));
                rig.Frames(2);
                GestureManager.RaiseTap(new Tap(P, 2));
                Assert.AreEqual("TapPosition 30,40 | DoubleTapPosition 30,40 | Tap 2", rig.Events(), "a double tap at once");
                rig.Frames(10);
                Assert.AreEqual("TapPosition 30,40 | DoubleTapPosition 30,40 | Tap 2", rig.Events(), "the first wait reports nothing");
                Assert.AreEqual(0, rig.hub.tapCounter, "the counter");
            }
        }

        [Test]
        public void TwoTapsThatMakeNoDoubleTapLeaveLaterTapsReported()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                GestureManager.SetMultiTapEnabled(true);
                rig.frame = 0.1f;
                GestureManager.RaiseTap(new Tap(P));
                rig.Frames(2);
                GestureManager.RaiseTap(new Tap(P + new Vector2(50, 0)));
                rig.Frames(12);
                Assert.AreEqual("TapPosition 30,40 | TapPosition 80,40 | Tap 1", rig.Events(), "the newest is reported");
                Assert.AreEqual(new Vector2(80, 40), rig.Last<Tap>().position, "the newest tap");
                rig.Clear();
                GestureManager.RaiseTap(new Tap(P));
                rig.Frames(12);
                Assert.AreEqual("TapPosition 30,40 | Tap 1", rig.Events(), "a later lone tap");
            }
        }

        [Test]
        public void WithoutAHubTapsAreRaisedAtOnce()
        {
            using (GestureRig rig = new GestureRig(false))
            {
                GestureManager.SetMultiTapEnabled(true);
                GestureManager.RaiseTap(new Tap(P));
                GestureManager.RaiseTap(new Tap(2, 3, new Vector2[] { P, P, P }, new int[] { 0, 1, 2 }));
                Assert.AreEqual("TapPosition 30,40 | Tap 1 | MultiFingerTap 2 x3", rig.Events(), "taps without a hub");
            }
        }

        [Test]
        public void SeveralFingerEventsGoToTheTwoFingerEventFirst()
        {
            // The raise, and the events it reaches in order.
            Vector2[] two = { P, P }, three = { P, P, P };
            int[] twoIds = { 0, 1 }, threeIds = { 0, 1, 2 };
            object[,] rows =
            {
                { (Action)(() => GestureManager.RaiseTap(new Tap(1, 3, three, threeIds))), "MultiFingerTap 1 x3" },
                { (Action)(() => GestureManager.RaiseTap(new Tap(1, 2, two, twoIds))), "TwoFingerTapPosition 30,40 | MultiFingerTap 1 x2" },
                { (Action)(() => GestureManager.RaiseTap(new Tap(2, 2, two, twoIds))), "TwoFingerDoubleTapPosition 30,40 | MultiFingerTap 2 x2" },
                { (Action)(() => GestureManager.RaiseLongTap(new Tap(1, 2, two, twoIds))), "TwoFingerLongTapPosition 30,40 | MultiFingerLongTap 1 x2" },
                { (Action)(() => GestureManager.RaiseLongTap(new Tap(P))), "LongTap 1" },
                { (Action)(() => GestureManager.RaiseDrag(new DragInfo(P, P, 2))), "TwoFingerDrag 30,40 | MultiFingerDrag 30,40" },
                { (Action)(() => GestureManager.RaiseDrag(new DragInfo(P, P, 3))), "MultiFingerDrag 30,40" },
                { (Action)(() => GestureManager.RaiseDragStart(new DragInfo(P, P, 2))), "MultiFingerDragStart 30,40" },
                { (Action)(() => GestureManager.RaiseDragEnd(new DragInfo(P, P, 2))), "TwoFingerDragEnd 30,40 | MultiFingerDragEnd 30,40" },
                { (Action)(() => GestureManager.RaiseCharging(new ChargedInfo(P, two, 0.5f, twoIds))), "TwoFingerCharging 0.5 | MultiFingerCharging 0.5" },
                { (Action)(() => GestureManager.RaiseChargeEnd(new ChargedInfo(P, three, 0.5f, threeIds))), "MultiFingerChargeEnd 0.5" },
                { (Action)(() => GestureManager.RaiseChargeStart(new ChargedInfo(P, 0.5f))), "ChargeStart 0.5" },
            };
            using (GestureRig rig = new GestureRig(true))
                for (int r = 0; r < rows.GetLength(0); r++)
                {
                    rig.Clear();
                    ((Action)rows[r, 0])();
                    Assert.AreEqual(rows[r, 1], rig.Events(), "row " + r);
                }
        }

        [Test]
        public void AHandlerThatThrowsLeavesTheOthersHeard()
        {
            Action<Vector2> faulty = p => { throw new InvalidOperationException("a faulty handler"); };
            GestureManager.OnTouchDown += faulty;
            try
            {
                using (GestureRig rig = new GestureRig(true))
                {
                    GestureManager.OnTouchDown += faulty;
                    GestureManager.RaiseTouchDown(P);
                    GestureManager.OnTouchDown -= faulty;
                    Assert.AreEqual("TouchDown 30,40", rig.Events(), "the handler after the faulty one");
                }
            }
            finally
            {
                GestureManager.OnTouchDown -= faulty;
            }
        }

        [Test]
        public void AnglesOfVectors()
        {
            float[,] rows = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 90 }, { -1, -1, 225 }, { 1, -1, 315 }, { -1, 0, 180 },
                              { 0, -1, 270 }, { 1, 1, 45 }, { -1, 1, 135 } };
            for (int r = 0; r < rows.GetLength(0); r++)
                MathCheck.Near(rows[r, 2], GestureManager.VectorToAngle(new Vector2(rows[r, 0], rows[r, 1])), 1e-3f,
                               "angle of (" + rows[r, 0] + ", " + rows[r, 1] + ")");
        }

        [Test]
        public void TheTouchOfAFingerThatIsNotDownIsAllZero()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Frame(new Finger(3, 10, 20, TouchPhase.Moved));
                Assert.AreEqual(new Vector2(10, 20), GestureManager.GetTouch(3).position, "finger 3");
                Touch missing = GestureManager.GetTouch(4);
                Assert.IsTrue(missing.position == Vector2.zero && missing.fingerId == 0 && (int)missing.phase == 0,
                              "finger 4 is not down");
            }
        }

        [Test]
        public void Records()
        {
            Tap one = new Tap(P);
            Assert.IsTrue(one.startPosition == P && one.position == P && one.tapCount == 1 && one.fingerCount == 1 &&
                          one.positions.Length == 1 && one.positions[0] == P && one.fingerIds.Length == 1 &&
                          one.fingerIds[0] == 0 && !one.isMouse, "a tap of one position");
            Tap several = new Tap(1, 3, new Vector2[] { Vector2.zero, new Vector2(10, 20) }, new int[] { 4, 5 });
            Assert.AreEqual(new Vector2(5, 10), several.position, "the mean of the positions");
            Assert.AreEqual(3, several.fingerCount, "the finger count as passed");
            Assert.AreEqual(3, new ChargedInfo(P, new Vector2[] { P }, 0.5f, new int[] { 1, 2, 3 }).fingerCount,
                            "a charge's fingers from its ids");
            ChargedInfo mouse = new ChargedInfo(P, 0.25f, 1, true);
            Assert.IsTrue(mouse.fingerCount == 1 && mouse.fingerIds[0] == 1 && mouse.isMouse, "a mouse charge");
            DragInfo drag = new DragInfo(P, P, 1, true);
            Assert.IsTrue(drag.isFlick && !drag.isMouse && drag.fingerId == 0, "a flick drag");
            float now = Time.realtimeSinceStartup;
            SwipeInfo swipe = new SwipeInfo(P, P + new Vector2(0, -20), new Vector2(0, -20), now, 2, false);
            Assert.AreEqual(0f, swipe.duration, "a swipe that starts now");
            Assert.IsTrue(float.IsInfinity(swipe.speed) || float.IsNaN(swipe.speed), "its speed is no finite number");
            Assert.AreEqual(270f, swipe.angle, "a swipe straight down");
            Assert.AreEqual(20f, swipe.length, "its length");
            PinchInfo pinch = new PinchInfo(2f, P, Vector2.zero);
            Assert.IsTrue(pinch.delta == 2f && pinch.firstPosition == P, "a pinch");
        }
    }
}
