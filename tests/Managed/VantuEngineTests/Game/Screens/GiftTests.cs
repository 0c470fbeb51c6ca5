using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameProfile;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    public class GiftTests
    {
        // A tag every scene knows stands in for the game's reward-target tag.
        private sealed class TargetTag : System.IDisposable
        {
            private readonly string m_Saved = GiftRewardPopup.RewardTargetTag;
            public TargetTag() { GiftRewardPopup.RewardTargetTag = "GameController"; }
            public void Dispose() { GiftRewardPopup.RewardTargetTag = m_Saved; }
        }

        private static GiftRewardPopup Reward(ScreenFixture f, GameObject items, UIClickButton collect)
        {
            return f.Screen<GiftRewardPopup>("Gift reward", p =>
            {
                p.amountLabelHolder = f.Label("Amount");
                p.collectButtonHolder = collect;
                p.rewardItems = items;
            }, true);
        }

        [Test]
        public void TheCollectControlFliesTheItemsAndTheFirstToLandCreditsTheGiftOnce()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            using (new TargetTag())
            {
                f.Config(c => c.giftAmount = 70);
                f.Data.coins = 10;
                GameObject target = f.Child("Coin display");
                target.tag = "GameController";
                GameObject items = f.Child("Items");
                f.FlyingItem("First", items, Vector3.zero);
                f.FlyingItem("Second", items, Vector3.zero);
                UIClickButton collect = f.Button("Collect");
                GiftRewardPopup popup = Reward(f, items, collect);
                Assert.AreEqual(1, collect.ClickHandlers.Count, "the collect control has one callback");
                UIEventCallback.ExecuteList(collect.ClickHandlers);
                Assert.IsTrue(popup.closed && target.transform.childCount == 2 && items.transform.childCount == 0, "closed, the items under the target");
                Assert.IsTrue(f.Data.coins == 10 && !f.Data.progressFlag1, "nothing credited before the first lands");
                ScreenFixture.Step(10);
                Assert.IsTrue(f.Data.coins == 80 && f.Data.progressFlag1, "credited once on landing: " + f.Data.coins);
                Assert.AreEqual(0, target.transform.childCount, "the landed items are gone");

                GameObject again = f.Child("Items again");
                f.FlyingItem("Third", again, Vector3.zero);
                GiftRewardPopup second = Reward(f, again, f.Button("Collect again"));
                second.Hide();
                second.Hide();
                ScreenFixture.Step(10);
                Assert.IsTrue(again.transform.childCount == 1 && f.Data.coins == 80, "after the claim nothing flies or is credited");
            }
        }

        [Test]
        public void WithoutWidgetsNothingFliesAndWithoutATargetTheGiftIsCreditedAtOnce()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            using (new TargetTag())
            {
                f.Config(c => c.giftAmount = 70);
                f.Data.coins = 0;
                GameObject target = f.Child("Coin display");
                target.tag = "GameController";
                GiftRewardPopup bare = Reward(f, f.Child("No items"), null);
                bare.Close();
                ScreenFixture.Step(5);
                Assert.IsTrue(f.Data.coins == 0 && !f.Data.progressFlag1, "no widgets under the source: nothing credited");

                target.tag = "Untagged";
                GameObject items = f.Child("Items");
                f.FlyingItem("First", items, Vector3.zero);
                List<string> lines = ProfileFixture.Logged(() => Reward(f, items, null).Close());
                Assert.IsTrue(f.Data.coins == 70 && f.Data.progressFlag1 && items.transform.childCount == 1, "no target: credited at once, nothing flies");
                Assert.AreEqual(1, ProfileFixture.Count(lines, "credited at once"), "said so");
            }
        }

        [Test]
        public void DestroyingTheShownRewardPopupStillFliesTheGift()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            using (new TargetTag())
            {
                f.Config(c => c.giftAmount = 5);
                f.Data.coins = 0;
                GameObject target = f.Child("Coin display");
                target.tag = "GameController";
                GameObject items = f.Child("Items");
                f.FlyingItem("First", items, Vector3.zero);
                GiftRewardPopup popup = Reward(f, items, null);
                Object.DestroyImmediate(popup.gameObject);
                ScreenFixture.Step(10);
                Assert.IsTrue(f.Data.coins == 5 && f.Data.progressFlag1, "its scene going away runs the exit steps");
            }
        }

        [Test]
        public void TheNoticeShowsTheAmountAndLeadsToThePanelOrTheReward()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                f.Config(c => c.giftAmount = 70);
                UIClickButton connect = f.Button("Connect");
                UITextLabel amount = f.Label("Amount");
                GiftNoticePopup notice = f.Screen<GiftNoticePopup>("Notice", p => { p.connectButton = connect; p.amountLabelHolder = amount; }, true);
                Assert.IsTrue(amount.Text == Localization.Get(GiftNoticePopup.NoticeKey, 70) && connect.ClickHandlers.Count == 1, "the text and the connect callback");
                ShopScenes.opened.Clear();
                UIEventCallback.ExecuteList(connect.ClickHandlers);
                Assert.IsTrue(notice.closed && ShopScenes.opened.Count == 1, "connect: closed, the panel's scene opened");
                GiftNoticePopup other = f.Screen<GiftNoticePopup>("Notice 2", null, true);
                other.OpenGiftReward();
                Assert.IsTrue(other.closed && ShopScenes.opened.Count == 2, "straight to the reward");
            }
        }
    }

    public class PageRewardTests
    {
        private static PageRewardPopup Popup(ScreenFixture f, UIClickButton like, GameObject source, GameObject target)
        {
            return f.Screen<PageRewardPopup>("Page reward", p =>
            {
                p.likeButton = like;
                p.rewardSource = source;
                p.rewardTarget = target;
                p.pageUrl = "https://social.example/page";
            }, true);
        }

        [Test]
        public void TheRewardIsClaimedWhenTheFirstItemLandsAndCreditedOnceForTwoTaps()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                f.Config(c => c.pageRewardAmount = 25);
                f.Data.coins = 0;
                PageRewardBadge badge = f.Woken<PageRewardBadge>("Badge", b => { b.rewardObject = f.Child("Badge reward"); b.claimedObject = f.Child("Badge claimed"); });
                f.Label("Badge text").transform.parent = badge.rewardObject.transform;
                ScreenFixture.Step(1);
                Assert.IsTrue(badge.rewardObject.activeSelf && !badge.claimedObject.activeSelf, "unclaimed badge");

                GameObject source = f.Child("Reward");
                UITextLabel amount = f.Label("Amount");
                amount.transform.parent = source.transform;
                UIPositionTween flight = amount.gameObject.AddComponent<UIPositionTween>();
                flight.enabled = false;
                flight.useRealTime = false;
                flight.duration = 0.1f;
                f.FlyingItem("Coin", source, Vector3.zero);
                UIClickButton like = f.Button("Like");
                GameObject target = f.Child("Target");
                PageRewardPopup popup = Popup(f, like, source, target);
                Assert.AreEqual(Localization.Get(PageRewardPopup.rewardKey, 25), amount.Text, "the amount shown");
                UIEventCallback.ExecuteList(like.ClickHandlers);
                Assert.IsTrue(!f.Data.progressFlag2 && f.Data.coins == 0, "not claimed on the tap");
                f.FlyingItem("Late", source, Vector3.zero);
                UIEventCallback.ExecuteList(like.ClickHandlers);
                List<string> lines = ProfileFixture.Logged(() => ScreenFixture.Step(20));
                Assert.IsTrue(f.Data.progressFlag2 && f.Data.coins == 25, "claimed and credited once: " + f.Data.coins);
                Assert.IsTrue(!badge.rewardObject.activeSelf && badge.claimedObject.activeSelf, "the badge heard the claim");
                Assert.IsTrue(ProfileFixture.Count(lines, "OpenURL: https://social.example/page") == 0 && !popup.closed, "the page waits a second");
                lines = ProfileFixture.Logged(() => ScreenFixture.Step(50));
                Assert.IsTrue(ProfileFixture.Count(lines, "OpenURL: https://social.example/page") == 1 && popup.closed, "then the page opens and the popup closes");
            }
        }

        [Test]
        public void AClaimedPlayerSeesNoAmountAndOnlyOpensThePage()
        {
            using (ScreenFixture f = new ScreenFixture(true))
            {
                f.Config(c => c.pageRewardAmount = 25);
                f.Data.progressFlag2 = true;
                f.Data.coins = 3;
                PageRewardBadge badge = f.Woken<PageRewardBadge>("Badge", b => { b.rewardObject = f.Child("Badge reward"); b.claimedObject = f.Child("Badge claimed"); });
                ScreenFixture.Step(1);
                Assert.IsTrue(!badge.rewardObject.activeSelf && badge.claimedObject.activeSelf, "the claimed look");
                GameObject source = f.Child("Reward");
                f.FlyingItem("Coin", source, Vector3.zero);
                UIClickButton like = f.Button("Like");
                PageRewardPopup popup = Popup(f, like, source, f.Child("Target"));
                Assert.IsTrue(!source.activeSelf, "no amount");
                List<string> lines = ProfileFixture.Logged(() => UIEventCallback.ExecuteList(like.ClickHandlers));
                Assert.IsTrue(ProfileFixture.Count(lines, "OpenURL: https://social.example/page") == 1 && popup.closed && f.Data.coins == 3, "the page at once, nothing credited");
            }
        }
    }
}
