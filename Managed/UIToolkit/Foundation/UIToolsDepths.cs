using System;
using VantuEngine;

// Free and extreme depths of a subtree, moving a subtree in front of or behind the rest, and
// renumbering widget and panel depths 0, 1, 2, ... in drawing order, ties kept.
public static partial class UITools
{
    // The widget on the object itself ranks it; otherwise the front-most enabled widget below.
    public static int MinEventDepth(GameObject go)
    {
        UIWidget own = go.GetComponent<UIWidget>();
        if (own != null)
            return own.RaycastDepth;
        UIWidget[] widgets = go.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return 0;
        int result = int.MaxValue;
        for (int i = 0; i < widgets.Length; ++i)
            if (widgets[i].enabled)
                result = Mathf.Min(result, widgets[i].RaycastDepth);
        return result;
    }

    public static int NextFreeDepth(GameObject go)
    {
        return NextFreeDepth(go, false);
    }

    // Children that carry colliders can be left out: they are separate hit targets stacked on
    // their own.
    public static int NextFreeDepth(GameObject go, bool ignoreChildrenWithColliders)
    {
        UIWidget[] widgets = go.GetComponentsInChildren<UIWidget>();
        int depth = -1;
        int count = widgets.Length;
        for (int i = 0; i < count; ++i)
        {
            UIWidget w = widgets[i];
            if (ignoreChildrenWithColliders && w.gameObject != go &&
                (w.GetComponent<Collider>() != null || w.GetComponent<Collider2D>() != null))
                continue;
            depth = Mathf.Max(depth, w.depth);
        }
        return depth + 1;
    }

    // 1: the panels of the subtree moved; 2: the widgets that the panel above draws moved;
    // 0: nothing (no object, or none of its panels).
    public static int ShiftDepth(GameObject go, int amount)
    {
        if (!go)
            return 0;
        if (go.GetComponent<UIPanel>() != null)
        {
            UIPanel[] panels = go.GetComponentsInChildren<UIPanel>(true);
            for (int i = 0; i < panels.Length; ++i)
                panels[i].SortingDepth = panels[i].SortingDepth + amount;
            return 1;
        }
        UIPanel p = FindComponentUpwards<UIPanel>(go);
        if (p == null)
            return 0;
        UIWidget[] widgets = go.GetComponentsInChildren<UIWidget>(true);
        int count = widgets.Length;
        for (int i = 0; i < count; ++i)
        {
            UIWidget w = widgets[i];
            if (w.panel == p)
                w.Depth = w.depth + amount;
        }
        return 2;
    }

    public static void RaiseToFront(GameObject go)
    {
        CompactAfterShift(ShiftDepth(go, 1000));
    }

    public static void SendToBack(GameObject go)
    {
        CompactAfterShift(ShiftDepth(go, -1000));
    }

    private static void CompactAfterShift(int result)
    {
        if (result == 1)
            CompactPanelDepths();
        else if (result == 2)
            CompactWidgetDepths();
    }

    public static void CompactAllDepths()
    {
        CompactWidgetDepths();
        CompactPanelDepths();
    }

    public static void CompactWidgetDepths()
    {
        CompactWidgetDepths(FindAllOfType<UIWidget>());
    }

    public static void CompactWidgetDepths(GameObject go)
    {
        CompactWidgetDepths(go.GetComponentsInChildren<UIWidget>());
    }

    // The numbering runs on across panels, as the sort orders by panel first.
    public static void CompactWidgetDepths(UIWidget[] list)
    {
        if (list == null || list.Length == 0)
            return;
        Array.Sort(list, (a, b) => UIWidget.FullCompareFunc(a, b));
        int next = 0;
        int current = list[0].depth;
        for (int i = 0; i < list.Length; ++i)
        {
            UIWidget w = list[i];
            if (w.depth != current)
            {
                current = w.depth;
                ++next;
            }
            w.Depth = next;
        }
    }

    public static void CompactPanelDepths()
    {
        UIPanel[] list = FindAllOfType<UIPanel>();
        if (list.Length == 0)
            return;
        Array.Sort(list, (a, b) => UIPanel.CompareByDepth(a, b));
        int next = 0;
        int previous = list[0].SortingDepth;
        for (int i = 0; i < list.Length; ++i)
        {
            UIPanel panel = list[i];
            int d = panel.SortingDepth;
            if (d != previous)
                ++next;
            panel.SortingDepth = next;
            previous = d;
        }
    }
}
