using System.Collections;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The base of every script component. The engine creates the managed instance of a script
    // component itself; the constructor only passes through native code, which does nothing.
    public class MonoBehaviour : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();

        // Runs the routine's first step at once; null when it finished in that step.
        public Coroutine StartCoroutine(IEnumerator routine)
        {
            return StartCoroutine_Auto(routine);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine_Auto(IEnumerator routine);

        // Calls the script's method of that name and runs the enumerator it returns.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);

        public Coroutine StartCoroutine(string methodName)
        {
            return StartCoroutine(methodName, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopCoroutine(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAllCoroutines();

        public static void print(object message) { Debug.Log(message); }

        public extern bool useGUILayout
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
