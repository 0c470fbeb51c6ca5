using System.Globalization;
using System.Runtime.InteropServices;
using VantuEngine;

namespace Game
{
    // Shows that touches reach the game's scripts: reports every touch that begins or ends, with
    // its finger and where it is on the screen (pixels, origin bottom left). It reads the
    // platform layer's touch table through the table's own query functions.
    public class TouchLogger : MonoBehaviour
    {
        [StructLayout(LayoutKind.Sequential)]
        private struct TouchRecord
        {
            public int fingerId;
            public float x, y;
            public float rawX, rawY;
            public float deltaX, deltaY;
            public float deltaTime;
            public int tapCount;
            public int phase;
        }

        [DllImport("__Internal")]
        private static extern uint GetTouchCount();

        [DllImport("__Internal")]
        private static extern int GetTouch(uint index, out TouchRecord touch);

        private static readonly string[] s_Phases = { "began", "moved", "stationary", "ended", "cancelled" };

        void Update()
        {
            uint count = GetTouchCount();
            for (uint i = 0; i < count; i++)
            {
                TouchRecord touch;
                if (GetTouch(i, out touch) == 0 || touch.phase == 1 || touch.phase == 2)
                    continue;
                string phase = touch.phase >= 0 && touch.phase < s_Phases.Length ? s_Phases[touch.phase] : "?";
                string text = string.Format(CultureInfo.InvariantCulture,
                                            "TouchLogger: finger {0} {1} at ({2:F0}, {3:F0}), taps {4}\n",
                                            touch.fingerId, phase, touch.x, touch.y, touch.tapCount);
                System.IO.VantuLogWriter.WriteStringToVantuLog(text);
            }
        }
    }
}
