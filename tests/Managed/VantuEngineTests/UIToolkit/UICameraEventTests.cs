using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UICameraEventTests
    {
        // One frame of a finger: where it is and its phase (Stationary frames carry no event of
        // their own); taps is the platform's tap count.
        private struct Step
        {
            public float x, y;
            public TouchPhase phase;
            public int frames;

            public Step(float x, float y, TouchPhase phase, int frames = 1)
            {
                this.x = x;
                this.y = y;
                this.phase = phase;
                this.frames = frames;
            }
        }

        // Two 64 x 64 buttons side by side: A covers screen x 0..64, B 64..128, both y 32..96.
        private static void WithButtons(Action<UIInputScene> body)
        {
            using (UIInputScene scene = new UIInputScene())
            {
                UIPanel panel = UIScene.Panel(scene.scratch, "panel");
                scene.Button("A", panel.gameObject, 1, -32, 0, 64, 64);
                scene.Button("B", panel.gameObject, 1, 32, 0, 64, 64);
                UIScene.Frame();
                EventRecorder.log.Clear();
                body(scene);
            }
        }

        private static void Play(Step[] steps)
        {
            foreach (Step step in steps)
            {
                for (int i = 0; i < step.frames; ++i)
                {
                    UIInputScene.Touch(0, step.x, step.y, step.phase);
                    UIScene.Frame();
                }
            }
        }

        private static Step Began(float x)
        {
            return new Step(x, 64, TouchPhase.Began);
        }

        private static Step Moved(float x)
        {
            return new Step(x, 64, TouchPhase.Moved);
        }

        private static Step Ended(float x)
        {
            return new Step(x, 64, TouchPhase.Ended);
        }

        // Finger paths against the drag and click thresholds and the objects under the finger,
        // with the exact messages each receiver gets.
        [Test]
        public void FingerPathsMakeTheirMessages()
        {
            object[] cases = {
                "tap", new[] { Began(32), Ended(32) },
                "A:OnPress(True) A:OnSelect(True) A:OnPress(False) A:OnClick",
                "a small move still clicks", new[] { Began(20), Moved(50), Ended(50) },
                "A:OnPress(True) A:OnSelect(True) A:OnPress(False) A:OnClick",
                "a drag within the object past the threshold, dropped on the other",
                new[] { Began(5), Moved(50), Moved(100), Ended(100) },
                "A:OnPress(True) A:OnSelect(True) A:OnDragStart A:OnDragOver(A) A:OnDrag(45,0) A:OnDragOut(A) " +
                    "B:OnDragOver(A) A:OnDrag(50,0) B:OnDragOut(A) A:OnDragEnd A:OnPress(False) B:OnDrop(A)",
                "39 pixels onto the neighbour: a drag that neither drops nor clicks",
                new[] { Began(50), Moved(89), Ended(89) },
                "A:OnPress(True) A:OnSelect(True) A:OnDragStart A:OnDragOver(A) A:OnDragOut(A) B:OnDragOver(A) " +
                    "A:OnDrag(39,0) B:OnDragOut(A) A:OnDragEnd A:OnPress(False)",
                "begun and ended in one frame: selected at once and kept", new[] { Ended(32) },
                "A:OnPress(True) A:OnPress(False) A:OnSelect(True) A:OnClick",
                "a press beside the screen", new[] { Began(300), Ended(300) }, "",
            };
            for (int i = 0; i < cases.Length; i += 3)
            {
                WithButtons(scene =>
                {
                    Play((Step[])cases[i + 1]);
                    UIScene.Frame();
                    Assert.AreEqual(cases[i + 2], UIInputScene.Log(), (string)cases[i]);
                    Assert.AreEqual(0, UICamera.TouchCount, cases[i] + ": no press left");
                    Assert.AreEqual(0, UICamera.touchStates.Count, cases[i] + ": no record left");
                });
            }
        }

        // Two mouse clicks 0.34 s apart make a double click; 0.36 s apart, two single clicks.
        // A touch's record ends with the touch, so touches double click through the platform's
        // tap count alone.
        [Test]
        public void ClicksCloseTogetherDoubleClick()
        {
            object[,] cases = { { true, 17, 1, "A:OnClick A:OnClick A:OnDoubleClick" },
                                { true, 18, 1, "A:OnClick A:OnClick" },
                                { false, 5, 1, "A:OnClick A:OnClick" },
                                { false, 5, 2, "A:OnClick A:OnDoubleClick A:OnClick A:OnDoubleClick" } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                WithButtons(scene =>
                {
                    bool mouse = (bool)cases[i, 0];
                    int gap = (int)cases[i, 1], taps = (int)cases[i, 2];
                    scene.uiCamera.useMouse = mouse;
                    TestPlatform.SetMousePosition(32, 64);
                    UIScene.Frame();
                    for (int tap = 0; tap < 2; ++tap)
                    {
                        if (mouse)
                            TestPlatform.SetMouseButton(0, true);
                        else
                            UIInputScene.Touch(0, 32, 64, TouchPhase.Began, taps);
                        UIScene.Frame();
                        if (mouse)
                            TestPlatform.SetMouseButton(0, false);
                        else
                            UIInputScene.Touch(0, 32, 64, TouchPhase.Ended, taps);
                        UIScene.Frame();
                        if (tap == 0)
                            UIScene.Frames(gap - 2);
                    }
                    List<string> clicks = EventRecorder.log.FindAll(line => line.Contains("Click"));
                    Assert.AreEqual(cases[i, 3], string.Join(" ", clicks.ToArray()), "case " + i);
                });
            }
        }

        // A pointer's record starts as if its last click was long ago: a first click made within
        // the double-click time of start-up (real time 0) is a single click. (the real time of
        // the first click; a double click by the camera's test, now < last click + 0.35 s)
        [Test]
        public void AFirstClickSoonAfterStartUpIsNoDoubleClick()
        {
            float[] times = { 0f, 0.1f, 0.34f, 0.36f, 1000f };
            UICamera.MouseOrTouch record = new UICamera.MouseOrTouch();
            foreach (float now in times)
                Assert.IsTrue(!(now < record.clickTime + 0.35f), "a first click at " + now + " s");
            Assert.IsTrue(float.IsNegativeInfinity(record.clickTime) || record.clickTime < -1e6f, "far in the past");
        }

        // The static callbacks come just before each message, with the same receiver and argument;
        // one that throws is logged and the pass goes on as if it had returned.
        [Test]
        public void StaticCallbacksPrecedeTheMessagesAndMayThrow()
        {
            WithButtons(scene =>
            {
                List<string> log = EventRecorder.log;
                Func<GameObject, string> name = go => go != null ? go.name : "null";
                UICamera.onPress = (go, down) => log.Add("~press " + name(go) + " " + down);
                UICamera.onSelect = (go, on) => log.Add("~select " + name(go) + " " + on);
                UICamera.onClick = go => log.Add("~click " + go.name);
                UICamera.onDragStart = go => log.Add("~dragStart " + go.name);
                UICamera.onDrag = (go, d) => log.Add("~drag " + go.name + " " + d.x);
                UICamera.onDragOver = (go, dragged) => log.Add("~over " + go.name + " " + dragged.name);
                UICamera.onDragOut = (go, dragged) => log.Add("~out " + go.name + " " + dragged.name);
                UICamera.onDragEnd = go => log.Add("~end " + go.name);
                UICamera.onDrop = (go, dragged) => log.Add("~drop " + go.name + " " + dragged.name);
                Play(new[] { Began(32), Ended(32) });
                Assert.AreEqual("~press null False ~press A True A:OnPress(True) ~select null False ~select A True A:OnSelect(True) ~press A False " +
                                    "A:OnPress(False) ~click A A:OnClick",
                                UIInputScene.Log(), "a tap");
                Play(new[] { Began(20), Moved(100), Ended(100) });
                Assert.AreEqual("~press null False ~press A True A:OnPress(True) ~dragStart A A:OnDragStart ~over A A A:OnDragOver(A) " +
                                    "~out A A A:OnDragOut(A) ~over B A B:OnDragOver(A) ~drag A 80 A:OnDrag(80,0) " +
                                    "~out B A B:OnDragOut(A) ~end A A:OnDragEnd ~press A False A:OnPress(False) " +
                                    "~drop B A B:OnDrop(A)",
                                UIInputScene.Log(), "a drag");

                UICamera.onPress = (go, down) => { throw new InvalidOperationException("pressed"); };
                UICamera.onDrag = (go, d) => { throw new InvalidOperationException("dragged"); };
                List<string> lines = LogCapture.During(() => Play(new[] { Began(20), Moved(100), Ended(100) }));
                Assert.AreEqual(4, LogCapture.Count(lines, "E:"), "each of the four throws logged: " + string.Join("|", lines.ToArray()));
                Assert.IsTrue(UIInputScene.Log().EndsWith("B:OnDrop(A)"), "the drag still ends with its drop");
                Assert.IsTrue(!UICamera.isDragging, "no drag left in progress");
                Assert.AreEqual(0, UICamera.TouchCount, "no press counted");
                Assert.AreEqual(0, UICamera.touchStates.Count, "the ended touch removed");
            });
        }

        // With multi-touch off only the first finger counts, under id 1; with it on each finger
        // has its own record.
        [Test]
        public void SecondFingersFollowTheMultiTouchSwitch()
        {
            foreach (bool multi in new[] { false, true })
            {
                WithButtons(scene =>
                {
                    scene.uiCamera.allowMultiTouch = multi;
                    List<int> ids = new List<int>();
                    UICamera.onPress = (go, down) =>
                    {
                        if (down)
                            ids.Add(UICamera.currentTouchId);
                    };
                    UIInputScene.Touch(3, 32, 64, TouchPhase.Began);
                    UIInputScene.Touch(4, 96, 64, TouchPhase.Began);
                    UIScene.Frame();
                    Assert.AreEqual(multi ? "A:OnPress(True) B:OnPress(True)" : "A:OnPress(True)",
                                    string.Join(" ", EventRecorder.log.FindAll(l => l.Contains("Press")).ToArray()),
                                    "presses, multi-touch " + multi);
                    Assert.AreEqual(multi ? "3 4" : "1", string.Join(" ", ids.ConvertAll(i => i.ToString()).ToArray()),
                                    "ids, multi-touch " + multi);
                    Assert.AreEqual(multi ? 2 : 1, UICamera.TouchCount, "presses counted");
                    Assert.IsTrue(UICamera.IsPressed(scene.scratch.Make("none")) == false, "an object not pressed");
                    EventRecorder.log.Clear();
                    scene.uiCamera.ReleaseAllPresses();
                    Assert.AreEqual(multi ? "A:OnPress(False) B:OnPress(False)" : "A:OnPress(False)",
                                    string.Join(" ", EventRecorder.log.FindAll(l => !l.Contains("Select")).ToArray()),
                                    "released without clicks");
                    EventRecorder.log.Clear();
                    Assert.AreEqual(0, UICamera.TouchCount, "nothing pressed");
                    Assert.AreEqual(0, UICamera.touchStates.Count, "no records");
                });
            }
        }

        [Test]
        public void PointerRecordsAreFoundByTheirIds()
        {
            UIInputScene.ResetShared();
            try
            {
                object[,] cases = { { -1, "mouse 0" }, { -2, "mouse 1" }, { -3, "mouse 2" }, { -100, "controller" },
                                    { -4, "index error" }, { -99, "index error" }, { -101, "index error" },
                                    { 7, "touch" } };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    UICamera.MouseOrTouch record = null;
                    bool outOfRange = false;
                    try
                    {
                        record = UICamera.GetTouch((int)cases[i, 0]);
                    }
                    catch (IndexOutOfRangeException)
                    {
                        outOfRange = true;
                    }
                    string found = outOfRange ? "index error"
                                   : record == null ? "none"
                                   : record == UICamera.controllerState ? "controller"
                                   : Array.IndexOf(UICamera.mouseStates, record) >= 0
                                       ? "mouse " + Array.IndexOf(UICamera.mouseStates, record)
                                       : "touch";
                    Assert.AreEqual(cases[i, 1], found, "id " + cases[i, 0]);
                }
                Assert.IsTrue(UICamera.GetTouch(7) == UICamera.GetTouch(7) && UICamera.GetTouch(7).touchBegan,
                              "one new record per touch id");
                bool threw = false;
                try
                {
                    UICamera.GetMouse(3);
                }
                catch (IndexOutOfRangeException)
                {
                    threw = true;
                }
                Assert.IsTrue(threw, "a fourth mouse button");
            }
            finally
            {
                UIInputScene.ResetShared();
            }
        }

        // The selection moves at the end of the frame: the old object hears it first; a click
        // release selects at once and drops the pending request.
        [Test]
        public void SelectionChangesAtTheEndOfTheFrame()
        {
            WithButtons(scene =>
            {
                GameObject a = GameObject.Find("A"), b = GameObject.Find("B");
                UICamera.SelectedObject = a;
                Assert.IsTrue(UICamera.selectedObject == null && UICamera.pendingSelection == a, "pending");
                UICamera.SelectedObject = b;
                Assert.IsTrue(UICamera.pendingSelection == b, "a second request replaces the first");
                UIScene.Frame();
                Assert.AreEqual("B:OnSelect(True)", UIInputScene.Log(), "the replaced request");
                Assert.AreEqual(b, UICamera.SelectedObject, "selected");
                UICamera.SelectedObject = a;
                UIScene.Frame();
                Assert.AreEqual("B:OnSelect(False) A:OnSelect(True)", UIInputScene.Log(), "the old one first");
                UICamera.SelectedObject = null;
                UIScene.Frame();
                Assert.AreEqual("A:OnSelect(False)", UIInputScene.Log(), "cleared");
                Assert.IsTrue(!UICamera.inputHasFocus, "no input focused");

                UICamera.SelectedObject = a;
                UIInputScene.Touch(0, 96, 64, TouchPhase.Ended);
                UIScene.Frame();
                Assert.AreEqual("B:OnPress(True) B:OnPress(False) B:OnSelect(True) B:OnClick", UIInputScene.Log(),
                                "a release selects at once and the request for A is dropped");
                Assert.AreEqual(b, UICamera.selectedObject, "B stays selected");
            });
        }

        private static HashSet<KeyCode> down = new HashSet<KeyCode>(), up = new HashSet<KeyCode>(),
                                        held = new HashSet<KeyCode>();
        private static Dictionary<string, float> axes = new Dictionary<string, float>();

        private static void HookKeys()
        {
            down.Clear();
            up.Clear();
            held.Clear();
            axes.Clear();
            UICamera.GetKeyDown = key => down.Contains(key);
            UICamera.GetKeyUp = key => up.Contains(key);
            UICamera.GetKey = key => held.Contains(key);
            UICamera.GetAxis = name => axes.ContainsKey(name) ? axes[name] : 0f;
        }

        // Submit, cancel, Tab and direction keys reach the selected object, W, A, S and D only
        // while no text input is focused.
        [Test]
        public void KeysReachTheSelectedObject()
        {
            object[,] cases = {
                // keys down, keys up, input focused, expected
                { new[] { KeyCode.Return }, new KeyCode[0], false, "A:OnPress(True)" },
                { new KeyCode[0], new[] { KeyCode.Return }, false, "A:OnPress(False) A:OnClick" },
                { new[] { KeyCode.JoystickButton0 }, new[] { KeyCode.JoystickButton0 }, false,
                  "A:OnPress(True) A:OnPress(False) A:OnClick A:OnDoubleClick" },
                { new[] { KeyCode.Escape }, new KeyCode[0], false, "A:OnKey(27)" },
                { new[] { KeyCode.JoystickButton1 }, new KeyCode[0], false, "A:OnKey(27)" },
                { new[] { KeyCode.UpArrow }, new KeyCode[0], false, "A:OnKey(273)" },
                { new[] { KeyCode.W }, new KeyCode[0], false, "A:OnKey(273)" },
                { new[] { KeyCode.S }, new KeyCode[0], false, "A:OnKey(274)" },
                { new[] { KeyCode.D }, new KeyCode[0], false, "A:OnKey(275)" },
                { new[] { KeyCode.A, KeyCode.UpArrow }, new KeyCode[0], false, "A:OnKey(273) A:OnKey(276)" },
                { new[] { KeyCode.W, KeyCode.A }, new KeyCode[0], true, "" },
                { new[] { KeyCode.DownArrow, KeyCode.LeftArrow }, new KeyCode[0], true, "A:OnKey(274) A:OnKey(276)" },
                { new[] { KeyCode.Tab }, new KeyCode[0], false, "A:OnKey(9)" },
            };
            WithButtons(scene =>
            {
                scene.uiCamera.useKeyboard = true;
                scene.uiCamera.useController = true;
                TestPlatform.SetMousePosition(64, 120);
                GameObject a = GameObject.Find("A");
                HookKeys();
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    UICamera.selectedObject = a;
                    UICamera.inputHasFocus = (bool)cases[i, 2];
                    down.UnionWith((KeyCode[])cases[i, 0]);
                    up.UnionWith((KeyCode[])cases[i, 1]);
                    UIScene.Frame();
                    down.Clear();
                    up.Clear();
                    Assert.AreEqual(cases[i, 3], UIInputScene.Log(), "case " + i);
                }
                UICamera.inputHasFocus = false;

                // A stick held past 0.75 repeats after each 0.25 s of real time.
                axes["Vertical"] = 0.8f;
                UIScene.Frames(25);
                Assert.AreEqual("A:OnKey(273) A:OnKey(273)", UIInputScene.Log(), "the stick over half a second");
                axes["Vertical"] = 0.7f;
                UIScene.Frames(25);
                Assert.AreEqual("", UIInputScene.Log(), "a stick below 0.75");

                // With the mouse on, a cancel key also clears the selection.
                scene.uiCamera.useMouse = true;
                down.Add(KeyCode.Escape);
                UIScene.Frame();
                down.Clear();
                Assert.AreEqual("A:OnHover(False) A:OnKey(27) A:OnSelect(False)", UIInputScene.Log(),
                                "the hover the key presses left, then cancelled");
                Assert.IsTrue(UICamera.selectedObject == null, "nothing selected");
            });
        }

        // The mouse, switched on after the platform turned it off: hover in and out, the tooltip
        // after its delay or at once with Shift, the scroll axis, and presses with the mouse
        // thresholds.
        [Test]
        public void TheMouseHoversScrollsAndClicks()
        {
            WithButtons(scene =>
            {
                Assert.IsTrue(!scene.uiCamera.useMouse, "off on this platform");
                scene.uiCamera.useMouse = true;
                HookKeys();
                TestPlatform.SetMousePosition(32, 64);
                UIScene.Frame();
                UIScene.Frame();
                Assert.AreEqual("A:OnHover(True)", UIInputScene.Log(), "hover in");
                TestPlatform.SetMousePosition(96, 64);
                UIScene.Frame();
                UIScene.Frame();
                Assert.AreEqual("A:OnHover(False) B:OnHover(True)", UIInputScene.Log(), "hover moves on");

                UIScene.Frames(47);
                Assert.AreEqual("", UIInputScene.Log(), "no tooltip before its delay");
                UIScene.Frames(4);
                Assert.AreEqual("B:OnTooltip(True)", UIInputScene.Log(), "the tooltip");
                TestPlatform.SetMousePosition(32, 64);
                UIScene.Frame();
                UIScene.Frame();
                Assert.AreEqual("B:OnTooltip(False) B:OnHover(False) A:OnHover(True)", UIInputScene.Log(),
                                "hidden on leaving");
                held.Add(KeyCode.LeftShift);
                UIScene.Frame();
                held.Clear();
                Assert.AreEqual("A:OnTooltip(True)", UIInputScene.Log(), "at once with Shift");

                axes["Mouse ScrollWheel"] = 0.5f;
                UIScene.Frame();
                axes.Clear();
                Assert.AreEqual("A:OnScroll(0.5)", UIInputScene.Log(), "scrolled");

                // 3 pixels of travel click; 11 drag (and select) without a click.
                foreach (int travel in new[] { 3, 11 })
                {
                    UICamera.selectedObject = null;
                    TestPlatform.SetMousePosition(10, 64);
                    UIScene.Frame();
                    UIScene.Frame();
                    EventRecorder.log.Clear();
                    TestPlatform.SetMouseButton(0, true);
                    UIScene.Frame();
                    TestPlatform.SetMousePosition(10 + travel, 64);
                    UIScene.Frame();
                    TestPlatform.SetMouseButton(0, false);
                    UIScene.Frame();
                    string expected = travel == 3
                                          ? "A:OnPress(True) A:OnSelect(True) A:OnPress(False) A:OnHover(True) A:OnClick"
                                          : "A:OnPress(True) A:OnSelect(True) A:OnDragStart A:OnDragOver(A) " +
                                                "A:OnDrag(11,0) A:OnDragOut(A) A:OnDragEnd A:OnPress(False) " +
                                                "A:OnHover(True)";
                    Assert.AreEqual(expected, UIInputScene.Log().Replace("A:OnTooltip(False) ", ""),
                                    travel + " pixels");
                }
            });
        }

        // A still mouse is raycast again only after 0.02 s of real time.
        [Test]
        public void AStillMouseIsRaycastAtMostEveryFiftiethOfASecond()
        {
            WithButtons(scene =>
            {
                scene.uiCamera.useMouse = true;
                TestPlatform.SetMousePosition(32, 64);
                UIScene.Frame();
                UIScene.Frame();
                Assert.AreEqual("A:OnHover(True)", UIInputScene.Log(), "hover in");
                TestPlatform.FrameStep(0.05f);
                GameObject.Find("A").transform.localPosition = new Vector3(-500, 0, 0);
                TestPlatform.FrameStep(0.01f);
                Assert.AreEqual("", UIInputScene.Log(), "not raycast again yet");
                TestPlatform.FrameStep(0.015f);
                Assert.AreEqual("A:OnHover(False)", UIInputScene.Log(), "raycast after the pause");
            });
        }

        // Screen-size changes reach every root and the static callback once.
        [Test]
        public void ScreenSizeChangesReachRootsAndTheCallback()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                GameObject root = scene.scratch.Make("root");
                root.AddComponent<UIRoot>();
                scene.scratch.Make("inside", root).AddComponent<EventRecorder>();
                int calls = 0;
                UICamera.onScreenResize = () => ++calls;
                UIScene.Frame();
                Assert.AreEqual("", UIInputScene.Log(), "no change yet");
                TestPlatform.SetScreenSize(200, 128);
                UIScene.Frame();
                UIScene.Frame();
                Assert.AreEqual("inside:OnScreenResize", UIInputScene.Log(), "the message");
                Assert.AreEqual(1, calls, "the callback");
            }
        }
    }
}
