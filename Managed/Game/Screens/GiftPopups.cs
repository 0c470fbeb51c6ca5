using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Scene names of the bootstrap, empty when there is no bootstrap.
    public static class ScreenScenes
    {
        public static string CloudSave
        {
            get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.cloudSaveScene : ""; }
        }

        public static string GiftReward
        {
            get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.giftRewardScene : ""; }
        }

        public static int GiftAmount
        {
            get { return GameConfig.Instance != null ? GameConfig.Instance.giftAmount : 0; }
        }

        public static UITextLabel LabelOn(Component holder)
        {
            return holder != null ? holder.GetComponent<UITextLabel>() : null;
        }

        public static void Save()
        {
            Persons persons = Persons.Instance;
            if (persons != null && persons.saveManager != null)
                persons.saveManager.SavePlayerData();
        }
    }

    // Announces the one-time gift for connecting the cloud save, and leads to the cloud-save
    // panel or straight to the reward.
    public class GiftNoticePopup : ScreenBase
    {
        public const string NoticeKey = "gift.notice";

        public UIClickButton connectButton;
        public Component amountLabelHolder;

        public override void Show()
        {
            base.Show();
            if (connectButton != null)
                UIEventCallback.Set(connectButton.ClickHandlers, OnConnectClicked);
            BalanceSource.SetText(ScreenScenes.LabelOn(amountLabelHolder), Localization.Get(NoticeKey, ScreenScenes.GiftAmount));
        }

        public void OnConnectClicked()
        {
            Close();
            ShopScenes.Open(ScreenScenes.CloudSave);
        }

        public void OpenGiftReward()
        {
            Close();
            ShopScenes.Open(ScreenScenes.GiftReward);
        }
    }

    // Presents the gift. When it goes away unclaimed, its reward items fly to the scene's reward
    // target (the coin display) and the first to land credits the gift. The flight and the credit
    // are exit steps: they run once however the popup ends (its collect control, a close button
    // or its scene going away).
    public class GiftRewardPopup : ScreenBase
    {
        public const string RewardKey = "gift.reward";
        // The tag of the object the reward items fly to (a setting, so that a scene without the
        // game's tag list can name another).
        public static string RewardTargetTag = "RewardTarget";

        public Component amountLabelHolder;
        public Component collectButtonHolder;
        public GameObject rewardItems;

        private static Action s_OnFirstArrived;

        public static Action onFirstArrived
        {
            get { return s_OnFirstArrived ?? (s_OnFirstArrived = ClaimGift); }
        }

        public override void Show()
        {
            base.Show();
            BalanceSource.SetText(ScreenScenes.LabelOn(amountLabelHolder), Localization.Get(RewardKey, ScreenScenes.GiftAmount));
            UIClickButton collect = collectButtonHolder != null ? collectButtonHolder.GetComponent<UIClickButton>() : null;
            if (collect != null)
                UIEventCallback.Set(collect.ClickHandlers, Close);
        }

        public override void Hide()
        {
            PlayerData data = BalanceSource.Data;
            if (data != null && !data.progressFlag1)
            {
                GameObject target = FindRewardTarget();
                if (target == null)
                {
                    // Nothing to fly to: the gift is credited without a flight.
                    Debug.LogWarning("No object carries the reward target tag: the gift is credited at once");
                    onFirstArrived();
                }
                else
                    FlyRewardItems(target, rewardItems, onFirstArrived);
            }
            base.Hide();
        }

        // A scene whose tag list lacks the tag has no object that carries it.
        public static GameObject FindRewardTarget()
        {
            try
            {
                return GameObject.FindGameObjectWithTag(RewardTargetTag);
            }
            catch (Exception e)
            {
                Debug.LogWarning("The reward target tag is not defined: " + e.Message);
                return null;
            }
        }

        public static void ClaimGift()
        {
            PlayerData data = BalanceSource.Data;
            if (data == null)
                return;
            data.progressFlag1 = true;
            data.AddCoins(ScreenScenes.GiftAmount, false);
            ScreenScenes.Save();
        }

        // Every widget under source flies into target on its position tween; the first to land
        // runs onFirstArrived. An item without a position tween lands at once.
        public static void FlyRewardItems(GameObject target, GameObject source, Action onFirstArrived)
        {
            if (target == null || source == null)
                return;
            UITweenBase targetTween = target.GetComponent<UITweenBase>();
            if (targetTween != null)
                targetTween.PlayForward();
            Component[] widgets = source.GetComponentsInChildren(typeof(UIWidget), true);
            for (int i = 0; i < widgets.Length; i++)
            {
                UIWidget item = (UIWidget)widgets[i];
                GameObject itemObject = item.gameObject;
                Action landed = i == 0 ? onFirstArrived : null;
                item.transform.parent = target.transform;
                item.ParentHasChanged();
                UIPositionTween flight = itemObject.GetComponent<UIPositionTween>();
                if (flight == null)
                {
                    Land(itemObject, landed);
                    continue;
                }
                flight.from = item.transform.localPosition;
                flight.PlayForward();
                flight.SetOnFinished(() => Land(itemObject, landed));
            }
        }

        private static void Land(GameObject item, Action landed)
        {
            if (item != null)
                Object.Destroy(item);
            if (landed != null)
                landed();
        }
    }
}
