using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The base of script-defined assets; natively a script object of the MonoBehaviour class.
    public class ScriptableObject : Object
    {
        // Objects should come from CreateInstance; one made with new still gets its native
        // object, with a warning.
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateScriptableObject(ScriptableObject self);

        public static ScriptableObject CreateInstance(Type type)
        {
            return CreateInstanceFromType(type);
        }

        public static T CreateInstance<T>() where T : ScriptableObject
        {
            return (T)CreateInstance(typeof(T));
        }

        // Null when the type is not a known script class.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern ScriptableObject CreateInstanceFromType(Type type);
    }
}
