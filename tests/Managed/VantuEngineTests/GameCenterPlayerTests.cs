using System;
using System.Runtime.CompilerServices;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    public static partial class TestPlatform
    {
        // Points the game-centre callbacks at the class; GameCenterEnd puts everything back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterBegin(Type callbacks, Type achievementData, Type scoreData);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterEnd();
        // Waits for the game kit's requests, then delivers the queued callbacks one per pass.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterSettle();
        // The next game kit requests are answered by a loopback server with this status and body.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterServe(int status, string body);
        // The game kit's request time-out in seconds; a test that shortens it puts it back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern double GameCenterTimeout();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGameCenterTimeout(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterAuthenticate();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GameCenterAuthenticated();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GameCenterUserName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GameCenterUserID();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Texture2D GameCenterUserImage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterLoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterLoadUsers(string[] ids);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterLoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterLoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterReportProgress(string identifier, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterClearAchievementCache();
        // What differs between the native records and these value types; empty when nothing does.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GameCenterLayoutDifferences(Type user, Type description, Type achievement,
                                                                Type score);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterReportScore(long score, string leaderboardID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterLoadScores(string leaderboardID);
        // A leaderboard query record owned by the object; players (when given) ask for ranks 1 to 10.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterQuery(object owner, string leaderboardID, int start, int length,
                                                  int playerScope, int timeScope, string[] players);
        // As GameCenterServe, but the answer waits for GameCenterRelease.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterServeHeld(int status, string body);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterRelease();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GameCenterQueryLoading();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterQueryDispose();
    }

    // The game centre's native half for the local player, other players and friends, against a
    // loopback game-centre service; its answers reach a fixture in place of the scripts' class.
    public class GameCenterPlayerTests
    {
        static string Sorted(string journal)
        {
            string[] entries = journal.Split(',');
            Array.Sort(entries, StringComparer.Ordinal);
            return string.Join(",", entries);
        }

        [Test]
        public void TheNativeRecordsAreLaidOutAsTheValueTypes()
        {
            Assert.AreEqual("", TestPlatform.GameCenterLayoutDifferences(typeof(GcUserProfileData),
                                                                         typeof(GcAchievementDescriptionData),
                                                                         typeof(GcAchievementData), typeof(GcScoreData)),
                            "differences");
        }

        [Test]
        public void AuthenticationAndTheLocalPlayer()
        {
            TestPlatform.GameCenterBegin(typeof(GameCenterCallbackFixture), typeof(GcAchievementData), typeof(GcScoreData));
            TestPlatform.CaptureConsole(true);
            try
            {
                Journal.Take();
                // Off by default: the attempt fails and its answer is queued.
                TestPlatform.GameCenterAuthenticate();
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("Authenticate 0", Journal.Take(), "unconfigured");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains(
                                  "Failed to authenticate local user The game centre service is not configured.\n"),
                              "failure line");
                Assert.IsTrue(!TestPlatform.GameCenterAuthenticated(), "not authenticated");
                Assert.AreEqual("", TestPlatform.GameCenterUserName(), "no name");
                // Friends need authentication: answered at once.
                TestPlatform.GameCenterLoadFriends();
                Assert.AreEqual("Friends 0", Journal.Take(), "friends first");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Must authenticate first\n"), "friends line");
                // Before authentication every image is a new placeholder.
                Texture2D first = TestPlatform.GameCenterUserImage();
                Assert.AreEqual(76, first.width, "placeholder width");
                Assert.AreEqual(76, first.height, "placeholder height");
                Assert.IsTrue(!object.ReferenceEquals(first, TestPlatform.GameCenterUserImage()), "a new one");

                TestPlatform.GameCenterServe(200, "player\tG:1\tAnn\t0\n");
                TestPlatform.GameCenterAuthenticate();
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("Authenticate 1", Journal.Take(), "authenticated");
                string lines = TestPlatform.CapturedConsole();
                Assert.IsTrue(lines.Contains("User authenticated (>iOS5)\n"), "success line");
                Assert.IsTrue(lines.Contains("Failed to download image: The player has no photo.\n"), "photo line");
                Assert.IsTrue(lines.Contains("The user probably does not have a profile photo set up\n"), "hint");
                Assert.AreEqual("Ann", TestPlatform.GameCenterUserName(), "alias");
                Assert.AreEqual("G:1", TestPlatform.GameCenterUserID(), "id");
                Texture2D image = TestPlatform.GameCenterUserImage();
                Assert.IsTrue(object.ReferenceEquals(image, TestPlatform.GameCenterUserImage()), "kept image");
                // Already authenticated: answered at once.
                TestPlatform.GameCenterAuthenticate();
                Assert.AreEqual("Authenticate 1", Journal.Take(), "again");

                // A refused friend list ends with its trigger alone.
                TestPlatform.GameCenterServe(403, "");
                TestPlatform.GameCenterLoadFriends();
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("TriggerFriends 1", Journal.Take(), "refused friends");
            }
            finally
            {
                TestPlatform.CaptureConsole(false);
                TestPlatform.GameCenterEnd();
                Journal.Take();
            }
        }

        [Test]
        public void UserLists()
        {
            TestPlatform.GameCenterBegin(typeof(GameCenterCallbackFixture), typeof(GcAchievementData), typeof(GcScoreData));
            try
            {
                Journal.Take();
                GameCenterCallbackFixture.MainThread = System.Threading.Thread.CurrentThread.ManagedThreadId;
                TestPlatform.GameCenterServe(200, "player\tG:2\tBea\t1\nplayer\tG:3\t\t0\n");
                TestPlatform.GameCenterLoadUsers(new string[] { "G:2", "G:3" });
                TestPlatform.GameCenterSettle();
                // Photo completions interleave: the trigger is queued after the last of them. Their
                // placeholders are made (and uploaded) on the main thread, which owns the graphics.
                string journal = Journal.Take();
                Assert.IsTrue(journal.EndsWith(",TriggerUsers"), "trigger last: " + journal);
                Assert.AreEqual(Sorted("ClearUsers 2,SetUser 0 G:2 Bea 1 null,SetUser 1 G:3 null 0 null," +
                                       "SetUserImage 76x76,SetUserImage 76x76,TriggerUsers"),
                                Sorted(journal), "users");

                TestPlatform.GameCenterLoadUsers(new string[0]);
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("ClearUsers 2,SetUser 0 G:2 Bea 1 null,SetUser 1 G:3 null 0 null," +
                                "SetUserImage 76x76,SetUserImage 76x76,TriggerUsers",
                                Sorted(Journal.Take()), "the same answer again");

                TestPlatform.GameCenterServe(200, "");
                TestPlatform.GameCenterLoadUsers(null);
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("ClearUsers 0,TriggerUsers", Journal.Take(), "none");

                TestPlatform.CaptureConsole(true);
                TestPlatform.GameCenterServe(200, "player\tG:2\n");
                TestPlatform.GameCenterLoadUsers(new string[] { "G:2" });
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("TriggerUsers", Journal.Take(), "malformed");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Error while loading user list\n"), "line");
            }
            finally
            {
                TestPlatform.CaptureConsole(false);
                TestPlatform.GameCenterEnd();
                GameCenterCallbackFixture.Images.Clear();
                GameCenterCallbackFixture.MainThread = -1;
                Journal.Take();
            }
        }
    }
}

