using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameProfile;
using VantuTests.GameServices;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    public class CloudSavePanelTests
    {
        private const float Wait = 10f;

        private static string Created(string id)
        {
            return LoopbackService.Json("{\"objectId\":\"" + id + "\",\"createdAt\":\"2024-01-02T03:04:05Z\"}");
        }

        // The profile's cloud save record on the loopback service: stage 4, saved 2024-01-03 03:04.
        private static string Record()
        {
            return LoopbackService.Json("{\"objectId\":\"r1\",\"createdAt\":\"2024-01-02T03:04:05Z\",\"updatedAt\":\"2024-01-03T03:04:05Z\",\"values\":{" +
                                        "\"~Stage\":{\"type\":\"bool\",\"value\":true},\"~Stage.stage\":{\"type\":\"int\",\"value\":4}}}");
        }

        private sealed class Cloud : IDisposable
        {
            public readonly ScreenFixture f = new ScreenFixture(true);
            public readonly InputBlocker blocker;
            public readonly LoopbackService service;
            private readonly ServiceSetting m_Setting;

            public Cloud(params string[] replies)
            {
                service = new LoopbackService(replies);
                m_Setting = new ServiceSetting(ServiceSettings.CloudBackendUrl, service.Url);
                CloudBackend.Initialize("app", "key");
                blocker = f.profile.Object("Blocker").AddComponent<InputBlocker>();
                SocialLogin.Client = new ScriptedSocial { loggedIn = true };
                f.persons.loggedIn = true;
                f.Messages("cloud.restore.confirm", "cloud.overwrite.confirm", "cloud.existing");
            }

            public CloudSavePanel Panel()
            {
                CloudSavePanel panel = f.Woken<CloudSavePanel>("Cloud panel", p =>
                {
                    p.statusLabel = f.Label("Status");
                    p.restoreButton = f.Button("Restore");
                    p.saveButton = f.Button("Save");
                    p.giftBadge = f.Child("Gift badge");
                });
                ScreenFixture.Step(1);
                return panel;
            }

            // Steps frames until the panel's fetch answered (its lock is back), waiting for the
            // loopback service in real time.
            public void Answer()
            {
                LoopbackService.WaitFor(() => { ScreenFixture.Step(1); return blocker.overlayLockCount == 0; }, 10f);
                Assert.AreEqual(0, blocker.overlayLockCount, "the fetch's lock is given back with its answer");
            }

            public void Dispose()
            {
                CloudBackend.ResetForTests();
                m_Setting.Dispose();
                service.Dispose();
                f.Dispose();
            }
        }

        [Test]
        public void AFirstSaveNeedsNoConfirmationAndMakesRestoreAvailable()
        {
            using (Cloud c = new Cloud(Created("p1"), Created("r1"), Created("f1"), Created("x"), Created("x"), Created("x")))
            {
                c.f.persons.saveManager.SetStage(2);
                CloudSavePanel panel = c.Panel();
                Assert.IsTrue(!panel.restoreButton.IsEnabled && panel.saveButton.IsEnabled && panel.giftBadge.activeSelf, "nothing to restore yet; the gift unclaimed");
                UIEventCallback.ExecuteList(panel.saveButton.ClickHandlers);
                Assert.AreEqual(1, c.blocker.overlayLockCount, "the fetch holds the overlay lock");
                c.Answer();
                Assert.IsTrue(MessagePopup.pendingRequests.Count == 0, "no confirmation");
                Assert.IsTrue(LoopbackService.WaitFor(() => c.service.Requests.Count > 0, Wait), "the profile is uploaded");
                Assert.IsTrue(panel.cloudInfo != null && panel.cloudInfo.stage == 2 && panel.cloudInfo.savedAt == c.f.profile.now, "the record of the save");
                Assert.IsTrue(c.f.Data.walletFlag2 && panel.restoreButton.IsEnabled, "restore becomes available");

                c.f.persons.loggedIn = false;
                panel.Refresh();
                Assert.IsTrue(!panel.restoreButton.IsEnabled && !panel.saveButton.IsEnabled, "cloud not ready: neither button");
            }
        }

        [Test]
        public void AnExistingSaveAsksToOverwriteWithTheDateAndBothLevels()
        {
            using (Cloud c = new Cloud(Record(), Created("p1"), Created("r1"), Created("f1"), Created("x"), Created("x")))
            {
                c.f.persons.saveManager.SetStage(2);
                c.f.persons.saveManager.profileStore.Set(SaveManager.RecordObjectIdKey, "r1");
                CloudSavePanel panel = c.Panel();
                panel.OnSaveClicked();
                c.Answer();
                Assert.AreEqual(1, MessagePopup.pendingRequests.Count, "one confirmation");
                MessageRequest asked = MessagePopup.pendingRequests[0];
                Assert.IsTrue(asked.definition.key == panel.overwriteConfirmKey && (string)asked.arguments[0] == "2024-01-03 03:04" &&
                              (int)asked.arguments[1] == 5 && (int)asked.arguments[2] == 3, "the cloud date and both levels from 1: " + asked.arguments[0]);
                int before = c.service.Requests.Count;
                GameUtils.BroadcastToChildren(MessagePopup.MessageButtonMessage, new MessageButtonResult { key = panel.overwriteConfirmKey, index = 1 });
                ScreenFixture.Step(2);
                Assert.AreEqual(before, c.service.Requests.Count, "another button uploads nothing");
                GameUtils.BroadcastToChildren(MessagePopup.MessageButtonMessage, new MessageButtonResult { key = panel.overwriteConfirmKey, index = 0 });
                Assert.IsTrue(LoopbackService.WaitFor(() => c.service.Requests.Count > before, Wait), "the first button of the message popup's broadcast uploads");

                MessagePopup.pendingRequests.Clear();
                int locks = c.blocker.overlayLockCount;
                panel.OnRestoreClicked();
                Assert.IsTrue(MessagePopup.pendingRequests.Count == 1 && ScreenFixture.AskedKey(0) == panel.restoreConfirmKey &&
                              c.blocker.overlayLockCount == locks, "a known record asks at once, without a fetch or a lock");
                List<string> lines = ProfileFixture.Logged(() => panel.OnMessageAnswered(new MessageButtonResult { key = panel.restoreConfirmKey, index = 0 }));
                Assert.AreEqual(1, ProfileFixture.Count(lines, "Loading the profile from the cloud"), "the first button restores");
            }
        }

        [Test]
        public void ConnectingFromTheGiftPathLeadsToTheGiftUnlessClaimed()
        {
            foreach (bool claimed in new[] { false, true })
                using (Cloud c = new Cloud())
                {
                    c.f.Data.progressFlag1 = claimed;
                    CloudSavePanel panel = c.Panel();
                    Assert.AreEqual(!claimed, panel.giftBadge.activeSelf, "the gift line while unclaimed");
                    panel.OfferGiftAfterConnect();
                    ShopScenes.opened.Clear();
                    panel.Connect();
                    c.Answer();
                    Assert.AreEqual(claimed ? 0 : 1, ShopScenes.opened.Count, "no cloud save: the gift reward popup " + (claimed ? "not again" : "opens"));
                }
            using (Cloud c = new Cloud(Record()))
            {
                c.f.persons.saveManager.profileStore.Set(SaveManager.RecordObjectIdKey, "r1");
                CloudSavePanel panel = c.Panel();
                panel.OfferGiftAfterConnect();
                ShopScenes.opened.Clear();
                panel.Connect();
                c.Answer();
                Assert.IsTrue(MessagePopup.pendingRequests.Count == 1 && ScreenFixture.AskedKey(0) == panel.existingSaveKey && ShopScenes.opened.Count == 0,
                              "a cloud save: the existing-save message first");
                panel.OnMessageAnswered(new MessageButtonResult { key = panel.existingSaveKey, index = 1 });
                Assert.IsTrue(ShopScenes.opened.Count == 1 && !panel.offerGiftAfterConnect, "keeping the local progress leads to the gift");
            }
        }

        [Test]
        public void WithoutAProfileHolderNothingIsFetchedAndNoLockTaken()
        {
            using (ScreenFixture f = new ScreenFixture(false))
            {
                InputBlocker blocker = f.profile.Object("Blocker").AddComponent<InputBlocker>();
                CloudSavePanel panel = f.Woken<CloudSavePanel>("Cloud panel", p => p.saveButton = f.Button("Save"));
                ScreenFixture.Step(1);
                panel.OnSaveClicked();
                panel.Connect();
                Assert.IsTrue(blocker.lockCount == 0 && blocker.overlayLockCount == 0 && !InputBlocker.IsLocked(), "input stays free");
            }
        }
    }
}
