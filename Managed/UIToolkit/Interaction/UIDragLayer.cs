using VantuEngine;

// The common parent of items while they are dragged, so that they draw above the lists they
// came from.
public class UIDragLayer : MonoBehaviour
{
    public static Transform Root;

    private void OnEnable()
    {
        Root = transform;
    }

    private void OnDisable()
    {
        if (Root == transform)
            Root = null;
    }
}
