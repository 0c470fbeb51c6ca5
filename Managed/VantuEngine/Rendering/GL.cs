using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Immediate drawing through the graphics device with the pass set before: Begin a
    // primitive, give colours and vertices, End draws them.
    public static class GL
    {
        public const int LINES = 1;
        public const int TRIANGLES = 4;
        public const int TRIANGLE_STRIP = 5;
        public const int QUADS = 7;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Vertex3(float x, float y, float z);

        public static void Vertex(Vector3 v)
        {
            Vertex3(v.x, v.y, v.z);
        }

        public static void Color(Color c)
        {
            INTERNAL_CALL_Color(ref c);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Color(ref Color c);

        // Lines, triangles, a triangle strip or quads; any other mode raises.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Begin(int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void End();
    }

    // Editor drawing: nothing happens in the player.
    public static class Gizmos
    {
        public static void DrawLine(Vector3 from, Vector3 to)
        {
            INTERNAL_CALL_DrawLine(ref from, ref to);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 from, ref Vector3 to);

        public static void DrawIcon(Vector3 center, string name, bool allowScaling)
        {
            INTERNAL_CALL_DrawIcon(ref center, name, allowScaling);
        }

        public static void DrawIcon(Vector3 center, string name)
        {
            DrawIcon(center, name, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawIcon(ref Vector3 center, string name, bool allowScaling);

        public static Color color
        {
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_color(ref Color value);
    }
}
