using System.Collections.Generic;
using Game;
using VantuEngine;

namespace VantuTests.Gestures
{
    // Drags, swipes, pinches and turns.
    public class MotionGestureTests
    {
        private static Finger F(int id, float x, float y, TouchPhase phase)
        {
            return new Finger(id, x, y, phase);
        }

        private static string Only(GestureRig rig, string prefix)
        {
            return string.Join(" | ", rig.events.FindAll(e => e.StartsWith(prefix)).ToArray());
        }

        // One finger down at (100, 100), moved through the x offsets, then lifted.
        private static void Stroke(GestureRig rig, params float[] xs)
        {
            rig.Frame(F(0, 100, 100, TouchPhase.Began));
            float x = 100;
            foreach (float dx in xs)
            {
                TouchPhase phase = dx == 0 ? TouchPhase.Stationary : TouchPhase.Moved;
                x += dx;
                rig.Frame(F(0, x, 100, phase));
            }
            rig.Frame(F(0, x, 100, TouchPhase.Ended));
            rig.Frame();
        }

        [Test]
        public void OneFingerDrags()
        {
            // Movements per frame, the stationary setting, and the drag events.
            object[,] rows =
            {
                { new float[] { 15, 0, 0 }, false, "" },
                { new float[] { 15.1f, 0 }, false, "DragStart 15.1,0 | DragEnd 15.1,0" },
                { new float[] { 10, 10, 5, 0, 0 }, false, "DragStart 20,0 | Drag 5,0 | DragEnd 25,0" },
                { new float[] { 20, 0, 0 }, true, "DragStart 20,0 | Drag 0,0 | Drag 0,0 | Drag 0,0 | DragEnd 20,0" },
            };
            for (int r = 0; r < rows.GetLength(0); r++)
                using (GestureRig rig = new GestureRig(true))
                {
                    rig.Add<DragRecognizer>().reportStationaryDrag = (bool)rows[r, 1];
                    Stroke(rig, (float[])rows[r, 0]);
                    Assert.AreEqual(rows[r, 2], rig.Events(), "row " + r);
                }
        }

        [Test]
        public void QuickDragsAreFlicks()
        {
            object[,] rows = { { 0.4f, true }, { 0.6f, false } };
            for (int r = 0; r < rows.GetLength(0); r++)
                using (GestureRig rig = new GestureRig(true))
                {
                    rig.Add<DragRecognizer>();
                    List<float> moves = new List<float> { 20 };
                    for (float t = 0.02f; t < (float)rows[r, 0] - 0.03f; t += 0.02f)
                        moves.Add(1);
                    Stroke(rig, moves.ToArray());
                    Assert.AreEqual(rows[r, 1], rig.Last<DragInfo>().isFlick, "a drag of " + rows[r, 0] + " s");
                }
        }

