using System;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The panel that links the progress to the cloud: the log-in status, a restore of the cloud
    // save and a save of the local progress, each confirmed through the message popup with the
    // dates and levels involved, and the one-time gift after the first connection. Every fetch of
    // the cloud save record holds an overlay lock until its answer arrives.
    public class CloudSavePanel : MonoBehaviour
    {
        public const string LoggedInKey = "cloud.status.in";
        public const string LoggedOutKey = "cloud.status.out";
        public const string DateFormat = "yyyy-MM-dd HH:mm";

        public UITextLabel statusLabel;
        public UIClickButton restoreButton;
        public UIClickButton saveButton;
        public GameObject giftBadge;
        public string restoreConfirmKey = "cloud.restore.confirm";
        public string overwriteConfirmKey = "cloud.overwrite.confirm";
        public string existingSaveKey = "cloud.existing";
        public Persons.CloudSaveInfo cloudInfo;
        public bool offerGiftAfterConnect;

        // Overlay locks that fetches took and their answers have not given back yet: a record
        // already known is accepted without a fetch, and then no lock is given back.
        private int m_FetchLocks;

        private static SaveManager Manager
        {
            get { return Persons.Instance != null ? Persons.Instance.saveManager : null; }
        }

        private static bool GiftClaimed
        {
            get
            {
                PlayerData data = BalanceSource.Data;
                return data != null && data.progressFlag1;
            }
        }

        private static int OwnLevel
        {
            get { return Manager != null ? Manager.GetOwnStage() : 0; }
        }

        public void Start()
        {
            if (restoreButton != null)
                UIEventCallback.Set(restoreButton.ClickHandlers, OnRestoreClicked);
            if (saveButton != null)
                UIEventCallback.Set(saveButton.ClickHandlers, OnSaveClicked);
            if (giftBadge != null)
            {
                bool unclaimed = !GiftClaimed;
                giftBadge.SetActive(unclaimed);
                if (unclaimed)
                    BalanceSource.SetText(giftBadge.GetComponentInChildren<UITextLabel>(), Localization.Get(GiftNoticePopup.NoticeKey, ScreenScenes.GiftAmount));
            }
            Refresh();
        }

        public void Refresh()
        {
            bool loggedIn = SocialLogin.Client.LoggedIn;
            bool cloudReady = Persons.Instance != null && Persons.Instance.loggedIn;
            PlayerData data = BalanceSource.Data;
            bool cloudUsed = data != null && data.walletFlag2;
            if (statusLabel != null)
                statusLabel.Text = loggedIn ? Localization.Get(LoggedInKey, Manager != null ? Manager.displayName : "") : Localization.Get(LoggedOutKey);
            Debug.Log("Cloud save panel: logged in " + loggedIn + ", cloud ready " + cloudReady + ", cloud save known " +
                      (cloudInfo != null) + ", cloud used " + cloudUsed);
            BalanceSource.SetButtonInteractive(restoreButton, loggedIn && cloudReady && (cloudInfo != null || cloudUsed));
            BalanceSource.SetButtonInteractive(saveButton, loggedIn && cloudReady);
        }

        public void RefreshOnMessage(object ignored)
        {
            Refresh();
        }

        public void HideGiftBadge()
        {
            if (giftBadge != null)
                giftBadge.SetActive(false);
        }

        public void OfferGiftAfterConnect()
        {
            offerGiftAfterConnect = true;
        }

        public void Connect()
        {
            Debug.Log("Cloud save panel: connecting");
            FetchCloudInfo(OnConnectResult);
        }

        public void OnRestoreClicked()
        {
            if (cloudInfo == null)
                FetchCloudInfo(OnRestoreInfo);
            else
                OnRestoreInfo(cloudInfo);
        }

        public void OnSaveClicked()
        {
            if (cloudInfo == null)
                FetchCloudInfo(OnSaveInfo);
            else
                OnSaveInfo(cloudInfo);
        }

        // Without a profile holder there is nothing to ask: no lock is taken that no answer would
        // give back.
        public void FetchCloudInfo(Action<Persons.CloudSaveInfo> callback)
        {
            Persons persons = Persons.Instance;
            if (persons == null || persons.saveManager == null)
            {
                Debug.LogWarning("Cloud save panel: no profile holder, the cloud save is not fetched");
                return;
            }
            Debug.Log("Cloud save panel: fetching the cloud save");
            InputBlocker.Lock(true);
            m_FetchLocks++;
            persons.FetchCloudSaveInfo(callback);
        }

        public void AcceptCloudInfo(Persons.CloudSaveInfo info)
        {
            Debug.Log("Cloud save panel: the cloud save " + (info != null ? "exists" : "does not exist"));
            if (m_FetchLocks > 0)
            {
                m_FetchLocks--;
                InputBlocker.Unlock(true);
            }
            cloudInfo = info;
            PlayerData data = BalanceSource.Data;
            if (data != null)
                data.walletFlag2 = data.walletFlag2 || info != null;
            ScreenScenes.Save();
        }

        public void OnConnectResult(Persons.CloudSaveInfo info)
        {
            AcceptCloudInfo(info);
            if (offerGiftAfterConnect)
            {
                if (info == null)
                {
                    if (!GiftClaimed)
                        ShopScenes.Open(ScreenScenes.GiftReward);
                }
                else
                    ShowCloudMessage(existingSaveKey);
            }
            Refresh();
        }

        public void OnRestoreInfo(Persons.CloudSaveInfo info)
        {
            AcceptCloudInfo(info);
            if (info != null)
                ShowCloudMessage(restoreConfirmKey);
        }

        public void OnSaveInfo(Persons.CloudSaveInfo info)
        {
            AcceptCloudInfo(info);
            if (cloudInfo == null)
                SaveToCloud();
            else
                ShowCloudMessage(overwriteConfirmKey);
        }

        public void SaveToCloud()
        {
            Persons persons = Persons.Instance;
            if (persons == null)
                return;
            persons.SaveToCloud();
            cloudInfo = new Persons.CloudSaveInfo { stage = OwnLevel, savedAt = ProfileClock.Now };
            PlayerData data = BalanceSource.Data;
            if (data != null)
                data.walletFlag2 = true;
            ScreenScenes.Save();
            Refresh();
        }

        // The cloud save's date and level and the local level, both levels counted from 1.
        public void ShowCloudMessage(string key)
        {
            if (cloudInfo == null)
                return;
            MessagePopup.Show(key, new object[] {
                cloudInfo.savedAt.ToString(DateFormat, CultureInfo.InvariantCulture), cloudInfo.stage + 1, OwnLevel + 1 });
        }

        // The message popup's button broadcast (MessagePopup.MessageButtonMessage).
        public void OnMessageButton(MessageButtonResult result)
        {
            OnMessageAnswered(result);
        }

        public void OnMessageAnswered(MessageButtonResult answer)
        {
            if (answer == null)
                return;
            if (answer.key == restoreConfirmKey || answer.key == existingSaveKey)
            {
                if (answer.index == 0)
                {
                    Breadcrumbs.Leave("Cloud save panel: restoring the cloud save");
                    if (Persons.Instance != null)
                        Persons.Instance.LoadFromCloud(true);
                    if (answer.popup != null)
                        answer.popup.Close();
                }
                else if (offerGiftAfterConnect && !GiftClaimed)
                {
                    Breadcrumbs.Leave("Cloud save panel: the local progress is kept, the gift opens");
                    ShopScenes.Open(ScreenScenes.GiftReward);
                }
                offerGiftAfterConnect = false;
            }
            else if (answer.key == overwriteConfirmKey && answer.index == 0)
            {
                Breadcrumbs.Leave("Cloud save panel: overwriting the cloud save");
                SaveToCloud();
                if (answer.popup != null)
                    answer.popup.Close();
            }
        }
    }
}
