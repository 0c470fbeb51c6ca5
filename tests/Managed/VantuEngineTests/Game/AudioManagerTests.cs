using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    public class AudioManagerTests
    {
        private static readonly string[] Keys = { AudioManager.EffectsVolumeKey, AudioManager.MusicVolumeKey,
                                                  AudioManager.EffectsMuteKey, AudioManager.MusicMuteKey };

        private static void ClearKeys()
        {
            foreach (string key in Keys)
                PlayerPrefs.DeleteKey(key);
            PlayerPrefs.Save();
        }

        private static void DropManager()
        {
            if (AudioManager.instance != null && AudioManager.instance.root != null)
                Object.DestroyImmediate(AudioManager.instance.root);
            AudioManager.instance = null;
        }

        // The audio kit on its manual output, a coroutine host, no stored audio settings and a
        // manager made afresh; all gone afterwards.
        private static void Run(Action<SceneHelperFixture> test)
        {
            Assert.IsTrue(TestPlatform.StartAudio(false), "the audio kit starts");
            ClearKeys();
            try
            {
                using (SceneHelperFixture f = new SceneHelperFixture())
                {
                    f.Object("host").AddComponent<CoroutineHost>();
                    AudioManager.CreateInstance();
                    try
                    {
                        test(f);
                    }
                    finally
                    {
                        DropManager();
                    }
                }
            }
            finally
            {
                ClearKeys();
                TestPlatform.StopAudio();
            }
        }

        // A clip of a tenth of a second.
        private static SoundEffect Sound(SceneHelperFixture f, string name, SoundKind kind)
        {
            SoundEffect sound = f.Asset<SoundEffect>(name);
            sound.kind = kind;
            sound.clip = AudioClip.Create(name, 4800, 1, 48000, false, false);
            float[] samples = new float[4800];
            for (int i = 0; i < samples.Length; i++)
                samples[i] = 0.25f;
            sound.clip.SetData(samples, 0);
            f.made.Add(sound.clip);
            return sound;
        }

        [Test]
        public void TheChannelsStartAtTheDefaultsAndKeepWhatIsSet()
        {
            Run(f =>
            {
                AudioManager m = AudioManager.instance;
                Assert.IsTrue(AudioManager.Exists() && m.root != null && m.voices.Count == 0, "a manager");
                Assert.IsTrue(m.effectsSource.transform.parent == m.root.transform && m.musicSource.transform.parent == m.root.transform,
                              "the sources under the holder");
                Assert.IsTrue(AudioManager.GetVolume(false) == 0.75f && AudioManager.GetVolume(true) == 0.75f, "volume 0.75");
                Assert.IsTrue(!AudioManager.IsMuted(false) && !AudioManager.IsMuted(true), "not muted");
                Assert.IsTrue(TestPlatform.SourceLoops(m.musicSource) && !TestPlatform.SourceLoops(m.effectsSource), "the music loops");

                AudioManager.SetVolume(0.5f, false);
                AudioManager.SetVolume(0.25f, true);
                AudioManager.SetMuted(true, true);
                Assert.IsTrue(AudioManager.GetVolume(false) == 0.5f && AudioManager.GetVolume(true) == 0.25f, "set volumes");
                Assert.IsTrue(!AudioManager.IsMuted(false) && AudioManager.IsMuted(true), "the music muted");
                Assert.IsTrue(m.effectsVolume == 0.5f && m.musicVolume == 0.25f, "the settings later sounds scale by");

                // A new run reads them back.
                PlayerPrefs.Save();
                TestPlatform.ReloadPreferences();
                DropManager();
                AudioManager.CreateInstance();
                Assert.IsTrue(AudioManager.GetVolume(false) == 0.5f && AudioManager.GetVolume(true) == 0.25f, "volumes kept");
                Assert.IsTrue(!AudioManager.IsMuted(false) && AudioManager.IsMuted(true), "mute kept");
                Assert.IsTrue(AudioManager.instance.effectsVolume == 0.5f, "the new start volume");
                AudioManager.SetMuted(true, false);
                AudioManager.SetMuted(false, true);
                PlayerPrefs.Save();
                TestPlatform.ReloadPreferences();
                DropManager();
                AudioManager.CreateInstance();
                Assert.IsTrue(AudioManager.IsMuted(false) && !AudioManager.IsMuted(true), "mute switched both ways");
            });
        }

        [Test]
        public void MusicGoesOnUnlessRestartedAndIsScaledByTheChannelsStartVolume()
        {
            Run(f =>
            {
                AudioSource music = AudioManager.instance.musicSource;
                SoundEffect theme = Sound(f, "theme", SoundKind.Music);
                theme.volume = 0.5f;
                theme.pitch = 1.5f;
                Assert.IsTrue(AudioManager.Play(theme) == music && music.isPlaying && music.clip == theme.clip, "plays");
                Assert.IsTrue(music.volume == 0.375f && TestPlatform.SourcePitch(music) == 1.5f, "volume times the start volume, pitch");

                // Stopped by hand: a replay without restart leaves it, but sets volume and pitch.
                music.Stop();
                theme.volume = 1f;
                theme.pitch = 0.5f;
                AudioManager.Play(theme);
                Assert.IsTrue(!music.isPlaying && music.volume == 0.75f && TestPlatform.SourcePitch(music) == 0.5f, "not restarted");
                theme.restart = true;
                AudioManager.Play(theme);
                Assert.IsTrue(music.isPlaying, "restarted");

                SoundEffect other = Sound(f, "other", SoundKind.Music);
                music.Stop();
                AudioManager.Play(other);
                Assert.IsTrue(music.isPlaying && music.clip == other.clip, "another clip starts");

                AudioManager.StopChannel(2);
                Assert.IsTrue(music.isPlaying, "channel 2 is none");
                AudioManager.StopChannel(1);
                Assert.IsTrue(music.isPlaying, "channel 1 is the effects");
                AudioManager.StopChannel(0);
                Assert.IsTrue(!music.isPlaying, "channel 0 is the music");
                AudioManager.Play(other);
                AudioManager.Stop(other);
                Assert.IsTrue(!music.isPlaying, "stopped by its sound");

                SoundEffect silent = f.Asset<SoundEffect>("silent");
                Assert.IsTrue(AudioManager.Play(silent) == null && AudioManager.Play(null) == null, "no clip, no source");
                AudioManager.Stop(silent);
                AudioManager.Stop(null);
                SoundEffect shot = Sound(f, "shot", SoundKind.OneShot);
                Assert.IsTrue(AudioManager.Play(shot) == AudioManager.instance.effectsSource, "a one-shot on the effects");
                shot.kind = (SoundKind)7;
                Assert.IsTrue(AudioManager.Play(shot) == null, "an unknown kind plays nothing");
            });
        }

        [Test]
        public void VoicesAreSourcesOfTheirOwnReleasedAfterTheirClip()
        {
            Run(f =>
            {
                AudioManager m = AudioManager.instance;
                SoundEffect cry = Sound(f, "cry", SoundKind.Voice);
                cry.volume = 0.5f;
                cry.pitch = 2f;
                cry.loop = true;
                cry.priority = 7;
                AudioSource voice = AudioManager.Play(cry);
                Assert.IsTrue(voice != null && m.voices.Count == 1 && m.voices[0] == voice, "a voice");
                Assert.IsTrue(voice.gameObject.name == AudioManager.VoicePrefix + "cry" && voice.transform.parent == m.root.transform,
                              "named after its sound, under the holder");
                Assert.IsTrue(voice.volume == 0.375f && TestPlatform.SourcePitch(voice) == 2f && TestPlatform.SourceLoops(voice) &&
                                  TestPlatform.SourcePriority(voice) == 7 && voice.isPlaying,
                              "its settings");
                GameObject voiceObject = voice.gameObject;
                SceneHelperFixture.Step(4, 0.02f);
                Assert.IsTrue(m.voices.Count == 1, "still there before the clip's length");
                SceneHelperFixture.Step(4, 0.02f);
                Assert.IsTrue(m.voices.Count == 0 && voiceObject == null, "released after 0.1 s");

                AudioSource live = AudioManager.Play(cry);
                AudioManager.SetMuted(true, false);
                AudioManager.SetVolume(0.2f, false);
                Assert.IsTrue(live.mute && Mathf.Abs(live.volume - 0.1f) < 1e-6f, "muting and the setting reach live voices, which keep their own volume: " + live.volume);
                AudioSource later = AudioManager.Play(cry);
                Assert.IsTrue(later.mute && Mathf.Abs(later.volume - 0.1f) < 1e-6f, "a voice played later takes the mute and the setting: " + later.volume);
                Assert.IsTrue(AudioManager.GetVolume(false) == 0.2f, "the setting reads back");
                SoundEffect song = Sound(f, "song", SoundKind.Music);
                song.volume = 0.5f;
                AudioManager.Play(song);
                AudioManager.SetVolume(0.2f, true);
                Assert.IsTrue(Mathf.Abs(m.musicSource.volume - 0.1f) < 1e-6f && AudioManager.GetVolume(true) == 0.2f, "the playing music keeps its own volume: " + m.musicSource.volume);
                song.volume = 1f;
                AudioManager.Play(song);
                Assert.IsTrue(Mathf.Abs(m.musicSource.volume - 0.2f) < 1e-6f, "a later music sound scales by the setting, not the start-up one: " + m.musicSource.volume);
                AudioManager.Stop(song);
                Assert.IsTrue(AudioManager.GetNamedVoice("feedback").mute, "a named voice too");
                AudioManager.SetMuted(false, false);
                Assert.IsTrue(!live.mute && !later.mute, "unmuted");
                AudioManager.Stop(cry);
                Assert.IsTrue(!live.isPlaying && !later.isPlaying, "voices stopped by their sound");
            });
        }

        [Test]
        public void NamedVoicesAreFoundMadeAndRemoved()
        {
            Run(f =>
            {
                AudioManager m = AudioManager.instance;
                AudioSource feedback = AudioManager.GetNamedVoice("feedback");
                Assert.IsTrue(feedback != null && feedback.gameObject.name == AudioManager.VoicePrefix + "feedback", "made");
                Assert.IsTrue(feedback.volume == 0.75f && !feedback.mute && !TestPlatform.SourceLoops(feedback), "with the effects' settings");
                Assert.IsTrue(AudioManager.GetNamedVoice("feedback") == feedback && m.voices.Count == 1, "found again");
                AudioSource other = AudioManager.GetNamedVoice("other");
                Assert.IsTrue(other != feedback && m.voices.Count == 2, "another name, another voice");
                GameObject held = feedback.gameObject;
                Assert.IsTrue(AudioManager.RemoveNamedVoice("feedback") && m.voices.Count == 1, "removed");
                SceneHelperFixture.Step();
                Assert.IsTrue(held == null, "its object destroyed");
                Assert.IsTrue(!AudioManager.RemoveNamedVoice("feedback"), "not there any more");
            });
        }
    }
}