namespace VantuTests
{
    // The game centre's native half for achievements, against a loopback game-centre service.
    public class GameCenterAchievementTests
    {
        static void Begin()
        {
            TestPlatform.GameCenterBegin(typeof(GameCenterCallbackFixture), typeof(GcAchievementData), typeof(GcScoreData));
            TestPlatform.CaptureConsole(true);
            Journal.Take();
        }

        static void End()
        {
            TestPlatform.CaptureConsole(false);
            TestPlatform.GameCenterEnd();
            Journal.Take();
        }

        static string Settled()
        {
            TestPlatform.GameCenterSettle();
            return Journal.Take();
        }

        [Test]
        public void DescriptionsArriveBeforeTheirTrigger()
        {
            Begin();
            try
            {
                TestPlatform.GameCenterServe(200, "description\tchain5\tLong chain\tDone it\tMake a chain of 5\t0\t10\n" +
                                                      "description\tsecret\tSecret\tFound\t\t1\t0\n");
                TestPlatform.GameCenterLoadAchievementDescriptions();
                Assert.AreEqual("ClearDescriptions 2,SetDescription 0 chain5/Long chain/Done it/Make a chain of 5/0/10/null," +
                                    "SetDescription 1 secret/Secret/Found/null/1/0/null,TriggerDescriptions",
                                Settled(), "two descriptions");
                string lines = TestPlatform.CapturedConsole();
                Assert.IsTrue(lines.Contains("Failed to load achievement image nr 0\n") &&
                                  lines.Contains("Failed to load achievement image nr 1\n"),
                              "image lines: " + lines);

                TestPlatform.GameCenterServe(200, "");
                TestPlatform.GameCenterLoadAchievementDescriptions();
                Assert.AreEqual("ClearDescriptions 0,TriggerDescriptions", Settled(), "none");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains(
                                  "Achievement description loading was successful but none were returned\n"),
                              "none line");

                TestPlatform.GameCenterServe(200, "description\tchain5\n");
                TestPlatform.GameCenterLoadAchievementDescriptions();
                Assert.AreEqual("ClearDescriptions 0,TriggerDescriptions", Settled(), "malformed");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Failed to load achievement descriptions The game centre service's answer could not be read"),
                              "failure line");
            }
            finally
            {
                End();
            }
        }

        [Test]
        public void ProgressIsReportedOnceThroughTheCache()
        {
            Begin();
            try
            {
                // The first report loads the achievements into the cache; a refused load ends there.
                TestPlatform.GameCenterServe(500, "");
                TestPlatform.GameCenterReportProgress("chain5", 50);
                Assert.AreEqual("", Settled(), "no callback");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Failed to populate achievement cache\n"), "line");

                TestPlatform.GameCenterServe(200, "achievement\tchain5\t50\t0\t1700000000\nachievement\tall\t100\t1\t0\n");
                TestPlatform.GameCenterReportProgress("chain5", 50);
                Assert.AreEqual("Progress 0", Settled(), "the same value");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Already reported chain5\n"), "already line");
                TestPlatform.GameCenterReportProgress("chain5", 60);
                Assert.AreEqual("Progress 1", Settled(), "more");
                TestPlatform.GameCenterReportProgress("chain5", 60);
                Assert.AreEqual("Progress 0", Settled(), "cached after the report");
                TestPlatform.GameCenterReportProgress("all", 150);
                Assert.AreEqual("Progress 0", Settled(), "completed");
                TestPlatform.GameCenterReportProgress("new", 10);
                Assert.AreEqual("Progress 1", Settled(), "not cached");

                // A refused report answers 0 but keeps the value.
                TestPlatform.GameCenterServe(403, "");
                TestPlatform.GameCenterReportProgress("new", 20);
                Assert.AreEqual("Progress 0", Settled(), "refused");
                TestPlatform.GameCenterServe(200, "");
                TestPlatform.GameCenterReportProgress("new", 20);
                Assert.AreEqual("Progress 0", Settled(), "kept");

                // Resetting leaves the cache.
                TestPlatform.GameCenterResetAllAchievements();
                Assert.AreEqual("Reset 1", Settled(), "reset");
                TestPlatform.GameCenterReportProgress("chain5", 60);
                Assert.AreEqual("Progress 0", Settled(), "after the reset");
                TestPlatform.GameCenterServe(500, "");
                TestPlatform.GameCenterResetAllAchievements();
                Assert.AreEqual("Reset 0", Settled(), "refused reset");
            }
            finally
            {
                End();
            }
        }

        [Test]
        public void AchievementsLoadIntoRecordsAndTheCache()
        {
            Begin();
            try
            {
                TestPlatform.GameCenterServe(200, "achievement\tchain5\t100\t0\t1700000000\nachievement\tsecret\t42.5\t1\t-5\n");
                TestPlatform.GameCenterLoadAchievements();
                Assert.AreEqual("Achievements 2 chain5/100/1/0/1700000000 secret/42.5/0/1/-5", Settled(), "loaded");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Nr 0: chain5 - 1 - 2023-11-14 22:13:20 +0000\n"),
                              "each achievement's line shows its date");
                TestPlatform.GameCenterReportProgress("secret", 40);
                Assert.AreEqual("Progress 0", Settled(), "the loaded cache");

                TestPlatform.GameCenterServe(200, "achievement\tchain5\tmost\t0\t0\n");
                TestPlatform.GameCenterLoadAchievements();
                Assert.AreEqual("Achievements 0", Settled(), "malformed");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Failed to load achievements "), "line");
                // A failed load leaves the cache.
                TestPlatform.GameCenterReportProgress("secret", 40);
                Assert.AreEqual("Progress 0", Settled(), "cache kept");
            }
            finally
            {
                End();
            }
        }
    }
}

