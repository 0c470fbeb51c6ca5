using VantuEngine;

// The text input widget does not exist yet, so no object holds a focused input.
public static class UIInputSeams
{
    public static bool HasTextInput(GameObject go)
    {
        return false;
    }
}
