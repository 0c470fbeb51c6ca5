using VantuEngine;

namespace Game
{
    // A button in the upper left corner: reports each click with its frame, and where the
    // mouse went down.
    public class GUIButtonScript : MonoBehaviour
    {
        Rect windowRect = new Rect(20, 300, 100, 60);
        bool windowRan;

        void WindowFunction(int id)
        {
            if (!windowRan && Event.current.rawType == EventType.Repaint)
            {
                Debug.Log("GUIButtonScript: window " + id + " painted at " + windowRect.x + "," + windowRect.y);
                windowRan = true;
            }
        }

        void OnGUI()
        {
            windowRect = GUI.Window(7, windowRect, WindowFunction, new GUIContent("W"), null);
            Event e = Event.current;
            if (e.rawType == EventType.MouseDown)
                Debug.Log("GUIButtonScript: mouse down at " + e.mousePosition.x + "," + e.mousePosition.y);
            if (GUI.Button(new Rect(20, 20, 120, 60), "PRESS"))
                Debug.Log("GUIButtonScript: clicked in frame " + Time.frameCount);
        }
    }
}
