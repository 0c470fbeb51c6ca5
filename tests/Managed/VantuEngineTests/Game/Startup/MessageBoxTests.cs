using System;
using System.Reflection;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameStartup
{
    public class MessageBoxTests
    {
        private static GUISkin s_Skin;

        private static void Pass(MessageBox box, EventType type, Vector2 mouse)
        {
            MethodInfo onGui = typeof(MessageBox).GetMethod("OnGUI", BindingFlags.Instance | BindingFlags.NonPublic);
            Pass(type, mouse, () => onGui.Invoke(box, null));
        }

        private static void Pass(EventType type, Vector2 mouse, Action draw)
        {
            GUILayoutTests.InPass(type, mouse, () =>
            {
                // The test host has no default skin: the box draws with a plain one.
                GUISkin kept = GUI.skin;
                GUI.skin = s_Skin ?? (s_Skin = ScriptableObject.CreateInstance<GUISkin>());
                try
                {
                    draw();
                }
                finally
                {
                    GUI.skin = kept;
                }
            });
        }

        private static bool Near(Rect a, Rect b)
        {
            return Math.Abs(a.x - b.x) < 1e-3f && Math.Abs(a.y - b.y) < 1e-3f && Math.Abs(a.width - b.width) < 1e-3f &&
                   Math.Abs(a.height - b.height) < 1e-3f;
        }

        [Test]
        public void MeasuresScaleWithTheInterfaceAndAgainstTheObject()
        {
            int width = Screen.width, height = Screen.height;
            AppBootstrap saved = AppBootstrap.Instance;
            GameObject holder = new GameObject("Bootstrap stand-in");
            holder.SetActive(false);
            AppBootstrap boot = holder.AddComponent<AppBootstrap>();
            AppBootstrap.Instance = boot;
            TestPlatform.SetScreenSize(640, 960);
            try
            {
                // Interface scale, world scale, then the window, label, confirm and close rectangles.
                object[][] rows =
                {
                    new object[] { 2f, new Vector3(1, 1, 1), new Rect(100, 200, 440, 560), new Rect(10, 60, 420, 500),
                                   new Rect(120, 460, 200, 60), new Rect(380, 0, 60, 60) },
                    new object[] { 1f, new Vector3(2, 4, 1), new Rect(25, 25, 590, 910), new Rect(2.5f, 7.5f, 585, 1000),
                                   new Rect(245, 860, 100, 30), new Rect(560, 0, 30, 30) },
                    new object[] { 1f, new Vector3(0, 0, 1), new Rect(50, 100, 540, 760), new Rect(5, 30, 530, 250),
                                   new Rect(220, 710, 100, 30), new Rect(510, 0, 30, 30) },
                };
                foreach (object[] row in rows)
                    using (StartupFixture f = new StartupFixture())
                    {
                        boot.UiScale = (float)row[0];
                        MessageBox box = f.Woken<MessageBox>("Box", b => { b.Title = "T"; b.Message = "M"; b.ShowClose = true; });
                        box.transform.localScale = (Vector3)row[1];
                        Pass(box, EventType.Repaint, Vector2.zero);
                        string what = "scale " + row[0] + ", object " + row[1];
                        Assert.IsTrue(Near(MessageBox.windowRect, (Rect)row[2]), what + ": window " + MessageBox.windowRect);
                        Assert.IsTrue(Near(MessageBox.labelRect, (Rect)row[3]), what + ": label " + MessageBox.labelRect);
                        Assert.IsTrue(Near(MessageBox.okRect, (Rect)row[4]), what + ": confirm " + MessageBox.okRect);
                        Assert.IsTrue(Near(MessageBox.closeRect, (Rect)row[5]), what + ": close " + MessageBox.closeRect);
                    }
            }
            finally
            {
                Object.DestroyImmediate(holder);
                AppBootstrap.Instance = saved;
                TestPlatform.SetScreenSize(width, height);
            }
        }

        [Test]
        public void EitherButtonClosesTheBoxOnceAndTheLockGoesWithIt()
        {
            foreach (bool confirm in new[] { true, false })
                using (StartupFixture f = new StartupFixture())
                {
                    InputBlocker blocker = f.Blocker(null);
                    int called = 0;
                    bool answer = !confirm;
                    MessageBox box = f.Woken<MessageBox>("Box", b =>
                    {
                        b.Message = "Sure?";
                        b.ShowClose = true;
                        b.Callback = ok => { called++; answer = ok; };
                    });
                    Assert.AreEqual(1, blocker.lockCount, "locked while shown");
                    box.enabled = false;
                    box.enabled = true;
                    Assert.AreEqual(1, blocker.lockCount, "one lock per showing");
                    Pass(box, EventType.Repaint, Vector2.zero);
                    // The window's own pass, in window coordinates: a press and a release on the button.
                    Rect button = confirm ? MessageBox.okRect : MessageBox.closeRect;
                    Vector2 at = new Vector2(button.x + button.width / 2f, button.y + button.height / 2f);
                    Pass(EventType.MouseDown, at, () => box.windowFunction(0));
                    Pass(EventType.MouseUp, at, () => box.windowFunction(0));
                    Assert.IsTrue(confirm ? box.okPressed : box.closePressed, confirm + ": the button was pressed");
                    StartupFixture.Step(2);
                    Assert.IsTrue(box == null && called == 1 && answer == confirm, confirm + ": destroyed, one answer");
                    Assert.AreEqual(0, blocker.lockCount, confirm + ": the lock released");
                    GUIUtility.hotControl = 0;
                }
        }
    }
}
