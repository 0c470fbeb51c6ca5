using VantuEngine;

// The members of the widget, panel and input classes that the foundations call. They are
// placeholders until those classes are built: no UI camera registers itself, widgets find no
// panel, rect elements keep their parents, and roots receive no broadcast.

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

public class UIRectBase : MonoBehaviour
{
    // Finds the parent element again after the object moved to another parent.
    public virtual void ParentHasChanged()
    {
    }
}

public class UIWidget : UIRectBase
{
    // Finds and keeps the panel that draws the widget.
    public virtual void CreatePanel()
    {
    }
}

public class UIRoot : MonoBehaviour
{
    // Sends the message to every interface root's hierarchy.
    public static void Broadcast(string message)
    {
    }
}
