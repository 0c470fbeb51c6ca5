using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UIDebugOverlayTests
    {
        [Test]
        public void TheOverlayKeepsTheLastLines()
        {
            Assert.IsTrue(Application.isPlaying, "the test host plays");
            try
            {
                for (int i = 0; i < 25; ++i)
                    UIDebugOverlay.Log("line " + i);
                Assert.AreEqual(21, UIDebugOverlay.lines.Count, "at most 21 lines");
                Assert.AreEqual("line 4", UIDebugOverlay.lines[0], "the oldest kept");
                Assert.AreEqual("line 24", UIDebugOverlay.lines[20], "the newest");
                UIDebugOverlay.Log(1, "two", null, 3.5f);
                Assert.AreEqual("1, two, , 3.5", UIDebugOverlay.lines[20], "values joined");
                GameObject overlay = UIDebugOverlay.instance.gameObject;
                Assert.IsTrue(overlay.GetComponent<UIDebugOverlay>() == UIDebugOverlay.instance, "made once, on demand");
                UIDebugOverlay.reportHovered = true;
                Assert.IsTrue(UIDebugOverlay.reportHovered, "switched on while playing");
                UIDebugOverlay.Clear();
                Assert.AreEqual(0, UIDebugOverlay.lines.Count, "cleared");
            }
            finally
            {
                UIDebugOverlay.reportHovered = false;
                UIDebugOverlay.Clear();
                if (UIDebugOverlay.instance != null)
                    Object.DestroyImmediate(UIDebugOverlay.instance.gameObject);
            }
        }
    }
}
