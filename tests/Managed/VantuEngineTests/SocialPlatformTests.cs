using System;
using System.Collections.Generic;
using System.Reflection;
using VantuEngine;
using VantuEngine.SocialPlatforms;
using VantuEngine.SocialPlatforms.GameCenter;

namespace VantuTests
{
    // The scripts' social platform over the game centre, against a loopback game-centre
    // service: requests reach the native half through the engine's bindings and its answers
    // come back through GameCenterPlatform's methods called by name.
    public class SocialPlatformTests
    {
        // Some answers arrive at once on the game kit's threads.
        static readonly object s_Lock = new object();
        static readonly List<string> s_Results = new List<string>();

        static void Note(string entry)
        {
            lock (s_Lock) s_Results.Add(entry);
        }

        static string Take()
        {
            lock (s_Lock)
            {
                string taken = string.Join(",", s_Results.ToArray());
                s_Results.Clear();
                return taken;
            }
        }

        static void Begin()
        {
            TestPlatform.GameCenterBegin(null, null, null);
            TestPlatform.CaptureConsole(true);
            Take();
        }

        // Signs the scripts' local user out again (a failed authentication refreshes it) and
        // gives back the leaderboard queries the platform keeps.
        static void End()
        {
            TestPlatform.CaptureConsole(false);
            TestPlatform.GameCenterEnd();
            BindingFlags hidden = BindingFlags.NonPublic | BindingFlags.Static | BindingFlags.Instance;
            List<GcLeaderboard> queries =
                (List<GcLeaderboard>)typeof(GameCenterPlatform).GetField("leaderboards", hidden).GetValue(null);
            MethodInfo dispose = typeof(GcLeaderboard).GetMethod("Dispose", hidden);
            foreach (GcLeaderboard query in queries)
                dispose.Invoke(query, null);
            queries.Clear();
            Social.localUser.Authenticate(delegate(bool ok) {});
            TestPlatform.GameCenterSettle();
            Take();
        }

        static void Authenticate()
        {
            TestPlatform.GameCenterServe(200, "player\tG:1\tAnn\t1\n");
            Social.localUser.Authenticate(delegate(bool ok) { Note("auth " + ok); });
            TestPlatform.GameCenterSettle();
            Assert.AreEqual("auth True", Take(), "authenticated");
        }

        [Test]
        public void TheEngineRecordsAreLaidOutAsTheNativeOnes()
        {
            Assert.AreEqual("", TestPlatform.GameCenterLayoutDifferences(typeof(GcUserProfileData),
                                                                         typeof(GcAchievementDescriptionData),
                                                                         typeof(GcAchievementData), typeof(GcScoreData)),
                            "differences");
        }

        [Test]
        public void DefaultsAndConversions()
        {
            Assert.IsTrue(object.ReferenceEquals(Social.Active, Social.Active), "one platform");
            Assert.IsTrue(Social.Active is GameCenterPlatform, "the game centre");
            Assert.IsTrue(object.ReferenceEquals(ActivePlatform.Instance, Social.Active), "the holder's platform");
            ILeaderboard board = Social.Active.CreateLeaderboard();
            Leaderboard plain = (Leaderboard)board;
            Assert.AreEqual(1, board.range.from, "range from");
            Assert.AreEqual(10, board.range.count, "range count");
            Assert.AreEqual(UserScope.Global, board.userScope, "user scope");
            Assert.AreEqual(TimeScope.AllTime, board.timeScope, "time scope");
            Assert.AreEqual(0, plain.scores.Length, "no scores");
            Assert.AreEqual(0L, plain.localUserScore.value, "local score");
            Assert.AreEqual(board.id, plain.title, "placeholder id and title");
            // The platform's instance members and the leaderboard's constructor, as a caller writes them.
            ((GameCenterPlatform)Social.Active).RefreshLocalUser();
            Assert.IsTrue(!Social.localUser.authenticated, "refreshed, not authenticated");
            GcLeaderboard query = new GcLeaderboard(plain);
            Assert.IsTrue(query.Wraps(plain) && !query.Wraps(new Leaderboard()), "wraps its board");

            UserProfile profile = new UserProfile();
            Assert.AreEqual(32, profile.image.width, "image width");
            Assert.AreEqual(32, profile.image.height, "image height");
            Assert.AreEqual(UserState.Offline, profile.state, "offline");
            Assert.IsTrue(!profile.isFriend, "not a friend");

            // The low half's top bit is not a sign.
            long[] values = { 3000000000L, -5L, 0L, long.MaxValue };
            foreach (long value in values)
            {
                GcScoreData data = new GcScoreData();
                data.valueLow = (int)(value & 0xffffffffL);
                data.valueHigh = (int)(value >> 32);
                data.dateSeconds = 86400;
                Score score = data.ToScore();
                Assert.AreEqual(value, score.value, "value " + value);
                Assert.AreEqual(new DateTime(1970, 1, 2), score.date, "date");
            }
            GcUserProfileData user = new GcUserProfileData();
            user.isFriend = 2;
            Assert.IsTrue(!user.ToUserProfile().isFriend, "only 1 is a friend");
            UserProfile[] none = new UserProfile[1];
            user.StoreInto(ref none, 1);
            Assert.IsTrue(none[0] == null, "outside the array: nothing stored");
        }

