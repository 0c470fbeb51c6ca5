using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    // A store popup that writes down the hooks it hears.
    public class HookRecordingPopup : StorePopup
    {
        public readonly List<string> hooks = new List<string>();

        public override void OnShown() { hooks.Add("shown"); }
        public override void OnPurchaseSucceeded(StoreProduct purchase) { hooks.Add("succeeded " + purchase.identifier); }
        public override void OnPurchaseFailed(StoreProduct item) { hooks.Add("failed " + item.identifier); }
        public override void OnPurchaseCancelled(StoreProduct item) { hooks.Add("cancelled " + item.identifier); }
    }

    // Hears the popup-hidden broadcast.
    public class PopupHiddenListener : MonoBehaviour
    {
        public readonly List<PopupScreen> heard = new List<PopupScreen>();

        public void OnPopupHidden(PopupScreen popup) { heard.Add(popup); }
    }

    public sealed class ProductList : IStoreProducts
    {
        public string PriceText(string productId) { return productId == "moves" ? "$0.99" : ""; }

        public StoreProduct Product(string productId)
        {
            return productId == "moves" ? new StoreProduct { identifier = "moves", currencyCode = "USD", price = 0.99m } : null;
        }
    }

    public class StorePopupTests
    {
        private sealed class Shop : IDisposable
        {
            public readonly StartupFixture f = new StartupFixture();
            public readonly ScriptedPackage package = new ScriptedPackage();
            public readonly RecordingAnalytics analytics = new RecordingAnalytics();
            public readonly InputBlocker blocker;
            public readonly PurchaseService service;
            private readonly PurchaseService m_Service = PurchaseService.Instance;
            private readonly IAnalytics m_Analytics = EventLog.Analytics;
            private readonly IStoreProducts m_Store = GameConfig.Store;

            public Shop()
            {
                blocker = f.Blocker(null);
                PurchaseService.Instance = null;
                PurchaseService.Package = package;
                GameConfig.Store = new ProductList();
                EventLog.Analytics = analytics;
                service = f.Woken<PurchaseService>("Purchases", null);
                StartupFixture.Step(1);
            }

            public HookRecordingPopup Popup()
            {
                HookRecordingPopup popup = f.Object("Store").AddComponent<HookRecordingPopup>();
                popup.Modal = false;
                popup.analyticsName = "Moves";
                popup.Show();
                return popup;
            }

            public void Dispose()
            {
                f.Dispose();
                PurchaseService.Instance = m_Service;
                PurchaseService.Package = null;
                GameConfig.Store = m_Store;
                EventLog.Analytics = m_Analytics;
            }
        }

        [Test]
        public void ShowingSendsOnePopupShownEvent()
        {
            using (Shop s = new Shop())
            {
                HookRecordingPopup popup = s.Popup();
                Assert.AreEqual("Progress:Popup:Moves:Shown001", string.Join(",", s.analytics.events.ToArray()), "one event, by name");
                Assert.AreEqual("shown", string.Join(",", popup.hooks.ToArray()), "the shown hook after it");
            }
        }

        [Test]
        public void EachOutcomeRunsItsHookOnceAndStopsListening()
        {
            object[][] rows =
            {
                new object[] { StoreOutcome.Completed, "succeeded moves" },
                new object[] { StoreOutcome.Failed, "failed moves" },
                new object[] { StoreOutcome.Cancelled, "cancelled moves" },
            };
            foreach (object[] row in rows)
                using (Shop s = new Shop())
                {
                    string what = row[0].ToString();
                    HookRecordingPopup popup = s.Popup();
                    popup.hooks.Clear();
                    popup.PurchaseById("moves");
                    popup.PurchaseById("moves");
                    Assert.AreEqual("buy moves ''", s.package.requests[s.package.requests.Count - 1], what + ": bought through the service");
                    s.package.End("moves", (StoreOutcome)row[0]);
                    s.package.End("moves", (StoreOutcome)row[0]);
                    Assert.AreEqual(row[1], string.Join(",", popup.hooks.ToArray()), what + ": one hook for two taps");
                    s.service.Purchase("moves");
                    s.package.End("moves", StoreOutcome.Completed);
                    Assert.AreEqual(1, popup.hooks.Count, what + ": a later purchase does not reach the popup");
                    Assert.IsTrue(!s.package.Listening && s.blocker.overlayLockCount == 0, what + ": every handler gone, input free");
                }
        }

        [Test]
        public void APopupGoneWhileAPurchaseRunsHearsNothing()
        {
            string[] ways = { "Hide", "Close", "Destroy" };
            foreach (string way in ways)
                using (Shop s = new Shop())
                {
                    HookRecordingPopup popup = s.Popup();
                    popup.hooks.Clear();
                    popup.PurchaseById("moves");
                    if (way == "Hide")
                        popup.Hide();
                    else if (way == "Close")
                        popup.Close();
                    else
                        Object.DestroyImmediate(popup.gameObject);
                    s.package.End("moves", StoreOutcome.Completed);
                    Assert.IsTrue(way == "Destroy" || popup.hooks.Count == 0, way + ": no hook");
                    Assert.IsTrue(!s.package.Listening && s.blocker.overlayLockCount == 0 && s.blocker.lockCount == 0,
                                  way + ": the service released the input");
                }
        }

        [Test]
        public void HidingAPopupTellsEveryRoot()
        {
            using (Shop s = new Shop())
            {
                PopupHiddenListener listener = s.f.Object("Listener").AddComponent<PopupHiddenListener>();
                PopupScreen popup = s.f.Object("Plain").AddComponent<PopupScreen>();
                popup.Modal = false;
                popup.Show();
                popup.Close();
                popup.Close();
                Assert.IsTrue(listener.heard.Count == 1 && listener.heard[0] == popup, "heard once, with the popup");
            }
        }
    }
}
