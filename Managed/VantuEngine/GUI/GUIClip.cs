using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The clip frames of GUI code: groups and scroll views push a rectangle, points convert
    // between the innermost frame and the screen, and the GUI matrix is read and written.
    public static class GUIClip
    {
        public static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }

        public static Vector2 Unclip(Vector2 pos)
        {
            Unclip_Vector2(ref pos);
            return pos;
        }

        static void Unclip_Vector2(ref Vector2 pos) { INTERNAL_CALL_Unclip_Vector2(ref pos); }

        public static Vector2 Clip(Vector2 absolutePos)
        {
            Clip_Vector2(ref absolutePos);
            return absolutePos;
        }

        static void Clip_Vector2(ref Vector2 absolutePos) { INTERNAL_CALL_Clip_Vector2(ref absolutePos); }

        public static void SetMatrix(Matrix4x4 m) { INTERNAL_CALL_SetMatrix(ref m); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Pop();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 absolutePos);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 GetMatrix();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);
    }
}
