using VantuEngine;

// A value bar set by pressing or dragging its background, by dragging its thumb (which keeps
// the point where it was grabbed under the finger) or by the arrow keys.
public class UIDragSlider : UIValueBar
{
    public Transform LegacyForeground;
    public float legacyValue = 1f;
    public int LegacyDirection = 2;
    public bool legacyInverted = false;

    public float LegacyValue
    {
        get { return Value; }
        set { Value = value; }
    }

    public bool LegacyInverted
    {
        get { return RunsBackwards; }
        set { }
    }

    public override void ConvertOldSettings()
    {
        if (LegacyDirection == 2)
            return;
        rawValue = legacyValue;
        if (LegacyForeground != null)
            foreground = LegacyForeground.GetComponent<UIWidget>();
        if (LegacyDirection == 0)
            fillDirection = legacyInverted ? UIFillDirection.RightToLeft : UIFillDirection.LeftToRight;
        else
            fillDirection = legacyInverted ? UIFillDirection.TopToBottom : UIFillDirection.BottomToTop;
        LegacyDirection = 2;
    }

    protected static bool HasCollider(GameObject go)
    {
        return go.GetComponent<Collider>() != null || go.GetComponent<Collider2D>() != null;
    }

    public override void StartHook()
    {
        GameObject source = background != null && HasCollider(background.gameObject) ? background.gameObject
                                                                                       : gameObject;
        UIEventForwarder forwarder = UIEventForwarder.Get(source);
        forwarder.onPress += OnPressBackground;
        forwarder.onDrag += OnDragBackground;
        if (Thumb != null && HasCollider(Thumb.gameObject) &&
            (foreground == null || Thumb != foreground.CachedTransform))
        {
            UIEventForwarder thumb = UIEventForwarder.Get(Thumb.gameObject);
            thumb.onPress += OnPressThumb;
            thumb.onDrag += OnDragThumb;
        }
    }

    // Controller and keyboard events carry no point on the bar.
    private bool TakesPointer()
    {
        if (UICamera.currentScheme == UICamera.ControlScheme.Controller)
            return false;
        cachedCamera = UICamera.currentCamera;
        return true;
    }

    public void OnPressBackground(GameObject go, bool pressed)
    {
        if (!TakesPointer())
            return;
        Value = ScreenPointToValue(UICamera.lastTouchPosition);
        if (!pressed && DragFinished != null)
            DragFinished();
    }

    public void OnDragBackground(GameObject go, Vector2 delta)
    {
        if (!TakesPointer())
            return;
        Value = ScreenPointToValue(UICamera.lastTouchPosition);
    }

    public void OnPressThumb(GameObject go, bool pressed)
    {
        if (!TakesPointer())
            return;
        if (pressed)
            grabOffset = foreground != null ? Value - ScreenPointToValue(UICamera.lastTouchPosition) : 0f;
        else if (DragFinished != null)
            DragFinished();
    }

    public void OnDragThumb(GameObject go, Vector2 delta)
    {
        if (!TakesPointer())
            return;
        Value = grabOffset + ScreenPointToValue(UICamera.lastTouchPosition);
    }

    public void OnKey(KeyCode key)
    {
        if (!enabled)
            return;
        float step = Steps > 1 ? 1f / (Steps - 1) : 0.125f;
        if (RunsHorizontally)
        {
            if (key == KeyCode.LeftArrow)
                Value = rawValue - step;
            else if (key == KeyCode.RightArrow)
                Value = rawValue + step;
        }
        else
        {
            if (key == KeyCode.DownArrow)
                Value = rawValue - step;
            else if (key == KeyCode.UpArrow)
                Value = rawValue + step;
        }
    }
}
