using VantuEngine;

// Building an interface in code: a root with its camera and first panel, widgets under an
// object at the next free depth, and the trigger colliders through which the UI camera finds
// widgets under the pointer.
public static partial class UITools
{
    // The interface layer, and the one tried when the content has no layer of that name.
    private const string InterfaceLayerName = InterfacePrefix;
    private const string SecondLayerName = "Menus";
    private const string FlatRootName = "Overlay";
    private const string PerspectiveRootName = "3D Interface";
    private const float PerspectiveCameraDistance = -700f;

    public static UIPanel CreateRootPanel(bool perspective)
    {
        return CreateRootPanel(null, perspective, -1);
    }

    public static UIPanel CreateRootPanel(bool perspective, int layer)
    {
        return CreateRootPanel(null, perspective, layer);
    }

    // Finds the root above attach, else one on the layer; a root whose camera has the other
    // projection does not count. A root without a panel gets a camera that draws only its layer
    // after every other camera (which stop drawing that layer) and a panel. attach then goes
    // under the panel, or gets a panel of its own when it already holds it.
    public static UIPanel CreateRootPanel(Transform attach, bool perspective, int layer)
    {
        UIRoot root = attach != null ? FindComponentUpwards<UIRoot>(attach.gameObject) : null;
        if (root == null)
        {
            for (int i = 0; i < UIRoot.AllRoots.count; ++i)
            {
                UIRoot candidate = UIRoot.AllRoots.items[i];
                if (candidate != null && candidate.gameObject.layer == layer)
                {
                    root = candidate;
                    break;
                }
            }
        }
        if (root != null)
        {
            UICamera existing = root.GetComponentInChildren<UICamera>();
            Camera existingCamera = existing != null ? existing.GetComponent<Camera>() : null;
            if (existingCamera != null && existingCamera.orthographic == perspective)
            {
                root = null;
                attach = null;
            }
        }
        bool noInterfaceLayer = false;
        if (root == null)
            root = BuildRoot(perspective, layer, out noInterfaceLayer);

        UIPanel panel = root.GetComponentInChildren<UIPanel>();
        if (panel == null)
        {
            AddInterfaceCamera(root, perspective, noInterfaceLayer);
            panel = root.gameObject.AddComponent<UIPanel>();
        }

        if (attach != null)
        {
            while (attach.parent != null)
                attach = attach.parent;
            if (IsUnder(attach, panel.transform))
            {
                panel = attach.gameObject.AddComponent<UIPanel>();
            }
            else
            {
                attach.parent = panel.transform;
                attach.localScale = Vector3.one;
                attach.localPosition = Vector3.zero;
                SetLayerOfDescendants(panel.CachedTransform, panel.CachedGameObject.layer);
            }
        }
        return panel;
    }

    private static UIRoot BuildRoot(bool perspective, int layer, out bool noInterfaceLayer)
    {
        GameObject go = AddEmptyChild(null);
        UIRoot root = go.AddComponent<UIRoot>();
        if (layer == -1)
        {
            layer = LayerMask.NameToLayer(InterfaceLayerName);
            if (layer == -1)
                layer = LayerMask.NameToLayer(SecondLayerName);
        }
        // Without either layer the root stays on the default layer; the engine would refuse
        // -1 with an error of its own.
        noInterfaceLayer = layer == -1;
        if (noInterfaceLayer)
            Debug.LogWarning("Neither the layer \"" + InterfaceLayerName + "\" nor \"" + SecondLayerName +
                             "\" exists: the interface root stays on the default layer", go);
        else
            go.layer = layer;
        go.name = perspective ? PerspectiveRootName : FlatRootName;
        root.scaling = perspective ? UIRoot.Scaling.Constrained : UIRoot.Scaling.Flexible;
        return root;
    }

    // A root left on the default layer for want of an interface layer takes nothing from the
    // other cameras: clearing that layer from their masks would hide the whole scene. A root
    // put on the default layer on purpose takes it like any other layer.
    private static void AddInterfaceCamera(UIRoot root, bool perspective, bool keepOtherMasks)
    {
        int rootLayer = root.gameObject.layer;
        int mask = 1 << (rootLayer & 31);
        float depth = -1f;
        bool clearsColour = false;
        Camera[] cameras = FindAllOfType<Camera>();
        for (int i = 0; i < cameras.Length; ++i)
        {
            Camera c = cameras[i];
            CameraClearFlags flags = c.clearFlags;
            if (flags == CameraClearFlags.SolidColor || flags == CameraClearFlags.Skybox)
                clearsColour = true;
            depth = Mathf.Max(depth, c.depth);
            if (!keepOtherMasks)
                c.cullingMask = c.cullingMask & ~mask;
        }

        Camera cam = AddChildWithComponent<Camera>(root.gameObject);
        cam.gameObject.AddComponent<UICamera>();
        cam.clearFlags = clearsColour ? CameraClearFlags.Depth : CameraClearFlags.SolidColor;
        cam.backgroundColor = Color.gray;
        cam.cullingMask = mask;
        cam.depth = depth + 1f;
        if (perspective)
        {
            cam.nearClipPlane = 0.1f;
            cam.farClipPlane = 4f;
            cam.transform.localPosition = new Vector3(0f, 0f, PerspectiveCameraDistance);
        }
        else
        {
            cam.orthographic = true;
            cam.orthographicSize = 1f;
            cam.nearClipPlane = -10f;
            cam.farClipPlane = 10f;
        }
        AudioListener[] listeners = FindAllOfType<AudioListener>();
        if (listeners == null || listeners.Length == 0)
            cam.gameObject.AddComponent<AudioListener>();
    }

