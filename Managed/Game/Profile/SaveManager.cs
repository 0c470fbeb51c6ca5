using System;
using System.Collections.Generic;
using VantuEngine;
using VantuEngine.SocialPlatforms.GameCenter;
using Object = VantuEngine.Object;

namespace Game
{
    // The player's progress stage, stored as a plain object.
    [PersistentClass]
    public class StageRecord
    {
        public int stage;
    }

    // What the game knows of one player of the social network: a name, a picture, the user id,
    // the stage and the store bound to the backend's profile class.
    public class ProfileBase
    {
        public const string DefaultDisplayName = "Player";
        public const string ProfileClassName = "Profile";
        public const string UserIdKey = "UserId";
        public const string StageKey = "Stage";
        public const string NameEntry = "name";

        public string displayName;
        public object picture;
        public string userId = "";
        public Persistence profileStore;
        public StageRecord stageRecord;

        public ProfileBase()
        {
            displayName = DefaultDisplayName;
            stageRecord = new StageRecord();
            profileStore = new Persistence(ProfileClassName);
        }

        public virtual void Load()
        {
            userId = profileStore.Get(UserIdKey, "");
            StageRecord stored = profileStore.Get<StageRecord>(StageKey, null);
            if (stored != null)
                stageRecord = stored;
        }

        public virtual int GetStage()
        {
            return stageRecord.stage;
        }

        public void SetSocialData(Dictionary<string, object> data)
        {
            string name = JsonReader.Member<string>(data, NameEntry);
            if (name != null)
                displayName = name;
            SocialLogin gateway = SocialLogin.instance;
            if (gateway != null)
                gateway.LoadPicture(data, OnPictureLoaded);
        }

        public void OnPictureLoaded(Dictionary<string, object> data, Texture2D loaded)
        {
            picture = loaded;
            if (Persons.Instance != null)
                Persons.Instance.NotifyListeners(this);
        }
    }

    // The local player's profile: the player data with its progress and wallet stores, the stage
    // and its record store, the saves to the device and the chained save to the cloud.
    public class SaveManager : ProfileBase
    {
        public const string ProgressClassName = "Progress";
        public const string WalletClassName = "Wallet";
        public const string RecordClassName = "StageRecord";
        public const string RecordObjectIdKey = "RecordObjectId";
        public const string ProgressObjectIdKey = "ProgressObjectId";
        public const string CloudSaveOperation = "CloudSave";
        // The stage record's one field, as its stored key names it.
        public const string StageField = "stage";

        public PlayerData playerData;
        public StageRecord ownStageRecord;
        public Persistence progressStore;
        public Persistence walletStore;
        public Persistence recordStore;

        public SaveManager()
        {
            Setup();
        }

        public void Setup()
        {
            stageRecord = new StageRecord();
            profileStore = new Persistence(ProfileClassName);
            ownStageRecord = new StageRecord();
            recordStore = new Persistence(RecordClassName);
            playerData = new PlayerData();
            progressStore = new Persistence(ProgressClassName);
            walletStore = new Persistence(WalletClassName);
            progressStore.TakeCatalogue(Persons.Instance != null ? Persons.Instance.namedObjectCatalogue : null);
        }

        public override void Load()
        {
            base.Load();
            ISocialLoginClient client = SocialLogin.Client;
            userId = client.LoggedIn ? client.UserId ?? "" : "";
            StageRecord stored = recordStore.Get<StageRecord>(StageKey, null);
            if (stored != null)
            {
                // A stage below 0 locks every level, one past the released levels passes the
                // coming-soon one: a damaged or foreign record is held, with a warning.
                AppBootstrap bootstrap = AppBootstrap.Instance;
                int levels = bootstrap != null ? Math.Max(bootstrap.releasedLevelCount, 0) : int.MaxValue;
                stored.stage = PlayerData.ClampStored(Persistence.FieldKey(StageKey, StageField), stored.stage, 0, levels);
                ownStageRecord = stored;
            }
        }

        public override int GetStage()
        {
            return ownStageRecord.stage;
        }

        public int GetOwnStage()
        {
            return ownStageRecord.stage;
        }

        public void SetStage(int stage)
        {
            int old = ownStageRecord.stage;
            ownStageRecord.stage = stage;
            if (stage != old)
            {
                Debug.Log("Stage " + old + " -> " + stage);
                EventLog.SendProgress(stage, old);
            }
        }

        public void SaveProfile()
        {
            SaveProfile(true);
        }

        public void SaveProfile(bool toCloud)
        {
            Debug.Log("Saving the profile" + (toCloud ? "" : " to the device"));
            recordStore.Set(StageKey, ownStageRecord);
            recordStore.Save();
            profileStore.Set(UserIdKey, userId ?? "");
            profileStore.Set(StageKey, ownStageRecord);
            profileStore.Save();
            if (toCloud && Persons.Instance != null && Persons.Instance.loggedIn)
                profileStore.SaveToCloud();
        }

