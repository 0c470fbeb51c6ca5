using VantuEngine;

// Accepts dropped items: they become children of the re-parent target (the object itself when
// none is set).
public class UIDropTarget : MonoBehaviour
{
    public Transform ReparentTarget;

    protected virtual void Start()
    {
        if (ReparentTarget == null)
            ReparentTarget = transform;
    }
}