    // 100 x 100 in front of every widget already under parent.
    public static T AddChildWidget<T>(GameObject parent) where T : UIWidget
    {
        int depth = NextFreeDepth(parent);
        T w = AddChildWithComponent<T>(parent);
        w.Width = 100;
        w.Height = 100;
        w.Depth = depth;
        w.gameObject.layer = parent.layer;
        return w;
    }

    // A sprite with a border is drawn nine-sliced; a missing atlas or sprite still gives the
    // sprite, drawn simple.
    public static UISprite AddChildSprite(GameObject parent, UISpriteAtlas atlas, string spriteName)
    {
        UISpriteData data = atlas != null ? atlas.GetSprite(spriteName) : null;
        UISprite s = AddChildWidget<UISprite>(parent);
        s.Type = data != null && data.HasBorder ? UISpriteType.Sliced : UISpriteType.Simple;
        s.Atlas = atlas;
        s.SpriteName = spriteName;
        return s;
    }

    public static void AttachWidgetCollider(GameObject go)
    {
        AttachWidgetCollider(go, false);
    }

    // An existing box is refitted; a collider of another shape is left as it is. A new box is
    // a 2D one when the UI camera for the object's layer hits 2D colliders.
    public static void AttachWidgetCollider(GameObject go, bool includeInactive)
    {
        if (!go)
            return;
        Collider col = go.GetComponent<Collider>();
        BoxCollider box = col as BoxCollider;
        if (box != null)
        {
            FitBoxCollider(box, includeInactive);
            return;
        }
        if (col != null)
            return;
        BoxCollider2D box2D = go.GetComponent<BoxCollider2D>();
        if (box2D != null)
        {
            FitBoxCollider2D(box2D, includeInactive);
            return;
        }
        UIWidget w;
        UICamera ui = UICamera.FindCameraForLayer(go.layer);
        if (ui != null && (ui.eventType == UICamera.EventType.World2D || ui.eventType == UICamera.EventType.UI2D))
        {
            box2D = go.AddComponent<BoxCollider2D>();
            box2D.isTrigger = true;
            w = go.GetComponent<UIWidget>();
            if (w != null)
                w.autoResizeBoxCollider = true;
            FitBoxCollider2D(box2D, includeInactive);
            return;
        }
        box = go.AddComponent<BoxCollider>();
        box.isTrigger = true;
        w = go.GetComponent<UIWidget>();
        if (w != null)
            w.autoResizeBoxCollider = true;
        FitBoxCollider(box, includeInactive);
    }

    public static void FitWidgetCollider(GameObject go)
    {
        FitWidgetCollider(go, false);
    }

    public static void FitWidgetCollider(GameObject go, bool includeInactive)
    {
        if (!go)
            return;
        BoxCollider box = go.GetComponent<BoxCollider>();
        if (box != null)
        {
            FitBoxCollider(box, includeInactive);
            return;
        }
        BoxCollider2D box2D = go.GetComponent<BoxCollider2D>();
        if (box2D != null)
            FitBoxCollider2D(box2D, includeInactive);
    }

    // Over the widget's drawn part, or over the widgets below when the object has none.
    public static void FitBoxCollider(BoxCollider box, bool includeInactive)
    {
        if (!box)
            return;
        Vector3 centre, size;
        UIWidget w = box.GetComponent<UIWidget>();
        if (w != null)
        {
            Vector4 region = w.drawRegion;
            if (region.x != 0f || region.y != 0f || region.z != 1f || region.w != 1f)
            {
                Vector4 a = w.DrawingDimensions;
                centre = new Vector3((a.x + a.z) * 0.5f, (a.y + a.w) * 0.5f, 0f);
                size = new Vector3(a.z - a.x, a.w - a.y, 0f);
            }
            else
            {
                Vector3[] c = w.LocalCorners;
                centre = Vector3.Lerp(c[0], c[2], 0.5f);
                size = c[2] - c[0];
            }
        }
        else
        {
            Bounds b = UIMath.CalculateBounds(box.transform, includeInactive);
            centre = b.center;
            size = new Vector3(b.size.x, b.size.y, 0f);
        }
        box.center = centre;
        box.size = size;
    }

    // Always over the whole widget rectangle.
    public static void FitBoxCollider2D(BoxCollider2D box, bool includeInactive)
    {
        if (!box)
            return;
        Vector2 centre, size;
        UIWidget w = box.GetComponent<UIWidget>();
        if (w != null)
        {
            Vector3[] c = w.LocalCorners;
            centre = Vector3.Lerp(c[0], c[2], 0.5f);
            size = c[2] - c[0];
        }
        else
        {
            Bounds b = UIMath.CalculateBounds(box.transform, includeInactive);
            centre = b.center;
            size = b.size;
        }
        box.center = centre;
        box.size = size;
    }
}
