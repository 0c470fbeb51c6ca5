using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Writes each sample it is given: the value, with "!" when finished.
    public class RecordingTween : UITweenBase
    {
        public List<string> samples = new List<string>();

        public override void OnSample(float value, bool finished)
        {
            samples.Add(value.ToString("0.###") + (finished ? "!" : ""));
        }

        public string Take()
        {
            string text = string.Join(" ", samples.ToArray());
            samples.Clear();
            return text;
        }
    }

    public class FinishLog : MonoBehaviour
    {
        public List<string> log;

        public void Once() { log.Add("once"); }
        public void Late() { log.Add("late"); }
        public void Dropped() { log.Add("dropped"); }
    }

    public class TweenMessageReceiver : MonoBehaviour
    {
        public List<string> heard = new List<string>();

        void OnTweenDone(UITweenBase tween)
        {
            heard.Add(tween.name);
        }
    }

    public class UITweenTests
    {
        private static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 1e-3f;
        }

        // Styles, directions, delays, duration 0 and the two clocks over frames of 0.15 s; a
        // tween of 0.5 s moves 0.3 a frame (twice in its first frame: its start runs one update).
        [Test]
        public void FactorsFollowStyleDirectionDelayAndClock()
        {
            object[,] cases = {
                // style, start factor, backwards, delay, duration, game clock, time scale, frames, samples
                { UITweenStyle.Once, 0f, false, 0f, 0.5f, false, 1f, 4, "0.3 0.6 0.9 1!" },
                { UITweenStyle.Loop, 0f, false, 0f, 0.5f, false, 1f, 4, "0.3 0.6 0.9 0.2 0.5" },
                { UITweenStyle.PingPong, 0f, false, 0f, 0.5f, false, 1f, 6, "0.3 0.6 0.9 0.8 0.5 0.2 0.1" },
                { UITweenStyle.Loop, 1f, true, 0f, 0.5f, false, 1f, 4, "0.7 0.4 0.1 0.8 0.5" },
                { UITweenStyle.Once, 1f, true, 0f, 0.5f, false, 1f, 4, "0.7 0.4 0.1 0!" },
                { UITweenStyle.Once, 0f, false, 0.4f, 0.5f, false, 1f, 6, "0.3 0.6 0.9" },
                { UITweenStyle.Once, 0f, false, 0f, 0f, false, 1f, 3, "1!" },
                { UITweenStyle.Once, 0f, false, 0f, 0.5f, false, 0f, 4, "0.3 0.6 0.9 1!" },
                { UITweenStyle.Once, 0f, false, 0f, 0.5f, true, 0f, 2, "0 0 0" },
            };
            float scale = Time.timeScale;
            try
            {
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    using (Scratch scratch = new Scratch())
                    {
                        Time.timeScale = (float)cases[i, 6];
                        // The clock's first frames in a process may cover more than one step.
                        TestPlatform.FrameStep(0.15f);
                        TestPlatform.FrameStep(0.15f);
                        RecordingTween tween = scratch.Make("tween").AddComponent<RecordingTween>();
                        tween.playStyle = (UITweenStyle)cases[i, 0];
                        tween.factor = (float)cases[i, 1];
                        if ((bool)cases[i, 2])
                            tween.amountPerDelta = -1f;
                        tween.startDelay = (float)cases[i, 3];
                        tween.duration = (float)cases[i, 4];
                        tween.useRealTime = !(bool)cases[i, 5];
                        for (int f = 0; f < (int)cases[i, 7]; ++f)
                            TestPlatform.FrameStep(0.15f);
                        Assert.AreEqual(cases[i, 8], tween.Take(), "case " + i);
                        bool finished = ((string)cases[i, 8]).EndsWith("!");
                        Assert.AreEqual(!finished, tween.enabled, "case " + i + ": enabled");
                        TestPlatform.FrameStep(0.15f);
                        if (finished)
                            Assert.AreEqual("", tween.Take(), "case " + i + ": idle once finished");
                    }
                }
            }
            finally
            {
                Time.timeScale = scale;
                TestPlatform.FrameStep(0.02f);
            }
        }

        [Test]
        public void PlayToggleAndResetSetTheDirection()
        {
            using (Scratch scratch = new Scratch())
            {
                RecordingTween tween = scratch.Make("tween").AddComponent<RecordingTween>();
                tween.enabled = false;
                tween.duration = 0.5f;
                Assert.AreEqual(1, tween.Direction, "forward at first");
                tween.Toggle();
                Assert.IsTrue(tween.enabled && tween.Direction == 1, "at 0 a toggle plays forward");
                tween.factor = 0.4f;
                tween.Toggle();
                Assert.AreEqual(-1, tween.Direction, "at 0.4 it turns back");
                tween.ResetToStart();
                Assert.AreEqual("1", tween.Take(), "a reversed tween starts from its end");
                tween.factor = 0f;
                tween.PlayReverse();
                Assert.AreEqual("0!", tween.Take(), "reversed at 0: finished at once");
                Assert.IsTrue(!tween.enabled, "and stopped");
                tween.Factor = 3f;
                Assert.AreEqual(1f, tween.Factor, "the factor is held to 0..1");
                tween.duration = 0f;
                Assert.AreEqual(-1000f, tween.AmountPerDelta, "a duration of 0 keeps the direction");
            }
        }

        [Test]
        public void EasingsShapeTheValue()
        {
            object[,] cases = {
                { UITweenEasing.Linear, false, 0.3f, 0.3f }, { UITweenEasing.EaseIn, false, 0.5f, 0.2929f },
                { UITweenEasing.EaseOut, false, 0.5f, 0.7071f }, { UITweenEasing.EaseInOut, false, 0.5f, 0.5f },
                { UITweenEasing.EaseInOut, false, 0.25f, 0.0908f }, { UITweenEasing.EaseIn, true, 0.5f, 0.0858f },
                { UITweenEasing.EaseOut, true, 0.5f, 0.9142f }, { UITweenEasing.EaseInOut, true, 0.25f, 0.0165f },
                { UITweenEasing.BounceIn, false, 0.363636f, 1f }, { UITweenEasing.BounceIn, false, 0.3636f, 1f },
                { UITweenEasing.BounceOut, false, 1f, 1f }, { UITweenEasing.BounceOut, false, 0f, 0f },
                { UITweenEasing.Linear, false, 1.5f, 1f },
            };
            using (Scratch scratch = new Scratch())
            {
                RecordingTween tween = scratch.Make("tween").AddComponent<RecordingTween>();
                tween.enabled = false;
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    tween.easing = (UITweenEasing)cases[i, 0];
                    tween.steeperEasing = (bool)cases[i, 1];
                    tween.Sample((float)cases[i, 2], false);
                    float value = float.Parse(tween.Take());
                    Assert.IsTrue(Near((float)cases[i, 3], value), "case " + i + ": " + value);
                }
                tween.easing = UITweenEasing.Linear;
                tween.easingCurve = new AnimationCurve(new[] { new Keyframe(0f, 0f, 2f, 2f), new Keyframe(1f, 2f, 2f, 2f) });
                tween.Sample(1f, false);
                Assert.AreEqual("2", tween.Take(), "the curve may overshoot");
            }
        }

        // Finishing runs the callbacks once: one-shot entries go, persistent ones come back after
        // those added during the run; a tween finishing inside them sends nothing of its own.
        [Test]
        public void FinishingRunsTheCallbacksAndTheMessage()
        {
            using (Scratch scratch = new Scratch())
            {
                List<string> log = new List<string>();
                RecordingTween tween = scratch.Make("main").AddComponent<RecordingTween>();
                RecordingTween inner = scratch.Make("inner").AddComponent<RecordingTween>();
                tween.duration = inner.duration = 0f;
                tween.enabled = inner.enabled = false;
                inner.AddOnFinished(() => log.Add("inner"));
                TweenMessageReceiver receiver = scratch.Make("receiver").AddComponent<TweenMessageReceiver>();
                tween.finishedMessageTarget = receiver.gameObject;
                tween.finishedMessageName = "OnTweenDone";

                FinishLog named = scratch.Make("named").AddComponent<FinishLog>();
                named.log = log;
                UIEventCallback once = new UIEventCallback(named, "Once");
                once.runOnce = true;
                tween.AddOnFinished(() =>
                {
                    log.Add("first");
                    tween.AddOnFinishedEntry(new UIEventCallback(named, "Late"));
                    inner.Play();
                    tween.RemoveOnFinished(new UIEventCallback(named, "Dropped"));
                });
                tween.AddOnFinishedEntry(once);
                tween.AddOnFinishedEntry(new UIEventCallback(named, "Dropped"));
                tween.Play();
                Assert.AreEqual("first once", string.Join(" ", log.ToArray()), "the first finish");
                Assert.AreEqual("1!", inner.Take(), "the inner tween finished");
                Assert.IsTrue(!inner.enabled, "and stopped");
                Assert.AreEqual("main", string.Join(" ", receiver.heard.ToArray()), "the message");
                Assert.IsTrue(UITweenBase.finishingTween == null, "no finish running");
                log.Clear();
                tween.Play();
                Assert.AreEqual("late first", string.Join(" ", log.ToArray()), "added ones first, once gone");
                log.Clear();
                tween.SetOnFinished(() => log.Add("only"));
                tween.Play();
                Assert.AreEqual("only", string.Join(" ", log.ToArray()), "replaced");

                log.Clear();
                tween.SetOnFinished(() => { throw new InvalidOperationException("no"); });
                tween.AddOnFinished(() => log.Add("after"));
                receiver.heard.Clear();
                List<string> lines = LogCapture.During(() => tween.Play());
                Assert.AreEqual(1, LogCapture.Count(lines, "E:"), "the throw logged");
                Assert.AreEqual("after", string.Join(" ", log.ToArray()), "the rest still runs");
                Assert.AreEqual(1, receiver.heard.Count, "and the message");
            }
        }

        [Test]
        public void BeginReusesTheUngroupedTween()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject go = scratch.Make("go");
                UIScaleTween grouped = go.AddComponent<UIScaleTween>();
                grouped.groupId = 1;
                UIScaleTween free = go.AddComponent<UIScaleTween>();
                free.playStyle = UITweenStyle.PingPong;
                free.startDelay = 0.25f;
                free.factor = 0.5f;
                free.amountPerDelta = -3f;
                int calls = 0;
                free.AddOnFinished(() => ++calls);
                UIScaleTween begun = UIScaleTween.Begin(go, 2f, new Vector3(2, 2, 2));
                Assert.AreEqual(free, begun, "the tween of group 0");
                Assert.IsTrue(begun.playStyle == UITweenStyle.Once && begun.factor == 0f &&
                                  begun.AmountPerDelta == 0.5f && begun.enabled,
                              "timing and direction start again");
                Assert.IsTrue(begun.startDelay == 0.25f && begun.finishedCallbacks.Count == 1, "delay and callbacks kept");
                free.groupId = 2;
                UIScaleTween third = UIScaleTween.Begin(go, 0f, new Vector3(3, 3, 3));
                Assert.IsTrue(third != free && third != grouped, "a new one when every tween has a group");
                Assert.IsTrue(go.transform.localScale == new Vector3(3, 3, 3) && !third.enabled,
                              "a duration of 0 applies the end at once");
            }
        }

        private static UIWidget PlainWidget(Scratch scratch, string name, GameObject parent)
        {
            UIPanel panel = UIScene.Panel(scratch, name + " panel", parent);
            return UIScene.Widget<MaterialWidget>(scratch, name, panel.gameObject, 0);
        }

        // Each kind of tween finds its target, blends its value and writes it.
        [Test]
        public void EachTweenWritesItsTarget()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject go = scratch.Make("rotating");
                UIRotationTween turn = UIRotationTween.Begin(go, 1f, Quaternion.Euler(new Vector3(0, 0, 270)));
                turn.Sample(0.5f, false);
                Assert.IsTrue(Near(135f, go.transform.localEulerAngles.z), "through the larger angle: " +
                                                                               go.transform.localEulerAngles);

                UIWidget widget = PlainWidget(scratch, "tall", null);
                widget.height = 50;
                UIHeightTween stale = widget.gameObject.AddComponent<UIHeightTween>();
                stale.from = 300;
                UIHeightTween grow = UIHeightTween.Begin(widget, 1f, 51);
                Assert.AreEqual(50, grow.from, "from the widget's own height");
                grow.from = 100;
                grow.to = 101;
                grow.Sample(0.5f, false);
                Assert.AreEqual(100, widget.height, "100.5 rounds to the even neighbour");
                UIWidthTween wide = UIWidthTween.Begin(widget, 0f, 80);
                Assert.IsTrue(widget.width == 80 && !wide.enabled, "the width at once");

                GameObject lamp = scratch.Make("lamp");
                Light light = lamp.AddComponent<Light>();
                UIColorTween dim = UIColorTween.Begin(lamp, 0f, Color.black);
                Assert.IsTrue(!light.enabled && dim.Value == Color.black, "black turns the light off");
                dim.Value = new Color(0.005f, 0.005f, 0.005f);
                Assert.IsTrue(light.enabled, "a colour above 0.01 turns it on");
                UIColorTween tint = UIColorTween.Begin(widget.gameObject, 0f, Color.red);
                Assert.IsTrue(widget.color == Color.red && tint.Color == Color.red, "the widget's colour");

                GameObject bare = scratch.Make("bare");
                UIAlphaTween none = UIAlphaTween.Begin(bare, 1f, 0.5f);
                Assert.IsTrue(none.from == 1f, "no target reads 1");
                none.Sample(1f, true);
                UIAlphaTween fade = UIAlphaTween.Begin(widget.transform.parent.gameObject, 1f, 0.25f);
                fade.Sample(0.5f, false);
                Assert.IsTrue(Near(0.625f, widget.transform.parent.GetComponent<UIPanel>().Alpha), "the panel's alpha");
                GameObject sprite = scratch.Make("sprite");
                SpriteRenderer sr = sprite.AddComponent<SpriteRenderer>();
                UIAlphaTween.Begin(sprite, 0f, 0.5f);
                Assert.IsTrue(Near(0.5f, sr.color.a) && sr.color.r == 1f, "only the sprite renderer's alpha");

                GameObject eye = scratch.Make("eye");
                Camera camera = eye.AddComponent<Camera>();
                UIFieldOfViewTween zoom = UIFieldOfViewTween.Begin(eye, 1f, 90f);
                zoom.easingCurve = new AnimationCurve(new[] { new Keyframe(0f, 0f, 2f, 2f), new Keyframe(1f, 2f, 2f, 2f) });
                zoom.Sample(1f, false);
                Assert.IsTrue(Near(zoom.from + 2f * (90f - zoom.from), camera.fieldOfView), "an overshooting zoom");
                UIOrthoSizeTween.Begin(eye, 0f, 7f);
                Assert.IsTrue(Near(7f, camera.orthographicSize), "the orthographic size");

                GameObject a = scratch.Make("a"), b = scratch.Make("b"), mover = scratch.Make("mover");
                a.transform.position = new Vector3(0, 0, 0);
                b.transform.position = new Vector3(10, 20, 0);
                b.transform.localScale = new Vector3(3, 3, 3);
                UITransformTween travel = UITransformTween.Begin(mover, 1f, a.transform, b.transform);
                travel.parentWhenFinished = true;
                travel.Sample(0.5f, false);
                Assert.IsTrue(mover.transform.position == new Vector3(5, 10, 0) &&
                                  mover.transform.localScale == new Vector3(2, 2, 2),
                              "half way: " + mover.transform.position);
                travel.Sample(1f, true);
                Assert.IsTrue(mover.transform.parent == b.transform, "the target's child at the end");

                // A scale tween asks the grid around it to lay out again; without one it stops asking.
                GameObject grid = scratch.Make("grid");
                UIVariableGrid table = grid.AddComponent<UIVariableGrid>();
                GameObject cell = scratch.Make("cell", grid);
                UIScaleTween pop = UIScaleTween.Begin(cell, 1f, new Vector3(2, 2, 2));
                pop.updateTable = true;
                pop.Sample(0.5f, false);
                Assert.IsTrue(table.LayoutRequested && cell.transform.localScale == new Vector3(1.5f, 1.5f, 1.5f),
                              "the grid asked");
                UIScaleTween lone = UIScaleTween.Begin(scratch.Make("lone"), 1f, Vector3.zero);
                lone.updateTable = true;
                lone.Sample(0.5f, false);
                Assert.IsTrue(!lone.updateTable, "no grid: no more asking");
            }
        }

        // A size tween that asks for a table update has the variable grid around it lay its
        // children out again: the cell after the one that grew moves on by as much as it grew.
        // (tween, the grid's columns, the second cell's move from its place before)
        [Test]
        public void SizeTweensLayTheirTableOutAgain()
        {
            object[,] cases = { { "width", 0, new Vector3(40f, 0f, 0f) }, { "height", 1, new Vector3(0f, -40f, 0f) },
                                { "scale", 0, new Vector3(20f, 0f, 0f) }, { "none", 0, Vector3.zero } };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel panel = UIScene.Panel(scratch, "panel");
                    GameObject grid = scratch.Make("grid", panel.gameObject);
                    MaterialWidget a = UIScene.Widget<MaterialWidget>(scratch, "a", grid, 0);
                    MaterialWidget b = UIScene.Widget<MaterialWidget>(scratch, "b", grid, 0);
                    a.width = b.width = 20;
                    a.height = b.height = 20;
                    UIVariableGrid table = grid.AddComponent<UIVariableGrid>();
                    table.Columns = (int)cases[row, 1];
                    table.Sorting = UIVariableGrid.SortMode.ByName;
                    UIScene.Frames(2);
                    Vector3 before = b.transform.localPosition;
                    switch ((string)cases[row, 0])
                    {
                    case "width":
                        UIWidthTween.Begin(a, 0.05f, 60).updateTable = true;
                        break;
                    case "height":
                        UIHeightTween.Begin(a, 0.05f, 60).updateTable = true;
                        break;
                    case "scale":
                        UIScaleTween.Begin(a.gameObject, 0.05f, new Vector3(2f, 2f, 1f)).updateTable = true;
                        break;
                    }
                    UIScene.Frames(10);
                    Vector3 moved = b.transform.localPosition - before;
                    Assert.IsTrue((moved - (Vector3)cases[row, 2]).magnitude < 0.01f,
                                  cases[row, 0] + ": the second cell moved by " + moved + ", expected " + cases[row, 2]);
                    Assert.IsTrue(!table.enabled && !table.LayoutRequested, cases[row, 0] + ": the grid rests again");
                }
            }
        }

        // In local space an anchored widget moves with its anchors, so that the anchoring keeps
        // the new place.
        [Test]
        public void PositionTweensMoveAnchoredWidgetsWithTheirAnchors()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                MaterialWidget target = UIScene.Widget<MaterialWidget>(scratch, "target", panel.gameObject, 0);
                target.width = target.height = 100;
                MaterialWidget w = UIScene.Widget<MaterialWidget>(scratch, "w", panel.gameObject, 1);
                w.leftAnchor.Set(target.transform, 0f, 10f);
                w.rightAnchor.Set(target.transform, 0f, 30f);
                w.bottomAnchor.Set(target.transform, 0f, 10f);
                w.topAnchor.Set(target.transform, 0f, 30f);
                w.ResetAndUpdateAnchors();
                UIScene.Frame();
                Vector3 start = w.transform.localPosition;
                UIPositionTween move = UIPositionTween.Begin(w.gameObject, 1f, start + new Vector3(20.4f, -10f, 0));
                move.enabled = false;
                move.Sample(1f, true);
                UIScene.Frames(2);
                Assert.IsTrue(w.transform.localPosition == start + new Vector3(20, -10, 0),
                              "kept after re-anchoring: " + w.transform.localPosition + " from " + start + " anchors " +
                                  w.leftAnchor.absolute + "," + w.bottomAnchor.absolute);
                Assert.AreEqual(30, w.leftAnchor.absolute, "the left offset moved");
                Assert.AreEqual(0, w.bottomAnchor.absolute, "the bottom offset moved");

                GameObject plain = scratch.Make("plain");
                UIPositionTween.Begin(plain, 0f, new Vector3(1, 2, 3), true);
                Assert.IsTrue(plain.transform.position == new Vector3(1, 2, 3), "world space");
            }
        }

        [Test]
        public void VolumeTweensNeedASource()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject silent = scratch.Make("silent");
                UIVolumeTween none = null;
                List<string> lines = LogCapture.During(() => none = UIVolumeTween.Begin(silent, 1f, 0.5f));
                Assert.AreEqual(1, LogCapture.Count(lines, "E:"), "an error");
                Assert.IsTrue(none.from == 0f && !none.enabled, "reads 0 and stops");

                GameObject speaker = scratch.Make("speaker");
                AudioSource source = scratch.Make("inner", speaker).AddComponent<AudioSource>();
                source.volume = 1f;
                UIVolumeTween fade = UIVolumeTween.Begin(speaker, 0f, 0f);
                Assert.IsTrue(Near(1f, source.volume) && fade.enabled, "not at once");
                UIScene.Frame();
                Assert.IsTrue(source.volume == 0f && !source.enabled && !fade.enabled, "silent and off after an update");
            }
        }
    }
}
