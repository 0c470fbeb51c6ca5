using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // An asynchronous request of the engine; m_NativeRecord is set by the engine when it creates
    // the object.
    [StructLayout(LayoutKind.Sequential)]
    public class AsyncOperation : YieldInstruction
    {
        internal IntPtr m_NativeRecord;

        public AsyncOperation()
        {
        }

        // Gives the engine's operation back; the release itself waits for the main thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();

        ~AsyncOperation()
        {
            // An operation a script made with new has no native record: raising here would
            // end the process from the finalizer thread.
            if (m_NativeRecord != IntPtr.Zero)
                InternalDestroy();
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        // Null until the bundle is made.
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableCompatibilityChecks();
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleRequest : AsyncOperation
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class ResourceRequest : AsyncOperation
    {
    }
}
