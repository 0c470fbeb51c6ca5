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
        // The playing music's and each voice's own volume, which the channel's setting scales.
        private float m_MusicOwnVolume = 1f;
        private readonly Dictionary<AudioSource, float> m_VoiceOwnVolumes = new Dictionary<AudioSource, float>();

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
                m.m_MusicOwnVolume = sound.volume;
                m.musicSource.volume = sound.volume * m.musicVolume;
                m.musicSource.pitch = sound.pitch;
                return m.musicSource;
            case SoundKind.Voice:
                // A voice takes the effects channel's mute, also when it is played after muting.
                AudioSource voice = m.CreateSource(VoicePrefix + sound.name, false, sound.volume * m.effectsVolume,
                                                   m.effectsSource.mute, sound.loop);
                m.voices.Add(voice);
                m.m_VoiceOwnVolumes[voice] = sound.volume;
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
            m_VoiceOwnVolumes.Remove(voice);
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

        // The channel's setting, which the sounds played later scale by too; a playing sound keeps
        // its own volume times the new setting.
        public static void SetVolume(float volume, bool music)
        {
            AudioManager m = instance;
            if (music)
            {
                m.musicVolume = volume;
                m.musicSource.volume = m.m_MusicOwnVolume * volume;
                PlayerPrefs.SetFloat(MusicVolumeKey, volume);
                return;
            }
            m.effectsVolume = volume;
            m.effectsSource.volume = volume;
            PlayerPrefs.SetFloat(EffectsVolumeKey, volume);
            foreach (AudioSource voice in m.voices)
                if (voice != null)
                {
                    float own;
                    voice.volume = (m.m_VoiceOwnVolumes.TryGetValue(voice, out own) ? own : 1f) * volume;
                }
        }

        // The channel's setting (what the player set, not the playing sound's own share).
        public static float GetVolume(bool music)
        {
            return music ? instance.musicVolume : instance.effectsVolume;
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
