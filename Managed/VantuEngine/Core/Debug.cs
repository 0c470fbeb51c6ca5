using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Log, warning and error messages and exceptions of scripts, filed in the engine's log.
    public sealed class Debug
    {
        private const string NullText = "Null";

        public static void Log(object message)
        {
            Internal_Log(0, message != null ? message.ToString() : NullText, null);
        }

        public static void LogError(object message)
        {
            Internal_Log(2, message != null ? message.ToString() : NullText, null);
        }

        public static void LogError(object message, Object context)
        {
            Internal_Log(2, message.ToString(), context);
        }

        public static void LogWarning(object message)
        {
            Internal_Log(1, message.ToString(), null);
        }

        public static void LogWarning(object message, Object context)
        {
            Internal_Log(1, message.ToString(), context);
        }

        public static void LogException(Exception exception)
        {
            Internal_LogException(exception, null);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, true);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, 0.0f, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color,
                                                          float duration, bool depthTest);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Break();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_Log(int level, string msg, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_LogException(Exception exception, Object obj);

        public static extern bool isDebugBuild
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
