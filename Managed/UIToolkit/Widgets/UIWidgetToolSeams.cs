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