        [Test]
        public void WithoutAuthenticationRequestsAnswerAtOnce()
        {
            Begin();
            try
            {
                ISocialPlatform platform = Social.Active;
                platform.ReportScore(5, "points", delegate(bool ok) { Note("score " + ok); });
                platform.ReportProgress("chain5", 50, delegate(bool ok) { Note("progress " + ok); });
                platform.LoadAchievements(delegate(IAchievement[] a) { Note("achievements " + a.Length); });
                platform.LoadScores("points", delegate(IScore[] s) { Note("scores " + s.Length); });
                ILeaderboard board = platform.CreateLeaderboard();
                platform.LoadScores(board, delegate(bool ok) { Note("board " + ok); });
                Note("loading " + platform.GetLoading(board));
                Assert.AreEqual("score False,progress False,achievements 0,scores 0,board False,loading False", Take(),
                                "answered before returning");
                // A friend list is refused by the native half, at once.
                platform.LoadFriends(Social.localUser, delegate(bool ok) { Note("friends " + ok); });
                Assert.AreEqual("friends False", Take(), "friends");

                // Off by default: authentication fails.
                Social.localUser.Authenticate(delegate(bool ok) { Note("auth " + ok); });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("auth False", Take(), "unconfigured");
                Assert.IsTrue(!Social.localUser.authenticated, "not authenticated");
            }
            finally
            {
                End();
            }
        }

