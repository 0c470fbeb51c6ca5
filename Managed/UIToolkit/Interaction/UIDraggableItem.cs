using System.Collections;
using VantuEngine;

public enum UIDragRestriction
{
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    PressAndHold = 3,
}

// Makes its object draggable out of one container into another: the UI camera's drag lifts it
// out of its layout (onto the drag layer when there is one), moves it with the pointer and, on
// release, drops it into the drop target under the pointer or back where it came from. The drag
// steps are virtual so that game screens can derive their own items.
public class UIDraggableItem : MonoBehaviour
{
    private const int NoDrag = int.MinValue;

    public UIDragRestriction Restriction = UIDragRestriction.None;
    public bool DragACopy = false;
    public float HoldDelay = 1f;

    [System.NonSerialized] protected Transform ownTransform;
    [System.NonSerialized] protected Transform formerParent;
    [System.NonSerialized] protected Collider ownCollider;
    [System.NonSerialized] protected Collider2D ownCollider2D;
    [System.NonSerialized] protected UIClickButton button;
    [System.NonSerialized] protected UIScrollForwarder scrollForwarder;
    [System.NonSerialized] protected UIRoot root;
    [System.NonSerialized] protected UICellGrid grid;
    [System.NonSerialized] protected UIVariableGrid variableGrid;
    [System.NonSerialized] protected int dragTouchId = NoDrag;
    [System.NonSerialized] protected float holdUntil;
    [System.NonSerialized] protected bool pressed;
    [System.NonSerialized] protected bool dragging;

    public virtual void AfterDrop()
    {
    }

    public virtual void Drop(GameObject surface)
    {
        if (DragACopy)
        {
            UITools.DetachAndDestroy(gameObject);
            return;
        }
        dragTouchId = NoDrag;
        SetInteractive(true);

        UIDropTarget container = surface != null ? surface.GetComponent<UIDropTarget>() : null;
        if (container != null)
        {
            Transform parent = container.ReparentTarget != null ? container.ReparentTarget : container.transform;
            ownTransform.parent = parent;
            Vector3 p = ownTransform.localPosition;
            p.z = 0f;
            ownTransform.localPosition = p;
        }
        else
        {
            // An item that had no parent goes back to the top level.
            ownTransform.parent = formerParent;
        }

        formerParent = ownTransform.parent;
        FindLayouts(formerParent);

        if (scrollForwarder != null)
            StartCoroutine(EnableScrollingAfterThisFrame());

        UITools.RelinkRects(gameObject);
        RequestLayouts();
        AfterDrop();
    }

    public virtual void DragMove(Vector2 delta)
    {
        ownTransform.localPosition += new Vector3(delta.x, delta.y, 0f);
    }

    public virtual void BeginDrag()
    {
        if (scrollForwarder != null)
            scrollForwarder.enabled = false;
        SetInteractive(false);

        dragTouchId = UICamera.currentTouchId;
        formerParent = ownTransform.parent;
        root = formerParent != null ? UITools.FindActiveComponentUpwards<UIRoot>(formerParent) : null;
        FindLayouts(formerParent);

        if (UIDragLayer.Root != null)
            ownTransform.parent = UIDragLayer.Root;

        Vector3 p = ownTransform.localPosition;
        p.z = 0f;
        ownTransform.localPosition = p;

        UIPositionTween tween = GetComponent<UIPositionTween>();
        if (tween != null)
            tween.enabled = false;
        UISpringMover mover = GetComponent<UISpringMover>();
        if (mover != null)
            mover.enabled = false;

        UITools.RelinkRects(gameObject);
        RequestLayouts();
    }

