using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Anything attached to a game object.
    public class Component : Object
    {
        // The first component of the type on the game object, or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>() where T : Component
        {
            return GetComponent(typeof(T)) as T;
        }

        public T[] GetComponents<T>()
        {
            return (T[])GetComponentsWithCorrectReturnType(typeof(T));
        }

        // The game object's components of the type, inactive ones included, in an array of the type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Array GetComponentsWithCorrectReturnType(Type type);
    }
}
