using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using VantuTests.UIToolkit;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class SettingsLanguageTests
    {
        // The audio manager over the audio kit's manual output, the stored switches and the
        // translation tables as they were, put back at the end.
        private sealed class Screens : IDisposable
        {
            public readonly StartupFixture f = new StartupFixture();
            public readonly LanguageState language = new LanguageState();
            private readonly bool m_HadAudio = AudioManager.Exists();
            private readonly int m_FirstRun = PlayerPrefs.GetInt(LanguagePopup.FirstRunKey, 0);
            private readonly bool m_HadFirstRun = PlayerPrefs.HasKey(LanguagePopup.FirstRunKey);
            public GameObject root;

            public Screens()
            {
                Assert.IsTrue(TestPlatform.StartAudio(false), "the audio kit starts");
                PlayerPrefs.DeleteKey(AudioManager.MusicMuteKey);
                PlayerPrefs.DeleteKey(AudioManager.EffectsMuteKey);
                if (!m_HadAudio)
                    AudioManager.CreateInstance();
                f.Blocker(null);
                Localization.loadFunction = name =>
                {
                    string lower = name.ToLowerInvariant();
                    string text = lower == "english" ? "settings.music.on = Music on\nsettings.music.off = Music off\n" +
                                                       "settings.sound.on = Sound on\nsettings.sound.off = Sound off\n"
                                : lower == "french" ? "settings.music.on = Musique\nsettings.music.off = Sans musique\n" +
                                                      "settings.sound.on = Son\nsettings.sound.off = Sans son\n"
                                : lower == "portuguese" ? "k = v\n" : null;
                    return text != null ? System.Text.Encoding.UTF8.GetBytes(text) : null;
                };
                // No table of an earlier test stands in the way: English is loaded as the current one.
                Localization.Dictionary = new Dictionary<string, string[]>();
                Localization.Load("English", Localization.loadFunction("English"));
                root = f.Object("Root");
                root.AddComponent<UIPanel>();
            }

            public T Add<T>(string name) where T : Component
            {
                GameObject go = new GameObject(name);
                go.transform.parent = root.transform;
                return typeof(T) == typeof(Transform) ? (T)(Component)go.transform : go.AddComponent<T>();
            }

            public SettingsScreen Settings()
            {
                GameObject go = new GameObject("Settings");
                go.transform.parent = root.transform;
                go.SetActive(false);
                SettingsScreen s = go.AddComponent<SettingsScreen>();
                AudioToggles t = go.AddComponent<AudioToggles>();
                t.musicButton = Add<Transform>("Music");
                t.soundButton = Add<Transform>("Sound");
                t.musicLabel = Add<UITextLabel>("MusicLabel");
                t.soundLabel = Add<UITextLabel>("SoundLabel");
                s.audioToggles = t;
                go.SetActive(true);
                StartupFixture.Step(1);
                s.Show();
                return s;
            }

            public void Dispose()
            {
                f.Dispose();
                if (!m_HadAudio && AudioManager.instance != null)
                {
                    Object.DestroyImmediate(AudioManager.instance.root);
                    AudioManager.instance = null;
                }
                PlayerPrefs.DeleteKey(AudioManager.MusicMuteKey);
                PlayerPrefs.DeleteKey(AudioManager.EffectsMuteKey);
                if (m_HadFirstRun)
                    PlayerPrefs.SetInt(LanguagePopup.FirstRunKey, m_FirstRun);
                else
                    PlayerPrefs.DeleteKey(LanguagePopup.FirstRunKey);
                TestPlatform.SetDeviceLanguage(null);
                language.Dispose();
                TestPlatform.StopAudio();
            }
        }

        [Test]
        public void TheAudioSwitchesToggleAndFollowTheLanguage()
        {
            using (Screens s = new Screens())
            {
                SettingsScreen settings = s.Settings();
                AudioToggles t = settings.audioToggles;
                Assert.IsTrue(SettingsScreen.Instance == settings && t.musicLabel.Text == "Music on", "shown, music on: " + t.musicLabel.Text);
                t.OnMusicClicked(null);
                Assert.IsTrue(AudioManager.IsMuted(true) && t.musicLabel.Text == "Music off" &&
                              PlayerPrefs.GetInt(AudioManager.MusicMuteKey, 0) == 1, "muted and stored");
                t.OnMusicClicked(null);
                Assert.IsTrue(!AudioManager.IsMuted(true) && t.musicLabel.Text == "Music on", "two taps: the first state");
                t.OnSoundClicked(null);
                Assert.IsTrue(AudioManager.IsMuted(false) && t.soundLabel.Text == "Sound off" && !AudioManager.IsMuted(true), "sound alone");

                // The language popup opened from the settings refreshes their labels.
                LanguagePopup popup = s.Add<LanguagePopup>("Languages");
                Transform english = s.Add<Transform>("English"), french = s.Add<Transform>("French");
                popup.entries = new[] {
                    new LanguageEntry { button = english, label = s.Add<UITextLabel>("EnglishLabel"), language = "English" },
                    new LanguageEntry { button = french, label = s.Add<UITextLabel>("FrenchLabel"), language = "french" },
                };
                popup.Show();
                Assert.IsTrue(popup.entries[0].label.Color == popup.selectedColor && popup.entries[1].label.Color == popup.normalColor,
                              "the current row marked");
                popup.OnLanguageClicked(french.gameObject);
                Assert.IsTrue(Localization.Language == "french" || Localization.Language == "French", "switched: " + Localization.Language);
                Assert.IsTrue(t.musicLabel.Text == "Musique" && t.soundLabel.Text == "Sans son", "the settings follow: " + t.musicLabel.Text);
                Assert.IsTrue(popup.entries[1].label.Color == popup.selectedColor && popup.entries[1].label.UseGradient, "the new row marked");

                // Tapping the current language changes nothing.
                string before = Localization.Language;
                popup.OnLanguageClicked(french.gameObject);
                Assert.IsTrue(Localization.Language == before && popup.entries[1].label.Color == popup.selectedColor, "unchanged");

                // Hidden, the settings screen is no longer refreshed.
                settings.Hide();
                Assert.IsTrue(SettingsScreen.Instance == null, "hidden: no instance");
                popup.OnLanguageClicked(english.gameObject);
                Assert.AreEqual("Musique", t.musicLabel.Text, "a hidden screen keeps its texts");
            }
        }

        [Test]
        public void ADestroyedSettingsScreenIsForgotten()
        {
            using (Screens s = new Screens())
            {
                SettingsScreen settings = s.Settings();
                Object.DestroyImmediate(settings.gameObject);
                Assert.IsTrue(ReferenceEquals(SettingsScreen.instance, null) && !InputBlocker.IsLocked(), "cleared, its lock given back");
            }
        }

        [Test]
        public void TheFirstLanguageComesFromTheDevice()
        {
            // Language codes, the engine's number for each and the first language they give.
            var cases = new[] {
                new { code = "en", value = 10, name = "English" }, new { code = "fr-CA", value = 14, name = "French" },
                new { code = "DE", value = 15, name = "German" }, new { code = "it", value = 21, name = "Italian" },
                new { code = "pt_BR", value = 28, name = "Portuguese" }, new { code = "es", value = 34, name = "Spanish" },
                new { code = "fi", value = 13, name = "English" }, new { code = "et", value = 11, name = "English" },
                new { code = "xx", value = 40, name = "English" }, new { code = "", value = 40, name = "English" },
            };
            using (Screens s = new Screens())
                foreach (var c in cases)
                {
                    TestPlatform.SetDeviceLanguage(c.code);
                    Assert.AreEqual(c.value, (int)Application.systemLanguage, c.code + ": the device language");
                    Assert.AreEqual(c.name, LanguagePopup.InitialLanguageFor(Application.systemLanguage), c.code + ": the first language");
                }
            using (Screens s = new Screens())
            {
                TestPlatform.SetDeviceLanguage("pt");
                LanguagePopup.ResetInitialLanguageChoice();
                LanguagePopup.ChooseInitialLanguage();
                Assert.IsTrue(Localization.Language == "Portuguese" && PlayerPrefs.GetInt(LanguagePopup.FirstRunKey, 0) == 1, "chosen once");
                TestPlatform.SetDeviceLanguage("fr");
                LanguagePopup.ChooseInitialLanguage();
                Assert.AreEqual("Portuguese", Localization.Language, "a later device change has no effect");
            }
        }
    }
}