namespace VantuTests
{
    // The game centre's native half for scores, against a loopback game-centre service.
    public class GameCenterLeaderboardTests
    {
        static string Settled()
        {
            TestPlatform.GameCenterSettle();
            return Journal.Take();
        }

        [Test]
        public void ScoresReportAndLoad()
        {
            TestPlatform.GameCenterBegin(typeof(GameCenterCallbackFixture), typeof(GcAchievementData),
                                         typeof(GcScoreData));
            TestPlatform.CaptureConsole(true);
            Journal.Take();
            try
            {
                TestPlatform.GameCenterServe(200, "");
                TestPlatform.GameCenterReportScore(-7, "points");
                Assert.AreEqual("Score 1", Settled(), "reported");
                TestPlatform.GameCenterServe(403, "");
                TestPlatform.GameCenterReportScore(0, "points");
                Assert.AreEqual("Score 0", Settled(), "refused");

                // The top score only, however many the service answers.
                TestPlatform.GameCenterServe(200, "score\tpoints\t9000\t1700000000\t9,000\tG:2\t1\n" +
                                                      "score\tpoints\t10\t0\t10\tG:3\t2\n");
                TestPlatform.GameCenterLoadScores("points");
                Assert.AreEqual("Scores 1 points/9000/1700000000/9,000/G:2/1", Settled(), "top score");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Nr 0: G:2 - 9,000 - 2023-11-14 22:13:20 +0000\n"),
                              "each score's line shows its date");
                TestPlatform.GameCenterServe(200, "score\tpoints\n");
                TestPlatform.GameCenterLoadScores("points");
                Assert.AreEqual("Scores 0", Settled(), "malformed");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("Failed to load scores "), "failure line");
            }
            finally
            {
                TestPlatform.CaptureConsole(false);
                TestPlatform.GameCenterEnd();
                Journal.Take();
            }
        }

        [Test]
        public void AQueryGetsItsResultsOnItsOwner()
        {
            TestPlatform.GameCenterBegin(typeof(GameCenterCallbackFixture), typeof(GcAchievementData),
                                         typeof(GcScoreData));
            TestPlatform.CaptureConsole(true);
            Journal.Take();
            try
            {
                LeaderboardQueryFixture owner = new LeaderboardQueryFixture();
                TestPlatform.GameCenterServeHeld(200, "board\tPoints\t250\nscore\tpoints\t9000\t5\t9,000\tG:2\t1\n" +
                                                          "local\tpoints\t1234\t6\t1,234\tG:1\t17\n");
                TestPlatform.GameCenterQuery(owner, "points", 1, 10, 0, 2, null);
                Assert.IsTrue(TestPlatform.GameCenterQueryLoading(), "loading");
                TestPlatform.GameCenterRelease();
                Assert.AreEqual("SetScores 1 points/9000/5/9,000/G:2/1,SetLocalScore points/1234/6/1,234/G:1/17," +
                                    "SetMaxRange 250,SetTitle Points,Leaderboard 1",
                                Settled(), "results");
                Assert.IsTrue(!TestPlatform.GameCenterQueryLoading(), "loaded");

                // Without a local score: the rest all the same.
                TestPlatform.GameCenterServe(200, "board\tPoints\t3\n");
                TestPlatform.GameCenterQuery(owner, "points", 0, 0, 0, 2, new string[] { "G:2" });
                Assert.AreEqual("SetScores 0,SetMaxRange 3,SetTitle Points,Leaderboard 1", Settled(), "no local");
                Assert.IsTrue(TestPlatform.CapturedConsole().Contains("No local player score found\n"), "line");

                TestPlatform.GameCenterServe(500, "");
                TestPlatform.GameCenterQuery(owner, "points", 1, 10, 0, 2, null);
                Assert.AreEqual("Leaderboard 0", Settled(), "refused");

                // A query disposed while it loads still completes on its owner.
                TestPlatform.GameCenterServeHeld(200, "board\tPoints\t3\n");
                TestPlatform.GameCenterQuery(owner, "points", 1, 10, 0, 2, null);
                Assert.IsTrue(TestPlatform.GameCenterQueryLoading(), "still loading");
                TestPlatform.GameCenterQueryDispose();
                TestPlatform.GameCenterRelease();
                Assert.AreEqual("SetScores 0,SetMaxRange 3,SetTitle Points,Leaderboard 1", Settled(), "disposed");
            }
            finally
            {
                TestPlatform.CaptureConsole(false);
                TestPlatform.GameCenterEnd();
                Journal.Take();
            }
        }
    }
}
