using System.Runtime.InteropServices;

namespace VantuEngine
{
    // A colour or depth buffer of a render target; the second word is the native buffer handle.
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal int m_BufferPtr;
    }
}
