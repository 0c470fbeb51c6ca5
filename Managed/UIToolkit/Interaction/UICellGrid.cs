using System.Collections.Generic;
using VantuEngine;

// Places the direct children in rows or columns of fixed-size cells, or snaps them to the cell
// lattice. Enabling the component asks for a layout: it runs at the next update, after which
// the component switches itself off again.
public class UICellGrid : UIControlBase
{
    public enum Arrangement
    {
        Horizontal = 0,
        Vertical = 1,
        SnapToCells = 2,
    }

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
    public Arrangement Layout = Arrangement.Horizontal;
    public SortMode OrderBy = SortMode.None;
    public UIPivot ContentAnchor = UIPivot.TopLeft;
    public int LineLength = 0;
    public float CellSizeX = 200f;
    public float CellSizeY = 200f;
    public bool Glide = false;
    public bool SkipInactive = false;
    public bool KeepInPanel = false;
    public bool LegacySorted = false;
    [System.NonSerialized] protected bool layoutRequested = false;
    [System.NonSerialized] protected bool initialised = false;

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

    public static int CompareByName(Transform a, Transform b)
    {
        return string.Compare(a.name, b.name, System.StringComparison.CurrentCulture);
    }

    public static int CompareByX(Transform a, Transform b)
    {
        return a.localPosition.x.CompareTo(b.localPosition.x);
    }

    public static int CompareByY(Transform a, Transform b)
    {
        return b.localPosition.y.CompareTo(a.localPosition.y);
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
        if (OrderBy != SortMode.None && Layout != Arrangement.SnapToCells)
        {
            if (OrderBy == SortMode.ByName)
                list.Sort(CompareByName);
            else if (OrderBy == SortMode.ByX)
                list.Sort(CompareByX);
            else if (OrderBy == SortMode.ByY)
                list.Sort(CompareByY);
            else if (CustomComparer != null)
                list.Sort(CustomComparer);
            else
                OrderChildren(list);
        }
        return list;
    }

    public Transform ChildAt(int index)
    {
        List<Transform> list = CollectChildren();
        return index >= 0 && index < list.Count ? list[index] : null;
    }

    public int PositionOf(Transform t)
    {
        return CollectChildren().IndexOf(t);
    }

    public void AdoptChild(Transform t)
    {
        if (t == null)
            return;
        t.parent = transform;
        PlaceChildren(CollectChildren());
    }

    public void AdoptChild(Transform t, bool sort)
    {
        AdoptChild(t);
    }

    public bool DropChild(Transform t)
    {
        List<Transform> list = CollectChildren();
        if (!list.Remove(t))
            return false;
        PlaceChildren(list);
        return true;
    }

    public virtual void LayOut()
    {
        if (Application.isPlaying && !initialised && UITools.GetActive(gameObject))
            Prepare();
        if (LegacySorted)
        {
            LegacySorted = false;
            if (OrderBy == SortMode.None)
                OrderBy = SortMode.ByName;
        }
        PlaceChildren(CollectChildren());
        if (KeepInPanel)
            KeepInsidePanel();
        if (RepositionedHandler != null)
            RepositionedHandler();
    }

    public void PlaceChildren(List<Transform> list)
    {
        layoutRequested = false;
        int c = 0, r = 0, mc = 0, mr = 0;
        for (int i = 0; i < list.Count; ++i)
        {
            Transform t = list[i];
            Vector3 p = t.localPosition;
            float z = p.z;
            if (Layout == Arrangement.SnapToCells)
            {
                if (CellSizeX > 0f)
                    p.x = Mathf.Round(p.x / CellSizeX) * CellSizeX;
                if (CellSizeY > 0f)
                    p.y = Mathf.Round(p.y / CellSizeY) * CellSizeY;
            }
            else if (Layout == Arrangement.Vertical)
                p = new Vector3(CellSizeX * r, -CellSizeY * c, z);
            else
                p = new Vector3(CellSizeX * c, -CellSizeY * r, z);
            if (Glide && Application.isPlaying && (t.localPosition - p).sqrMagnitude >= 0.0001f)
            {
                UISpringMover mover = UISpringMover.Begin(t.gameObject, p, 15f);
                mover.updateScrollView = true;
                mover.ignoreTimeScale = true;
            }
            else
            {
                t.localPosition = p;
            }
            mc = Mathf.Max(mc, c);
            mr = Mathf.Max(mr, r);
            ++c;
            if (LineLength > 0 && c >= LineLength)
            {
                c = 0;
                ++r;
            }
        }
        if (ContentAnchor == UIPivot.TopLeft)
            return;
        Vector2 o = UIMath.GetPivotOffset(ContentAnchor);
        float w = Layout == Arrangement.Horizontal ? mc : mr;
        float h = Layout == Arrangement.Horizontal ? mr : mc;
        float dx = Mathf.Lerp(0f, w * CellSizeX, o.x);
        float dy = Mathf.Lerp(-h * CellSizeY, 0f, o.y);
        ShiftAllChildren(transform, dx, dy);
    }

    // Every direct child, listed or not; a gliding child has its target shifted instead.
    internal static void ShiftAllChildren(Transform parent, float dx, float dy)
    {
        for (int i = 0; i < parent.childCount; ++i)
        {
            Transform t = parent.GetChild(i);
            UISpringMover mover = t.GetComponent<UISpringMover>();
            if (mover != null)
            {
                mover.target.x -= dx;
                mover.target.y -= dy;
            }
            else
            {
                Vector3 pos = t.localPosition;
                pos.x -= dx;
                pos.y -= dy;
                t.localPosition = pos;
            }
        }
    }

    public void KeepInsidePanel()
    {
        if (panel == null)
            return;
        panel.ConstrainTargetToBounds(transform, true);
        UIScrollArea area = panel.GetComponent<UIScrollArea>();
        if (area != null)
            area.RefreshBars(true);
    }

    protected virtual void OrderChildren(List<Transform> list)
    {
    }

    protected virtual void Update()
    {
        LayOut();
        enabled = false;
    }

    protected virtual void Start()
    {
        if (!initialised)
            Prepare();
        bool glide = Glide;
        Glide = false;
        LayOut();
        Glide = glide;
        enabled = false;
    }

    protected virtual void Prepare()
    {
        initialised = true;
        panel = UITools.FindComponentUpwards<UIPanel>(gameObject);
    }

    protected void OnValidate()
    {
        if (!Application.isPlaying && UITools.IsBehaviourActive(this))
            LayOut();
    }
}
