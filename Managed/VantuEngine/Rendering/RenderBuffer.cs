using System;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // A colour or depth buffer of a render target; the second field is the native buffer handle,
    // a pointer of the engine's and so as wide as one.
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;
    }
}
