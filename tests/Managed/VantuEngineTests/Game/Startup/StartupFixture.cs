using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameStartup
{
    // Objects a test makes, destroyed at the end, and the start-up services' class-level
    // instances put back as they were.
    public sealed class StartupFixture : IDisposable
    {
        public readonly List<Object> made = new List<Object>();
        private readonly InputBlocker m_Blocker = InputBlocker.Instance;

        public StartupFixture()
        {
            InputBlocker.Instance = null;
        }

        public GameObject Object(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        // A component whose fields are set before it wakes: its object is made inactive, then
        // activated once set-up ran.
        public T Woken<T>(string name, Action<T> setUp) where T : Component
        {
            GameObject go = Object(name);
            go.SetActive(false);
            T component = go.AddComponent<T>();
            if (setUp != null)
                setUp(component);
            go.SetActive(true);
            return component;
        }

        // A prefab-like source object, kept inactive so that its scripts never run.
        public GameObject Prefab(string name)
        {
            GameObject go = Object(name);
            go.SetActive(false);
            return go;
        }

        public InputBlocker Blocker(GameObject overlay)
        {
            InputBlocker blocker = Woken<InputBlocker>("Blocker", b => b.OverlayPrefab = overlay);
            if (blocker.overlayObject != null)
                made.Add(blocker.overlayObject);
            return blocker;
        }

        public static void Step(int frames)
        {
            for (int i = 0; i < frames; i++)
                TestPlatform.FrameStep(0.02f);
        }

        public static List<string> Logged(Action action)
        {
            List<string> lines = new List<string>();
            Application.RegisterLogCallback((condition, stackTrace, type) => lines.Add(type + ": " + condition));
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return lines;
        }

        public static int Count(List<string> lines, string text)
        {
            int n = 0;
            foreach (string line in lines)
                if (line.Contains(text))
                    n++;
            return n;
        }

        public void Dispose()
        {
            for (int i = made.Count - 1; i >= 0; i--)
                if (made[i] != null)
                    VantuEngine.Object.DestroyImmediate(made[i]);
            made.Clear();
            InputBlocker.Instance = m_Blocker;
        }
    }
}
