using VantuEngine;

// Plays an interface sound on one chosen event of its object. On a button it stays silent
// while the button is switched off.
public class UISoundTrigger : MonoBehaviour
{
    public enum Event
    {
        Click = 0,
        HoverIn = 1,
        HoverOut = 2,
        Press = 3,
        Release = 4,
        ByCodeOnly = 5,
        Enable = 6,
        Disable = 7,
    }

    public AudioClip Clip;
    public Event TriggerEvent = Event.Click;
    public float Volume = 1f;
    public float Pitch = 1f;

    [System.NonSerialized] private bool lastState = false;

    public bool MayPlay
    {
        get
        {
            if (!enabled)
                return false;
            UIClickButton button = GetComponent<UIClickButton>();
            return button == null || button.IsEnabled;
        }
    }

    public void Play()
    {
        UITools.PlayUISound(Clip, Volume, Pitch);
    }

    private void OnHover(bool over)
    {
        if (TriggerEvent == Event.HoverIn)
        {
            if (lastState == over)
                return;
            lastState = over;
        }
        if (MayPlay && ((over && TriggerEvent == Event.HoverIn) || (!over && TriggerEvent == Event.HoverOut)))
            Play();
    }

    private void OnPress(bool pressed)
    {
        if (TriggerEvent == Event.Press)
        {
            if (lastState == pressed)
                return;
            lastState = pressed;
        }
        if (MayPlay && ((pressed && TriggerEvent == Event.Press) || (!pressed && TriggerEvent == Event.Release)))
            Play();
    }

    private void OnClick()
    {
        if (MayPlay && TriggerEvent == Event.Click)
            Play();
    }

    private void OnSelect(bool selected)
    {
        if (!MayPlay)
            return;
        if (!selected || UICamera.currentScheme == UICamera.ControlScheme.Controller)
            OnHover(selected);
    }

    private void OnEnable()
    {
        if (TriggerEvent == Event.Enable)
            Play();
    }

    private void OnDisable()
    {
        if (TriggerEvent == Event.Disable)
            Play();
    }
}
