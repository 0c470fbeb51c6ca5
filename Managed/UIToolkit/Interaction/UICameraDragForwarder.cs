using VantuEngine;

// Passes the press, drag and scroll events of an object on to the camera panner above it.
public class UICameraDragForwarder : MonoBehaviour
{
    public UICameraPanner DraggableCamera;

    protected void Start()
    {
        if (DraggableCamera == null)
            DraggableCamera = UITools.FindComponentUpwards<UICameraPanner>(gameObject);
    }

    private bool Passes
    {
        get { return enabled && UITools.GetActive(gameObject) && DraggableCamera != null; }
    }

    public void OnPress(bool pressed)
    {
        if (Passes)
            DraggableCamera.TakePress(pressed);
    }

    public void OnDrag(Vector2 delta)
    {
        if (Passes)
            DraggableCamera.TakeDrag(delta);
    }

    public void OnScroll(float delta)
    {
        if (Passes)
            DraggableCamera.TakeScroll(delta);
    }
}
