using System;
using System.Reflection;
using System.Runtime.Serialization;
using VantuEngine;

namespace VantuTests.Fixtures
{
    // Scripts the object-model tests add; each keeps what it was sent.
    public class Receiver : MonoBehaviour
    {
        public string received = "";

        void Ping(object value) { received += "Ping(" + (value == null ? "null" : value.ToString()) + ")"; }
        void Pong() { received += "Pong"; }
    }

    // A plain type that shares its simple name with the Receiver script.
    public static class PlainTypes
    {
        public class Receiver
        {
        }
    }

    public class OtherReceiver : MonoBehaviour
    {
        public string received = "";

        void Ping(object value) { received += "Other"; }
    }

    public static class Scene
    {
        // A game object under a parent (null: a root).
        public static GameObject Make(string name, GameObject parent)
        {
            GameObject gameObject = new GameObject(name);
            if (parent != null)
                gameObject.transform.parent = parent.transform;
            return gameObject;
        }

        public static Vector3 V(float x, float y, float z)
        {
            Vector3 v;
            v.x = x;
            v.y = y;
            v.z = z;
            return v;
        }

        public static bool Near(Vector3 a, Vector3 b)
        {
            return Math.Abs(a.x - b.x) < 1e-4f && Math.Abs(a.y - b.y) < 1e-4f && Math.Abs(a.z - b.z) < 1e-4f;
        }

        // The same rotation (q and -q are one).
        public static bool Near(Quaternion a, Quaternion b)
        {
            float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
            return Math.Abs(Math.Abs(dot) - 1f) < 1e-4f;
        }

        // A managed object of the class that carries the instance ID but no cached pointer, as a
        // wrapper does after its object was unloaded.
        public static T Unbound<T>(int instanceID) where T : VantuEngine.Object
        {
            T wrapper = (T)FormatterServices.GetUninitializedObject(typeof(T));
            typeof(VantuEngine.Object).GetField("m_InstanceID", BindingFlags.NonPublic | BindingFlags.Instance)
                .SetValue(wrapper, instanceID);
            return wrapper;
        }

        public static string Throws(Action action)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ":" + e.Message;
            }
            return "nothing";
        }
    }
}

namespace VantuTests.Fixtures
{
    // Loops the binding benchmarks time, each against a managed baseline of the same shape.
    public static class BindingBench
    {
        private class Holder
        {
            public Vector3 position;
        }

        private static GameObject s_Target;
        private static Component[] s_Components;
        private static Holder s_Holder = new Holder();

        // A game object with 8 components: its transform, six other scripts, then the one the
        // queries ask for.
        public static void Setup()
        {
            s_Target = new GameObject("Bench");
            for (int i = 0; i < 6; i++)
                s_Target.AddComponent<OtherReceiver>();
            s_Target.AddComponent<Receiver>();
            s_Components = s_Target.GetComponents<Component>();
        }

        public static int ComponentCount()
        {
            return s_Components.Length;
        }

        public static float GetPosition(int count)
        {
            Transform t = s_Target.transform;
            float sum = 0;
            for (int i = 0; i < count; i++)
                sum += t.position.x;
            return sum;
        }

        public static void SetPosition(int count)
        {
            Transform t = s_Target.transform;
            Vector3 p = Scene.V(0, 0, 0);
            for (int i = 0; i < count; i++)
            {
                p.x = i;
                t.position = p;
            }
        }

        public static float GetField(int count)
        {
            Holder h = s_Holder;
            float sum = 0;
            for (int i = 0; i < count; i++)
                sum += h.position.x;
            return sum;
        }

        public static void SetField(int count)
        {
            Holder h = s_Holder;
            Vector3 p = Scene.V(0, 0, 0);
            for (int i = 0; i < count; i++)
            {
                p.x = i;
                h.position = p;
            }
        }

        public static int GetComponentGeneric(int count)
        {
            GameObject target = s_Target;
            int found = 0;
            for (int i = 0; i < count; i++)
                if ((object)target.GetComponent<Receiver>() != null)
                    found++;
            return found;
        }

        // The same search over a managed array of the 8 components.
        public static int ScanManagedArray(int count)
        {
            Component[] components = s_Components;
            int found = 0;
            for (int i = 0; i < count; i++)
            {
                for (int c = 0; c < components.Length; c++)
                {
                    if (components[c] is Receiver)
                    {
                        found++;
                        break;
                    }
                }
            }
            return found;
        }
    }
}

namespace VantuTests.Fixtures
{
    // Reaches the handle-object check of the bindings through a call the native test registers.
    public static class HandleCalls
    {
        private class Handle : TrackedReference
        {
        }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private static extern long RecordOrRaise(TrackedReference handle, string message);

        // The record, or the exception's class and message.
        public static string Read(bool withHandle, long pointer, string message)
        {
            Handle handle = null;
            if (withHandle)
            {
                handle = new Handle();
                typeof(TrackedReference).GetField("m_NativeRecord", BindingFlags.NonPublic | BindingFlags.Instance)
                    .SetValue(handle, new IntPtr(pointer));
            }
            try
            {
                return RecordOrRaise(handle, message).ToString();
            }
            catch (Exception e)
            {
                return e.GetType().FullName + ":" + e.Message;
            }
        }
    }
}
