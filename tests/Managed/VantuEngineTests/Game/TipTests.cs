using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameBoard
{
    public class TipTests
    {
        private sealed class CountingLock : IInputLock
        {
            public int locks;
            public void Lock(object caller) { locks++; }
            public void Unlock(object caller) { locks--; }
        }

        private sealed class Overlay : IDisposable
        {
            public readonly SessionTipProfile profile = new SessionTipProfile();
            public readonly CountingLock inputLock = new CountingLock();
            public readonly GameObject root;
            public readonly List<GameObject> others = new List<GameObject>();
            public readonly TipsOverlay overlay;
            private readonly int m_PreviousLevel = LevelContext.currentLevelIndex;

            public Overlay()
            {
                TipServices.Profile = profile;
                TipServices.InputLock = inputLock;
                root = new GameObject("Tips");
                overlay = root.AddComponent<TipsOverlay>();
                overlay.textLabel = Child("Text");
                overlay.pictureWidget = Child("Picture");
                overlay.continueButton = Child("Continue");
                overlay.pointer = Child("Pointer");
            }

            public GameObject Child(string name)
            {
                GameObject o = new GameObject(name);
                o.transform.parent = root.transform;
                return o;
            }

            public void Dispose()
            {
                Object.DestroyImmediate(root);
                foreach (GameObject other in others)
                    Object.DestroyImmediate(other);
                TipServices.Reset();
                LevelContext.currentLevelIndex = m_PreviousLevel;
                Assert.IsTrue(TipsOverlay.instance == null && TipsOverlay.current == null, "the overlay is gone");
            }
        }

        private static TipRecord Tip(string id, int level, string prerequisite)
        {
            TipRecord tip = new TipRecord();
            tip.id = id;
            tip.level = level;
            tip.prerequisiteId = prerequisite;
            tip.pointAtTarget = false;
            return tip;
        }

        [Test]
        public void TipsShowOnceAtTheirLevelOneAtATime()
        {
            using (Overlay o = new Overlay())
            {
                TipRecord first = Tip("first", 3, "");
                first.lockInput = true;
                LevelContext.currentLevelIndex = 1;
                Assert.AreEqual(TipsOverlay.ResultRefused, o.overlay.TryShow(first), "level 2: not yet");
                LevelContext.currentLevelIndex = 2;
                Assert.AreEqual(TipsOverlay.ResultShown, o.overlay.TryShow(first), "level 3: shown");
                Assert.IsTrue(TipsOverlay.current == first && o.inputLock.locks == 1, "current, input locked");
                Assert.IsTrue(!o.overlay.textLabel.activeSelf && !o.overlay.pictureWidget.activeSelf &&
                                  o.overlay.continueButton.activeSelf,
                              "no text, no picture: their widgets hidden; no target: the continue button");
                Assert.AreEqual(TipsOverlay.ResultBusy, o.overlay.TryShow(Tip("other", 3, "")), "one tip at a time");
                o.overlay.OnContinue();
                TestPlatform.NextFrame(0.02f);
                Assert.IsTrue(TipsOverlay.current == null && o.inputLock.locks == 0 && o.profile.HasEntry("first") &&
                                  !o.root.activeSelf,
                              "dismissed after a frame: seen, input unlocked, the overlay hidden");
                Assert.AreEqual(TipsOverlay.ResultSeen, o.overlay.TryShow(first), "never again");
                o.profile.legacy = true;
                Assert.AreEqual(TipsOverlay.ResultRefused, o.overlay.TryShow(Tip("other", 3, "")), "tips off");
            }
        }

        [Test]
        public void ATipWaitsForItsPrerequisiteAndItsTarget()
        {
            using (Overlay o = new Overlay())
            {
                LevelContext.currentLevelIndex = 0;
                GameObject target = o.Child("Target");
                target.transform.parent = null;
                o.others.Add(target);
                target.SetActive(false);
                TipRecord pointing = Tip("second", 1, "first");
                pointing.target = target.transform;
                pointing.pointAtTarget = true;
                pointing.text = "tip.second";
                // The trigger stands on a root of its own, as the game's stand under their screens.
                GameObject holder = new GameObject("Trigger");
                o.others.Add(holder);
                TipTrigger trigger = holder.AddComponent<TipTrigger>();
                trigger.tip = pointing;
                trigger.retryWhileBlocked = true;
                trigger.Refresh();
                Assert.IsTrue(!trigger.enabled && TipsOverlay.current == null, "prerequisite unseen: the trigger gives up");

                Assert.AreEqual(TipsOverlay.ResultShown, o.overlay.TryShow(Tip("first", 1, "")), "the prerequisite shows");
                o.overlay.OnContinue();
                TestPlatform.NextFrame(0.02f);
                Assert.IsTrue(trigger.enabled && TipsOverlay.current == null,
                              "its dismissal asks again; the target is not active yet, so the trigger retries");
                target.SetActive(true);
                // The host runs no behaviour updates, so the trigger's next retry is called here.
                trigger.Refresh();
                Assert.IsTrue(TipsOverlay.current == pointing && !trigger.enabled, "shown once its target is active");
                Assert.IsTrue(o.overlay.pointer.activeSelf && o.overlay.textLabel.activeSelf, "pointer and text shown");
                o.overlay.OnTargetTouched();
                TestPlatform.NextFrame(0.02f);
                Assert.IsTrue(o.profile.HasEntry("second") && !o.overlay.pointer.activeSelf,
                              "the touch on the target dismisses it");
            }
        }

        [Test]
        public void ATipIsDismissedOnceWhateverTouchesItInOneFrame()
        {
            using (Overlay o = new Overlay())
            {
                LevelContext.currentLevelIndex = 0;
                TipRecord tip = Tip("once", 1, "");
                tip.lockInput = true;
                Assert.AreEqual(TipsOverlay.ResultShown, o.overlay.TryShow(tip), "shown");
                UIEventForwarder forwarder = o.overlay.continueButton.GetComponent<UIEventForwarder>();
                Assert.IsTrue(forwarder != null && forwarder.onClick != null, "the continue handler waits on the button");
                forwarder.gameObject.SendMessage("OnClick", SendMessageOptions.DontRequireReceiver);
                Assert.IsTrue(forwarder.onClick == null, "it leaves at its first touch");
                o.overlay.OnContinue();
                TestPlatform.NextFrame(0.02f);
                Assert.AreEqual(0, o.inputLock.locks, "the input is unlocked once");
                Assert.IsTrue(TipsOverlay.current == null && o.profile.HasEntry("once"), "dismissed");
            }
        }
    }
}
