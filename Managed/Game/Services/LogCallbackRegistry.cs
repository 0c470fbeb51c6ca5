using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The engine has one application log callback; this turns it into a list. Once the first
    // listener is added the dispatcher stays installed for the rest of the run. Main thread only.
    public static class LogCallbackRegistry
    {
        private static readonly List<Application.LogCallback> listeners = new List<Application.LogCallback>();
        private static bool registered;

        public static int ListenerCount { get { return listeners.Count; } }

        public static void AddListener(Application.LogCallback callback)
        {
            if (!registered)
            {
                Debug.Log("Log listener list installed");
                registered = true;
                Application.RegisterLogCallback(Dispatch);
            }
            listeners.Add(callback);
        }

        // Empties the list and takes the dispatcher out of the engine again.
        public static void ResetForTests()
        {
            listeners.Clear();
            if (registered)
                Application.RegisterLogCallback(null);
            registered = false;
        }

        // Removes every entry equal to callback (same target and method).
        public static void RemoveListener(Application.LogCallback callback)
        {
            int i = 0;
            while (i < listeners.Count)
            {
                if (listeners[i] == callback)
                    listeners.RemoveAt(i);
                else
                    i++;
            }
        }

        // The count is read again before each step, so a listener may add or remove listeners; a
        // listener that throws ends this message's dispatch.
        public static void Dispatch(string condition, string stackTrace, LogType type)
        {
            for (int i = 0; i < listeners.Count; i++)
                listeners[i](condition, stackTrace, type);
        }
    }
}
