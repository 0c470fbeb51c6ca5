using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // A shader asset, found by the name its text gives it.
    public sealed class Shader : Object
    {
        public Shader()
        {
        }

        // Null when no shader has that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Shader Find(string name);

        // The same ID for the same name for the life of the process; -1 for null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PropertyToID(string name);
    }
}
