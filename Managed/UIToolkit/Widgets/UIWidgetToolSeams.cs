using VantuEngine;

// The scroll view's two reactions to its panel; the scroll view itself is not built yet.
public class UIScrollArea : MonoBehaviour
{
    public virtual void RefreshBars(bool updateContent)
    {
    }

    public virtual void RealignContent()
    {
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
