using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The engine's frame clock: scaled and unscaled time, the frame count and real time.
    public static class Time
    {
        public static extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float deltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float unscaledTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float unscaledDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // 0 to 100; other values are logged and ignored.
        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern int frameCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float realtimeSinceStartup
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
