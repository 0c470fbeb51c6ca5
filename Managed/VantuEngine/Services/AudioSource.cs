using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Plays clips on its game object: the game's music and effects. Volume is clamped to 0..1
    // and priority to 0..255; an infinite or NaN pitch is ignored with a warning. Scripts set
    // pitch, loop and priority but do not read them back.
    public sealed class AudioSource : Behaviour
    {
        public extern float volume
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float pitch
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern AudioClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // A non-zero delay counts samples at 44100 Hz (and is warned as deprecated).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(ulong delay);

        public void Play()
        {
            Play(0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();

        public extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // A null or destroyed clip plays nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayOneShot(AudioClip clip, float volumeScale);

        public void PlayOneShot(AudioClip clip)
        {
            PlayOneShot(clip, 1.0f);
        }

        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool mute
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
