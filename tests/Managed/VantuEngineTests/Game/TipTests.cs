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
                // The overlay's widgets under a panel of its own, so that they make none.
                root = new GameObject("Tips");
                root.AddComponent<UIPanel>();
                overlay = root.AddComponent<TipsOverlay>();
                overlay.textLabel = Child("Text").AddComponent<UITextLabel>();
                overlay.pictureWidget = Child("Picture").AddComponent<UITextureWidget>();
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
                Assert.IsTrue(!o.overlay.textLabel.gameObject.activeSelf && !o.overlay.pictureWidget.gameObject.activeSelf &&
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
                Assert.IsTrue(o.overlay.pointer.activeSelf && o.overlay.textLabel.gameObject.activeSelf, "pointer and text shown");
                o.overlay.OnTargetTouched();
                TestPlatform.NextFrame(0.02f);
                Assert.IsTrue(o.profile.HasEntry("second") && !o.overlay.pointer.activeSelf,
                              "the touch on the target dismisses it");
            }
        }

        private sealed class Texts : ITextLookup
        {
            public string Text(string key) { return "text of " + key; }
            public string Format(string key, object[] arguments) { return Text(key); }
        }

        // A shown tip puts the text of its key in the label and its picture in the picture widget,
        // and the four frame rectangles close around its target. (frame, its anchors as relative
        // and absolute values of left, right, bottom and top, its edges around a 40 by 20 target
        // at (100, 50))
        [Test]
        public void AShownTipShowsItsTextAndPictureAndFramesItsTarget()
        {
            using (Overlay o = new Overlay())
            {
                LocalizedText.Lookup = new Texts();
                Texture2D picture = new Texture2D(2, 2);
                try
                {
                    LevelContext.currentLevelIndex = 0;
                    UIWidget target = o.Child("Target").AddComponent<UIWidget>();
                    target.width = 40;
                    target.height = 20;
                    target.transform.localPosition = new Vector3(100, 50, 0);
                    object[,] frames = { { "top", new[] { 0f, 0, 1, 0, 1, 0, 1, 10 }, "80..120,60..70" },
                                         { "bottom", new[] { 0f, 0, 1, 0, 0, -10, 0, 0 }, "80..120,30..40" },
                                         { "left", new[] { 0f, -10, 0, 0, 0, 0, 1, 0 }, "70..80,40..60" },
                                         { "right", new[] { 1f, 0, 1, 10, 0, 0, 1, 0 }, "120..130,40..60" } };
                    UIWidget[] rects = new UIWidget[4];
                    for (int i = 0; i < 4; i++)
                    {
                        rects[i] = o.Child((string)frames[i, 0]).AddComponent<UIWidget>();
                        float[] a = (float[])frames[i, 1];
                        rects[i].leftAnchor.Set(a[0], a[1]);
                        rects[i].rightAnchor.Set(a[2], a[3]);
                        rects[i].bottomAnchor.Set(a[4], a[5]);
                        rects[i].topAnchor.Set(a[6], a[7]);
                    }
                    o.overlay.frameTop = rects[0];
                    o.overlay.frameBottom = rects[1];
                    o.overlay.frameLeft = rects[2];
                    o.overlay.frameRight = rects[3];
                    TipRecord tip = Tip("framed", 1, "");
                    tip.text = "tip.touch";
                    tip.picture = picture;
                    tip.target = target;
                    tip.pointAtTarget = true;
                    TestPlatform.FrameStep(0.02f);
                    Assert.AreEqual(TipsOverlay.ResultShown, o.overlay.TryShow(tip), "shown");
                    Assert.IsTrue(o.overlay.textLabel.Text == "text of tip.touch" && o.overlay.textLabel.gameObject.activeSelf,
                                  "the label shows the key's text: " + o.overlay.textLabel.Text);
                    Assert.IsTrue(o.overlay.pictureWidget.MainTexture == picture && o.overlay.pictureWidget.gameObject.activeSelf,
                                  "the picture widget shows the picture");
                    for (int i = 0; i < 4; i++)
                    {
                        UIWidget r = rects[i];
                        Assert.IsTrue(r.leftAnchor.target == target.transform && r.rightAnchor.target == target.transform &&
                                          r.bottomAnchor.target == target.transform && r.topAnchor.target == target.transform,
                                      frames[i, 0] + ": anchored to the target");
                        Vector3[] c = r.LocalCorners;
                        Vector3 p = r.transform.localPosition;
                        Assert.AreEqual(frames[i, 2], (p.x + c[0].x) + ".." + (p.x + c[2].x) + "," + (p.y + c[0].y) + ".." + (p.y + c[2].y),
                                        frames[i, 0] + ": placed at once");
                    }
                }
                finally
                {
                    LocalizedText.Lookup = LocalizedText.Default;
                    Object.DestroyImmediate(picture);
                }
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