        public void LoadPlayerData()
        {
            playerData.Load(progressStore, walletStore);
        }

        public void SavePlayerData()
        {
            playerData.Save(progressStore, walletStore);
        }

        public bool HasPlayerEntry(string id)
        {
            return playerData.HasUnlockedId(id);
        }

        public void ApplyAndSave(string id, bool unlocked)
        {
            playerData.SetUnlockedId(id, unlocked);
            playerData.Save(progressStore, null);
        }

        public void ApplyAndSaveDefault(string id)
        {
            ApplyAndSave(id, true);
        }

        public void AddUnlockedId(string id)
        {
            playerData.SetUnlockedId(id, true);
        }

        public void ResetUnlockedIds()
        {
            playerData.ResetUnlockedIds(progressStore);
        }

        public void ResetLineup()
        {
            playerData.ResetLineup(progressStore);
        }

        public void ResetAll()
        {
            SetStage(0);
            SaveProfile(true);
            playerData.ResetAll(progressStore, walletStore);
            GameCenterPlatform.ResetAllAchievements(ok =>
            {
                if (ok)
                    Debug.Log("The achievements were reset");
                else
                    Debug.LogError("The achievements could not be reset");
            });
        }

        // Progress store, record store, then the profile store that keeps the other two's ids;
        // each step goes on after a failed one, and the profile singleton ends the blocking
        // operation in its next update.
        // Set while a chained cloud save runs; the profile singleton clears it when it ends the save.
        internal bool cloudSaveRunning;
        private bool m_CloudSaveSucceeded;

        // Whether all three saves of the last ended cloud save succeeded (false before any).
        public bool cloudSaveSucceeded { get { return m_CloudSaveSucceeded; } }

        public void SaveToCloud()
        {
            // A second chain started while one runs would save the same cloud objects again before
            // the first has their ids, and the backend would create a second Profile (and record
            // and progress) object for one player: duplicate cloud profiles that friends see twice
            // and a new device may load without its progress. So it is refused; the running chain
            // saves the data as it is now anyway.
            if (cloudSaveRunning)
            {
                Debug.Log("A cloud save is already running; another is not started");
                return;
            }
            Persons persons = Persons.Instance;
            int state = persons != null ? persons.state : 0;
            if (persons != null)
            {
                cloudSaveRunning = true;
                persons.cloudSaveFinished = false;
            }
            Persons.BeginBlocking(CloudSaveOperation);
            SavePlayerData();
            SaveProfile(false);
            string recordId = profileStore.Get(RecordObjectIdKey, "");
            string progressId = profileStore.Get(ProgressObjectIdKey, "");
            if (recordId.Length > 0 && recordStore.cloudObject != null)
                recordStore.cloudObject.ObjectId = recordId;
            if (progressId.Length > 0 && progressStore.cloudObject != null)
                progressStore.cloudObject.ObjectId = progressId;
            Persistence progress = progressStore, record = recordStore, profile = profileStore;
            progress.SaveToCloud((s1, ok1) =>
            {
                record.SaveToCloud((s2, ok2) =>
                {
                    string rid = IdOf(record), pid = IdOf(progress);
                    Debug.Log("Cloud save: record " + rid + ", progress " + pid);
                    if (profile.cloudObject != null)
                    {
                        profile.cloudObject[RecordObjectIdKey] = rid;
                        profile.cloudObject[ProgressObjectIdKey] = pid;
                    }
                    profile.SaveToCloud((s3, ok3) =>
                    {
                        Debug.Log("Cloud save: profile " + IdOf(profile) + ", record " + rid + ", progress " + pid);
                        profile.cloudReadsEnabled = true;
                        // The login state was reset while the chain ran: the reset has already
                        // ended the blocking operation and replaced the stores. Marking this chain
                        // finished would end the operation a second time and write the ids of the
                        // fresh stores' cloud objects, which this chain never saved, into the profile.
                        if (Persons.Instance != null && Persons.Instance.state != state)
                            return;
                        m_CloudSaveSucceeded = ok1 && ok2 && ok3;
                        if (!m_CloudSaveSucceeded)
                            Debug.LogWarning("The cloud save did not fully succeed: progress " + (ok1 ? "saved" : "failed") +
                                             ", record " + (ok2 ? "saved" : "failed") + ", profile " + (ok3 ? "saved" : "failed"));
                        if (Persons.Instance != null)
                            Persons.Instance.cloudSaveFinished = true;
                    });
                });
            });
        }

        public static string IdOf(Persistence store)
        {
            return store.cloudObject != null ? store.cloudObject.ObjectId ?? "" : "";
        }
    }
}
