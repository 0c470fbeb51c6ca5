using System.Globalization;
using VantuEngine;

namespace Game
{
    // Shows that touches reach the game's scripts: reports every touch that begins or ends, with
    // its finger and where it is on the screen (pixels, origin bottom left), as Input gives them.
    public class TouchLogger : MonoBehaviour
    {
        private static readonly string[] s_Phases = { "began", "moved", "stationary", "ended", "cancelled" };

        void Update()
        {
            int count = Input.touchCount;
            for (int i = 0; i < count; i++)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.phase == TouchPhase.Moved || touch.phase == TouchPhase.Stationary)
                    continue;
                int phase = (int)touch.phase;
                string text = string.Format(CultureInfo.InvariantCulture,
                                            "TouchLogger: finger {0} {1} at ({2:F0}, {3:F0}), taps {4}\n",
                                            touch.fingerId, phase >= 0 && phase < s_Phases.Length ? s_Phases[phase] : "?",
                                            touch.position.x, touch.position.y, touch.tapCount);
                System.IO.VantuLogWriter.WriteStringToVantuLog(text);
            }
        }
    }
}
