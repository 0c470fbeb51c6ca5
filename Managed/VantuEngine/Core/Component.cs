using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Anything attached to a game object. Calls that go through the game object raise
    // VantuException "The component is not attached to any game object!" without one.
    public class Component : Object
    {
        public Transform transform
        {
            get { return InternalGetTransform(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Transform InternalGetTransform();

        // Null (no exception) for a component without a game object.
        public GameObject gameObject
        {
            get { return InternalGetGameObject(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern GameObject InternalGetGameObject();

        // The sibling components of one engine class, or null.
        public extern Rigidbody rigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Rigidbody2D rigidbody2D { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Camera camera { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Light light { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Animation animation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Renderer renderer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioSource audio { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Collider collider { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Collider2D collider2D { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The first component of the type on the game object (script classes included), or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>() where T : Component
        {
            return GetComponent(typeof(T)) as T;
        }

        public Component GetComponentInChildren(Type t)
        {
            return gameObject.GetComponentInChildren(t);
        }

        public T GetComponentInChildren<T>() where T : Component
        {
            return (T)GetComponentInChildren(typeof(T));
        }

        public Component GetComponentInParent(Type t)
        {
            return gameObject.GetComponentInParent(t);
        }

        public T GetComponentInParent<T>() where T : Component
        {
            return (T)GetComponentInParent(typeof(T));
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive)
        {
            return gameObject.GetComponentsInChildren<T>(includeInactive);
        }

        public T[] GetComponentsInChildren<T>()
        {
            return GetComponentsInChildren<T>(false);
        }

        public T[] GetComponents<T>()
        {
            return (T[])GetComponentsWithCorrectReturnType(typeof(T));
        }

        // The game object's components of the type, inactive ones included, in an array of the type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Array GetComponentsWithCorrectReturnType(Type type);

        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);

        public void BroadcastMessage(string methodName, SendMessageOptions options)
        {
            BroadcastMessage(methodName, null, options);
        }
    }
}
