using VantuEngine;

public enum UIMessageTrigger
{
    OnClick = 0,
    OnHoverEnter = 1,
    OnHoverExit = 2,
    OnPress = 3,
    OnRelease = 4,
    OnDoubleClick = 5,
}

// Sends a named message to a target, and optionally to its active descendants, when the chosen
// interface event happens on this object; the argument is this object.
public class UIEventMessenger : MonoBehaviour
{
    public GameObject Target;
    public string FunctionName;
    public UIMessageTrigger Trigger = UIMessageTrigger.OnClick;
    public bool SearchChildren = false;
    [System.NonSerialized] private bool started = false;

    private void Start()
    {
        started = true;
    }

    // A control enabled under the pointer counts as entered.
    private void OnEnable()
    {
        if (started)
            OnHover(UICamera.IsHighlighted(gameObject));
    }

    private void OnHover(bool over)
    {
        if (!enabled)
            return;
        if ((over && Trigger == UIMessageTrigger.OnHoverEnter) || (!over && Trigger == UIMessageTrigger.OnHoverExit))
            Send();
    }

    private void OnPress(bool pressed)
    {
        if (!enabled)
            return;
        if ((pressed && Trigger == UIMessageTrigger.OnPress) || (!pressed && Trigger == UIMessageTrigger.OnRelease))
            Send();
    }

    private void OnSelect(bool selected)
    {
        if (!enabled)
            return;
        if (!selected || UICamera.currentScheme == UICamera.ControlScheme.Controller)
            OnHover(selected);
    }

    private void OnClick()
    {
        if (enabled && Trigger == UIMessageTrigger.OnClick)
            Send();
    }

    private void OnDoubleClick()
    {
        if (enabled && Trigger == UIMessageTrigger.OnDoubleClick)
            Send();
    }

    public void Send()
    {
        if (string.IsNullOrEmpty(FunctionName))
            return;
        if (Target == null)
            Target = gameObject;
        if (!SearchChildren)
        {
            Target.SendMessage(FunctionName, gameObject, SendMessageOptions.DontRequireReceiver);
            return;
        }
        Transform[] transforms = Target.GetComponentsInChildren<Transform>();
        for (int i = 0; i < transforms.Length; ++i)
            transforms[i].gameObject.SendMessage(FunctionName, gameObject, SendMessageOptions.DontRequireReceiver);
    }
}
