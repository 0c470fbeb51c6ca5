using VantuEngine;

// The text input widget does not exist yet, so no object holds a focused input.
public static class UIInputSeams
{
    public static bool HasTextInput(GameObject go)
    {
        return false;
    }
}

// The grid whose columns and rows follow their cells; only the request to lay the cells out
// again exists, which nothing answers yet.
public class UIVariableGrid : MonoBehaviour
{
    [System.NonSerialized] private bool layoutRequested;

    public bool LayoutRequested
    {
        get { return layoutRequested; }
        set { layoutRequested = value; }
    }
}
