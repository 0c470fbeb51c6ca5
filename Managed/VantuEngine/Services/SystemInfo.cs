using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The operating system, the graphics device and the device's identity.
    public static class SystemInfo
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

        // 1, a handheld device, on this player.
        public static extern int deviceType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }

    // The device generation, derived by the platform from the hardware model.
    public static class iPhone
    {
        public static extern int generation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
