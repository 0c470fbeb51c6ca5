using System.Runtime.CompilerServices;

namespace VantuEngine
{
    public enum TouchPhase
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4,
    }

    // How the input method composes text; handed to the engine unchanged.
    public enum IMECompositionMode
    {
        Auto = 0,
        On = 1,
        Off = 2,
    }

    // The state of keys, the emulated mouse, axes, touches, motion and text input this frame, as
    // the engine's input manager and the platform's touch table hold it.
    public static class Input
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyUpInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyDownInt(int key);

        public static bool GetKey(KeyCode key)
        {
            return GetKeyInt((int)key);
        }

        public static bool GetKeyDown(KeyCode key)
        {
            return GetKeyDownInt((int)key);
        }

        public static bool GetKeyUp(KeyCode key)
        {
            return GetKeyUpInt((int)key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxis(string axisName);

        public static extern bool compensateSensors
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButton(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonDown(int button);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonUp(int button);

        public static extern Vector3 mousePosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string inputString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern Vector3 acceleration
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Touch GetTouch(int index);

        public static extern int touchCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // A snapshot: the array does not follow later frames.
        public static Touch[] touches
        {
            get
            {
                int count = touchCount;
                Touch[] result = new Touch[count];
                for (int i = 0; i < count; ++i)
                    result[i] = GetTouch(i);
                return result;
            }
        }

        public static extern IMECompositionMode imeCompositionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern string compositionString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Vector2 compositionCursorPos
        {
            set { INTERNAL_set_compositionCursorPos(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);
    }
}
