using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameProfile;
using VantuTests.GameServices;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    public class RefillPopupTests
    {
        private sealed class Refill
        {
            public RefillPopup popup;
            public UIClickButton refillButton, capacityButton;
            public UITextLabel timer, capacityPrice;
            public UIWidget tinted;
            public FillBar bar;
            public GameObject[] looks = new GameObject[3];
        }

        private static Refill Make(ScreenFixture f, bool show)
        {
            Refill r = new Refill();
            r.refillButton = f.Button("Refill");
            r.capacityButton = f.Button("Capacity");
            r.timer = f.Label("Timer");
            r.capacityPrice = f.Label("Capacity price");
            r.tinted = f.Label("Tinted");
            for (int i = 0; i < 3; i++)
                r.looks[i] = f.Child("Look " + i);
            r.bar = f.Woken<FillBar>("Bar", b => b.gameObject.AddComponent<UIWidget>());
            r.popup = f.Screen<RefillPopup>("Refill popup", p =>
            {
                p.buyRefillButton = r.refillButton;
                p.buyCapacityButton = r.capacityButton;
                p.timerLabel = r.timer;
                p.capacityPriceLabel = r.capacityPrice;
                p.refillPriceLabel = f.Label("Refill price");
                p.balanceLabel = f.Label("Balance");
                p.stateTitleKeys = new[] { "t0", "t1", "t2" };
                p.stateTitleLabel = f.Label("Title");
                p.tintedWidgets = new[] { r.tinted };
                p.stateObjects = new Component[] { r.looks[0].transform, r.looks[1].transform, r.looks[2].transform };
                p.balanceBar = r.bar;
            }, show);
            return r;
        }

        [Test]
        public void TheLookFollowsTheBalance()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                f.Config(null);
                PlayerData data = f.Data;
                var cases = new[] {
                    new { balance = 0, maximum = 20, look = 0, refill = true, fill = 0f },
                    new { balance = 5, maximum = 20, look = 1, refill = true, fill = 0.25f },
                    new { balance = 20, maximum = 20, look = 2, refill = false, fill = 1f },
                    new { balance = 0, maximum = 0, look = 0, refill = false, fill = 0f },
                };
                foreach (var c in cases)
                {
                    data.cappedMaximum = c.maximum;
                    data.cappedBalance = c.balance;
                    Refill r = Make(f, true);
                    string what = c.balance + " of " + c.maximum;
                    for (int i = 0; i < 3; i++)
                        Assert.AreEqual(i == c.look, r.looks[i].activeSelf, what + ": look object " + i);
                    Color colour = c.look == 0 ? r.popup.emptyColor : c.look == 1 ? r.popup.partialColor : r.popup.fullColor;
                    Assert.IsTrue(r.tinted.Color == colour && r.popup.lastLook == c.look, what + ": the look's colour");
                    Assert.IsTrue(r.refillButton.IsEnabled == c.refill && r.timer.enabled == (c.balance < c.maximum), what + ": refill button and timer");
                    Assert.IsTrue(r.bar.fill == c.fill && !float.IsNaN(r.bar.fill), what + ": bar " + r.bar.fill);
                    r.popup.Close();
                }
            }
        }

        [Test]
        public void CapacityIsBoughtForCoinsUpToTheOffersLimit()
        {
            using (new VantuTests.UIToolkit.LanguageState())
            using (ScreenFixture f = new ScreenFixture(true))
            {
                VantuTests.UIToolkit.LanguageState.Use("English", RefillPopup.BalanceKey, "Lives: %1");
                GameConfig config = f.Config(c => c.capacityOffers.Add(new CapacityOffer { level = 1, cost = 10, amount = 5, limit = 2 }));
                PlayerData data = f.Data;
                data.cappedMaximum = 20;
                data.cappedBalance = 3;
                data.coins = 100;
                Refill r = Make(f, true);
                Assert.IsTrue(r.capacityButton.IsEnabled && r.capacityPrice.gameObject.activeSelf && r.capacityPrice.Text == "10", "the offer on sale");
                UIEventForwarder.Get(r.capacityButton.gameObject).onClick(r.capacityButton.gameObject);
                Assert.IsTrue(data.cappedMaximum == 25 && data.cappedBalance == 25 && data.cappedResetCounter == 1 && data.coins == 90,
                              "the maximum rises and the balance fills: " + data.cappedMaximum + " " + data.cappedBalance);
                Assert.IsTrue(r.popup.balanceLabel.Text == "Lives: 25/25" && r.popup.lastLook == 2 && r.bar.fill == 1f &&
                              !r.refillButton.IsEnabled && !r.timer.enabled,
                              "the popup shows the full new balance: " + r.popup.balanceLabel.Text);
                // A unit spent or come back with time shows without a purchase.
                data.cappedBalance = 24;
                ScreenFixture.Step(1);
                Assert.IsTrue(r.popup.balanceLabel.Text == "Lives: 24/25" && r.popup.lastLook == 1 && r.refillButton.IsEnabled && r.timer.enabled,
                              "the balance below its maximum again: " + r.popup.balanceLabel.Text);
                data.cappedBalance = 25;
                Assert.IsTrue(r.capacityButton.IsEnabled, "one more allowed");
                r.popup.OnBuyCapacityClicked(null);
                Assert.IsTrue(data.cappedResetCounter == 2 && !r.capacityButton.IsEnabled && !r.capacityPrice.gameObject.activeSelf, "the last one: no button, no price");
                r.popup.Close();

                data.coins = 4;
                data.cappedResetCounter = 0;
                r = Make(f, true);
                ShopScenes.opened.Clear();
                r.popup.OnBuyCapacityClicked(null);
                Assert.IsTrue(data.cappedResetCounter == 0 && data.coins == 4 && CurrencyShopPopup.missingAmount == 6 && ShopScenes.opened.Count == 1,
                              "too few coins: the coin shop with the shortfall");
                r.popup.Close();

                config.capacityOffers.Clear();
                r = Make(f, true);
                r.popup.OnBuyCapacityClicked(null);
                Assert.IsTrue(r.popup.capacityOffer == null && !r.capacityButton.IsEnabled && !r.capacityPrice.gameObject.activeSelf && data.coins == 4,
                              "no offer for the progress: nothing to buy");
            }
        }

        [Test]
        public void ARefillOpenedForLackClosesHalfASecondAfterCountingAndOneOpenedByThePlayerStays()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                GameStartup.ScriptedPackage store = f.Store();
                f.Config(c => c.refillProductId = "refill");
                PlayerData data = f.Data;
                foreach (bool forLack in new[] { true, false })
                {
                    data.cappedMaximum = 20;
                    data.cappedBalance = 3;
                    RefillPopup.closeAfterPurchase = forLack;
                    Refill r = Make(f, true);
                    UIEventForwarder.Get(r.refillButton.gameObject).onClick(r.refillButton.gameObject);
                    Assert.IsTrue(store.requests.Contains("buy refill ''"), "the refill goes to the store");
                    store.End("refill", StoreOutcome.Completed);
                    Assert.IsTrue(data.cappedBalance == 20 && r.popup.counting, "filled at once, counted on screen");
                    int frames = 0;
                    while (r.popup.counting && frames < 100)
                    {
                        ScreenFixture.Step(1);
                        frames++;
                    }
                    Assert.IsTrue(r.popup.displayedBalance == 20 && frames >= 17 && r.bar.fill == 1f && r.popup.lastLook == 2,
                                  "counted one unit a step to the maximum: " + frames);
                    ScreenFixture.Step(22);
                    Assert.IsTrue(!r.popup.closed, "still open 0.44 s after the count");
                    ScreenFixture.Step(5);
                    Assert.AreEqual(forLack, r.popup.closed, "closed 0.5 s after the count only when opened for lack");
                    Assert.IsTrue(!RefillPopup.closeAfterPurchase, "the flag is cleared");
                    r.popup.Close();
                }
                store.End("refill", StoreOutcome.Completed);
            }
        }

        [Test]
        public void TheTimeScaleIsOneWhileOpenAndTheEarlierOneAfterHoweverItCloses()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                f.Config(null);
                foreach (float before in new[] { 0f, 0.5f })
                {
                    Time.timeScale = before;
                    RefillPopup.closeAfterPurchase = true;
                    Refill r = Make(f, true);
                    Assert.AreEqual(1f, Time.timeScale, "1 while open");
                    r.popup.PlayClickAndClose();
                    Assert.IsTrue(Time.timeScale == before && !RefillPopup.closeAfterPurchase, "the close control puts back " + before + " and clears the flag");
                }
                Time.timeScale = 0f;
                RefillPopup.closeAfterPurchase = true;
                Refill gone = Make(f, true);
                Object.DestroyImmediate(gone.popup.gameObject);
                Assert.IsTrue(Time.timeScale == 0f && !RefillPopup.closeAfterPurchase, "destroyed while shown: the same");
                Time.timeScale = 1f;
            }
        }

        [Test]
        public void TheStoresAnswersArriveOnTheMainThreadAndOnlyACompletedOneRefills()
        {
            string products = "{\"products\":[{\"id\":\"refill\",\"price\":\"1.99\",\"currency\":\"EUR\",\"priceText\":\"1,99 EUR\"}]}";
            using (LoopbackService service = new LoopbackService(LoopbackService.Json(products), LoopbackService.Json("{\"outcome\":\"failed\"}"),
                                                                 LoopbackService.Json("{\"outcome\":\"cancelled\"}"), LoopbackService.Json("{\"outcome\":\"completed\"}")))
            using (new ServiceSetting(ServiceSettings.StoreUrl, service.Url))
            using (ScreenFixture f = new ScreenFixture(true))
            {
                StoreClient store = f.OnlineStore("refill");
                Assert.IsTrue(LoopbackService.WaitFor(() => { ScreenFixture.Step(1); return store.PurchasingAvailable; }, 10f), "the store is ready");
                f.Config(c => c.refillProductId = "refill");
                PlayerData data = f.Data;
                data.cappedMaximum = 10;
                data.cappedBalance = 4;
                Refill r = Make(f, true);
                Assert.AreEqual("1,99 EUR", r.popup.refillPriceLabel.Text, "the store's price text");
                foreach (string outcome in new[] { "failed", "cancelled", "completed" })
                {
                    int asked = service.Requests.Count;
                    r.popup.OnBuyRefillClicked(null);
                    Assert.IsTrue(LoopbackService.WaitFor(() => { ScreenFixture.Step(1); return service.Requests.Count == asked + 1 && PurchaseService.Instance != null && !PurchaseService.Instance.busy; }, 10f),
                                  outcome + ": the purchase ended");
                    Assert.AreEqual(outcome == "completed" ? 10 : 4, data.cappedBalance, outcome + ": the balance");
                }
                Assert.IsTrue(r.popup.counting || r.popup.displayedBalance > 4, "the refill counts up");
            }
        }
    }
}
