using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // Offsets of the four sides of a rectangle (a style's border, margin, padding or overflow).
    // A new offset owns its native record; one taken from a style is a view of the style's
    // record and keeps the style alive.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        // Serialization reads and writes the native record through this first field.
        internal IntPtr nativeHandle;
        private readonly object ownerStyle;

        public RectOffset()
        {
            Init();
        }

        internal RectOffset(object sourceStyle, IntPtr source)
        {
            ownerStyle = sourceStyle;
            nativeHandle = source;
        }

        ~RectOffset()
        {
            if (ownerStyle == null)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        public extern int left
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int right
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int top
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int bottom
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // left + right and top + bottom.
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The rectangle grown by the offsets.
        public Rect Add(Rect rect)
        {
            return INTERNAL_CALL_Add(this, ref rect);
        }

        // The rectangle shrunk by the offsets.
        public Rect Remove(Rect rect)
        {
            return INTERNAL_CALL_Remove(this, ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);

        public override string ToString()
        {
            return StringFormatter.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})",
                                          new object[] { left, right, top, bottom });
        }
    }
}