        [Test]
        public void ASecondFingerTurnsTheDragIntoATwoFingerOne()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<DragRecognizer>();
                rig.Frame(F(0, 100, 100, TouchPhase.Began));
                rig.Frame(F(0, 120, 100, TouchPhase.Moved));
                rig.Frame(F(0, 120, 100, TouchPhase.Stationary), F(1, 200, 100, TouchPhase.Began));
                Assert.AreEqual("DragStart 20,0 | DragEnd 20,0", rig.Events(), "the one-finger drag ends");
                rig.Clear();
                float x = 0;
                for (int i = 0; i < 3; i++)
                {
                    x += 10;
                    rig.Frame(F(0, 120 + x, 100, TouchPhase.Moved), F(1, 200 + x, 100, TouchPhase.Moved));
                }
                rig.Frame(F(0, 150, 100, TouchPhase.Stationary));
                Assert.AreEqual("MultiFingerDragStart 20,0 | TwoFingerDrag 10,0 | MultiFingerDrag 10,0 | " +
                                "TwoFingerDragEnd 30,0 | MultiFingerDragEnd 30,0", rig.Events(), "the two-finger drag");
                rig.Clear();
                rig.Frame(F(0, 170, 100, TouchPhase.Moved));
                rig.Frame(F(0, 170, 100, TouchPhase.Ended));
                rig.Frame();
                Assert.AreEqual("DragStart 20,0 | DragEnd 20,0", rig.Events(), "a new drag from where the finger is");
            }
        }

        [Test]
        public void FingersMovingApartMakeNoTwoFingerDrag()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<DragRecognizer>();
                rig.Frame(F(0, 100, 100, TouchPhase.Began), F(1, 200, 100, TouchPhase.Began));
                for (int i = 1; i <= 10; i++)
                    rig.Frame(F(0, 100 - 5 * i, 100 + 10 * i, TouchPhase.Moved), F(1, 200 + 5 * i, 100 + 10 * i, TouchPhase.Moved));
                rig.Frame();
                Assert.AreEqual("", Only(rig, "MultiFinger") + Only(rig, "TwoFinger"), "no two-finger drag");
            }
        }

        [Test]
        public void Swipes()
        {
            // Movements per frame (x, y), and the swipe events without the swiping ones.
            object[,] rows =
            {
                { new float[] { 20, 0, 20, 0, 20, 0, 20, 0, 20, 0 }, "SwipeStart 0 | SwipeEnd 0 | Swipe 0" },
                { new float[] { 10, 0, 10, 0, 10, 0, 10, 10 }, "SwipeStart 0 | SwipeEnd 18 | Swipe 18" },
                { new float[] { 10, 0 }, "SwipeStart 0 | SwipeEnd 0" },
                { new float[] { 5, 0, 5, 0, 0.1f, 0 }, "SwipeStart 0 | SwipeEnd 0" },
            };
            for (int r = 0; r < rows.GetLength(0); r++)
                using (GestureRig rig = new GestureRig(true))
                {
                    rig.Add<SwipeRecognizer>();
                    float[] moves = (float[])rows[r, 0];
                    float x = 100, y = 100;
                    rig.Frame(F(0, x, y, TouchPhase.Began));
                    for (int i = 0; i < moves.Length; i += 2)
                    {
                        x += moves[i];
                        y += moves[i + 1];
                        rig.Frame(F(0, x, y, TouchPhase.Moved));
                    }
                    rig.Frame(F(0, x, y, TouchPhase.Ended));
                    rig.Frame();
                    string ends = string.Join(" | ", rig.events.FindAll(e => !e.StartsWith("Swiping")).ToArray());
                    Assert.AreEqual(rows[r, 1], ends, "row " + r + ": " + rig.Events());
                    if (r == 0)
                    {
                        Assert.AreEqual(4, rig.events.FindAll(e => e.StartsWith("Swiping")).Count, "swiping each moving frame");
                        SwipeInfo done = rig.Last<SwipeInfo>();
                        Assert.IsTrue(done.startPosition == new Vector2(120, 100) && done.endPosition == new Vector2(200, 100),
                                      "from the position after the first movement");
                        SwipeInfo first = (SwipeInfo)rig.records[0];
                        Assert.AreEqual(Vector2.zero, first.delta, "the start's delta");
                    }
                }
        }

        [Test]
        public void SwipesThatStopBeingSwipes()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<SwipeRecognizer>();
                rig.Frame(F(0, 100, 100, TouchPhase.Began));
                for (int i = 1; i <= 16; i++)
                    rig.Frame(F(0, 100 + 20 * i, 100, TouchPhase.Moved));
                string ends = Only(rig, "SwipeStart") + " / " + Only(rig, "SwipeEnd");
                Assert.AreEqual("SwipeStart 0 | SwipeStart 0 / SwipeEnd 0", ends, "too long: it ends and starts again");
                rig.Frame(F(0, 420, 100, TouchPhase.Ended));
                rig.Frame();
            }
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<SwipeRecognizer>();
                rig.Frame(F(0, 100, 100, TouchPhase.Began));
                rig.Frame(F(0, 102, 100, TouchPhase.Moved));
                rig.frame = 0.3f;
                rig.Frame(F(0, 104, 100, TouchPhase.Moved));
                Assert.AreEqual(2, rig.events.FindAll(e => e.StartsWith("SwipeEnd")).Count, "too long and too slow: " + rig.Events());
                rig.frame = 0.02f;
                rig.Frame(F(0, 104, 100, TouchPhase.Ended));
                rig.Frame();
            }
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<SwipeRecognizer>();
                rig.Frame(F(0, 20, 100, TouchPhase.Began));
                rig.Frame(F(0, 10, 100, TouchPhase.Moved));
                rig.Frame(F(0, -5, 100, TouchPhase.Moved));
                Assert.AreEqual("SwipeEnd 180", Only(rig, "SwipeEnd"), "off the screen's edge");
                Assert.IsTrue(!rig.Last<SwipeInfo>().isMouse, "a touch swipe");
                rig.Frame(F(0, -5, 100, TouchPhase.Ended));
                rig.Frame();
            }
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<SwipeRecognizer>().endOnRelease = true;
                rig.Frame(F(0, 100, 100, TouchPhase.Began));
                rig.Frame(F(0, 120, 100, TouchPhase.Moved));
                rig.Frame(F(0, 140, 100, TouchPhase.Moved));
                rig.Frame(F(0, 140, 130, TouchPhase.Moved));
                Assert.AreEqual("", Only(rig, "SwipeEnd"), "a turn while down reports no end");
                for (int y = 150; y <= 190; y += 20)
                    rig.Frame(F(0, 140, y, TouchPhase.Moved));
                rig.Frame(F(0, 140, 190, TouchPhase.Ended));
                rig.Frame();
                Assert.AreEqual("SwipeEnd 90 | Swipe 90", Only(rig, "SwipeEnd") + " | " + Only(rig, "Swipe "),
                                "the swipe after the turn ends on release: " + rig.Events());
            }
        }

        [Test]
        public void PinchesAndTurns()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<PinchRotateRecognizer>();
                rig.Frame(F(0, 100, 100, TouchPhase.Began), F(1, 200, 100, TouchPhase.Began));
                rig.Frame(F(0, 90, 100, TouchPhase.Moved), F(1, 210, 100, TouchPhase.Moved));
                rig.Frame(F(0, 80, 100, TouchPhase.Moved), F(1, 220, 100, TouchPhase.Moved));
                rig.Frame(F(0, 80, 100, TouchPhase.Moved), F(1, 220.2f, 100, TouchPhase.Moved));
                Assert.AreEqual("Pinch -20 | Pinch -20", rig.Events(), "moving apart");
                rig.Clear();
                rig.Frame(F(0, 80, 100, TouchPhase.Stationary), F(1, 240, 100, TouchPhase.Moved));
                Assert.AreEqual("", rig.Events(), "one finger moving");
                rig.Frame();
                rig.Clear();
                // A new gesture: the line between the fingers just below 0 degrees turns to just
                // above it, anticlockwise.
                rig.Frame(F(0, 200, 99, TouchPhase.Began), F(1, 100, 101, TouchPhase.Began));
                rig.Frame(F(0, 200, 101, TouchPhase.Moved), F(1, 100, 99, TouchPhase.Moved));
                Assert.AreEqual(1, rig.events.Count, "one turn: " + rig.Events());
                RotateInfo turn = rig.Last<RotateInfo>();
                MathCheck.Near(-2.29f, turn.delta, 0.01f, "a small anticlockwise turn across 0/360");
            }
        }

        [Test]
        public void SmoothedTurns()
        {
            // The mode, the samples, and the smoothed turn.
            object[,] rows =
            {
                { 1, new float[] { 3, 3, 6 }, 4f },
                { 2, new float[] { 1, 2 }, 1f / 3f },
                { 2, new float[] { 1, 2, 3, 4, 5 }, 55f / 15f },
                { 2, new float[] { 1, 2, 3, 4, 5, 6 }, 70f / 15f },
                { 0, new float[] { 1, 2 }, 0f },
            };
            using (GestureRig rig = new GestureRig(true))
            {
                PinchRotateRecognizer pinch = rig.Add<PinchRotateRecognizer>();
                for (int r = 0; r < rows.GetLength(0); r++)
                {
                    pinch.samples = new List<float>();
                    pinch.ringIndex = 0;
                    pinch.smoothingMode = (int)rows[r, 0];
                    foreach (float s in (float[])rows[r, 1])
                        pinch.AddSample(s);
                    MathCheck.Near((float)rows[r, 2], pinch.GetSmoothedRotation(), 1e-5f, "row " + r);
                }
                pinch.smoothingWindow = 0;
                pinch.samples = new List<float>();
                pinch.smoothingMode = 2;
                pinch.AddSample(3);
                pinch.AddSample(5);
                MathCheck.Near(5f, pinch.GetSmoothedRotation(), 1e-5f, "a window of 0 keeps one sample");

                // The window lowered from 5 to 3 during a turn: the newest three samples are
                // weighed, before and after the next sample drops the oldest.
                pinch.smoothingWindow = 5;
                pinch.samples = new List<float>();
                pinch.ringIndex = 0;
                foreach (float s in new float[] { 1, 2, 3, 4, 5, 6 })
                    pinch.AddSample(s);
                pinch.smoothingWindow = 3;
                MathCheck.Near((4f * 1 + 5f * 2 + 6f * 3) / 6f, pinch.GetSmoothedRotation(), 1e-5f, "lowered");
                pinch.AddSample(7);
                Assert.AreEqual(3, pinch.samples.Count, "the ring holds the window");
                MathCheck.Near((5f * 1 + 6f * 2 + 7f * 3) / 6f, pinch.GetSmoothedRotation(), 1e-5f, "lowered, sampled");
                pinch.AddSample(8);
                MathCheck.Near((6f * 1 + 7f * 2 + 8f * 3) / 6f, pinch.GetSmoothedRotation(), 1e-5f, "then steady");
                pinch.smoothingMode = 1;
                MathCheck.Near(7f, pinch.GetSmoothedRotation(), 1e-5f, "the mean of the window");

                // 1 to n: nothing for 0 or below, 15 in all for 5.
                foreach (int n in new[] { 0, -3, 5 })
                {
                    pinch.BuildWeights(n);
                    int count = n > 0 ? n : 0;
                    Assert.AreEqual(count, pinch.weights.Length, "weights for " + n);
                    Assert.AreEqual(count * (count + 1) / 2f, pinch.weightTotal, "total for " + n);
                    for (int i = 0; i < count; i++)
                        Assert.AreEqual(i + 1f, pinch.weights[i], "weight " + i);
                }
            }
        }

        [Test]
        public void TheTouchRelayPassesEveryTouch()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<TouchRelay>();
                rig.Frame(F(0, 10, 20, TouchPhase.Began), F(1, 50, 60, TouchPhase.Began));
                rig.Frame(F(0, 15, 20, TouchPhase.Moved), F(1, 50, 60, TouchPhase.Stationary));
                rig.Frame(F(0, 15, 25, TouchPhase.Ended), F(1, 50, 60, TouchPhase.Canceled));
                rig.Frame();
                Assert.AreEqual("TouchDown 10,20 | TouchDown 50,60 | TouchMove 15,20 | TouchMove 50,60 | " +
                                "TouchUp 15,25 | TouchMove 50,60", rig.Events(), "the relay");
            }
        }
    }
}
