using VantuEngine;

public enum UIHotkeyModifier
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 3,
}

public enum UIHotkeyAction
{
    Activate = 0,
    Select = 1,
    Both = 2,
}

// Binds a key, with an optional modifier, to its object: the key presses, releases and clicks
// the object as a touch would, and/or selects it.
public class UIHotkey : MonoBehaviour
{
    public KeyCode Key = KeyCode.None;
    public UIHotkeyModifier HeldModifier = UIHotkeyModifier.None;
    public UIHotkeyAction KeyEffect = UIHotkeyAction.Activate;

    [System.NonSerialized] private bool ignoreNextRelease;
    [System.NonSerialized] private bool hasTextInput;
    [System.NonSerialized] private bool held;

    public bool ModifierHeld
    {
        get
        {
            switch (HeldModifier)
            {
                case UIHotkeyModifier.None:
                    return true;
                case UIHotkeyModifier.Shift:
                    return Input.GetKey(KeyCode.LeftShift) || Input.GetKey(KeyCode.RightShift);
                case UIHotkeyModifier.Control:
                    return Input.GetKey(KeyCode.LeftControl) || Input.GetKey(KeyCode.RightControl);
                case UIHotkeyModifier.Alt:
                    return Input.GetKey(KeyCode.LeftAlt) || Input.GetKey(KeyCode.RightAlt);
                default:
                    return false;
            }
        }
    }

    // Submitting the object's text input with the hotkey's own key must not select the input
    // again at the key's release.
    public void SubmitCallback()
    {
        if (UICamera.currentKey == Key && ModifierHeld)
            ignoreNextRelease = true;
    }

    private void Start()
    {
        UITextInput input = GetComponent<UITextInput>();
        hasTextInput = input != null;
        if (hasTextInput)
            UIEventCallback.Add(input.onSubmit, SubmitCallback);
    }

    private void Update()
    {
        if (Key == KeyCode.None || !ModifierHeld)
            return;
        if (KeyEffect == UIHotkeyAction.Activate || KeyEffect == UIHotkeyAction.Both)
        {
            if (UICamera.inputHasFocus)
                return;
            // The press and click go out as the controller's; the pointer of any event being
            // delivered is put back afterwards, so later components do not see one outside it.
            UICamera.MouseOrTouch previous = UICamera.currentTouch;
            UICamera.MouseOrTouch record = UICamera.controllerState;
            UICamera.currentTouch = record;
            UICamera.currentScheme = UICamera.ControlScheme.Mouse;
            record.current = gameObject;
            try
            {
                if (Input.GetKeyDown(Key))
                {
                    held = true;
                    UICamera.Notify(gameObject, "OnPress", true);
                }
                if (Input.GetKeyUp(Key))
                {
                    UICamera.Notify(gameObject, "OnPress", false);
                    if (held)
                    {
                        UICamera.Notify(gameObject, "OnClick", null);
                        held = false;
                    }
                }
            }
            finally
            {
                record.current = null;
                UICamera.currentTouch = previous;
            }
        }
        if ((KeyEffect == UIHotkeyAction.Select || KeyEffect == UIHotkeyAction.Both) && Input.GetKeyUp(Key))
        {
            if (hasTextInput)
            {
                if (!ignoreNextRelease && !UICamera.inputHasFocus)
                    UICamera.SelectedObject = gameObject;
                ignoreNextRelease = false;
            }
            else
            {
                UICamera.SelectedObject = gameObject;
            }
        }
    }
}
