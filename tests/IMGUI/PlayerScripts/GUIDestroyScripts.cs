using VantuEngine;

namespace Game
{
    // From frame 6 on, at the layout pass of an event, destroys the script after it on the
    // board at once, while the dispatch still holds that one for its later calls.
    public class GUIDestroyOtherScript : MonoBehaviour
    {
        void OnGUI()
        {
            if (Time.frameCount < 6 || Event.current.type != EventType.Layout)
                return;
            GUIDestroyedScript other = GetComponent<GUIDestroyedScript>();
            if (other == null)
                return;
            Debug.Log("GUIDestroyOtherScript: destroying the other in frame " + Time.frameCount);
            Object.DestroyImmediate(other);
        }
    }

    public class GUIDestroyedScript : MonoBehaviour
    {
        void OnGUI()
        {
            GUILayout.Label("destroyed later");
        }
    }

    // From frame 6 on, destroys itself inside its own OnGUI and then goes on laying out a label.
    public class GUISelfDestroyScript : MonoBehaviour
    {
        void OnGUI()
        {
            if (Time.frameCount >= 6 && Event.current.type == EventType.Layout)
            {
                Debug.Log("GUISelfDestroyScript: destroying itself in frame " + Time.frameCount);
                Object.DestroyImmediate(this);
                GUILayout.Label("after the end");
                Debug.Log("GUISelfDestroyScript: laid out after its end");
                return;
            }
            GUILayout.Label("itself");
        }
    }
}
