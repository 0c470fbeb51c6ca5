using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIFocusTests
    {
        private static UIDirectionalFocus Focus(UIInputScene scene, GameObject parent, string name, float x, float y)
        {
            GameObject go = scene.scratch.Make(name, parent);
            go.transform.localPosition = new Vector3(x, y, 0f);
            return go.AddComponent<UIDirectionalFocus>();
        }

        // The object a key on the focus asks to select, or "-".
        private static string Chosen(UIDirectionalFocus from, KeyCode key)
        {
            UICamera.pendingSelection = null;
            from.gameObject.SendMessage("OnKey", key);
            GameObject chosen = UICamera.pendingSelection;
            UICamera.pendingSelection = null;
            return chosen == null ? "-" : chosen.name;
        }

        [Test]
        public void TheSearchPrefersNeighboursInLine()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                GameObject panel = UIScene.Panel(scene.scratch, "panel").gameObject;
                UIDirectionalFocus own = Focus(scene, panel, "own", 0f, 0f);
                Focus(scene, panel, "inline", 100f, 0f);
                Focus(scene, panel, "aside", 90f, 40f);
                Focus(scene, panel, "steep", 100f, 101f);
                Focus(scene, panel, "below", 0f, -50f);
                Assert.AreEqual("inline", Chosen(own, KeyCode.RightArrow), "10000 against 14500");
                Assert.AreEqual("steep", Chosen(own, KeyCode.UpArrow), "up: the steep one is within 45 degrees");
                Assert.AreEqual("below", Chosen(own, KeyCode.DownArrow), "down");
                Assert.AreEqual("-", Chosen(own, KeyCode.LeftArrow), "nothing to the left");
                Assert.AreEqual("-", Chosen(own, KeyCode.A), "other keys choose nothing");
                Assert.AreEqual("inline", Chosen(own, KeyCode.Tab), "Tab: right first");
                GameObject.Find("inline").SetActive(false);
                Assert.AreEqual("aside", Chosen(own, KeyCode.RightArrow), "an inactive one is not searched");
                Assert.IsTrue(UIDirectionalFocus.All.count == 4, "the four enabled ones are listed");

                GameObject aside = GameObject.Find("aside");
                aside.AddComponent<BoxCollider>().enabled = false;
                aside.AddComponent<UIClickButton>();
                Assert.AreEqual("-", Chosen(own, KeyCode.RightArrow), "a disabled button is skipped");
                Assert.AreEqual("below", Chosen(own, KeyCode.Tab), "Tab falls back to down");

                own.SearchLimit = UIFocusConstraint.TargetsOnly;
                Assert.AreEqual("-", Chosen(own, KeyCode.DownArrow), "targets only: no search");
                own.RightTarget = GameObject.Find("below");
                Assert.AreEqual("below", Chosen(own, KeyCode.RightArrow), "the explicit target");
                own.SearchLimit = UIFocusConstraint.UpDownOnly;
                Assert.AreEqual("steep", Chosen(own, KeyCode.UpArrow), "up and down only: up still searched");
            }
        }

        [Test]
        public void ShiftTabFallsBackToTheRightAndClicksPassTheSelection()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                GameObject panel = UIScene.Panel(scene.scratch, "panel").gameObject;
                UIDirectionalFocus own = Focus(scene, panel, "own", 0f, 0f);
                Focus(scene, panel, "right", 100f, 0f);
                Focus(scene, panel, "left", -100f, 0f).enabled = false;
                try
                {
                    TestPlatform.SetKey((int)KeyCode.LeftShift, true);
                    Assert.AreEqual("right", Chosen(own, KeyCode.Tab), "shift-Tab: the last fallback");
                }
                finally
                {
                    TestPlatform.SetKey((int)KeyCode.LeftShift, false);
                    TestPlatform.NextFrame();
                }
                own.ClickTarget = GameObject.Find("right");
                UICamera.pendingSelection = null;
                own.gameObject.SendMessage("OnClick");
                Assert.IsTrue(UICamera.pendingSelection == own.ClickTarget, "a click selects the click target");

                UICamera.pendingSelection = null;
                UIDirectionalFocus claims = Focus(scene, panel, "claims", 0f, 100f);
                claims.enabled = false;
                claims.SelectOnEnable = true;
                claims.enabled = true;
                Assert.IsTrue(UICamera.pendingSelection == claims.gameObject &&
                                  UICamera.currentScheme == UICamera.ControlScheme.Controller,
                              "select on enable with nothing selected: the controller scheme");
            }
        }

        // Presses and releases the key in two frames, the hotkey's update run in each while the
        // change is visible, and returns what the object received.
        private static string Stroke(UIHotkey hotkey, KeyCode key)
        {
            try
            {
                TestPlatform.NextFrame();
                TestPlatform.SetKey((int)key, true);
                hotkey.gameObject.SendMessage("Update");
                TestPlatform.NextFrame();
                TestPlatform.SetKey((int)key, false);
                hotkey.gameObject.SendMessage("Update");
            }
            finally
            {
                TestPlatform.SetKey((int)key, false);
                TestPlatform.NextFrame();
            }
            return UIInputScene.Log();
        }

        [Test]
        public void HotkeysPressAndClickTheirObject()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                GameObject panel = UIScene.Panel(scene.scratch, "panel").gameObject;
                MaterialWidget widget = scene.Button("target", panel, 1, 200f, 200f, 10, 10);
                UIHotkey hotkey = widget.gameObject.AddComponent<UIHotkey>();
                hotkey.Key = KeyCode.Space;
                UIScene.Frame();
                UIInputScene.Log();
                string log = Stroke(hotkey, KeyCode.Space);
                Assert.IsTrue(log.Contains("OnPress(True)") && log.Contains("OnPress(False)") && log.Contains("OnClick"),
                              "pressed and clicked: " + log);
                Assert.IsTrue(UICamera.currentTouch == null, "the earlier pointer (none) is put back");
                UICamera.MouseOrTouch delivering = new UICamera.MouseOrTouch();
                UICamera.currentTouch = delivering;
                Stroke(hotkey, KeyCode.Space);
                Assert.IsTrue(UICamera.currentTouch == delivering && UICamera.controllerState.current == null,
                              "a pointer being delivered is put back, the controller's record cleared");
                UICamera.currentTouch = null;

                hotkey.HeldModifier = UIHotkeyModifier.Shift;
                Assert.AreEqual("", Stroke(hotkey, KeyCode.Space), "without shift: ignored");
                try
                {
                    TestPlatform.SetKey((int)KeyCode.RightShift, true);
                    Assert.IsTrue(Stroke(hotkey, KeyCode.Space).Contains("OnClick"), "with shift held: clicked");
                }
                finally
                {
                    TestPlatform.SetKey((int)KeyCode.RightShift, false);
                    TestPlatform.NextFrame();
                }

                hotkey.HeldModifier = UIHotkeyModifier.None;
                hotkey.KeyEffect = UIHotkeyAction.Both;
                UICamera.inputHasFocus = true;
                UICamera.pendingSelection = null;
                string focused = Stroke(hotkey, KeyCode.Space);
                Assert.IsTrue(focused == "" && UICamera.pendingSelection == null,
                              "a focused text input: nothing at all: " + focused);
                UICamera.inputHasFocus = false;
                hotkey.KeyEffect = UIHotkeyAction.Select;
                Stroke(hotkey, KeyCode.Space);
                Assert.IsTrue(UICamera.selectedObject == widget.gameObject || UICamera.pendingSelection == widget.gameObject,
                              "select: the object selected at the release");
            }
        }
    }
}
