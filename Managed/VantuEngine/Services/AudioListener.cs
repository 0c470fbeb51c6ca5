namespace VantuEngine
{
    // The ears of the scene: the engine's listener component, found, added and searched by its
    // class name. Scripts set nothing on it.
    public sealed class AudioListener : Behaviour
    {
    }
}
