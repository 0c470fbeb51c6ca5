using System.Collections.Generic;
using System.Globalization;
using VantuEngine;

namespace Game
{
    // Mouse messages of a collider as the real player sends them from the first touch: a box is
    // put under the point the input script touches, right in front of the first camera, and the
    // messages it receives are logged at the end, in the order each first came, with counts.
    public class MouseScript : MonoBehaviour
    {
        private const string Name = "MouseScript";
        // The touch of the input script, in pixels (points doubled, y up).
        private static readonly Vector3 kTouched = new Vector3(200, 736, 0);

        private int m_Frame;
        private bool m_Pressed;
        private MouseTarget m_Target;

        private static void Line(string text)
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog(Name + ": " + text + "\n");
        }

        // Kept under the touched point until the first press: the camera takes its screen
        // during the first frames.
        private void PlaceTarget()
        {
            Camera[] cameras = new Camera[Camera.allCamerasCount];
            Camera.GetAllCameras(cameras);
            Camera camera = cameras.Length > 0 ? cameras[0] : null;
            if (camera == null)
            {
                Line("FAIL no camera");
                return;
            }
            if (m_Target == null)
            {
                GameObject box = new GameObject("Mouse Target");
                box.AddComponent(typeof(BoxCollider));
                m_Target = (MouseTarget)box.AddComponent(typeof(MouseTarget));
                Line("target placed");
            }
            Ray ray = camera.ScreenPointToRay(kTouched);
            m_Target.transform.position = ray.GetPoint(camera.nearClipPlane + 1.0f);
        }

        void Update()
        {
            ++m_Frame;
            if (Input.GetMouseButton(0))
                m_Pressed = true;
            if (!m_Pressed)
                PlaceTarget();
            if (m_Frame != 30 || m_Target == null)
                return;
            Line("order " + string.Join(" ", m_Target.order.ToArray()));
            foreach (string message in m_Target.order)
                Line(string.Format(CultureInfo.InvariantCulture, "{0} x{1}", message, m_Target.counts[message]));
        }
    }

    public class MouseTarget : MonoBehaviour
    {
        public List<string> order = new List<string>();
        public Dictionary<string, int> counts = new Dictionary<string, int>();

        private void Seen(string message)
        {
            int count;
            counts.TryGetValue(message, out count);
            if (count == 0)
                order.Add(message);
            counts[message] = count + 1;
        }

        void OnMouseDown() { Seen("Down"); }
        void OnMouseUp() { Seen("Up"); }
        void OnMouseUpAsButton() { Seen("UpAsButton"); }
        void OnMouseDrag() { Seen("Drag"); }
        void OnMouseEnter() { Seen("Enter"); }
        void OnMouseOver() { Seen("Over"); }
        void OnMouseExit() { Seen("Exit"); }
    }
}
