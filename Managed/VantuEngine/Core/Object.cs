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
    }
}
