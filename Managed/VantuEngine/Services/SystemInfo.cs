using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The device's and the graphics device's facts.
    public sealed class SystemInfo
    {
        public static extern string operatingSystem
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string graphicsDeviceVersion
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int graphicsShaderLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string deviceUniqueIdentifier
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string deviceName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string deviceModel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // 1: a handheld device.
        public static extern int deviceType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
