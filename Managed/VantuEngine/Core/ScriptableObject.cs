namespace VantuEngine
{
    // The base of script-defined assets; natively a script object of the MonoBehaviour class.
    public class ScriptableObject : Object
    {
    }
}
