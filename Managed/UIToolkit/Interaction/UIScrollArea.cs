using VantuEngine;

public enum UIScrollAxis
{
    Horizontal = 0,
    Vertical = 1,
    Both = 2,
    Custom = 3,
}

public enum UIDragInertia
{
    None = 0,
    Momentum = 1,
    MomentumWithSpringBack = 2,
}

public enum UIBarVisibility
{
    Always = 0,
    WhenScrollable = 1,
    WhileMoving = 2,
}

// Makes the content of the clipping panel on the same object draggable. The content moves by
// moving the area's own transform while the panel's clip region is shifted the other way, so
// the region stays on screen while the children slide under it. Drags, flings, the wheel and
// two bars move it; it is kept inside the region at once or with a spring.
public class UIScrollArea : MonoBehaviour
{
    public delegate void OnDragNotification();

    public static BetterList<UIScrollArea> ActiveAreas = new BetterList<UIScrollArea>();

    public UIValueBar HorizontalBar;
    public UIValueBar VerticalBar;
    public OnDragNotification DragStartedHandler;
    public OnDragNotification DragFinishedHandler;
    public OnDragNotification MomentumMoveHandler;
    public OnDragNotification StoppedMovingHandler;
    [System.NonSerialized] private Transform cachedTransform;
    [System.NonSerialized] private UIPanel panel;
    [System.NonSerialized] public UIChildCentrer CentreOnChild;
    public UIScrollAxis Axis = UIScrollAxis.Horizontal;
    public UIDragInertia Inertia = UIDragInertia.MomentumWithSpringBack;
    public bool KeepInside = true;
    public bool DragOnlyWhenLarger = false;
    public bool EaseDragStart = true;
    public bool RubberBandDrag = true;
    public float WheelFactor = 0.25f;
    public float InertiaAmount = 35f;
    public UIBarVisibility BarVisibility = UIBarVisibility.WhenScrollable;
    public Vector2 CustomAxisFactors = new Vector2(1f, 0f);
    public UIPivot ContentAnchor = UIPivot.TopLeft;
    public Vector3 LegacyScale = new Vector3(1f, 0f, 0f);
    public Vector2 LegacyResetOffset = Vector2.zero;

    [System.NonSerialized] private Plane dragPlane;
    [System.NonSerialized] private Vector3 lastHitPoint;
    [System.NonSerialized] private bool pressed = false;
    [System.NonSerialized] private Vector3 momentum = Vector3.zero;
    [System.NonSerialized] private float wheelScroll = 0f;
    [System.NonSerialized] private Bounds bounds;
    [System.NonSerialized] private bool boundsComputed = false;
    [System.NonSerialized] private bool shouldMove = false;
    [System.NonSerialized] private bool ignoreBarCallbacks = false;
    [System.NonSerialized] private int dragId = -10;
    [System.NonSerialized] private Vector2 dragStartOffset = Vector2.zero;
    [System.NonSerialized] private bool dragStarted = false;
    [System.NonSerialized] private bool reportedNoPanel = false;

    private const string NoPanelMessage = "A scroll area needs a UIPanel on its own object: ";

    public UIPanel Panel
    {
        get { return panel; }
    }

    public bool IsDragging
    {
        get { return pressed && dragStarted; }
    }

    public virtual void ShiftContentBy(Vector3 offset)
    {
        if (!HasPanel())
            return;
        if (cachedTransform == null)
            cachedTransform = transform;
        cachedTransform.localPosition += offset;
        Vector2 shift = panel.RegionOffset;
        panel.RegionOffset = new Vector2(shift.x - offset.x, shift.y - offset.y);
        RefreshBars(false);
    }

