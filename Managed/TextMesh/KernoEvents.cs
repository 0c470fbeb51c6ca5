using System;
using System.Collections.Generic;
using System.Text;
using Kerno;
using VantuEngine;

namespace Kerno
{
    // The arguments of a distance-field computation's event.
    public class Compute_DT_EventArgs
    {
        public object payload;
        public int eventType;
        public float progress;

        public Compute_DT_EventArgs(int eventType, float progress)
        {
            this.eventType = eventType;
            this.progress = progress;
        }

        public Compute_DT_EventArgs(int eventType, object payload)
        {
            this.eventType = eventType;
            this.payload = payload;
        }
    }
}

// A hub through which toolkit objects announce changes. Subscriptions are made under the
// class lock; raising reads the subscription list as it stands.
public static class KernoEvents
{
    private static readonly object ClassLock = typeof(KernoEvents);
    private static Action<object, Compute_DT_EventArgs> computeHandlers;
    private static Action<bool, Material> materialHandlers;
    private static Action<bool, KernoTextFont> fontHandlers;
    private static Action<bool, KernoText> textHandlers;

    public static event Action<object, Compute_DT_EventArgs> ComputeEvent
    {
        add { lock (ClassLock) computeHandlers += value; }
        remove { lock (ClassLock) computeHandlers -= value; }
    }

    public static event Action<bool, Material> MaterialPropertyEvent
    {
        add { lock (ClassLock) materialHandlers += value; }
        remove { lock (ClassLock) materialHandlers -= value; }
    }

    public static event Action<bool, KernoTextFont> FontPropertyEvent
    {
        add { lock (ClassLock) fontHandlers += value; }
        remove { lock (ClassLock) fontHandlers -= value; }
    }

    public static event Action<bool, KernoText> TextPropertyEvent
    {
        add { lock (ClassLock) textHandlers += value; }
        remove { lock (ClassLock) textHandlers -= value; }
    }

    public static void OnComputeEvent(object sender, Compute_DT_EventArgs arguments)
    {
        Action<object, Compute_DT_EventArgs> handlers = computeHandlers;
        if (handlers != null)
            handlers(sender, arguments);
    }

    public static void OnMaterialPropertyChanged(bool changed, Material material)
    {
        Action<bool, Material> handlers = materialHandlers;
        if (handlers != null)
            handlers(changed, material);
    }

    public static void OnFontPropertyChanged(bool changed, KernoTextFont font)
    {
        Action<bool, KernoTextFont> handlers = fontHandlers;
        if (handlers != null)
            handlers(changed, font);
    }

    public static void OnTextPropertyChanged(bool changed, KernoText text)
    {
        Action<bool, KernoText> handlers = textHandlers;
        if (handlers != null)
            handlers(changed, text);
    }
}

public static class KernoUtilities
{
    public static string CharArrayToString(char[] chars)
    {
        StringBuilder builder = new StringBuilder();
        for (int i = 0; i < chars.Length && chars[i] != '\0'; ++i)
            builder.Append(chars[i]);
        return builder.ToString();
    }

    public static bool CompareColor32(Color32 a, Color32 b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

    private static int Truncated(float value, int accuracy)
    {
        return (int)((double)value * (double)(float)accuracy);
    }

    public static bool CompareVector3(Vector3 a, Vector3 b, int accuracy)
    {
        return Truncated(a.x, accuracy) == Truncated(b.x, accuracy) &&
               Truncated(a.y, accuracy) == Truncated(b.y, accuracy) &&
               Truncated(a.z, accuracy) == Truncated(b.z, accuracy);
    }

    public static bool CompareVector4(Vector4 a, Vector4 b, int accuracy)
    {
        return Truncated(a.x, accuracy) == Truncated(b.x, accuracy) &&
               Truncated(a.y, accuracy) == Truncated(b.y, accuracy) &&
               Truncated(a.z, accuracy) == Truncated(b.z, accuracy) &&
               Truncated(a.w, accuracy) == Truncated(b.w, accuracy);
    }
}

// One list of items shared by every instance.
public class KernoItemRegistry : MonoBehaviour
{
    private static List<VantuEngine.Object> items;

    private void Awake()
    {
    }

    public void RegisterItem(VantuEngine.Object item)
    {
        if (items == null)
            items = new List<VantuEngine.Object>();
        items.Add(item);
    }

    public void ClearItems()
    {
        Debug.Log("The shared item list is cleared.");
        if (items != null && items.Count > 0)
            items.Clear();
    }
}
