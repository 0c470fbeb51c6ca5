using VantuEngine;

// Makes its object a resize handle: while it is dragged, the target widget's edge or corner
// follows the pointer within the size limits. Each drag event works from the state saved when
// the drag began, so the result depends only on where the pointer is.
public class UIDragResizer : MonoBehaviour
{
    public UIWidget Target;
    public UIPivot Pivot = UIPivot.BottomRight;
    public int MinWidth = 100;
    public int MinHeight = 100;
    public int MaxWidth = 100000;
    public int MaxHeight = 100000;

    [System.NonSerialized] private Plane plane;
    [System.NonSerialized] private Vector3 startHit;
    [System.NonSerialized] private Vector3 startPosition;
    [System.NonSerialized] private int startWidth;
    [System.NonSerialized] private int startHeight;
    [System.NonSerialized] private bool dragging;

    private void OnDragStart()
    {
        if (Target == null)
            return;
        Vector3[] corners = Target.WorldCorners;
        plane = new Plane(corners[0], corners[1], corners[3]);
        Ray ray = UICamera.CurrentRay;
        float distance;
        if (!plane.Raycast(ray, out distance))
            return;
        startHit = ray.GetPoint(distance);
        startPosition = Target.CachedTransform.localPosition;
        startWidth = Target.Width;
        startHeight = Target.Height;
        dragging = true;
    }

    private void OnDrag(Vector2 delta)
    {
        if (!dragging || Target == null)
            return;
        Ray ray = UICamera.CurrentRay;
        float distance;
        if (!plane.Raycast(ray, out distance))
            return;
        Transform t = Target.CachedTransform;
        t.localPosition = startPosition;
        Target.Width = startWidth;
        Target.Height = startHeight;
        t.position += ray.GetPoint(distance) - startHit;
        Vector3 offset = Quaternion.Inverse(t.localRotation) * (t.localPosition - startPosition);
        t.localPosition = startPosition;
        UIMath.ResizeFromHandle(Target, Pivot, offset.x, offset.y, MinWidth, MinHeight, MaxWidth, MaxHeight);
    }

    private void OnDragEnd()
    {
        dragging = false;
    }
}
