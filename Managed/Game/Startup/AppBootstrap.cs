using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The player's capped balance as the reminders read it: seconds until it is full again. The
    // player profile fills it while it runs; without one the third reminder is not scheduled.
    public interface IBalanceTimer
    {
        float GetSecondsUntilFull();
    }

    // An item and the achievement unlocked when the player first gets it.
    [Serializable]
    public class ItemAchievement
    {
        public Object item;
        public string achievementId = "";
    }

    // The board's progress settings from the bootstrap, while no profile holds player data.
    public sealed class BootstrapProgress : IPlayerProgress
    {
        public bool HasPlayerData { get { return false; } }
        public bool EventsDisabled { get { return false; } }
        public int Stage { get { return 0; } }

        public int TierUnlockStage
        {
            get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.tierUnlockLevel : 0; }
        }

        public int LevelCount
        {
            get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.levelCount : 0; }
        }

        // No player data: no balance to add to.
        public bool CanAddToSecondBalance(int amount)
        {
            return false;
        }
    }

    // The game's first and longest-lived component: it applies the device settings, works out the
    // scale factors layout code reads, keeps the named blocking operations that lock input while
    // a slow call runs, signs in to the game centre in the background, schedules the reminders
    // whenever the player leaves, and holds the game-wide settings of the scene. Input is locked
    // from Awake until FinishStartup (reached by name once the first scene plays) ends the
    // start-up operation.
    public partial class AppBootstrap : MonoBehaviour
    {
        public const string StartupOperation = "Startup";
        public const string BeginPrefix = "Begin operation ";
        public const string EndPrefix = "End operation ";
        public const string ElapsedBefore = " after ";
        public const string ElapsedAfter = " s";
        public const string LevelLoadedPrefix = "Level loaded: ";
        public const string LevelLoadedSuffix = "";
        public const string SignInFailed = "Game centre sign-in failed";
        public const string RemindersScheduled = "Reminders scheduled: ";
        public const string NotifyActionKey = "notification.action";
        public const string NotifyDailyKey = "notification.daily";
        public const string NotifyWeeklyKey = "notification.weekly";
        public const string NotifyFullKey = "notification.full";

        public static AppBootstrap Instance;
        // Seconds until the capped balance is full; null while no profile is kept.
        public static IBalanceTimer BalanceTimer;

        public Object[] StartupPrefabs = new Object[0];
        public Dictionary<string, float> PendingOperations = new Dictionary<string, float>();
        public Vector2 ReferenceResolution = new Vector2(320f, 480f);
        public int ReferenceDpi = 163;
        public float FullTextureDpiScale = 1.0f;
        public int TargetFrameRate = 60;
        public float AccelerationKernelWidth = 1.0f;
        public float AccelerationSmoothing = 1.0f;
        public int AccelerationUpdateRate = 60;
        public bool authenticating;
        public Color WidgetColor = new Color(0f, 0f, 1f, 1f);

        // Settings the player data, the collection and the board read.
        public int rewardKindCount = 4;
        public Object firstStarterReward;
        public Object secondStarterReward;
        public string refillScene = "";
        public string currencyShopScene = "";
        public string missingItemsScene = "";
        // The gift reward popup's scene, opened on top.
        public string giftRewardScene = "";
        public ItemAchievement[] itemAchievements = new ItemAchievement[0];
        public int levelCount;
        public int abilityUnlockLevel;
        public int tierUnlockLevel;
        public int multiplierUnlockLevel;
        public string socialPermissions = "public_profile,user_friends";
        // The level flow's thresholds (level numbers counted from 1) and the scenes it goes on to.
        public int keysFromLevel;
        // The level number (from 1) from which the level display's details can be shown.
        public int detailsFromLevel;
        public int rewardsFromLevel;
        public int hintLevelA;
        public int hintLevelB;
        public int hintLevelC;
        public string gameSceneName = "";
        public string mapScene = "";
        public string levelCompleteScene = "";
        public string outOfMovesScene = "";
        public string levelFailedScene = "";
        public string restartScene = "";
        public string pauseScene = "";

        // The popups' scenes, loaded on top of the open ones.
        public string hintScene = "";
        public string messageScene = "";
        // Where a level's results lead instead of the map the first time a level from
        // specialSceneLevel on (counted from 1) is won.
        public string specialScene = "";
        public int specialSceneLevel;
        // The levels (counted from 1) from which the results show the objects of each feature.
        public int featureLevel1;
        public int featureLevel2;
        public int featureLevel3;
        public int featureLevel4;

        public float UiScale { get; set; }
        public float CappedAspectScale { get; set; }
        public float AspectScale { get; set; }
        public float DpiScale { get; set; }
        public Vector3 FilteredAcceleration { get; set; }

        private IPlayerProgress m_Progress;
        private IObjectPools m_Pools;

        private void Awake()
        {
            if (Instance != null)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            Instance = this;
            Object.DontDestroyOnLoad(gameObject);
            LogCallbackRegistry.AddListener(OnLogMessage);
            BeginBlockingOperation(StartupOperation);
            LanguagePopup.ChooseInitialLanguage();
            ClearDeliveredNotifications();
            Application.targetFrameRate = TargetFrameRate;
            ComputeScales(Screen.width, Screen.height, Screen.dpi);
            Debug.Log("Screen " + Screen.width + " x " + Screen.height + ", dpi " + Screen.dpi);
            Debug.Log("Aspect scale " + AspectScale + ", capped " + CappedAspectScale);
            Debug.Log("Interface scale " + UiScale);
            Debug.Log("Dpi scale " + DpiScale);
            int textureLimit = DpiScale >= FullTextureDpiScale ? 0 : 1;
            QualitySettings.masterTextureLimit = textureLimit;
            Debug.Log("Texture limit " + textureLimit);
            if (AccelerationUpdateRate > 0)
                MotionMath.Configure(AccelerationKernelWidth, AccelerationUpdateRate);
            Input.compensateSensors = true;
            Physics2D.velocityIterations = 1;
            Physics2D.positionIterations = 1;
            UpdateFilteredAcceleration();
            if (!AudioManager.Exists())
                AudioManager.CreateInstance();
            if (BoardServices.Progress == null)
                BoardServices.Progress = m_Progress = new BootstrapProgress();
            // The board takes its cell markers from the scene's keyed pools.
            if (BoardServices.Pools is NoObjectPools)
                BoardServices.Pools = m_Pools = new KeyedObjectPools();
            foreach (Object prefab in StartupPrefabs ?? new Object[0])
            {
                GameObject clone = (GameObject)Object.Instantiate(prefab);
                clone.transform.parent = transform;
            }
            StartCoroutine(SignInNextFrame());
            Debug.Log("Bootstrap awake");
        }

        private void OnDestroy()
        {
            if (m_Progress != null && BoardServices.Progress == m_Progress)
                BoardServices.Progress = null;
            if (m_Pools != null && BoardServices.Pools == m_Pools)
                BoardServices.Pools = new NoObjectPools();
        }

        // The scale factors of a screen of width x height pixels at the dpi. A zero or negative
        // size (authored or reported) or design dpi would make factors that layout code cannot
        // use: those are 1 (the dpi scale 0), with one warning.
        private void ComputeScales(int width, int height, float dpi)
        {
            float w = width, h = height, rw = ReferenceResolution.x, rh = ReferenceResolution.y;
            string unusable = null;
            if (w > 0f && h > 0f && rw > 0f && rh > 0f)
            {
                AspectScale = 1f / ((w / h) / (rw / rh));
                UiScale = Mathf.Min(w / rw, h / rh);
            }
            else
            {
                AspectScale = 1f;
                UiScale = 1f;
                unusable = "a screen of " + width + " x " + height + " for a design of " + rw + " x " + rh;
            }
            CappedAspectScale = Mathf.Min(AspectScale, 1f);
            if (ReferenceDpi <= 0)
            {
                DpiScale = 0f;
                unusable = (unusable != null ? unusable + " and " : "") + "a design dpi of " + ReferenceDpi;
            }
            else
                DpiScale = dpi > 0f && dpi < 5000f ? dpi / ReferenceDpi : 0f;
            if (unusable != null)
                Debug.LogWarning("The scale factors stay at 1 (dpi scale 0): " + unusable);
        }

        private void Update()
        {
            if (AccelerationUpdateRate > 0)
            {
                Vector3 a = MotionMath.LowPassAcceleration();
                if (a != Vector3.zero)
                    FilteredAcceleration = Vector3.Lerp(FilteredAcceleration, a, AccelerationSmoothing);
            }
            ClearDeliveredNotificationsIfAny();
        }

        public void OnLogMessage(string condition, string stackTrace, LogType type)
        {
            if (type == LogType.Error || type == LogType.Assert || type == LogType.Exception)
                LogCallbackRegistry.RemoveListener(OnLogMessage);
        }

        // Input stays locked behind the busy overlay while the operation runs.
        // Recorded difference: beginning a name that is already pending restarts its time and
        // takes no second lock. The map holds one entry per name, so a lock per begin would leave
        // one lock that no end releases: input locked for the rest of the run.
        public void BeginBlockingOperation(string name)
        {
            Breadcrumbs.Leave(BeginPrefix + name);
            bool pending = PendingOperations.ContainsKey(name);
            PendingOperations[name] = OperationClock();
            if (!pending)
                InputBlocker.Lock(true);
        }

        // Recorded difference: ending a name that is not pending warns and changes nothing, where
        // the lookup would fail with an exception. A name begun twice (a second tap on a cloud
        // save, a second log-in) holds one entry and one lock, so the second of its two ends finds
        // nothing pending. Thrown there, the failure would cut short the rest of that caller's
        // callback, and the work it still had to do would be lost, when no lock is left to
        // release anyway.
        public void EndBlockingOperation(string name)
        {
            float started;
            if (name == null || !PendingOperations.TryGetValue(name, out started))
            {
                Debug.LogWarning("No blocking operation " + name + " is pending");
                return;
            }
            float elapsed = OperationClock() - started;
            Breadcrumbs.Leave(EndPrefix + name + ElapsedBefore + elapsed + ElapsedAfter);
            PendingOperations.Remove(name);
            InputBlocker.Unlock(true);
        }

        // Seconds on the monotonic clock. The engine's real time starts again from 0 once the
        // first level has loaded, after this component's Awake began the start-up operation:
        // measured on it, that operation would end before it began.
        private static readonly System.Diagnostics.Stopwatch s_OperationClock = System.Diagnostics.Stopwatch.StartNew();

        private static float OperationClock()
        {
            return (float)s_OperationClock.Elapsed.TotalSeconds;
        }

        public bool HasBlockingOperations()
        {
            return PendingOperations.Count > 0;
        }

        public void UpdateFilteredAcceleration()
        {
            FilteredAcceleration = MotionMath.LowPassAcceleration();
        }

        public void UnlockAchievement(string id)
        {
            ReportAchievementProgress(id, 100.0);
        }

        public void ReportAchievementProgress(string id, double percent)
        {
            if (Social.localUser.authenticated)
            {
                Breadcrumbs.Leave("Achievement progress " + percent + " for " + id);
                Social.ReportProgress(id, percent, ok =>
                    Debug.Log((ok ? "Achievement reported: " : "Achievement not reported: ") + percent + " for " + id));
            }
            else
                Breadcrumbs.Leave("Achievement progress " + percent + " for " + id + " not reported: not signed in");
        }

        // Reached by name once the first scene plays: the start-up lock goes a frame later.
        public void FinishStartup()
        {
            StartCoroutine(EndStartupNextFrame());
        }

        private IEnumerator EndStartupNextFrame()
        {
            yield return null;
            EndBlockingOperation(StartupOperation);
        }

        public void StartAnalyticsCall()
        {
            StartCoroutine(AnalyticsCallAfterTwoFrames());
        }

        private IEnumerator AnalyticsCallAfterTwoFrames()
        {
            yield return null;
            yield return null;
            Debug.Log("Sending the analytics queue");
            float before = Time.realtimeSinceStartup;
            if (EventLog.Analytics != null)
                EventLog.Analytics.SendQueue();
            Debug.Log("The analytics send took " + (Time.realtimeSinceStartup - before) + " s");
        }

        // Signs in a frame after Awake, whether or not the game centre's address is set: an
        // unconfigured service answers the sign-in with a failure, which the callback logs.
        private IEnumerator SignInNextFrame()
        {
            yield return null;
            AuthenticateLocalUser();
        }

        // Recorded difference: the sign-in begins no blocking operation (and its callback ends
        // none), so it holds no input. It runs at every start, and the game plays without the game
        // centre. Under the lock, every start would ignore the player's taps for as long as a
        // service that takes the request and never answers needs to time out. A start that holds
        // input on a service it does not need is a hang for the player. The sign-in ends in the
        // background with the answer's one line.
        public void AuthenticateLocalUser()
        {
            Debug.Log("Signing in to the game centre");
            authenticating = true;
            Social.localUser.Authenticate(OnLocalUserAuthenticated);
        }

        public void OnLocalUserAuthenticated(bool success)
        {
            Debug.Log("Game centre sign-in answered");
            if (success)
                Debug.Log("Signed in to the game centre");
            else
            {
                Debug.LogWarning(SignInFailed);
                Breadcrumbs.Leave(SignInFailed);
            }
            if (authenticating)
                authenticating = false;
        }

        private void OnLevelWasLoaded(int level)
        {
            Breadcrumbs.Leave(LevelLoadedPrefix + Application.loadedLevelName + LevelLoadedSuffix);
        }

        private void OnApplicationPause(bool paused)
        {
            ScheduleNotifications();
        }

        private void OnApplicationQuit()
        {
            ScheduleNotifications();
        }

        public void ScheduleNotifications()
        {
            CancelAllNotifications();
            string action = Localization.Lookup(NotifyActionKey);
            DateTime now = ProfileClock.Now;
            Schedule(action, NotifyDailyKey, now.AddDays(1.0));
            Schedule(action, NotifyWeeklyKey, now.AddDays(7.0));
            int count = 2;
            IBalanceTimer timer = BalanceTimer;
            float seconds = timer != null ? timer.GetSecondsUntilFull() : 0f;
            // A time that is no number, or that falls past the calendar's end, has no date to
            // fire on: no reminder for it.
            if (float.IsNaN(seconds) || seconds >= (DateTime.MaxValue - now).TotalSeconds)
                Debug.LogWarning("The balance is full only in " + seconds + " s, past the calendar's end: no reminder for it");
            else if (seconds > 0f)
            {
                Schedule(action, NotifyFullKey, now.AddSeconds(seconds));
                count++;
            }
            Debug.Log(RemindersScheduled + count);
        }

        private static void Schedule(string action, string bodyKey, DateTime fireDate)
        {
            LocalNotification notification = new LocalNotification();
            notification.alertAction = action;
            notification.alertBody = Localization.Lookup(bodyKey);
            notification.fireDate = fireDate;
            NotificationServices.ScheduleLocalNotification(notification);
        }

        public void CancelAllNotifications()
        {
            NotificationServices.CancelAllLocalNotifications();
        }

        public void ClearDeliveredNotifications()
        {
            NotificationServices.ClearLocalNotifications();
        }

        public void ClearDeliveredNotificationsIfAny()
        {
            if (NotificationServices.localNotificationCount > 0)
                NotificationServices.ClearLocalNotifications();
        }
    }
}
