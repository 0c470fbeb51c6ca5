namespace VantuEngine
{
    // Anything attached to a game object.
    public class Component : Object
    {
    }
}
