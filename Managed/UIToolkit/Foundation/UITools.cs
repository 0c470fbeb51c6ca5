using System;
using VantuEngine;
using Object = VantuEngine.Object;

// Tools that create, find, switch on and off, destroy and organise scene objects, the lookup of
// the camera that draws a layer, the cached screen size and colour premultiplication.
public static partial class UITools
{
    // Type names shortened by ShortTypeName: the interface's own prefix first, then the engine
    // interface's namespace.
    private const string InterfacePrefix = "UI";
    private const string EnginePrefix = "VantuEngine.";
    private const string NullTypeName = "Null";
    private const char PathSeparator = '/';

    public static bool VolumeLoaded = false;
    public static float EffectsVolumeValue = 1f;
    public static Vector3[] SharedPoints = new Vector3[4];
    public static Vector2 ScreenSizeCache = new Vector2(Screen.width, Screen.height);

    public static GameObject AddEmptyChild(GameObject parent)
    {
        GameObject go = new GameObject();
        if (parent != null)
            Adopt(go, parent);
        return go;
    }

    // The child keeps no transform of its own and takes the parent's layer (its descendants
    // keep theirs).
    private static void Adopt(GameObject go, GameObject parent)
    {
        Transform t = go.transform;
        t.parent = parent.transform;
        t.localPosition = Vector3.zero;
        t.localRotation = Quaternion.identity;
        t.localScale = Vector3.one;
        go.layer = parent.layer;
    }

    public static GameObject AddChild(GameObject parent, GameObject prefab)
    {
        GameObject copy = Object.Instantiate(prefab) as GameObject;
        if (copy != null && parent != null)
            Adopt(copy, parent);
        return copy;
    }

    public static T AddChildWithComponent<T>(GameObject parent) where T : Component
    {
        GameObject go = AddEmptyChild(parent);
        go.name = ShortTypeName<T>();
        return go.AddComponent<T>();
    }

    public static T GetOrAddComponent<T>(GameObject go) where T : Component
    {
        T component = go.GetComponent<T>();
        if (component == null)
            component = go.AddComponent<T>();
        return component;
    }

    public static string ShortTypeName<T>()
    {
        return ShortTypeName(typeof(T));
    }

    public static string ShortTypeName(object obj)
    {
        if (obj == null)
            return NullTypeName;
        return ShortTypeName(obj.GetType());
    }

    // At most one prefix goes, the interface's first.
    private static string ShortTypeName(Type type)
    {
        string name = type.ToString();
        if (name.StartsWith(InterfacePrefix, StringComparison.Ordinal))
            return name.Substring(InterfacePrefix.Length);
        if (name.StartsWith(EnginePrefix, StringComparison.Ordinal))
            return name.Substring(EnginePrefix.Length);
        return name;
    }

    public static void Destroy(Object obj)
    {
        if (!obj)
            return;
        if (Application.isEditor)
            Object.DestroyImmediate(obj);
        else
            Object.Destroy(obj);
    }

    // While playing, a game object leaves its parent's children at once, although it is only
    // destroyed at the end of the frame.
    public static void DetachAndDestroy(Object obj)
    {
        if (!obj)
            return;
        if (Application.isPlaying)
        {
            GameObject go = obj as GameObject;
            if (go != null)
                go.transform.parent = null;
            Object.Destroy(obj);
        }
        else
        {
            Object.DestroyImmediate(obj);
        }
    }

    public static void SetActive(GameObject go, bool state)
    {
        SetActive(go, state, true);
    }

    public static void SetActive(GameObject go, bool state, bool legacyNesting)
    {
        if (!go)
            return;
        if (state)
        {
            ActivateObject(go.transform, legacyNesting);
            CreateWidgetPanels(go.transform);
        }
        else
        {
            DeactivateObject(go.transform);
        }
    }

    public static void ActivateObject(Transform t)
    {
        ActivateObject(t, false);
    }

    // With legacy nesting, a subtree whose objects were all switched off one by one is switched
    // on again object by object, down to the first level where some child is already on.
    public static void ActivateObject(Transform t, bool legacyNesting)
    {
        SetOwnActive(t.gameObject, true);
        if (!legacyNesting)
            return;
        int childCount = t.childCount;
        for (int i = 0; i < childCount; ++i)
            if (t.GetChild(i).gameObject.activeSelf)
                return;
        childCount = t.childCount;
        for (int i = 0; i < childCount; ++i)
            ActivateObject(t.GetChild(i), true);
    }

    public static void DeactivateObject(Transform t)
    {
        SetOwnActive(t.gameObject, false);
    }