    // x 0 is the left end of the scrollable range, y 0 the top end; content of no width or
    // height stays where it is.
    public virtual void SetScrollFractions(float x, float y, bool updateScrollbars)
    {
        if (!HasPanel())
            return;
        if (cachedTransform == null)
            cachedTransform = transform;
        StopSpring();
        Bounds b = Bounds;
        if (b.min.x == b.max.x || b.min.y == b.max.y)
            return;
        Vector4 clip = panel.GetWindowRectInfo();
        float hx = clip.z * 0.5f, hy = clip.w * 0.5f;
        float left = b.min.x + hx, right = b.max.x - hx;
        float bottom = b.min.y + hy, top = b.max.y - hy;
        if (panel.Clipping == UIPanel.ClippingMode.SoftClip)
        {
            left -= panel.EdgeSoftness.x;
            right += panel.EdgeSoftness.x;
            bottom -= panel.EdgeSoftness.y;
            top += panel.EdgeSoftness.y;
        }
        float ox = Mathf.Lerp(left, right, x);
        float oy = Mathf.Lerp(top, bottom, y);
        bool horizontal = ScrollsHorizontally, vertical = ScrollsVertically;
        if (!updateScrollbars)
        {
            Vector3 pos = cachedTransform.localPosition;
            if (horizontal)
                pos.x += clip.x - ox;
            if (vertical)
                pos.y += clip.y - oy;
            cachedTransform.localPosition = pos;
        }
        if (horizontal)
            clip.x = ox;
        if (vertical)
            clip.y = oy;
        Vector4 region = panel.ClipRegion;
        panel.RegionOffset = new Vector2(clip.x - region.x, clip.y - region.y);
        if (updateScrollbars)
            RefreshBars(dragId == -10);
    }

    public virtual void RefreshBars(bool recalculateBounds)
    {
        if (panel == null)
            return;
        if (HorizontalBar == null && VerticalBar == null)
        {
            if (recalculateBounds)
                boundsComputed = false;
            return;
        }
        if (recalculateBounds)
        {
            boundsComputed = false;
            shouldMove = NeedsMoving;
        }
        Bounds b = Bounds;
        Vector2 bmin = b.min, bmax = b.max;
        bool soft = panel.Clipping == UIPanel.ClippingMode.SoftClip;
        if (HorizontalBar != null && bmax.x > bmin.x)
        {
            Vector4 clip = panel.GetWindowRectInfo();
            int w = Mathf.RoundToInt(clip.z);
            if ((w & 1) != 0)
                w -= 1;
            float half = Mathf.Round(w * 0.5f);
            if (soft)
                half -= panel.EdgeSoftness.x;
            float viewMin = clip.x - half, viewMax = clip.x + half;
            RefreshBars(HorizontalBar, viewMin - bmin.x, bmax.x - viewMax, bmax.x - bmin.x, half * 2f, false);
        }
        if (VerticalBar != null && bmax.y > bmin.y)
        {
            Vector4 clip = panel.GetWindowRectInfo();
            int h = Mathf.RoundToInt(clip.w);
            if ((h & 1) != 0)
                h -= 1;
            float half = Mathf.Round(h * 0.5f);
            if (soft)
                half -= panel.EdgeSoftness.y;
            float viewMin = clip.y - half, viewMax = clip.y + half;
            RefreshBars(VerticalBar, viewMin - bmin.y, bmax.y - viewMax, bmax.y - bmin.y, half * 2f, true);
        }
    }

    public virtual bool NeedsMoving
    {
        get
        {
            if (!DragOnlyWhenLarger)
                return true;
            if (!HasPanel())
                return false;
            Vector4 clip = panel.GetWindowRectInfo();
            Bounds b = Bounds;
            float hx = clip.z == 0f ? Screen.width : clip.z * 0.5f;
            float hy = clip.w == 0f ? Screen.height : clip.w * 0.5f;
            if (ScrollsHorizontally && (b.min.x < clip.x - hx || b.max.x > clip.x + hx))
                return true;
            if (ScrollsVertically && (b.min.y < clip.y - hy || b.max.y > clip.y + hy))
                return true;
            return false;
        }
    }

    public virtual bool NeedsMovingVertically
    {
        get
        {
            if (!HasPanel())
                return false;
            float height = Bounds.size.y;
            if (panel.Clipping == UIPanel.ClippingMode.SoftClip)
                height += panel.EdgeSoftness.y * 2f;
            return Mathf.RoundToInt(height - panel.Height) > 0;
        }
    }

