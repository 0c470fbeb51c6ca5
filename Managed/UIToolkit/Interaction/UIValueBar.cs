using System.Collections.Generic;
using VantuEngine;

// A value between 0 and 1, optionally in steps, shown by filling a foreground over a background
// and by a thumb along the bar. Its change handlers run once per change of the stepped value,
// with Current naming the bar meanwhile; a change made from inside them is not announced again.
public class UIValueBar : UIControlBase
{
    public enum UIFillDirection
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    }

    public delegate void OnDragFinished();

    public static UIValueBar Current;

    public OnDragFinished DragFinished;
    public Transform Thumb;
    // background, foreground and fillDirection are the stored fields of Background, Foreground
    // and FillDirection: a C# class cannot hold a field beside the property of the same name,
    // and stored scenes name the fields in lower case.
    public UIWidget background;
    public UIWidget foreground;
    [System.NonSerialized] private Transform cachedTransform;
    [System.NonSerialized] protected Camera cachedCamera;
    public List<UIEventCallback> ChangeHandlers = new List<UIEventCallback>();
    public float rawValue = 1f;
    public UIFillDirection fillDirection = UIFillDirection.LeftToRight;
    [System.NonSerialized] protected bool isDirty = false;
    [System.NonSerialized] protected float grabOffset = 0f;
    public int Steps = 0;

    private static readonly Vector3[] thumbCorners = new Vector3[4];

    public float Value
    {
        get
        {
            if (Steps < 2)
                return rawValue;
            return Mathf.Round(rawValue * (Steps - 1)) / (Steps - 1);
        }
        set
        {
            // NaN would be stored by the clamp and the value lost for good.
            if (float.IsNaN(value))
                return;
            float v = Mathf.Clamp01(value);
            if (v == rawValue)
                return;
            float before = Value;
            rawValue = v;
            if (before == Value)
                return;
            Refresh();
            if (Current == null && UITools.IsBehaviourActive(this) && UIEventCallback.IsValidList(ChangeHandlers))
            {
                Current = this;
                try
                {
                    UIEventCallback.ExecuteList(ChangeHandlers);
                }
                finally
                {
                    Current = null;
                }
            }
        }
    }

    public UIWidget Foreground
    {
        get { return foreground; }
        set
        {
            if (foreground != value)
            {
                foreground = value;
                isDirty = true;
            }
        }
    }

    public UIWidget Background
    {
        get { return background; }
        set
        {
            if (background != value)
            {
                background = value;
                isDirty = true;
            }
        }
    }

    public UIFillDirection FillDirection
    {
        get { return fillDirection; }
        set
        {
            if (fillDirection != value)
            {
                fillDirection = value;
                Refresh();
            }
        }
    }

    public bool RunsHorizontally
    {
        get { return fillDirection == UIFillDirection.LeftToRight || fillDirection == UIFillDirection.RightToLeft; }
    }

    public bool RunsBackwards
    {
        get { return fillDirection == UIFillDirection.RightToLeft || fillDirection == UIFillDirection.TopToBottom; }
    }

    public float Alpha
    {
        get
        {
            if (Foreground != null)
                return Foreground.Alpha;
            if (Background != null)
                return Background.Alpha;
            return 1f;
        }
        set
        {
            SetWidgetAlpha(Foreground, value);
            SetWidgetAlpha(Background, value);
            if (Thumb != null)
                SetWidgetAlpha(Thumb.GetComponent<UIWidget>(), value);
        }
    }

    // A widget faded out stops taking touches.
    private static void SetWidgetAlpha(UIWidget w, float a)
    {
        if (w == null)
            return;
        w.Alpha = a;
        bool visible = w.Alpha > 0.001f;
        Collider c = w.GetComponent<Collider>();
        if (c != null)
        {
            c.enabled = visible;
            return;
        }
        Collider2D c2 = w.GetComponent<Collider2D>();
        if (c2 != null)
            c2.enabled = visible;
    }

    public Transform CachedTransform
    {
        get
        {
            if (cachedTransform == null)
                cachedTransform = transform;
            return cachedTransform;
        }
    }

    public Camera CachedCamera
    {
        get
        {
            if (cachedCamera == null)
                cachedCamera = UITools.FindCameraForLayer(gameObject.layer);
            return cachedCamera;
        }
        set { cachedCamera = value; }
    }

    public virtual void Refresh()
    {
        isDirty = false;
        float v = Value;
        bool horizontal = RunsHorizontally;
        bool backwards = RunsBackwards;
        if (Foreground != null)
        {
            UISpriteBase sprite = Foreground as UISpriteBase;
            if (sprite != null && sprite.Type == UISpriteType.Filled)
            {
                if (sprite.FillDirection == UISpriteBase.UIFillDirection.Horizontal ||
                    sprite.FillDirection == UISpriteBase.UIFillDirection.Vertical)
                {
                    sprite.FillDirection = horizontal ? UISpriteBase.UIFillDirection.Horizontal
                                                      : UISpriteBase.UIFillDirection.Vertical;
                    sprite.Invert = backwards;
                }
                sprite.FillAmount = v;
            }
            else
            {
                if (horizontal)
                    Foreground.DrawRegion = backwards ? new Vector4(1f - v, 0f, 1f, 1f) : new Vector4(0f, 0f, v, 1f);
                else
                    Foreground.DrawRegion = backwards ? new Vector4(0f, 1f - v, 1f, 1f) : new Vector4(0f, 0f, 1f, v);
                Foreground.enabled = v > 0.001f;
            }
        }
        if (Thumb != null && (Foreground != null || Background != null))
        {
            UIWidget w = Foreground != null ? Foreground : Background;
            Vector3[] local = w.LocalCorners;
            Vector4 border = w.Border;
            for (int i = 0; i < 4; ++i)
                thumbCorners[i] = local[i];
            thumbCorners[0].x += border.x;
            thumbCorners[1].x += border.x;
            thumbCorners[2].x -= border.z;
            thumbCorners[3].x -= border.z;
            thumbCorners[0].y += border.y;
            thumbCorners[3].y += border.y;
            thumbCorners[1].y -= border.w;
            thumbCorners[2].y -= border.w;
            Transform wt = w.CachedTransform;
            for (int i = 0; i < 4; ++i)
                thumbCorners[i] = wt.TransformPoint(thumbCorners[i]);
            Vector3 start, end;
            if (horizontal)
            {
                start = Vector3.Lerp(thumbCorners[0], thumbCorners[1], 0.5f);
                end = Vector3.Lerp(thumbCorners[2], thumbCorners[3], 0.5f);
            }
            else
            {
                start = Vector3.Lerp(thumbCorners[0], thumbCorners[3], 0.5f);
                end = Vector3.Lerp(thumbCorners[1], thumbCorners[2], 0.5f);
            }
            PlaceThumb(Vector3.Lerp(start, end, backwards ? 1f - v : v));
        }
    }

    // Without a camera that draws the bar, or when the ray misses its plane, the value stays.
    public float ScreenPointToValue(Vector2 screenPoint)
    {
        Camera cam = CachedCamera;
        if (cam == null)
            return Value;
        Transform t = CachedTransform;
        Plane plane = new Plane(t.rotation * Vector3.back, t.position);
        Ray ray = cam.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0f));
        float distance;
        if (!plane.Raycast(ray, out distance))
            return Value;
        Vector3 local = t.InverseTransformPoint(ray.GetPoint(distance));
        return PointToValue(new Vector2(local.x, local.y));
    }

    // A foreground of no extent along the bar divides by zero: a point past its start gives an
    // infinite value that the setter clamps to an end; the start itself gives NaN, which the
    // setter ignores.
    public virtual float PointToValue(Vector2 localPoint)
    {
        if (Foreground == null)
            return Value;
        Vector3[] c = Foreground.LocalCorners;
        Vector3 size = c[2] - c[0];
        float t = RunsHorizontally ? (localPoint.x - c[0].x) / size.x : (localPoint.y - c[0].y) / size.y;
        return RunsBackwards ? 1f - t : t;
    }

    public void PlaceThumb(Vector3 worldPoint)
    {
        Transform parent = Thumb.parent;
        if (parent != null)
        {
            Vector3 p = parent.InverseTransformPoint(worldPoint);
            p.x = Mathf.Round(p.x);
            p.y = Mathf.Round(p.y);
            p.z = 0f;
            if (Vector3.Distance(Thumb.localPosition, p) > 0.001f)
                Thumb.localPosition = p;
        }
        else if (Vector3.Distance(Thumb.position, worldPoint) > 0.00001f)
        {
            Thumb.position = worldPoint;
        }
    }

    public virtual void StartHook()
    {
    }

    public virtual void ConvertOldSettings()
    {
    }

    public void Start()
    {
        ConvertOldSettings();
        if (Application.isPlaying)
        {
            if (Background != null)
                Background.autoResizeBoxCollider = true;
            StartHook();
            if (Current == null && ChangeHandlers != null)
            {
                Current = this;
                try
                {
                    UIEventCallback.ExecuteList(ChangeHandlers);
                }
                finally
                {
                    Current = null;
                }
            }
        }
        Refresh();
    }

    public void Update()
    {
        if (isDirty)
            Refresh();
    }

    public void OnValidate()
    {
        if (UITools.IsBehaviourActive(this))
        {
            ConvertOldSettings();
            isDirty = true;
            rawValue = Mathf.Clamp01(rawValue);
            Steps = Mathf.Clamp(Steps, 0, 20);
            Refresh();
        }
        else
        {
            rawValue = Mathf.Clamp01(rawValue);
            Steps = Mathf.Clamp(Steps, 0, 20);
        }
    }
}
