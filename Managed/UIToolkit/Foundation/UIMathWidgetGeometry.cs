using VantuEngine;

// Rectangles and widget geometry: keeping one rectangle inside another, the bounds of the
// widgets under a transform, moving a rectangle element by whole units with its anchors and
// resizing a widget by its edges or from a handle.
public static partial class UIMath
{
    private const int DefaultMinSize = 2;
    private const int DefaultMaxSize = 100000;

    // Per axis: an area narrower than the rectangle is first widened on both sides by the
    // difference, so a larger rectangle may only move while it still covers the area.
    public static Vector2 GetConstrainOffset(Vector2 minRect, Vector2 maxRect, Vector2 minArea, Vector2 maxArea)
    {
        return new Vector2(ConstrainAxis(minRect.x, maxRect.x, minArea.x, maxArea.x),
                           ConstrainAxis(minRect.y, maxRect.y, minArea.y, maxArea.y));
    }

    private static float ConstrainAxis(float minRect, float maxRect, float minArea, float maxArea)
    {
        float rectSize = maxRect - minRect;
        float areaSize = maxArea - minArea;
        if (areaSize < rectSize)
        {
            float diff = rectSize - areaSize;
            minArea -= diff;
            maxArea += diff;
        }
        float offset = 0f;
        if (minRect < minArea)
            offset += minArea - minRect;
        if (maxRect > maxArea)
            offset -= maxRect - maxArea;
        return offset;
    }

    private static readonly Vector3 NoMin = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
    private static readonly Vector3 NoMax = new Vector3(-float.MaxValue, -float.MaxValue, -float.MaxValue);

    // Max first, then min, component by component; a NaN never replaces anything.
    private static void Widen(ref Vector3 min, ref Vector3 max, Vector3 v)
    {
        if (v.x > max.x)
            max.x = v.x;
        if (v.y > max.y)
            max.y = v.y;
        if (v.z > max.z)
            max.z = v.z;
        if (v.x < min.x)
            min.x = v.x;
        if (v.y < min.y)
            min.y = v.y;
        if (v.z < min.z)
            min.z = v.z;
    }

    private static Bounds Spanning(Vector3 min, Vector3 max)
    {
        Bounds b = new Bounds(min, Vector3.zero);
        b.Encapsulate(max);
        return b;
    }

