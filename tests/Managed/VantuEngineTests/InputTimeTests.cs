using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests
{
    public class InputTimeTests
    {
        private static string Raised(Action action)
        {
            try
            {
                action();
            }
            catch (VantuException e)
            {
                return e.Message;
            }
            return null;
        }

        private static List<string> Logged(Action action)
        {
            List<string> lines = new List<string>();
            Application.RegisterLogCallback((condition, stackTrace, type) => lines.Add(condition));
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return lines;
        }

        [Test]
        public void KeyDownAndUpHoldOnlyForTheFrameOfTheChange()
        {
            TestPlatform.NextFrame();
            TestPlatform.SetKey((int)KeyCode.Space, true);
            Assert.IsTrue(Input.GetKey(KeyCode.Space) && Input.GetKeyDown(KeyCode.Space), "pressed this frame");
            TestPlatform.NextFrame();
            Assert.IsTrue(Input.GetKey(KeyCode.Space) && !Input.GetKeyDown(KeyCode.Space), "held in the next");
            TestPlatform.SetKey((int)KeyCode.Space, false);
            Assert.IsTrue(!Input.GetKey(KeyCode.Space) && Input.GetKeyUp(KeyCode.Space), "released");
            TestPlatform.NextFrame();
            Assert.IsTrue(!Input.GetKeyUp(KeyCode.Space) && !Input.GetKey(KeyCode.Space), "gone");
        }

        [Test]
        public void KeyCodesOutsideTheTableRaiseAndNoKeyIsFalse()
        {
            Assert.AreEqual(false, Input.GetKey(KeyCode.None), "key 0");
            foreach (int code in new int[] { 570, -1, int.MaxValue })
            {
                Assert.AreEqual("Invalid KeyCode enum.", Raised(() => Input.GetKey((KeyCode)code)), "GetKey " + code);
                Assert.AreEqual("Invalid KeyCode enum.", Raised(() => Input.GetKeyDown((KeyCode)code)), "down " + code);
                Assert.AreEqual("Invalid KeyCode enum.", Raised(() => Input.GetKeyUp((KeyCode)code)), "up " + code);
            }
            Assert.AreEqual(null, Raised(() => Input.GetKey(KeyCode.Joystick11Button19)), "569 is a key");
        }

        [Test]
        public void MouseButtonsAreTheirKeyCodesAndOtherNumbersAreFalse()
        {
            TestPlatform.NextFrame();
            TestPlatform.SetKey((int)KeyCode.Mouse1, true);
            Assert.IsTrue(Input.GetMouseButton(1) && Input.GetMouseButtonDown(1), "button 1 pressed");
            Assert.IsTrue(!Input.GetMouseButton(0) && !Input.GetMouseButton(2), "others");
            TestPlatform.SetKey((int)KeyCode.Joystick11Button19, true);
            Assert.IsTrue(Input.GetMouseButton(246), "button 246 is key 569");
            foreach (int button in new int[] { 247, -1, int.MinValue, int.MaxValue })
                Assert.IsTrue(!Input.GetMouseButton(button) && !Input.GetMouseButtonDown(button) &&
                              !Input.GetMouseButtonUp(button), "button " + button);
            TestPlatform.SetKey((int)KeyCode.Mouse1, false);
            TestPlatform.SetKey((int)KeyCode.Joystick11Button19, false);
            Assert.IsTrue(Input.GetMouseButtonUp(1), "released");
            TestPlatform.NextFrame();
        }

        [Test]
        public void AxesFollowTheirKeysByExactName()
        {
            TestPlatform.NextFrame();
            TestPlatform.SetKey((int)KeyCode.RightArrow, true);
            for (int i = 0; i < 30; ++i)
                TestPlatform.NextFrame();
            Assert.IsTrue(Input.GetAxis("Horizontal") > 0.5f, "ramped up: " + Input.GetAxis("Horizontal"));
            Assert.AreEqual(0.0f, Input.GetAxis("horizontal"), "other letter case");
            Assert.AreEqual(0.0f, Input.GetAxis("NoSuchAxis"), "unknown axis");
            TestPlatform.SetKey((int)KeyCode.RightArrow, false);
            for (int i = 0; i < 60; ++i)
                TestPlatform.NextFrame();
            Assert.AreEqual(0.0f, Input.GetAxis("Horizontal"), "back to rest");
        }

        [Test]
        public void TouchesAreVisibleInTheirFrameInSlotOrder()
        {
            TestPlatform.NextFrame();
            Assert.AreEqual(0, Input.touchCount, "none");
            Assert.AreEqual(0, Input.touches.Length, "empty array");
            Assert.AreEqual("Index out of bounds.", Raised(() => Input.GetTouch(0)), "no touch 0");

            TestPlatform.SetTouch(3, 10, 20, (int)TouchPhase.Began, 1);
            TestPlatform.SetTouch(5, 30, 40, (int)TouchPhase.Began, 2);
            TestPlatform.NextFrame();
            Touch[] began = Input.touches;
            Assert.AreEqual(2, began.Length, "two touches");
            Assert.AreEqual(3, began[0].fingerId, "first slot");
            Assert.AreEqual(new Vector2(10, 20), began[0].position, "position");
            Assert.AreEqual(new Vector2(10, 20), (Vector2)typeof(Touch).GetField("m_RawPosition", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).GetValue(began[0]), "the table's second position, carried without an accessor");
            Assert.AreEqual(2, began[1].tapCount, "taps");
            Assert.AreEqual(TouchPhase.Began, Input.GetTouch(1).phase, "began");
            Assert.AreEqual("Index out of bounds.", Raised(() => Input.GetTouch(2)), "index = count");
            Assert.AreEqual("Index out of bounds.", Raised(() => Input.GetTouch(-1)), "negative");

            TestPlatform.SetTouch(3, 12, 20, (int)TouchPhase.Moved, 1);
            TestPlatform.NextFrame();
            Assert.AreEqual(TouchPhase.Moved, Input.GetTouch(0).phase, "moved");
            TestPlatform.SetTouch(3, 12, 20, (int)TouchPhase.Ended, 1);
            TestPlatform.NextFrame();
            Assert.AreEqual(TouchPhase.Ended, Input.GetTouch(0).phase, "ended");
            Assert.AreEqual(TouchPhase.Began, began[0].phase, "a snapshot keeps its frame");
            TestPlatform.NextFrame();
            Assert.AreEqual(0, Input.touchCount, "lifted");
        }

        [Test]
        public void AccelerationMousePositionAndTextCome()
        {
            TestPlatform.SetAcceleration(0.5f, -1.0f, 0.25f);
            Assert.AreEqual(new Vector3(0.5f, -1.0f, 0.25f), Input.acceleration, "acceleration");
            TestPlatform.SetAcceleration(0, 0, 0);
            Assert.AreEqual(0.0f, Input.mousePosition.z, "mouse z");
            Input.compensateSensors = true;
            Assert.IsTrue(TestPlatform.SensorsCompensated(), "flag reaches the sensors");
            Input.compensateSensors = false;
            Assert.AreEqual("", Input.compositionString, "nothing composed");
            Input.imeCompositionMode = IMECompositionMode.On;
            Input.compositionCursorPos = new Vector2(3, 4);
            Input.imeCompositionMode = IMECompositionMode.Auto;
        }

        [Test]
        public void TypedTextIsTheInputStringOfItsFrameOnly()
        {
            TestPlatform.NextFrame();
            Assert.AreEqual("", Input.inputString, "nothing typed");
            // Keys typed while a frame runs are read in that frame, in order, beside earlier ones.
            TestPlatform.TypeText("h\u00e9");
            TestPlatform.TypeText("\b");
            TestPlatform.TypeText("y\n");
            Assert.AreEqual("h\u00e9\by\n", Input.inputString, "the frame's text");
            TestPlatform.NextFrame();
            Assert.AreEqual("", Input.inputString, "gone in the next frame");
        }

        [Test]
        public void FramesAdvanceTheClocksAndTheScaleStretchesGameTime()
        {
            int frame = Time.frameCount;
            TestPlatform.NextFrame(0.1f);
            TestPlatform.NextFrame(0.1f);
            Assert.AreEqual(frame + 2, Time.frameCount, "two frames");
            Assert.IsTrue(Math.Abs(Time.unscaledDeltaTime - 0.1f) < 1e-4f, "unscaled delta " + Time.unscaledDeltaTime);
            float before = Time.time;
            float unscaledBefore = Time.unscaledTime;
            Time.timeScale = 0;
            TestPlatform.NextFrame(0.1f);
            Assert.AreEqual(before, Time.time, "paused");
            Assert.AreEqual(0.0f, Time.deltaTime, "no scaled delta");
            Assert.IsTrue(Time.unscaledTime > unscaledBefore, "unscaled time goes on");
            Time.timeScale = 100;
            Assert.AreEqual(100.0f, Time.timeScale, "100 is accepted");
            Time.timeScale = 1;
            Assert.IsTrue(Time.realtimeSinceStartup >= 0.0f, "real time");
        }

        [Test]
        public void TimeScaleOutsideTheRangeIsLoggedAndIgnored()
        {
            Time.timeScale = 2;
            foreach (float scale in new float[] { 100.5f, -0.1f, float.NaN })
            {
                List<string> lines = Logged(() => Time.timeScale = scale);
                Assert.AreEqual(1, lines.Count, "one line for " + scale);
                Assert.AreEqual("Time.timeScale is out of range. Needs to be between 0 and 100.", lines[0], "text");
                Assert.AreEqual(2.0f, Time.timeScale, "kept for " + scale);
            }
            Time.timeScale = 1;
        }
    }
}
