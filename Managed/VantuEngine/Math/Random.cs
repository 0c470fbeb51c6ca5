using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The engine's one shared generator: its state lives in native code, and every draw here
    // advances it by one step.
    public static class Random
    {
        // Uniform in [0, 1], both ends included.
        public static extern float value
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // In [min, max] (or [max, min]), both ends included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // In [min, max) for min < max, (max, min] for min > max; min itself for min == max.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int RandomRangeInt(int min, int max);
    }
}
