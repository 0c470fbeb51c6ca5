using System;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // The base of handles to engine records that are not engine objects; equal by the native
    // pointer, which is zero once the record is gone.
    [StructLayout(LayoutKind.Sequential)]
    public class TrackedReference
    {
        internal IntPtr m_NativeRecord;

        protected TrackedReference()
        {
        }

        public static bool operator ==(TrackedReference x, TrackedReference y)
        {
            object xo = x;
            object yo = y;
            if (yo == null && xo == null)
                return true;
            if (yo == null)
                return x.m_NativeRecord == IntPtr.Zero;
            if (xo == null)
                return y.m_NativeRecord == IntPtr.Zero;
            return x.m_NativeRecord == y.m_NativeRecord;
        }

        public static bool operator !=(TrackedReference x, TrackedReference y)
        {
            return !(x == y);
        }

        // True for a live handle.
        public static implicit operator bool(TrackedReference exists)
        {
            return exists != null;
        }

        public override bool Equals(object o)
        {
            return (o as TrackedReference) == this;
        }

        // The pointer's low 32 bits: a 64-bit address does not fit, and the checked conversion
        // would throw.
        public override int GetHashCode()
        {
            return unchecked((int)m_NativeRecord.ToInt64());
        }
    }
}