    // With widgets below but none enabled there is nothing to span: the box then sits at the
    // transform's position, as for no widgets at all.
    public static Bounds CalculateWorldBounds(Transform trans)
    {
        if (trans == null)
            return new Bounds(Vector3.zero, Vector3.zero);
        UIWidget[] widgets = trans.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return new Bounds(trans.position, Vector3.zero);
        Vector3 min = NoMin, max = NoMax;
        bool isSet = false;
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget w = widgets[i];
            if (!w.enabled)
                continue;
            Vector3[] corners = w.WorldCorners;
            for (int j = 0; j < 4; ++j)
                Widen(ref min, ref max, corners[j]);
            isSet = true;
        }
        if (!isSet)
            return new Bounds(trans.position, Vector3.zero);
        return Spanning(min, max);
    }

    public static Bounds CalculateRelativeBounds(Transform relativeTo, Transform content)
    {
        return CalculateRelativeBounds(relativeTo, content, false);
    }

    public static Bounds CalculateRelativeBounds(Transform relativeTo, Transform content, bool includeInactive)
    {
        if (content == null || relativeTo == null)
            return new Bounds(Vector3.zero, Vector3.zero);
        Matrix4x4 toLocal = relativeTo.worldToLocalMatrix;
        Vector3 min = NoMin, max = NoMax;
        bool isSet = false;
        AccumulateBounds(content, includeInactive, true, toLocal, ref min, ref max, ref isSet);
        return isSet ? Spanning(min, max) : new Bounds(Vector3.zero, Vector3.zero);
    }

    public static Bounds CalculateBounds(Transform trans)
    {
        return CalculateRelativeBounds(trans, trans, false);
    }

    public static Bounds CalculateBounds(Transform trans, bool includeInactive)
    {
        return CalculateRelativeBounds(trans, trans, includeInactive);
    }

    // A clipping panel below the root stands for its whole subtree with its clip region; a
    // disabled panel or (unless included) an inactive object hides its subtree; a disabled
    // widget adds nothing but its children are still visited.
    public static void AccumulateBounds(Transform node, bool includeInactive, bool isRoot, Matrix4x4 toLocal,
                                        ref Vector3 min, ref Vector3 max, ref bool isSet)
    {
        if (node == null)
            return;
        if (!includeInactive && !UITools.GetActive(node.gameObject))
            return;
        UIPanel panel = isRoot ? null : node.GetComponent<UIPanel>();
        if (panel != null)
        {
            if (!panel.enabled)
                return;
            if (panel.Clipping != UIPanel.ClippingMode.None)
            {
                Vector3[] corners = panel.WorldCorners;
                for (int j = 0; j < 4; ++j)
                    Widen(ref min, ref max, toLocal.MultiplyPoint3x4(corners[j]));
                isSet = true;
                return;
            }
        }
        UIWidget widget = node.GetComponent<UIWidget>();
        if (widget != null && widget.enabled)
        {
            Vector3[] corners = widget.WorldCorners;
            for (int j = 0; j < 4; ++j)
                Widen(ref min, ref max, toLocal.MultiplyPoint3x4(corners[j]));
            isSet = true;
        }
        int childCount = node.childCount;
        for (int i = 0; i < childCount; ++i)
            AccumulateBounds(node.GetChild(i), includeInactive, false, toLocal, ref min, ref max, ref isSet);
    }

    // Whole units, halves up; the anchors with a target follow by the same amounts.
    public static void ShiftRect(UIRectBase element, float x, float y)
    {
        int ix = Mathf.FloorToInt(x + 0.5f);
        int iy = Mathf.FloorToInt(y + 0.5f);
        Transform t = element.CachedTransform;
        t.localPosition += new Vector3(ix, iy, 0f);
        int moved = 0;
        if (element.leftAnchor.target)
        {
            element.leftAnchor.absolute += ix;
            ++moved;
        }
        if (element.rightAnchor.target)
        {
            element.rightAnchor.absolute += ix;
            ++moved;
        }
        if (element.bottomAnchor.target)
        {
            element.bottomAnchor.absolute += iy;
            ++moved;
        }
        if (element.topAnchor.target)
        {
            element.topAnchor.absolute += iy;
            ++moved;
        }
        if (moved != 0)
            element.UpdateAnchors();
    }

    public static void ShiftWidget(UIRectBase element, float x, float y)
    {
        ShiftRect(element, x, y);
    }

    public static void ResizeWidget(UIWidget w, float left, float bottom, float right, float top)
    {
        ResizeWidget(w, left, bottom, right, top, DefaultMinSize, DefaultMinSize, DefaultMaxSize, DefaultMaxSize);
    }

    public static void ResizeWidget(UIWidget w, float left, float bottom, float right, float top, int minWidth,
                                    int minHeight)
    {
        ResizeWidget(w, left, bottom, right, top, minWidth, minHeight, DefaultMaxSize, DefaultMaxSize);
    }

    // The moves are in the widget's own axes, positive to the right and upward. A centred
    // widget keeps an even size, so that its edges stay on whole units; the pivot moves by
    // what the edges around it moved, corrected where a limit stopped the size.
    public static void ResizeWidget(UIWidget w, float left, float bottom, float right, float top, int minWidth,
                                    int minHeight, int maxWidth, int maxHeight)
    {
        Vector2 piv = w.GetPivotOffset();
        Transform t = w.CachedTransform;
        Quaternion rot = t.localRotation;

        int l = Mathf.FloorToInt(left + 0.5f);
        int b = Mathf.FloorToInt(bottom + 0.5f);
        int r = Mathf.FloorToInt(right + 0.5f);
        int tp = Mathf.FloorToInt(top + 0.5f);
        if (piv.x == 0.5f && (l == 0 || r == 0))
        {
            l = l >> 1 << 1;
            r = r >> 1 << 1;
        }
        if (piv.y == 0.5f && (b == 0 || tp == 0))
        {
            b = b >> 1 << 1;
            tp = tp >> 1 << 1;
        }

        Vector3 m = PivotMove(piv, rot, l, b, r, tp);

        minWidth = Mathf.Max(minWidth, w.MinWidth);
        minHeight = Mathf.Max(minHeight, w.MinHeight);
        int newW = w.width + r - l;
        int newH = w.height + tp - b;
        Vector3 e = Vector3.zero;

        int targetW = newW < minWidth ? minWidth : newW > maxWidth ? maxWidth : newW;
        if (targetW != newW)
        {
            int diff = targetW - newW;
            if (l != 0)
                e.x -= Mathf.Lerp(diff, 0f, piv.x);
            else
                e.x += Mathf.Lerp(0f, diff, piv.x);
            newW = targetW;
        }
        int targetH = newH < minHeight ? minHeight : newH > maxHeight ? maxHeight : newH;
        if (targetH != newH)
        {
            int diff = targetH - newH;
            if (b != 0)
                e.y -= Mathf.Lerp(diff, 0f, piv.y);
            else
                e.y += Mathf.Lerp(0f, diff, piv.y);
            newH = targetH;
        }
        if (piv.x == 0.5f)
            newW = newW >> 1 << 1;
        if (piv.y == 0.5f)
            newH = newH >> 1 << 1;

        Vector3 pos = t.localPosition + m + rot * e;
        t.localPosition = pos;
        w.SetDimensions(newW, newH);

        if (w.IsAnchored)
        {
            Transform parent = t.parent;
            float x = pos.x - piv.x * newW;
            float y = pos.y - piv.y * newH;
            if (w.leftAnchor.target)
                w.leftAnchor.SetHorizontal(parent, x);
            if (w.rightAnchor.target)
                w.rightAnchor.SetHorizontal(parent, x + newW);
            if (w.bottomAnchor.target)
                w.bottomAnchor.SetVertical(parent, y);
            if (w.topAnchor.target)
                w.topAnchor.SetVertical(parent, y + newH);
        }
    }

    // How far the pivot moves when the edges move: the corner or edge under it, or the middle
    // of the edges around it.
    private static Vector3 PivotMove(Vector2 piv, Quaternion rot, int l, int b, int r, int tp)
    {
        Vector3 tl = rot * new Vector3(l, tp, 0f);
        Vector3 tr = rot * new Vector3(r, tp, 0f);
        Vector3 bl = rot * new Vector3(l, b, 0f);
        Vector3 br = rot * new Vector3(r, b, 0f);
        Vector3 lm = rot * new Vector3(l, 0f, 0f);
        Vector3 rm = rot * new Vector3(r, 0f, 0f);
        Vector3 tm = rot * new Vector3(0f, tp, 0f);
        Vector3 bm = rot * new Vector3(0f, b, 0f);
        Vector3 m = Vector3.zero;
        if (piv.x == 0f && piv.y == 1f)
            m = tl;
        else if (piv.x == 1f && piv.y == 0f)
            m = br;
        else if (piv.x == 0f && piv.y == 0f)
            m = bl;
        else if (piv.x == 1f && piv.y == 1f)
            m = tr;
        else if (piv.x == 0f && piv.y == 0.5f)
            m = lm + (tm + bm) * 0.5f;
        else if (piv.x == 1f && piv.y == 0.5f)
            m = rm + (tm + bm) * 0.5f;
        else if (piv.x == 0.5f && piv.y == 1f)
            m = tm + (lm + rm) * 0.5f;
        else if (piv.x == 0.5f && piv.y == 0f)
            m = bm + (lm + rm) * 0.5f;
        else if (piv.x == 0.5f && piv.y == 0.5f)
            m = (lm + rm + tm + bm) * 0.5f;
        m.z = 0f;
        return m;
    }

    public static void ResizeFromHandle(UIWidget w, UIPivot handle, float x, float y)
    {
        ResizeFromHandle(w, handle, x, y, DefaultMinSize, DefaultMinSize, DefaultMaxSize, DefaultMaxSize);
    }

    // The centre handle takes a wanted size and grows both sides alike; every other handle takes
    // a drag in the parent's axes and moves the edges it names.
    public static void ResizeFromHandle(UIWidget w, UIPivot handle, float x, float y, int minWidth, int minHeight,
                                        int maxWidth, int maxHeight)
    {
        if (handle == UIPivot.Center)
        {
            int dx = Mathf.RoundToInt(x - w.width);
            int dy = Mathf.RoundToInt(y - w.height);
            dx -= dx & 1;
            dy -= dy & 1;
            if ((dx | dy) != 0)
            {
                dx >>= 1;
                dy >>= 1;
                ResizeWidget(w, -dx, -dy, dx, dy, minWidth, minHeight);
            }
            return;
        }
        Vector3 d = Quaternion.Inverse(w.CachedTransform.localRotation) * new Vector3(x, y, 0f);
        switch (handle)
        {
            case UIPivot.TopLeft:
                ResizeWidget(w, d.x, 0f, 0f, d.y, minWidth, minHeight, maxWidth, maxHeight);
                break;
            case UIPivot.Top:
                ResizeWidget(w, 0f, 0f, 0f, d.y, minWidth, minHeight, maxWidth, maxHeight);
                break;
            case UIPivot.TopRight:
                ResizeWidget(w, 0f, 0f, d.x, d.y, minWidth, minHeight, maxWidth, maxHeight);
                break;
            case UIPivot.Left:
                ResizeWidget(w, d.x, 0f, 0f, 0f, minWidth, minHeight, maxWidth, maxHeight);
                break;
            case UIPivot.Right:
                ResizeWidget(w, 0f, 0f, d.x, 0f, minWidth, minHeight, maxWidth, maxHeight);
                break;
            case UIPivot.BottomLeft:
                ResizeWidget(w, d.x, d.y, 0f, 0f, minWidth, minHeight, maxWidth, maxHeight);
                break;
            case UIPivot.Bottom:
                ResizeWidget(w, 0f, d.y, 0f, 0f, minWidth, minHeight, maxWidth, maxHeight);
                break;
            case UIPivot.BottomRight:
                ResizeWidget(w, 0f, d.y, d.x, 0f, minWidth, minHeight, maxWidth, maxHeight);
                break;
        }
    }
}
