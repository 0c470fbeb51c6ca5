using VantuEngine;

// Tweens of an object's place, turn and scale, of one transform towards another, and of a
// widget's width and height.

public class UIPositionTween : UITweenBase
{
    public Vector3 from = Vector3.zero;
    public Vector3 to = Vector3.zero;
    public bool worldSpace = false;
    [System.NonSerialized] public Transform targetTransform;
    [System.NonSerialized] public UIRectBase targetRect;

    public Transform CachedTransform
    {
        get
        {
            if (targetTransform == null)
                targetTransform = transform;
            return targetTransform;
        }
    }

    protected virtual void Awake()
    {
        targetRect = GetComponent<UIRectBase>();
    }

    // An anchored rectangle in local space is moved with its anchors, so that re-applying them
    // keeps it where the tween put it.
    public Vector3 Value
    {
        get { return worldSpace ? CachedTransform.position : CachedTransform.localPosition; }
        set
        {
            if (targetRect != null && targetRect.IsAnchored && !worldSpace)
            {
                Vector3 shift = value - CachedTransform.localPosition;
                UIMath.ShiftRect(targetRect, Mathf.RoundToInt(shift.x), Mathf.RoundToInt(shift.y));
            }
            else if (worldSpace)
            {
                CachedTransform.position = value;
            }
            else
            {
                CachedTransform.localPosition = value;
            }
        }
    }

    public Vector3 Position
    {
        get { return Value; }
        set { Value = value; }
    }

    public override void CaptureFromValue()
    {
        from = Value;
    }

    public override void CaptureToValue()
    {
        to = Value;
    }

    public void ApplyFromValue()
    {
        Value = from;
    }

    public void ApplyToValue()
    {
        Value = to;
    }

    public override void OnSample(float v, bool finished)
    {
        Value = from * (1f - v) + to * v;
    }

    public static UIPositionTween Begin(GameObject go, float duration, Vector3 position)
    {
        UIPositionTween tween = Begin<UIPositionTween>(go, duration);
        return tween != null ? tween.Aim(duration, position) : null;
    }

    public static UIPositionTween Begin(GameObject go, float duration, Vector3 position, bool worldSpace)
    {
        UIPositionTween tween = Begin<UIPositionTween>(go, duration);
        if (tween == null)
            return null;
        tween.worldSpace = worldSpace;
        return tween.Aim(duration, position);
    }

    private UIPositionTween Aim(float duration, Vector3 position)
    {
        from = Value;
        to = position;
        return FinishIfInstant(this, duration);
    }
}

public class UIRotationTween : UITweenBase
{
    // Euler angles in degrees, blended as plain numbers.
    public Vector3 from = Vector3.zero;
    public Vector3 to = Vector3.zero;
    [System.NonSerialized] public Transform targetTransform;

    public Transform CachedTransform
    {
        get
        {
            if (targetTransform == null)
                targetTransform = transform;
            return targetTransform;
        }
    }

    public Quaternion Value
    {
        get { return CachedTransform.localRotation; }
        set { CachedTransform.localRotation = value; }
    }

    public Quaternion Rotation
    {
        get { return Value; }
        set { Value = value; }
    }

    public override void CaptureFromValue()
    {
        from = Value.eulerAngles;
    }

    public override void CaptureToValue()
    {
        to = Value.eulerAngles;
    }

    public void ApplyFromValue()
    {
        Value = Quaternion.Euler(from);
    }

    public void ApplyToValue()
    {
        Value = Quaternion.Euler(to);
    }

    public override void OnSample(float v, bool finished)
    {
        Value = Quaternion.Euler(new Vector3(Mathf.Lerp(from.x, to.x, v), Mathf.Lerp(from.y, to.y, v),
                                             Mathf.Lerp(from.z, to.z, v)));
    }

    public static UIRotationTween Begin(GameObject go, float duration, Quaternion rotation)
    {
        UIRotationTween tween = Begin<UIRotationTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.Value.eulerAngles;
        tween.to = rotation.eulerAngles;
        return FinishIfInstant(tween, duration);
    }
}

public class UIScaleTween : UITweenBase
{
    public Vector3 from = Vector3.one;
    public Vector3 to = Vector3.one;
    public bool updateTable = false;
    [System.NonSerialized] public Transform targetTransform;
    [System.NonSerialized] public UIVariableGrid tableLayout;

    public Transform CachedTransform
    {
        get
        {
            if (targetTransform == null)
                targetTransform = transform;
            return targetTransform;
        }
    }

    public Vector3 Value
    {
        get { return CachedTransform.localScale; }
        set { CachedTransform.localScale = value; }
    }

    public Vector3 Scale
    {
        get { return Value; }
        set { Value = value; }
    }

    public override void CaptureFromValue()
    {
        from = Value;
    }

    public override void CaptureToValue()
    {
        to = Value;
    }

    public void ApplyFromValue()
    {
        Value = from;
    }

    public void ApplyToValue()
    {
        Value = to;
    }

    public override void OnSample(float v, bool finished)
    {
        Value = from * (1f - v) + to * v;
        UIWidthTween.RequestTableLayout(gameObject, ref updateTable, ref tableLayout);
    }

