using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameProfile;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    public class CurrencyShopPopupTests
    {
        private static CurrencyShopPopup Shop(ScreenFixture f, int entryCount, int[] order, ReferenceHolder focus, bool show)
        {
            ShopEntryView[] entries = new ShopEntryView[entryCount];
            for (int i = 0; i < entryCount; i++)
            {
                GameObject root = f.Child("Entry " + i);
                root.transform.localPosition = new Vector3(i * 10, 0, 0);
                UIClickButton button = f.Button("Buy " + i);
                button.transform.parent = root.transform;
                entries[i] = new ShopEntryView { root = root.transform, button = button, amountLabel = f.Label("Amount " + i), priceLabel = f.Label("Price " + i) };
            }
            UITextLabel title = f.Label("Title");
            title.gameObject.AddComponent<UILocalizedValue>().key = "shop.title";
            return f.Screen<CurrencyShopPopup>("Shop", p =>
            {
                p.entries = entries;
                p.displayOrder = order ?? new int[0];
                p.balanceLabel = f.Label("Balance");
                p.titleLabel = title;
                p.focus = focus;
            }, show);
        }

        private static GameConfig Packs(ScreenFixture f)
        {
            return f.Config(c =>
            {
                c.currencyPacks.Add(new CurrencyPack { productId = "small", amount = 20 });
                c.currencyPacks.Add(new CurrencyPack { productId = "big", amount = 100 });
            });
        }

        // Steps until the label has counted for duration seconds, recording what it showed.
        private static List<int> Count(CurrencyShopPopup shop, int frames)
        {
            List<int> shown = new List<int>();
            for (int i = 0; i < frames; i++)
            {
                ScreenFixture.Step(1);
                shown.Add(int.Parse(shop.balanceLabel.Text));
            }
            return shown;
        }

        [Test]
        public void AShortageCountsDownAsPacksAreBoughtAndEndsWithTheBalance()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                GameStartup.ScriptedPackage store = f.Store();
                Packs(f);
                f.Data.coins = 10;
                CurrencyShopPopup.missingAmount = 50;
                CurrencyShopPopup shop = Shop(f, 2, null, null, false);
                // The title's own localization has put up the normal title before the popup shows.
                ScreenFixture.Step(1);
                shop.Show();
                Assert.IsTrue(shop.balanceLabel.Text == "50" && shop.titleLabel.Text == Localization.Get(shop.shortageTitleKey), "the shortage and its title");

                UIEventCallback.ExecuteList(shop.entries[0].button.ClickHandlers);
                Assert.IsTrue(store.requests.Contains("buy small ''"), "a pack of 20 goes to the store");
                store.End("small", StoreOutcome.Completed);
                Assert.IsTrue(f.Data.coins == 30 && CurrencyShopPopup.missingAmount == 30, "credited, 30 still missing");
                List<int> down = Count(shop, 60);
                Assert.IsTrue(down[0] >= 49 && down[25] > 30 && down[25] < 50 && down[59] == 30, "counts from 50 down to 30: " + down[25]);
                Assert.AreEqual(Localization.Get(shop.shortageTitleKey), shop.titleLabel.Text, "the shortage title stays");

                UIEventCallback.ExecuteList(shop.entries[1].button.ClickHandlers);
                store.End("big", StoreOutcome.Completed);
                Assert.IsTrue(f.Data.coins == 130 && CurrencyShopPopup.missingAmount == 0, "a pack of 100 covers the shortage");
                Assert.AreEqual(Localization.Get("shop.title"), shop.titleLabel.Text, "the normal title back");
                List<int> up = Count(shop, 60);
                Assert.IsTrue(up[0] <= 32 && up[25] > 30 && up[25] < 130 && up[59] == 130, "counts from 30 to the balance over a second: " + up[25]);
            }
        }

        [Test]
        public void AShortageTitleShownBeforeTheTitleStartsStaysUntilTheShortageIsCovered()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                GameStartup.ScriptedPackage store = f.Store();
                Packs(f);
                CurrencyShopPopup.missingAmount = 10;
                CurrencyShopPopup shop = Shop(f, 2, null, null, false);
                shop.Show();
                ScreenFixture.Step(1);
                GameUtils.BroadcastToChildren("OnLanguageChanged", null);
                Assert.AreEqual(Localization.Get(shop.shortageTitleKey), shop.titleLabel.Text, "the title's start and a language change keep the shortage title");
                UIEventCallback.ExecuteList(shop.entries[0].button.ClickHandlers);
                store.End("small", StoreOutcome.Completed);
                GameUtils.BroadcastToChildren("OnLanguageChanged", null);
                Assert.IsTrue(shop.titleLabel.Text == Localization.Get("shop.title") && shop.titleLabel.GetComponent<UILocalizedValue>().key == "shop.title",
                              "covered: the normal title and its key back");
            }
        }

        [Test]
        public void ExtraEntriesHideAndTheDisplayOrderMovesEntriesItNames()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                Packs(f);
                f.Data.coins = 77;
                CurrencyShopPopup.missingAmount = 0;
                CurrencyShopPopup shop = Shop(f, 3, new[] { 1, 0, 9 }, null, true);
                Assert.IsTrue(shop.balanceLabel.Text == "77" && shop.entries[1].amountLabel.Text == "100", "the balance and the packs");
                Assert.IsTrue(shop.entries[0].root.gameObject.activeSelf && !shop.entries[2].root.gameObject.activeSelf, "more entries than packs: the extra hidden");
                Assert.IsTrue(shop.entries[1].root.transform.localPosition.x == 0f && shop.entries[0].root.transform.localPosition.x == 10f,
                              "entry 1 first, entry 0 second; the order entry beyond the entries is skipped");
            }
        }

        [Test]
        public void AGuidedStepKeepsTheFocusedEntryAndItsPartnerClickable()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                Packs(f);
                ReferenceHolder focus = f.Woken<ReferenceHolder>("Focus", null);
                CurrencyShopPopup shop = Shop(f, 4, null, focus, true);
                var cases = new[] {
                    new { focused = 2, clickable = new[] { false, false, true, true } },
                    new { focused = 3, clickable = new[] { false, false, true, true } },
                    new { focused = 0, clickable = new[] { true, true, false, false } },
                    new { focused = -1, clickable = new[] { false, false, false, false } },
                };
                foreach (var c in cases)
                {
                    focus.reference = c.focused >= 0 ? (c.focused == 3 ? (Object)shop.entries[3].button.gameObject : shop.entries[c.focused].root) : null;
                    shop.OnShown();
                    shop.RestrictToFocusedEntry();
                    Assert.AreEqual(c.focused, shop.IndexOfFocusedEntry(), "the focused entry");
                    for (int i = 0; i < 4; i++)
                        Assert.AreEqual(c.clickable[i] ? 1 : 0, shop.entries[i].button.ClickHandlers.Count, "focus " + c.focused + ": entry " + i);
                }
            }
        }

        [Test]
        public void AnUsedUpWindowRefusesWithAMessageAndAnUnknownProductCreditsNothing()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                GameStartup.ScriptedPackage store = f.Store();
                Packs(f);
                f.Messages(CurrencyShopPopup.PurchaseLimitKey);
                PlayerData data = f.Data;
                data.coins = 5;
                data.coinWindowStart = f.profile.now;
                data.coinsInWindow = PlayerData.Settings.coinWindowCap + 1;
                CurrencyShopPopup shop = Shop(f, 2, null, null, true);
                UIEventCallback.ExecuteList(shop.entries[0].button.ClickHandlers);
                Assert.IsTrue(MessagePopup.pendingRequests.Count == 1 && ScreenFixture.AskedKey(0) == CurrencyShopPopup.PurchaseLimitKey,
                              "the purchase-limit message");
                Assert.IsTrue(!store.requests.Exists(r => r.StartsWith("buy")), "no purchase");

                data.coinsInWindow = 0;
                UIEventCallback.ExecuteList(shop.entries[1].button.ClickHandlers);
                CurrencyShopPopup.missingAmount = 50;
                try
                {
                    List<string> lines = ProfileFixture.Logged(() => store.End("stray", StoreOutcome.Completed));
                    Assert.IsTrue(data.coins == 5 && ProfileFixture.Count(lines, "no pack of the product stray") == 1, "nothing credited, the product named");
                    Assert.AreEqual(50, CurrencyShopPopup.missingAmount, "the shortage stays");
                    Assert.IsTrue(f.profile.analytics.sent.Exists(e => e.StartsWith("Progress:PackBought:stray")), "the purchase is still recorded");
                }
                finally
                {
                    CurrencyShopPopup.missingAmount = 0;
                }

                UIEventCallback.ExecuteList(shop.entries[1].button.ClickHandlers);
                store.End("big", StoreOutcome.Cancelled);
                UIEventCallback.ExecuteList(shop.entries[1].button.ClickHandlers);
                store.End("big", StoreOutcome.Failed);
                Assert.AreEqual(5, data.coins, "cancelled and failed purchases change nothing");
            }
        }

        [Test]
        public void ALabelWithoutANumberCountsFromZero()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                Packs(f);
                CurrencyShopPopup shop = Shop(f, 1, null, null, true);
                shop.balanceLabel.Text = "many";
                shop.StartCoroutine(shop.CountTo(40, 1f));
                List<int> shown = Count(shop, 60);
                Assert.IsTrue(shown[0] == 0 && shown[59] == 40, "from 0 to 40: " + shown[0]);
            }
        }
    }

    public class MissingItemsPopupTests
    {
        private sealed class Upgrade
        {
            public MissingItemsPopup popup;
            public UIClickButton buy;
            public MissingItemEntry[] rows;
        }

        // A character that needs 3 of kind 0 and 2 of kind 1 at level 1; rows for kinds 0, 1, 2.
        private static ItemRecord Request(ScreenFixture f)
        {
            ItemReward item = f.profile.Item("Upgraded", f.profile.Asset<ElementType>("Fire"));
            item.target.levelTable = new[] { new TeamLevelEntry { threshold = 1, requirements = new[] {
                new LevelRequirement { resource = 0, amount = 3 }, new LevelRequirement { resource = 1, amount = 2 } } } };
            return new ItemRecord { asset = item, level = 1 };
        }

        private static Upgrade Make(ScreenFixture f, ItemRecord request)
        {
            Upgrade u = new Upgrade { buy = f.Button("Buy"), rows = new MissingItemEntry[3] };
            for (int i = 0; i < 3; i++)
            {
                ResourceReward kind = f.profile.Asset<ResourceReward>("Kind " + i);
                kind.resourceIndex = i;
                u.rows[i] = new MissingItemEntry { item = kind, icon = f.Child("Icon " + i).transform, countLabel = f.Label("Count " + i), extra = f.Child("Extra " + i).transform };
            }
            MissingItemsPopup.SetContext(request);
            u.popup = f.Screen<MissingItemsPopup>("Missing", p =>
            {
                p.buyButton = u.buy;
                p.totalCostLabel = f.Label("Total");
                p.entries = u.rows;
            }, true);
            return u;
        }

        // Curves that price every count, 0 and below included: 10 coins an item.
        private static void Curves(ScreenFixture f)
        {
            f.Config(c =>
            {
                for (int i = 0; i < 3; i++)
                {
                    PiecewiseCurve curve = new PiecewiseCurve();
                    curve.segments.Add(new CurveSegment { fromX = -10, toX = 10, fromY = -100, toY = 100 });
                    c.curves.Add(curve);
                }
            });
        }

        [Test]
        public void TheMissingCountsArePricedPerRowAndBoughtOnce()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                Curves(f);
                PlayerData data = f.Data;
                data.resourceCounts[0] = 1;
                data.resourceCounts[1] = 5;
                data.coins = 100;
                Upgrade u = Make(f, Request(f));
                Assert.IsTrue(u.rows[0].MissingCount == 2 && u.rows[0].Cost == 20 && u.rows[0].countLabel.Text == "2", "kind 0: 2 missing for 20");
                Assert.IsTrue(u.rows[1].MissingCount == -3 && u.rows[1].Cost == 0 && !u.rows[1].icon.gameObject.activeSelf, "kind 1: enough held, hidden, free though its curve prices -3");
                Assert.IsTrue(u.rows[2].MissingCount == -1 && u.rows[2].Cost == 0 && !u.rows[2].countLabel.gameObject.activeSelf && !u.rows[2].extra.gameObject.activeSelf,
                              "kind 2: not asked, hidden, free");
                Assert.IsTrue(u.popup.TotalCost == 20 && u.popup.totalCostLabel.Text == "20", "the total is never lowered by rows not bought");
                UIEventForwarder.Get(u.buy.gameObject).onClick(u.buy.gameObject);
                u.popup.OnBuyClicked(u.buy.gameObject);
                Assert.IsTrue(data.coins == 80 && data.resourceCounts[0] == 3 && data.resourceCounts[1] == 5, "spent once, the missing added: " + data.coins);
                Assert.IsTrue(u.popup.closed, "closed after buying");
            }
        }

        [Test]
        public void EverythingOwnedCostsNothingAndTooFewCoinsOpensTheShop()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                Curves(f);
                PlayerData data = f.Data;
                data.resourceCounts[0] = 3;
                data.resourceCounts[1] = 2;
                data.coins = 0;
                Upgrade u = Make(f, Request(f));
                Assert.IsTrue(u.popup.TotalCost == 0 && !u.rows[0].icon.gameObject.activeSelf && !u.rows[1].icon.gameObject.activeSelf, "every row hidden, total 0");
                u.popup.OnBuyClicked(null);
                Assert.IsTrue(u.popup.closed && data.coins == 0, "buying spends 0 and closes");

                data.resourceCounts[0] = 0;
                data.coins = 10;
                u = Make(f, Request(f));
                ShopScenes.opened.Clear();
                u.popup.OnBuyClicked(null);
                Assert.IsTrue(!u.popup.closed && data.coins == 10 && data.resourceCounts[0] == 0, "too few coins: the popup stays");
                Assert.IsTrue(CurrencyShopPopup.missingAmount == 20 && ShopScenes.opened.Count == 1, "the coin shop on top with the shortfall");
            }
        }

        [Test]
        public void WithoutARequestThePopupClosesItself()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                Curves(f);
                Upgrade u = null;
                List<string> lines = ProfileFixture.Logged(() => u = Make(f, null));
                Assert.IsTrue(u.popup.closed && ProfileFixture.Count(lines, "no request") == 1, "closed at once");
            }
        }
    }
}
