using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Sampled sound: an asset loaded from content, or a clip a script makes with Create and fills
    // through SetData or, streamed, through its reader callback as it plays. Samples cross as
    // interleaved floats, one per channel per sample frame.
    public sealed class AudioClip : Object
    {
        // Fills data with interleaved samples.
        public delegate void PCMReaderCallback(float[] data);
        // The new read position, in samples.
        public delegate void PCMSetPositionCallback(int position);

        private PCMReaderCallback m_PCMReaderCallback;
        private PCMSetPositionCallback m_PCMSetPositionCallback;

        private AudioClip()
        {
        }

        // Seconds.
        public extern float length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Sample frames.
        public extern int samples
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int channels
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int frequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isReadyToPlay
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetData(float[] data, int offsetSamples);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetData(float[] data, int offsetSamples);

        private const int MaxChannels = 8;

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D,
                                       bool stream)
        {
            return Create(name, lengthSamples, channels, frequency, _3D, stream, null, null);
        }

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D,
                                       bool stream, PCMReaderCallback pcmreadercallback)
        {
            return Create(name, lengthSamples, channels, frequency, _3D, stream, pcmreadercallback, null);
        }

        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool _3D,
                                       bool stream, PCMReaderCallback pcmreadercallback,
                                       PCMSetPositionCallback pcmsetpositioncallback)
        {
            if (name == null)
                throw new NullReferenceException();
            if (lengthSamples <= 0)
                throw new ArgumentException("Length of created clip must be larger than 0", "lengthSamples");
            if (channels <= 0)
                throw new ArgumentException("Number of channels in created clip must be greater than 0",
                                            "channels");
            // The audio system mixes at most this many channels of one sound: a larger count
            // would make a clip that never gets a sound, or (past 16 bits) a wrong count.
            if (channels > MaxChannels)
                throw new ArgumentException("Number of channels in created clip must be at most " + MaxChannels,
                                            "channels");
            if (frequency <= 0)
                throw new ArgumentException("Frequency in created clip must be greater than 0", "frequency");
            AudioClip clip = Construct_Internal();
            if (pcmreadercallback != null)
                clip.m_PCMReaderCallback =
                    (PCMReaderCallback)Delegate.Combine(clip.m_PCMReaderCallback, pcmreadercallback);
            if (pcmsetpositioncallback != null)
                clip.m_PCMSetPositionCallback = (PCMSetPositionCallback)Delegate.Combine(
                    clip.m_PCMSetPositionCallback, pcmsetpositioncallback);
            clip.Init_Internal(name, lengthSamples, channels, frequency, _3D, stream);
            return clip;
        }

        // The engine calls these two by name to stream a script-made clip.
        public void InvokePCMReaderCallback_Internal(float[] data)
        {
            if (m_PCMReaderCallback != null)
                m_PCMReaderCallback(data);
        }

        public void InvokePCMSetPositionCallback_Internal(int position)
        {
            if (m_PCMSetPositionCallback != null)
                m_PCMSetPositionCallback(position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AudioClip Construct_Internal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init_Internal(string name, int lengthSamples, int channels, int frequency, bool _3D,
                                          bool stream);
    }
}
