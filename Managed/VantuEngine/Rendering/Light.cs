using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The scripts' handle on an engine light: its colour, its intensity (0 to 8) and its range
    // (never negative). Every change refreshes the values the renderer derives from them.
    public sealed class Light : Behaviour
    {
        public Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_color(ref Color value);

        public extern float intensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float range
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