    public static void SetOwnActive(GameObject go, bool state)
    {
        go.SetActive(state);
    }

    public static void SetChildrenActive(GameObject go, bool state)
    {
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; ++i)
        {
            if (state)
                ActivateObject(t.GetChild(i), false);
            else
                DeactivateObject(t.GetChild(i));
        }
    }

    // Depth first, parent before children.
    public static void CreateWidgetPanels(Transform t)
    {
        UIWidget widget = t.GetComponent<UIWidget>();
        if (widget != null)
            widget.CreatePanel();
        int childCount = t.childCount;
        for (int i = 0; i < childCount; ++i)
            CreateWidgetPanels(t.GetChild(i));
    }

    public static bool GetActive(GameObject go)
    {
        return go && go.activeInHierarchy;
    }

    public static bool IsBehaviourActive(Behaviour b)
    {
        return b && b.enabled && b.gameObject.activeInHierarchy;
    }

    public static bool IsUnder(Transform parent, Transform child)
    {
        if (parent == null || child == null)
            return false;
        for (Transform t = child; t != null; t = t.parent)
            if (t == parent)
                return true;
        return false;
    }

    public static GameObject GetTopmostObject(GameObject go)
    {
        Transform t = go.transform;
        while (t.parent != null)
            t = t.parent;
        return t.gameObject;
    }

    // Names from the topmost ancestor down to the object.
    public static string GetHierarchyPath(GameObject go)
    {
        if (go == null)
            return "";
        string path = go.name;
        for (Transform t = go.transform.parent; t != null; t = t.parent)
            path = t.gameObject.name + PathSeparator + path;
        return path;
    }

    // Inactive objects are searched too.
    public static T FindComponentUpwards<T>(GameObject go) where T : Component
    {
        if (go == null)
            return null;
        for (Transform t = go.transform; t != null; t = t.parent)
        {
            T found = t.gameObject.GetComponent<T>();
            if (found != null)
                return found;
        }
        return null;
    }

    public static T FindActiveComponentUpwards<T>(Component c) where T : Component
    {
        if (c == null)
            return null;
        return c.GetComponentInParent<T>();
    }

    public static T[] FindAllOfType<T>() where T : Object
    {
        return Object.FindObjectsOfType<T>();
    }

    // After a move to another parent, so that every element of the moved subtree finds its new
    // parent element; inactive objects are skipped.
    public static void RelinkRects(GameObject go)
    {
        UIRectBase[] rects = go.GetComponentsInChildren<UIRectBase>();
        for (int i = 0; i < rects.Length; ++i)
            rects[i].ParentHasChanged();
    }

    public static void SetLayerRecursive(GameObject go, int layer)
    {
        go.layer = layer;
        Transform t = go.transform;
        int childCount = t.childCount;
        for (int i = 0; i < childCount; ++i)
            SetLayerRecursive(t.GetChild(i).gameObject, layer);
    }

    public static void SetLayerOfDescendants(Transform t, int layer)
    {
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform child = t.GetChild(i);
            child.gameObject.layer = layer;
            SetLayerOfDescendants(child, layer);
        }
    }

    // The UI cameras first and the main camera next, enabled or not; then the first enabled
    // camera of all that draws the layer.
    public static Camera FindCameraForLayer(int layer)
    {
        int mask = 1 << (layer & 31);
        BetterList<UICamera> uiCameras = UICamera.cameras;
        for (int i = 0; i < uiCameras.count; ++i)
        {
            UICamera uiCamera = uiCameras.items[i];
            Camera camera = uiCamera != null ? uiCamera.CachedCamera : null;
            if (camera != null && (camera.cullingMask & mask) != 0)
                return camera;
        }
        Camera main = Camera.main;
        if (main != null && (main.cullingMask & mask) != 0)
            return main;
        Camera[] all = new Camera[Camera.allCamerasCount];
        int written = Camera.GetAllCameras(all);
        for (int i = 0; i < written; ++i)
        {
            Camera camera = all[i];
            if (camera != null && camera.enabled && (camera.cullingMask & mask) != 0)
                return camera;
        }
        return null;
    }

    // Changes only when the screen size changed.
    public static Vector2 ScreenSize
    {
        get
        {
            if (ScreenSizeCache.x != Screen.width || ScreenSizeCache.y != Screen.height)
                ScreenSizeCache = new Vector2(Screen.width, Screen.height);
            return ScreenSizeCache;
        }
    }

    public static Color PremultiplyAlpha(Color c)
    {
        if (c.a == 1f)
            return c;
        return new Color(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    }
}