    public static UIScaleTween Begin(GameObject go, float duration, Vector3 scale)
    {
        UIScaleTween tween = Begin<UIScaleTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.Value;
        tween.to = scale;
        return FinishIfInstant(tween, duration);
    }
}

// Moves, turns and scales the object from one transform (or its own pose when the tween first
// ran) to another, optionally ending as the target's child.
public class UITransformTween : UITweenBase
{
    public Transform fromTransform;
    public Transform toTransform;
    public bool parentWhenFinished = false;
    [System.NonSerialized] public Transform targetTransform;
    [System.NonSerialized] public Vector3 startPosition;
    [System.NonSerialized] public Quaternion startRotation;
    [System.NonSerialized] public Vector3 startScale;

    public override void OnSample(float v, bool finished)
    {
        if (toTransform == null)
            return;
        if (targetTransform == null)
        {
            targetTransform = transform;
            startPosition = targetTransform.position;
            startRotation = targetTransform.rotation;
            startScale = targetTransform.localScale;
        }
        Vector3 p0 = fromTransform != null ? fromTransform.position : startPosition;
        Vector3 s0 = fromTransform != null ? fromTransform.localScale : startScale;
        Quaternion r0 = fromTransform != null ? fromTransform.rotation : startRotation;
        targetTransform.position = p0 * (1f - v) + toTransform.position * v;
        targetTransform.localScale = s0 * (1f - v) + toTransform.localScale * v;
        targetTransform.rotation = Quaternion.Slerp(r0, toTransform.rotation, v);
        if (parentWhenFinished && finished)
            targetTransform.parent = toTransform;
    }

    public static UITransformTween Begin(GameObject go, float duration, Transform to)
    {
        return Begin(go, duration, null, to);
    }

    public static UITransformTween Begin(GameObject go, float duration, Transform from, Transform to)
    {
        UITransformTween tween = Begin<UITransformTween>(go, duration);
        if (tween == null)
            return null;
        tween.fromTransform = from;
        tween.toTransform = to;
        return FinishIfInstant(tween, duration);
    }
}

public class UIWidthTween : UITweenBase
{
    public int from = 100;
    public int to = 100;
    public bool updateTable = false;
    [System.NonSerialized] public UIWidget targetWidget;
    [System.NonSerialized] public UIVariableGrid tableLayout;

    public UIWidget CachedWidget
    {
        get
        {
            if (targetWidget == null)
                targetWidget = GetComponent<UIWidget>();
            return targetWidget;
        }
    }

    public int Value
    {
        get { return CachedWidget.width; }
        set { CachedWidget.Width = value; }
    }

    public int Width
    {
        get { return Value; }
        set { Value = value; }
    }

    public override void CaptureFromValue()
    {
        from = Value;
    }

    public override void CaptureToValue()
    {
        to = Value;
    }

    public void ApplyFromValue()
    {
        Value = from;
    }

    public void ApplyToValue()
    {
        Value = to;
    }

    public override void OnSample(float v, bool finished)
    {
        Value = Mathf.RoundToInt(from * (1f - v) + to * v);
        RequestTableLayout(gameObject, ref updateTable, ref tableLayout);
    }

    // The table around the object lays its children out again; without one the request is
    // turned off until it is set again.
    public static void RequestTableLayout(GameObject go, ref bool updateTable, ref UIVariableGrid tableLayout)
    {
        if (!updateTable)
            return;
        if (tableLayout == null)
        {
            tableLayout = UITools.FindComponentUpwards<UIVariableGrid>(go);
            if (tableLayout == null)
            {
                updateTable = false;
                return;
            }
        }
        tableLayout.LayoutRequested = true;
    }

    public static UIWidthTween Begin(UIWidget widget, float duration, int width)
    {
        UIWidthTween tween = Begin<UIWidthTween>(widget.gameObject, duration);
        if (tween == null)
            return null;
        tween.from = widget.width;
        tween.to = width;
        return FinishIfInstant(tween, duration);
    }
}

public class UIHeightTween : UITweenBase
{
    public int from = 100;
    public int to = 100;
    public bool updateTable = false;
    [System.NonSerialized] public UIWidget targetWidget;
    [System.NonSerialized] public UIVariableGrid tableLayout;

    public UIWidget CachedWidget
    {
        get
        {
            if (targetWidget == null)
                targetWidget = GetComponent<UIWidget>();
            return targetWidget;
        }
    }

    public int Value
    {
        get { return CachedWidget.height; }
        set { CachedWidget.Height = value; }
    }

    public int Height
    {
        get { return Value; }
        set { Value = value; }
    }

    public override void CaptureFromValue()
    {
        from = Value;
    }

    public override void CaptureToValue()
    {
        to = Value;
    }

    public void ApplyFromValue()
    {
        Value = from;
    }

    public void ApplyToValue()
    {
        Value = to;
    }

    public override void OnSample(float v, bool finished)
    {
        Value = Mathf.RoundToInt(from * (1f - v) + to * v);
        UIWidthTween.RequestTableLayout(gameObject, ref updateTable, ref tableLayout);
    }

    public static UIHeightTween Begin(UIWidget widget, float duration, int height)
    {
        UIHeightTween tween = Begin<UIHeightTween>(widget.gameObject, duration);
        if (tween == null)
            return null;
        tween.from = widget.height;
        tween.to = height;
        return FinishIfInstant(tween, duration);
    }
}
