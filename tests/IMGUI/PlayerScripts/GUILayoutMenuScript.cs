using VantuEngine;

namespace Game
{
    // A menu laid out automatically below the other GUI: a row of two buttons spread across a
    // column 300 pixels wide below 380 pixels of space, and, once PLAY was pressed, a label pushed
    // to the right; and a window in the upper right corner that drags as a whole.
    public class GUILayoutMenuScript : MonoBehaviour
    {
        GUISkin skin;
        Rect dragRect = new Rect(200, 20, 100, 60);

        void DragFunction(int id)
        {
            GUI.DragWindow();
        }
        bool playing;
        // What the layout pass saw: the controls of one frame's passes must not change between them.
        bool showing;

        void OnGUI()
        {
            if (skin == null)
                skin = ScriptableObject.CreateInstance<GUISkin>();
            if (skin != null)
                GUI.skin = skin;
            if (Event.current.type == EventType.Layout)
                showing = playing;
            Rect moved = GUI.Window(9, dragRect, DragFunction, new GUIContent("DRAG"), null);
            if (moved.x != dragRect.x || moved.y != dragRect.y)
                Debug.Log("GUILayoutMenuScript: window dragged to " + moved.x + "," + moved.y);
            dragRect = moved;
            GUILayout.BeginVertical(GUILayout.Width(300));
            GUILayout.Space(380);
            GUILayout.BeginHorizontal();
            if (GUILayout.Button("PLAY", GUILayout.Width(120), GUILayout.Height(60)))
            {
                playing = true;
                Debug.Log("GUILayoutMenuScript: PLAY pressed in frame " + Time.frameCount);
            }
            GUILayout.FlexibleSpace();
            if (GUILayout.Button("QUIT", GUILayout.Width(120), GUILayout.Height(60)))
                Debug.Log("GUILayoutMenuScript: QUIT pressed in frame " + Time.frameCount);
            GUILayout.EndHorizontal();
            GUILayout.EndVertical();
            if (showing)
            {
                GUILayout.BeginHorizontal(GUILayout.Width(320));
                GUILayout.FlexibleSpace();
                GUILayout.Label("PLAYING", GUILayout.Width(200), GUILayout.Height(40));
                GUILayout.EndHorizontal();
            }
        }
    }
}
