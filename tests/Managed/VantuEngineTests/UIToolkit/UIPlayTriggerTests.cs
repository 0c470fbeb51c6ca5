using System;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIPlayTriggerTests
    {
        // A trigger's object and a target under one panel; the target holds a 0.1 s move.
        private sealed class TweenScene : IDisposable
        {
            public readonly Scratch scratch = new Scratch();
            public readonly GameObject panel, own, target;
            public readonly UITweenTrigger trigger;
            public readonly UIPositionTween move;

            public TweenScene()
            {
                UIScene.AssertClean();
                panel = UIScene.Panel(scratch, "panel").gameObject;
                own = scratch.Make("own", panel);
                target = scratch.Make("target", panel);
                move = AddTween<UIPositionTween>(target, 0.1f);
                move.to = new Vector3(10f, 0f, 0f);
                trigger = own.AddComponent<UITweenTrigger>();
                trigger.TweenObject = target;
            }

            public static T AddTween<T>(GameObject go, float duration) where T : UITweenBase
            {
                T tween = go.AddComponent<T>();
                tween.duration = duration;
                tween.enabled = false;
                return tween;
            }

            public void Dispose()
            {
                scratch.Dispose();
            }
        }

        [Test]
        public void PressBothPlaysForwardAndBackOnDragOutAndRelease()
        {
            using (TweenScene s = new TweenScene())
            {
                s.trigger.TriggerEvent = UIPlayTrigger.PressBoth;
                UIScene.Frame();
                UIControlScene.Send(s.own, "OnPress", true);
                Assert.IsTrue(s.move.enabled && s.move.Direction == 1, "press: forward");
                UIControlScene.Send(s.own, "OnDragOut", s.own);
                Assert.AreEqual(-1, s.move.Direction, "dragged out: backward");
                s.move.Play(true);
                UIControlScene.Send(s.own, "OnDragOut", s.own);
                Assert.AreEqual(1, s.move.Direction, "a second drag out plays nothing");
                UIControlScene.Send(s.own, "OnPress", false);
                Assert.AreEqual(-1, s.move.Direction, "the release plays backward again");
            }
        }

        [Test]
        public void ReverseClicksToggleWithDisableAfterAndNoTweens()
        {
            using (TweenScene s = new TweenScene())
            {
                s.trigger.PlayMode = UIPlayDirection.Reverse;
                UIScene.Frame();
                UIControlScene.Send(s.own, "OnClick");
                Assert.IsTrue(s.move.Direction == -1, "reverse with click: backward");
                UIControlScene.Send(s.own, "OnDoubleClick");
                UIControlScene.Send(s.own, "OnHover", true);
                Assert.IsTrue(s.move.Direction == -1, "other events play nothing");
            }
            using (TweenScene s = new TweenScene())
            {
                s.trigger.PlayMode = UIPlayDirection.Toggle;
                s.trigger.AfterFinish = UIDisableCondition.DisableAfterForward;
                UIScene.Frame();
                UIControlScene.Send(s.own, "OnClick");
                UIScene.Frames(10);
                Assert.IsTrue(!s.target.activeSelf, "a toggle that ends forward: deactivated");
                s.target.SetActive(true);
                UIControlScene.Send(s.own, "OnClick");
                Assert.IsTrue(s.move.Direction == -1, "the next toggle goes backward");
                UIScene.Frames(10);
                Assert.IsTrue(s.target.activeSelf, "a toggle that ends backward: still active");
                s.target.SetActive(false);
                UIControlScene.Send(s.own, "OnClick");
                Assert.IsTrue(!s.target.activeSelf, "inactive and kept inactive: nothing");
                s.trigger.WhenInactive = UIEnableCondition.ActivateThenPlay;
                UIControlScene.Send(s.own, "OnClick");
                Assert.IsTrue(s.target.activeSelf && s.move.enabled, "activated, then played");
            }
            using (TweenScene s = new TweenScene())
            {
                GameObject bare = s.scratch.Make("bare", s.panel);
                s.trigger.TweenObject = bare;
                s.trigger.AfterFinish = UIDisableCondition.DisableAfterReverse;
                UIScene.Frame();
                UIControlScene.Send(s.own, "OnClick");
                Assert.IsTrue(!bare.activeSelf, "no tweens and a disable condition: deactivated at once");
            }
        }

        [Test]
        public void TwoTweensOfTheGroupFinishOnce()
        {
            using (TweenScene s = new TweenScene())
            {
                UIScaleTween grow = TweenScene.AddTween<UIScaleTween>(s.target, 0.2f);
                grow.to = new Vector3(2f, 2f, 2f);
                UIAlphaTween other = TweenScene.AddTween<UIAlphaTween>(s.target, 0.1f);
                other.groupId = 5;
                int finished = 0;
                UIEventCallback.Add(s.trigger.FinishedHandlers, () =>
                {
                    Assert.IsTrue(UITweenTrigger.Current == s.trigger, "current while the handlers run");
                    ++finished;
                });
                UIScene.Frame();
                UIControlScene.Send(s.own, "OnClick");
                Assert.IsTrue(!other.enabled, "another group's tween is not played");
                UIScene.Frames(7);
                Assert.IsTrue(!s.move.enabled && grow.enabled && finished == 0, "the first has ended: not yet");
                UIScene.Frames(10);
                Assert.IsTrue(!grow.enabled && finished == 1, "both ended: once");
                s.trigger.PlayMode = UIPlayDirection.Reverse;
                UIControlScene.Send(s.own, "OnClick");
                UIScene.Frames(15);
                Assert.AreEqual(2, finished, "once more for the play back");
            }
        }

        // However the group's tweens end (at once for no duration, or later), one play runs the
        // finished handlers once, after the last has ended: durations of the group's tweens ->
        // handler runs just after the click and once all have ended.
        [Test]
        public void TweensThatEndAtOnceFinishTheGroupOnce()
        {
            object[,] cases = { { new[] { 0f, 0f }, 1, 1 }, { new[] { 0f, 0f, 0f }, 1, 1 },
                                { new[] { 0f, 0.1f }, 0, 1 }, { new[] { 0.1f, 0f }, 0, 1 },
                                { new[] { 0.1f, 0.1f }, 0, 1 } };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                using (TweenScene s = new TweenScene())
                {
                    float[] durations = (float[])cases[row, 0];
                    s.move.duration = durations[0];
                    for (int i = 1; i < durations.Length; ++i)
                        TweenScene.AddTween<UIScaleTween>(s.target, durations[i]).to = new Vector3(2f, 2f, 2f);
                    int finished = 0;
                    UIEventCallback.Add(s.trigger.FinishedHandlers, () => ++finished);
                    UIScene.Frame();
                    UIControlScene.Send(s.own, "OnClick");
                    UIScene.Frame();
                    int early = finished;
                    UIScene.Frames(10);
                    string what = "durations " + string.Join(", ", Array.ConvertAll(durations, d => d.ToString()));
                    Assert.AreEqual(cases[row, 1], early, what + ": runs just after the click");
                    Assert.AreEqual(cases[row, 2], finished, what + ": runs once all have ended");
                }
            }
        }

        [Test]
        public void AnimationTriggersPlayTwoWayOnceAndFollowSwitches()
        {
            using (PopupAnimation p = new PopupAnimation())
            {
                GameObject own = p.scratch.Make("own", p.panel);
                UIAnimationTrigger hover = own.AddComponent<UIAnimationTrigger>();
                hover.TargetAnimation = p.anim;
                hover.AnimationName = "pop";
                hover.TriggerEvent = UIPlayTrigger.HoverBoth;
                int finished = 0;
                UIEventCallback.Add(hover.FinishedHandlers, () => ++finished);
                UIScene.Frame();
                UIControlScene.Send(own, "OnHover", true);
                UIAnimationPlayer player = p.popup.GetComponent<UIAnimationPlayer>();
                p.RunOut(player);
                Assert.IsTrue(Math.Abs(p.X - 10f) < 1e-3f && finished == 1, "hovered in: played to the end");
                UIControlScene.Send(own, "OnHover", true);
                Assert.IsTrue(!player.enabled && Math.Abs(p.X - 10f) < 1e-3f, "a second hover in plays nothing");
                UIControlScene.Send(own, "OnHover", false);
                Assert.IsTrue(player.enabled && player.CurrentDirection == -1, "hovered out: backward");
                p.RunOut(player);
                Assert.AreEqual(2, finished, "finished again");

                UISwitch box = own.AddComponent<UISwitch>();
                hover.enabled = false;
                hover.TriggerEvent = UIPlayTrigger.SwitchOn;
                hover.enabled = true;
                UIScene.Frame();
                box.Value = true;
                Assert.IsTrue(player.enabled && player.CurrentDirection == 1, "the switch turning on: forward");
                p.RunOut(player);
                box.Value = false;
                Assert.IsTrue(!player.enabled, "turning off plays nothing for SwitchOn");
                hover.TriggerEvent = UIPlayTrigger.SwitchOff;
                UISwitch.Current = box;
                try
                {
                    hover.OnSwitchChanged();
                }
                finally
                {
                    UISwitch.Current = null;
                }
                Assert.IsTrue(player.enabled && player.CurrentDirection == -1, "a caller reports the switch off: backward");
                p.RunOut(player);

                UICamera.currentTouchId = -2;
                hover.TriggerEvent = UIPlayTrigger.Click;
                UIControlScene.Send(own, "OnClick");
                Assert.IsTrue(!player.enabled, "a right-button click plays nothing");
                UICamera.currentTouchId = -1;
                UIControlScene.Send(own, "OnClick");
                Assert.IsTrue(player.enabled, "a left-button click plays");
            }
        }
    }
}
