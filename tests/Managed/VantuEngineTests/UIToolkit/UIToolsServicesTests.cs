using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Records the order in which calls by name reach it.
    public class NamedCallProbe : MonoBehaviour
    {
        public static List<string> calls = new List<string>();

        private void Ping()
        {
            calls.Add(gameObject.name);
        }

        public void Fail()
        {
            throw new InvalidOperationException("raised by the handler");
        }

        public void OnNotice(object argument)
        {
            calls.Add(gameObject.name + ":" + argument);
        }
    }

    // The master volume of interface sounds, the sounds, files in the persistent folder, the copy
    // buffer, random integers, calls by name and call descriptions.
    public class UIToolsServicesTests
    {
        private const BindingFlags Any = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        private static string VolumeKey
        {
            get { return (string)typeof(UITools).GetField("EffectsVolumeKey", Any).GetValue(null); }
        }

        // The volume cache, the listener cache and the stored preference put back afterwards.
        private static void WithVolumeState(Action body)
        {
            bool loaded = UITools.VolumeLoaded;
            float value = UITools.EffectsVolumeValue;
            AudioListener listener = UITools.ListenerCache;
            bool stored = PlayerPrefs.HasKey(VolumeKey);
            float storedValue = PlayerPrefs.GetFloat(VolumeKey, 1f);
            try
            {
                body();
            }
            finally
            {
                UITools.VolumeLoaded = loaded;
                UITools.EffectsVolumeValue = value;
                UITools.ListenerCache = listener;
                if (stored)
                    PlayerPrefs.SetFloat(VolumeKey, storedValue);
                else
                    PlayerPrefs.DeleteKey(VolumeKey);
                PlayerPrefs.Save();
            }
        }

        // As at the start of a run: nothing read yet.
        private static void NewRun()
        {
            PlayerPrefs.Save();
            TestPlatform.ReloadPreferences();
            UITools.VolumeLoaded = false;
            UITools.EffectsVolumeValue = 1f;
        }

        [Test]
        public void TheMasterVolumeIsReadOnceAndWrittenWhenItChanges()
        {
            WithVolumeState(() =>
            {
                PlayerPrefs.DeleteKey(VolumeKey);
                NewRun();
                Assert.AreEqual(1f, UITools.EffectsVolume, "nothing stored");
                UITools.EffectsVolume = 0.5f;
                Assert.AreEqual(0.5f, UITools.EffectsVolume, "set");
                NewRun();
                Assert.AreEqual(0.5f, UITools.EffectsVolume, "kept for the next run");
                PlayerPrefs.SetFloat(VolumeKey, 0.25f);
                Assert.AreEqual(0.5f, UITools.EffectsVolume, "read once per run");

                // A first set to the start value writes nothing: the stored value is still read.
                PlayerPrefs.SetFloat(VolumeKey, 0.3f);
                NewRun();
                UITools.EffectsVolume = 1f;
                Assert.AreEqual(0.3f, PlayerPrefs.GetFloat(VolumeKey, 0f), "nothing written");
                Assert.AreEqual(0.3f, UITools.EffectsVolume, "the stored value");
            });
        }

        [Test]
        public void InterfaceSoundsPlayOnTheListenersObjectAboveTheThreshold()
        {
            WithVolumeState(() =>
            {
                Assert.AreEqual(0, Object.FindObjectsOfType<AudioListener>().Length, "no listener before");
                UITools.ListenerCache = null;
                UITools.VolumeLoaded = true;
                UITools.EffectsVolumeValue = 0.5f;
                AudioClip clip = AudioClip.Create("click", 480, 1, 48000, false, false);
                GameObject eye = new GameObject("eye");
                try
                {
                    Assert.IsTrue(UITools.PlayUISound(clip) == null, "no listener and no camera");
                    Camera camera = eye.AddComponent<Camera>();
                    TestPlatform.SetTag(eye, 5);
                    Assert.IsTrue(UITools.PlayUISound(null) == null, "no clip");
                    Assert.IsTrue(UITools.PlayUISound(clip, 0.02f) == null, "0.01 is not above 0.01");
                    Assert.IsTrue(eye.GetComponent<AudioListener>() == null, "nothing added for a sound that does not play");
                    AudioSource source = UITools.PlayUISound(clip, 0.03f, 1.5f);
                    Assert.IsTrue(source != null && source.gameObject == eye, "a source on the camera's object");
                    AudioListener listener = eye.GetComponent<AudioListener>();
                    Assert.IsTrue(listener != null && UITools.ListenerCache == listener, "a listener added there");
                    Assert.AreEqual(1.5f, TestPlatform.SourcePitch(source), "the sound's pitch");
                    Assert.IsTrue(UITools.PlayUISound(clip) == source, "the source reused");
                    Assert.AreEqual(1, eye.GetComponents<AudioListener>().Length, "the listener reused");
                    Assert.AreEqual(1f, TestPlatform.SourcePitch(source), "the latest sound's pitch");

                    // An unusable cached listener plays nothing while no other is found.
                    listener.enabled = false;
                    Assert.IsTrue(UITools.PlayUISound(clip) == null, "a disabled listener");
                    Assert.IsTrue(UITools.ListenerCache == listener, "still cached");
                    GameObject ears = new GameObject("ears", typeof(AudioListener));
                    try
                    {
                        AudioSource other = UITools.PlayUISound(clip);
                        Assert.IsTrue(other != null && other.gameObject == ears, "another usable listener found");
                    }
                    finally
                    {
                        Object.DestroyImmediate(ears);
                    }
                    Object.DestroyImmediate(camera);
                }
                finally
                {
                    Object.DestroyImmediate(eye);
                    Object.DestroyImmediate(clip);
                }
            });
        }

        [Test]
        public void SmallFilesStayInsideThePersistentFolder()
        {
            string name = "ui-tools-test.bin";
            string path = Path.Combine(Application.persistentDataPath, name);
            try
            {
                Assert.IsTrue(UITools.HasFileAccess, "this platform has file access");
                Assert.IsTrue(UITools.SaveFile(name, null) && !File.Exists(path), "deleting a missing file");
                Assert.IsTrue(UITools.LoadFile(name) == null, "nothing to load");
                Assert.IsTrue(UITools.SaveFile(name, new byte[] { 1, 2, 3 }), "saved");
                Assert.AreEqual("1 2 3", string.Join(" ", Array.ConvertAll(UITools.LoadFile(name), v => v.ToString())),
                                "loaded");
                Assert.IsTrue(UITools.SaveFile(name, new byte[] { 9 }), "replaced");
                Assert.AreEqual("9", string.Join(" ", Array.ConvertAll(UITools.LoadFile(name), v => v.ToString())),
                                "the new content only");
                Assert.AreEqual(1, Directory.GetFiles(Application.persistentDataPath, name + "*").Length,
                                "nothing left beside it");
                // A write that fails leaves the old content: here the file beside it cannot be made.
                string beside = path + (string)typeof(UITools).GetField("PartialFileSuffix", Any).GetValue(null);
                Directory.CreateDirectory(beside);
                try
                {
                    string raised = "nothing";
                    try
                    {
                        UITools.SaveFile(name, new byte[] { 4, 5 });
                    }
                    catch (Exception e)
                    {
                        raised = e is IOException || e is UnauthorizedAccessException ? "a file system error" : e.ToString();
                    }
                    Assert.AreEqual("a file system error", raised, "the error reaches the caller");
                    Assert.AreEqual("9", string.Join(" ", Array.ConvertAll(UITools.LoadFile(name), v => v.ToString())),
                                    "the old content kept");
                }
                finally
                {
                    Directory.Delete(beside);
                }
                Assert.IsTrue(UITools.SaveFile(name, null) && !File.Exists(path), "null bytes delete");

                // A name that would reach outside the folder is refused with one warning.
                string[] bad = { "../escape.bin", "sub/file.bin", "..", "a\\b", "", null };
                foreach (string b in bad)
                {
                    bool saved = true;
                    byte[] loaded = null;
                    List<string> log = LogCapture.During(() =>
                    {
                        saved = UITools.SaveFile(b, new byte[] { 1 });
                        loaded = UITools.LoadFile(b);
                    });
                    Assert.IsTrue(!saved && loaded == null, "refused: " + b);
                    Assert.AreEqual(2, LogCapture.Count(log, "W:"), "one warning each for " + b);
                }
                Assert.IsTrue(!File.Exists(Path.Combine(Path.GetDirectoryName(Application.persistentDataPath), "escape.bin")),
                              "nothing written outside");

                // The web players have no file access.
                MethodInfo on = typeof(UITools).GetMethod("FileAccessOn", Any);
                RuntimePlatform[] none = { RuntimePlatform.OSXWebPlayer, RuntimePlatform.WindowsWebPlayer };
                RuntimePlatform[] some = { RuntimePlatform.IPhonePlayer, RuntimePlatform.LinuxPlayer,
                                           RuntimePlatform.OSXDashboardPlayer, RuntimePlatform.Android };
                foreach (RuntimePlatform p in none)
                    Assert.IsTrue(!(bool)on.Invoke(null, new object[] { p }), p + " has none");
                foreach (RuntimePlatform p in some)
                    Assert.IsTrue((bool)on.Invoke(null, new object[] { p }), p + " has file access");
            }
            finally
            {
                if (File.Exists(path))
                    File.Delete(path);
            }
        }

        [Test]
        public void TheCopyBufferGoesThroughATextEditor()
        {
            PropertyInfo buffer = typeof(GUIUtility).GetProperty("systemCopyBuffer", Any);
            object before = buffer.GetValue(null, null);
            try
            {
                UITools.Clipboard = "copied text";
                Assert.AreEqual("copied text", UITools.Clipboard, "set then get");
                UITools.Clipboard = "";
                Assert.AreEqual("copied text", UITools.Clipboard, "an empty text is not copied");
                UITools.Clipboard = null;
                Assert.AreEqual("copied text", UITools.Clipboard, "nor is null");
                buffer.SetValue(null, "", null);
                Assert.AreEqual("", UITools.Clipboard, "an empty buffer");
            }
            finally
            {
                buffer.SetValue(null, before, null);
            }
        }

        [Test]
        public void RandomIntegersIncludeTheirMaximum()
        {
            Assert.AreEqual(3, UITools.RandomInclusive(3, 3), "one value");
            bool six = false;
            for (int i = 0; i < 1000; ++i)
            {
                int r = UITools.RandomInclusive(1, 6);
                Assert.IsTrue(r >= 1 && r <= 6, "in range: " + r);
                six |= r == 6;
            }
            Assert.IsTrue(six, "6 drawn");
        }

        [Test]
        public void MethodsAreCalledByNameParentsFirst()
        {
            using (Scratch scratch = new Scratch())
            {
                NamedCallProbe.calls.Clear();
                GameObject root = scratch.Make("root");
                GameObject a = scratch.Make("a", root), a1 = scratch.Make("a1", a), b = scratch.Make("b", root);
                foreach (GameObject go in new[] { root, a, a1, b })
                    go.AddComponent<NamedCallProbe>();
                root.AddComponent<NamedCallProbe>();
                UITools.InvokeByNameRecursive<NamedCallProbe>(root, "Ping");
                Assert.AreEqual("root root a a1 b", string.Join(" ", NamedCallProbe.calls.ToArray()), "depth first");
                NamedCallProbe.calls.Clear();
                UITools.InvokeByName<NamedCallProbe>(a, "Missing");
                UITools.InvokeByName<Transform>(a, "Ping");
                Assert.AreEqual(0, NamedCallProbe.calls.Count, "components without the method are skipped");
                string raised = "nothing";
                try
                {
                    UITools.InvokeByName<NamedCallProbe>(a, "Fail");
                }
                catch (InvalidOperationException e)
                {
                    raised = e.Message;
                }
                Assert.AreEqual("raised by the handler", raised, "the handler's own error");

                UITools.BroadcastToAll("OnNotice", 7);
                NamedCallProbe.calls.Sort(string.CompareOrdinal);
                Assert.AreEqual("a1:7 a:7 b:7 root:7 root:7", string.Join(" ", NamedCallProbe.calls.ToArray()),
                                "every object told");
                NamedCallProbe.calls.Clear();
                UITools.BroadcastToAll("NoSuchHandler");
                Assert.AreEqual(0, NamedCallProbe.calls.Count, "no receiver is no error");
                NamedCallProbe.calls.Clear();
            }
        }

        [Test]
        public void ALifecycleRunNowFillsAPanelWithoutAFrame()
        {
            UIScene.AssertClean();
            UIScene.LoadShaders();
            // Panels update once a frame: a frame of their own, before they exist.
            UIScene.Frame();
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                CountingTexture picture = UIScene.Picture(scratch, "picture", panel.gameObject,
                                                          UIScene.Texture(2, 2, Color.white), 0);
                picture.width = picture.height = 8;
                Assert.AreEqual(0, picture.fills, "nothing filled before");
                UITools.RunLifecycleNow(panel.gameObject);
                Assert.IsTrue(picture.fills > 0, "the widget filled");
                Assert.IsTrue(panel.drawBatches.count > 0, "the panel batched it");
            }
            UIScene.Frame();
        }

        [Test]
        public void CallsAreDescribedByTypeAndMethod()
        {
            // (object, method, description)
            object[][] cases = {
                new object[] { null, "Run", "(null)" },
                new object[] { "text", "Run", "System.String/Run" },
                new object[] { "text", "", "System.String" },
                new object[] { "text", null, "System.String" },
                new object[] { new NamedCallProbe[0], "Run", "VantuTests.UIToolkit.NamedCallProbe[]/Run" },
            };
            foreach (object[] c in cases)
                Assert.AreEqual(c[2], UITools.DescribeCall(c[0], (string)c[1]), "" + c[0] + " " + c[1]);
        }
    }
}
