using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    public enum SoundKind
    {
        // Played over the effects source.
        OneShot = 0,
        // The music source's clip.
        Music = 1,
        // A new source of its own, released after its clip's length.
        Voice = 2,
    }

    // A sound of the game as data: the clip and how the audio manager plays it.
    public class SoundEffect : ScriptableObject
    {
        public AudioClip clip;
        public SoundKind kind;
        public float volume = 1f;
        public float pitch = 1f;
        // Voices only.
        public bool loop;
        public int priority = 128;
        // Music only: restart even when the clip is already set.
        public bool restart;
    }

    // The game's one audio service: an effects source, a music source and any number of voices on
    // a holder kept across scenes. The volume and mute of both channels are kept in the
    // preferences.
    public class AudioManager
    {
        public const float DefaultVolume = 0.75f;
        private const string KeySuffix = "_";
        public const string EffectsVolumeKey = "EffectsVolume" + KeySuffix;
        public const string MusicVolumeKey = "MusicVolume" + KeySuffix;
        public const string EffectsMuteKey = "EffectsMute" + KeySuffix;
        public const string MusicMuteKey = "MusicMute" + KeySuffix;
        public const string VoicePrefix = "Voice ";
        private const string RootName = "Audio";
        private const string EffectsName = "Effects";
        private const string MusicName = "Music";

        public static AudioManager instance;

        public GameObject root;
        public AudioSource effectsSource;
        public AudioSource musicSource;
        public List<AudioSource> voices;
        public float effectsVolume;
        public float musicVolume;

        public static void CreateInstance()
        {
            instance = new AudioManager();
            instance.Init();
        }

        public static bool Exists()
        {
            return instance != null;
        }

        private void Init()
        {
            root = new GameObject(RootName);
            Object.DontDestroyOnLoad(root);
            effectsVolume = PlayerPrefs.GetFloat(EffectsVolumeKey, DefaultVolume);
            bool effectsMuted = PlayerPrefs.GetInt(EffectsMuteKey, 0) != 0;
            effectsSource = CreateSource(EffectsName, true, effectsVolume, effectsMuted, false);
            musicVolume = PlayerPrefs.GetFloat(MusicVolumeKey, DefaultVolume);
            bool musicMuted = PlayerPrefs.GetInt(MusicMuteKey, 0) != 0;
            musicSource = CreateSource(MusicName, true, musicVolume, musicMuted, true);
            voices = new List<AudioSource>();
        }

        private AudioSource CreateSource(string sourceName, bool keepAlive, float volume, bool mute, bool loop)
        {
            GameObject go = new GameObject(sourceName);
            AudioSource source = go.AddComponent<AudioSource>();
            if (keepAlive)
                Object.DontDestroyOnLoad(go);
            go.transform.parent = root.transform;
            source.volume = volume;
            source.mute = mute;
            source.loop = loop;
            return source;
        }

        public static AudioSource Play(SoundEffect sound)
        {
            if (sound == null || sound.clip == null)
                return null;
            AudioManager m = instance;
            switch (sound.kind)
            {
            case SoundKind.OneShot:
                m.effectsSource.PlayOneShot(sound.clip, sound.volume);
                return m.effectsSource;
            case SoundKind.Music:
                if (m.musicSource.clip != sound.clip || sound.restart)
                {
                    m.musicSource.Stop();
                    m.musicSource.clip = sound.clip;
                    m.musicSource.Play();
                }
                m.musicSource.volume = sound.volume * m.musicVolume;
                m.musicSource.pitch = sound.pitch;
                return m.musicSource;
            case SoundKind.Voice:
                // A voice takes the effects channel's mute, also when it is played after muting.
                AudioSource voice = m.CreateSource(VoicePrefix + sound.name, false, sound.volume * m.effectsVolume,
                                                   m.effectsSource.mute, sound.loop);
                m.voices.Add(voice);
                voice.pitch = sound.pitch;
                voice.priority = sound.priority;
                voice.clip = sound.clip;
                voice.Play();
                CoroutineHost.StartRoutine(m.Release(voice, sound.clip.length));
                return voice;
            default:
                return null;
            }
        }

        private IEnumerator Release(AudioSource voice, float seconds)
        {
            yield return new WaitForSeconds(seconds);
            voices.Remove(voice);
            if (voice != null)
                Object.Destroy(voice.gameObject);
        }

        public static void Stop(SoundEffect sound)
        {
            if (sound == null || sound.clip == null)
                return;
            AudioManager m = instance;
            switch (sound.kind)
            {
            case SoundKind.OneShot:
                m.effectsSource.Stop();
                break;
            case SoundKind.Music:
                m.musicSource.Stop();
                break;
            case SoundKind.Voice:
                foreach (AudioSource voice in m.voices)
                    if (voice != null && voice.clip == sound.clip)
                        voice.Stop();
                break;
            }
        }

        // 0 the music, 1 the effects; any other channel nothing.
        public static void StopChannel(int channel)
        {
            if (channel == 0)
                instance.musicSource.Stop();
            else if (channel == 1)
                instance.effectsSource.Stop();
        }

        public static void SetVolume(float volume, bool music)
        {
            AudioManager m = instance;
            if (music)
            {
                m.musicSource.volume = volume;
                PlayerPrefs.SetFloat(MusicVolumeKey, volume);
                return;
            }
            m.effectsSource.volume = volume;
            PlayerPrefs.SetFloat(EffectsVolumeKey, volume);
            foreach (AudioSource voice in m.voices)
                if (voice != null)
                    voice.volume = volume;
        }

        public static float GetVolume(bool music)
        {
            return music ? instance.musicSource.volume : instance.effectsSource.volume;
        }

        public static void SetMuted(bool muted, bool music)
        {
            AudioManager m = instance;
            if (music)
            {
                m.musicSource.mute = muted;
                PlayerPrefs.SetInt(MusicMuteKey, muted ? 1 : 0);
                return;
            }
            m.effectsSource.mute = muted;
            PlayerPrefs.SetInt(EffectsMuteKey, muted ? 1 : 0);
            foreach (AudioSource voice in m.voices)
                if (voice != null)
                    voice.mute = muted;
        }

        public static bool IsMuted(bool music)
        {
            return music ? instance.musicSource.mute : instance.effectsSource.mute;
        }

        public static AudioSource GetNamedVoice(string voiceName)
        {
            AudioManager m = instance;
            string n = VoicePrefix + voiceName;
            foreach (AudioSource voice in m.voices)
                if (voice != null && voice.gameObject.name == n)
                    return voice;
            AudioSource made = m.CreateSource(n, true, m.effectsVolume, m.effectsSource.mute, false);
            m.voices.Add(made);
            return made;
        }

        public static bool RemoveNamedVoice(string voiceName)
        {
            AudioManager m = instance;
            string n = VoicePrefix + voiceName;
            for (int i = 0; i < m.voices.Count; i++)
            {
                AudioSource voice = m.voices[i];
                if (voice == null || voice.gameObject.name != n)
                    continue;
                m.voices.RemoveAt(i);
                Object.Destroy(voice.gameObject);
                return true;
            }
            return false;
        }
    }
}
