using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.Gestures
{
    public class DebugOverlayTests
    {
        [Test]
        public void LogLinesStayUntilThreeSecondsAfterTheLast()
        {
            DebugOverlay previous = DebugOverlay.instance;
            bool wasCreated = DebugOverlay.created;
            DebugOverlay.instance = null;
            DebugOverlay.created = false;
            try
            {
                DebugOverlay.Log("one");
                DebugOverlay overlay = DebugOverlay.instance;
                Assert.IsTrue(overlay != null && overlay.logText != null, "the overlay made itself");
                Assert.IsTrue(overlay.logText.transform.parent == overlay.root.transform, "the log text under the root");
                TestPlatform.FrameStep(1f);
                DebugOverlay.Log("two");
                TestPlatform.FrameStep(1f);
                DebugOverlay.Log("three");
                Assert.AreEqual("one\ntwo\nthree\n", overlay.logText.text, "three lines");
                for (int i = 0; i < 5; i++)
                    TestPlatform.FrameStep(0.5f);
                Assert.AreEqual("one\ntwo\nthree\n", overlay.logText.text, "still there 2.5 s after the last");
                TestPlatform.FrameStep(0.5f);
                TestPlatform.FrameStep(0.1f);
                Assert.AreEqual("", overlay.logText.text, "gone 3 s after the last");

                TestPlatform.CaptureConsole(true);
                DebugOverlay.Status("no status text");
                DebugOverlay.Status("still none");
                string console = TestPlatform.CapturedConsole();
                TestPlatform.CaptureConsole(false);
                Assert.AreEqual(1, console.Split(new string[] { "has no status text" }, System.StringSplitOptions.None).Length - 1,
                                "one warning: " + console);

                GameObject status = new GameObject("status");
                status.transform.parent = overlay.root.transform;
                overlay.statusText = status.AddComponent<GUIText>();
                DebugOverlay.Status("ready");
                Assert.AreEqual("ready", overlay.statusText.text, "the status line");
                for (int i = 0; i < 4; i++)
                    TestPlatform.FrameStep(0.45f);
                Assert.AreEqual("ready", overlay.statusText.text, "still there after 1.8 s");
                TestPlatform.FrameStep(0.3f);
                Assert.AreEqual("", overlay.statusText.text, "gone after 2 s");
                Object.DestroyImmediate(overlay.root);
                Assert.IsTrue(!DebugOverlay.created, "destroying the overlay clears its flag");
            }
            finally
            {
                if (DebugOverlay.instance != null && DebugOverlay.instance != previous)
                    Object.DestroyImmediate(DebugOverlay.instance.root);
                DebugOverlay.instance = previous;
                DebugOverlay.created = wasCreated;
            }
        }
    }
}
