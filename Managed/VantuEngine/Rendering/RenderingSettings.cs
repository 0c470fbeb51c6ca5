using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The active scene's fog; each change reaches the device at once.
    public static class RenderSettings
    {
        public static extern bool fog
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static Color fogColor
        {
            set { INTERNAL_set_fogColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_fogColor(ref Color value);

        public static extern float fogStartDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern float fogEndDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }

    public enum ColorSpace
    {
        Uninitialized = -1,
        Gamma = 0,
        Linear = 1,
    }

    public static class QualitySettings
    {
        // Mipmap levels dropped from every texture at the current quality level.
        public static extern int masterTextureLimit
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern ColorSpace activeColorSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
