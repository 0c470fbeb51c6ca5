using VantuEngine;

// Passes the press, drag and scroll events of an item on to the scroll area above it, so that
// a drag that starts on an item scrolls its list. An area found by the search is looked up
// again after a release, so an item moved to another list follows that list.
public class UIScrollForwarder : MonoBehaviour
{
    public UIScrollArea ScrollArea;
    public UIScrollArea LegacyScrollArea;
    [System.NonSerialized] private Transform cachedTransform;
    [System.NonSerialized] private UIScrollArea areaInUse;
    [System.NonSerialized] private bool autoFound;
    [System.NonSerialized] private bool started;

    private void FindScrollArea()
    {
        UIScrollArea found = UITools.FindActiveComponentUpwards<UIScrollArea>(transform);
        if (ScrollArea == null)
        {
            ScrollArea = found;
            autoFound = true;
        }
        else if (ScrollArea == found)
        {
            autoFound = true;
        }
        areaInUse = ScrollArea;
    }

    protected void Start()
    {
        started = true;
        FindScrollArea();
    }

    protected void OnEnable()
    {
        cachedTransform = transform;
        if (ScrollArea == null && LegacyScrollArea != null)
        {
            ScrollArea = LegacyScrollArea;
            LegacyScrollArea = null;
        }
        if (started && (autoFound || areaInUse == null))
            FindScrollArea();
    }

    public void OnPress(bool pressed)
    {
        if (autoFound && areaInUse != ScrollArea)
        {
            areaInUse = ScrollArea;
            autoFound = false;
        }
        if (ScrollArea != null && enabled && UITools.GetActive(gameObject))
        {
            ScrollArea.OnPress(pressed);
            if (!pressed && autoFound)
            {
                ScrollArea = UITools.FindActiveComponentUpwards<UIScrollArea>(cachedTransform != null ? cachedTransform
                                                                                                        : transform);
                areaInUse = ScrollArea;
            }
        }
    }

    public void OnDrag(Vector2 delta)
    {
        if (ScrollArea != null && UITools.IsBehaviourActive(this))
            ScrollArea.OnDrag(delta);
    }

    public void OnScroll(float delta)
    {
        if (ScrollArea != null && UITools.IsBehaviourActive(this))
            ScrollArea.OnScroll(delta);
    }
}
