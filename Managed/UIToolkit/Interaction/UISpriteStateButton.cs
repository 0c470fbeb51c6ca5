using VantuEngine;

// Swaps the sprite of a sprite widget by state: normal, hovered, pressed or disabled (its
// collider switched off).
public class UISpriteStateButton : MonoBehaviour
{
    public UISprite Target;
    public string NormalSpriteName;
    public string HoveredSpriteName;
    public string PressedSpriteName;
    public string DisabledSpriteName;
    public bool SnapAfterChange = true;

    public bool IsUsable
    {
        get
        {
            Collider c = collider;
            return c != null && c.enabled;
        }
        set
        {
            Collider c = collider;
            if (c == null || c.enabled == value)
                return;
            c.enabled = value;
            ShowStateSprite();
        }
    }

    public void ShowStateSprite()
    {
        if (Target == null)
            return;
        if (IsUsable)
            ApplySprite(UICamera.IsHighlighted(gameObject) ? HoveredSpriteName : NormalSpriteName);
        else
            ApplySprite(DisabledSpriteName);
    }

    public void ApplySprite(string name)
    {
        if (Target == null)
            return;
        UISpriteAtlas atlas = Target.Atlas;
        if (atlas == null || atlas.GetSprite(name) == null)
            return;
        Target.SpriteName = name;
        if (SnapAfterChange)
            Target.MakePixelPerfect();
    }

    // While the component is edited: empty names take the sprite the target shows.
    private void OnValidate()
    {
        if (Target == null)
            return;
        string shown = Target.SpriteName;
        if (string.IsNullOrEmpty(NormalSpriteName))
            NormalSpriteName = shown;
        if (string.IsNullOrEmpty(HoveredSpriteName))
            HoveredSpriteName = shown;
        if (string.IsNullOrEmpty(PressedSpriteName))
            PressedSpriteName = shown;
        if (string.IsNullOrEmpty(DisabledSpriteName))
            DisabledSpriteName = shown;
    }

    private void OnEnable()
    {
        if (Target == null)
            Target = GetComponent<UISprite>();
        ShowStateSprite();
    }

    private void OnHover(bool over)
    {
        if (IsUsable && Target != null)
            ApplySprite(over ? HoveredSpriteName : NormalSpriteName);
    }

    // A press is applied whether or not the button is usable; without a target there is no
    // sprite to change.
    private void OnPress(bool pressed)
    {
        if (Target == null)
            return;
        if (pressed)
            ApplySprite(PressedSpriteName);
        else
            ShowStateSprite();
    }
}
