using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Flag bits stored in the native object; the managed side gives them no meaning.
    [Flags]
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSave = 4,
        NotEditable = 8,
        HideAndDontSave = 13,
    }

    // The base of everything that stands for an engine object. The engine reads and writes the
    // two fields below by position, right after the runtime's object header: keep them first.
    // A destroyed object keeps its instance ID and compares equal to null.
    public class Object
    {
        private int m_InstanceID;
        private IntPtr m_NativeObject;

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CompareBaseObjectsInternal(Object lhs, Object rhs);

        private static bool CompareBaseObjects(Object lhs, Object rhs)
        {
            return CompareBaseObjectsInternal(lhs, rhs);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        // True exactly when the object is alive.
        public static implicit operator bool(Object obj)
        {
            return !CompareBaseObjects(obj, null);
        }

        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        // Works on destroyed objects: it never reaches native code.
        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        // "null" for an object that is not alive, else "<name> (<type>)".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        // A destroyed object is not a null reference: it passes and fails in native code.
        private static void CheckNullArgument(object arg, string message)
        {
            if (arg == null)
                throw new ArgumentException(message);
        }

        // The clone is named after the original with "(Clone)" appended.
        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, "The thing you want to instantiate is null.");
            return Internal_CloneSingle(original);
        }

        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, "The object you want to instantiate at a position is null.");
            return Internal_InstantiateSingle(original, position, rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_CloneSingle(Object data);

        private static Object Internal_InstantiateSingle(Object data, Vector3 pos, Quaternion rot)
        {
            return INTERNAL_CALL_Internal_InstantiateSingle(data, ref pos, ref rot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos,
                                                                              ref Quaternion rot);

        // Deferred: the object stays alive until the engine's next processing of delayed calls
        // after t seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);

        public static void DestroyObject(Object obj)
        {
            DestroyObject(obj, 0.0f);
        }

        // At once; every reference to the object then compares equal to null. The flag has no
        // effect.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        // The loaded scene objects of the type, in the engine's order; null (logged) for a type
        // that is not an engine object type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        public static T[] FindObjectsOfType<T>() where T : Object
        {
            Object[] found = FindObjectsOfType(typeof(T));
            T[] result = new T[found.Length];
            for (int i = 0; i < found.Length; i++)
                result[i] = (T)found[i];
            return result;
        }

        public static Object FindObjectOfType(Type type)
        {
            Object[] found = FindObjectsOfType(type);
            return found.Length > 0 ? found[0] : null;
        }

        // The object survives the following scene loads.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
