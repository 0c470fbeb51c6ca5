using System.Collections.Generic;
using VantuEngine;

public enum UIGrowDirection
{
    Down = 0,
    Up = 1,
}

// Lays its children out in rows and columns that follow their contents: each column as wide
// as its widest cell, each row as tall as its tallest. It arranges when it starts and whenever
// a layout is requested, and switches itself off in between.
public class UIVariableGrid : UIControlBase
{
    public enum SortMode
    {
        None = 0,
        ByName = 1,
        ByX = 2,
        ByY = 3,
        Custom = 4,
    }

    public delegate void OnRepositioned();

    public OnRepositioned RepositionedHandler;
    public System.Comparison<Transform> CustomComparer;
    [System.NonSerialized] protected UIPanel panel;
    public int Columns = 0;
    public UIGrowDirection Growth = UIGrowDirection.Down;
    public SortMode Sorting = SortMode.None;
    public UIPivot ContentAnchor = UIPivot.TopLeft;
    public UIPivot CellAlignment = UIPivot.TopLeft;
    public bool SkipInactive = true;
    public bool KeepInsidePanel = false;
    public Vector2 Padding = Vector2.zero;
    [System.NonSerialized] protected bool initialised = false;
    [System.NonSerialized] protected bool layoutRequested = false;

    // False leaves a pending request in place.
    public bool LayoutRequested
    {
        get { return layoutRequested; }
        set
        {
            if (value)
            {
                layoutRequested = true;
                enabled = true;
            }
        }
    }

    public List<Transform> CollectChildren()
    {
        Transform t = transform;
        List<Transform> list = new List<Transform>();
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform child = t.GetChild(i);
            if (!SkipInactive || (child != null && UITools.GetActive(child.gameObject)))
                list.Add(child);
        }
        if (Sorting == SortMode.ByName)
            list.Sort(UICellGrid.CompareByName);
        else if (Sorting == SortMode.ByX)
            list.Sort(UICellGrid.CompareByX);
        else if (Sorting == SortMode.ByY)
            list.Sort(UICellGrid.CompareByY);
        else if (Sorting != SortMode.None)
        {
            if (CustomComparer != null)
                list.Sort(CustomComparer);
            else
                SortChildren(list);
        }
        return list;
    }

    public virtual void Rearrange()
    {
        if (Application.isPlaying && !initialised && UITools.IsBehaviourActive(this))
            Initialise();
        layoutRequested = false;
        List<Transform> list = CollectChildren();
        if (list.Count > 0)
            Arrange(list);
        if (KeepInsidePanel && panel != null)
        {
            panel.ConstrainTargetToBounds(transform, true);
            UIScrollArea area = panel.GetComponent<UIScrollArea>();
            if (area != null)
                area.RefreshBars(true);
        }
        if (RepositionedHandler != null)
            RepositionedHandler();
    }

    private static float Width(Bounds b)
    {
        return b.max.x - b.min.x;
    }

    private static float Height(Bounds b)
    {
        return b.max.y - b.min.y;
    }

    private void Arrange(List<Transform> list)
    {
        int n = list.Count;
        int rows = Columns > 0 ? n / Columns + 1 : 1;
        int cols = Columns > 0 ? Columns : n;
        Bounds[,] cells = new Bounds[rows, cols];
        Bounds[] columnBoxes = new Bounds[cols];
        Bounds[] rowBoxes = new Bounds[rows];
        int x = 0, y = 0;
        for (int i = 0; i < n; ++i)
        {
            Transform t = list[i];
            Bounds b = UIMath.CalculateBounds(t, !SkipInactive);
            Vector3 scale = t.localScale;
            b.min = Vector3.Scale(b.min, scale);
            b.max = Vector3.Scale(b.max, scale);
            cells[y, x] = b;
            columnBoxes[x].Encapsulate(b);
            rowBoxes[y].Encapsulate(b);
            if (++x >= Columns && Columns > 0)
            {
                x = 0;
                ++y;
            }
        }
        x = 0;
        y = 0;
        float xOff = 0f, yOff = 0f;
        Vector2 p = UIMath.GetPivotOffset(CellAlignment);
        for (int i = 0; i < n; ++i)
        {
            Transform t = list[i];
            Bounds b = cells[y, x];
            Bounds c = columnBoxes[x];
            Bounds r = rowBoxes[y];
            Vector3 pos = t.localPosition;
            pos.x = xOff + b.extents.x - b.center.x;
            pos.x -= Mathf.Lerp(0f, Width(b) - Width(c), p.x) - Padding.x;
            if (Growth == UIGrowDirection.Down)
            {
                pos.y = -yOff - b.extents.y - b.center.y;
                pos.y += Mathf.Lerp(Height(b) - Height(r), 0f, p.y) - Padding.y;
            }
            else
            {
                pos.y = yOff + b.extents.y - b.center.y;
                pos.y -= Mathf.Lerp(0f, Height(b) - Height(r), p.y) - Padding.y;
            }
            xOff += Width(c) + Padding.x * 2f;
            t.localPosition = pos;
            if (++x >= Columns && Columns > 0)
            {
                x = 0;
                ++y;
                xOff = 0f;
                yOff += Height(r) + Padding.y * 2f;
            }
        }
        if (ContentAnchor == UIPivot.TopLeft)
            return;
        Vector2 o = UIMath.GetPivotOffset(ContentAnchor);
        Vector3 s = UIMath.CalculateBounds(transform).size;
        float fx = Mathf.Lerp(0f, s.x, o.x);
        float fy = Mathf.Lerp(-s.y, 0f, o.y);
        UICellGrid.ShiftAllChildren(transform, fx, fy);
    }

    public virtual void LateUpdate()
    {
        if (layoutRequested)
            Rearrange();
        enabled = false;
    }

    public virtual void Initialise()
    {
        initialised = true;
        panel = UITools.FindComponentUpwards<UIPanel>(gameObject);
    }

    public virtual void Start()
    {
        Initialise();
        Rearrange();
        enabled = false;
    }

    public virtual void SortChildren(List<Transform> list)
    {
        list.Sort(UICellGrid.CompareByName);
    }

    public void OnValidate()
    {
        if (!Application.isPlaying && UITools.IsBehaviourActive(this))
            Rearrange();
    }
}
