using System.Globalization;
using VantuEngine;

namespace Game
{
    // Writes what the gesture hub reports of one finger to the log: its touch-down and touch-up
    // and its drag, with positions and movements in pixels. The touch-down also goes to the
    // on-screen debug log.
    public class GestureEventLog : MonoBehaviour
    {
        void OnEnable()
        {
            GestureManager.OnTouchDown += TouchDown;
            GestureManager.OnTouchUp += TouchUp;
            GestureManager.OnDragStart += DragStart;
            GestureManager.OnDrag += Drag;
            GestureManager.OnDragEnd += DragEnd;
        }

        void OnDisable()
        {
            GestureManager.OnTouchDown -= TouchDown;
            GestureManager.OnTouchUp -= TouchUp;
            GestureManager.OnDragStart -= DragStart;
            GestureManager.OnDrag -= Drag;
            GestureManager.OnDragEnd -= DragEnd;
        }

        private static void Write(string what, Vector2 at, string by)
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog(
                string.Format(CultureInfo.InvariantCulture, "GestureEventLog: {0} at ({1:F0}, {2:F0}){3}\n", what, at.x, at.y, by));
        }

        private static string By(DragInfo drag)
        {
            return string.Format(CultureInfo.InvariantCulture, " by ({0:F0}, {1:F0})", drag.delta.x, drag.delta.y);
        }

        private void TouchDown(Vector2 at)
        {
            Write("touch down", at, "");
            DebugOverlay.Log("TOUCH DOWN AT " + at.x.ToString("F0", CultureInfo.InvariantCulture));
        }

        private void TouchUp(Vector2 at) { Write("touch up", at, ""); }
        private void DragStart(DragInfo drag) { Write("drag start", drag.position, By(drag)); }
        private void Drag(DragInfo drag) { Write("drag", drag.position, By(drag)); }
        private void DragEnd(DragInfo drag) { Write("drag end", drag.position, By(drag)); }
    }
}
