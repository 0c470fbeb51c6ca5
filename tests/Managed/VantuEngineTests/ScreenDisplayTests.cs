using System;
using System.Collections.Generic;
using System.Reflection;
using VantuEngine;

namespace VantuTests
{
    public class ScreenDisplayTests
    {
        private static long BufferHandle(RenderBuffer buffer)
        {
            return (long)(IntPtr)typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance)
                .GetValue(buffer);
        }

        [Test]
        public void ScreenAnswersTheScreenManagersSize()
        {
            TestPlatform.SetScreenSize(640, 960);
            Assert.AreEqual(640, Screen.width, "width");
            Assert.AreEqual(960, Screen.height, "height");
            Resolution current = Screen.currentResolution;
            Assert.AreEqual(640, current.width, "resolution width");
            Assert.AreEqual(960, current.height, "resolution height");
            Assert.AreEqual(60, current.refreshRate, "the third field crosses too");
            Assert.IsTrue(Screen.dpi > 0.0f, "density");
            Assert.IsTrue(!Screen.fullScreen, "the screen manager's stored flag, which the phone never sets");
            Screen.fullScreen = true;
            Screen.fullScreen = false;
            Screen.SetResolution(320, 480, true);
            Screen.SetResolution(320, 480, true, 30);
        }

        [Test]
        public void DisplayListStartsWithAPlaceholderAndIsRebuiltByThePlatform()
        {
            FieldInfo handle = typeof(Display).GetField("internalDisplay", BindingFlags.NonPublic | BindingFlags.Instance);
            int updates = 0;
            Display.DisplaysUpdatedDelegate counter = () => ++updates;
            Display.onDisplaysUpdated += counter;
            try
            {
                TestPlatform.RebuildDisplays(new IntPtr[] { (IntPtr)1, (IntPtr)2 });
                TestPlatform.RebuildDisplays(new IntPtr[] { (IntPtr)1, (IntPtr)2 });
                Assert.AreEqual(0, updates, "told from the player loop, not by the rebuild");
                TestPlatform.InvokePendingStaticCallbacks();
                Assert.AreEqual(1, updates, "two rebuilds before a pass tell the subscribers once");
                Assert.AreEqual(2, Display.displays.Length, "two displays");
                Assert.IsTrue(Display.main == Display.displays[0], "main first");
                Assert.AreEqual((IntPtr)1, handle.GetValue(Display.main), "handle");
                Assert.AreEqual(200, Display.displays[1].systemWidth, "system width");
                Assert.AreEqual(Display.displays[1].systemWidth, Display.displays[1].renderingWidth, "same as rendering");
                Assert.AreEqual(20, Display.displays[1].renderingHeight, "rendering height");
                // The handles are pointers: all 64 bits arrive.
                Assert.AreEqual((1L << 40) | 4, BufferHandle(Display.displays[1].colorBuffer), "colour buffer");
                Assert.AreEqual((1L << 40) | 5, BufferHandle(Display.displays[1].depthBuffer), "depth buffer");
                Display.displays[1].Activate();
                Display.displays[1].SetRenderingResolution(10, 10);

                // An empty list leaves no displays; reading its first element raises (logged by the
                // caller) and the main display stays. The change was announced before the list was
                // read, so the subscribers are told all the same.
                Display main = Display.main;
                List<string> logged = new List<string>();
                Application.RegisterLogCallback((condition, stackTrace, type) => logged.Add(condition));
                try
                {
                    TestPlatform.RebuildDisplays(new IntPtr[0]);
                }
                finally
                {
                    Application.RegisterLogCallback(null);
                }
                Assert.AreEqual(0, Display.displays.Length, "an empty list stays empty");
                Assert.IsTrue(Display.main == main, "the same main display");
                Assert.IsTrue(logged.Exists(line => line.Contains("IndexOutOfRangeException")),
                              "the exception is logged");
                TestPlatform.InvokePendingStaticCallbacks();
                Assert.AreEqual(2, updates, "told");
            }
            finally
            {
                Display.onDisplaysUpdated -= counter;
                TestPlatform.RebuildDisplays(new IntPtr[] { IntPtr.Zero });
                TestPlatform.InvokePendingStaticCallbacks();
            }
            TestPlatform.SetScreenSize(640, 960);
            Assert.AreEqual(640, Display.main.systemWidth, "the main screen's size");
            Assert.AreEqual(2, updates, "unsubscribed");
        }
    }
}
