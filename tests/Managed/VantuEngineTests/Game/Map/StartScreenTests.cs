using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class StartScreenTests
    {
        private static StartScreen Screen(MapFixture m, float delay, int frames)
        {
            GameObject root = m.startup.Object("StartRoot");
            root.AddComponent<ScreenRoot>();
            GameObject go = new GameObject("Start");
            go.transform.parent = root.transform;
            go.SetActive(false);
            StartScreen s = go.AddComponent<StartScreen>();
            go.AddComponent<UIPanel>();
            s.autoStartDelay = delay;
            s.autoStartFrames = frames;
            go.SetActive(true);
            return s;
        }

        [Test]
        public void TheStartWaitsForStartUpAndItsCondition()
        {
            using (MapFixture m = new MapFixture())
            {
                m.boot.mapScene = "MapScene";
                MessagePopup.pendingRequests.Clear();
                TestPlatform.SetDeviceLanguage("fr");
                try
                {
                    StartScreen s = Screen(m, -1f, -1);
                    StartupFixture.Step(10);
                    Assert.IsTrue(!s.started && s.loadingIndicator != null && !s.loadingIndicator.enabled, "both conditions off: waiting");
                    m.boot.PendingOperations["Startup"] = 0f;
                    s.StartGame();
                    Assert.IsTrue(!s.started, "a tap while an operation is pending does nothing");
                    m.boot.PendingOperations.Clear();
                    s.StartGame();
                    Assert.IsTrue(s.started && MessagePopup.pendingRequests.Count == 0, "a tap starts it; no notice off English");
                    StartupFixture.Step(1);
                    Assert.IsTrue(s.loadingIndicator.enabled, "loading");

                    StartScreen auto = Screen(m, -1f, 4);
                    m.boot.PendingOperations["Startup"] = 0f;
                    StartupFixture.Step(6);
                    Assert.IsTrue(!auto.started, "the automatic start waits for start-up");
                    m.boot.PendingOperations.Clear();
                    StartupFixture.Step(1);
                    Assert.IsTrue(auto.started, "and retries every frame");
                }
                finally
                {
                    TestPlatform.SetDeviceLanguage(null);
                    MessagePopup.pendingRequests.Clear();
                }
            }
        }

        [Test]
        public void AnEnglishDeviceAnswersTheNoticeFirst()
        {
            using (MapFixture m = new MapFixture())
            {
                MessagePopup.pendingRequests.Clear();
                m.boot.messageScene = "MessageScene";
                MessageCatalog catalog = m.startup.Woken<MessageCatalog>("Messages", c => c.messages = new[] { new MessageDefinition { key = "notice" } });
                TestPlatform.SetDeviceLanguage("en-GB");
                try
                {
                    StartScreen s = Screen(m, -1f, 1);
                    StartupFixture.Step(3);
                    Assert.IsTrue(s.started && MessagePopup.pendingRequests.Count == 1 && MessagePopup.pendingRequests[0].definition.key == s.noticeKey, "the notice shown once");
                    Assert.IsTrue(s.loadingIndicator != null && !s.loadingIndicator.enabled, "not loading before the answer");
                    // The popup broadcasts its pressed button: another message's button answers nothing.
                    GameUtils.BroadcastToChildren(MessagePopup.MessageButtonMessage, new MessageButtonResult { key = "other", index = 0 });
                    StartupFixture.Step(1);
                    Assert.IsTrue(!m.Data.walletFlag1 && !s.loadingIndicator.enabled && s.awaitingNotice, "still waiting");
                    GameUtils.BroadcastToChildren(MessagePopup.MessageButtonMessage, new MessageButtonResult { key = s.noticeKey, index = 0 });
                    StartupFixture.Step(1);
                    Assert.IsTrue(m.Data.walletFlag1 && s.loadingIndicator.enabled && !s.awaitingNotice, "answered and kept; loading");
                    StartScreen again = Screen(m, -1f, 1);
                    StartupFixture.Step(3);
                    Assert.IsTrue(again.started && MessagePopup.pendingRequests.Count == 1, "not shown again");

                    // A notice the catalogue does not hold cannot be answered: the map loads without it.
                    MessagePopup.pendingRequests.Clear();
                    m.Data.walletFlag1 = false;
                    catalog.messages = new MessageDefinition[0];
                    StartScreen missing = null;
                    List<string> lines = StartupFixture.Logged(() =>
                    {
                        missing = Screen(m, -1f, 1);
                        StartupFixture.Step(3);
                    });
                    Assert.IsTrue(StartupFixture.Count(lines, "No message notice") == 1 && !missing.awaitingNotice && missing.loadingIndicator.enabled,
                                  "logged and loading: " + string.Join(" | ", lines.ToArray()));
                }
                finally
                {
                    TestPlatform.SetDeviceLanguage(null);
                    MessagePopup.pendingRequests.Clear();
                }
            }
        }
    }
}
