using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The objects of the built-in resources folder, and the engine's loaded objects as a whole.
    public sealed class Resources
    {
        private Resources()
        {
        }

        public static Object Load(string path)
        {
            return Load(path, typeof(Object));
        }

        public static T Load<T>(string path) where T : Object
        {
            return (T)Load(path, typeof(T));
        }

        // The first resource at the path of the type (or a game object's first component of
        // it); null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type type);

        // Hidden and persistent objects included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();

        public static T[] ConvertObjects<T>(Object[] rawObjects) where T : Object
        {
            if (rawObjects == null)
                return null;
            T[] converted = new T[rawObjects.Length];
            for (int i = 0; i < converted.Length; i++)
                converted[i] = (T)rawObjects[i];
            return converted;
        }
    }
}
