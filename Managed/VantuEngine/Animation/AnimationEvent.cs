using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // A handle on one event record of the engine. The object that the engine hands to an event
    // method does not own its record, which is valid only while that call runs.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        // Neither is public: a script that wrote them would hand the engine a pointer of its own
        // making, or free a record the engine still holds.
        internal IntPtr m_NativeRecord;
        internal int m_OwnsRecord;

        private AnimationEvent()
        {
        }

        ~AnimationEvent()
        {
            if (m_OwnsRecord != 0)
                Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Destroy();

        public extern int intParameter
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
