using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // A popup under a panel with a legacy animation of one clip, "pop", moving it along x from 0
    // to 10 over one second.
    public sealed class PopupAnimation : IDisposable
    {
        public readonly Scratch scratch = new Scratch();
        public readonly GameObject panel;
        public readonly GameObject popup;
        public readonly Animation anim;
        public readonly AnimationClip clip;

        public PopupAnimation()
        {
            UIScene.AssertClean();
            panel = UIScene.Panel(scratch, "panel").gameObject;
            popup = scratch.Make("popup", panel);
            anim = popup.AddComponent<Animation>();
            clip = new AnimationClip();
            clip.name = "pop";
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 10));
            anim.AddClip(clip, "pop");
            anim.clip = clip;
            anim.playAutomatically = false;
        }

        public AnimationState State
        {
            get { return anim["pop"]; }
        }

        public float X
        {
            get { return popup.transform.localPosition.x; }
        }

        // Frames of 0.1 s of real time, up to a limit, until the player stops.
        public int RunOut(UIAnimationPlayer player)
        {
            int frames = 0;
            while (player.enabled && frames < 40)
            {
                TestPlatform.FrameStep(0.1f);
                ++frames;
            }
            return frames;
        }

        public void Dispose()
        {
            scratch.Dispose();
            Object.DestroyImmediate(clip);
        }
    }

    public class UIAnimationPlayerTests
    {
        private static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 1e-3f;
        }

        [Test]
        public void DirectionsForwardBackwardAndToggle()
        {
            using (PopupAnimation p = new PopupAnimation())
            {
                int finished = 0;
                UIAnimationPlayer player = UIAnimationPlayer.Play(p.anim, "pop", UIPlayDirection.Reverse);
                UIEventCallback.Add(player.FinishedHandlers, () =>
                {
                    Assert.IsTrue(UIAnimationPlayer.current == player, "current while the handlers run");
                    ++finished;
                });
                Assert.IsTrue(Near(10f, p.X) && !p.anim.enabled && player.enabled && player.IsRunning,
                              "backward from 0: at the end first, the animation driven by hand");
                p.RunOut(player);
                Assert.IsTrue(Near(0f, p.X) && p.State.time == 0f && finished == 1 && !player.IsRunning,
                              "played back to the start, finished once");
                Assert.IsTrue(UIAnimationPlayer.current == null, "no player current afterwards");

                player = UIAnimationPlayer.Play(p.anim, UIPlayDirection.Toggle);
                Assert.IsTrue(player.CurrentDirection == 1 && player.FinishedHandlers.Count == 0,
                              "toggle after a reverse: forward, earlier handlers dropped");
                p.RunOut(player);
                Assert.IsTrue(Near(10f, p.X) && finished == 1, "at the end, the old handler not run");
                player = UIAnimationPlayer.Play(p.anim, UIPlayDirection.Toggle);
                Assert.AreEqual(-1, player.CurrentDirection, "a second toggle: backward");
                TestPlatform.FrameStep(0.1f);
                TestPlatform.FrameStep(0.1f);
                float part = p.X;
                Assert.IsTrue(part < 10f && part > 0f, "on the way back: " + part);
                player.Finish();
                Assert.IsTrue(Near(0f, p.X) && player.notify, "finish winds to the start of a backward play");
                player.Reset();
                Assert.IsTrue(Near(10f, p.X) && player.notify, "reset winds to its end, without callbacks");
            }
        }

        [Test]
        public void RealTimeDrivesItWhileTheGameIsPaused()
        {
            float scale = Time.timeScale;
            using (PopupAnimation p = new PopupAnimation())
            {
                try
                {
                    Time.timeScale = 0f;
                    UIAnimationPlayer player = UIAnimationPlayer.Play(p.anim, "pop", UIPlayDirection.Forward);
                    TestPlatform.FrameStep(0.1f);
                    TestPlatform.FrameStep(0.1f);
                    float x = p.X;
                    Assert.IsTrue(x > 0f && x < 10f, "moved on real time: " + x);
                    TestPlatform.FrameStep(0f);
                    Assert.IsTrue(p.X == x && player.enabled, "a frame without real time changes nothing");
                }
                finally
                {
                    Time.timeScale = scale;
                }
            }
        }

        [Test]
        public void DisableAfterForwardAndInactiveObjects()
        {
            using (PopupAnimation p = new PopupAnimation())
            {
                UIAnimationPlayer player = UIAnimationPlayer.Play(p.anim, "pop", UIPlayDirection.Reverse,
                                                                  UIEnableCondition.KeepInactive,
                                                                  UIDisableCondition.DisableAfterForward);
                p.RunOut(player);
                Assert.IsTrue(p.popup.activeSelf, "ended backward: still active");
                player = UIAnimationPlayer.Play(p.anim, "pop", UIPlayDirection.Forward, UIEnableCondition.KeepInactive,
                                                UIDisableCondition.DisableAfterForward);
                p.RunOut(player);
                Assert.IsTrue(!p.popup.activeSelf, "ended forward: deactivated");

                Assert.IsTrue(UIAnimationPlayer.Play(p.anim, "pop", UIPlayDirection.Reverse) == null &&
                                  UIAnimationPlayer.Play(p.anim, "pop", UIPlayDirection.Reverse,
                                                         UIEnableCondition.IgnoreInactive,
                                                         UIDisableCondition.DoNotDisable) == null,
                              "inactive: nothing played");
                player = UIAnimationPlayer.Play(p.anim, "pop", UIPlayDirection.Reverse,
                                                UIEnableCondition.ActivateThenPlay, UIDisableCondition.DoNotDisable);
                Assert.IsTrue(player != null && p.popup.activeSelf && player.IsRunning, "activated, then played");
            }
        }

        [Test]
        public void ASwitchPlaysItsAnimationBothWays()
        {
            using (PopupAnimation p = new PopupAnimation())
            {
                UISwitch box = p.scratch.Make("box", p.panel).AddComponent<UISwitch>();
                box.CheckAnimation = p.anim;
                UIScene.Frame();
                Assert.IsTrue(Near(0f, p.X) && !p.popup.GetComponent<UIAnimationPlayer>().enabled,
                              "off at start: wound to the start at once");
                box.Value = true;
                UIAnimationPlayer player = p.popup.GetComponent<UIAnimationPlayer>();
                Assert.IsTrue(player.enabled && player.CurrentDirection == 1, "turned on: played forward");
                p.RunOut(player);
                Assert.IsTrue(Near(10f, p.X), "at the end");
                box.Value = false;
                Assert.IsTrue(player.CurrentDirection == -1 && player.enabled, "turned off: backward");
            }
        }
    }
}
