using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using VantuEngine;

namespace VantuTests
{
    public static partial class TestPlatform
    {
        // The dots per inch the screen reports from now on (0: none reported); a negative value
        // gives the device model's back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreenDpi(float dpi);
        // Gives a sprite of NewSprite a packed texture rectangle inside its rectangle, as a
        // packing that trims transparent margins does.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void TrimSprite(VantuEngine.Sprite sprite, ref VantuEngine.Rect textureRect,
                                             ref VantuEngine.Vector2 offset);
    }
}

namespace VantuTests.UIToolkit
{
    // What the scripts' log handler received while an action ran: "W:text" for a warning,
    // "E:text" for an error, "L:text" for the rest.
    public static class LogCapture
    {
        public static List<string> During(Action action)
        {
            List<string> lines = new List<string>();
            Application.RegisterLogCallback((condition, stackTrace, type) =>
            {
                string kind = type == LogType.Warning ? "W:" : type == LogType.Error || type == LogType.Exception ? "E:" : "L:";
                lines.Add(kind + condition);
            });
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

        public static int Count(List<string> lines, string prefix)
        {
            int n = 0;
            foreach (string line in lines)
                if (line.StartsWith(prefix, StringComparison.Ordinal))
                    ++n;
            return n;
        }
    }

    // Game objects made by a test, destroyed at its end.
    public sealed class Scratch : IDisposable
    {
        private readonly List<GameObject> made = new List<GameObject>();

        public GameObject Make(string name, GameObject parent = null)
        {
            GameObject go = new GameObject(name);
            if (parent != null)
                go.transform.parent = parent.transform;
            made.Add(go);
            return go;
        }

        // An object made elsewhere (an instantiated copy) that goes with the others.
        public GameObject Keep(GameObject go)
        {
            made.Add(go);
            return go;
        }

        public void Dispose()
        {
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i] != null)
                    VantuEngine.Object.DestroyImmediate(made[i]);
        }
    }
}
