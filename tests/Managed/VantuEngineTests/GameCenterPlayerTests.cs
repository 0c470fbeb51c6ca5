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
        public static extern void GameCenterBegin(Type callbacks);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterEnd();
        // Waits for the game kit's requests, then delivers the queued callbacks one per pass.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterSettle();
        // The next game kit requests are answered by a loopback server with this status and body.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GameCenterServe(int status, string body);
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
        public void AuthenticationAndTheLocalPlayer()
        {
            TestPlatform.GameCenterBegin(typeof(GameCenterCallbackFixture));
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
            TestPlatform.GameCenterBegin(typeof(GameCenterCallbackFixture));
            try
            {
                Journal.Take();
                TestPlatform.GameCenterServe(200, "player\tG:2\tBea\t1\nplayer\tG:3\t\t0\n");
                TestPlatform.GameCenterLoadUsers(new string[] { "G:2", "G:3" });
                TestPlatform.GameCenterSettle();
                // Photo completions interleave: the trigger is queued after the last of them.
                string journal = Journal.Take();
                Assert.IsTrue(journal.EndsWith(",TriggerUsers"), "trigger last: " + journal);
                Assert.AreEqual(Sorted("ClearUsers 2,SetUser 0 G:2 Bea 1 null,SetUser 1 G:3 null 0 null," +
                                       "SetUserImage image,SetUserImage image,TriggerUsers"),
                                Sorted(journal), "users");
                Assert.AreEqual(2, GameCenterCallbackFixture.Images.Count, "images");
                foreach (Texture2D image in GameCenterCallbackFixture.Images)
                    Assert.IsTrue(image.width == 76 && image.height == 76, "a placeholder of 76 x 76");
                GameCenterCallbackFixture.Images.Clear();

                TestPlatform.GameCenterLoadUsers(new string[0]);
                TestPlatform.GameCenterSettle();
                Assert.AreEqual("ClearUsers 2,SetUser 0 G:2 Bea 1 null,SetUser 1 G:3 null 0 null," +
                                "SetUserImage image,SetUserImage image,TriggerUsers",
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
                Journal.Take();
            }
        }
    }
}
