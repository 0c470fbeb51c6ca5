using System.Runtime.InteropServices;

namespace VantuEngine
{
    // The text forms of the value types: composite formatting with the default format provider.
    public sealed class StringFormatter
    {
        public static string Format(string format, object[] args)
        {
            return string.Format(format, args);
        }
    }

    // A float's IEEE bit pattern, read without allocating: the value types hash these bits, so
    // that -0 and 0 (and differently encoded NaNs) hash apart.
    [StructLayout(LayoutKind.Explicit)]
    internal struct FloatBits
    {
        [FieldOffset(0)] public float value;
        [FieldOffset(0)] public int bits;

        public static int Of(float value)
        {
            FloatBits converter = new FloatBits();
            converter.bits = 0;
            converter.value = value;
            return converter.bits;
        }
    }

    // Single-precision thresholds shared by the value types.
    internal static class ValueConstants
    {
        // Squared form of a distance of 1e-5: below it, the tolerant operators call values equal.
        public const float kEqualitySqrThreshold = 9.99999944E-11f;
        // A vector not longer than this normalizes to zero.
        public const float kNormalizeThreshold = 9.99999975E-06f;
        public const float kRad2Deg = 57.2957802f;
        public const float kDeg2Rad = 0.0174532924f;
    }
}
