using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The scene component that ties the player's profile to the social network and the cloud
    // backend: it owns the save manager, logs in to the backend with the social credentials,
    // loads the cloud copy on request, saves to the cloud, fetches the friends' profiles and tells
    // listeners of profile changes. Backend continuations only set flags or attach cloud objects;
    // the work that follows runs in Update.
    public class Persons : MonoBehaviour
    {
        public const string LoginOperation = "CloudLogin";
        public const string CloudLoadOperation = "CloudLoad";
        public const string BackendLoggedInMessage = "OnBackendLoggedIn";
        public const string ProfileLoadedMessage = "OnProfileLoaded";
        public const string FriendsLoadedMessage = "OnFriendsLoaded";
        public const string ProfileUpdatedMessage = "OnProfileUpdated";
        public const string OwnUserText = "me";
        public const string OwnFields = "id,name,gender,birthday,picture,friends";
        public const string FriendFields = "id,name,picture";
        public const string FriendsEntry = "friends";
        public const int MaxBatchIdLength = 3072;

        // The profile's copy in the cloud as the save-conflict screen shows it.
        public class CloudSaveInfo
        {
            public DateTime savedAt;
            public int stage;
        }

        public NamedObjectGroup[] namedObjectCatalogue = new NamedObjectGroup[0];
        public List<GameObject> listeners = new List<GameObject>();
        public List<List<CloudObject>> pendingFriendResults;
        public Action<CloudSaveInfo> cloudInfoCallback;
        public CloudSaveInfo cloudInfo;
        public SaveManager saveManager;
        public ProfileBase[] friendProfiles = new ProfileBase[0];
        public bool loginFinished;
        public int pendingFriendQueries;
        public bool cloudSaveFinished;
        public bool cloudInfoReady;
        public bool cloudLoadFinished;
        public bool loggedIn;

        private static Persons s_Instance;
        public static Persons Instance { get { return s_Instance; } }

        private ProfileSeams m_Seams;
        // Bumped by each reset: the continuations of an earlier state are ignored.
        private int m_State;
        // Bumped by each friends fetch (and each reset): the continuations of an earlier one are ignored.
        private int m_FriendFetch;
        private bool m_LoginRunning;
        private bool m_CloudLoadRunning;
        // Whether the running load reads the cloud copy (a device load sets its flag at once).
        private bool m_CloudLoadFromCloud;

        internal int state { get { return m_State; } }

        // The bootstrap's blocking operations, when a bootstrap runs.
        public static void BeginBlocking(string name)
        {
            if (AppBootstrap.Instance != null)
                AppBootstrap.Instance.BeginBlockingOperation(name);
        }

        public static void EndBlocking(string name)
        {
            if (AppBootstrap.Instance != null)
                AppBootstrap.Instance.EndBlockingOperation(name);
        }

        void Awake()
        {
            if (s_Instance != null)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            s_Instance = this;
            Object.DontDestroyOnLoad(gameObject);
            m_Seams = ProfileSeams.Install();
        }

        void OnDestroy()
        {
            if (s_Instance != this)
                return;
            s_Instance = null;
            if (m_Seams != null)
                m_Seams.Uninstall();
        }

        // The first run, from the component's start, is the first load of the profile.
        void Start()
        {
            ResetState();
        }

        // Reached by name for a later reset of the login state.
        public void ResetLoginState()
        {
            ResetState();
        }

        public void ResetState()
        {
            m_State++;
            m_FriendFetch++;
            // A cloud-save question still waiting loses its answer with the state: it is answered
            // with none once the state is reset, so that whoever waits on it (the cloud panel's
            // input lock) goes on.
            Action<CloudSaveInfo> unanswered = cloudInfoCallback;
            // A log-in dropped with the state never reaches OnLoginFinished: its operation ends here.
            if (m_LoginRunning)
            {
                m_LoginRunning = false;
                EndBlocking(LoginOperation);
            }
            if (m_CloudLoadRunning)
            {
                m_CloudLoadRunning = false;
                m_CloudLoadFromCloud = false;
                EndBlocking(CloudLoadOperation);
            }
            if (saveManager != null && saveManager.cloudSaveRunning)
            {
                saveManager.cloudSaveRunning = false;
                EndBlocking(SaveManager.CloudSaveOperation);
            }
            loginFinished = false;
            pendingFriendQueries = 0;
            pendingFriendResults = null;
            cloudSaveFinished = false;
            cloudInfoReady = false;
            cloudInfoCallback = null;
            cloudInfo = null;
            cloudLoadFinished = false;
            if (loggedIn)
            {
                CloudBackend.LogOut();
                loggedIn = false;
            }
            if (saveManager != null)
            {
                saveManager.recordStore.DetachCloudObject();
                saveManager.progressStore.DetachCloudObject();
                saveManager.Setup();
            }
            else
                saveManager = new SaveManager();
            friendProfiles = new ProfileBase[0];
            LoadFromCloud(false);
            if (unanswered != null)
                unanswered(null);
        }

        void Update()
        {
            if (saveManager == null)
                return;
            saveManager.playerData.UpdateRefillIfBelowMaximum();
            if (loginFinished)
                OnLoginFinished();
            if (cloudLoadFinished)
                OnCloudLoadFinished();
            if (cloudInfoReady)
            {
                Action<CloudSaveInfo> callback = cloudInfoCallback;
                cloudInfoReady = false;
                cloudInfoCallback = null;
                if (callback != null)
                    callback(cloudInfo);
            }
            if (pendingFriendResults != null && pendingFriendQueries == 0)
                BuildFriendProfiles();
            if (cloudSaveFinished)
            {
                Persistence profile = saveManager.profileStore;
                profile.Set(SaveManager.RecordObjectIdKey, SaveManager.IdOf(saveManager.recordStore));
                profile.Set(SaveManager.ProgressObjectIdKey, SaveManager.IdOf(saveManager.progressStore));
                profile.Save();
                cloudSaveFinished = false;
                saveManager.cloudSaveRunning = false;
                EndBlocking(SaveManager.CloudSaveOperation);
            }
        }

        // The social gateway's logged-in message.
        public void OnSocialLoggedIn(string userId)
        {
            Login(userId);
        }

        // Recorded difference: a log-in asked for while one runs is refused with a line. The
        // operation holds one entry under its name, so the first chain's end would release input
        // while the second still ran, and the player would be told of the log-in twice.
        public void Login(string userId)
        {
            if (m_LoginRunning)
            {
                Debug.Log("A log-in to the cloud backend is already running; another is not started");
                return;
            }
            m_LoginRunning = true;
            int state = m_State;
            ISocialLoginClient client = SocialLogin.Client;
            Debug.Log("Logging in to the cloud backend for " + client.UserId);
            saveManager.userId = client.UserId ?? "";
            if (SocialLogin.instance != null)
                SocialLogin.instance.RequestUserData(OwnUserText, OwnFields);
            BeginBlocking(LoginOperation);
            if (CloudBackend.CurrentUser != null)
            {
                AfterLogin(state);
                return;
            }
            DateTime expiry = ProfileClock.Now.Date.AddDays(7);
            CloudBackend.LogInAsync(client.UserId, client.AccessToken, expiry).ContinueWith(task =>
            {
                if (state != m_State)
                    return;
                if (!task.IsFaulted && !task.IsCancelled)
                    AfterLogin(state);
                else
                {
                    Debug.LogError("The cloud backend refused the log-in: " + task.Failure);
                    // The chain stops here and never reaches OnLoginFinished: the operation ends
                    // with the failure.
                    m_LoginRunning = false;
                    EndBlocking(LoginOperation);
                }
            });
        }

        private void AfterLogin(int state)
        {
            loginFinished = false;
            Persistence profile = saveManager.profileStore;
            profile.cloudReadsEnabled = false;
            string socialId = SocialLogin.Client.UserId ?? "";
            new CloudQuery(profile.GetCloudClassName()).WhereEqualTo(ProfileBase.UserIdKey, socialId).FirstAsync().ContinueWith(task =>
            {
                if (state != m_State)
                    return;
                CloudTask<CloudObject> found = (CloudTask<CloudObject>)task;
                if (!found.IsFaulted && !found.IsCancelled && found.Result != null)
                {
                    profile.AttachCloudObject(found.Result);
                    profile.cloudReadsEnabled = true;
                }
                else
                    Debug.LogWarning("No cloud profile of " + socialId + (found.IsFaulted ? ": " + found.Failure : ""));
                loginFinished = true;
            });
        }

        private void OnLoginFinished()
        {
            EndBlocking(LoginOperation);
            m_LoginRunning = false;
            loginFinished = false;
            loggedIn = true;
            Debug.Log("Logged in to the cloud backend");
            saveManager.SaveProfile(true);
            GameUtils.BroadcastToChildren(BackendLoggedInMessage, null);
        }

        // Recorded difference: a load asked for while one has begun and its Update has not yet
        // run is refused with a line. The operation holds one entry under its name, so the first
        // load's end would release input while the second still ran, and the profile would be
        // loaded and told of twice. The one exception keeps the player's choice: a cloud load
        // asked for while a device load waits (every reset starts one) takes that load's place
        // under the same operation, since a refusal would give the player the device's data
        // after they chose the cloud copy.
        public void LoadFromCloud(bool useCloud)
        {
            bool fromCloud = useCloud && loggedIn;
            if (m_CloudLoadRunning)
            {
                if (!fromCloud || m_CloudLoadFromCloud)
                {
                    Debug.Log("A load of the profile is already running; another is not started");
                    return;
                }
                Debug.Log("Loading the profile from the cloud in place of the waiting load from the device");
            }
            else
            {
                m_CloudLoadRunning = true;
                Debug.Log("Loading the profile" + (useCloud ? " from the cloud" : ""));
                BeginBlocking(CloudLoadOperation);
            }
            m_CloudLoadFromCloud = fromCloud;
            cloudLoadFinished = false;
            if (!fromCloud)
            {
                cloudLoadFinished = true;
                return;
            }
            Persistence record = saveManager.recordStore, progress = saveManager.progressStore;
            Fetch(record, SaveManager.RecordObjectIdKey, true, r =>
                Fetch(progress, SaveManager.ProgressObjectIdKey, true, p => cloudLoadFinished = true));
        }

        // Fetches the cloud object whose id the profile keeps under idKey; attach puts it on the
        // store with cloud reads on. done gets the object or null.
        private void Fetch(Persistence store, string idKey, bool attach, Action<CloudObject> done)
        {
            if (attach)
                store.cloudReadsEnabled = false;
            int state = m_State;
            string id = saveManager.profileStore.Get(idKey, "");
            CloudTask<CloudObject> task;
            if (id.Length > 0)
                task = new CloudQuery(store.GetCloudClassName()).GetAsync(id);
            else
            {
                task = new CloudTask<CloudObject>();
                task.End();
            }
            task.ContinueWith(t =>
            {
                if (state != m_State)
                    return;
                CloudObject found = !t.IsFaulted && !t.IsCancelled ? task.Result : null;
                if (found != null && attach)
                {
                    store.AttachCloudObject(found);
                    store.cloudReadsEnabled = true;
                }
                else if (found == null)
                    Debug.LogWarning("No cloud copy of " + store.GetCloudClassName() + (t.IsFaulted ? ": " + t.Failure : ""));
                done(found);
            });
        }

        private void OnCloudLoadFinished()
        {
            cloudLoadFinished = false;
            m_CloudLoadRunning = false;
            m_CloudLoadFromCloud = false;
            saveManager.Load();
            saveManager.LoadPlayerData();
            saveManager.SaveProfile(true);
            saveManager.SavePlayerData();
            EndBlocking(CloudLoadOperation);
            GameUtils.BroadcastToChildren(ProfileLoadedMessage, saveManager);
        }

        public void FetchCloudSaveInfo(Action<CloudSaveInfo> callback)
        {
            cloudInfoReady = false;
            cloudInfoCallback = callback;
            cloudInfo = null;
            Fetch(saveManager.recordStore, SaveManager.RecordObjectIdKey, false, found =>
            {
                if (found != null)
                {
                    Persistence copy = new Persistence(found, null);
                    copy.cloudReadsEnabled = true;
                    StageRecord record = copy.Get<StageRecord>(ProfileBase.StageKey, null);
                    DateTime? savedAt = found.UpdatedAt ?? found.CreatedAt;
                    if (record != null && savedAt.HasValue)
                        cloudInfo = new CloudSaveInfo { stage = record.stage, savedAt = savedAt.Value };
                    else if (record != null)
                        Debug.LogError("The cloud copy has no save date");
                    else
                        Debug.LogError("The cloud copy has no stage record");
                }
                cloudInfoReady = true;
            });
        }

        public void SaveToCloud()
        {
            saveManager.SaveToCloud();
        }

        public void ResetAll()
        {
            saveManager.ResetAll();
        }

        public void OnSocialUserData(Dictionary<string, object> data)
        {
            if (!SocialLogin.IsOwnAnswer(data))
            {
                // A friend's answer counts for the friend its request asked for, whatever id it carries.
                string id = JsonReader.Member<string>(data, SocialLogin.RequestedUserEntry) ?? JsonReader.Member<string>(data, SocialLogin.IdEntry);
                ProfileBase friend = FindFriendProfile(id);
                if (friend != null)
                    friend.SetSocialData(data);
                return;
            }
            Debug.Log("The player's social data arrived");
            saveManager.SetSocialData(data);
            List<object> friends = JsonReader.Member<List<object>>(data, FriendsEntry) ?? new List<object>();
            QueryFriendProfiles(friends);
        }

        public void QueryFriendProfiles(List<object> friends)
        {
            Debug.Log("Friends: " + friends.Count);
            pendingFriendQueries = 0;
            int fetch = ++m_FriendFetch;
            List<List<CloudObject>> results = new List<List<CloudObject>>();
            pendingFriendResults = results;
            List<List<object>> batches = new List<List<object>>();
            long length = 0;
            foreach (object entry in friends)
            {
                string id = JsonReader.Member<string>(entry as Dictionary<string, object>, SocialLogin.IdEntry);
                if (id == null)
                    continue;
                if (batches.Count == 0 || length + id.Length > MaxBatchIdLength)
                {
                    batches.Add(new List<object>());
                    length = 0;
                    pendingFriendQueries++;
                }
                batches[batches.Count - 1].Add(id);
                length += id.Length;
            }
            Debug.Log("Friend batches: " + batches.Count);
            string className = saveManager.profileStore.GetCloudClassName();
            foreach (List<object> batch in batches)
            {
                new CloudQuery(className).WhereContainedIn(ProfileBase.UserIdKey, batch).FindAsync().ContinueWith(task =>
                {
                    if (fetch != m_FriendFetch)
                        return;
                    CloudTask<List<CloudObject>> found = (CloudTask<List<CloudObject>>)task;
                    if (!found.IsFaulted && !found.IsCancelled && found.Result != null)
                        results.Add(found.Result);
                    else
                        Debug.LogError("A batch of friends' profiles failed: " + found.Failure);
                    pendingFriendQueries--;
                });
            }
        }

        private void BuildFriendProfiles()
        {
            List<ProfileBase> built = new List<ProfileBase>();
            foreach (List<CloudObject> result in pendingFriendResults)
                foreach (CloudObject found in result)
                {
                    ProfileBase friend = new ProfileBase();
                    friend.profileStore.AttachCloudObject(found);
                    friend.profileStore.cloudReadsEnabled = true;
                    friend.Load();
                    foreach (ProfileBase other in built)
                        if (other.userId == friend.userId)
                        {
                            Debug.LogError("Two cloud profiles have the user id " + friend.userId);
                            break;
                        }
                    built.Add(friend);
                    if (SocialLogin.instance == null)
                        continue;
                    // The id comes from the cloud: one that names the player ("me") would make the
                    // player's own request, whose answer starts the friends fetch again, and one
                    // that is not a plain name would change the request's path.
                    if (string.Equals(friend.userId, OwnUserText, StringComparison.OrdinalIgnoreCase) || !ServiceRequest.IsPathName(friend.userId))
                        Debug.LogWarning("A friend's cloud profile has a user id that names no friend" +
                                         (ServiceRequest.IsPathName(friend.userId) ? " (\"" + friend.userId + "\")" : "") +
                                         ": its social data is not asked for");
                    else
                        SocialLogin.instance.RequestUserData(friend.userId, FriendFields);
                }
            pendingFriendQueries = 0;
            pendingFriendResults = null;
            friendProfiles = built.ToArray();
            Debug.Log("Friend profiles: " + friendProfiles.Length);
            GameUtils.BroadcastToChildren(FriendsLoadedMessage, friendProfiles);
        }

        public ProfileBase FindFriendProfile(string userId)
        {
            foreach (ProfileBase friend in friendProfiles)
                if (friend.userId == userId)
                    return friend;
            return null;
        }

        public void AddListener(GameObject listener)
        {
            if (listener != null && !listeners.Contains(listener))
                listeners.Add(listener);
        }

        public void RemoveListener(GameObject listener)
        {
            listeners.Remove(listener);
        }

        public void NotifyListeners(object changed)
        {
            foreach (GameObject listener in listeners.ToArray())
                if (listener != null)
                    listener.SendMessage(ProfileUpdatedMessage, changed, SendMessageOptions.DontRequireReceiver);
        }
    }
}
