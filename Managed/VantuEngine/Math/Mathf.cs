using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Single-precision math over the class library's double-precision routines.
    public static class Mathf
    {
        // Relative tolerance of Approximately, and its floor: 8 times the smallest normal float.
        private const float kApproximatelyTolerance = 1E-06f;
        private const float kApproximatelyFloor = 1.17549435E-38f * 8f;

        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Asin(float f) { return (float)Math.Asin(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }

        public static float Abs(float f) { return Math.Abs(f); }
        // Raises OverflowException for the smallest int, whose absolute value has no int.
        public static int Abs(int value) { return Math.Abs(value); }

        public static float Min(float a, float b) { return a < b ? a : b; }

        public static float Min(params float[] values)
        {
            int count = values.Length;
            if (count == 0)
                return 0f;
            float result = values[0];
            for (int i = 1; i < count; ++i)
                if (values[i] < result)
                    result = values[i];
            return result;
        }

        public static int Min(int a, int b) { return a < b ? a : b; }

        public static float Max(float a, float b) { return a > b ? a : b; }

        public static float Max(params float[] values)
        {
            int count = values.Length;
            if (count == 0)
                return 0f;
            float result = values[0];
            for (int i = 1; i < count; ++i)
                if (values[i] > result)
                    result = values[i];
            return result;
        }

        public static int Max(int a, int b) { return a > b ? a : b; }

        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }
        public static float Log(float f) { return (float)Math.Log(f); }
        public static float Floor(float f) { return (float)Math.Floor(f); }
        // Halves go to the even neighbour.
        public static float Round(float f) { return (float)Math.Round(f); }
        public static int FloorToInt(float f) { return SaturateToInt(Math.Floor(f)); }
        public static int RoundToInt(float f) { return SaturateToInt(Math.Round(f)); }

        public static float Sign(float f) { return f >= 0f ? 1f : -1f; }

        // The bounds are not reordered, and a NaN value fails both tests and comes back unchanged.
        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        public static float Clamp01(float value)
        {
            if (value < 0f)
                return 0f;
            if (value > 1f)
                return 1f;
            return value;
        }

        public static float Lerp(float a, float b, float t)
        {
            return a + (b - a) * Clamp01(t);
        }

        public static bool Approximately(float a, float b)
        {
            return Abs(b - a) < Max(kApproximatelyTolerance * Max(Abs(a), Abs(b)), kApproximatelyFloor);
        }

        public static float Repeat(float t, float length)
        {
            return t - Floor(t / length) * length;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NextPowerOfTwo(int value);

        // The shortest signed difference, in (-180, 180].
        public static float DeltaAngle(float current, float target)
        {
            float delta = Repeat(target - current, 360f);
            if (delta > 180f)
                delta -= 360f;
            return delta;
        }

        // Truncation that saturates at the int limits instead of wrapping; NaN gives 0.
        private static int SaturateToInt(double value)
        {
            if (double.IsNaN(value))
                return 0;
            if (value >= 2147483647.0)
                return int.MaxValue;
            if (value <= -2147483648.0)
                return int.MinValue;
            return (int)value;
        }
    }

    // Declarative limits of a numeric script field; nothing reads them at run time.
    public sealed class NumericRangeAttribute : FieldDisplayAttribute
    {
        public float min;
        public float max;

        public NumericRangeAttribute(float min, float max)
        {
            this.min = min;
            this.max = max;
        }
    }
}
