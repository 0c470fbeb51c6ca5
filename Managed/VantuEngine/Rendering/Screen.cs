using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Resolution
    {
        // The fields carry their table names with the m_ prefix: C# cannot hold a field beside
        // the public property of the same name.
        private int m_Width;
        private int m_Height;
        private int m_RefreshRate;

        public int width
        {
            get { return m_Width; }
        }

        public int height
        {
            get { return m_Height; }
        }

        // In hertz; 0 where the platform does not report it.
        public int refreshRate
        {
            get { return m_RefreshRate; }
        }
    }

    // The screen the game renders to: its size, density and resolution, and the requests the
    // screen manager applies between frames.
    public sealed class Screen
    {
        public static extern Resolution currentResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate);

        public static void SetResolution(int width, int height, bool fullscreen)
        {
            SetResolution(width, height, fullscreen, 0);
        }

        public static extern int width
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int height
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern float dpi
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern bool fullScreen
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
