using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests
{
    public class DeviceServicesTests
    {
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

        private static void Collect()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        [Test]
        public void PreferencesRoundTripEveryKindAndKeepTheirKind()
        {
            PlayerPrefs.SetInt("prefs.int", -7);
            PlayerPrefs.SetFloat("prefs.float", 2.5f);
            PlayerPrefs.SetString("prefs.text", "grüße\n\"x\"");
            Assert.AreEqual(-7, PlayerPrefs.GetInt("prefs.int"), "int");
            Assert.AreEqual(2.5f, PlayerPrefs.GetFloat("prefs.float"), "float");
            Assert.AreEqual("grüße\n\"x\"", PlayerPrefs.GetString("prefs.text"), "text");
            Assert.AreEqual(9.0f, PlayerPrefs.GetFloat("prefs.int", 9.0f), "an int is no float");
            Assert.AreEqual(9, PlayerPrefs.GetInt("prefs.float", 9), "a float is no int");
            Assert.AreEqual(9, PlayerPrefs.GetInt("prefs.text", 9), "a string is no int");
            Assert.AreEqual("d", PlayerPrefs.GetString("prefs.int", "d"), "an int is no string");
            Assert.IsTrue(PlayerPrefs.HasKey("prefs.int"), "has the key");

            Assert.AreEqual(4, PlayerPrefs.GetInt("prefs.missing", 4), "default");
            Assert.AreEqual(0, PlayerPrefs.GetInt("prefs.missing"), "zero");
            Assert.AreEqual("", PlayerPrefs.GetString("prefs.missing"), "empty, not null");
            Assert.IsTrue(PlayerPrefs.GetString("prefs.missing", null) == null, "a null default comes back null");
            Assert.IsTrue(PlayerPrefs.GetString("prefs.int", null) == null, "an int is no string, even to a null default");
            Assert.AreEqual("grüße\n\"x\"", PlayerPrefs.GetString("prefs.text", null), "a stored text wins over a null default");
            PlayerPrefs.SetString("prefs.empty", "");
            Assert.IsTrue(PlayerPrefs.GetString("prefs.empty", null) == "", "a stored empty text is no missing one");
            Assert.IsTrue(!PlayerPrefs.HasKey("prefs.missing"), "no key");

            PlayerPrefs.SetInt("prefs@at", 11);
            Assert.AreEqual(11, PlayerPrefs.GetInt("prefs_at"), "an at sign is an underscore");
            PlayerPrefs.DeleteKey("prefs_at");
            Assert.IsTrue(!PlayerPrefs.HasKey("prefs@at"), "deleted under either name");
            foreach (string key in new string[] { "prefs.int", "prefs.float", "prefs.text", "prefs.empty" })
                PlayerPrefs.DeleteKey(key);
        }

        [Test]
        public void SavedPreferencesAreThereAfterARestartAndUnsavedOnesAreNot()
        {
            PlayerPrefs.SetInt("restart.saved", 5);
            PlayerPrefs.SetString("restart.text", "kept");
            PlayerPrefs.Save();
            PlayerPrefs.SetInt("restart.unsaved", 6);
            TestPlatform.ReloadPreferences();
            Assert.AreEqual(5, PlayerPrefs.GetInt("restart.saved"), "saved int");
            Assert.AreEqual("kept", PlayerPrefs.GetString("restart.text"), "saved text");
            Assert.IsTrue(!PlayerPrefs.HasKey("restart.unsaved"), "not saved");
            PlayerPrefs.DeleteKey("restart.saved");
            PlayerPrefs.DeleteKey("restart.text");
            PlayerPrefs.Save();
        }

        [Test]
        public void ADamagedPreferencesFileIsReportedAndReadsAsEmpty()
        {
            PlayerPrefs.SetInt("damaged.before", 1);
            PlayerPrefs.Save();
            TestPlatform.DamagePreferencesFile("\u0001\u0002 this is no preferences file");
            TestPlatform.ReloadPreferences();
            List<string> lines = Logged(() =>
            {
                Assert.IsTrue(!PlayerPrefs.HasKey("damaged.before"), "empty");
                Assert.AreEqual(3, PlayerPrefs.GetInt("damaged.before", 3), "default");
                PlayerPrefs.SetInt("damaged.after", 2);
            });
            Assert.AreEqual(1, lines.Count, "reported once");
            Assert.IsTrue(lines[0].Contains("is damaged"), lines[0]);
            Assert.AreEqual(2, PlayerPrefs.GetInt("damaged.after"), "still takes values");
            PlayerPrefs.DeleteKey("damaged.after");
            PlayerPrefs.Save();
            TestPlatform.ReloadPreferences();
            Assert.AreEqual(0, Logged(() => PlayerPrefs.HasKey("x")).Count, "a good file is not reported");
        }

        [Test]
        public void NotificationsCarryTheirDateAndTextsToTheSchedule()
        {
            NotificationServices.CancelAllLocalNotifications();
            LocalNotification notification = new LocalNotification();
            notification.fireDate = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc);
            notification.alertBody = "Body";
            notification.alertAction = null;
            NotificationServices.ScheduleLocalNotification(notification);
            Assert.AreEqual("0|Body|(null)", TestPlatform.ScheduledNotification(0), "reference date is 0");

            DateTime local = new DateTime(2001, 1, 2, 0, 0, 0, DateTimeKind.Local);
            notification.fireDate = local;
            notification.alertBody = null;
            NotificationServices.ScheduleLocalNotification(notification);
            long expected = (long)(local.ToUniversalTime() - new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc)).TotalSeconds;
            Assert.AreEqual(expected + "|(null)|(null)", TestPlatform.ScheduledNotification(1), "local time in UTC");
            NotificationServices.CancelAllLocalNotifications();
            Assert.AreEqual(0, TestPlatform.ScheduledCount(), "cancelled");
            GC.KeepAlive(notification);
        }

        [Test]
        public void SchedulingNullRaisesAndReceivedNotificationsClear()
        {
            try
            {
                NotificationServices.ScheduleLocalNotification(null);
                throw new Exception("no exception");
            }
            catch (NullReferenceException e)
            {
                Assert.AreEqual("(null)", e.Message, "message");
            }
            TestPlatform.ReceiveNotification();
            TestPlatform.ReceiveNotification();
            Assert.AreEqual(2, NotificationServices.localNotificationCount, "received");
            NotificationServices.ClearLocalNotifications();
            Assert.AreEqual(0, NotificationServices.localNotificationCount, "cleared");
        }

        private static void MakeUnreachableNotifications(int count)
        {
            for (int i = 0; i < count; ++i)
                new LocalNotification();
        }

        [Test]
        public void FinalizedHandlesAreReleasedOnTheMainThread()
        {
            new LocalNotification(); // releases anything queued earlier
            Collect();
            new LocalNotification();
            int live = TestPlatform.LiveNotifications();
            MakeUnreachableNotifications(3);
            Collect();
            Assert.AreEqual(live + 3, TestPlatform.LiveNotifications(), "finalized, release waits");
            LocalNotification next = new LocalNotification();
            Assert.IsTrue(TestPlatform.LiveNotifications() <= live + 1, "released by the next handle call");
            GC.KeepAlive(next);
        }

        [Test]
        public void KeyboardOpensWithItsOptionsAndAnswersWhileItHasItsRecord()
        {
            TouchScreenKeyboard keyboard =
                TouchScreenKeyboard.Open("hello", TouchScreenKeyboardType.EmailAddress, true, false, true);
            string[] state = TestPlatform.KeyboardState().Split('|');
            Assert.AreEqual("hello||7|as|shown", string.Join("|", state, 0, 5), "opened");
            Assert.IsTrue(keyboard.active && !keyboard.done && !keyboard.wasCanceled, "active");
            keyboard.text = "typed";
            Assert.AreEqual("typed", keyboard.text, "text");
            TouchScreenKeyboard.hideInput = true;
            Assert.IsTrue(TestPlatform.KeyboardState().EndsWith("|no field"), "field hidden");
            TouchScreenKeyboard.hideInput = false;

            TestPlatform.FinishKeyboard("done text", false);
            Assert.IsTrue(keyboard.done && !keyboard.active && !keyboard.wasCanceled, "done");
            Assert.AreEqual("done text", keyboard.text, "final text");
            keyboard.active = true;
            state = TestPlatform.KeyboardState().Split('|');
            Assert.AreEqual("||7|as|shown", string.Join("|", state, 0, 5), "shown again without text");

            TouchScreenKeyboard other = new TouchScreenKeyboard(null, TouchScreenKeyboardType.Default, false, true, false,
                                                                true, "hint");
            Assert.AreEqual("|hint|0|m!|shown", string.Join("|", TestPlatform.KeyboardState().Split('|'), 0, 5),
                            "seven-argument form, null text");
            TestPlatform.FinishKeyboard("", true);
            Assert.IsTrue(other.wasCanceled && !other.done, "cancelled");

            // A type outside the enumeration reaches the platform as it is.
            TouchScreenKeyboard odd = TouchScreenKeyboard.Open("", (TouchScreenKeyboardType)(-1), false, false, false);
            Assert.AreEqual("-1", TestPlatform.KeyboardState().Split('|')[2], "type passed unchanged");
            TestPlatform.FinishKeyboard("", true);
            System.Reflection.FieldInfo[] fields = typeof(TouchScreenKeyboard_InternalConstructorHelperArguments).GetFields();
            Assert.AreEqual("keyboardType:UInt32,autocorrection:UInt32,multiline:UInt32,secure:UInt32,alert:UInt32",
                            string.Join(",", Array.ConvertAll(fields, f => f.Name + ":" + f.FieldType.Name)), "the argument record");
            GC.KeepAlive(keyboard);
            GC.KeepAlive(odd);
        }

        [Test]
        public void BannerEventsReachEverySubscriberInOrder()
        {
            List<string> calls = new List<string>();
            ADBannerView.BannerWasClickedDelegate first = () => calls.Add("first");
            ADBannerView.BannerWasClickedDelegate second = () => calls.Add("second");
            TestPlatform.ClickBanner();
            Assert.AreEqual(0, calls.Count, "no subscriber");
            ADBannerView.onBannerWasClicked += first;
            ADBannerView.onBannerWasClicked += second;
            TestPlatform.ClickBanner();
            ADBannerView.onBannerWasClicked -= first;
            TestPlatform.ClickBanner();
            ADBannerView.onBannerWasClicked -= second;
            Assert.AreEqual("first,second,second", string.Join(",", calls.ToArray()), "order");
        }

        [Test]
        public void StandInBannerLoadsOnThePlayersClockAndIsPlacedForTheUserLayout()
        {
            TestPlatform.SetScreenSize(640, 960);
            int loads = 0;
            ADBannerView.BannerWasLoadedDelegate loaded = () => ++loads;
            ADBannerView.onBannerWasLoaded += loaded;
            ADBannerView banner = new ADBannerView(ADBannerView.BannerType.Banner, ADBannerView.BannerLayout.Manual);
            IntPtr handle = (IntPtr)typeof(ADBannerView)
                                .GetField("_bannerView", System.Reflection.BindingFlags.NonPublic |
                                                             System.Reflection.BindingFlags.Instance)
                                .GetValue(banner);
            TestPlatform.UpdateBannerAds();
            Assert.IsTrue(!banner.loaded && loads == 0, "not yet");
            for (int i = 0; i < 6; ++i)
                TestPlatform.NextFrame(0.2f);
            TestPlatform.UpdateBannerAds();
            TestPlatform.UpdateBannerAds();
            Assert.IsTrue(banner.loaded, "loaded");
            Assert.AreEqual(1, loads, "reported once");
            ADBannerView.onBannerWasLoaded -= loaded;

            banner.visible = true;
            banner.position = new Vector2(0, 0);
            Assert.AreEqual("320,25 shown", TestPlatform.BannerState(handle), "top edge, centred");
            banner.position = new Vector2(100, 480);
            Assert.AreEqual("320,505 shown", TestPlatform.BannerState(handle), "half the screen down; x unused");
            banner.visible = false;
            Assert.IsTrue(TestPlatform.BannerState(handle).EndsWith("hidden"), "hidden");

            Assert.IsTrue(ADBannerView.IsAvailable(ADBannerView.BannerType.Banner), "standard");
            Assert.IsTrue(ADBannerView.IsAvailable(ADBannerView.BannerType.MediumRect), "medium rectangle");
            Assert.IsTrue(!ADBannerView.IsAvailable((ADBannerView.BannerType)2), "type 2");
            Assert.IsTrue(!ADBannerView.IsAvailable((ADBannerView.BannerType)(-1)), "type -1");
            GC.KeepAlive(banner);
        }

        [Test]
        public void DeviceFactsComeFromThePlatform()
        {
            Assert.AreEqual(1, SystemInfo.deviceType, "handheld");
            string os = SystemInfo.operatingSystem;
            Assert.IsTrue(os.IndexOf(' ') > 0, "name and version: " + os);
            Assert.IsTrue(SystemInfo.deviceModel.Length > 0, "model");
            Assert.IsTrue(SystemInfo.deviceName != null && SystemInfo.deviceUniqueIdentifier != null, "identity");
            Assert.IsTrue(iPhone.generation >= 0, "generation");
            Assert.IsTrue(SystemInfo.graphicsDeviceVersion != null && SystemInfo.graphicsShaderLevel >= 0, "graphics");
        }
    }
}
