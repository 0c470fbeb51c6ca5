namespace VantuEngine
{
    // An object in the scene that holds components under a transform.
    public sealed class GameObject : Object
    {
    }
}
