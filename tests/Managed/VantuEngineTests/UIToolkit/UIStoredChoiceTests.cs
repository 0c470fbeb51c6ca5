using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIStoredChoiceTests
    {
        // A panel and the preference keys a test uses, each put back as it was at the end.
        private sealed class Stored : IDisposable
        {
            public readonly Scratch scratch = new Scratch();
            public readonly GameObject panel;
            private readonly string[] keys;
            private readonly float volume = UITools.EffectsVolume;
            private readonly bool volumeStored = PlayerPrefs.HasKey(VolumeKey);
            private readonly float storedVolume = PlayerPrefs.GetFloat(VolumeKey, 1f);

            public Stored(params string[] keys)
            {
                UIScene.AssertClean();
                panel = UIScene.Panel(scratch, "panel").gameObject;
                this.keys = keys;
                foreach (string k in keys)
                    PlayerPrefs.DeleteKey(k);
            }

            public void Dispose()
            {
                scratch.Dispose();
                foreach (string k in keys)
                    PlayerPrefs.DeleteKey(k);
                UITools.EffectsVolume = volume;
                PlayerPrefs.DeleteKey(VolumeKey);
                if (volumeStored)
                    PlayerPrefs.SetFloat(VolumeKey, storedVolume);
            }
        }

        // The preference the interface volume is kept under.
        private const string VolumeKey = "UIVol";
        private const string SwitchKey = UIStoredChoice.KeyPrefix + "storedSwitch";
        private const string GroupKey = UIStoredChoice.KeyPrefix + "storedGroup";
        private const string ListKey = "storedListKey";

        [Test]
        public void ASwitchStartsOnAndTwoObjectsOfOneNameShareTheKey()
        {
            using (Stored s = new Stored(SwitchKey))
            {
                GameObject first = s.scratch.Make("storedSwitch", s.panel);
                UISwitch a = first.AddComponent<UISwitch>();
                UIStoredChoice choice = first.AddComponent<UIStoredChoice>();
                Assert.AreEqual(SwitchKey, choice.Key, "the key from the name");
                UIScene.Frame();
                Assert.IsTrue(a.Value, "no stored value starts on");
                a.Value = false;
                Assert.AreEqual(0, PlayerPrefs.GetInt(SwitchKey, 5), "stored at the change");

                GameObject second = s.scratch.Make("storedSwitch", s.panel);
                UISwitch b = second.AddComponent<UISwitch>();
                b.StartsOn = true;
                second.AddComponent<UIStoredChoice>();
                UIScene.Frame();
                Assert.IsTrue(!b.Value, "the other object of that name reads the same key");
                first.SetActive(false);
                a.Value = true;
                Assert.AreEqual(0, PlayerPrefs.GetInt(SwitchKey, 5), "a disabled choice no longer stores");
            }
        }

        [Test]
        public void ADropdownKeepsItsSelectionUntilOneIsStored()
        {
            using (Stored s = new Stored(ListKey))
            {
                object[][] cases = {
                    // stored, shown after start
                    new object[] { null, "b" },
                    new object[] { "c", "c" },
                };
                foreach (object[] c in cases)
                {
                    if (c[0] != null)
                        PlayerPrefs.SetString(ListKey, (string)c[0]);
                    GameObject go = s.scratch.Make("list", s.panel);
                    go.SetActive(false);
                    UIDropdownList list = go.AddComponent<UIDropdownList>();
                    list.AddEntry("a");
                    list.AddEntry("b");
                    list.AddEntry("c");
                    list.Value = "b";
                    go.AddComponent<UIStoredChoice>().KeyName = ListKey;
                    go.SetActive(true);
                    UIScene.Frame();
                    Assert.AreEqual((string)c[1], list.Value, "stored " + c[0]);
                    list.Value = "a";
                    Assert.AreEqual("a", PlayerPrefs.GetString(ListKey), "a choice is stored at once");
                    VantuEngine.Object.DestroyImmediate(go);
                }
            }
        }

        [Test]
        public void ARadioGroupBelowTheObjectStoresTheSwitchThatIsOn()
        {
            using (Stored s = new Stored(GroupKey))
            {
                PlayerPrefs.SetString(GroupKey, "y");
                GameObject group = s.scratch.Make("storedGroup", s.panel);
                group.SetActive(false);
                UISwitch x = s.scratch.Make("x", group).AddComponent<UISwitch>();
                UISwitch y = s.scratch.Make("y", group).AddComponent<UISwitch>();
                x.StartsOn = true;
                group.AddComponent<UIStoredChoice>();
                group.SetActive(true);
                UIScene.Frame();
                Assert.IsTrue(!x.Value && y.Value, "the stored name is turned on, the others off");
                x.Value = true;
                y.Value = false;
                group.SetActive(false);
                Assert.AreEqual("x", PlayerPrefs.GetString(GroupKey), "the switch on at disable");
                group.SetActive(true);
                x.Value = false;
                group.SetActive(false);
                Assert.AreEqual("x", PlayerPrefs.GetString(GroupKey), "all off leaves the stored name");
            }
        }

        [Test]
        public void TheVolumeSliderWritesOnlyWhenTurned()
        {
            using (Stored s = new Stored())
            {
                UITools.EffectsVolume = 0.25f;
                PlayerPrefs.DeleteKey(VolumeKey);
                GameObject go = s.scratch.Make("volume", s.panel);
                UIValueBar bar = go.AddComponent<UIValueBar>();
                go.AddComponent<UIVolumeSliderLink>();
                Assert.IsTrue(bar.Value == 0.25f && !PlayerPrefs.HasKey(VolumeKey), "shown, not written, on awake");
                bar.Value = 0.5f;
                Assert.IsTrue(UITools.EffectsVolume == 0.5f && PlayerPrefs.GetFloat(VolumeKey, 0f) == 0.5f,
                              "turning the slider stores the volume at once");
            }
        }

        [Test]
        public void ALanguagePickerFillsItsListWithTheKnownLanguages()
        {
            object[][] cases = {
                // languages known, entries after start
                new object[] { true, "English" },
                new object[] { false, "x,y" },
            };
            foreach (object[] c in cases)
            {
                LocalizationTests.WithLanguages(loads =>
                {
                    if (!(bool)c[0])
                        Localization.loadFunction = language => null;
                    using (Stored s = new Stored())
                    {
                        GameObject go = s.scratch.Make("picker", s.panel);
                        UIDropdownList list = go.AddComponent<UIDropdownList>();
                        list.AddEntry("x");
                        list.AddEntry("y");
                        go.AddComponent<UILanguagePicker>();
                        UIScene.Frame();
                        Assert.AreEqual((string)c[1], string.Join(",", list.Entries.ToArray()), "known " + c[0]);
                        list.Value = "French";
                        Assert.AreEqual("French", Localization.Language, "a choice sets the language, known " + c[0]);
                    }
                });
            }
        }

        [Test]
        public void ALanguagePickerWithoutADropdownWarnsOnce()
        {
            using (Stored s = new Stored())
            {
                GameObject go = s.scratch.Make("picker", s.panel);
                go.AddComponent<UILanguagePicker>();
                List<string> lines = LogCapture.During(() => UIScene.Frames(2));
                Assert.AreEqual(1, LogCapture.Count(lines, "W:UILanguagePicker"), "one warning");
            }
        }
    }
}
