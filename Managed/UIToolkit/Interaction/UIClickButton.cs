using System.Collections.Generic;
using VantuEngine;

// The toolkit's button: a state tint that also swaps its target's sprite per state, runs its
// click handlers, and takes its collider as its enabled switch, so that switching a button off
// also stops it receiving touches.
public class UIClickButton : UIStateTint
{
    // The button whose click handlers are running; a click arriving meanwhile is ignored.
    public static UIClickButton Current;

    public string HoverSprite;
    public string PressedSprite;
    public string DisabledSprite;
    public Sprite HoverSprite2D;
    public Sprite PressedSprite2D;
    public Sprite DisabledSprite2D;
    public List<UIEventCallback> ClickHandlers = new List<UIEventCallback>();
    public bool DragHighlight = false;
    public bool PixelSnap = false;

    [System.NonSerialized] private UISprite spriteWidget;
    [System.NonSerialized] private UIEngineSprite engineSpriteWidget;
    [System.NonSerialized] private string normalSprite;
    [System.NonSerialized] private Sprite normalSprite2D;

    public string NormalSprite
    {
        get
        {
            EnsureInitialized();
            return normalSprite;
        }
        set
        {
            // A target still showing the old normal sprite follows at once, whatever the state;
            // otherwise the new name waits for the next return to Normal.
            if (spriteWidget != null && !string.IsNullOrEmpty(normalSprite) &&
                normalSprite == spriteWidget.SpriteName)
            {
                normalSprite = value;
                SetSprite(value);
            }
            else
            {
                normalSprite = value;
                if (currentState == UIControlState.Normal)
                    SetSprite(value);
            }
        }
    }

    public Sprite NormalSprite2D
    {
        get
        {
            EnsureInitialized();
            return normalSprite2D;
        }
        set
        {
            if (engineSpriteWidget != null && normalSprite2D == engineSpriteWidget.Sprite)
            {
                normalSprite2D = value;
                SetSprite2D(value);
            }
            else
            {
                normalSprite2D = value;
                if (currentState == UIControlState.Normal)
                    SetSprite2D(value);
            }
        }
    }

    public override bool IsEnabled
    {
        set
        {
            if (IsEnabled == value)
                return;
            Collider c = collider;
            if (c != null)
            {
                c.enabled = value;
                SetState(value ? UIControlState.Normal : UIControlState.Disabled, false);
                return;
            }
            Collider2D c2 = GetComponent<Collider2D>();
            if (c2 != null)
            {
                c2.enabled = value;
                SetState(value ? UIControlState.Normal : UIControlState.Disabled, false);
                return;
            }
            enabled = value;
        }
        get
        {
            if (!enabled)
                return false;
            Collider c = collider;
            if (c != null && c.enabled)
                return true;
            Collider2D c2 = GetComponent<Collider2D>();
            return c2 != null && c2.enabled;
        }
    }

    public override void SetState(UIControlState state, bool instant)
    {
        base.SetState(state, instant);
        if (spriteWidget != null)
        {
            switch (state)
            {
                case UIControlState.Normal:
                    SetSprite(normalSprite);
                    break;
                case UIControlState.Hover:
                    SetSprite(string.IsNullOrEmpty(HoverSprite) ? normalSprite : HoverSprite);
                    break;
                case UIControlState.Pressed:
                    SetSprite(PressedSprite);
                    break;
                case UIControlState.Disabled:
                    SetSprite(DisabledSprite);
                    break;
            }
        }
        else if (engineSpriteWidget != null)
        {
            switch (state)
            {
                case UIControlState.Normal:
                    SetSprite2D(normalSprite2D);
                    break;
                case UIControlState.Hover:
                    SetSprite2D(HoverSprite2D == null ? normalSprite2D : HoverSprite2D);
                    break;
                case UIControlState.Pressed:
                    SetSprite2D(PressedSprite2D);
                    break;
                case UIControlState.Disabled:
                    SetSprite2D(DisabledSprite2D);
                    break;
            }
        }
    }

    public override void OnDragOut()
    {
        if (IsEnabled && (DragHighlight || PressedHere()))
            base.OnDragOut();
    }

    public override void OnDragOver()
    {
        if (IsEnabled && (DragHighlight || PressedHere()))
            base.OnDragOver();
    }

    public override void OnEnable()
    {
        if (!IsEnabled)
        {
            SetState(UIControlState.Disabled, true);
            return;
        }
        if (!initialized)
            return;
        if (UICamera.currentScheme == UICamera.ControlScheme.Controller)
            OnHover(UICamera.selectedObject == gameObject);
        else if (UICamera.currentScheme == UICamera.ControlScheme.Mouse)
            OnHover(UICamera.hoveredObject == gameObject);
        else
            SetState(UIControlState.Normal, false);
    }

    public override void InitState()
    {
        base.InitState();
        spriteWidget = cachedWidget as UISprite;
        engineSpriteWidget = cachedWidget as UIEngineSprite;
        if (spriteWidget != null)
            normalSprite = spriteWidget.SpriteName;
        if (engineSpriteWidget != null)
            normalSprite2D = engineSpriteWidget.Sprite;
    }

    public virtual void OnClick()
    {
        if (Current != null || !IsEnabled)
            return;
        Current = this;
        try
        {
            UIEventCallback.ExecuteList(ClickHandlers);
        }
        finally
        {
            Current = null;
        }
    }

    public void SetSprite(string name)
    {
        if (spriteWidget == null || string.IsNullOrEmpty(name) || spriteWidget.SpriteName == name)
            return;
        spriteWidget.SpriteName = name;
        if (PixelSnap)
            spriteWidget.MakePixelPerfect();
    }

    public void SetSprite2D(Sprite sprite)
    {
        if (sprite == null || engineSpriteWidget == null || engineSpriteWidget.Sprite == sprite)
            return;
        engineSpriteWidget.Sprite = sprite;
        if (PixelSnap)
            engineSpriteWidget.MakePixelPerfect();
    }

    private bool PressedHere()
    {
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        return touch != null && touch.pressed == gameObject;
    }
}
