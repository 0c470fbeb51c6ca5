using System;
using Game;
using VantuEngine;

namespace VantuTests.Gestures
{
    public class TapChargeTests
    {
        private static Finger F(int id, float x, float y, TouchPhase phase)
        {
            return new Finger(id, x, y, phase);
        }

        [Test]
        public void RealTimeFollowsTheFrameStepsSeconds()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                float before = Time.realtimeSinceStartup;
                TestPlatform.FrameStep(0.25f);
                MathCheck.Near(0.25f, Time.realtimeSinceStartup - before, 1e-4f, "real time of one frame step");
            }
        }

        [Test]
        public void PressesOfOneFinger()
        {
            // Seconds held still, then the events of the press, with their tap counts and levels.
            object[,] rows =
            {
                { 0.1f, "TapPosition 10,10 | Tap 1" },
                { 0.16f, "ChargeStart 0.08 | Charging 0.08 | TapPosition 10,10 | Tap 1 | ChargeEnd 0.09" },
            };
            for (int r = 0; r < rows.GetLength(0); r++)
                using (GestureRig rig = new GestureRig(true))
                {
                    rig.Add<TapChargeRecognizer>();
                    rig.Press(0, 10, 10, (float)rows[r, 0]);
                    Assert.AreEqual(rows[r, 1], rig.Events(), "a press of " + rows[r, 0] + " s");
                }
        }

        [Test]
        public void TapCountsOfQuickTaps()
        {
            // The second tap's offset in pixels, and the counts of three taps 0.3 s apart.
            object[,] rows = { { 10f, "1 2 1" }, { 25f, "1 1 1" } };
            for (int r = 0; r < rows.GetLength(0); r++)
                using (GestureRig rig = new GestureRig(true))
                {
                    rig.Add<TapChargeRecognizer>();
                    float offset = (float)rows[r, 0];
                    string counts = "";
                    for (int i = 0; i < 3; i++)
                    {
                        rig.Clear();
                        rig.Press(0, 100 + (i == 1 ? offset : 0f), 100, 0.06f);
                        rig.Frames(10);
                        counts += (counts.Length > 0 ? " " : "") + rig.Last<Tap>().tapCount;
                    }
                    Assert.AreEqual(rows[r, 1], counts, "taps " + offset + " px apart");
                }
        }

        [Test]
        public void ChargeModesOverALongPress()
        {
            // The mode, and what a 3 s press raises: the first and last events and how often the
            // charge ends.
            object[,] rows =
            {
                { ChargeMode.Once, "ChargeStart", "ChargeEnd 1", 1 },
                { ChargeMode.Hold, "ChargeStart", "ChargeEnd 1", 1 },
                { ChargeMode.Repeat, "ChargeStart", "ChargeEnd", 2 },
                { ChargeMode.PingPong, "ChargeStart", "ChargeEnd", 1 },
            };
            for (int r = 0; r < rows.GetLength(0); r++)
                using (GestureRig rig = new GestureRig(true))
                {
                    TapChargeRecognizer taps = rig.Add<TapChargeRecognizer>();
                    taps.longTapTime = 100f;
                    taps.chargeMode = (ChargeMode)rows[r, 0];
                    rig.Press(0, 50, 50, 3f);
                    string what = taps.chargeMode + ": " + rig.Names();
                    Assert.AreEqual(rows[r, 1], rig.events[0].Split(' ')[0], what + ", first");
                    string last = rig.events[rig.events.Count - 1];
                    Assert.IsTrue(last.StartsWith((string)rows[r, 2]), what + ", last " + last);
                    int ends = 0, charging = 0;
                    float top = 0f;
                    bool fell = false;
                    float previous = 0f;
                    foreach (object record in rig.records)
                    {
                        ChargedInfo c = record as ChargedInfo;
                        if (c == null)
                            continue;
                        top = Mathf.Max(top, c.chargeAmount);
                        fell |= c.chargeAmount < previous - 1e-4f;
                        previous = c.chargeAmount;
                    }
                    foreach (string e in rig.events)
                    {
                        ends += e.StartsWith("ChargeEnd") ? 1 : 0;
                        charging += e.StartsWith("Charging") ? 1 : 0;
                    }
                    Assert.AreEqual(rows[r, 3], ends, what + ", charge ends");
                    MathCheck.Near(1f, top, 1e-5f, what + ", the top level");
                    Assert.AreEqual(taps.chargeMode == ChargeMode.PingPong || taps.chargeMode == ChargeMode.Repeat, fell,
                                    what + ", the level falls");
                    // Counted on the records, not the printed events: a level just short of the
                    // top prints as 1 too, and the frames' real times decide where levels fall.
                    int atTop = 0;
                    for (int i = 0; i < rig.events.Count; i++)
                        atTop += rig.events[i].StartsWith("Charging") && ((ChargedInfo)rig.records[i]).chargeAmount == 1f ? 1 : 0;
                    if (taps.chargeMode == ChargeMode.Hold)
                        Assert.AreEqual(1, atTop, what + ", one charging at 1");
                    Assert.IsTrue(charging > 50, what + ", charging every frame");
                }
        }

        [Test]
        public void AMoveWhileChargingRestartsTheCharge()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                TapChargeRecognizer taps = rig.Add<TapChargeRecognizer>();
                taps.longTapTime = 100f;
                rig.Frame(F(0, 50, 50, TouchPhase.Began));
                for (int i = 0; i < 10; i++)
                    rig.Frame(F(0, 50, 50, TouchPhase.Stationary));
                rig.Clear();
                rig.Frame(F(0, 61, 50, TouchPhase.Moved));
                Assert.AreEqual("ChargeEnd", rig.Names(), "the move's frame");
                Assert.AreEqual(new Vector2(50, 50), rig.Last<ChargedInfo>().position, "ends where it was");
                rig.Clear();
                rig.Frame(F(0, 61, 50, TouchPhase.Stationary));
                Assert.AreEqual("ChargeStart Charging", rig.Names(), "the next frame");
                rig.Frame(F(0, 61, 50, TouchPhase.Ended));
                rig.Frame();
            }
        }

        [Test]
        public void FingersThatComeDownTogether()
        {
            // The second finger's x (the first is at 100), and the taps of the pair.
            object[,] rows =
            {
                { 150f, "1 1 1 x2" },
                { 350f, "1 1" },
            };
            for (int r = 0; r < rows.GetLength(0); r++)
                using (GestureRig rig = new GestureRig(true))
                {
                    rig.Add<TapChargeRecognizer>();
                    float x = (float)rows[r, 0];
                    rig.frame = 0.025f;
                    rig.Frame(F(0, 100, 100, TouchPhase.Began));
                    rig.Frame(F(0, 100, 100, TouchPhase.Stationary));
                    rig.Frame(F(0, 100, 100, TouchPhase.Stationary), F(1, x, 100, TouchPhase.Began));
                    for (int i = 0; i < 3; i++)
                        rig.Frame(F(0, 100, 100, TouchPhase.Stationary), F(1, x, 100, TouchPhase.Stationary));
                    rig.Frame(F(0, 100, 100, TouchPhase.Ended), F(1, x, 100, TouchPhase.Ended));
                    rig.Frames(3);
                    string counts = "";
                    for (int i = 0; i < rig.events.Count; i++)
                        if (rig.events[i].StartsWith("Tap ") || rig.events[i].StartsWith("MultiFingerTap "))
                            counts += (counts.Length > 0 ? " " : "") + rig.events[i].Substring(rig.events[i].IndexOf(' ') + 1);
                    Assert.AreEqual(rows[r, 1], counts, "fingers " + (x - 100) + " px apart: " + rig.Events());
                    if (x < 300)
                    {
                        Tap group = rig.Last<Tap>();
                        Assert.AreEqual(new Vector2((100 + x) / 2, 100), group.position, "the group tap's centre");
                        Assert.IsTrue(rig.Events().Contains("TwoFingerTapPosition"), "the two-finger position event");
                    }
                }
        }

        [Test]
        public void AFingerJoinsAGroupYoungerThanHalfTheTapTimeEvenOnceItHasFinished()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                TapChargeRecognizer recognizer = rig.Add<TapChargeRecognizer>();
                rig.frame = 1f / 64f;
                // Finger 0 alone: its group ends after 0.075 s (frame 5) and is swept a frame later.
                rig.Frame(F(0, 100, 100, TouchPhase.Began));
                for (int i = 0; i < 5; i++)
                    rig.Frame(F(0, 100, 100, TouchPhase.Stationary));
                // At 0.094 s the ended group is still younger than 0.1 s: finger 1 joins it, and no
                // group is opened for it.
                rig.Frame(F(0, 100, 100, TouchPhase.Stationary), F(1, 150, 100, TouchPhase.Began));
                Assert.AreEqual(0, recognizer.fingerGroups.Count, "finger 1 went with the ended group");
                // Finger 2 then opens a group of its own, which ends alone: no several-finger tap.
                rig.Frame(F(0, 100, 100, TouchPhase.Stationary), F(1, 150, 100, TouchPhase.Stationary));
                rig.Frame(F(0, 100, 100, TouchPhase.Stationary), F(1, 150, 100, TouchPhase.Stationary),
                          F(2, 120, 100, TouchPhase.Began));
                for (int i = 0; i < 4; i++)
                    rig.Frame(F(0, 100, 100, TouchPhase.Stationary), F(1, 150, 100, TouchPhase.Stationary),
                              F(2, 120, 100, TouchPhase.Stationary));
                rig.Frame(F(0, 100, 100, TouchPhase.Ended), F(1, 150, 100, TouchPhase.Ended), F(2, 120, 100, TouchPhase.Ended));
                rig.Frames(3);
                Assert.IsTrue(rig.Events().Contains("Tap 1") && !rig.Events().Contains(" x"),
                              "one-finger taps only: " + rig.Events());
            }
        }

        [Test]
        public void HighFingerIdsChargeButNeverTap()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<TapChargeRecognizer>();
                rig.Press(5, 10, 10, 0.16f);
                Assert.AreEqual("ChargeStart Charging ChargeEnd", rig.Names(), "finger 5");
            }
        }

        [Test]
        public void TheReleaseIsSeenAFrameAfterTheTouchUp()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<TapChargeRecognizer>();
                rig.Add<TouchRelay>();
                rig.Frame(F(0, 10, 10, TouchPhase.Began));
                rig.Frame(F(0, 10, 10, TouchPhase.Ended));
                Assert.AreEqual("TouchDown TouchUp", rig.Names(), "down and up");
                rig.Frame();
                Assert.AreEqual("TouchDown TouchUp TapPosition Tap", rig.Names(), "the tap a frame later");
            }
        }

        [Test]
        public void MouseButtons()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                rig.Add<TapChargeRecognizer>();
                rig.Add<DragRecognizer>();
                TestPlatform.SetMousePosition(40, 40);
                rig.Frame();
                TestPlatform.SetMouseButton(0, true);
                rig.Frame();
                rig.Frame();
                TestPlatform.SetMouseButton(0, false);
                rig.Frames(2);
                Assert.AreEqual("TapPosition 40,40 | Tap 1", rig.Events(), "a click");
                Assert.IsTrue(rig.Last<Tap>().isMouse, "a mouse tap");
                rig.Clear();
                rig.Frames(20);

                TestPlatform.SetMouseButton(1, true);
                rig.Frames(12);
                TestPlatform.SetMouseButton(1, false);
                rig.Frames(2);
                string names = rig.Names();
                Assert.IsTrue(names.StartsWith("ChargeStart Charging") && names.EndsWith("Charging ChargeEnd"),
                              "a button held past the charge delay: " + names);
                Assert.IsTrue(rig.Last<ChargedInfo>().isMouse && rig.Last<ChargedInfo>().fingerId == 1, "button 1");
                rig.Clear();

                TestPlatform.SetMouseButton(0, true);
                rig.Frame();
                TestPlatform.SetMousePosition(50, 40);
                rig.Frame();
                TestPlatform.SetMousePosition(60, 40);
                rig.Frame();
                TestPlatform.SetMousePosition(65, 40);
                rig.Frame();
                TestPlatform.SetMouseButton(0, false);
                rig.Frames(2);
                string drags = string.Join(" ", rig.events.FindAll(e => e.StartsWith("Drag")).ToArray());
                Assert.AreEqual("DragStart 20,0 Drag 5,0 DragEnd 25,0", drags, "a held button moved 25 px");
                Assert.IsTrue(rig.Last<DragInfo>().isMouse, "a mouse drag");
            }
        }

        [Test]
        public void AButtonReleasedInAFrameWithATouchIsFollowedAgain()
        {
            using (GestureRig rig = new GestureRig(true))
            {
                TapChargeRecognizer taps = rig.Add<TapChargeRecognizer>();
                DragRecognizer drags = rig.Add<DragRecognizer>();
                SwipeRecognizer swipes = rig.Add<SwipeRecognizer>();
                TestPlatform.SetMousePosition(40, 40);
                TestPlatform.SetMouseButton(1, true);
                rig.Frame();
                rig.Frame();
                Assert.IsTrue(taps.activeMouseButtons.Contains(1) && drags.activeMouseDrags.Contains(1) &&
                              swipes.activeMouseButtons.Contains(1), "button 1 is followed");
                TestPlatform.SetMouseButton(1, false);
                rig.Frame(F(0, 200, 200, TouchPhase.Began));
                rig.Frame(F(0, 200, 200, TouchPhase.Ended));
                rig.Frames(2);
                Assert.IsTrue(!taps.activeMouseButtons.Contains(1) && !drags.activeMouseDrags.Contains(1) &&
                              !swipes.activeMouseButtons.Contains(1), "the coroutines ended");
                Assert.AreEqual("TapPosition 40,40 | Tap 1 | TapPosition 200,200 | Tap 1", rig.Events(), "the press ended with its tap");
                rig.Frames(20);
                rig.Clear();
                TestPlatform.SetMouseButton(1, true);
                rig.Frame();
                TestPlatform.SetMouseButton(1, false);
                rig.Frames(2);
                Assert.AreEqual("TapPosition 40,40 | Tap 1", rig.Events(), "the next click of the button");
            }
        }

        [Test]
        public void AHandlerThatThrowsEndsNoGesture()
        {
            Action<Tap> faulty = tap => { throw new InvalidOperationException("a faulty handler"); };
            GestureManager.OnTap += faulty;
            try
            {
                using (GestureRig rig = new GestureRig(true))
                {
                    TapChargeRecognizer taps = rig.Add<TapChargeRecognizer>();
                    rig.Press(0, 10, 10, 0.06f);
                    Assert.IsTrue(!taps.activeTouches.Contains(0), "the finger is free again");
                    rig.Clear();
                    rig.Frames(30);
                    rig.Press(0, 10, 10, 0.06f);
                    Assert.AreEqual("TapPosition 10,10 | Tap 1", rig.Events(), "the next tap of finger 0");
                }
            }
            finally
            {
                GestureManager.OnTap -= faulty;
            }
        }
    }
}
