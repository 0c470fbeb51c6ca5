namespace VantuEngine
{
    // Passed on with a named message; the engine delivers the message the same way for both and
    // reports nothing when no script receives it.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    }
}
