using VantuEngine;

// What a camera sees at a distance (the midpoints of its view's edges or its corners, in world
// space or in a transform's), and rounding a hierarchy's positions and scales to whole units.
// Every view tool fills and returns SharedPoints: copy the points before the next call.
public static partial class UITools
{
    private static float MiddleDepth(Camera cam)
    {
        return Mathf.Lerp(cam.nearClipPlane, cam.farClipPlane, 0.5f);
    }

    public static Vector3[] GetViewEdges(Camera cam)
    {
        return GetViewEdges(cam, MiddleDepth(cam), null);
    }

    public static Vector3[] GetViewEdges(Camera cam, float depth)
    {
        return GetViewEdges(cam, depth, null);
    }

    public static Vector3[] GetViewEdges(Camera cam, Transform relativeTo)
    {
        return GetViewEdges(cam, MiddleDepth(cam), relativeTo);
    }

    // Left, top, right and bottom, in that order.
    public static Vector3[] GetViewEdges(Camera cam, float depth, Transform relativeTo)
    {
        if (cam.orthographic)
        {
            float s = cam.orthographicSize;
            float x = s * OrthographicAspect(cam);
            SetOrthographicPoints(cam, depth, -x, 0f, 0f, s, x, 0f, 0f, -s);
        }
        else
        {
            SharedPoints[0] = cam.ViewportToWorldPoint(new Vector3(0f, 0.5f, depth));
            SharedPoints[1] = cam.ViewportToWorldPoint(new Vector3(0.5f, 1f, depth));
            SharedPoints[2] = cam.ViewportToWorldPoint(new Vector3(1f, 0.5f, depth));
            SharedPoints[3] = cam.ViewportToWorldPoint(new Vector3(0.5f, 0f, depth));
        }
        return ToSpaceOf(relativeTo);
    }

    public static Vector3[] GetViewCorners(Camera cam)
    {
        return GetViewCorners(cam, MiddleDepth(cam), null);
    }

    public static Vector3[] GetViewCorners(Camera cam, float depth)
    {
        return GetViewCorners(cam, depth, null);
    }

    public static Vector3[] GetViewCorners(Camera cam, Transform relativeTo)
    {
        return GetViewCorners(cam, MiddleDepth(cam), relativeTo);
    }

    // Bottom-left, top-left, top-right and bottom-right, in that order.
    public static Vector3[] GetViewCorners(Camera cam, float depth, Transform relativeTo)
    {
        if (cam.orthographic)
        {
            float s = cam.orthographicSize;
            float x = s * OrthographicAspect(cam);
            SetOrthographicPoints(cam, depth, -x, -s, -x, s, x, s, x, -s);
        }
        else
        {
            SharedPoints[0] = cam.ViewportToWorldPoint(new Vector3(0f, 0f, depth));
            SharedPoints[1] = cam.ViewportToWorldPoint(new Vector3(0f, 1f, depth));
            SharedPoints[2] = cam.ViewportToWorldPoint(new Vector3(1f, 1f, depth));
            SharedPoints[3] = cam.ViewportToWorldPoint(new Vector3(1f, 0f, depth));
        }
        return ToSpaceOf(relativeTo);
    }

    // A screen or viewport of no height has no aspect: 0 keeps the points finite, where a
    // division would hand infinities to every anchor and panel that copies them.
    private static float OrthographicAspect(Camera cam)
    {
        Vector2 screen = ScreenSize;
        Rect viewport = cam.rect;
        float screenAspect = screen.y != 0f ? screen.x / screen.y : 0f;
        float viewAspect = viewport.height != 0f ? viewport.width / viewport.height : 0f;
        return screenAspect * viewAspect;
    }

    private static void SetOrthographicPoints(Camera cam, float depth, float x0, float y0, float x1, float y1,
                                              float x2, float y2, float x3, float y3)
    {
        Transform t = cam.transform;
        Quaternion q = t.rotation;
        Vector3 p = t.position;
        SharedPoints[0] = q * new Vector3(x0, y0, depth) + p;
        SharedPoints[1] = q * new Vector3(x1, y1, depth) + p;
        SharedPoints[2] = q * new Vector3(x2, y2, depth) + p;
        SharedPoints[3] = q * new Vector3(x3, y3, depth) + p;
    }

    private static Vector3[] ToSpaceOf(Transform relativeTo)
    {
        if (relativeTo != null)
            for (int i = 0; i < 4; ++i)
                SharedPoints[i] = relativeTo.InverseTransformPoint(SharedPoints[i]);
        return SharedPoints;
    }

    public static Vector3 RoundVector(Vector3 v)
    {
        return new Vector3(Mathf.Round(v.x), Mathf.Round(v.y), Mathf.Round(v.z));
    }

    // Depth first, parent before children. Two kinds of object keep their own position and
    // scale, while their children are still snapped: a root (it scales the whole interface) and
    // an object pinned by a screen anchor, the toolkit's one component that places its own
    // transform: a rounded anchored object would sit off its anchor point until the anchor
    // places it again.
    public static void SnapToPixels(Transform t)
    {
        UIWidget widget = t.GetComponent<UIWidget>();
        if (widget != null)
            widget.MakePixelPerfect();
        if (t.GetComponent<UIRoot>() == null && t.GetComponent<UIScreenAnchor>() == null)
        {
            t.localPosition = RoundVector(t.localPosition);
            t.localScale = RoundVector(t.localScale);
        }
        int childCount = t.childCount;
        for (int i = 0; i < childCount; ++i)
            SnapToPixels(t.GetChild(i));
    }
}
