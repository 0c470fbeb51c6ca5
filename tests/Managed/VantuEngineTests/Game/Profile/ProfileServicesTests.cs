using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameServices;
using Object = VantuEngine.Object;

namespace VantuTests.GameProfile
{
    // Records the profile's and the gateway's broadcasts, in order.
    public class ProfileMessageRecorder : MonoBehaviour
    {
        public static readonly List<string> heard = new List<string>();

        void OnBackendLoggedIn() { heard.Add("backend"); }
        void OnProfileLoaded(SaveManager manager) { heard.Add("loaded"); }
        void OnFriendsLoaded(ProfileBase[] friends) { heard.Add("friends " + friends.Length); }
        void OnProfileUpdated(object changed) { heard.Add("updated " + changed); }
        void OnSocialInitialized(bool started) { heard.Add("initialized " + started); }
        void OnSocialLoggedIn(string userId) { heard.Add("logged in " + userId); }
        void OnSocialLoggedOut() { heard.Add("logged out"); }
        void OnSocialUserData(Dictionary<string, object> data) { heard.Add("data " + data["id"]); }
    }

    // A social network client the test answers by hand.
    public sealed class ScriptedSocial : ISocialLoginClient
    {
        public bool loggedIn;
        public string userId = "u1";
        public Action started;
        public Action<bool> hideGame;
        public Action<string> loginDone;
        public readonly List<Action<string, string>> graphDone = new List<Action<string, string>>();
        public readonly List<string> calls = new List<string>();

        public bool LoggedIn { get { return loggedIn; } }
        public string UserId { get { return loggedIn ? userId : ""; } }
        public string AccessToken { get { return "token"; } }
        public void Init(Action s, Action<bool> h) { calls.Add("init"); started = s; hideGame = h; }
        public void LogIn(string scope, Action<string> done) { calls.Add("login " + scope); loginDone = done; }
        public void LogOut() { calls.Add("logout"); loggedIn = false; }
        public void GraphRequest(string query, Action<string, string> done) { calls.Add("graph " + query); graphDone.Add(done); }
        public void DebugLog(string text) { calls.Add("debug"); }
    }

    public class ProfileServicesTests
    {
        private const float Wait = 10f;

        private static string Obj(string id, string values)
        {
            return "{\"objectId\":\"" + id + "\",\"createdAt\":\"2024-01-02T03:04:05Z\",\"updatedAt\":\"2024-01-03T03:04:05Z\",\"values\":{" + values + "}}";
        }

        private static string Int(string key, int value)
        {
            return "\"" + key + "\":{\"type\":\"int\",\"value\":" + value + "}";
        }

        private static string Str(string key, string value)
        {
            return "\"" + key + "\":{\"type\":\"string\",\"value\":\"" + value + "\"}";
        }

        private static void Online(string[] replies, Action<LoopbackService> body)
        {
            using (LoopbackService service = new LoopbackService(replies))
            using (new ServiceSetting(ServiceSettings.CloudBackendUrl, service.Url))
            {
                float timeout = ServiceRequest.TimeoutSeconds;
                ServiceRequest.TimeoutSeconds = 1f;
                CloudBackend.Initialize("app", "key");
                try
                {
                    body(service);
                }
                finally
                {
                    ServiceRequest.TimeoutSeconds = timeout;
                    CloudBackend.ResetForTests();
                }
            }
        }

        private static string Paths(LoopbackService service)
        {
            List<string> paths = new List<string>();
            foreach (LoopbackService.Request r in service.Requests)
                paths.Add(r.method + " " + r.path);
            return string.Join(";", paths.ToArray());
        }

        [Test]
        public void RewardsGrantOnTheProfileAndReportOnce()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ElementType fire = f.Asset<ElementType>("Fire");
                ItemReward item = f.Item("A", fire);
                CountedCoinReward coins = f.Asset<CountedCoinReward>("Coins");
                coins.counted = true;
                List<string> lines = ProfileFixture.Logged(() => coins.Grant(50));
                Assert.IsTrue(lines.Count == 0 && f.analytics.sent.Count == 0, "a counted grant before the profile exists does nothing, not even a log line");
                lines = ProfileFixture.Logged(() => f.Asset<CoinReward>("Plain").Grant(5));
                Assert.IsTrue(ProfileFixture.Count(lines, "Granting Plain") == 1 && f.analytics.sent.Count == 0, "a grant without the profile only logs");

