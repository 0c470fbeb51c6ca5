using VantuEngine;

// The members of the input classes that the foundations call. They are placeholders until
// those classes are built: no UI camera registers itself.

public class UICamera : MonoBehaviour
{
    // The enabled UI cameras, in the order they were enabled.
    public static BetterList<UICamera> cameras = new BetterList<UICamera>();

    // The engine camera on the UI camera's object.
    public Camera CachedCamera
    {
        get { return GetComponent<Camera>(); }
    }
}
