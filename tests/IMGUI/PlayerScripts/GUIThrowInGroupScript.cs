using System;
using VantuEngine;

namespace Game
{
    // Reports where the mouse goes down, then leaves its OnGUI by an exception from inside a
    // group, as a control does with ExitGUIException; the other script of this pair does the
    // same with an ordinary exception. Whichever runs second must see the same position.
    public class GUIThrowInGroupScript : MonoBehaviour
    {
        protected virtual string Name { get { return "GUIThrowInGroupScript"; } }
        protected virtual Exception Thrown() { return new InvalidOperationException("thrown in a group"); }

        void OnGUI()
        {
            Event e = Event.current;
            if (e.rawType != EventType.MouseDown)
                return;
            Debug.Log(Name + ": mouse down at " + e.mousePosition.x + "," + e.mousePosition.y);
            GUI.BeginGroup(new Rect(100, 100, 50, 50));
            throw Thrown();
        }
    }

    public class GUIExitInGroupScript : GUIThrowInGroupScript
    {
        protected override string Name { get { return "GUIExitInGroupScript"; } }
        protected override Exception Thrown() { return new ExitGUIException(); }
    }
}
