using System;
using System.Reflection;
using VantuEngine;

// What the UI camera, the tweens and the size fitter need of kit classes that are built beside
// them: the debug overlay's hovered-object switch and the atlas sprite are looked up by name at
// run time; the raycast depth and the anchored move are computed here in the least form the
// callers need. The text input widget does not exist yet, so no object holds a focused input.
public static class UIInputSeams
{
    // The object's own widget's raycast depth; without one, the smallest among the enabled
    // widgets below it (int.MaxValue when all are disabled); 0 when there is no widget at all.
    public static int RaycastDepth(GameObject go)
    {
        UIWidget own = go.GetComponent<UIWidget>();
        if (own != null)
            return own.RaycastDepth;
        UIWidget[] below = go.GetComponentsInChildren<UIWidget>();
        if (below.Length == 0)
            return 0;
        int depth = int.MaxValue;
        for (int i = 0; i < below.Length; ++i)
            if (below[i].enabled)
                depth = Mathf.Min(depth, below[i].RaycastDepth);
        return depth;
    }

    public static void SetDebugRaycast(bool on)
    {
        Type overlay = typeof(UIInputSeams).Assembly.GetType("UIDebugOverlay");
        if (overlay == null)
            return;
        const BindingFlags Static = BindingFlags.Public | BindingFlags.Static | BindingFlags.IgnoreCase;
        PropertyInfo property = overlay.GetProperty("reportHovered", Static);
        if (property != null && property.CanWrite && property.PropertyType == typeof(bool))
        {
            property.SetValue(null, on, null);
            return;
        }
        FieldInfo field = overlay.GetField("reportHovered", Static);
        if (field != null && field.FieldType == typeof(bool))
            field.SetValue(null, on);
    }

    public static bool HasTextInput(GameObject go)
    {
        return false;
    }

    // Moves a rectangle by whole units and its anchors' offsets with it, so that the anchoring
    // keeps the new place.
    public static void ShiftRect(UIRectBase rect, int x, int y)
    {
        Transform t = rect.CachedTransform;
        t.localPosition += new Vector3(x, y, 0f);
        if (rect.leftAnchor.target)
            rect.leftAnchor.absolute += x;
        if (rect.rightAnchor.target)
            rect.rightAnchor.absolute += x;
        if (rect.bottomAnchor.target)
            rect.bottomAnchor.absolute += y;
        if (rect.topAnchor.target)
            rect.topAnchor.absolute += y;
    }

    // The atlas sprite on the object, if it carries one.
    public static UISpriteBase FindAtlasSprite(GameObject go)
    {
        UISpriteBase sprite = go.GetComponent<UISpriteBase>();
        for (Type t = sprite != null ? sprite.GetType() : null; t != null; t = t.BaseType)
            if (t.Name == "UISprite")
                return sprite;
        return null;
    }
}

// The grid whose columns and rows follow their cells; only the request to lay the cells out
// again exists, which nothing answers yet.
public class UIVariableGrid : MonoBehaviour
{
    [System.NonSerialized] private bool layoutRequested;

    public bool LayoutRequested
    {
        get { return layoutRequested; }
        set { layoutRequested = value; }
    }
}
