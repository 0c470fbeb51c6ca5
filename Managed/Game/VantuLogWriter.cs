using System.Runtime.CompilerServices;

// The engine's log writer, an internal call the runtime registers under this name: declared
// here because the system's core library does not carry it.
namespace System.IO
{
    internal static class VantuLogWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void WriteStringToVantuLog(string text);
    }
}