    public virtual bool NeedsMovingHorizontally
    {
        get
        {
            if (!HasPanel())
                return false;
            float width = Bounds.size.x;
            if (panel.Clipping == UIPanel.ClippingMode.SoftClip)
                width += panel.EdgeSoftness.x * 2f;
            return Mathf.RoundToInt(width - panel.Width) > 0;
        }
    }

    public virtual Bounds Bounds
    {
        get
        {
            if (!boundsComputed)
            {
                cachedTransform = transform;
                bounds = UIMath.CalculateRelativeBounds(cachedTransform, cachedTransform);
                boundsComputed = true;
            }
            return bounds;
        }
    }

    public bool ScrollsHorizontally
    {
        get
        {
            return Axis == UIScrollAxis.Horizontal || Axis == UIScrollAxis.Both ||
                   (Axis == UIScrollAxis.Custom && CustomAxisFactors.x != 0f);
        }
    }

    public bool ScrollsVertically
    {
        get
        {
            return Axis == UIScrollAxis.Vertical || Axis == UIScrollAxis.Both ||
                   (Axis == UIScrollAxis.Custom && CustomAxisFactors.y != 0f);
        }
    }

    public Vector3 Momentum
    {
        get { return momentum; }
        set
        {
            momentum = value;
            shouldMove = true;
        }
    }

    // Looked up again when missing, and reported once when there is none.
    private bool HasPanel()
    {
        if (panel == null)
            panel = GetComponent<UIPanel>();
        if (panel != null)
            return true;
        if (!reportedNoPanel)
            Debug.LogError(NoPanelMessage + UITools.GetHierarchyPath(gameObject), this);
        reportedNoPanel = true;
        return false;
    }

    private bool PanelClips
    {
        get { return panel != null && panel.Clipping != UIPanel.ClippingMode.None; }
    }

    protected void Awake()
    {
        cachedTransform = transform;
        if (HasPanel() && panel.Clipping == UIPanel.ClippingMode.None)
            panel.Clipping = UIPanel.ClippingMode.ConstrainOnly;
        if (Axis != UIScrollAxis.Custom && LegacyScale.sqrMagnitude > 0.001f)
        {
            if (LegacyScale.x == 1f && LegacyScale.y == 0f)
                Axis = UIScrollAxis.Horizontal;
            else if (LegacyScale.x == 0f && LegacyScale.y == 1f)
                Axis = UIScrollAxis.Vertical;
            else if (LegacyScale.x == 1f && LegacyScale.y == 1f)
                Axis = UIScrollAxis.Both;
            else
            {
                Axis = UIScrollAxis.Custom;
                CustomAxisFactors = new Vector2(LegacyScale.x, LegacyScale.y);
            }
            LegacyScale = Vector3.zero;
        }
        if (ContentAnchor == UIPivot.TopLeft && LegacyResetOffset != Vector2.zero)
        {
            ContentAnchor = UIMath.GetPivotFromOffset(new Vector2(LegacyResetOffset.x, 1f - LegacyResetOffset.y));
            LegacyResetOffset = Vector2.zero;
        }
    }

    protected void OnEnable()
    {
        ActiveAreas.Add(this);
        if (!Application.isPlaying)
            return;
        if (HorizontalBar != null)
        {
            UIEventCallback.Add(HorizontalBar.ChangeHandlers, OnBarChanged);
            HorizontalBar.Alpha = BarVisibility == UIBarVisibility.Always || NeedsMovingHorizontally ? 1f : 0f;
        }
        if (VerticalBar != null)
        {
            UIEventCallback.Add(VerticalBar.ChangeHandlers, OnBarChanged);
            VerticalBar.Alpha = BarVisibility == UIBarVisibility.Always || NeedsMovingVertically ? 1f : 0f;
        }
    }

    protected void OnDisable()
    {
        ActiveAreas.Remove(this);
    }

    public bool PullInsideBounds(bool instant)
    {
        return PullInsideBounds(instant, true, true);
    }

