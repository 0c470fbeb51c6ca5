using VantuEngine;

// What a drag mover's target does once it is let go.
public enum UIDragStyle
{
    None = 0,
    Momentum = 1,
    MomentumWithSpringBack = 2,
}

// Lets the player drag its target along a plane facing the camera, scaled per axis in the
// target's own axes; after release the target coasts with decaying momentum, the wheel pushes it
// along a set direction, and it can be kept inside a panel's clip area, hard or by a spring.
// All decays run on the real frame time, so the feel does not change with the game's time scale.
public class UIDragMover : MonoBehaviour
{
    public Transform Target;
    public UIPanel PanelRegion;
    public UIRectBase ContentRect;
    public Vector3 ScrollMomentum = Vector3.zero;
    public bool KeepInsidePanel = false;
    public UIDragStyle DragStyle = UIDragStyle.MomentumWithSpringBack;
    public float InertiaAmount = 35f;
    public Vector3 DragAxes = new Vector3(1f, 1f, 0f);
    public float LegacyWheelFactor = 0f;

    [System.NonSerialized] private Plane dragPlane;
    [System.NonSerialized] private Vector3 targetPosition;
    [System.NonSerialized] private Vector3 lastDragPoint;
    [System.NonSerialized] private Vector3 momentum = Vector3.zero;
    [System.NonSerialized] private Vector3 scrollMovement = Vector3.zero;
    [System.NonSerialized] private Bounds bounds;
    [System.NonSerialized] private int touchId;
    [System.NonSerialized] private bool started;
    [System.NonSerialized] private bool pressed;

    public Vector3 get_DragAxes()
    {
        return DragAxes;
    }

    public void set_DragAxes(Vector3 value)
    {
        DragAxes = value;
    }

    private void OnEnable()
    {
        if (LegacyWheelFactor != 0f)
        {
            ScrollMomentum = DragAxes * LegacyWheelFactor;
            LegacyWheelFactor = 0f;
        }
        if (ContentRect == null && Target != null && Application.isPlaying)
        {
            UIWidget widget = Target.GetComponent<UIWidget>();
            if (widget != null)
                ContentRect = widget;
        }
    }

    private void OnDisable()
    {
        started = false;
    }

    private void FindPanel()
    {
        PanelRegion = Target != null ? UIPanel.Find(Target.parent) : null;
        if (PanelRegion == null)
            KeepInsidePanel = false;
    }

    private void UpdateBounds()
    {
        if (ContentRect != null)
        {
            Matrix4x4 toLocal = PanelRegion.CachedTransform.worldToLocalMatrix;
            Vector3[] corners = ContentRect.WorldCorners;
            bounds = new Bounds(toLocal.MultiplyPoint3x4(corners[0]), Vector3.zero);
            for (int i = 1; i < 4; ++i)
                bounds.Encapsulate(toLocal.MultiplyPoint3x4(corners[i]));
        }
        else
        {
            bounds = UIMath.CalculateRelativeBounds(PanelRegion.CachedTransform, Target);
        }
    }

    private bool Usable
    {
        get { return enabled && UITools.GetActive(gameObject) && Target != null; }
    }

    private void OnPress(bool isPressed)
    {
        if (!Usable)
            return;
        if (isPressed)
        {
            if (pressed)
                return;
            touchId = UICamera.currentTouchId;
            pressed = true;
            started = false;
            CancelMovement();
            if (KeepInsidePanel && PanelRegion == null)
                FindPanel();
            if (KeepInsidePanel)
                UpdateBounds();
            CancelSpring();
            Transform facing = PanelRegion != null ? PanelRegion.CachedTransform
                             : UICamera.currentCamera != null ? UICamera.currentCamera.transform : null;
            Quaternion rotation = facing != null ? facing.rotation : Quaternion.identity;
            dragPlane = new Plane(rotation * Vector3.back, UICamera.lastWorldPosition);
        }
        else if (pressed && touchId == UICamera.currentTouchId)
        {
            pressed = false;
            if (KeepInsidePanel && DragStyle == UIDragStyle.MomentumWithSpringBack &&
                PanelRegion != null && PanelRegion.ConstrainTargetToBounds(Target, ref bounds, false))
                CancelMovement();
        }
    }