    public virtual void TryStartDrag()
    {
        if (dragging)
            return;
        if (DragACopy)
        {
            Transform parent = ownTransform.parent;
            GameObject clone = UITools.AddChild(parent != null ? parent.gameObject : null, gameObject);
            Transform t = clone.transform;
            t.localPosition = ownTransform.localPosition;
            t.localRotation = ownTransform.localRotation;
            t.localScale = ownTransform.localScale;

            UIStateTint cloneTint = clone.GetComponent<UIStateTint>();
            UIStateTint ownTint = GetComponent<UIStateTint>();
            if (cloneTint != null && ownTint != null)
                cloneTint.DefaultColor = ownTint.DefaultColor;

            if (UICamera.currentTouch != null)
                UICamera.currentTouch.dragged = clone;

            UIDraggableItem item = clone.GetComponent<UIDraggableItem>();
            if (item != null)
            {
                item.dragging = true;
                item.Start();
                item.BeginDrag();
            }
            return;
        }
        dragging = true;
        BeginDrag();
    }

    protected virtual void Update()
    {
        if (Restriction == UIDragRestriction.PressAndHold && pressed && !dragging && holdUntil < UITime.RealTime)
            TryStartDrag();
    }

    protected virtual void Start()
    {
        ownTransform = transform;
        ownCollider = collider;
        ownCollider2D = collider2D;
        button = GetComponent<UIClickButton>();
        scrollForwarder = GetComponent<UIScrollForwarder>();
    }

    public void EndDrag(GameObject surface)
    {
        if (!dragging)
            return;
        dragging = false;
        Drop(surface);
    }

    protected void OnPress(bool isPressed)
    {
        if (isPressed)
        {
            holdUntil = UITime.RealTime + HoldDelay;
            pressed = true;
        }
        else
        {
            pressed = false;
        }
    }

    protected void OnDragStart()
    {
        if (!enabled || dragTouchId != NoDrag)
            return;
        Vector2 moved = UICamera.currentTouch != null ? UICamera.currentTouch.totalDelta : Vector2.zero;
        switch (Restriction)
        {
            case UIDragRestriction.Horizontal:
                if (Mathf.Abs(moved.x) < Mathf.Abs(moved.y))
                    return;
                break;
            case UIDragRestriction.Vertical:
                if (Mathf.Abs(moved.y) < Mathf.Abs(moved.x))
                    return;
                break;
            case UIDragRestriction.PressAndHold:
                return;
        }
        TryStartDrag();
    }

    protected void OnDrag(Vector2 delta)
    {
        if (!dragging || !enabled || dragTouchId != UICamera.currentTouchId)
            return;
        // Without a root one screen pixel is one unit.
        float factor = root != null ? root.PixelSizeAdjustment : 1f;
        DragMove(delta * factor);
    }

    protected void OnDragEnd()
    {
        if (!enabled || dragTouchId != UICamera.currentTouchId)
            return;
        EndDrag(ObjectUnderPointer());
    }

    // The UI camera names the hovered object only after it has sent the drag's end, so the
    // touch's own record says what is under the pointer at the release.
    private static GameObject ObjectUnderPointer()
    {
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        return touch != null ? touch.current : UICamera.hoveredObject;
    }

    // A button is switched off as a whole (its look shows it); otherwise its collider alone.
    private void SetInteractive(bool on)
    {
        if (button != null)
            button.IsEnabled = on;
        else if (ownCollider != null)
            ownCollider.enabled = on;
        else if (ownCollider2D != null)
            ownCollider2D.enabled = on;
    }

    private void FindLayouts(Transform from)
    {
        grid = from != null ? UITools.FindActiveComponentUpwards<UICellGrid>(from) : null;
        variableGrid = from != null ? UITools.FindActiveComponentUpwards<UIVariableGrid>(from) : null;
    }

    private void RequestLayouts()
    {
        if (variableGrid != null)
            variableGrid.LayoutRequested = true;
        if (grid != null)
            grid.LayoutRequested = true;
    }

    // The release itself must not scroll the list the item was dropped into.
    private IEnumerator EnableScrollingAfterThisFrame()
    {
        yield return new WaitForEndOfFrame();
        if (scrollForwarder != null)
            scrollForwarder.enabled = true;
    }
}
