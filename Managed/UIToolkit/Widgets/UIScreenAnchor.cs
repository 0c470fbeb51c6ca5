using VantuEngine;

public enum UIAnchorSide
{
    BottomLeft = 0,
    Left = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Right = 5,
    BottomRight = 6,
    Bottom = 7,
    Center = 8,
}

// Pins its object to one of nine points of a container's rectangle (a widget's bounds, a
// panel's area, the bounds of the container's content) or of a camera's pixel rectangle, plus
// a relative and a pixel offset. By default it places the object once and stops, and places it
// again after each screen-size change.
public class UIScreenAnchor : MonoBehaviour
{
    public Camera uiCamera;
    public GameObject container;
    public UIWidget legacyWidgetContainer;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public Animation cachedAnimation;
    [System.NonSerialized] public UIRoot root;
    public UIAnchorSide side = UIAnchorSide.Center;
    public bool runOnce = true;
    public Vector2 relativeOffset = Vector2.zero;
    public Vector2 pixelOffset = Vector2.zero;
    [System.NonSerialized] public Rect containerRect;
    [System.NonSerialized] public bool started;

    protected virtual void Awake()
    {
        cachedTransform = transform;
        cachedAnimation = GetComponent<Animation>();
        UICamera.onScreenResize += ScreenSizeChanged;
    }

    protected virtual void OnDestroy()
    {
        UICamera.onScreenResize -= ScreenSizeChanged;
    }

    public void ScreenSizeChanged()
    {
        if (started && runOnce)
            Update();
    }

    protected virtual void Start()
    {
        if (container == null && legacyWidgetContainer != null)
        {
            container = legacyWidgetContainer.gameObject;
            legacyWidgetContainer = null;
        }
        root = UITools.FindComponentUpwards<UIRoot>(gameObject);
        if (uiCamera == null)
            uiCamera = UITools.FindCameraForLayer(gameObject.layer);
        Update();
        started = true;
    }

    public void Update()
    {
        if (cachedAnimation != null && cachedAnimation.enabled && cachedAnimation.isPlaying)
            return;
        UIWidget widget = container != null ? container.GetComponent<UIWidget>() : null;
        UIPanel panel = container != null ? container.GetComponent<UIPanel>() : null;
        bool viaCamera = false;
        if (widget != null)
        {
            Bounds b = widget.CalculateBounds(container.transform.parent);
            containerRect = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }
        else if (panel != null)
        {
            Rect r;
            if (!UISizeFitter.PanelRect(panel, root, out r))
                return;
            containerRect = r;
        }
        else if (container != null)
        {
            Transform above = container.transform.parent;
            Bounds b = above != null ? UIMath.CalculateRelativeBounds(above, container.transform)
                                     : UIMath.CalculateRelativeBounds(container.transform, container.transform);
            containerRect = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }
        else if (uiCamera != null)
        {
            viaCamera = true;
            containerRect = uiCamera.pixelRect;
        }
        else
        {
            return;
        }

        Rect rect = containerRect;
        float cx = rect.x + rect.width * 0.5f, cy = rect.y + rect.height * 0.5f;
        Vector3 v = new Vector3(cx, cy, 0f);
        if (side != UIAnchorSide.Center)
        {
            if (side == UIAnchorSide.Right || side == UIAnchorSide.TopRight || side == UIAnchorSide.BottomRight)
                v.x = rect.xMax;
            else if (side == UIAnchorSide.Top || side == UIAnchorSide.Bottom)
                v.x = cx;
            else
                v.x = rect.xMin;
            if (side == UIAnchorSide.Top || side == UIAnchorSide.TopRight || side == UIAnchorSide.TopLeft)
                v.y = rect.yMax;
            else if (side == UIAnchorSide.Left || side == UIAnchorSide.Right)
                v.y = cy;
            else
                v.y = rect.yMin;
        }
        v.x += pixelOffset.x + relativeOffset.x * rect.width;
        v.y += pixelOffset.y + relativeOffset.y * rect.height;

        if (viaCamera)
        {
            if (uiCamera.orthographic)
            {
                v.x = Mathf.Round(v.x);
                v.y = Mathf.Round(v.y);
            }
            v.z = uiCamera.WorldToScreenPoint(cachedTransform.position).z;
            v = uiCamera.ScreenToWorldPoint(v);
        }
        else
        {
            v.x = Mathf.Round(v.x);
            v.y = Mathf.Round(v.y);
            if (panel != null)
                v = panel.CachedTransform.TransformPoint(v);
            else if (container != null && container.transform.parent != null)
                v = container.transform.parent.TransformPoint(v);
            v.z = cachedTransform.position.z;
        }
        if (cachedTransform.position != v)
            cachedTransform.position = v;
        if (runOnce && Application.isPlaying)
            enabled = false;
    }
}
