using System;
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
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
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