                Persons persons = f.Profile(ProfileFixture.Catalogue(item));
                PlayerData data = persons.saveManager.playerData;
                lines = ProfileFixture.Logged(() => coins.Grant(50));
                Assert.IsTrue(data.coins == 100 && data.coinGrantCount == 1 && data.coinsInWindow == 0, "counted coins: the coins and the count, not the window");
                Assert.IsTrue(ProfileFixture.Count(lines, "Granting Coins") == 1 && f.analytics.Count("Reward:Coins") == 1, "one log line, one event naming the kind");
                coins.counted = false;
                coins.Grant(1);
                Assert.AreEqual(1, data.coinGrantCount, "not counted");
                item.Grant(3);
                Assert.IsTrue(data.ownedRecords.Count == 1 && data.ownedRecords[0].level == 3 && data.ContainsEntry(data.ownedRecords[0]), "an item at the amount's level, in the lineup");
                Assert.IsTrue(f.analytics.Count("Reward:Item") > 0, "the item's event");
                f.Asset<CappedBalanceReward>("Balance").Grant(-4);
                Assert.IsTrue(data.cappedBalance == 16 && f.analytics.Count("Reward:Balance") > 0, "the capped balance");
                CappedMaximumReward raise = f.Asset<CappedMaximumReward>("Raise");
                raise.counted = true;
                raise.Grant(5);
                Assert.IsTrue(data.cappedMaximum == 25 && data.maximumRaiseCount == 1 && f.analytics.Count("Reward:Maximum") > 0, "the maximum, counted");
                CountedResourceReward resource = f.Asset<CountedResourceReward>("Gems");
                resource.resourceIndex = 2;
                resource.counted = true;
                resource.Grant(7);
                Assert.IsTrue(data.resourceCounts[2] == 7 && data.resourceTallies[2] == 1 && f.analytics.Count("Reward:Resource2") > 0, "a counted resource");
                int before = f.analytics.sent.Count;
                f.Asset<LogOnlyReward>("Log").Grant(1);
                f.Asset<ObjectReward>("Thing").Grant(1);
                Assert.AreEqual(before, f.analytics.sent.Count, "the log-only and object kinds send nothing");
                f.Asset<EventOnlyReward>("Event").Grant(1);
                Assert.IsTrue(f.analytics.Count("Reward:Event") > 0, "the event-only kind");
                PlayerData stored = new PlayerData();
                stored.Load(new Persistence("P", ProfileFixture.Catalogue(item)), new Persistence("W"));
                Assert.IsTrue(stored.coins == 101 && stored.cappedMaximum == 25 && stored.resourceCounts[2] == 7 && stored.ownedRecords.Count == 1, "every grant is saved");
                foreach (int below in new[] { 0, -2 })
                {
                    lines = ProfileFixture.Logged(() => item.Grant(below));
                    ItemRecord last = data.ownedRecords[data.ownedRecords.Count - 1];
                    Assert.IsTrue(last.level == 1 && ProfileFixture.Count(lines, "Warning: The item reward A grants level " + below) == 1, "a grant below the first level gives level 1, with a warning");
                }
            }
        }

        [Test]
        public void TheSaveManagerKeepsStagesAndProfiles()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persons persons = f.Profile(null);
                SaveManager manager = persons.saveManager;
                Assert.IsTrue(manager.playerData.cappedBalance == 20 && manager.GetOwnStage() == 0 && manager.displayName == ProfileBase.DefaultDisplayName, "a fresh set-up, loaded");
                manager.SetStage(3);
                Assert.IsTrue(f.analytics.Count("Progress") > 0, "a changed stage is reported");
                int sent = f.analytics.sent.Count;
                manager.SetStage(3);
                Assert.AreEqual(sent, f.analytics.sent.Count, "an unchanged stage is not");
                manager.SaveProfile(true);
                Assert.IsTrue(PlayerPrefs.GetInt(Persistence.FieldKey(ProfileBase.StageKey, "stage"), -1) == 3, "the stage record on the device");
                Assert.IsTrue(manager.profileStore.cloudObject.ACL == null, "not logged in: nothing goes to the cloud");

                manager.ApplyAndSaveDefault("tip1");
                manager.AddUnlockedId("tip2");
                Assert.IsTrue(manager.HasPlayerEntry("tip1") && TipServices.Profile.HasEntry("tip2"), "entries, through the tips' seam too");
                List<string> stored = new Persistence("P").Get<List<string>>("UnlockedIds");
                Assert.IsTrue(stored.Contains("id:tip1") && !stored.Contains("id:tip2"), "only the applied entry is saved");
                manager.playerData.AddCoins(10, true);
                manager.SavePlayerData();
                DateTime window = manager.playerData.coinWindowStart;

                SaveManager second = new SaveManager();
                second.Load();
                second.LoadPlayerData();
                Assert.IsTrue(second.GetOwnStage() == 3 && second.playerData.coins == 60 && second.HasPlayerEntry("tip1"), "a new manager loads the record, progress and wallet stores");

                persons.ResetAll();
                Assert.IsTrue(manager.GetOwnStage() == 0 && manager.playerData.coins == 50, "the reset: the stage first, then the player data");
                Assert.IsTrue(manager.playerData.coinWindowStart == window && PlayerPrefs.GetInt(Persistence.FieldKey(ProfileBase.StageKey, "stage"), -1) == 0, "the window's start kept, the zero stage saved");
                Assert.IsTrue(BoardServices.Progress.HasPlayerData && GameConfig.Tallies.CoinGrantCount == 0, "the board and the config read the profile");
            }
        }

        // A stored stage outside 0..the released levels is held into them with a warning naming
        // the key: below 0 every level was locked, far above every one was passed.
        [Test]
        public void TheStoredStageIsHeldIntoTheReleasedLevels()
        {
            using (GameStartup.BootstrapFixture b = new GameStartup.BootstrapFixture())
            using (ProfileFixture f = new ProfileFixture())
            {
                b.Bootstrap(s => s.releasedLevelCount = 4);
                string key = Persistence.FieldKey(ProfileBase.StageKey, SaveManager.StageField);
                int[][] cases = { new[] { -3, 0 }, new[] { int.MaxValue, 4 }, new[] { 4, 4 }, new[] { 0, 0 }, new[] { 2, 2 } };
                foreach (int[] row in cases)
                {
                    Persistence store = new Persistence(SaveManager.RecordClassName);
                    store.Set(ProfileBase.StageKey, new StageRecord { stage = row[0] });
                    store.Save();
                    SaveManager manager = new SaveManager();
                    List<string> lines = ProfileFixture.Logged(() => manager.Load());
                    Assert.AreEqual(row[1], manager.GetOwnStage(), "stage " + row[0]);
                    Assert.AreEqual(row[0] == row[1] ? 0 : 1, ProfileFixture.Count(lines, "of \"" + key + "\" is outside 0..4"), "stage " + row[0] + " told");
                }
            }
        }

        [Test]
        public void TheCloudSaveChainCreatesThenUpdates()
        {
            string[] replies = {
                LoopbackService.Json("{\"objectId\":\"p1\",\"createdAt\":\"2024-01-02T03:04:05Z\"}"),
                LoopbackService.Json("{\"objectId\":\"r1\",\"createdAt\":\"2024-01-02T03:04:05Z\"}"),
                LoopbackService.Json("{\"objectId\":\"f1\",\"createdAt\":\"2024-01-02T03:04:05Z\"}"),
                LoopbackService.Json("{\"objectId\":\"p1\",\"updatedAt\":\"2024-01-03T03:04:05Z\"}"),
                LoopbackService.Status(500, "Internal Server Error", "down"),
                LoopbackService.Json("{\"objectId\":\"f1\",\"updatedAt\":\"2024-01-03T03:04:05Z\"}"),
            };
            using (ProfileFixture f = new ProfileFixture())
                Online(replies, service =>
                {
                    Persons persons = f.Profile(null);
                    SaveManager manager = persons.saveManager;
                    manager.SetStage(2);
                    persons.SaveToCloud();
                    Assert.IsTrue(PlayerPrefs.GetString(SaveManager.RecordObjectIdKey, "") == "", "no id is written before the saves end");
                    Assert.IsTrue(LoopbackService.WaitFor(() => PlayerPrefs.GetString(SaveManager.RecordObjectIdKey, "") != "", Wait), "the chain ends");
                    Assert.IsTrue(PlayerPrefs.GetString(SaveManager.ProgressObjectIdKey, "") == "p1" && PlayerPrefs.GetString(SaveManager.RecordObjectIdKey, "") == "r1", "the two object ids, stored in the next update");
                    Assert.IsTrue(!persons.cloudSaveFinished && manager.profileStore.cloudReadsEnabled, "the flag consumed, the profile reads its cloud copy");
                    Assert.IsTrue(manager.cloudSaveSucceeded, "every save succeeded");
                    Assert.AreEqual("POST /classes/Progress;POST /classes/StageRecord;POST /classes/Profile", Paths(service), "the first save creates the objects in order");
                    List<LoopbackService.Request> requests = service.Requests;
                    Assert.IsTrue(requests[2].body.Contains("\"RecordObjectId\":{\"type\":\"string\",\"value\":\"r1\"}") && requests[0].body.Contains("\"publicWrite\":false"), "the profile carries the ids: " + requests[2].body);

                    List<string> lines = ProfileFixture.Logged(() =>
                    {
                        persons.SaveToCloud();
                        Assert.IsTrue(LoopbackService.WaitFor(() => manager.profileStore.cloudObject.UpdatedAt.HasValue && !persons.cloudSaveFinished, Wait), "a chain with a failing step still ends");
                    });
                    Assert.IsTrue(!manager.cloudSaveSucceeded && ProfileFixture.Count(lines, "Warning: The cloud save did not fully succeed") == 1, "and says it did not succeed");
                    ProfileFixture.Step(2);
                    Assert.AreEqual("POST /classes/Progress/p1;POST /classes/StageRecord/r1;POST /classes/Profile/f1", Paths(service).Substring(Paths(service).IndexOf(";POST /classes/Progress/", StringComparison.Ordinal) + 1), "the second save updates by id");
                    Assert.AreEqual("r1", PlayerPrefs.GetString(SaveManager.RecordObjectIdKey, ""), "the failed record save keeps its id");
                });
        }

        [Test]
        public void TheProfileSingletonLogsInLoadsAndFetches()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persons persons = f.Profile(null);
                GameObject second = f.Object("Second");
                second.AddComponent<Persons>();
                Assert.IsTrue(second == null && Persons.Instance == persons, "a second singleton destroys its own object");

                ScriptedSocial social = new ScriptedSocial { loggedIn = true };
                SocialLogin.Client = social;
                string profile = Obj("f1", Str(ProfileBase.UserIdKey, "u1") + "," + Str(SaveManager.RecordObjectIdKey, "r1") + "," +
                                            Str(SaveManager.ProgressObjectIdKey, "p1"));
                string[] replies = {
                    LoopbackService.Json("{\"error\":\"refused\"}"),
                    LoopbackService.Json(Obj("cu1", "")),
                    LoopbackService.Json("{\"results\":[" + profile + "]}"),
                    LoopbackService.Json("{\"objectId\":\"f1\"}"),
                    LoopbackService.Json(Obj("r1", "\"~Stage\":{\"type\":\"bool\",\"value\":true}," + Int("~Stage.stage", 7))),
                    LoopbackService.Json(Obj("p1", Int(PlayerData.CoinsKey, 77) + "," + Int(PlayerData.CappedBalanceKey, 1))),
                    LoopbackService.Json("{\"objectId\":\"f1\"}"),
                    LoopbackService.Json(Obj("r1", "\"~Stage\":{\"type\":\"bool\",\"value\":true}," + Int("~Stage.stage", 7))),
                    LoopbackService.Json(Obj("r1", Int("other", 1))),
                    LoopbackService.Json("{\"objectId\":\"r1\",\"values\":{\"~Stage\":{\"type\":\"bool\",\"value\":true}}}"),
                    LoopbackService.Json("{\"results\":[]}"),
                    LoopbackService.Json("{\"objectId\":\"f2\"}"),
                };
                Online(replies, service =>
                {
                    List<string> lines = ProfileFixture.Logged(() =>
                    {
                        persons.Login("u1");
                        Assert.IsTrue(LoopbackService.WaitFor(() => service.Requests.Count == 1, Wait) && !LoopbackService.WaitFor(() => persons.loggedIn, 0.3f), "a refused backend log-in");
                    });
                    Assert.IsTrue(ProfileFixture.Count(lines, "refused the log-in") == 1, "is an error");

                    persons.saveManager.playerData.cappedBalance = 5;
                    PlayerPrefs.SetInt(PlayerData.SecondMaximumKey, 9);
                    persons.saveManager.SavePlayerData();
                    PlayerPrefs.SetInt(PlayerData.SecondMaximumKey, 9);
                    persons.Login("u1");
                    Assert.IsTrue(LoopbackService.WaitFor(() => persons.loggedIn, Wait), "logged in");
                    Assert.IsTrue(persons.saveManager.profileStore.cloudReadsEnabled && persons.saveManager.userId == "u1", "the found profile is attached");
                    Assert.IsTrue(LoopbackService.WaitFor(() => service.Requests.Count == 4, Wait), "the profile is saved once logged in");

                    persons.LoadFromCloud(true);
                    Assert.IsTrue(LoopbackService.WaitFor(() => service.Requests.Count == 7 && !persons.cloudLoadFinished, Wait), "the cloud copy is fetched and loaded");
                    ProfileFixture.Step(1);
                    PlayerData data = persons.saveManager.playerData;
                    Assert.IsTrue(persons.saveManager.GetOwnStage() == 7 && data.coins == 77, "the cloud's stage and coins");
                    Assert.IsTrue(data.secondMaximum == 6 && data.cappedBalance == 5, "a key missing from the cloud reads the default; the wallet stays the device's");

                    Persons.CloudSaveInfo info = null;
                    bool answered = false;
                    persons.FetchCloudSaveInfo(i => { info = i; answered = true; });
                    Assert.IsTrue(LoopbackService.WaitFor(() => answered, Wait) && info != null && info.stage == 7 && info.savedAt == new DateTime(2024, 1, 3, 3, 4, 5), "the cloud copy's stage and date");
                    answered = false;
                    lines = ProfileFixture.Logged(() =>
                    {
                        persons.FetchCloudSaveInfo(i => { info = i; answered = true; });
                        Assert.IsTrue(LoopbackService.WaitFor(() => answered, Wait) && info == null, "a copy without a stage record gives none");
                    });
                    Assert.IsTrue(ProfileFixture.Count(lines, "no stage record") == 1, "with an error");
                    answered = false;
                    lines = ProfileFixture.Logged(() =>
                    {
                        persons.FetchCloudSaveInfo(i => { info = i; answered = true; });
                        Assert.IsTrue(LoopbackService.WaitFor(() => answered, Wait) && info == null, "a copy without dates gives none");
                    });
                    Assert.IsTrue(ProfileFixture.Count(lines, "no save date") == 1, "with an error");

                    persons.Login("u1");
                    Assert.IsTrue(LoopbackService.WaitFor(() => service.Requests.Count == 12, Wait), "a current backend user: straight to the profile query");
                    Assert.IsTrue(Paths(service).EndsWith("GET /classes/StageRecord/r1;POST /classes/Profile/query;POST /classes/Profile/f1", StringComparison.Ordinal), "no log-in request; no profile found keeps the store's object: " + Paths(service));

                    persons.ResetLoginState();
                    ProfileFixture.Step(1);
                    Assert.IsTrue(!persons.loggedIn && CloudBackend.CurrentUser == null && persons.saveManager.GetOwnStage() == 7, "the reset logs out and reloads from the device");
                    persons.LoadFromCloud(true);
                    ProfileFixture.Step(1);
                    Assert.AreEqual(12, service.Requests.Count, "logged out: the cloud load reads the device only");

                    answered = false;
                    info = new Persons.CloudSaveInfo();
                    persons.FetchCloudSaveInfo(i => { info = i; answered = true; });
                    persons.ResetState();
                    Assert.IsTrue(LoopbackService.WaitFor(() => answered, Wait) && info == null, "a question whose answer the reset drops is answered with none");
                });
            }
        }

        // The log-in holds input from its start until its chain ends: logged in, refused (here at
        // the request's time-out) or dropped by a reset.
        [Test]
        public void ACloudLogInHoldsInputUntilItEnds()
        {
            using (GameStartup.BootstrapFixture b = new GameStartup.BootstrapFixture())
            using (ProfileFixture f = new ProfileFixture())
            {
                AppBootstrap boot = b.Bootstrap(null);
                Persons persons = f.Profile(null);
                SocialLogin.Client = new ScriptedSocial { loggedIn = true };
                string[] replies = {
                    null,
                    LoopbackService.Json(Obj("cu1", "")),
                    LoopbackService.Json("{\"results\":[]}"),
                    LoopbackService.Json("{\"objectId\":\"f1\"}"),
                    null,
                };
                Online(replies, service =>
                {
                    Func<bool> held = () => boot.PendingOperations.ContainsKey(Persons.LoginOperation);
                    List<string> lines = ProfileFixture.Logged(() =>
                    {
                        persons.Login("u1");
                        Assert.IsTrue(held(), "the log-in begins its operation");
                        Assert.IsTrue(LoopbackService.WaitFor(() => !held(), Wait), "a refused log-in ends it");
                    });
                    Assert.IsTrue(!persons.loggedIn && service.Requests.Count == 1 && ProfileFixture.Count(lines, "refused the log-in: " + ServiceRequest.TimedOutText) == 1, "told in one line");

                    persons.Login("u1");
                    Assert.IsTrue(held(), "held again");
                    Assert.IsTrue(LoopbackService.WaitFor(() => persons.loginFinished, Wait) && held(), "held until the next frame's end of the log-in");
                    ProfileFixture.Step(1);
                    Assert.IsTrue(persons.loggedIn && !held(), "ended once logged in");
                    Assert.IsTrue(LoopbackService.WaitFor(() => service.Requests.Count == 4, Wait), "the profile is saved");

                    persons.ResetLoginState();
                    persons.Login("u1");
                    Assert.IsTrue(LoopbackService.WaitFor(() => service.Requests.Count == 5, Wait) && held(), "a log-in waiting on the backend");
                    persons.ResetLoginState();
                    Assert.IsTrue(!held(), "a reset ends it");
                });
            }
        }

        [Test]
        public void OperationsStartedTwiceRunOnce()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persons persons = f.Profile(null);
                ProfileFixture.Step(1);
                List<string> lines = ProfileFixture.Logged(() =>
                {
                    persons.LoadFromCloud(false);
                    persons.LoadFromCloud(false);
                    persons.SaveToCloud();
                    persons.SaveToCloud();
                });
                Assert.AreEqual(1, ProfileFixture.Count(lines, "Loading the profile"), "one load runs");
                Assert.AreEqual(1, ProfileFixture.Count(lines, "A load of the profile is already running"), "the second load is refused with a line");
                Assert.AreEqual(1, ProfileFixture.Count(lines, "A cloud save is already running"), "the second save is refused with a line");
                Assert.IsTrue(LoopbackService.WaitFor(() => PlayerPrefs.HasKey(SaveManager.RecordObjectIdKey), Wait), "the save ends");
                lines = ProfileFixture.Logged(() =>
                {
                    persons.LoadFromCloud(false);
                    persons.SaveToCloud();
                });
                Assert.IsTrue(ProfileFixture.Count(lines, "Loading the profile") == 1 && ProfileFixture.Count(lines, "already running") == 0, "once ended, each starts again: " + string.Join(" | ", lines.ToArray()).Replace("\n", " "));
                ProfileFixture.Step(2);

                List<object> friends = new List<object> { new Dictionary<string, object> { { "id", "x1" } } };
                persons.QueryFriendProfiles(friends);
                persons.QueryFriendProfiles(friends);
                Assert.IsTrue(LoopbackService.WaitFor(() => persons.pendingFriendResults == null, Wait) && persons.pendingFriendQueries == 0,
                              "a second friends fetch: the first one's answers are ignored and the friends are built");

                PlayerPrefs.DeleteKey(SaveManager.RecordObjectIdKey);
                persons.SaveToCloud();
                persons.ResetLoginState();
                Assert.IsTrue(!LoopbackService.WaitFor(() => PlayerPrefs.HasKey(SaveManager.RecordObjectIdKey), 0.5f) && !persons.cloudSaveFinished,
                              "a save abandoned by a reset ends nothing of the new state");
                lines = ProfileFixture.Logged(() => persons.SaveToCloud());
                Assert.AreEqual(0, ProfileFixture.Count(lines, "already running"), "the reset ended the abandoned save");
                Assert.IsTrue(LoopbackService.WaitFor(() => PlayerPrefs.HasKey(SaveManager.RecordObjectIdKey), Wait), "a save after the reset ends");

                ScriptedSocial social = new ScriptedSocial();
                SocialLogin.Client = social;
                GameObject go = f.Object("Social");
                SocialLogin gateway = go.AddComponent<SocialLogin>();
                gateway.initTimeout = 0.1f;
                ProfileFixture.Step(2);
                lines = ProfileFixture.Logged(() => gateway.Init());
                Assert.IsTrue(social.calls.FindAll(c => c == "init").Count == 1 && ProfileFixture.Count(lines, "already started") == 1, "the gateway starts its client once: " + string.Join(",", social.calls.ToArray()));
                ProfileFixture.Step(10);
            }
        }

        // The player's choice of the cloud copy is not lost to the device load a reset leaves
        // waiting: the cloud load takes its place under the one operation.
        [Test]
        public void ACloudLoadAskedForWhileADeviceLoadWaitsReadsTheCloud()
        {
            using (GameStartup.BootstrapFixture b = new GameStartup.BootstrapFixture())
            using (ProfileFixture f = new ProfileFixture())
            {
                AppBootstrap boot = b.Bootstrap(null);
                Persons persons = f.Profile(null);
                ProfileFixture.Step(1);
                string[] replies = {
                    LoopbackService.Json(Obj("r1", "\"~Stage\":{\"type\":\"bool\",\"value\":true}," + Int("~Stage.stage", 7))),
                    LoopbackService.Json(Obj("p1", Int(PlayerData.CoinsKey, 77))),
                    LoopbackService.Json("{\"objectId\":\"f1\"}"),
                };
                Online(replies, service =>
                {
                    Func<bool> held = () => boot.PendingOperations.ContainsKey(Persons.CloudLoadOperation);
                    persons.loggedIn = true;
                    persons.saveManager.profileStore.Set(SaveManager.RecordObjectIdKey, "r1");
                    persons.saveManager.profileStore.Set(SaveManager.ProgressObjectIdKey, "p1");
                    List<string> lines = ProfileFixture.Logged(() =>
                    {
                        persons.LoadFromCloud(false);
                        persons.LoadFromCloud(true);
                        persons.LoadFromCloud(true);
                        persons.LoadFromCloud(false);
                    });
                    Assert.IsTrue(ProfileFixture.Count(lines, "in place of the waiting load") == 1 && ProfileFixture.Count(lines, "already running") == 2,
                                  "the cloud load replaces the waiting device load; later ones are refused: " + string.Join(" | ", lines.ToArray()));
                    Assert.IsTrue(!persons.cloudLoadFinished && held(), "the device load's flag is withdrawn; input stays held");
                    Assert.IsTrue(LoopbackService.WaitFor(() => !held(), Wait) && Paths(service).StartsWith("GET /classes/StageRecord/r1;GET /classes/Progress/p1", StringComparison.Ordinal),
                                  "both cloud objects are fetched, then the one operation ends: " + Paths(service));
                    Assert.IsTrue(persons.saveManager.GetOwnStage() == 7 && persons.saveManager.playerData.coins == 77, "the cloud copy is loaded");
                    persons.loggedIn = false;
                });
            }
        }

        [Test]
        public void MistypedSocialAnswersAreSkipped()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persons persons = f.Profile(null);
                ScriptedSocial social = new ScriptedSocial { loggedIn = true };
                SocialLogin.Client = social;
                SocialLogin gateway = f.Object("Social").AddComponent<SocialLogin>();
                gateway.initTimeout = 0.1f;
                ProfileFixture.Step(1);
                string name = persons.saveManager.displayName;
                Dictionary<string, object>[] answers = {
                    new Dictionary<string, object>(),
                    new Dictionary<string, object> { { "id", 5L }, { "name", "Someone" } },
                    new Dictionary<string, object> { { "id", "u1" }, { "name", 3L }, { "friends", "none" } },
                    new Dictionary<string, object> { { "id", "u1" }, { "picture", new List<object>() },
                        { "friends", new List<object> { 1L, "x", new Dictionary<string, object>(), new Dictionary<string, object> { { "id", 2L } } } } },
                    new Dictionary<string, object> { { "id", "u1" }, { "picture", new Dictionary<string, object> { { "data", "x" } } } },
                };
                foreach (Dictionary<string, object> answer in answers)
                {
                    if (answer.ContainsKey("id") && answer["id"] as string == "u1")
                        answer[SocialLogin.RequestedUserEntry] = Persons.OwnUserText;
                    persons.OnSocialUserData(answer);
                }
                Assert.IsTrue(persons.saveManager.displayName == name && persons.pendingFriendQueries == 0, "the default name stays and no friend without an id is asked for");
                gateway.RequestUserData("me", "id");
                foreach (string text in new[] { "{\"id\":5,\"picture\":[1]}", "{\"picture\":{\"data\":[2]},\"photo\":{\"data\":{\"url\":7}}}", "[1]" })
                    social.graphDone[social.graphDone.Count - 1](text, null);
                ProfileFixture.Step(12);
                Assert.AreEqual(name, persons.saveManager.displayName, "the gateway skips what it cannot read");
            }
        }

        [Test]
        public void FriendsArriveInBatchesAndListenersHear()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persons persons = f.Profile(null);
                ScriptedSocial social = new ScriptedSocial { loggedIn = true };
                SocialLogin.Client = social;
                f.Object("Recorder").AddComponent<ProfileMessageRecorder>();
                ProfileMessageRecorder.heard.Clear();
                object[][] cases = {
                    new object[] { new[] { 2000, 1500 }, 2 },
                    new object[] { new[] { 1000, 2072 }, 1 },
                    new object[] { new[] { 1000, 2073 }, 2 },
                    new object[] { new[] { 4000, 1, 3071, 1 }, 3 },
                    new object[] { new int[0], 0 },
                };
                foreach (object[] row in cases)
                {
                    List<object> friends = new List<object>();
                    char c = 'a';
                    foreach (int length in (int[])row[0])
                        friends.Add(new Dictionary<string, object> { { "id", new string(c++, length) } });
                    List<string> lines = ProfileFixture.Logged(() => persons.QueryFriendProfiles(friends));
                    Assert.IsTrue(ProfileFixture.Count(lines, "Friend batches: " + row[1]) == 1, "batches of " + string.Join("+", Array.ConvertAll((int[])row[0], n => n.ToString())));
                    Assert.IsTrue(LoopbackService.WaitFor(() => persons.pendingFriendResults == null, Wait), "the failed batches end the fetch");
                }
                Assert.IsTrue(ProfileMessageRecorder.heard.Contains("friends 0"), "the friends-loaded message");

                string friend = Obj("x1", Str(ProfileBase.UserIdKey, "u2") + "," + "\"~Stage\":{\"type\":\"bool\",\"value\":true}," + Int("~Stage.stage", 4));
                string twin = Obj("x2", Str(ProfileBase.UserIdKey, "u2"));
                string[] replies = { LoopbackService.Json("{\"results\":[" + friend + "," + twin + "]}"), null };
                Online(replies, service =>
                {
                    List<object> friends = new List<object> {
                        new Dictionary<string, object> { { "id", "u2" } }, new Dictionary<string, object> { { "id", new string('z', 3072) } } };
                    List<string> lines = ProfileFixture.Logged(() =>
                    {
                        persons.OnSocialUserData(new Dictionary<string, object> { { "id", "u1" }, { "name", "Me" }, { "friends", friends }, { SocialLogin.RequestedUserEntry, Persons.OwnUserText } });
                        Assert.IsTrue(LoopbackService.WaitFor(() => persons.pendingFriendQueries == 1, Wait), "one batch answered");
                        ProfileFixture.Step(2);
                        Assert.IsTrue(persons.friendProfiles.Length == 0 && persons.pendingFriendResults != null, "no friends are built before the last batch");
                        Assert.IsTrue(LoopbackService.WaitFor(() => persons.pendingFriendResults == null, Wait), "the held batch fails and the fetch ends");
                    });
                    Assert.IsTrue(persons.saveManager.displayName == "Me" && persons.friendProfiles.Length == 2, "the player's name; two profiles of one user id");
                    Assert.IsTrue(ProfileFixture.Count(lines, "Two cloud profiles have the user id u2") == 1 && ProfileFixture.Count(lines, "A batch of friends") == 1, "the twin and the failed batch are errors");
                    ProfileBase found = persons.FindFriendProfile("u2");
                    Assert.IsTrue(found == persons.friendProfiles[0] && found.GetStage() == 4 && persons.FindFriendProfile("nobody") == null, "a friend's profile from the cloud");
                    persons.OnSocialUserData(new Dictionary<string, object> { { "id", "u2" }, { "name", "Two" } });
                    Assert.AreEqual("Two", found.displayName, "a friend's social data");
                });

                GameObject listener = f.Object("Listener");
                listener.AddComponent<ProfileMessageRecorder>();
                ProfileMessageRecorder.heard.Clear();
                persons.AddListener(listener);
                persons.NotifyListeners("x");
                persons.RemoveListener(listener);
                persons.NotifyListeners("y");
                Assert.AreEqual("updated x", string.Join(";", ProfileMessageRecorder.heard.ToArray()), "listeners hear until removed");
            }
        }

        // A friend's cloud profile whose user id names the player ("me") or is no plain name gets
        // no social request: the player's own answer would start the friends fetch again.
        [Test]
        public void FriendsWhoseUserIdNamesNoFriendAreNotAskedFor()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persons persons = f.Profile(null);
                ScriptedSocial social = new ScriptedSocial { loggedIn = true };
                SocialLogin.Client = social;
                SocialLogin gateway = f.Object("Social").AddComponent<SocialLogin>();
                gateway.initTimeout = 0.1f;
                ProfileFixture.Step(1);
                string found = string.Join(",", new[] { Obj("x1", Str(ProfileBase.UserIdKey, Persons.OwnUserText)), Obj("x2", Str(ProfileBase.UserIdKey, "ME")),
                                                        Obj("x3", Str(ProfileBase.UserIdKey, "a/b")), Obj("x4", Str(ProfileBase.UserIdKey, "u2")) });
                Online(new[] { LoopbackService.Json("{\"results\":[" + found + "]}") }, service =>
                {
                    social.calls.Clear();
                    List<object> friends = new List<object> { new Dictionary<string, object> { { "id", "u2" } } };
                    List<string> lines = ProfileFixture.Logged(() =>
                    {
                        persons.QueryFriendProfiles(friends);
                        Assert.IsTrue(LoopbackService.WaitFor(() => persons.pendingFriendResults == null, Wait), "the friends are built");
                    });
                    Assert.AreEqual("graph /u2?fields=" + Persons.FriendFields, string.Join(";", social.calls.FindAll(c => c.StartsWith("graph")).ToArray()),
                                    "only the friend's own data is asked for");
                    Assert.IsTrue(persons.friendProfiles.Length == 4 && ProfileFixture.Count(lines, "names no friend") == 3, "each of the others is told");
                });
            }
        }

        [Test]
        public void UpdateRunsItsStepsInOrder()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persons persons = f.Profile(null);
                f.Object("Recorder").AddComponent<ProfileMessageRecorder>();
                ProfileMessageRecorder.heard.Clear();
                persons.loginFinished = true;
                persons.cloudLoadFinished = true;
                persons.cloudInfoReady = true;
                persons.cloudInfoCallback = info => ProfileMessageRecorder.heard.Add("info");
                persons.pendingFriendResults = new List<List<CloudObject>>();
                persons.cloudSaveFinished = true;
                ProfileFixture.Step(1);
                Assert.AreEqual("backend;loaded;info;friends 0", string.Join(";", ProfileMessageRecorder.heard.ToArray()), "the steps' order");
                Assert.IsTrue(persons.loggedIn && !persons.cloudSaveFinished && PlayerPrefs.HasKey(SaveManager.RecordObjectIdKey), "each flag consumed");
            }
        }

        [Test]
        public void TheGatewayStartsLogsInAndAsksForUserData()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ScriptedSocial social = new ScriptedSocial();
                SocialLogin.Client = social;
                f.Object("Recorder").AddComponent<ProfileMessageRecorder>();
                ProfileMessageRecorder.heard.Clear();
                GameObject go = f.Object("Social");
                go.SetActive(false);
                SocialLogin gateway = go.AddComponent<SocialLogin>();
                gateway.initTimeout = 0.1f;
                go.SetActive(true);
                ProfileFixture.Step(10);
                Assert.IsTrue(social.calls[0] == "init" && ProfileMessageRecorder.heard.Contains("initialized False"), "the time-out ends the wait, not started");
                social.started();
                ProfileFixture.Step(2);
                Assert.IsTrue(gateway.initialized && ProfileMessageRecorder.heard.Count == 1, "a late answer starts the gateway; the message went once");
                social.hideGame(false);
                Assert.AreEqual(0f, Time.timeScale, "the client's screen pauses the game");
                social.hideGame(true);
                Assert.AreEqual(1f, Time.timeScale, "and resumes it");

                gateway.Login("scope");
                social.loginDone("denied");
                ProfileFixture.Step(1);
                Assert.IsTrue(!gateway.loggedIn && social.calls.Contains("login scope"), "a log-in error");
                gateway.Login("scope");
                social.loggedIn = true;
                social.loginDone(null);
                ProfileFixture.Step(2);
                Assert.IsTrue(gateway.loggedIn && ProfileMessageRecorder.heard.Contains("logged in u1"), "a log-in");

                object[][] users = {
                    new object[] { "{\"id\":\"u1\",\"gender\":\"male\",\"birthday\":\"04/05/1990\"}", "user 1|1990|", 0 },
                    new object[] { "{\"id\":\"u1\",\"gender\":\"female\",\"birthday\":\"soon\"}", "user 2||", 1 },
                    new object[] { "{\"id\":\"u1\",\"gender\":\"other\"}", "user 0||", 0 },
                    new object[] { "{\"id\":\"u7\",\"gender\":\"male\"}", null, 0 },
                };
                foreach (object[] row in users)
                {
                    f.analytics.sent.Clear();
                    ProfileMessageRecorder.heard.Clear();
                    gateway.RequestUserData("me", "id,gender");
                    List<string> lines = ProfileFixture.Logged(() => social.graphDone[social.graphDone.Count - 1]((string)row[0], null));
                    string sent = f.analytics.sent.Count > 0 ? f.analytics.sent[0] : null;
                    Assert.AreEqual(row[1], sent, "user details of " + row[0]);
                    Assert.IsTrue(ProfileFixture.Count(lines, "Error") == (int)row[2] && ProfileMessageRecorder.heard.Count == 1, "errors and the user-data message for " + row[0]);
                }
                Assert.IsTrue(social.calls.Contains("graph /me?fields=id,gender"), "the query");
                gateway.RequestUserData("me", "id");
                List<string> failed = ProfileFixture.Logged(() => social.graphDone[social.graphDone.Count - 1]("", "broken"));
                Assert.IsTrue(ProfileFixture.Count(failed, "broken") == 1, "a failed request is an error");

                gateway.Logout();
                Assert.IsTrue(!gateway.loggedIn && social.calls.Contains("logout") && ProfileMessageRecorder.heard.Contains("logged out"), "log-out");

                GameObject second = f.Object("Second");
                second.AddComponent<SocialLogin>();
                Assert.IsTrue(second == null && SocialLogin.instance == gateway, "one gateway");
            }
        }

        [Test]
        public void ARememberedSessionLogsInWithoutALogInCall()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                ScriptedSocial social = new ScriptedSocial { loggedIn = true };
                SocialLogin.Client = social;
                f.Object("Recorder").AddComponent<ProfileMessageRecorder>();
                ProfileMessageRecorder.heard.Clear();
                SocialLogin gateway = f.Object("Social").AddComponent<SocialLogin>();
                ProfileFixture.Step(1);
                social.started();
                ProfileFixture.Step(3);
                Assert.AreEqual("initialized True;logged in u1", string.Join(";", ProfileMessageRecorder.heard.ToArray()), "started, then logged in");
                Assert.IsTrue(gateway.loggedIn && !social.calls.Contains("login "), "no log-in call");
                ProfileFixture.Step(150);
                Assert.AreEqual(2, ProfileMessageRecorder.heard.Count, "the stopped time-out sends nothing more");
            }
        }

        [Test]
        public void PicturesDownloadAndTheButtonFollowsTheClient()
        {
            using (ProfileFixture f = new ProfileFixture())
            using (LoopbackService service = new LoopbackService(LoopbackService.Status(200, "OK", "not a picture")))
            {
                ScriptedSocial social = new ScriptedSocial();
                SocialLogin.Client = social;
                SocialLogin gateway = f.Object("Social").AddComponent<SocialLogin>();
                List<string> got = new List<string>();
                gateway.LoadPicture(new Dictionary<string, object>(), (d, t) => got.Add("none " + (t == null)));
                gateway.LoadPicture(new Dictionary<string, object> { { SocialLogin.PictureAddressEntry, service.Url + "/pic.png" } }, (d, t) => got.Add("downloaded"));
                List<string> refusals = ProfileFixture.Logged(() =>
                {
                    foreach (string other in new[] { "file:///etc/hostname", "ftp://x/pic.png", service.Url.Replace("http:", "file:") + "/pic.png" })
                        gateway.LoadPicture(new Dictionary<string, object> { { SocialLogin.PictureAddressEntry, other } }, (d, t) => got.Add("refused " + (t == null)));
                });
                Assert.AreEqual(3, ProfileFixture.Count(refusals, "is not an http or https address"), "nothing but http and https is fetched");
                Assert.IsTrue(LoopbackService.WaitFor(() => got.Count == 5, Wait), "every picture answered");
                Assert.AreEqual(3, got.FindAll(g => g == "refused True").Count, "an address that is not http or https calls back with no picture");
                Assert.IsTrue(got.Contains("none True") && service.Requests.Count == 1 && service.Requests[0].path == "/pic.png", "no address: none; an address: a download");

                GameObject root = f.Object("Panel");
                root.AddComponent<UIPanel>();
                GameObject iconObject = new GameObject("Icon");
                iconObject.transform.parent = root.transform;
                UISprite icon = iconObject.AddComponent<UISprite>();
                iconObject.AddComponent<BoxCollider>();
                UIClickButton clickable = iconObject.AddComponent<UIClickButton>();
                GameObject captionObject = new GameObject("Caption");
                captionObject.transform.parent = root.transform;
                UITextLabel caption = captionObject.AddComponent<UITextLabel>();
                GameObject buttonHost = f.Object("ButtonHost");
                buttonHost.SetActive(false);
                SocialLoginButton button = buttonHost.AddComponent<SocialLoginButton>();
                button.button = icon;
                button.icon = icon;
                button.label = caption;
                button.loggedInTextKey = "social.out";
                button.loggedOutTextKey = "social.in";
                button.loggedInLook = new ButtonLook { spriteName = "in" };
                button.loggedOutLook = new ButtonLook { spriteName = "out" };
                buttonHost.SetActive(true);
                Assert.IsTrue(icon.SpriteName == "out" && clickable.NormalSprite == "out" && !clickable.IsEnabled, "logged out, not started: not clickable");
                Assert.AreEqual(Localization.Lookup("social.in"), caption.Text, "the logged-out caption on the label");
                UIEventForwarder.Get(iconObject).onClick(iconObject);
                Assert.IsTrue(!social.calls.Contains("login public_profile,user_friends") && social.calls.Count == 1, "a click before the start does nothing");
                gateway.initialized = true;
                button.Refresh();
                Assert.IsTrue(clickable.IsEnabled, "clickable once started");
                UIEventForwarder.Get(iconObject).onClick(iconObject);
                Assert.IsTrue(social.calls.Contains("login ") && social.calls.Contains("debug"), "a click logs in");
                social.loggedIn = true;
                button.Refresh();
                Assert.IsTrue(icon.SpriteName == "in" && clickable.NormalSprite == "in" && caption.Text == Localization.Lookup("social.out"), "logged in look");
                gateway.loggedIn = true;
                UIEventForwarder.Get(iconObject).onClick(iconObject);
                Assert.IsTrue(social.calls.Contains("logout") && clickable.NormalSprite == "out", "a click logs out and the message refreshes the button");
            }
        }

        // The user-data requests wait in a queue with a bounded number in flight, at the client
        // and at the service; an answer is the player's own only when it answers the player's
        // request, whatever id it carries.
        [Test]
        public void UserDataRequestsAreBoundedAndOnlyTheOwnRequestAnswersForThePlayer()
        {
            using (ProfileFixture f = new ProfileFixture())
            {
                Persons persons = f.Profile(null);
                ScriptedSocial social = new ScriptedSocial { loggedIn = true };
                SocialLogin.Client = social;
                GameObject holder = f.Object("Social");
                holder.SetActive(false);
                SocialLogin gateway = holder.AddComponent<SocialLogin>();
                gateway.RequestUserData(Persons.OwnUserText, Persons.OwnFields);
                for (int i = 0; i < 3000; i++)
                    gateway.RequestUserData("f" + i, Persons.FriendFields);
                Assert.IsTrue(social.graphDone.Count == SocialLogin.MaxUserDataInFlight && gateway.userDataInFlight == SocialLogin.MaxUserDataInFlight && gateway.userDataWaiting == 3001 - SocialLogin.MaxUserDataInFlight, "8 in flight, the rest waiting: " + social.graphDone.Count);
                GameObject listener = f.Object("Recorder");
                listener.AddComponent<ProfileMessageRecorder>();
                string carryingOwnId = "{\"id\":\"u1\",\"name\":\"Fake\",\"friends\":[{\"id\":\"f9\"}]}";
                List<string> lines = ProfileFixture.Logged(() => social.graphDone[1](carryingOwnId, null));
                Assert.IsTrue(ProfileFixture.Count(lines, "Friends: ") == 0 && persons.saveManager.displayName != "Fake", "a friend's answer with the player's id is no answer for the player");
                Assert.IsTrue(social.graphDone.Count == SocialLogin.MaxUserDataInFlight + 1 && social.calls[social.calls.Count - 1] == "graph /f" + (SocialLogin.MaxUserDataInFlight - 1) + "?fields=" + Persons.FriendFields, "an answer lets the next request go");
                lines = ProfileFixture.Logged(() => social.graphDone[0]("{\"id\":\"u1\",\"name\":\"Me\",\"friends\":[]}", null));
                Assert.IsTrue(ProfileFixture.Count(lines, "Friends: 0") == 1 && persons.saveManager.displayName == "Me", "the answer to the own request is the player's");
                social.graphDone[0]("{}", null);
                Assert.AreEqual(SocialLogin.MaxUserDataInFlight + 2, social.graphDone.Count, "a second answer of one request counts once");
            }
        }

        [Test]
        public void UserDataRequestsInFlightAreBoundedAtTheService()
        {
            using (ProfileFixture f = new ProfileFixture())
            using (LoopbackService service = new LoopbackService(new string[40]))
            using (new ServiceSetting(ServiceSettings.SocialUrl, service.Url))
            {
                GameObject holder = f.Object("Social");
                holder.SetActive(false);
                SocialLogin gateway = holder.AddComponent<SocialLogin>();
                for (int i = 0; i < 30; i++)
                    gateway.RequestUserData("f" + i, Persons.FriendFields);
                Assert.IsTrue(LoopbackService.WaitFor(() => service.Connections == SocialLogin.MaxUserDataInFlight, Wait), "the first requests arrive");
                ProfileFixture.Step(5);
                Assert.IsTrue(service.Connections == SocialLogin.MaxUserDataInFlight && ServiceRequest.PendingCount == SocialLogin.MaxUserDataInFlight && gateway.userDataWaiting == 30 - SocialLogin.MaxUserDataInFlight, "no more in flight: " + service.Connections);
                ServiceRequest.CancelAll();
                Assert.IsTrue(LoopbackService.WaitFor(() => service.Connections == 2 * SocialLogin.MaxUserDataInFlight, Wait), "the ended ones make room");
                ProfileFixture.Step(5);
                Assert.IsTrue(service.Connections == 2 * SocialLogin.MaxUserDataInFlight && ServiceRequest.PendingCount == SocialLogin.MaxUserDataInFlight, "again no more in flight: " + service.Connections);
            }
        }

        // A picture is cancelled once it passes its own limit; the friends' pictures wait their turn.
        [Test]
        public void PicturesPastTheirLimitAreCancelled()
        {
            const long streamed = 64L << 20;
            using (ProfileFixture f = new ProfileFixture())
            using (LoopbackService service = new LoopbackService(LoopbackService.Streamed(streamed)))
            {
                SocialLogin.Client = new ScriptedSocial();
                SocialLogin gateway = f.Object("Social").AddComponent<SocialLogin>();
                List<string> got = new List<string>();
                List<string> lines = ProfileFixture.Logged(() =>
                {
                    gateway.LoadPicture(new Dictionary<string, object> { { SocialLogin.PictureAddressEntry, service.Url + "/big.png" } }, (d, t) => got.Add("picture " + (t != null)));
                    Assert.IsTrue(LoopbackService.WaitFor(() => got.Count == 1 && service.StreamsEnded == 1, Wait), "answered");
                });
                Assert.IsTrue(got[0] == "picture False" && ProfileFixture.Count(lines, SocialLogin.PictureTooLargeText) == 1, "no picture, with the reason");
                Assert.IsTrue(service.StreamedBytes < streamed / 4 && SocialLogin.picturesInFlight == 0, "cancelled while arriving: " + service.StreamedBytes + " bytes written");
            }
        }

        // A save asked for while the object's save runs waits for it and then updates by id: one
        // object never becomes two at the backend.
        [Test]
        public void ASecondCloudSaveOfAnObjectWaitsAndUpdatesById()
        {
            Online(new[] { LoopbackService.Json(Obj("o3", "")), LoopbackService.Json(Obj("o3", "")) }, service =>
            {
                CloudObject profile = new CloudObject("Profile");
                profile["n"] = 1;
                CloudTask first = profile.SaveAsync();
                profile["n"] = 2;
                CloudTask second = profile.SaveAsync();
                Assert.IsTrue(profile.IsSaving, "a save runs");
                Assert.IsTrue(LoopbackService.WaitFor(() => first.IsCompleted && second.IsCompleted, Wait), "both ended");
                List<LoopbackService.Request> requests = service.Requests;
                Assert.IsTrue(!first.IsFaulted && !second.IsFaulted && requests.Count == 2, "two saves: " + requests.Count);
                Assert.IsTrue(requests[0].path == "/classes/Profile" && requests[1].path == "/classes/Profile/o3", "the second updates the object the first made: " + requests[1].path);
                Assert.IsTrue(requests[1].body.Contains("\"value\":2"), "with the values of its own time");
            });
        }
    }
}
