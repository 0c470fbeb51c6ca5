using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    // Counts broadcasts and, when told to, destroys another object on its message.
    public class BroadcastReceiver : MonoBehaviour
    {
        public static List<string> heard = new List<string>();
        public GameObject destroyOnMessage;

        void Ping(object argument)
        {
            heard.Add(name + ":" + argument);
            if (destroyOnMessage != null)
                Object.DestroyImmediate(destroyOnMessage);
        }
    }

    public class GameUtilsTests
    {
        private sealed class CountingRandom : IRandomSource
        {
            public readonly List<string> draws = new List<string>();
            public float Range(float min, float max) { return min; }
            public int Range(int min, int max)
            {
                draws.Add(min + ".." + max);
                return min;
            }
        }

        public class Members
        {
            public int field = 4;
            public string Property { get { return "p"; } }
            public float Method() { return 2.5f; }
        }

        [Test]
        public void ListenersAreAListOverTheOneLogCallback()
        {
            List<string> calls = new List<string>();
            Application.LogCallback first = (c, s, t) => calls.Add("first " + c);
            Application.LogCallback third = (c, s, t) => calls.Add("third " + c);
            Application.LogCallback selfRemoving = null;
            selfRemoving = (c, s, t) =>
            {
                calls.Add("self " + c);
                LogCallbackRegistry.RemoveListener(selfRemoving);
            };
            try
            {
                LogCallbackRegistry.RemoveListener(first);
                Assert.AreEqual(0, LogCallbackRegistry.ListenerCount, "removing from an empty list");
                LogCallbackRegistry.AddListener(first);
                LogCallbackRegistry.AddListener(first);
                Debug.Log("one");
                Assert.AreEqual("first one|first one", string.Join("|", calls.ToArray()), "added twice, called twice through the engine's log");
                LogCallbackRegistry.RemoveListener(first);
                Assert.AreEqual(0, LogCallbackRegistry.ListenerCount, "both entries removed");

                calls.Clear();
                LogCallbackRegistry.AddListener(selfRemoving);
                LogCallbackRegistry.AddListener(first);
                LogCallbackRegistry.AddListener(third);
                LogCallbackRegistry.Dispatch("two", "", LogType.Log);
                Assert.AreEqual("self two|third two", string.Join("|", calls.ToArray()), "the entry after a self-removing one is skipped once");
                calls.Clear();
                LogCallbackRegistry.Dispatch("three", "", LogType.Log);
                Assert.AreEqual("first three|third three", string.Join("|", calls.ToArray()), "then every entry hears");
            }
            finally
            {
                LogCallbackRegistry.ResetForTests();
            }
        }

        [Test]
        public void BroadcastReachesEveryObjectOnceThroughItsRoot()
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                BroadcastReceiver.heard.Clear();
                GameObject root = f.Object("root");
                GameObject child = f.Object("child");
                GameObject grandchild = f.Object("grandchild");
                child.transform.parent = root.transform;
                grandchild.transform.parent = child.transform;
                GameObject first = f.Object("a first root"), second = f.Object("a second root");
                foreach (GameObject go in new[] { root, child, grandchild, first, second })
                    go.AddComponent<BroadcastReceiver>();
                // Whichever of the two roots hears first removes the other: it is skipped.
                first.GetComponent<BroadcastReceiver>().destroyOnMessage = second;
                second.GetComponent<BroadcastReceiver>().destroyOnMessage = first;
                GameUtils.BroadcastToChildren("Ping", 7);
                List<string> heard = BroadcastReceiver.heard;
                foreach (string name in new[] { "root:7", "child:7", "grandchild:7" })
                    Assert.AreEqual(1, heard.FindAll(h => h == name).Count, name + " once");
                Assert.AreEqual(4, heard.Count, "one of the two roots, the other gone by its turn: " + string.Join(" ", heard.ToArray()));
            }
        }

        [Test]
        public void HierarchyHelpers()
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                GameObject root = f.Object("root"), child = f.Object("child"), grandchild = f.Object("grandchild");
                child.transform.parent = root.transform;
                grandchild.transform.parent = child.transform;
                GameUtils.SetLayerRecursively(root, 9);
                Assert.AreEqual("9 9 9", root.layer + " " + child.layer + " " + grandchild.layer, "three levels");

                Transform transform = child.transform;
                object[,] cases = { { root, root }, { transform, child }, { "text", null }, { null, null } };
                for (int i = 0; i < cases.GetLength(0); i++)
                    Assert.IsTrue(GameUtils.AsGameObject(cases[i, 0]) == (GameObject)cases[i, 1], "AsGameObject case " + i);

                Assert.IsTrue(GameUtils.FindInParents(grandchild.transform) == null, "no screen root above");
                ScreenRoot screenRoot = root.AddComponent<ScreenRoot>();
                Assert.IsTrue(GameUtils.FindInParents(grandchild.transform) == screenRoot, "the root two levels up");
                Assert.IsTrue(GameUtils.FindInParents(null) == null, "no transform");
            }
        }

        [Test]
        public void ShuffleDrawsOncePerSwapThroughTheGameRandom()
        {
            CountingRandom random = new CountingRandom();
            BoardRandom.Source = random;
            try
            {
                // count, draws, result (the source always answers its lower bound)
                object[,] cases = { { 0, "", "" }, { 1, "", "0" }, { 2, "0..2", "1 0" }, { 4, "0..4 0..3 0..2", "1 2 3 0" } };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    random.draws.Clear();
                    List<int> list = new List<int>();
                    for (int n = 0; n < (int)cases[i, 0]; n++)
                        list.Add(n);
                    GameUtils.Shuffle(list);
                    Assert.AreEqual(cases[i, 1], string.Join(" ", random.draws.ToArray()), "draws for " + cases[i, 0]);
                    Assert.AreEqual(cases[i, 2], string.Join(" ", list.ConvertAll(n => n.ToString()).ToArray()), "order for " + cases[i, 0]);
                    Assert.AreEqual(string.Join(" ", list.ConvertAll(n => n.ToString()).ToArray()),
                                    string.Join(" ", Array.ConvertAll(GameUtils.ToArray(list), n => n.ToString())), "ToArray keeps the order");
                }
            }
            finally
            {
                BoardRandom.Source = BoardRandom.Engine;
            }
        }

        [Test]
        public void MembersAreReadByKind()
        {
            Members target = new Members();
            Assert.AreEqual(4, GameUtils.ReadMember<int>(target, "field", 0), "field");
            Assert.AreEqual("p", GameUtils.ReadMember<string>(target, "Property", 1), "property");
            Assert.AreEqual(2.5f, GameUtils.ReadMember<float>(target, "Method", 2), "method");
            Assert.AreEqual(0, GameUtils.ReadMember<int>(target, "field", 3), "another kind");
            List<string> lines = SceneHelperFixture.Logged(() =>
                Assert.AreEqual(0, GameUtils.ReadMember<int>(target, "missing", 0), "a missing member"));
            Assert.IsTrue(lines.Exists(l => l.Contains("missing")), "the missing member is reported");
        }

        [Test]
        public void BreadcrumbsGoToTheLogThenTheCrashReporter()
        {
            CrashReporterClient reporter = new CrashReporterClient();
            EventLog.CrashReporter = reporter;
            try
            {
                List<string> lines = SceneHelperFixture.Logged(() => Breadcrumbs.Leave("opened the shop"));
                Assert.IsTrue(lines.Contains("opened the shop"), "logged");
                Assert.AreEqual("opened the shop", string.Join("|", reporter.Breadcrumbs.ToArray()), "left with the reporter");
            }
            finally
            {
                EventLog.CrashReporter = null;
            }
        }

        private static void Tap(ImageSequenceScreen screen, EventType type)
        {
            VantuTests.GUILayoutTests.InPass(type, new Vector2(5, 5), () => screen.OnGUI());
        }

        [Test]
        public void ImageSequenceStepsOnTapsAndEndsWithTheNextScene()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                Texture2D a = new Texture2D(2, 2), b = new Texture2D(2, 2);
                f.made.Add(a);
                f.made.Add(b);
                // images, next scene, taps, index after, whether a level load was asked for
                object[,] cases = {
                    { new Texture[] { a, b }, "", 1, 1, false },
                    { new Texture[] { a, b }, "", 3, 1, false },
                    { new Texture[] { a }, "NoSuchLevel", 1, 0, true },
                    { new Texture[0], "NoSuchLevel", 1, 0, true },
                    { null, "NoSuchLevel", 1, 0, true },
                    { null, "", 2, 0, false },
                };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    ImageSequenceScreen screen = f.Object("images " + i).AddComponent<ImageSequenceScreen>();
                    screen.Images = (Texture[])cases[i, 0];
                    screen.NextScene = (string)cases[i, 1];
                    List<string> lines = SceneHelperFixture.Logged(() =>
                    {
                        Tap(screen, EventType.Repaint);
                        for (int t = 0; t < (int)cases[i, 2]; t++)
                            Tap(screen, EventType.MouseDown);
                    });
                    Assert.AreEqual(cases[i, 3], screen.index, "index, case " + i);
                    Assert.AreEqual(cases[i, 4], lines.Exists(l => l.Contains("NoSuchLevel")), "a level load, case " + i + ": " + string.Join("|", lines.ToArray()));
                }
            }
        }
    }
}