    private void OnDrag(Vector2 delta)
    {
        if (!pressed || touchId != UICamera.currentTouchId || !Usable)
            return;
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        Camera eventCamera = UICamera.currentCamera;
        if (touch == null || eventCamera == null)
            return;
        touch.clickNotification = UICamera.ClickNotification.BasedOnDelta;

        Ray ray = eventCamera.ScreenPointToRay(new Vector3(touch.pos.x, touch.pos.y, 0f));
        float distance;
        if (!dragPlane.Raycast(ray, out distance))
            return;
        Vector3 hit = ray.GetPoint(distance);
        Vector3 offset = hit - lastDragPoint;
        lastDragPoint = hit;
        if (!started)
        {
            started = true;
            offset = Vector3.zero;
        }

        if (offset.x != 0f || offset.y != 0f)
        {
            offset = Target.InverseTransformDirection(offset);
            offset.Scale(DragAxes);
            offset = Target.TransformDirection(offset);
        }

        if (DragStyle != UIDragStyle.None)
            momentum = Vector3.Lerp(momentum, momentum + offset * (0.01f * InertiaAmount), 0.67f);

        Vector3 before = Target.localPosition;
        Move(offset);

        if (KeepInsidePanel && PanelRegion != null)
        {
            bounds.center += Target.localPosition - before;
            if (DragStyle != UIDragStyle.MomentumWithSpringBack &&
                PanelRegion.ConstrainTargetToBounds(Target, ref bounds, true))
                CancelMovement();
        }
    }

    private void Move(Vector3 worldOffset)
    {
        if (PanelRegion != null)
        {
            targetPosition += worldOffset;
            Target.position = targetPosition;
            Vector3 p = Target.localPosition;
            p.x = Mathf.Floor(p.x + 0.5f);
            p.y = Mathf.Floor(p.y + 0.5f);
            Target.localPosition = p;
            UIScrollArea area = PanelRegion.GetComponent<UIScrollArea>();
            if (area != null)
                area.RefreshBars(true);
        }
        else
        {
            Target.position += worldOffset;
        }
    }

    private void OnScroll(float delta)
    {
        if (!enabled || !UITools.GetActive(gameObject))
            return;
        scrollMovement -= ScrollMomentum * (delta * 0.05f);
    }

    private void Update()
    {
        if (Target == null)
            return;
        float dt = UITime.RealDeltaTime;
        momentum -= scrollMovement;
        scrollMovement = UIMath.SpringLerp(scrollMovement, Vector3.zero, 20f, dt);

        if (!pressed)
        {
            if (momentum.magnitude < 0.0001f)
                return;
            if (PanelRegion == null)
                FindPanel();
            Move(UIMath.DampVelocity(ref momentum, 9f, dt));
            if (KeepInsidePanel && PanelRegion != null)
            {
                UpdateBounds();
                if (PanelRegion.ConstrainTargetToBounds(Target, ref bounds, DragStyle == UIDragStyle.None))
                    CancelMovement();
                else
                    CancelSpring();
            }
        }
        else
        {
            targetPosition = Target.position;
        }
        UIMath.DampVelocity(ref momentum, 9f, dt);
    }

    private void CancelMovement()
    {
        targetPosition = Target != null ? Target.position : Vector3.zero;
        momentum = Vector3.zero;
        scrollMovement = Vector3.zero;
    }

    private void CancelSpring()
    {
        UISpringMover mover = Target != null ? Target.GetComponent<UISpringMover>() : null;
        if (mover != null)
            mover.enabled = false;
    }
}
