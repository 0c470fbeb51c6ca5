using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // Value bars, sliders and scroll tracks on widgets under a panel.
    public class UIValueBarTests
    {
        private static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 1e-4f;
        }

        private static T Bar<T>(Scratch scratch, UIPanel panel, string name) where T : UIValueBar
        {
            return scratch.Make(name, panel.gameObject).AddComponent<T>();
        }

        private static MaterialWidget Rect(Scratch scratch, UIPanel panel, string name, int w, int h)
        {
            MaterialWidget widget = UIScene.Widget<MaterialWidget>(scratch, name, panel.gameObject, 1);
            widget.width = w;
            widget.height = h;
            return widget;
        }

        // The stepped value, the raw value kept when the step does not move, and one
        // announcement per change, none from inside a handler; NaN changes nothing.
        [Test]
        public void StepsRoundTheValueAndChangesAreAnnouncedOnce()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIValueBar bar = Bar<UIValueBar>(scratch, panel, "bar");
                List<string> heard = new List<string>();
                UIEventCallback.Add(bar.ChangeHandlers, () =>
                {
                    heard.Add(UIValueBar.Current.name + " " + UIValueBar.Current.Value.ToString("0.###"));
                    UIValueBar.Current.Value = 0f;
                });
                object[,] cases = {
                    // steps, raw before, value set, raw after, value after, announcements
                    { 5, 0.3f, 0.32f, 0.32f, 0.25f, "" },
                    { 5, 0.3f, 0.9f, 0f, 0f, "bar 1" },
                    { 1, 0.3f, 0.32f, 0f, 0f, "bar 0.32" },
                    { 0, 0.5f, 0.5f, 0.5f, 0.5f, "" },
                    { 0, 0.5f, float.NaN, 0.5f, 0.5f, "" },
                    { 0, 0.5f, 2f, 0f, 0f, "bar 1" },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    bar.Steps = (int)cases[i, 0];
                    bar.rawValue = (float)cases[i, 1];
                    heard.Clear();
                    bar.Value = (float)cases[i, 2];
                    Assert.IsTrue(Near((float)cases[i, 3], bar.rawValue) && Near((float)cases[i, 4], bar.Value),
                                  "case " + i + ": raw " + bar.rawValue + ", value " + bar.Value);
                    Assert.AreEqual(cases[i, 5], string.Join("|", heard.ToArray()), "case " + i);
                    Assert.IsTrue(UIValueBar.Current == null, "no bar current afterwards");
                }
                bar.Steps = 30;
                bar.rawValue = 3f;
                bar.gameObject.SendMessage("OnValidate");
                Assert.IsTrue(bar.Steps == 20 && bar.rawValue == 1f, "validation clamps");
            }
        }

        // A filled sprite keeps a radial fill and follows the bar's axis otherwise; a plain
        // foreground draws a part of itself and is switched off at (nearly) zero.
        [Test]
        public void TheForegroundIsFilledOrCutAlongTheBar()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIValueBar bar = Bar<UIValueBar>(scratch, panel, "bar");
                UISprite sprite = UIScene.Widget<UISprite>(scratch, "fill", panel.gameObject, 1);
                sprite.Type = UISpriteType.Filled;
                bar.Foreground = sprite;
                object[,] fills = {
                    { UIValueBar.UIFillDirection.LeftToRight, UISpriteBase.UIFillDirection.Horizontal,
                      UISpriteBase.UIFillDirection.Horizontal, false },
                    { UIValueBar.UIFillDirection.TopToBottom, UISpriteBase.UIFillDirection.Horizontal,
                      UISpriteBase.UIFillDirection.Vertical, true },
                    { UIValueBar.UIFillDirection.RightToLeft, UISpriteBase.UIFillDirection.Vertical,
                      UISpriteBase.UIFillDirection.Horizontal, true },
                    { UIValueBar.UIFillDirection.BottomToTop, UISpriteBase.UIFillDirection.Radial180,
                      UISpriteBase.UIFillDirection.Radial180, false },
                };
                for (int i = 0; i < fills.GetLength(0); ++i)
                {
                    sprite.FillDirection = (UISpriteBase.UIFillDirection)fills[i, 1];
                    sprite.Invert = false;
                    bar.fillDirection = (UIValueBar.UIFillDirection)fills[i, 0];
                    bar.rawValue = 0.4f;
                    bar.Refresh();
                    Assert.IsTrue(sprite.FillDirection == (UISpriteBase.UIFillDirection)fills[i, 2] &&
                                      sprite.Invert == (bool)fills[i, 3] && Near(0.4f, sprite.FillAmount),
                                  "fill " + i + ": " + sprite.FillDirection + " " + sprite.Invert);
                }

                MaterialWidget plain = Rect(scratch, panel, "plain", 100, 20);
                bar.Foreground = plain;
                object[,] cuts = {
                    { UIValueBar.UIFillDirection.LeftToRight, new Vector4(0f, 0f, 0.25f, 1f) },
                    { UIValueBar.UIFillDirection.RightToLeft, new Vector4(0.75f, 0f, 1f, 1f) },
                    { UIValueBar.UIFillDirection.BottomToTop, new Vector4(0f, 0f, 1f, 0.25f) },
                    { UIValueBar.UIFillDirection.TopToBottom, new Vector4(0f, 0.75f, 1f, 1f) },
                };
                for (int i = 0; i < cuts.GetLength(0); ++i)
                {
                    bar.fillDirection = (UIValueBar.UIFillDirection)cuts[i, 0];
                    bar.rawValue = 0.25f;
                    bar.Refresh();
                    Assert.AreEqual(cuts[i, 1], plain.DrawRegion, "cut " + cuts[i, 0]);
                }
                bar.Value = 0f;
                Assert.IsTrue(!plain.enabled, "nothing to show at 0");
                bar.Value = 0.0011f;
                Assert.IsTrue(plain.enabled, "shown above 0.001");
            }
        }

        // The thumb goes from the middle of one edge to the middle of the other, inverted bars
        // from the far end; fading the bar switches the colliders of its parts.
        [Test]
        public void TheThumbFollowsTheValueAndAlphaSwitchesColliders()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIValueBar bar = Bar<UIValueBar>(scratch, panel, "bar");
                MaterialWidget back = Rect(scratch, panel, "back", 100, 100);
                back.gameObject.AddComponent<BoxCollider>();
                bar.Background = back;
                MaterialWidget thumb = Rect(scratch, panel, "thumb", 10, 10);
                thumb.gameObject.AddComponent<BoxCollider2D>();
                bar.Thumb = thumb.transform;
                object[,] cases = {
                    { UIValueBar.UIFillDirection.LeftToRight, new Vector3(-25f, 0f, 0f) },
                    { UIValueBar.UIFillDirection.RightToLeft, new Vector3(25f, 0f, 0f) },
                    { UIValueBar.UIFillDirection.BottomToTop, new Vector3(0f, -25f, 0f) },
                    { UIValueBar.UIFillDirection.TopToBottom, new Vector3(0f, 25f, 0f) },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    bar.fillDirection = (UIValueBar.UIFillDirection)cases[i, 0];
                    bar.rawValue = 0.25f;
                    bar.Refresh();
                    Assert.AreEqual(cases[i, 1], thumb.transform.localPosition, "thumb " + cases[i, 0]);
                }
                bar.Alpha = 0f;
                Assert.IsTrue(!back.GetComponent<Collider>().enabled && !thumb.GetComponent<Collider2D>().enabled &&
                                  bar.Alpha == 0f, "faded out: no touches");
                bar.Alpha = 1f;
                Assert.IsTrue(back.GetComponent<Collider>().enabled && thumb.GetComponent<Collider2D>().enabled,
                              "shown again");
            }
        }

        // Local points become values along the foreground; a foreground of no extent sends them
        // to an end, and a bar that no camera draws keeps the current value.
        [Test]
        public void PointsBecomeValuesAndDegenerateCasesKeepTheValue()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                UIPanel panel = UIScene.Panel(scene.scratch, "panel");
                UIValueBar bar = Bar<UIValueBar>(scene.scratch, panel, "bar");
                MaterialWidget fore = Rect(scene.scratch, panel, "fore", 100, 20);
                bar.Foreground = fore;
                bar.rawValue = 0.5f;
                Assert.IsTrue(Near(0.75f, bar.PointToValue(new Vector2(25f, 0f))), "a local point");
                Assert.IsTrue(Near(0.75f, bar.ScreenPointToValue(new Vector2(64f + 25f, 64f))), "a screen point");
                bar.fillDirection = UIValueBar.UIFillDirection.TopToBottom;
                Assert.IsTrue(Near(0f, bar.PointToValue(new Vector2(0f, 10f))), "inverted and vertical");
                // A flat foreground sends a point on either side of it to an end (the division
                // gives an infinity that the setter clamps); the flat edge itself keeps the value.
                fore.height = 0;
                float[,] flat = {
                    // point y, value after (inverted: above is the start)
                    { 10f, 0f },
                    { -10f, 1f },
                    { 0f, 0.5f },
                };
                for (int i = 0; i < flat.GetLength(0); ++i)
                {
                    bar.rawValue = 0.5f;
                    bar.Value = bar.PointToValue(new Vector2(0f, flat[i, 0]));
                    Assert.IsTrue(Near(flat[i, 1], bar.Value), "no height, point " + flat[i, 0] + ": " + bar.Value);
                }
                bar.fillDirection = UIValueBar.UIFillDirection.LeftToRight;
                scene.camera.cullingMask = 0;
                bar.CachedCamera = null;
                Assert.IsTrue(Near(0.5f, bar.ScreenPointToValue(new Vector2(70f, 64f))), "no camera: the value stays");
            }
        }

        // Arrow keys step the value, by a fifth of the steps or by 0.125; the controller scheme
        // reaches none of the pointer callbacks.
        [Test]
        public void KeysStepTheSliderAndControllerEventsAreIgnored()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIDragSlider slider = Bar<UIDragSlider>(scratch, panel, "slider");
                object[,] cases = {
                    // steps, direction, key, value after (from 0.5)
                    { 5, UIValueBar.UIFillDirection.LeftToRight, KeyCode.RightArrow, 0.75f },
                    { 5, UIValueBar.UIFillDirection.RightToLeft, KeyCode.LeftArrow, 0.25f },
                    { 0, UIValueBar.UIFillDirection.BottomToTop, KeyCode.UpArrow, 0.625f },
                    { 1, UIValueBar.UIFillDirection.TopToBottom, KeyCode.DownArrow, 0.375f },
                    { 0, UIValueBar.UIFillDirection.LeftToRight, KeyCode.UpArrow, 0.5f },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    slider.Steps = (int)cases[i, 0];
                    slider.fillDirection = (UIValueBar.UIFillDirection)cases[i, 1];
                    slider.rawValue = 0.5f;
                    slider.gameObject.SendMessage("OnKey", (KeyCode)cases[i, 2]);
                    Assert.IsTrue(Near((float)cases[i, 3], slider.Value), "case " + i + ": " + slider.Value);
                }

                MaterialWidget fore = Rect(scratch, panel, "fore", 100, 20);
                slider.Foreground = fore;
                slider.Steps = 0;
                slider.rawValue = 0.5f;
                UICamera.currentScheme = UICamera.ControlScheme.Controller;
                try
                {
                    UICamera.lastTouchPosition = new Vector2(0f, 0f);
                    slider.OnPressBackground(null, true);
                    slider.OnDragBackground(null, Vector2.one);
                    slider.OnPressThumb(null, true);
                    slider.OnDragThumb(null, Vector2.one);
                    UICamera.currentScheme = UICamera.ControlScheme.Mouse;
                    slider.OnDragThumb(null, Vector2.one);
                    Assert.IsTrue(slider.Value == 0.5f, "the controller is ignored, and so was its grab");
                }
                finally
                {
                    UIInputScene.ResetShared();
                }
            }
        }

        // Pointer presses and drags on the UI camera: a tap sets the stepped value under it, the
        // thumb keeps its grab offset, and without a foreground there is no offset.
        [Test]
        public void TapsAndThumbDragsSetTheSliderValue()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                UIPanel panel = UIScene.Panel(scene.scratch, "panel");
                UIDragSlider slider = Bar<UIDragSlider>(scene.scratch, panel, "slider");
                MaterialWidget back = Rect(scene.scratch, panel, "back", 100, 20);
                back.gameObject.AddComponent<BoxCollider>().size = new Vector3(100f, 20f, 1f);
                slider.Background = back;
                slider.Foreground = back;
                slider.Steps = 5;
                List<string> heard = new List<string>();
                UIEventCallback.Add(slider.ChangeHandlers, () => heard.Add(UIValueBar.Current.Value.ToString("0.##")));
                UIScene.Frame();
                Assert.AreEqual("1", string.Join(" ", heard.ToArray()), "the start announces the value");
                heard.Clear();
                // A tap at three tenths of the way from the centre to the right end: raw 0.8.
                UIInputScene.Touch(0, 64f + 30f, 64f, TouchPhase.Began);
                UIScene.Frame();
                UIInputScene.Touch(0, 64f + 30f, 64f, TouchPhase.Ended);
                UIScene.Frame();
                Assert.IsTrue(Near(0.8f, slider.rawValue) && Near(0.75f, slider.Value), "tap: " + slider.rawValue);
                Assert.AreEqual("0.75", string.Join(" ", heard.ToArray()), "announced once");

                UICamera.currentScheme = UICamera.ControlScheme.Mouse;
                UICamera.currentCamera = scene.camera;
                slider.Steps = 0;
                slider.rawValue = 0.5f;
                UICamera.lastTouchPosition = new Vector2(64f + 10f, 64f);
                slider.OnPressThumb(null, true);
                Assert.IsTrue(Near(0.5f, slider.Value), "grabbing moves nothing");
                UICamera.lastTouchPosition = new Vector2(64f + 20f, 64f);
                slider.OnDragThumb(null, Vector2.zero);
                Assert.IsTrue(Near(0.6f, slider.Value), "dragged a tenth on: " + slider.Value);
                slider.Foreground = null;
                slider.Background = null;
                slider.Thumb = back.transform;
                slider.OnPressThumb(null, true);
                slider.OnDragThumb(null, Vector2.zero);
                Assert.IsTrue(Near(0.6f, slider.Value), "no foreground: no offset, the value stays: " + slider.Value);
                List<string> finished = new List<string>();
                slider.DragFinished = () => finished.Add("done");
                slider.OnPressThumb(null, false);
                slider.OnPressBackground(null, false);
                Assert.AreEqual(2, finished.Count, "both releases finish the drag");
            }
        }

        // The movable section of a scroll track: drawn at its share and place, not moved when it
        // fills the track, its clamped size announced once.
        [Test]
        public void AScrollTrackDrawsItsSectionAndAnnouncesItsSizeOnce()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                UIPanel panel = UIScene.Panel(scene.scratch, "panel");
                UIScrollTrack track = Bar<UIScrollTrack>(scene.scratch, panel, "track");
                MaterialWidget fore = Rect(scene.scratch, panel, "fore", 100, 20);
                track.Foreground = fore;
                int heard = 0;
                UIEventCallback.Add(track.ChangeHandlers, () => ++heard);
                object[,] cases = {
                    // size, value, direction, region
                    { 0.5f, 0.5f, UIValueBar.UIFillDirection.LeftToRight, new Vector4(0.25f, 0f, 0.75f, 1f) },
                    { 0.5f, 0f, UIValueBar.UIFillDirection.RightToLeft, new Vector4(0.5f, 0f, 1f, 1f) },
                    { 0.2f, 1f, UIValueBar.UIFillDirection.BottomToTop, new Vector4(0f, 0.8f, 1f, 1f) },
                    { 0.2f, 1f, UIValueBar.UIFillDirection.TopToBottom, new Vector4(0f, 0f, 1f, 0.2f) },
                    { 1f, 0.3f, UIValueBar.UIFillDirection.LeftToRight, new Vector4(0f, 0f, 1f, 1f) },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    track.barSize = (float)cases[i, 0];
                    track.rawValue = (float)cases[i, 1];
                    track.fillDirection = (UIValueBar.UIFillDirection)cases[i, 2];
                    track.Refresh();
                    Vector4 r = fore.DrawRegion, e = (Vector4)cases[i, 3];
                    Assert.IsTrue(Near(r.x, e.x) && Near(r.y, e.y) && Near(r.z, e.z) && Near(r.w, e.w),
                                  "case " + i + ": " + r);
                }
                UICamera.currentCamera = scene.camera;
                UICamera.lastTouchPosition = new Vector2(64f + 40f, 64f);
                track.OnPressThumb(null, true);
                track.OnDragThumb(null, Vector2.zero);
                Assert.IsTrue(Near(0.3f, track.Value), "a full section does not move");
                track.barSize = 0.5f;
                // Half a section long: the centre runs from -25 to 25.
                Assert.IsTrue(Near(0.9f, track.PointToValue(new Vector2(20f, 0f))), "a point on a half section");

                heard = 0;
                track.BarSize = -2f;
                track.BarSize = -3f;
                Assert.IsTrue(track.BarSize == 0f && heard == 1, "clamped and announced once: " + heard);
                UIInputScene.ResetShared();
            }
        }

        // Settings of the older format: a vertical slider fills from the bottom, a vertical
        // scroll track runs from the top.
        [Test]
        public void OldSettingsAreConvertedAtStart()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIDragSlider slider = Bar<UIDragSlider>(scratch, panel, "slider");
                MaterialWidget fore = Rect(scratch, panel, "fore", 100, 20);
                slider.LegacyDirection = 1;
                slider.legacyValue = 0.4f;
                slider.LegacyForeground = fore.transform;
                UIScrollTrack track = Bar<UIScrollTrack>(scratch, panel, "track");
                track.LegacyScrollDirection = 1;
                track.legacyScrollValue = 0.7f;
                UIScrollTrack inverted = Bar<UIScrollTrack>(scratch, panel, "inverted");
                inverted.LegacyScrollDirection = 0;
                inverted.legacyInverted = true;
                UIScene.Frame();
                Assert.IsTrue(slider.FillDirection == UIValueBar.UIFillDirection.BottomToTop &&
                                  slider.LegacyDirection == 2 && Near(0.4f, slider.Value) && slider.Foreground == fore,
                              "the slider: " + slider.FillDirection);
                Assert.IsTrue(track.FillDirection == UIValueBar.UIFillDirection.TopToBottom &&
                                  track.LegacyScrollDirection == 2 && Near(0.7f, track.LegacyScrollValue),
                              "the track: " + track.FillDirection);
                Assert.IsTrue(inverted.FillDirection == UIValueBar.UIFillDirection.RightToLeft && inverted.LegacyInverted,
                              "an inverted horizontal track");
            }
        }

        // A caller steps a bar, a slider and a track itself: the conversion and start hooks, and
        // the start, update and validation a frame would run.
        [Test]
        public void ACallerRunsTheHooksAndTheLifecycle()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIDragSlider slider = Bar<UIDragSlider>(scratch, panel, "slider");
                slider.LegacyDirection = 0;
                slider.legacyValue = 0.25f;
                slider.ConvertOldSettings();
                Assert.IsTrue(slider.LegacyDirection == 2 && slider.rawValue == 0.25f &&
                                  slider.FillDirection == UIValueBar.UIFillDirection.LeftToRight,
                              "the slider's conversion");
                MaterialWidget back = Rect(scratch, panel, "back", 100, 20);
                back.gameObject.AddComponent<BoxCollider>();
                slider.Background = back;
                slider.StartHook();
                UIEventForwarder forwarder = back.GetComponent<UIEventForwarder>();
                Assert.IsTrue(forwarder != null && forwarder.onPress != null && forwarder.onDrag != null,
                              "the slider's start hook listens on its background");

                UIScrollTrack track = Bar<UIScrollTrack>(scratch, panel, "track");
                track.LegacyScrollDirection = 1;
                track.legacyScrollValue = 0.5f;
                track.ConvertOldSettings();
                Assert.IsTrue(track.LegacyScrollDirection == 2 && track.FillDirection == UIValueBar.UIFillDirection.TopToBottom,
                              "the track's conversion");
                MaterialWidget section = Rect(scratch, panel, "section", 10, 20);
                section.gameObject.AddComponent<BoxCollider>();
                track.Foreground = section;
                track.StartHook();
                Assert.IsTrue(section.GetComponent<UIEventForwarder>() != null && section.autoResizeBoxCollider,
                              "the track's start hook listens on its section");

                UIValueBar bar = Bar<UIValueBar>(scratch, panel, "bar");
                bar.Foreground = Rect(scratch, panel, "fore", 100, 20);
                List<string> heard = new List<string>();
                UIEventCallback.Add(bar.ChangeHandlers, () => heard.Add(UIValueBar.Current.name));
                bar.StartHook();
                bar.Start();
                Assert.AreEqual("bar", string.Join(" ", heard.ToArray()), "the start announces the value");
                bar.rawValue = 0.5f;
                bar.Background = back;
                bar.Update();
                Assert.IsTrue(bar.Foreground.DrawRegion == new Vector4(0f, 0f, 0.5f, 1f), "the update refreshes a dirty bar");
                bar.Steps = 30;
                bar.rawValue = 2f;
                bar.OnValidate();
                Assert.IsTrue(bar.Steps == 20 && bar.rawValue == 1f, "the validation clamps");
            }
        }
}
}