    public bool PullInsideBounds(bool instant, bool horizontal, bool vertical)
    {
        if (!HasPanel())
            return false;
        Bounds b = Bounds;
        Vector3 c = panel.CalculateConstrainOffset(b.min, b.max);
        if (!horizontal)
            c.x = 0f;
        if (!vertical)
            c.y = 0f;
        if (c.sqrMagnitude <= 0.1f)
            return false;
        if (!instant && Inertia == UIDragInertia.MomentumWithSpringBack)
        {
            Vector3 target = cachedTransform.localPosition + c;
            target.x = Mathf.Round(target.x);
            target.y = Mathf.Round(target.y);
            UIPanelSpringMover.Begin(panel.gameObject, target, 13f).Strength = 8f;
        }
        else
        {
            ShiftContentBy(c);
            if (Mathf.Abs(c.x) > 0.01f)
                momentum.x = 0f;
            if (Mathf.Abs(c.y) > 0.01f)
                momentum.y = 0f;
            if (Mathf.Abs(c.z) > 0.01f)
                momentum.z = 0f;
            wheelScroll = 0f;
        }
        return true;
    }

    public void StopSpring()
    {
        UIPanelSpringMover mover = GetComponent<UIPanelSpringMover>();
        if (mover != null)
            mover.enabled = false;
    }

    public void RefreshBars()
    {
        RefreshBars(true);
    }

    // One bar's value from the content hidden before and after the view, and a track's size
    // from the share that is visible.
    public void RefreshBars(UIValueBar bar, float contentMin, float contentMax, float contentSize, float viewSize,
                            bool inverted)
    {
        if (bar == null)
            return;
        ignoreBarCallbacks = true;
        try
        {
            float a, b, padding;
            bool fits = !(viewSize < contentSize);
            if (!fits)
            {
                a = Mathf.Clamp01(contentMin / contentSize);
                b = Mathf.Clamp01(contentMax / contentSize);
            }
            else
            {
                a = Mathf.Clamp01(-contentMin / contentSize);
                b = Mathf.Clamp01(-contentMax / contentSize);
            }
            padding = a + b;
            bar.Value = inverted ? (padding > 0.001f ? 1f - a / padding : 0f) : (padding > 0.001f ? a / padding : 1f);
            if (fits && contentSize > 0f)
            {
                a = Mathf.Clamp01(a / contentSize);
                b = Mathf.Clamp01(b / contentSize);
                padding = a + b;
            }
            UIScrollTrack track = bar as UIScrollTrack;
            if (track != null)
                track.BarSize = 1f - padding;
        }
        finally
        {
            ignoreBarCallbacks = false;
        }
    }

    public void ForgetBounds()
    {
        boundsComputed = false;
    }

    public void ReturnToStart()
    {
        if (!UITools.IsBehaviourActive(this))
            return;
        boundsComputed = false;
        Vector2 p = UIMath.GetPivotOffset(ContentAnchor);
        SetScrollFractions(p.x, 1f - p.y, false);
        SetScrollFractions(p.x, 1f - p.y, true);
    }

    // Keeps the content at its bars' fractions when the panel's region changes.
    public void RealignContent()
    {
        if (ignoreBarCallbacks || (HorizontalBar == null && VerticalBar == null))
            return;
        ignoreBarCallbacks = true;
        try
        {
            boundsComputed = false;
            Vector2 p = UIMath.GetPivotOffset(ContentAnchor);
            float x = HorizontalBar != null ? HorizontalBar.Value : p.x;
            float y = VerticalBar != null ? VerticalBar.Value : 1f - p.y;
            SetScrollFractions(x, y, false);
            RefreshBars(true);
        }
        finally
        {
            ignoreBarCallbacks = false;
        }
    }

    public void OnBarChanged()
    {
        if (ignoreBarCallbacks)
            return;
        ignoreBarCallbacks = true;
        try
        {
            float x = HorizontalBar != null ? HorizontalBar.Value : 0f;
            float y = VerticalBar != null ? VerticalBar.Value : 0f;
            SetScrollFractions(x, y, false);
        }
        finally
        {
            ignoreBarCallbacks = false;
        }
    }

