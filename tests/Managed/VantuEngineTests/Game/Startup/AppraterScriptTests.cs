using System;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameStartup
{
    // The managed side of the rating prompt over the native controller and the platform's alert
    // stand-in (this engine is always the phone's player, so the native side is reached).
    public class AppraterScriptTests
    {
        private static readonly string[] Keys = { "LastTime", "GamePlayCount", "NeverRate", "AppRated_1", AppraterScript.RatedPrefsKey };

        private static void Run(Action<StartupFixture> test)
        {
            AppraterScript saved = AppraterScript.Instance;
            AppraterScript.Instance = null;
            foreach (string key in Keys)
                PlayerPrefs.DeleteKey(key);
            TestPlatform.OverrideReachability(true, true);
            try
            {
                using (StartupFixture f = new StartupFixture())
                    test(f);
            }
            finally
            {
                TestPlatform.DismissAlerts();
                TestPlatform.OverrideReachability(false, false);
                TestPlatform.DeliverNativeMessages();
                foreach (string key in Keys)
                    PlayerPrefs.DeleteKey(key);
                PlayerPrefs.Save();
                AppraterScript.Instance = saved;
            }
        }

        private static AppraterScript Rater(StartupFixture f, Action<RatePromptSettings> setUp)
        {
            AppraterScript rater = f.Woken<AppraterScript>("Rater", r =>
            {
                RatePromptSettings s = r.Settings;
                s.AppId = "42";
                s.Title = "rate.title";
                s.Message = "rate.message";
                s.RateNowLabel = "rate.now";
                s.LaterLabel = "rate.later";
                s.NeverLabel = "rate.never";
                s.ShowEachTimeChoice = 0;
                s.AutoShowChoice = 0;
                if (setUp != null)
                    setUp(s);
            });
            // The set-up waits 0.3 s before it reaches the native side.
            StartupFixture.Step(10);
            Assert.IsTrue(TestPlatform.VisibleAlert() == null, "nothing before 0.3 s");
            StartupFixture.Step(10);
            return rater;
        }

        [Test]
        public void NeverIsForThisRunAndRateIsKept()
        {
            Run(f =>
            {
                AppraterScript rater = Rater(f, null);
                Assert.AreEqual("rate.title|rate.message|rate.now|rate.later|rate.never", TestPlatform.VisibleAlert(), "the alert");
                Assert.IsTrue(TestPlatform.PressAlertButton(2), "never pressed");
                TestPlatform.DeliverNativeMessages();
                Assert.IsTrue(rater.suppressed && PlayerPrefs.GetInt(AppraterScript.RatedPrefsKey, 0) == 0,
                              "suppressed, nothing stored on the managed side");
                AppraterScript.PresentRateAlert();
                Assert.IsTrue(TestPlatform.VisibleAlert() == null, "no alert while suppressed");

                rater.suppressed = false;
                AppraterScript.PresentRateAlert();
                Assert.IsTrue(TestPlatform.PressAlertButton(1), "later pressed");
                TestPlatform.DeliverNativeMessages();
                Assert.IsTrue(!rater.suppressed, "later changes nothing");
                AppraterScript.ShowRatePrompt();
                Assert.IsTrue(TestPlatform.PressAlertButton(0), "rate pressed");
                TestPlatform.DeliverNativeMessages();
                Assert.IsTrue(rater.suppressed && PlayerPrefs.GetInt(AppraterScript.RatedPrefsKey, 0) == 1, "rated and stored");
            });
        }

        [Test]
        public void TextsComeFromTheSettingsAndUnsetOnesAreEmpty()
        {
            Run(f =>
            {
                Rater(f, s =>
                {
                    s.Title = null;
                    s.Message = new LocalizedText();
                    s.AppId = null;
                    s.UseNeverButton = false;
                });
                Assert.AreEqual("||rate.now|rate.later", TestPlatform.VisibleAlert(), "empty texts, two buttons");
                TestPlatform.DismissAlerts();
                AppraterScript.Instance.Settings.Title = "rate.other";
                AppraterScript.Instance.Settings.UseNeverButton = true;
                AppraterScript.ApplyLocalizedTexts();
                AppraterScript.PresentRateAlert();
                Assert.AreEqual("rate.other||rate.now|rate.later|rate.never", TestPlatform.VisibleAlert(), "texts applied again");
                TestPlatform.DismissAlerts();
                AppraterScript.SetTitleAndMessage("Plain", "Text");
                AppraterScript.PresentRateAlert();
                Assert.AreEqual("Plain|Text|rate.now|rate.later", TestPlatform.VisibleAlert(), "title and message only: two buttons");
            });
        }

        [Test]
        public void WithoutAComponentTheEntryPointsDoNothing()
        {
            Run(f =>
            {
                AppraterScript.PresentRateAlert();
                AppraterScript.OpenStorePage();
                AppraterScript.OpenRatePage();
                AppraterScript.ApplyLocalizedTexts();
                Assert.IsTrue(TestPlatform.VisibleAlert() == null, "no alert");
                Assert.IsTrue(new RatePromptSettings { DaysChoice = 9, PlaysChoice = 10 }.DaysValue == 10 &&
                              new RatePromptSettings { PlaysChoice = -1 }.PlaysValue == 0, "choices beyond 0 to 9 count 0");
                foreach (int[] c in new[] { new[] { 0, 1 }, new[] { 9, 10 }, new[] { 10, 0 } })
                    Assert.AreEqual(c[1], new RatePromptSettings { DaysChoice = c[0] }.DaysValue, "days choice " + c[0]);
            });
        }
    }
}
