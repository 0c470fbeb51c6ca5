using VantuEngine;

// Pans the camera on its object over a piece of content by dragging: the camera moves against
// the finger, glides on after a release, follows the wheel, and is held or springs back so
// that the content keeps covering its view. Events reach it through drag forwarders.
public class UICameraPanner : MonoBehaviour
{
    public Transform BoundsRoot;
    [System.NonSerialized] private Camera cam;
    [System.NonSerialized] private Transform ownTransform;
    [System.NonSerialized] private UIRoot root;
    public Vector2 DragScale = Vector2.one;
    public float WheelFactor = 0f;
    public UIDragInertia Inertia = UIDragInertia.MomentumWithSpringBack;
    public bool SkipFirstDrag = true;
    public float ThrowStrength = 35f;
    [System.NonSerialized] private bool pressed = false;
    [System.NonSerialized] private Vector2 momentum = Vector2.zero;
    [System.NonSerialized] private Bounds contentBounds;
    [System.NonSerialized] private float wheelMomentum = 0f;
    [System.NonSerialized] private bool dragStarted = false;

    private const string NoBoundsMessage = " has no bounds root: the camera panner cannot hold the camera";
    private const string NoCameraMessage = " has no camera: the camera panner has nothing to move";

    public Vector2 Momentum
    {
        get { return momentum; }
        set { momentum = value; }
    }

    protected void Start()
    {
        cam = GetComponent<Camera>();
        ownTransform = transform;
        root = UITools.FindComponentUpwards<UIRoot>(gameObject);
        if (BoundsRoot == null || cam == null)
        {
            Debug.LogError(UITools.GetHierarchyPath(gameObject) + (BoundsRoot == null ? NoBoundsMessage
                                                                                      : NoCameraMessage), this);
            enabled = false;
        }
    }

    public Vector3 ViewOverrun()
    {
        if (BoundsRoot == null || BoundsRoot.childCount == 0 || cam == null)
            return Vector3.zero;
        Rect r = cam.rect;
        float width = Screen.width, height = Screen.height;
        Vector3 vmin = cam.ScreenToWorldPoint(new Vector3(r.xMin * width, r.yMin * height, 0f));
        Vector3 vmax = cam.ScreenToWorldPoint(new Vector3(r.xMax * width, r.yMax * height, 0f));
        Vector2 o = UIMath.GetConstrainOffset(new Vector2(contentBounds.min.x, contentBounds.min.y),
                                              new Vector2(contentBounds.max.x, contentBounds.max.y),
                                              new Vector2(vmin.x, vmin.y), new Vector2(vmax.x, vmax.y));
        return new Vector3(o.x, o.y, 0f);
    }

    public bool HoldInsideBounds(bool immediate)
    {
        if (ownTransform == null || BoundsRoot == null)
            return false;
        Vector3 o = ViewOverrun();
        if (o.sqrMagnitude <= 0f)
            return false;
        if (immediate)
        {
            ownTransform.position -= o;
        }
        else
        {
            UISpringMover mover = UISpringMover.Begin(gameObject, ownTransform.position - o, 13f);
            mover.worldSpace = true;
            mover.ignoreTimeScale = true;
        }
        return true;
    }

    private void StopSpring()
    {
        UISpringMover mover = GetComponent<UISpringMover>();
        if (mover != null)
            mover.enabled = false;
    }

    public void TakePress(bool isPressed)
    {
        if (isPressed)
            dragStarted = false;
        if (BoundsRoot == null)
            return;
        pressed = isPressed;
        if (isPressed)
        {
            contentBounds = UIMath.CalculateWorldBounds(BoundsRoot);
            momentum = Vector2.zero;
            wheelMomentum = 0f;
            StopSpring();
        }
        else if (Inertia == UIDragInertia.MomentumWithSpringBack)
        {
            HoldInsideBounds(false);
        }
    }

    public void TakeDrag(Vector2 delta)
    {
        if (SkipFirstDrag && !dragStarted)
        {
            dragStarted = true;
            return;
        }
        if (ownTransform == null)
            return;
        if (UICamera.currentTouch != null)
            UICamera.currentTouch.clickNotification = UICamera.ClickNotification.BasedOnDelta;
        if (root != null)
            delta *= root.PixelSizeAdjustment;
        Vector2 offset = new Vector2(delta.x * -DragScale.x, delta.y * -DragScale.y);
        ownTransform.localPosition += new Vector3(offset.x, offset.y, 0f);
        momentum = Vector2.Lerp(momentum, momentum + offset * (0.01f * ThrowStrength), 0.67f);
        if (Inertia != UIDragInertia.MomentumWithSpringBack && HoldInsideBounds(true))
        {
            momentum = Vector2.zero;
            wheelMomentum = 0f;
        }
    }

    public void TakeScroll(float delta)
    {
        if (!enabled || !UITools.GetActive(gameObject))
            return;
        if (Mathf.Sign(delta) != Mathf.Sign(wheelMomentum))
            wheelMomentum = 0f;
        wheelMomentum += delta * WheelFactor;
    }

    protected void Update()
    {
        float dt = UITime.RealDeltaTime;
        if (pressed)
        {
            StopSpring();
        }
        else
        {
            momentum += DragScale * (wheelMomentum * 20f);
            wheelMomentum = UIMath.SpringLerp(wheelMomentum, 0f, 20f, dt);
            if (momentum.magnitude > 0.01f)
            {
                Vector2 offset = UIMath.DampVelocity(ref momentum, 9f, dt);
                ownTransform.localPosition += new Vector3(offset.x, offset.y, 0f);
                contentBounds = UIMath.CalculateWorldBounds(BoundsRoot);
                if (!HoldInsideBounds(Inertia == UIDragInertia.None))
                    StopSpring();
                return;
            }
        }
        wheelMomentum = 0f;
        UIMath.DampVelocity(ref momentum, 9f, dt);
    }
}