    public void ShiftContentTo(Vector3 offset)
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        Vector3 a = cachedTransform.InverseTransformPoint(offset);
        Vector3 z = cachedTransform.InverseTransformPoint(Vector3.zero);
        ShiftContentBy(a - z);
    }

    public void OnPress(bool isPressed)
    {
        if (UICamera.currentScheme == UICamera.ControlScheme.Controller)
            return;
        if (EaseDragStart && isPressed)
        {
            dragStarted = false;
            dragStartOffset = Vector2.zero;
        }
        if (!enabled || !UITools.GetActive(gameObject) || !HasPanel())
            return;
        if (!isPressed && dragId == UICamera.currentTouchId)
            dragId = -10;
        boundsComputed = false;
        shouldMove = NeedsMoving;
        if (!shouldMove)
            return;
        pressed = isPressed;
        if (isPressed)
        {
            momentum = Vector3.zero;
            wheelScroll = 0f;
            StopSpring();
            lastHitPoint = UICamera.lastWorldPosition;
            dragPlane = new Plane(cachedTransform.rotation * Vector3.back, lastHitPoint);
            Vector2 shift = panel.RegionOffset;
            shift.x = Mathf.Round(shift.x);
            shift.y = Mathf.Round(shift.y);
            panel.RegionOffset = shift;
            Vector3 pos = cachedTransform.localPosition;
            pos.x = Mathf.Round(pos.x);
            pos.y = Mathf.Round(pos.y);
            cachedTransform.localPosition = pos;
            if (!EaseDragStart)
            {
                dragStarted = true;
                dragStartOffset = Vector2.zero;
                if (DragStartedHandler != null)
                    DragStartedHandler();
            }
        }
        else
        {
            if (KeepInside && PanelClips)
                PullInsideBounds(Inertia == UIDragInertia.None, ScrollsHorizontally, ScrollsVertically);
            if (DragFinishedHandler != null)
                DragFinishedHandler();
            if (!shouldMove && StoppedMovingHandler != null)
                StoppedMovingHandler();
        }
    }

    public void OnDrag(Vector2 delta)
    {
        if (UICamera.currentScheme == UICamera.ControlScheme.Controller || !enabled ||
            !UITools.GetActive(gameObject) || !shouldMove || !HasPanel())
            return;
        if (dragId == -10)
            dragId = UICamera.currentTouchId;
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        Camera eventCamera = UICamera.currentCamera;
        if (touch == null || eventCamera == null)
            return;
        touch.clickNotification = UICamera.ClickNotification.BasedOnDelta;
        if (EaseDragStart && !dragStarted)
        {
            dragStarted = true;
            dragStartOffset = touch.totalDelta;
            if (DragStartedHandler != null)
                DragStartedHandler();
        }
        Vector2 point = EaseDragStart ? touch.pos - dragStartOffset : touch.pos;
        Ray ray = eventCamera.ScreenPointToRay(new Vector3(point.x, point.y, 0f));
        float distance;
        if (!dragPlane.Raycast(ray, out distance))
            return;
        Vector3 current = ray.GetPoint(distance);
        Vector3 offset = current - lastHitPoint;
        lastHitPoint = current;
        if (offset.x != 0f || offset.y != 0f || offset.z != 0f)
        {
            offset = cachedTransform.InverseTransformDirection(offset);
            if (Axis == UIScrollAxis.Horizontal)
            {
                offset.y = 0f;
                offset.z = 0f;
            }
            else if (Axis == UIScrollAxis.Vertical)
            {
                offset.x = 0f;
                offset.z = 0f;
            }
            else if (Axis == UIScrollAxis.Both)
            {
                offset.z = 0f;
            }
            else
            {
                offset.Scale(new Vector3(CustomAxisFactors.x, CustomAxisFactors.y, 0f));
            }
            offset = cachedTransform.TransformDirection(offset);
        }
        if (Inertia == UIDragInertia.None)
            momentum = Vector3.zero;
        else
            momentum = Vector3.Lerp(momentum, momentum + offset * (0.01f * InertiaAmount), 0.67f);
        if (RubberBandDrag && Inertia == UIDragInertia.MomentumWithSpringBack)
        {
            Bounds b = Bounds;
            Vector3 c = panel.CalculateConstrainOffset(b.min, b.max);
            if (c.magnitude > 1f)
            {
                ShiftContentTo(offset * 0.5f);
                momentum *= 0.5f;
            }
            else
            {
                ShiftContentTo(offset);
            }
        }
        else
        {
            ShiftContentTo(offset);
        }
        if (KeepInside && PanelClips && Inertia != UIDragInertia.MomentumWithSpringBack)
            PullInsideBounds(true, ScrollsHorizontally, ScrollsVertically);
    }

    public void OnScroll(float delta)
    {
        if (!enabled || !UITools.GetActive(gameObject) || WheelFactor == 0f)
            return;
        StopSpring();
        shouldMove = shouldMove || NeedsMoving;
        if (Mathf.Sign(wheelScroll) != Mathf.Sign(delta))
            wheelScroll = 0f;
        wheelScroll += delta * WheelFactor;
    }

    protected void LateUpdate()
    {
        if (!Application.isPlaying || panel == null)
            return;
        float delta = UITime.RealDeltaTime;
        if (BarVisibility != UIBarVisibility.Always && (HorizontalBar != null || VerticalBar != null))
        {
            bool vertical = false, horizontal = false;
            if (BarVisibility != UIBarVisibility.WhileMoving || dragId != -10 || momentum.magnitude > 0.01f)
            {
                vertical = NeedsMovingVertically;
                horizontal = NeedsMovingHorizontally;
            }
            FadeBar(HorizontalBar, horizontal, delta);
            FadeBar(VerticalBar, vertical, delta);
        }
        if (!shouldMove)
            return;
        if (pressed)
        {
            wheelScroll = 0f;
            UIMath.DampVelocity(ref momentum, 9f, delta);
            return;
        }
        if (momentum.magnitude > 0.0001f || wheelScroll != 0f)
        {
            float s = wheelScroll * 0.05f;
            Vector3 local;
            if (Axis == UIScrollAxis.Horizontal)
                local = new Vector3(s, 0f, 0f);
            else if (Axis == UIScrollAxis.Vertical)
                local = new Vector3(0f, s, 0f);
            else if (Axis == UIScrollAxis.Both)
                local = new Vector3(s, s, 0f);
            else
                local = new Vector3(s * CustomAxisFactors.x, s * CustomAxisFactors.y, 0f);
            momentum -= cachedTransform.TransformDirection(local);
            wheelScroll = UIMath.SpringLerp(wheelScroll, 0f, 20f, delta);
            ShiftContentTo(UIMath.DampVelocity(ref momentum, 9f, delta));
            if (KeepInside && PanelClips)
            {
                if (CentreOnChild == null || !UITools.IsBehaviourActive(CentreOnChild))
                    PullInsideBounds(false, ScrollsHorizontally, ScrollsVertically);
                else if (CentreOnChild.PageSwipeThreshold == 0f)
                    CentreOnChild.FocusNearest();
                else
                {
                    momentum = Vector3.zero;
                    wheelScroll = 0f;
                }
            }
            if (MomentumMoveHandler != null)
                MomentumMoveHandler();
            return;
        }
        wheelScroll = 0f;
        momentum = Vector3.zero;
        UIPanelSpringMover mover = GetComponent<UIPanelSpringMover>();
        if (mover == null || !mover.enabled)
        {
            shouldMove = false;
            if (StoppedMovingHandler != null)
                StoppedMovingHandler();
        }
    }

    private static void FadeBar(UIValueBar bar, bool shown, float delta)
    {
        if (bar == null)
            return;
        float alpha = Mathf.Clamp01(bar.Alpha + (shown ? delta * 6f : -delta * 3f));
        if (bar.Alpha != alpha)
            bar.Alpha = alpha;
    }
}
