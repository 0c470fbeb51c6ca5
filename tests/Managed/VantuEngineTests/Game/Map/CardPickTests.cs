using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class CardPickTests
    {
        // A card pick screen over a grid prefab of the given number of cards and a layout that
        // asks the reward table for the given number of rewards; the table gives coins of 3 and,
        // optionally, one unique character. The icon's scale tween makes a reveal take frames.
        private sealed class Pick : IDisposable
        {
            public readonly CharacterRig r = new CharacterRig();
            public readonly CardPickScreen screen;
            public readonly RewardTable table;
            public readonly CoinReward coins;
            public readonly ItemReward unique;
            public readonly GameObject continueButton;
            public readonly UISprite buyPanel;
            private readonly RewardTable m_Table = RewardTable.Instance;

            public Pick(int cards, int drawn, bool withUnique, int keys, float revealSeconds)
            {
                r.m.persons.saveManager.SetStage(2);
                r.m.Data.SetSecondBalance(keys);
                coins = r.m.profile.Asset<CoinReward>("Coins");
                unique = r.Character("Hero", r.Colors("Red", Color.red), new[] { 1 }, 100);
                RewardTable.Instance = null;
                List<RewardGroup> groups = new List<RewardGroup> {
                    new RewardGroup { rolls = drawn - (withUnique ? 1 : 0),
                                      entries = new[] { new RewardEntry { item = coins, minAmount = 3, maxAmount = 3 } } } };
                if (withUnique)
                    groups.Add(new RewardGroup { rolls = 1, entries = new[] { new RewardEntry { item = unique } } });
                table = r.m.startup.Woken<RewardTable>("Table", t => { t.fallbackItem = null; t.groups = groups.ToArray(); });

                GameObject gridPrefab = r.m.startup.Prefab("Grid");
                for (int i = 0; i < cards; i++)
                {
                    GameObject card = CharacterRig.Child(gridPrefab, "Card" + i);
                    card.AddComponent<BoxCollider>();
                    card.AddComponent<UIClickButton>();
                    CharacterRig.Widget<UISprite>(card, "Back");
                }
                GameObject layout = r.m.startup.Object("Layout");
                for (int i = 0; i < drawn; i++)
                    CharacterRig.Child(layout, "Slot" + i);
                GameObject icon = r.m.startup.Prefab("Icon");
                icon.AddComponent<UITextureWidget>();
                if (revealSeconds > 0f)
                {
                    UIScaleTween scale = icon.AddComponent<UIScaleTween>();
                    scale.duration = revealSeconds;
                    scale.enabled = false;
                }
                GameObject go = CharacterRig.Child(r.root, "Cards");
                go.SetActive(false);
                screen = go.AddComponent<CardPickScreen>();
                screen.gridPrefab = gridPrefab;
                screen.cardIconPrefab = icon;
                screen.cardLayout = layout.transform;
                screen.gridParent = CharacterRig.Child(go, "Grids").transform;
                screen.specialHolder = CharacterRig.Child(go, "Holder").transform;
                screen.flyParent = CharacterRig.Child(go, "Flights").transform;
                screen.secondCurrencyAnchor = CharacterRig.Child(go, "CoinAnchor").transform;
                screen.uniqueAnchor = CharacterRig.Child(go, "UniqueAnchor").transform;
                screen.flipDuration = revealSeconds;
                screen.designatedRewards = new List<RewardAsset> { unique };
                continueButton = CharacterRig.Child(go, "Continue");
                screen.continueButton = continueButton.transform;
                buyPanel = CharacterRig.Widget<UISprite>(go, "BuyPanel");
                UIScaleTween nudge = buyPanel.gameObject.AddComponent<UIScaleTween>();
                nudge.enabled = false;
                screen.buyPanel = buyPanel;
                go.SetActive(true);
                StartupFixture.Step(2);
            }

            public List<PickCard> Shown()
            {
                List<PickCard> shown = new List<PickCard>();
                foreach (PickCard c in screen.cards)
                    if (c.root.gameObject.activeSelf)
                        shown.Add(c);
                return shown;
            }

            public void Dispose()
            {
                r.Dispose();
                if (table != null)
                    Object.DestroyImmediate(table.gameObject);
                RewardTable.Instance = m_Table;
            }
        }

        [Test]
        public void TheLastKeyShowsContinueOnlyOnceItsRewardLanded()
        {
            using (Pick p = new Pick(3, 3, false, 1, 0.2f))
            {
                Assert.IsTrue(!p.continueButton.activeSelf && p.screen.cardsLeft == 3, "keys left: no continue button");
                int coins = p.r.m.Data.coins;
                p.screen.OnCardClicked(p.screen.cards[0]);
                Assert.AreEqual(0, p.r.m.Data.secondBalance, "the key is spent");
                Assert.AreEqual(coins + 3, p.r.m.Data.coins, "the reward is granted on the turn");
                StartupFixture.Step(2);
                Assert.IsTrue(!p.continueButton.activeSelf && p.screen.pendingReveals == 1, "still landing: no continue button");
                StartupFixture.Step(30);
                Assert.IsTrue(p.continueButton.activeSelf && p.screen.pendingReveals == 0, "landed: continue");
                p.screen.OnCardClicked(p.screen.cards[1]);
                Assert.IsTrue(p.buyPanel.GetComponent<UIScaleTween>().enabled && !p.screen.cards[1].revealed &&
                              p.screen.pendingReveals == 0, "no keys: the buy panel is nudged, nothing else");
            }
        }

        [Test]
        public void TheDesignatedRewardIsOnTheFirstCardTurned()
        {
            for (int first = 0; first < 3; first++)
                using (Pick p = new Pick(3, 3, true, 3, 0f))
                {
                    Assert.IsTrue(p.screen.designatedCard != null, "a designated card");
                    PickCard card = p.screen.cards[first];
                    p.screen.OnCardClicked(card);
                    Assert.IsTrue(card.reward.item == p.unique, "card " + first + " holds the unique reward");
                    Assert.IsTrue(p.screen.designatedCard == null, "no more designated card");
                    Assert.IsTrue(p.r.m.Data.HasItem(p.unique.target), "the character is granted");
                    Assert.IsTrue(!p.screen.busy && p.screen.pendingReveals == 0, "no unlock popup: the reveal ends at once");
                }
        }

        [Test]
        public void AnOwnedUniqueRewardIsShownNotGranted()
        {
            using (Pick p = new Pick(3, 3, false, 3, 0f))
            {
                p.r.m.Data.AddItemRecord(p.unique, 4);
                Reward reward = new Reward(p.unique, 1);
                p.screen.GrantReward(reward);
                Assert.AreEqual(1, CountRecords(p.r.m.Data, p.unique), "not granted again");
                bool ran = false;
                p.screen.ShowUnlockPopup(reward, () => ran = true);
                Assert.IsTrue(ran, "without a popup the callback runs at once");
            }
        }

        private static int CountRecords(PlayerData data, ItemReward item)
        {
            int n = 0;
            foreach (ItemRecord record in data.ownedRecords)
                if (record.asset == item)
                    n++;
            return n;
        }

        [Test]
        public void ASpecialRevealFliesAtMostFiveCopies()
        {
            using (Pick p = new Pick(2, 2, false, 2, 0f))
            {
                GameObject special = p.r.m.startup.Prefab("Special");
                special.AddComponent<SpecialReveal>();
                p.coins.specialRevealPrefab = special;
                GameObject container = p.r.m.startup.Prefab("Container");
                p.screen.flyContainerPrefab = container;
                GameObject flyIcon = p.r.m.startup.Prefab("FlyIcon");
                flyIcon.AddComponent<UITextureWidget>();
                UIPositionTween slow = flyIcon.AddComponent<UIPositionTween>();
                slow.duration = 100f;
                p.screen.flyIconPrefab = flyIcon.GetComponent<UITextureWidget>();
                p.screen.secondCurrencyAnchor.transform.localPosition = new Vector3(100f, 50f, 0f);
                PickCard card = p.screen.cards[0];
                card.reward.amount = 8;
                p.screen.OnCardClicked(card);
                Assert.IsTrue(p.screen.busy, "a special reveal holds taps");
                SpecialReveal reveal = p.screen.GetComponentInChildren<SpecialReveal>();
                Assert.IsTrue(reveal != null && card.front.transform.parent == p.screen.specialHolder.transform, "the reveal shows");
                Transform front = card.front.transform;
                reveal.End();
                Assert.IsTrue(Mathf.Abs(front.localScale.x - 0.8f) < 1e-5f, "the icon shrinks by a fifth for the first copy");
                StartupFixture.Step(6);
                Assert.IsTrue(front.localScale.x < 0.8f - 1e-5f, "and by another for the next");
                StartupFixture.Step(40);
                Assert.AreEqual(5, p.screen.specialHolder.transform.childCount, "five copies fly for 8");
                foreach (UIPositionTween copy in p.screen.specialHolder.GetComponentsInChildren<UIPositionTween>())
                    Assert.AreEqual(new Vector3(100f, 50f, 0f), copy.to, "each copy flies to the counter's place in the holder");
                Assert.IsTrue(!p.screen.busy && p.screen.pendingReveals == 0, "the reveal ends once all copies left");
            }
        }

        // Each text is its key with the arguments after it.
        private sealed class KeyTexts : ITextLookup
        {
            public string Text(string key) { return key; }
            public string Format(string key, object[] arguments) { return key + ":" + string.Join(",", arguments); }
        }

        [Test]
        public void AMaximumRaiseShowsItsAmountInItsOwnText()
        {
            using (Pick p = new Pick(2, 2, false, 2, 0.2f))
            {
                ITextLookup lookup = LocalizedText.Lookup;
                try
                {
                    LocalizedText.Lookup = new KeyTexts();
                    GameObject label = p.r.m.startup.Prefab("Amount");
                    p.screen.amountLabelPrefab = label.AddComponent<UITextLabel>();
                    CappedMaximumReward raise = p.r.m.profile.Asset<CappedMaximumReward>("Raise");
                    raise.specialTextKey = "reveal.raise";
                    raise.textKey = new LocalizedText("card.raise");
                    PickCard card = p.screen.cards[0];
                    card.reward = new Reward(raise, 2);
                    p.screen.OnCardClicked(card);
                    Assert.IsTrue(card.amountLabel != null, "the turned card shows an amount");
                    Assert.AreEqual("card.raise:2", card.amountLabel.Text, "in the raise's own text, not its reveal's");
                }
                finally
                {
                    LocalizedText.Lookup = lookup;
                }
            }
        }

        [Test]
        public void GridsAreReplacedExceptAtTheKeysThreshold()
        {
            // keys threshold, whether a new grid comes.
            foreach (bool atThreshold in new[] { false, true })
                using (Pick p = new Pick(2, 2, false, 5, 0f))
                {
                    p.r.m.boot.keysFromLevel = atThreshold ? 2 : 99;
                    Component old = p.screen.Grid;
                    p.screen.OnCardClicked(p.screen.cards[0]);
                    p.screen.OnCardClicked(p.screen.cards[1]);
                    StartupFixture.Step(2);
                    string what = atThreshold ? "at the threshold" : "below it";
                    Assert.AreEqual(atThreshold, p.screen.Grid == old, what + ": the grid");
                    Assert.AreEqual(3, p.r.m.Data.secondBalance, what + ": two keys spent");
                    Assert.AreEqual(atThreshold, p.continueButton.activeSelf,
                                    what + ": keys left, but with no card to turn the player can continue");
                }
        }

        [Test]
        public void ARewardFliesToItsCounterAndAFinishedGridSlidesOut()
        {
            using (Pick p = new Pick(1, 1, false, 3, 0f))
            {
                GameObject container = p.r.m.startup.Prefab("Container");
                UIPositionTween fly = container.AddComponent<UIPositionTween>();
                fly.duration = 0.2f;
                fly.enabled = false;
                p.screen.flyContainerPrefab = container;
                p.screen.flyDuration = 0.2f;
                GameObject flyIcon = p.r.m.startup.Prefab("FlyIcon");
                p.screen.flyIconPrefab = flyIcon.AddComponent<UITextureWidget>();
                p.screen.secondCurrencyAnchor.transform.localPosition = new Vector3(100f, 50f, 0f);
                GameObject panel = CharacterRig.Child(p.screen.gameObject, "Coins");
                panel.SetActive(false);
                p.screen.secondCurrencyPanel = panel.AddComponent<SecondCurrencyCounter>();
                Component old = p.screen.Grid;
                UIPositionTween slide = old.gameObject.AddComponent<UIPositionTween>();
                slide.from = new Vector3(-400f, 0f, 0f);
                slide.duration = 0.1f;
                slide.enabled = false;
                p.r.m.boot.keysFromLevel = 99;
                int coins = p.r.m.Data.coins;
                p.screen.OnCardClicked(p.screen.cards[0]);
                Assert.AreEqual(1, p.screen.flyParent.transform.childCount, "the icon's container flies");
                UIPositionTween flight = p.screen.flyParent.GetComponentInChildren<UIPositionTween>();
                Assert.AreEqual(new Vector3(100f, 50f, 0f), flight.to, "to the coin counter");
                Assert.AreEqual(1, p.screen.pendingReveals, "landing");
                StartupFixture.Step(30);
                Assert.IsTrue(p.screen.pendingReveals == 0 && p.screen.flyParent.transform.childCount == 0, "landed, container gone");
                Assert.AreEqual((float)coins, p.screen.secondCurrencyPanel.shownValue, "the counter counts up from before the reward");
                Assert.IsTrue(old == null && p.screen.Grid != null, "the finished grid slid out and went; a new one came");
                Assert.AreEqual(1, p.screen.cardsLeft, "its card counted");
            }
        }

        [Test]
        public void CardsWithoutARewardAreHiddenAndNotCounted()
        {
            using (Pick p = new Pick(4, 2, false, 5, 0f))
            {
                Assert.AreEqual(2, p.screen.cardsLeft, "two rewards drawn for four cards");
                Assert.AreEqual(2, p.Shown().Count, "the other two hidden");
            }
        }

        [Test]
        public void KeysAreBoughtOnlyFromAnOffer()
        {
            using (Pick p = new Pick(2, 2, false, 0, 0f))
            {
                p.r.m.Data.SetCoins(100);
                p.screen.BuyKeys();
                Assert.IsTrue(p.r.m.Data.coins == 100 && p.r.m.Data.secondBalance == 0, "no offer: nothing happens");
                p.r.m.config.keyOffers.Add(new KeyOffer { level = 5, keys = 9, price = 1 });
                p.screen.BuyKeys();
                Assert.IsTrue(p.r.m.Data.coins == 100 && p.r.m.Data.secondBalance == 0, "no offer before its level");
                p.r.m.config.keyOffers.Add(new KeyOffer { level = 1, keys = 3, price = 40 });
                p.r.m.config.keyOffers.Add(new KeyOffer { level = 1, keys = 5, price = 60 });
                p.screen.keyCountLabel = p.r.m.startup.Object("Key count").AddComponent<UITextLabel>();
                p.r.m.Data.SetSecondBalance(0);
                p.screen.RefreshBuyButton();
                Assert.IsTrue(!p.screen.keyCountLabel.enabled, "no keys and an offer: the offer shows, not the count");
                p.screen.BuyKeys();
                Assert.IsTrue(p.r.m.Data.coins == 60 && p.r.m.Data.secondBalance == 3, "the first offer bought");
                Assert.IsTrue(p.screen.keyCountLabel.enabled && p.screen.keyCountLabel.Text == "3", "the count of the keys bought");
                p.r.m.Data.SetSecondBalance(0);
                p.r.m.Data.SetCoins(10);
                p.screen.BuyKeys();
                Assert.IsTrue(p.r.m.Data.coins == 10 && p.r.m.Data.secondBalance == 0, "too few coins: no keys");
            }
        }
    }
}
