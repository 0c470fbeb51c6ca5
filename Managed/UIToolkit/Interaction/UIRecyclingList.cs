using System.Collections.Generic;
using VantuEngine;

// Shows a long or endless list with a few item objects: the children, laid out in a line at a
// fixed spacing along the scroll area's axis. Whenever the panel's clip region moves, an item
// that has left the band around the visible region by more than half the band moves to the
// other end and is filled again for the index it now shows; items beyond the region and one
// item each way can be switched off.
public class UIRecyclingList : MonoBehaviour
{
    public delegate void OnInitializeItem(GameObject go, int slotIndex, int realIndex);

    public OnInitializeItem ItemInitHandler;
    [System.NonSerialized] private Transform cachedTransform;
    [System.NonSerialized] private UIPanel panel;
    [System.NonSerialized] private UIScrollArea scrollArea;
    [System.NonSerialized] private List<Transform> items = new List<Transform>();
    public int ItemSpacing = 100;
    public bool HideFarItems = true;
    public int MinIndex = 0;
    public int MaxIndex = 0;
    [System.NonSerialized] private bool horizontal;
    [System.NonSerialized] private bool firstTime = true;
    [System.NonSerialized] private bool reported;

    private const string NoAreaMessage = "A recycling list needs a panel with a scroll area above it: ";
    private const string BadSpacingMessage = "A recycling list needs an item spacing above 0: ";

    public void OrderByPosition()
    {
        if (!CacheScrollArea())
            return;
        FillItems();
        items.Sort(horizontal ? (System.Comparison<Transform>)UICellGrid.CompareByX : UICellGrid.CompareByY);
        ResetChildPositions();
    }

    public void OrderByName()
    {
        if (!CacheScrollArea())
            return;
        FillItems();
        items.Sort(UICellGrid.CompareByName);
        ResetChildPositions();
    }

    private void FillItems()
    {
        items.Clear();
        for (int i = 0; i < cachedTransform.childCount; ++i)
            items.Add(cachedTransform.GetChild(i));
    }

    public bool CacheScrollArea()
    {
        cachedTransform = transform;
        panel = UITools.FindComponentUpwards<UIPanel>(gameObject);
        scrollArea = panel != null ? panel.GetComponent<UIScrollArea>() : null;
        if (scrollArea == null)
            return false;
        if (scrollArea.Axis == UIScrollAxis.Horizontal)
            horizontal = true;
        else if (scrollArea.Axis == UIScrollAxis.Vertical)
            horizontal = false;
        else
            return false;
        return true;
    }

    public void ResetChildPositions()
    {
        for (int i = 0; i < items.Count; ++i)
            items[i].localPosition = horizontal ? new Vector3(i * ItemSpacing, 0f, 0f)
                                                : new Vector3(0f, -i * ItemSpacing, 0f);
    }

    public virtual void RefreshItem(Transform item, int slotIndex)
    {
        if (ItemInitHandler == null || ItemSpacing <= 0)
            return;
        float along = scrollArea != null && scrollArea.Axis == UIScrollAxis.Vertical ? item.localPosition.y
                                                                                     : item.localPosition.x;
        ItemInitHandler(item.gameObject, slotIndex, Mathf.RoundToInt(along / ItemSpacing));
    }

    public virtual void OnClipMoved(UIPanel movedPanel)
    {
        RecycleItems();
    }

    public virtual void Start()
    {
        if (!CanWork())
            return;
        OrderByPosition();
        RecycleItems();
        if (scrollArea != null && scrollArea.Panel != null)
            scrollArea.Panel.onRegionMoved = OnClipMoved;
        firstTime = false;
    }

    // Without a scroll area there is nothing to follow, and without a positive spacing there
    // are no indexes: either is reported once and the list does nothing.
    private bool CanWork()
    {
        if (scrollArea == null || panel == null)
            CacheScrollArea();
        string problem = scrollArea == null ? NoAreaMessage : ItemSpacing <= 0 ? BadSpacingMessage : null;
        if (problem == null)
            return true;
        if (!reported)
            Debug.LogError(problem + UITools.GetHierarchyPath(gameObject), this);
        reported = true;
        return false;
    }

    private float Along(Vector3 v)
    {
        return horizontal ? v.x : v.y;
    }

    private Vector3 Moved(Vector3 v, float by)
    {
        if (horizontal)
            v.x += by;
        else
            v.y += by;
        return v;
    }

    public void RecycleItems()
    {
        if (!CanWork())
            return;
        int n = items.Count;
        float extents = n * ItemSpacing * 0.5f;
        float span = extents * 2f;
        Vector3[] world = panel.WorldCorners;
        Vector3 c0 = cachedTransform.InverseTransformPoint(world[0]);
        Vector3 c2 = cachedTransform.InverseTransformPoint(world[2]);
        Vector3 centre = Vector3.Lerp(c0, c2, 0.5f);
        bool allInside = true;
        // The region and one item each way beyond it, in the list's own space like the items.
        float bandLow = Along(c0) - ItemSpacing;
        float bandHigh = Along(c2) + ItemSpacing;
        bool limited = MinIndex != MaxIndex;
        for (int i = 0; i < n; ++i)
        {
            Transform t = items[i];
            Vector3 pos = t.localPosition;
            float d = Along(pos) - Along(centre);
            if (d < -extents || d > extents)
            {
                Vector3 candidate = pos;
                candidate = Moved(candidate, d < -extents ? span : -span);
                int real = Mathf.RoundToInt(Along(candidate) / ItemSpacing);
                if (!limited || (MinIndex <= real && real <= MaxIndex))
                {
                    t.localPosition = candidate;
                    RefreshItem(t, i);
                    t.name = real.ToString();
                }
                else
                {
                    allInside = false;
                }
            }
            else if (firstTime)
            {
                RefreshItem(t, i);
            }
            // An item is shown while it lies in the band (where it now stands, moved or not). A
            // test on its distance from the region's centre plus the clip shift less the list's
            // place would hold only for a region centred on the panel's origin: from any other
            // region it would hide the items in view and show those beyond.
            if (HideFarItems && !UICamera.IsPressed(t.gameObject))
            {
                float at = Along(t.localPosition);
                UITools.SetActive(t.gameObject, at > bandLow && at < bandHigh, false);
            }
        }
        scrollArea.KeepInside = !allInside;
    }

    public void OnValidate()
    {
        if (MaxIndex < MinIndex)
            MaxIndex = MinIndex;
    }
}
