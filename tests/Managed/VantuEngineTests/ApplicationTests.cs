using System;
using System.Collections.Generic;
using System.IO;
using VantuEngine;

namespace VantuTests
{
    public class ApplicationTests
    {
        private static List<string> Logged(Action action)
        {
            List<string> lines = new List<string>();
            Application.RegisterLogCallback((condition, stackTrace, type) => lines.Add(condition));
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return lines;
        }

        [Test]
        public void PlatformFactsOfThisPlayer()
        {
            Assert.AreEqual(RuntimePlatform.IPhonePlayer, Application.platform, "platform 8");
            Assert.AreEqual(8, (int)Application.platform, "code");
            Assert.IsTrue(Application.isPlayer && !Application.isEditor && !Application.isWebPlayer, "a player");
            Assert.IsTrue(Application.isPlaying, "simulation runs");
            Assert.AreEqual("4.5.4p2", Application.vantuVersion, "version");
            Assert.AreEqual(false, Application.webSecurityEnabled, "web security");
            Assert.AreEqual("", Application.webSecurityHostUrl, "host url");
            Assert.AreEqual(0, Application.streamedBytes, "streamed bytes");
            Assert.AreEqual(Application.absoluteURL, Application.absoluteUrl, "both url getters");
            Assert.AreEqual(SystemLanguage.Unknown, Application.systemLanguage, "no language table here");
        }

        [Test]
        public void LevelQueriesOutsideTheBuild()
        {
            int count = Application.levelCount;
            Assert.AreEqual(0.0f, Application.GetStreamProgressForLevel(-1), "-1");
            Assert.AreEqual(0.0f, Application.GetStreamProgressForLevel(count), "level count");
            Assert.AreEqual(1.0f, Application.GetStreamProgressForLevel("any"), "by name");
            Assert.IsTrue(!Application.CanStreamedLevelBeLoaded(-1) && !Application.CanStreamedLevelBeLoaded(count),
                          "outside the build");
            Assert.IsTrue(!Application.CanStreamedLevelBeLoaded("NoSuchLevel"), "unknown name");
        }

        [Test]
        public void LoadingALevelThatIsNotInTheBuildLogsAndLoadsNothing()
        {
            int loaded = Application.loadedLevel;
            AsyncOperation operation = null;
            List<string> lines = Logged(() =>
            {
                Application.LoadLevel("NoSuchLevel");
                operation = Application.LoadLevelAdditiveAsync(999);
            });
            Assert.IsTrue(operation == null, "no operation");
            Assert.AreEqual(2, lines.Count, "one error each");
            Assert.AreEqual("Level 'NoSuchLevel' (-1) couldn't be loaded because it has not been added to the build " +
                            "settings.\nTo add a level to the build settings use the menu File->Build Settings...",
                            lines[0], "by name");
            Assert.IsTrue(lines[1].StartsWith("Level '' (999) couldn't be loaded"), "by index");
            Assert.AreEqual(loaded, Application.loadedLevel, "scene unchanged");
            Assert.IsTrue(!Application.isLoadingLevel, "nothing queued");
        }

        // Callers may name the arguments, so these forms must keep their parameter names.
        [Test]
        public void NamedArgumentsReachTheLevelFormsAndTheLogCallback()
        {
            AsyncOperation single = null, additive = null;
            List<string> lines = Logged(() =>
            {
                single = Application.LoadLevelAsync(name: "NoSuchLevel");
                additive = Application.LoadLevelAdditiveAsync(name: "NoSuchLevel");
            });
            Assert.IsTrue(single == null && additive == null, "not in the build");
            Assert.AreEqual(2, lines.Count, "one error each");

            string received = null;
            Application.RegisterLogCallback((condition, stackTrace, type) => received = condition + "|" + stackTrace + "|" + type);
            try
            {
                Application.CallLogCallback(type: LogType.Warning, stackTrace: "trace", condition: "text");
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            Assert.AreEqual("text|trace|Warning", received, "each argument in its place");
        }

        [Test]
        public void ExternalCallsAreLoggedAsScriptText()
        {
            List<string> lines = Logged(() =>
            {
                Application.ExternalCall("f");
                Application.ExternalCall("g", 1, "a\"b\\c\n", null, 1.5f, 'q', '"', new int[] { 1, 2 });
                Application.ExternalEval("alert(1)");
                Application.ExternalEval("alert(2);");
                Application.ExternalEval("");
                Application.ExternalEval(null);
            });
            string[] expected = {
                "External Call: f();",
                "External Call: g(1,\"a\\\"b\\\\c\\n\",null,1.5,\"q\",\"\\\"\",new Array(1,2));",
                "External Call: alert(1);",
                "External Call: alert(2);",
                "External Call: ",
                "External Call: ",
            };
            Assert.AreEqual(expected.Length, lines.Count, "one line each");
            for (int i = 0; i < expected.Length; i++)
                Assert.AreEqual(expected[i], lines[i], "call " + i);
        }

        [Test]
        public void PathsComeFromTheBundleAndUserFolders()
        {
            Assert.IsTrue(Application.dataPath.EndsWith("/Data"), "data path: " + Application.dataPath);
            Assert.AreEqual(Application.dataPath + "/Raw", Application.streamingAssetsPath, "streaming assets");
            // The test run points the user folders at its own temporary root, given or made by the host.
            string root = Environment.GetEnvironmentVariable("VANTU_USER_ROOT");
            Assert.IsTrue(!string.IsNullOrEmpty(root), "the run sets a user root");
            string home = Environment.GetEnvironmentVariable("HOME");
            Assert.IsTrue(string.IsNullOrEmpty(home) || !root.StartsWith(home + "/.vantu"), "not the real one: " + root);
            Assert.AreEqual(root + "/Documents", Application.persistentDataPath, "documents");
            Assert.AreEqual(root + "/Library/Caches", Application.temporaryCachePath, "caches");
            Assert.IsTrue(Directory.Exists(Application.persistentDataPath), "documents created");
            Assert.IsTrue(Directory.Exists(Application.temporaryCachePath), "caches created with parents");
        }

        [Test]
        public void FrameRateRunInBackgroundAndAuthorization()
        {
            int rate = Application.targetFrameRate;
            Application.targetFrameRate = 30;
            Assert.AreEqual(30, Application.targetFrameRate, "stored");
            Application.targetFrameRate = rate;

            Assert.IsTrue(Application.HasUserAuthorization(UserAuthorization.WebCam | UserAuthorization.Microphone),
                          "granted from the start here");
            Application.ReplyToUserAuthorizationRequest(true);
            Assert.IsTrue(Application.HasUserAuthorization(UserAuthorization.WebCam), "a reply without a request changes nothing");
        }
    }
}
