using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Counts the broadcast it receives and can disable another root while it runs.
    public class BroadcastReceiver : MonoBehaviour
    {
        public static List<string> heard = new List<string>();
        public UIRoot disableOnReceive;

        void OnTestMessage()
        {
            heard.Add(name);
            if (disableOnReceive != null)
                disableOnReceive.enabled = false;
        }

        void OnTestValue(int value)
        {
            heard.Add(name + "=" + value);
        }
    }

    public class UIRootTests
    {
        private static void WithScreen(int width, int height, Action body)
        {
            int w = Screen.width, h = Screen.height;
            TestPlatform.SetScreenSize(width, height);
            try
            {
                body();
            }
            finally
            {
                TestPlatform.SetScreenSize(w, h);
            }
        }

        // Screen sizes against the scaling styles and match flags: active height, the
        // adjustment for the screen's height, and the root's scale.
        [Test]
        public void ActiveHeightsAndAdjustmentsFollowTheScalingStyle()
        {
            object[,] cases = {
                // scaling, match width, match height, shrink in portrait, width, height, active height, adjustment
                { UIRoot.Scaling.Flexible, false, true, false, 640, 1136, 1136, 1f },
                { UIRoot.Scaling.Flexible, false, true, false, 2048, 1536, 1536, 1f },
                { UIRoot.Scaling.Flexible, false, true, false, 480, 320, 320, 1f },
                { UIRoot.Scaling.Flexible, false, true, false, 2048, 2732, 1536, 1536f / 2732f },
                { UIRoot.Scaling.Flexible, false, true, false, 480, 200, 320, 320f / 200f },
                { UIRoot.Scaling.Flexible, false, true, true, 768, 1024, 1365, 1f },
                { UIRoot.Scaling.Constrained, true, true, false, 1136, 640, 721, 721f / 640f },
                { UIRoot.Scaling.Constrained, true, true, false, 2048, 1536, 960, 960f / 1536f },
                { UIRoot.Scaling.Constrained, true, true, false, 2208, 1242, 720, 720f / 1242f },
                { UIRoot.Scaling.Constrained, false, false, false, 2436, 1125, 591, 591f / 1125f },
                { UIRoot.Scaling.Constrained, false, false, false, 1024, 768, 720, 720f / 768f },
                { UIRoot.Scaling.Constrained, true, false, false, 1024, 768, 960, 960f / 768f },
                { UIRoot.Scaling.Constrained, false, true, false, 2436, 1125, 720, 720f / 1125f },
                { UIRoot.Scaling.MobileConstrained, true, true, false, 1136, 640, 721, 721f / 640f },
                // A screen side of 0 keeps the design or the smallest height, and an adjustment of 1.
                { UIRoot.Scaling.Constrained, true, true, false, 0, 640, 720, 720f / 640f },
                { UIRoot.Scaling.Flexible, false, true, true, 0, 640, 640, 1f },
                { UIRoot.Scaling.Constrained, false, false, false, 1136, 0, 720, 1f },
            };
            using (Scratch scratch = new Scratch())
            {
                UIRoot root = scratch.Make("root").AddComponent<UIRoot>();
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    root.scaling = (UIRoot.Scaling)cases[i, 0];
                    root.matchWidth = (bool)cases[i, 1];
                    root.matchHeight = (bool)cases[i, 2];
                    root.shrinkInPortrait = (bool)cases[i, 3];
                    int width = (int)cases[i, 4], height = (int)cases[i, 5];
                    WithScreen(width, height, () =>
                    {
                        Assert.AreEqual(cases[i, 6], root.ActiveHeight, "active height, case " + i);
                        float adjustment = root.PixelSizeAdjustment;
                        Assert.IsTrue(Mathf.Abs(adjustment - (float)cases[i, 7]) < 0.0001f,
                                      "adjustment, case " + i + ": " + adjustment);
                        Assert.IsTrue(!float.IsInfinity(adjustment) && !float.IsNaN(adjustment), "finite, case " + i);
                        root.UpdateScale();
                        Assert.AreEqual(2f / root.ActiveHeight, root.transform.localScale.x, "scale, case " + i);
                    });
                }
                Assert.AreEqual(root.GetPixelSizeAdjustment(2), root.GetPixelSizeAdjustment(1), "heights below 2 count as 2");
                Assert.AreEqual(1f, UIRoot.GetPixelSizeAdjustment(scratch.Make("no root")), "no root above");
            }
        }

        // Receivers may disable roots: every root enabled when the broadcast began is reached.
        [Test]
        public void BroadcastsReachEveryRootOverACopyOfTheList()
        {
            BroadcastReceiver.heard.Clear();
            using (Scratch scratch = new Scratch())
            {
                GameObject a = scratch.Make("a"), b = scratch.Make("b");
                UIRoot ra = a.AddComponent<UIRoot>();
                UIRoot rb = b.AddComponent<UIRoot>();
                GameObject child = scratch.Make("a child", a);
                child.AddComponent<BroadcastReceiver>().disableOnReceive = rb;
                b.AddComponent<BroadcastReceiver>();
                UIRoot.Broadcast("OnTestMessage");
                Assert.AreEqual("a child,b", string.Join(",", BroadcastReceiver.heard.ToArray()), "both reached");
                Assert.AreEqual(1, UIRoot.AllRoots.count, "b left the list");
                BroadcastReceiver.heard.Clear();
                UIRoot.Broadcast("OnTestValue", 7);
                Assert.AreEqual("a child=7", string.Join(",", BroadcastReceiver.heard.ToArray()), "with a parameter");
                List<string> log = LogCapture.During(() => UIRoot.Broadcast("OnTestValue", null));
                Assert.AreEqual(1, LogCapture.Count(log, "E:"), "a null parameter is refused");
                Assert.AreEqual(1, BroadcastReceiver.heard.Count, "and nothing is sent");
                Object.DestroyImmediate(ra);
            }
            BroadcastReceiver.heard.Clear();
            Assert.AreEqual(0, UIRoot.AllRoots.count, "no root left");
        }
    }
}
