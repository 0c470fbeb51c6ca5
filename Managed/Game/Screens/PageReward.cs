using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Invites the player to the game's page on the social network, rewarding the first visit
    // once: the reward flies into its target, the first item to land credits it, and a second
    // later the page opens and the popup closes. Once claimed a tap only opens the page.
    public class PageRewardPopup : ScreenBase
    {
        public const string rewardKey = "page.reward";
        public const string pageRewardClaimedMessage = "OnPageRewardClaimed";
        public const float PageDelay = 1.0f;

        public UIClickButton likeButton;
        public GameObject rewardSource;
        public GameObject rewardTarget;
        public string pageUrl = "";

        // Set once a flight started, so that further taps start none.
        private bool m_Flying;

        public static int RewardAmount
        {
            get { return GameConfig.Instance != null ? GameConfig.Instance.pageRewardAmount : 0; }
        }

        private static bool Claimed
        {
            get
            {
                PlayerData data = BalanceSource.Data;
                return data != null && data.progressFlag2;
            }
        }

        public override void Show()
        {
            base.Show();
            if (rewardSource != null)
            {
                if (!Claimed)
                {
                    UITextLabel label = rewardSource.GetComponentInChildren<UITextLabel>();
                    BalanceSource.SetText(label, Localization.Get(rewardKey, RewardAmount));
                }
                else
                    rewardSource.SetActive(false);
            }
            if (likeButton != null)
                UIEventCallback.Set(likeButton.ClickHandlers, OnLikeClicked);
        }

        public void OnLikeClicked()
        {
            if (!Claimed)
            {
                if (m_Flying)
                    return;
                m_Flying = true;
                GiftRewardPopup.FlyRewardItems(rewardTarget, rewardSource, OnRewardArrived);
                return;
            }
            Application.OpenURL(pageUrl);
            Close();
        }

        public void OnRewardArrived()
        {
            PlayerData data = BalanceSource.Data;
            if (data == null || data.progressFlag2)
                return;
            data.progressFlag2 = true;
            data.AddCoins(RewardAmount, false);
            ScreenScenes.Save();
            // The popup goes with the message: a receiver that takes an argument is called only
            // with one.
            GameUtils.BroadcastToChildren(pageRewardClaimedMessage, this);
            if (this != null && gameObject.activeInHierarchy)
                StartCoroutine(OpenPageAfterDelay());
        }

        public IEnumerator OpenPageAfterDelay()
        {
            yield return new WaitForSeconds(PageDelay);
            Application.OpenURL(pageUrl);
            Close();
        }
    }

    // Shows the page reward's amount until it is claimed, and a claimed look after.
    public class PageRewardBadge : MonoBehaviour
    {
        public const string badgeKey = "page.badge";

        public GameObject rewardObject;
        public GameObject claimedObject;

        void Start()
        {
            PlayerData data = BalanceSource.Data;
            bool claimed = data != null && data.progressFlag2;
            if (rewardObject != null)
            {
                BalanceSource.SetText(rewardObject.GetComponentInChildren<UITextLabel>(), Localization.Get(badgeKey, PageRewardPopup.RewardAmount));
                rewardObject.SetActive(!claimed);
            }
            if (claimedObject != null)
                claimedObject.SetActive(claimed);
        }

        public void OnPageRewardClaimed(object value)
        {
            if (rewardObject != null)
                rewardObject.SetActive(false);
            if (claimedObject != null)
                claimedObject.SetActive(true);
        }
    }
}
