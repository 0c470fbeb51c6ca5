using VantuEngine;

// The widget geometry and view helpers that the widgets, panels and anchors call, in the
// least form they need: resizing by edges, keeping a rectangle inside an area, relative
// bounds, a camera's view edges and corners, fitting colliders (none is fitted) and creating a
// root panel on demand (none is created).
public static partial class UIMath
{
    // Moves the widget's edges by the given local amounts: the size through SetDimensions, the
    // position so that the unmoved edges stay, then the anchor offsets are derived again.
    public static void ResizeWidget(UIWidget w, float left, float bottom, float right, float top)
    {
        Vector2 po = w.GetPivotOffset();
        Transform t = w.CachedTransform;
        int newWidth = Mathf.Max(Mathf.RoundToInt(w.width + right - left), w.MinWidth);
        int newHeight = Mathf.Max(Mathf.RoundToInt(w.height + top - bottom), w.MinHeight);
        float x0 = t.localPosition.x - po.x * w.width + left;
        float y0 = t.localPosition.y - po.y * w.height + bottom;
        Vector3 pos = t.localPosition;
        pos.x = x0 + po.x * newWidth;
        pos.y = y0 + po.y * newHeight;
        t.localPosition = pos;
        w.SetDimensions(newWidth, newHeight);
        if (w.IsAnchored)
        {
            Transform above = t.parent;
            float x1 = x0 + newWidth, y1 = y0 + newHeight;
            if (w.leftAnchor.target)
                w.leftAnchor.SetHorizontal(above, x0);
            if (w.rightAnchor.target)
                w.rightAnchor.SetHorizontal(above, x1);
            if (w.bottomAnchor.target)
                w.bottomAnchor.SetVertical(above, y0);
            if (w.topAnchor.target)
                w.topAnchor.SetVertical(above, y1);
        }
    }

    // The shift that brings [min, max] inside [areaMin, areaMax]; a rectangle larger than the
    // area along an axis has its near edge pulled to the area's near edge.
    public static Vector2 GetConstrainOffset(Vector2 min, Vector2 max, Vector2 areaMin, Vector2 areaMax)
    {
        Vector2 offset = Vector2.zero;
        float cw = max.x - min.x, ch = max.y - min.y;
        float aw = areaMax.x - areaMin.x, ah = areaMax.y - areaMin.y;
        if (cw > aw)
        {
            float diff = cw - aw;
            areaMin.x -= diff;
            areaMax.x += diff;
        }
        if (ch > ah)
        {
            float diff = ch - ah;
            areaMin.y -= diff;
            areaMax.y += diff;
        }
        if (min.x < areaMin.x)
            offset.x += areaMin.x - min.x;
        if (max.x > areaMax.x)
            offset.x -= max.x - areaMax.x;
        if (min.y < areaMin.y)
            offset.y += areaMin.y - min.y;
        if (max.y > areaMax.y)
            offset.y -= max.y - areaMax.y;
        return offset;
    }

    // The bounds of the widgets under content, in relativeTo's space.
    public static Bounds CalculateRelativeBounds(Transform relativeTo, Transform content)
    {
        UIWidget[] found = content.GetComponentsInChildren<UIWidget>();
        if (found.Length == 0)
            return new Bounds(Vector3.zero, Vector3.zero);
        Matrix4x4 toLocal = relativeTo.worldToLocalMatrix;
        bool first = true;
        Bounds b = new Bounds();
        for (int i = 0; i < found.Length; ++i)
        {
            Vector3[] c = found[i].WorldCorners;
            for (int j = 0; j < 4; ++j)
            {
                Vector3 p = toLocal.MultiplyPoint3x4(c[j]);
                if (first)
                {
                    b = new Bounds(p, Vector3.zero);
                    first = false;
                }
                else
                {
                    b.Encapsulate(p);
                }
            }
        }
        return b;
    }
}

public static partial class UITools
{
    private static Vector3[] sharedEdges = new Vector3[4];
    private static Vector3[] sharedViewCorners = new Vector3[4];

    public static Vector3[] GetViewCorners(Camera camera, float depth)
    {
        sharedViewCorners[0] = camera.ViewportToWorldPoint(new Vector3(0f, 0f, depth));
        sharedViewCorners[1] = camera.ViewportToWorldPoint(new Vector3(0f, 1f, depth));
        sharedViewCorners[2] = camera.ViewportToWorldPoint(new Vector3(1f, 1f, depth));
        sharedViewCorners[3] = camera.ViewportToWorldPoint(new Vector3(1f, 0f, depth));
        return sharedViewCorners;
    }

    public static Vector3[] GetViewEdges(Camera camera, Transform relativeTo)
    {
        return GetViewEdges(camera, Mathf.Lerp(camera.nearClipPlane, camera.farClipPlane, 0.5f), relativeTo);
    }

    // Left, top, right and bottom edge midpoints of the camera's view at the depth.
    public static Vector3[] GetViewEdges(Camera camera, float depth, Transform relativeTo)
    {
        sharedEdges[0] = camera.ViewportToWorldPoint(new Vector3(0f, 0.5f, depth));
        sharedEdges[1] = camera.ViewportToWorldPoint(new Vector3(0.5f, 1f, depth));
        sharedEdges[2] = camera.ViewportToWorldPoint(new Vector3(1f, 0.5f, depth));
        sharedEdges[3] = camera.ViewportToWorldPoint(new Vector3(0.5f, 0f, depth));
        if (relativeTo != null)
            for (int i = 0; i < 4; ++i)
                sharedEdges[i] = relativeTo.InverseTransformPoint(sharedEdges[i]);
        return sharedEdges;
    }

    public static void FitWidgetCollider(GameObject go, bool considerInactive)
    {
    }

    public static UIPanel CreateRootPanel(Transform trans, bool advanced3D, int layer)
    {
        return null;
    }
}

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
