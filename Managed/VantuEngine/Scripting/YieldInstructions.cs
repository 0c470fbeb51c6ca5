using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // What a coroutine may yield; the engine recognises each kind by its class and reads the
    // first field of each directly, so field order is fixed.
    [StructLayout(LayoutKind.Sequential)]
    public class YieldInstruction
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Delay;

        public WaitForSeconds(float seconds)
        {
            m_Delay = seconds;
        }
    }

    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }

    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }

    // The handle of a running coroutine; m_NativeRecord is set by the engine.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr m_NativeRecord;

        private Coroutine()
        {
        }

        // The engine frees its record once it no longer runs the coroutine either.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}
