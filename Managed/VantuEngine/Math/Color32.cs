using System.Runtime.InteropServices;

namespace VantuEngine
{
    // Four byte channels, laid out as the engine's native byte colour.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        public override string ToString()
        {
            return StringFormatter.Format("RGBA({0}, {1}, {2}, {3})", new object[] { r, g, b, a });
        }

        public static implicit operator Color32(Color c)
        {
            return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        }

        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f);
        }

        // The clamped channel times 255, truncated; a NaN channel (which the clamp lets
        // through) gives 0 rather than whatever the processor's conversion makes of it.
        private static byte ToByte(float channel)
        {
            float scaled = Mathf.Clamp01(channel) * 255f;
            if (float.IsNaN(scaled))
                return 0;
            return (byte)(int)scaled;
        }
    }
}
