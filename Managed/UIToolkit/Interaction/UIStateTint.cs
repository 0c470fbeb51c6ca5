using VantuEngine;

public enum UIControlState
{
    Normal = 0,
    Hover = 1,
    Pressed = 2,
    Disabled = 3,
}

// Tints a target (its widget, its renderer's material or its light) towards the colour of the
// interaction state of its own object: hovered, pressed, disabled or normal. The normal colour is
// the one the target had when first seen, so a designer's colour survives the round trip.
public class UIStateTint : UIControlBase
{
    public GameObject EffectTarget;
    public Color HoverColor = new Color(225f / 255f, 200f / 255f, 150f / 255f, 1f);
    public Color PressedColor = new Color(183f / 255f, 163f / 255f, 123f / 255f, 1f);
    public Color DisabledColor = Color.gray;
    public float Duration = 0.2f;

    [System.NonSerialized] protected UIWidget cachedWidget;
    [System.NonSerialized] protected Color startingColor;
    [System.NonSerialized] protected Color defaultColor;
    [System.NonSerialized] protected bool initialized;
    [System.NonSerialized] protected UIControlState currentState = UIControlState.Normal;

    public UIControlState State
    {
        get { return currentState; }
        set { SetState(value, false); }
    }

    public Color DefaultColor
    {
        get
        {
            EnsureInitialized();
            return defaultColor;
        }
        set
        {
            EnsureInitialized();
            defaultColor = value;
            // Forcing the state away makes SetState tween the new colour in, unless the state
            // really is Disabled: then it only shows at the next return to Normal.
            UIControlState s = currentState;
            currentState = UIControlState.Disabled;
            SetState(s, false);
        }
    }

    public void ResetBaseColor()
    {
        DefaultColor = startingColor;
    }

    public void EnsureInitialized()
    {
        if (!initialized)
            InitState();
    }

    public virtual void SetState(UIControlState state, bool instant)
    {
        if (!initialized)
        {
            initialized = true;
            InitState();
        }
        if (currentState != state)
        {
            currentState = state;
            ApplyStateColor(instant);
        }
    }

    public virtual void OnSelect(bool selected)
    {
        if (!IsEnabled || EffectTarget == null)
            return;
        if (UICamera.currentScheme == UICamera.ControlScheme.Controller)
            OnHover(selected);
        else if (!selected && UICamera.TouchCount < 2)
            OnHover(false);
    }

    public virtual void OnDragOut()
    {
        if (!IsEnabled)
            return;
        EnsureInitialized();
        if (EffectTarget != null)
            SetState(UIControlState.Normal, false);
    }

    public virtual void OnDragOver()
    {
        if (!IsEnabled)
            return;
        EnsureInitialized();
        if (EffectTarget != null)
            SetState(UIControlState.Pressed, false);
    }

    public virtual void OnPress(bool pressed)
    {
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        if (!IsEnabled || touch == null)
            return;
        EnsureInitialized();
        if (EffectTarget == null)
            return;
        if (pressed)
        {
            SetState(UIControlState.Pressed, false);
        }
        else if (touch.current == gameObject)
        {
            bool hover = UICamera.currentScheme == UICamera.ControlScheme.Controller ||
                         (UICamera.currentScheme == UICamera.ControlScheme.Mouse &&
                          UICamera.hoveredObject == gameObject);
            SetState(hover ? UIControlState.Hover : UIControlState.Normal, false);
        }
        else
        {
            SetState(UIControlState.Normal, false);
        }
    }

    public virtual void OnHover(bool over)
    {
        if (!IsEnabled)
            return;
        EnsureInitialized();
        if (EffectTarget != null)
            SetState(over ? UIControlState.Hover : UIControlState.Normal, false);
    }

    public virtual void OnDisable()
    {
        if (!initialized || EffectTarget == null)
            return;
        SetState(UIControlState.Normal, true);
        UIColorTween tween = EffectTarget.GetComponent<UIColorTween>();
        if (tween != null)
        {
            tween.Value = defaultColor;
            tween.enabled = false;
        }
    }

    public virtual void OnEnable()
    {
        if (initialized)
            OnHover(UICamera.IsHighlighted(gameObject));
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        if (touch != null)
        {
            if (touch.pressed == gameObject)
                OnPress(true);
            else if (touch.current == gameObject)
                OnHover(true);
        }
    }

    public virtual void InitState()
    {
        initialized = true;
        if (EffectTarget == null)
            EffectTarget = gameObject;
        cachedWidget = EffectTarget.GetComponent<UIWidget>();
        if (cachedWidget != null)
        {
            defaultColor = cachedWidget.Color;
        }
        else
        {
            Renderer r = EffectTarget.renderer;
            if (r != null)
            {
                defaultColor = Application.isPlaying ? r.material.color : r.sharedMaterial.color;
            }
            else
            {
                Light l = EffectTarget.light;
                if (l == null)
                {
                    // Nothing to tint: try again at the next event.
                    EffectTarget = null;
                    initialized = false;
                    return;
                }
                defaultColor = l.color;
            }
        }
        startingColor = defaultColor;
    }

    public virtual bool IsEnabled
    {
        set { enabled = value; }
        get { return enabled; }
    }

    public void Start()
    {
        if (!IsEnabled)
            SetState(UIControlState.Disabled, true);
    }

    // A tint asked for a colour before it has seen its target reads the target first, so the
    // normal state's colour is the target's own and not a colour never read; after a failed
    // initialisation the target is gone and is not looked for again here (SetState has just
    // tried). Without a target no tween is started: the tween starter needs an object.
    public void ApplyStateColor(bool instant)
    {
        if (!initialized && EffectTarget != null)
            InitState();
        if (EffectTarget == null)
            return;
        Color color;
        switch (currentState)
        {
            case UIControlState.Hover:
                color = HoverColor;
                break;
            case UIControlState.Pressed:
                color = PressedColor;
                break;
            case UIControlState.Disabled:
                color = DisabledColor;
                break;
            default:
                color = defaultColor;
                break;
        }
        UIColorTween tween = UIColorTween.Begin(EffectTarget, Duration, color);
        if (instant && tween != null)
        {
            tween.Value = tween.to;
            tween.enabled = false;
        }
    }
}
