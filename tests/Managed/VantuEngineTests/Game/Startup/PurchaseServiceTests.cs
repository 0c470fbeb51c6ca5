using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameStartup
{
    // A store that answers when the test says.
    public sealed class ScriptedPackage : IPurchasePackage
    {
        public event Action<int> Ready;
        public event Action<string, StoreOutcome, string> PurchaseEnded;
        public event Action<bool> RestoreEnded;
        public bool available = true;
        public readonly List<string> requests = new List<string>();

        public bool PurchasingAvailable { get { return available; } }

        public void Start(params string[] productIds)
        {
            requests.Add("start " + string.Join(",", productIds));
        }

        public void Purchase(string productId, string payload)
        {
            requests.Add("buy " + productId + " '" + payload + "'");
        }

        public void Restore()
        {
            requests.Add("restore");
        }

        public void RaiseReady(int state) { if (Ready != null) Ready(state); }
        public void End(string productId, StoreOutcome outcome) { if (PurchaseEnded != null) PurchaseEnded(productId, outcome, null); }
        public void Restored(bool ok) { if (RestoreEnded != null) RestoreEnded(ok); }
        public bool Listening { get { return PurchaseEnded != null; } }
    }

    // Records the design events the event log sends.
    public sealed class RecordingAnalytics : IAnalytics
    {
        public readonly List<string> events = new List<string>();
        public string Area { get; set; }
        public void DesignEvent(string id, float? value) { events.Add(id); }
        public void BusinessEvent(string id, string currency, int amount) { events.Add(id); }
        public void UserEvent(string a, string b, string c, string d, string e) {}
        public void SendQueue() {}
    }

    public class PurchaseServiceTests
    {
        private sealed class Shop : IDisposable
        {
            public readonly StartupFixture f = new StartupFixture();
            public readonly ScriptedPackage package = new ScriptedPackage();
            public readonly RecordingAnalytics analytics = new RecordingAnalytics();
            public readonly InputBlocker blocker;
            public readonly PurchaseService service;
            private readonly PurchaseService m_Saved = PurchaseService.Instance;
            private readonly IAnalytics m_Analytics = EventLog.Analytics;
            private readonly AppBootstrap m_Bootstrap = AppBootstrap.Instance;
            private readonly MessageCatalog m_Messages = MessageCatalog.instance;

            public Shop()
            {
                blocker = f.Blocker(null);
                PurchaseService.Instance = null;
                PurchaseService.Package = package;
                EventLog.Analytics = analytics;
                // The player hears of a failure through the message catalogue's two messages; a
                // bootstrap that never wakes names the message scene.
                AppBootstrap bootstrap = f.Prefab("Bootstrap settings").AddComponent<AppBootstrap>();
                bootstrap.messageScene = "no message scene";
                AppBootstrap.Instance = bootstrap;
                MessageCatalog.instance = null;
                f.Woken<MessageCatalog>("Messages", c => c.messages = new[] {
                    new MessageDefinition { key = PurchaseService.UnavailableMessageKey },
                    new MessageDefinition { key = PurchaseService.FailedMessageKey } });
                MessagePopup.pendingRequests.Clear();
                service = f.Woken<PurchaseService>("Purchases", s => s.ProductIds = new[] { "coins", "moves" });
                StartupFixture.Step(1);
            }

            // The keys of the messages asked for so far, in order; the requests are taken.
            public string Popups()
            {
                List<string> keys = new List<string>();
                foreach (MessageRequest request in MessagePopup.pendingRequests)
                    keys.Add(request.definition.key);
                MessagePopup.pendingRequests.Clear();
                return string.Join(",", keys.ToArray());
            }

            public string Events()
            {
                string text = string.Join(",", analytics.events.ToArray());
                analytics.events.Clear();
                return text;
            }

            public void Dispose()
            {
                Popups();
                f.Dispose();
                AppBootstrap.Instance = m_Bootstrap;
                MessageCatalog.instance = m_Messages;
                PurchaseService.Instance = m_Saved;
                PurchaseService.Package = null;
                EventLog.Analytics = m_Analytics;
            }
        }

        [Test]
        public void EachOutcomeEndsItsPurchase()
        {
            // Outcome, then the popups and the event sent.
            object[][] rows =
            {
                new object[] { StoreOutcome.Completed, "", "Progress:PurchaseCompleted:coins001" },
                new object[] { StoreOutcome.Cancelled, "", "Progress:PurchaseCancelled:coins001" },
                new object[] { StoreOutcome.Failed, PurchaseService.FailedMessageKey, "Progress:PurchaseFailed:coins001" },
            };
            foreach (object[] row in rows)
                using (Shop s = new Shop())
                {
                    string what = row[0].ToString();
                    Assert.IsTrue(s.package.requests[0] == "start coins,moves", what + ": started with the products");
                    s.package.RaiseReady(0);
                    s.service.Purchase("coins");
                    Assert.IsTrue(s.service.busy && s.blocker.overlayLockCount == 1 && s.package.Listening, what + ": busy behind the overlay");
                    Assert.AreEqual("buy coins ''", s.package.requests[1], what + ": requested with an empty payload");
                    s.package.End("coins", (StoreOutcome)row[0]);
                    Assert.IsTrue(!s.service.busy && s.blocker.overlayLockCount == 0 && !s.package.Listening, what + ": ended");
                    Assert.AreEqual(row[1], s.Popups(), what + ": popups");
                    Assert.AreEqual(row[2], s.Events(), what + ": event sent");
                    s.package.End("coins", StoreOutcome.Completed);
                    Assert.IsTrue(s.Events() == "" && s.blocker.lockCount == 0, what + ": a late outcome is not heard");
                }
        }

        // A popup that only notes that it was shown.
        public class NotedPopup : ScreenBase
        {
            public static readonly List<string> shown = new List<string>();
            public override void Show() { shown.Add(gameObject.name); }
        }

        [Test]
        public void PopupsSetInTheSceneOpenByReference()
        {
            using (Shop s = new Shop())
            {
                GameObject unavailable = s.f.Prefab("Unavailable");
                unavailable.AddComponent<NotedPopup>();
                GameObject failed = s.f.Prefab("Failed");
                failed.AddComponent<NotedPopup>();
                s.service.UnavailablePopup = unavailable;
                s.service.FailedPopup = failed;
                NotedPopup.shown.Clear();
                s.package.available = false;
                s.service.IsAvailable(true);
                s.service.Purchase("moves");
                string shown = string.Join(",", NotedPopup.shown.ToArray());
                Assert.IsTrue(NotedPopup.shown.Count == 2 && NotedPopup.shown[0].StartsWith("Unavailable") &&
                              NotedPopup.shown[1].StartsWith("Failed"), "each popup opened by its reference: " + shown);
                Assert.AreEqual("", s.Popups(), "no catalogue message");
                foreach (Object found in Object.FindObjectsOfType(typeof(NotedPopup)))
                {
                    GameObject copy = ((NotedPopup)found).gameObject;
                    if (copy != unavailable && copy != failed)
                        Object.DestroyImmediate(copy);
                }
            }
        }

        [Test]
        public void AnUnavailableStoreFailsAtOnce()
        {
            using (Shop s = new Shop())
            {
                s.package.available = false;
                Assert.IsTrue(!s.service.IsAvailable() && s.Popups() == "", "asked quietly: no popup");
                Assert.IsTrue(!s.service.IsAvailable(true) && !s.service.IsAvailable(true), "asked twice with the message");
                Assert.AreEqual(PurchaseService.UnavailableMessageKey + "," + PurchaseService.UnavailableMessageKey, s.Popups(),
                                "one message per call");
                s.service.Purchase("moves");
                Assert.IsTrue(!s.service.busy && s.blocker.overlayLockCount == 0 && s.package.requests.Count == 1,
                              "ended before returning, nothing requested");
                Assert.AreEqual(PurchaseService.FailedMessageKey, s.Popups(), "the failure message");
                Assert.AreEqual("Progress:PurchaseFailed:moves001", s.Events(), "the failure sent");
            }
        }

        [Test]
        public void TwoPurchasesHoldTwoLocksAndRestoresHoldTheirOwn()
        {
            using (Shop s = new Shop())
            {
                s.service.Purchase("coins");
                s.service.Purchase("moves");
                Assert.AreEqual(2, s.blocker.overlayLockCount, "two locks");
                s.package.End("moves", StoreOutcome.Cancelled);
                Assert.IsTrue(s.service.busy && s.blocker.overlayLockCount == 1, "one still running");
                s.package.End("coins", StoreOutcome.Completed);
                Assert.IsTrue(!s.service.busy && s.blocker.overlayLockCount == 0 && !s.package.Listening, "both ended");
                Assert.AreEqual("Progress:PurchaseCancelled:moves001,Progress:PurchaseCompleted:coins001", s.Events(), "each once");

                foreach (bool ok in new[] { true, false })
                {
                    List<string> lines = StartupFixture.Logged(() =>
                    {
                        s.service.RestorePurchases();
                        Assert.AreEqual(1, s.blocker.overlayLockCount, "the restore holds the overlay");
                        s.package.Restored(ok);
                    });
                    Assert.IsTrue(s.blocker.overlayLockCount == 0 && s.Popups() == "", ok + ": released, no popup");
                    Assert.AreEqual(ok ? 0 : 1, StartupFixture.Count(lines, "Warning: Purchases could not be restored"), ok + ": warning");
                }
            }
        }
    }
}
