using System;
using System.Collections.Generic;
using System.Globalization;
using Game;
using VantuTests.GameServices;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameStartup
{
    // A blocker, then bootstraps made by the test; every global the bootstrap touches is put back.
    public sealed class BootstrapFixture : IDisposable
    {
        public readonly StartupFixture f = new StartupFixture();
        public InputBlocker blocker;
        private readonly bool m_HadListeners = LogCallbackRegistry.ListenerCount > 0;
        private readonly bool m_HadAudio = AudioManager.Exists();
        private readonly int m_FrameRate = Application.targetFrameRate;
        private readonly int m_TextureLimit = QualitySettings.masterTextureLimit;
        private readonly bool m_Compensated = TestPlatform.SensorsCompensated();
        private readonly int m_Velocity = TestPlatform.VelocityIterations2D();
        private readonly int m_Position = TestPlatform.PositionIterations2D();
        private readonly float m_Filter = MotionMath.filterFactor;
        private readonly Vector3 m_Filtered = MotionMath.filteredAcceleration;
        private readonly int m_Width = Screen.width, m_Height = Screen.height;
        private readonly IPlayerProgress m_Progress = BoardServices.Progress;
        private readonly IObjectPools m_Pools = BoardServices.Pools;
        // The first-run language choice is made already, unless a test clears the flag.
        private readonly bool m_HadLanguageFlag = PlayerPrefs.HasKey(LanguagePopup.FirstRunKey);
        private readonly int m_LanguageFlag = PlayerPrefs.GetInt(LanguagePopup.FirstRunKey, 0);
        private readonly VantuTests.UIToolkit.LanguageState m_Language = new VantuTests.UIToolkit.LanguageState();
        private readonly List<AppBootstrap> m_Made = new List<AppBootstrap>();

        private List<string> m_Capture;

        public BootstrapFixture()
        {
            // The bootstrap takes the engine's one log callback for the listener list: the test
            // reads the log as one more listener.
            LogCallbackRegistry.AddListener(Capture);
            TestPlatform.GameCenterBegin(null, null, null);
            AppBootstrap.Instance = null;
            PlayerPrefs.SetInt(LanguagePopup.FirstRunKey, 1);
            blocker = f.Blocker(f.Prefab("Overlay"));
        }

        public AppBootstrap Bootstrap(Action<AppBootstrap> setUp)
        {
            AppBootstrap b = f.Woken<AppBootstrap>("Bootstrap", setUp);
            m_Made.Add(b);
            return b;
        }

        private void Capture(string condition, string stackTrace, LogType type)
        {
            if (m_Capture != null)
                m_Capture.Add(type + ": " + condition);
        }

        public List<string> Logged(Action action)
        {
            List<string> lines = new List<string>();
            m_Capture = lines;
            try
            {
                action();
            }
            finally
            {
                m_Capture = null;
            }
            return lines;
        }

        public void Dispose()
        {
            LogCallbackRegistry.RemoveListener(Capture);
            foreach (AppBootstrap b in m_Made)
                if (!ReferenceEquals(b, null))
                    LogCallbackRegistry.RemoveListener(b.OnLogMessage);
            f.Dispose();
            AppBootstrap.Instance = null;
            AppBootstrap.BalanceTimer = null;
            if (!m_HadListeners)
                LogCallbackRegistry.ResetForTests();
            if (!m_HadAudio && AudioManager.instance != null)
            {
                Object.DestroyImmediate(AudioManager.instance.root);
                AudioManager.instance = null;
            }
            Application.targetFrameRate = m_FrameRate;
            QualitySettings.masterTextureLimit = m_TextureLimit;
            Input.compensateSensors = m_Compensated;
            Physics2D.velocityIterations = m_Velocity;
            Physics2D.positionIterations = m_Position;
            MotionMath.filterFactor = m_Filter;
            MotionMath.filteredAcceleration = m_Filtered;
            TestPlatform.SetAcceleration(0f, 0f, 0f);
            TestPlatform.SetScreenSize(m_Width, m_Height);
            TestPlatform.SetScreenDpi(-1f);
            BoardServices.Progress = m_Progress;
            BoardServices.Pools = m_Pools;
            if (m_HadLanguageFlag)
                PlayerPrefs.SetInt(LanguagePopup.FirstRunKey, m_LanguageFlag);
            else
                PlayerPrefs.DeleteKey(LanguagePopup.FirstRunKey);
            m_Language.Dispose();
            NotificationServices.CancelAllLocalNotifications();
            TestPlatform.GameCenterEnd();
            // Signs the scripts' local user out again: an authentication without the fake
            // service fails, and a failed one refreshes the user.
            Social.localUser.Authenticate(ok => {});
            TestPlatform.GameCenterSettle();
        }
    }

    public class AppBootstrapTests
    {
        private static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 1e-3f;
        }

        [Test]
        public void ScaleFactorsFollowTheScreenAndTheDesign()
        {
            // Screen, design, then UiScale, AspectScale, CappedAspectScale, and whether a warning is due.
            object[][] rows =
            {
                new object[] { 640, 960, 320f, 480f, 2f, 1f, 1f, false },
                new object[] { 640, 1136, 320f, 480f, 2f, 1.1833f, 1f, false },
                new object[] { 1536, 2048, 320f, 480f, 4.2667f, 0.8889f, 0.8889f, false },
                new object[] { 960, 640, 320f, 480f, 1.3333f, 0.4444f, 0.4444f, false },
                new object[] { 1136, 640, 320f, 480f, 1.3333f, 0.3756f, 0.3756f, false },
                new object[] { 2048, 1536, 320f, 480f, 3.2f, 0.5f, 0.5f, false },
                new object[] { 640, 960, 768f, 1024f, 0.8333f, 1.125f, 1f, false },
                new object[] { 1536, 2048, 768f, 1024f, 2f, 1f, 1f, false },
                new object[] { 2048, 1536, 768f, 1024f, 1.5f, 0.5625f, 0.5625f, false },
                new object[] { 640, 960, 0f, 480f, 1f, 1f, 1f, true },
                new object[] { 640, 960, 320f, 0f, 1f, 1f, 1f, true },
            };
            foreach (object[] row in rows)
                using (BootstrapFixture b = new BootstrapFixture())
                {
                    TestPlatform.SetScreenSize((int)row[0], (int)row[1]);
                    TestPlatform.SetScreenDpi(163f);
                    AppBootstrap boot = null;
                    List<string> lines = b.Logged(() =>
                        boot = b.Bootstrap(s => s.ReferenceResolution = new Vector2((float)row[2], (float)row[3])));
                    string what = row[0] + " x " + row[1] + " for " + row[2] + " x " + row[3];
                    Assert.IsTrue(Near(boot.UiScale, (float)row[4]), what + ": interface scale " + boot.UiScale);
                    Assert.IsTrue(Near(boot.AspectScale, (float)row[5]), what + ": aspect scale " + boot.AspectScale);
                    Assert.IsTrue(Near(boot.CappedAspectScale, (float)row[6]), what + ": capped " + boot.CappedAspectScale);
                    Assert.AreEqual((bool)row[7] ? 1 : 0, StartupFixture.Count(lines, "Warning: The scale factors"), what + ": warnings");
                }
        }

        [Test]
        public void TheDpiScaleSetsTheTextureLimit()
        {
            // Reported dpi, design dpi, then DpiScale and the texture limit.
            object[][] rows =
            {
                new object[] { 163f, 163, 1f, 0 }, new object[] { 132f, 163, 0.8098f, 1 },
                new object[] { 200f, 163, 1.227f, 0 }, new object[] { 0f, 163, 0f, 1 },
                new object[] { float.NaN, 163, 0f, 1 }, new object[] { 5000f, 163, 0f, 1 },
                new object[] { 4999f, 163, 30.6687f, 0 },
                new object[] { 326f, 0, 0f, 1 },
            };
            foreach (object[] row in rows)
                using (BootstrapFixture b = new BootstrapFixture())
                {
                    TestPlatform.SetScreenSize(640, 960);
                    TestPlatform.SetScreenDpi((float)row[0]);
                    AppBootstrap boot = null;
                    List<string> lines = b.Logged(() => boot = b.Bootstrap(s => s.ReferenceDpi = (int)row[1]));
                    string what = "dpi " + row[0] + " for " + row[1];
                    Assert.IsTrue(Near(boot.DpiScale, (float)row[2]), what + ": dpi scale " + boot.DpiScale);
                    // The test host keeps no quality levels to read the limit back from: the bootstrap's line says it.
                    Assert.AreEqual(1, StartupFixture.Count(lines, "Log: Texture limit " + row[3]), what + ": texture limit");
                    Assert.AreEqual((int)row[1] == 0 ? 1 : 0, StartupFixture.Count(lines, "Warning: The scale factors"), what + ": warnings");
                }
        }

        [Test]
        public void BlockingOperationsHoldOneOverlayLockPerName()
        {
            using (BootstrapFixture b = new BootstrapFixture())
            {
                AppBootstrap boot = b.Bootstrap(null);
                InputBlocker k = b.blocker;
                Assert.IsTrue(boot.HasBlockingOperations() && k.overlayLockCount == 1 && k.overlayObject.activeSelf,
                              "the start-up operation holds the overlay");
                List<string> lines = b.Logged(() =>
                {
                    boot.BeginBlockingOperation("save");
                    boot.BeginBlockingOperation("login");
                    boot.BeginBlockingOperation("save");
                });
                Assert.IsTrue(k.overlayLockCount == 3 && k.lockCount == 3, "a name begun again takes no second lock");
                Assert.AreEqual(2, StartupFixture.Count(lines, AppBootstrap.BeginPrefix + "save"), "a breadcrumb per begin");
                lines = b.Logged(() => boot.EndBlockingOperation("save"));
                Assert.IsTrue(k.overlayLockCount == 2 && !boot.PendingOperations.ContainsKey("save"), "save ended");
                AssertEndedAfterItBegan(lines, "save");
                lines = b.Logged(() => boot.EndBlockingOperation("save"));
                Assert.IsTrue(k.overlayLockCount == 2 && StartupFixture.Count(lines, "Warning: No blocking operation save") == 1,
                              "a second end warns and changes nothing");
                Assert.IsTrue(boot.PendingOperations.ContainsKey("login"), "the other name keeps its entry");
                boot.EndBlockingOperation("login");
                Assert.IsTrue(k.overlayLockCount == 1 && k.overlayObject.activeSelf, "only the start-up lock left");
                boot.FinishStartup();
                Assert.IsTrue(boot.HasBlockingOperations(), "FinishStartup waits a frame");
                StartupFixture.Step(1);
                // The sign-in began in the same frame; the stand-in game centre refuses it.
                TestPlatform.GameCenterSettle();
                Assert.IsTrue(k.lockCount == 0 && !k.overlayObject.activeSelf && !InputBlocker.IsLocked(), "input unlocked");
                Assert.IsTrue(!boot.PendingOperations.ContainsKey(AppBootstrap.StartupOperation), "start-up ended");
            }
        }

        // The end breadcrumb of the operation, with seconds of 0 or more.
        private static void AssertEndedAfterItBegan(List<string> lines, string name)
        {
            string crumb = lines.Find(l => l.Contains(AppBootstrap.EndPrefix + name + AppBootstrap.ElapsedBefore));
            Assert.IsTrue(crumb != null, "the end breadcrumb: " + string.Join(" | ", lines.ToArray()));
            string seconds = crumb.Substring(crumb.IndexOf(AppBootstrap.ElapsedBefore) + AppBootstrap.ElapsedBefore.Length);
            seconds = seconds.Substring(0, seconds.Length - AppBootstrap.ElapsedAfter.Length);
            float elapsed;
            Assert.IsTrue(float.TryParse(seconds, NumberStyles.Float, CultureInfo.InvariantCulture, out elapsed) && elapsed >= 0f,
                          "elapsed seconds in the breadcrumb: " + crumb);
        }

        // The engine's real time starts again once the first level has loaded, after the
        // start-up operation began: the operations are timed on a clock that never goes back.
        [Test]
        public void AnOperationEndsNoEarlierThanItBegan()
        {
            using (BootstrapFixture b = new BootstrapFixture())
            {
                AppBootstrap boot = b.Bootstrap(null);
                boot.BeginBlockingOperation("save");
                List<string> lines;
                TestPlatform.NextFrame(-5f);
                try
                {
                    lines = b.Logged(() => boot.EndBlockingOperation("save"));
                }
                finally
                {
                    TestPlatform.NextFrame(5f);
                }
                AssertEndedAfterItBegan(lines, "save");
            }
        }

        [Test]
        public void StartUpAppliesTheDeviceSettingsOnce()
        {
            using (BootstrapFixture b = new BootstrapFixture())
            {
                PlayerPrefs.SetInt(LanguagePopup.FirstRunKey, 0);
                Input.compensateSensors = false;
                Physics2D.velocityIterations = 8;
                Physics2D.positionIterations = 3;
                TestPlatform.SetAcceleration(0f, 0f, -1f);
                StartupFixture.Step(1);
                GameObject prefab = b.f.Prefab("Startup thing");
                int before = LogCallbackRegistry.ListenerCount;
                AppBootstrap boot = b.Bootstrap(s =>
                {
                    s.StartupPrefabs = new Object[] { prefab };
                    s.TargetFrameRate = 30;
                });
                Assert.IsTrue(AppBootstrap.Instance == boot && PlayerPrefs.GetInt(LanguagePopup.FirstRunKey, 0) == 1,
                              "the instance; the first-run language chosen");
                Assert.IsTrue(Application.targetFrameRate == 30 && TestPlatform.SensorsCompensated(), "frame rate and sensors");
                Assert.IsTrue(TestPlatform.VelocityIterations2D() == 1 && TestPlatform.PositionIterations2D() == 1, "2D iterations");
                Assert.IsTrue(AudioManager.Exists(), "the audio manager started");
                Assert.IsTrue(boot.transform.childCount == 1 && boot.transform.GetChild(0).name.StartsWith("Startup thing"),
                              "the start-up prefab's copy under the bootstrap");
                Assert.IsTrue(SceneHelperNear(boot.FilteredAcceleration, new Vector3(0f, 0f, -1f)), "filtered acceleration seeded: " + boot.FilteredAcceleration);
                Assert.AreEqual(before + 1, LogCallbackRegistry.ListenerCount, "listening to the log");
                Assert.IsTrue(BoardServices.Pools is KeyedObjectPools && BoardServices.Progress is BootstrapProgress,
                              "the board's pools and progress through the bootstrap");

                // A second bootstrap goes before it registers anything.
                AppBootstrap second = b.Bootstrap(null);
                Assert.IsTrue(second == null && AppBootstrap.Instance == boot, "the second destroyed itself");
                Assert.IsTrue(LogCallbackRegistry.ListenerCount == before + 1 && boot.PendingOperations.Count == 1 &&
                              b.blocker.lockCount == 1, "nothing registered or locked by it");

                TestPlatform.SetAcceleration(1f, 0f, 0f);
                StartupFixture.Step(1);
                Vector3 a = boot.FilteredAcceleration;
                Assert.IsTrue(SceneHelperNear(a, new Vector3(1f / 60f, 0f, -59f / 60f)), "a low-pass step: " + a);

                // Warnings are ignored, the first error ends listening.
                LogCallbackRegistry.Dispatch("careful", "", LogType.Warning);
                LogCallbackRegistry.Dispatch("note", "", LogType.Log);
                Assert.AreEqual(before + 1, LogCallbackRegistry.ListenerCount, "still listening after a warning");
                LogCallbackRegistry.Dispatch("broken", "", LogType.Error);
                Assert.AreEqual(before, LogCallbackRegistry.ListenerCount, "the first error ends listening");
                LogCallbackRegistry.Dispatch("broken again", "", LogType.Error);
                Assert.AreEqual(before, LogCallbackRegistry.ListenerCount, "later errors change nothing");
                Object.DestroyImmediate(boot.gameObject);
                Assert.IsTrue(BoardServices.Pools is NoObjectPools && BoardServices.Progress == null,
                              "a destroyed bootstrap gives the board's seams back");
            }
            foreach (LogType type in new[] { LogType.Assert, LogType.Exception })
                using (BootstrapFixture b = new BootstrapFixture())
                {
                    int before = LogCallbackRegistry.ListenerCount;
                    b.Bootstrap(null);
                    LogCallbackRegistry.Dispatch("stop", "", type);
                    Assert.AreEqual(before, LogCallbackRegistry.ListenerCount, type + " ends listening");
                }
        }

        private static bool SceneHelperNear(Vector3 a, Vector3 b)
        {
            return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
        }

        private sealed class Balance : IBalanceTimer
        {
            public float seconds;
            public float GetSecondsUntilFull() { return seconds; }
        }

        private static readonly DateTime ReferenceDate = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc);

        private static double SecondsFromNow(double offset)
        {
            return (DateTime.Now.AddSeconds(offset).ToUniversalTime() - ReferenceDate).TotalSeconds;
        }

        [Test]
        public void EveryPauseAndQuitReschedulesTheReminders()
        {
            using (BootstrapFixture b = new BootstrapFixture())
            {
                AppBootstrap boot = b.Bootstrap(null);
                Balance balance = new Balance { seconds = 1800f };
                // Pause, resume and quit; the balance timer absent, running, then full.
                object[][] steps =
                {
                    new object[] { "pause", null, 2 }, new object[] { "resume", balance, 3 }, new object[] { "quit", balance, 2 },
                    new object[] { "far", balance, 3 }, new object[] { "beyond", balance, 2 },
                    new object[] { "no number", balance, 2 },
                };
                foreach (object[] step in steps)
                {
                    AppBootstrap.BalanceTimer = (IBalanceTimer)step[1];
                    if ((string)step[0] == "quit")
                        balance.seconds = 0f;
                    // Full only in sixty days, past the calendar's end, or at no time at all.
                    if ((string)step[0] == "far")
                        balance.seconds = 60f * 86400f;
                    if ((string)step[0] == "beyond")
                        balance.seconds = 2147483647f * 1200f;
                    if ((string)step[0] == "no number")
                        balance.seconds = float.NaN;
                    if ((string)step[0] != "pause" && (string)step[0] != "resume")
                        boot.gameObject.SendMessage("OnApplicationQuit");
                    else
                        boot.gameObject.SendMessage("OnApplicationPause", (string)step[0] == "pause");
                    string what = (string)step[0];
                    Assert.AreEqual(step[2], TestPlatform.ScheduledCount(), what + ": reminders scheduled");
                    double[] offsets = { 86400.0, 7 * 86400.0, balance.seconds };
                    string[] keys = { AppBootstrap.NotifyDailyKey, AppBootstrap.NotifyWeeklyKey, AppBootstrap.NotifyFullKey };
                    for (int i = 0; i < (int)step[2]; i++)
                    {
                        string[] parts = TestPlatform.ScheduledNotification(i).Split('|');
                        double at = double.Parse(parts[0], CultureInfo.InvariantCulture);
                        Assert.IsTrue(Math.Abs(at - SecondsFromNow(offsets[i])) < 5.0, what + ": reminder " + i + " fires at " + parts[0]);
                        Assert.IsTrue(parts[1] == keys[i] && parts[2] == AppBootstrap.NotifyActionKey, what + ": its texts " + parts[1]);
                    }
                }
            }
        }

        // Lines of blocking operations begun or ended: the sign-in runs in the background.
        private static int OperationLines(List<string> lines)
        {
            return StartupFixture.Count(lines, AppBootstrap.BeginPrefix) + StartupFixture.Count(lines, AppBootstrap.EndPrefix);
        }

        [Test]
        public void SignInHoldsNoInputWhateverTheAnswer()
        {
            // No service configured: the sign-in is still made a frame later, and the kit's
            // failure is the warning with its breadcrumb.
            using (BootstrapFixture b = new BootstrapFixture())
            {
                AppBootstrap boot = b.Bootstrap(null);
                List<string> lines = b.Logged(() =>
                {
                    StartupFixture.Step(1);
                    TestPlatform.GameCenterSettle();
                });
                string all = string.Join(" | ", lines.ToArray());
                Assert.IsTrue(StartupFixture.Count(lines, "Signing in to the game centre") == 1 &&
                              StartupFixture.Count(lines, "Game centre sign-in answered") == 1, "signed in a frame later: " + all);
                Assert.IsTrue(lines.Contains("Warning: " + AppBootstrap.SignInFailed) && lines.Contains("Log: " + AppBootstrap.SignInFailed) &&
                              StartupFixture.Count(lines, "Warning") == 1 && OperationLines(lines) == 0,
                              "one warning and its breadcrumb, no operation: " + all);
                Assert.IsTrue(!boot.authenticating && !Social.localUser.authenticated && boot.PendingOperations.Count == 1 &&
                              b.blocker.lockCount == 1, "only the start-up operation");
            }
            // A service that refuses the sign-in: a warning.
            using (BootstrapFixture b = new BootstrapFixture())
            {
                TestPlatform.GameCenterServe(500, "");
                AppBootstrap boot = b.Bootstrap(null);
                Assert.IsTrue(!boot.authenticating, "not before the next frame");
                List<string> lines = b.Logged(() =>
                {
                    StartupFixture.Step(1);
                    TestPlatform.GameCenterSettle();
                });
                Assert.IsTrue(StartupFixture.Count(lines, "Warning: " + AppBootstrap.SignInFailed) == 1, "a warning: " + string.Join(" | ", lines.ToArray()));
                Assert.IsTrue(OperationLines(lines) == 0, "no operation: " + string.Join(" | ", lines.ToArray()));
                Assert.IsTrue(!boot.authenticating && boot.PendingOperations.Count == 1 && b.blocker.lockCount == 1,
                              "only the start-up operation");
                lines = b.Logged(() => boot.UnlockAchievement("chain5"));
                Assert.IsTrue(StartupFixture.Count(lines, "Achievement progress 100 for chain5 not reported") == 1, "not signed in: only a breadcrumb");
            }
            using (BootstrapFixture b = new BootstrapFixture())
            {
                TestPlatform.GameCenterServe(200, "player\tG:1\tAnn\t1\n");
                AppBootstrap boot = b.Bootstrap(null);
                List<string> lines = b.Logged(() =>
                {
                    StartupFixture.Step(1);
                    TestPlatform.GameCenterSettle();
                });
                Assert.IsTrue(StartupFixture.Count(lines, "Signed in to the game centre") == 1 && Social.localUser.authenticated, "signed in");
                Assert.IsTrue(!boot.authenticating && boot.PendingOperations.Count == 1 && OperationLines(lines) == 0, "no operation");
                TestPlatform.GameCenterServe(200, "");
                lines = b.Logged(() =>
                {
                    boot.ReportAchievementProgress("chain5", 50.0);
                    TestPlatform.GameCenterSettle();
                });
                Assert.IsTrue(StartupFixture.Count(lines, "Achievement progress 50 for chain5") == 1 &&
                              StartupFixture.Count(lines, "50 for chain5") == 2, "reported: " + string.Join(" | ", lines.ToArray()));
            }
        }

        // The sign-in starts at every start: a service that takes the request and never answers
        // holds no input while the request waits, and the request ends at the time-out every
        // service's requests have, told by the sign-in's warning.
        [Test]
        public void ASignInThatIsNeverAnsweredHoldsNoInput()
        {
            double timeout = TestPlatform.GameCenterTimeout();
            Assert.AreEqual((double)ServiceRequest.TimeoutSeconds, timeout, "the kit's requests end when every service's do");
            using (BootstrapFixture b = new BootstrapFixture())
            using (LoopbackService service = new LoopbackService(new string[] { null }))
            using (new ServiceSetting(ServiceSettings.GameCenterUrl, service.Url))
            {
                TestPlatform.SetGameCenterTimeout(1.0);
                try
                {
                    AppBootstrap boot = b.Bootstrap(null);
                    List<string> lines = b.Logged(() =>
                    {
                        StartupFixture.Step(1);
                        Assert.IsTrue(boot.authenticating && boot.PendingOperations.Count == 1 && b.blocker.lockCount == 1,
                                      "signing in, only the start-up operation holds input");
                        TestPlatform.GameCenterSettle();
                    });
                    Assert.IsTrue(service.Connections == 1 && service.Requests.Count == 1, "the service took the request and kept it");
                    Assert.IsTrue(!boot.authenticating && !Social.localUser.authenticated && boot.PendingOperations.Count == 1 &&
                                  b.blocker.lockCount == 1, "ended in the background");
                    Assert.IsTrue(StartupFixture.Count(lines, "Warning: " + AppBootstrap.SignInFailed) == 1 && OperationLines(lines) == 0 &&
                                  StartupFixture.Count(lines, "Warning") == 1, "told by one warning: " + string.Join(" | ", lines.ToArray()));
                }
                finally
                {
                    TestPlatform.SetGameCenterTimeout(timeout);
                }
            }
        }
    }
}