        [Test]
        public void PlayerAchievementsAndScoresFromTheService()
        {
            Begin();
            try
            {
                ISocialPlatform platform = Social.Active;
                Authenticate();
                ILocalUser user = Social.localUser;
                Assert.AreEqual("Ann", user.userName, "name");
                Assert.AreEqual("G:1", user.id, "id");
                Assert.IsTrue(((LocalUser)user).underage, "underage");
                Assert.AreEqual(76, ((LocalUser)user).image.width, "the kit's placeholder photo");

                TestPlatform.GameCenterServe(200, "player\tG:2\tBea\t1\n");
                IUserProfile[] users = null;
                platform.LoadUsers(new string[] { "G:2" }, delegate(IUserProfile[] u) { users = u; });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual(1, users.Length, "users");
                Assert.AreEqual("G:2 Bea True Offline", users[0].id + " " + users[0].userName + " " + users[0].isFriend +
                                " " + users[0].state, "user");

                TestPlatform.GameCenterServe(200, "description\tchain5\tLong chain\tDone it\tMake 5\t1\t10\n");
                IAchievementDescription[] first = null, second = null;
                platform.LoadAchievementDescriptions(delegate(IAchievementDescription[] d) { first = d; });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual(1, first.Length, "descriptions");
                IAchievementDescription d0 = first[0];
                Assert.AreEqual("chain5/Long chain/Done it/Make 5/True/10",
                                d0.id + "/" + d0.title + "/" + d0.achievedDescription + "/" + d0.unachievedDescription + "/" +
                                d0.hidden + "/" + d0.points, "description");
                // The same count again: the same array, its entries overwritten.
                platform.LoadAchievementDescriptions(delegate(IAchievementDescription[] d) { second = d; });
                TestPlatform.GameCenterSettle();
                Assert.IsTrue(object.ReferenceEquals(first, second), "kept array");
                Assert.IsTrue(!object.ReferenceEquals(d0, second[0]), "new entry");

                TestPlatform.GameCenterServe(200, "achievement\tchain5\t100\t0\t86400\n");
                platform.LoadAchievements(delegate(IAchievement[] a)
                                          {
                                              Note("achievements " + a.Length + " " + a[0].id + " " + a[0].completed + " " +
                                                   a[0].lastReportedDate.ToString("yyyy-MM-dd"));
                                          });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("achievements 1 chain5 True 1970-01-02", Take(), "achievements");
                // Completed in the cache the load filled: never reported again.
                platform.ReportProgress("chain5", 100, delegate(bool ok) { Note("progress " + ok); });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("progress False", Take(), "already reported");
                TestPlatform.GameCenterServe(200, "");
                platform.ReportProgress("other", 20, delegate(bool ok) { Note("progress " + ok); });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("progress True", Take(), "reported");

                platform.ReportScore(3000000000L, "points", delegate(bool ok) { Note("score " + ok); });
                TestPlatform.GameCenterSettle();
                GameCenterPlatform.ResetAllAchievements(delegate(bool ok) { Note("reset " + ok); });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("score True,reset True", Take(), "score and reset");
                TestPlatform.GameCenterServe(403, "");
                platform.ReportScore(1, "points", delegate(bool ok) { Note("score " + ok); });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("score False", Take(), "refused");

                TestPlatform.GameCenterServe(200, "score\tpoints\t3000000000\t0\t3,000,000,000\tG:2\t1\n");
                platform.LoadScores("points", delegate(IScore[] s) { Note("scores " + s.Length + " " + s[0].value); });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("scores 1 3000000000", Take(), "top score");

                TestPlatform.GameCenterServe(200, "board\tPoints\t250\nscore\tpoints\t9000\t0\t9,000\tG:2\t1\n" +
                                                  "local\tpoints\t17\t0\t17\tG:1\t40\n");
                ILeaderboard board = platform.CreateLeaderboard();
                board.id = "points";
                board.range = new VantuEngine.SocialPlatforms.Range(1, 5);
                platform.LoadScores(board, delegate(bool ok) { Note("board " + ok); });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("board True", Take(), "board loaded");
                Leaderboard loaded = (Leaderboard)board;
                Assert.AreEqual("Points 250 1 9000 17 40", loaded.title + " " + loaded.maxRange + " " + loaded.scores.Length +
                                " " + loaded.scores[0].value + " " + loaded.localUserScore.value + " " +
                                ((Score)loaded.localUserScore).rank, "results");
                Assert.IsTrue(!platform.GetLoading(board), "loaded");
                Assert.IsTrue(!platform.GetLoading(platform.CreateLeaderboard()), "never loaded");
                TestPlatform.GameCenterServeHeld(200, "board\tPoints\t250\nscore\tpoints\t9000\t0\t9,000\tG:2\t1\n");
                platform.LoadScores(board, delegate(bool ok) { Note("board " + ok); });
                Assert.IsTrue(platform.GetLoading(board), "loaded again: the new request is loading");
                TestPlatform.GameCenterRelease();
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("board True", Take(), "loaded again");
                Assert.IsTrue(!platform.GetLoading(board), "loaded again and done");

                // Malformed answers: a line, an empty result, no crash.
                TestPlatform.GameCenterServe(200, "achievement\tchain5\tmany\n");
                platform.LoadAchievements(delegate(IAchievement[] a) { Note("achievements " + a.Length); });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("achievements 0", Take(), "malformed achievements");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Failed to load achievements "), "line");
                platform.LoadScores(board, delegate(bool ok) { Note("board " + ok); });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("board False", Take(), "malformed board");
                Assert.AreEqual(9000L, loaded.scores[0].value, "the last results stay");
            }
            finally
            {
                End();
            }
        }

        [Test]
        public void TheScreensOpenWithoutAnswer()
        {
            Begin();
            try
            {
                // No view controller in the test host to show them from: a warning, nothing else.
                Social.Active.ShowAchievementsUI();
                Social.Active.ShowLeaderboardUI();
                GameCenterPlatform.ShowLeaderboardUI("points", TimeScope.Week);
                GameCenterPlatform.ShowDefaultAchievementCompletionBanner(false);
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("", Take(), "no callbacks");
            }
            finally
            {
                End();
            }
        }
    }
}
