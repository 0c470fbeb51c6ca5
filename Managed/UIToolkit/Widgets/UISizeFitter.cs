using VantuEngine;

// Sizes its object to a container (another widget, a panel's area, the bounds of another
// object's widgets, or the screen as a camera sees it): one axis, both, both by the container's
// height, or keeping a design ratio while filling or fitting. The size goes to the object's
// sprite or widget, its panel's clip region, or its local scale. By default it fits once and
// again after each screen-size change.
public class UISizeFitter : MonoBehaviour
{
    public enum Style
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Both = 3,
        ByHeight = 4,
        FillKeepRatio = 5,
        FitKeepRatio = 6,
    }

    public Camera uiCamera;
    public GameObject container;
    public UIWidget legacyWidgetContainer;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public UIWidget widget;
    [System.NonSerialized] public UISprite sprite;
    [System.NonSerialized] public UIPanel panel;
    [System.NonSerialized] public UIRoot root;
    [System.NonSerialized] public new Animation animation;
    public Style style = Style.None;
    public bool runOnce = true;
    public Vector2 relativeSize = Vector2.one;
    public Vector2 initialSize = Vector2.one;
    public Vector2 borderPadding = Vector2.zero;
    [System.NonSerialized] public Rect containerRect;
    [System.NonSerialized] public bool started;

    public void Awake()
    {
        animation = GetComponent<Animation>();
        containerRect = new Rect(0f, 0f, 0f, 0f);
        cachedTransform = transform;
        widget = GetComponent<UIWidget>();
        sprite = GetComponent<UISprite>();
        panel = GetComponent<UIPanel>();
        UICamera.onScreenResize += ScreenSizeChanged;
    }

    public void OnDestroy()
    {
        UICamera.onScreenResize -= ScreenSizeChanged;
    }

    public void ScreenSizeChanged()
    {
        if (started && runOnce)
            Update();
    }

    public void Start()
    {
        if (container == null && legacyWidgetContainer != null)
        {
            container = legacyWidgetContainer.gameObject;
            legacyWidgetContainer = null;
        }
        if (uiCamera == null)
            uiCamera = UITools.FindCameraForLayer(gameObject.layer);
        root = UITools.FindComponentUpwards<UIRoot>(gameObject);
        Update();
        started = true;
    }

    private static bool Usable(float v)
    {
        return v != 0f && !float.IsNaN(v) && !float.IsInfinity(v);
    }

    // A panel's rectangle: its clip area when it clips, else the screen in the root's units
    // around the panel. False on a screen of no height.
    public static bool PanelRect(UIPanel panel, UIRoot root, out Rect rect)
    {
        if (panel.clipping != UIPanel.ClippingMode.None)
        {
            Vector4 f = panel.GetWindowRectInfo();
            rect = new Rect(f.x - f.z * 0.5f, f.y - f.w * 0.5f, f.z, f.w);
            return true;
        }
        rect = new Rect(0f, 0f, 0f, 0f);
        float w = Screen.width, h = Screen.height;
        if (root != null && !Usable(h))
            return false;
        float s = root != null ? root.ActiveHeight / h * 0.5f : 0.5f;
        rect = new Rect(-w * s, -h * s, w * s * 2f, h * s * 2f);
        return true;
    }

    public void Update()
    {
        if (animation != null && animation.isPlaying)
            return;
        if (style == Style.None)
            return;
        UIWidget containerWidget = container != null ? container.GetComponent<UIWidget>() : null;
        UIPanel containerPanel = container != null ? container.GetComponent<UIPanel>() : null;
        float adjustment = 1f;
        Transform above = cachedTransform.parent;
        if (containerWidget != null)
        {
            Bounds b = containerWidget.CalculateBounds(above);
            containerRect = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }
        else if (containerPanel != null)
        {
            Rect r;
            if (!PanelRect(containerPanel, root, out r))
                return;
            containerRect = r;
        }
        else if (container != null)
        {
            Bounds b = above != null ? UIMath.CalculateRelativeBounds(above, container.transform)
                                     : UIMath.CalculateBounds(container.transform);
            containerRect = new Rect(b.min.x, b.min.y, b.size.x, b.size.y);
        }
        else if (uiCamera != null)
        {
            containerRect = uiCamera.pixelRect;
            if (root != null)
                adjustment = root.PixelSizeAdjustment;
        }
        else
        {
            return;
        }

        float rw = containerRect.width, rh = containerRect.height;
        if (adjustment != 1f && rh > 1f)
        {
            float k = root.ActiveHeight / rh;
            rw *= k;
            rh *= k;
        }
        // A ratio to a container of no height or to a size of nothing would put infinite sizes
        // into widgets, clip regions and scales: the fit is skipped and the previous size kept.
        // A container of no width gives a finite ratio and is fitted.
        bool keepRatio = style == Style.FillKeepRatio || style == Style.FitKeepRatio;
        if (float.IsNaN(rw) || float.IsInfinity(rw) || float.IsNaN(rh) || float.IsInfinity(rh) ||
            (keepRatio && (!Usable(rh) || !Usable(initialSize.x) || !Usable(initialSize.y))))
            return;

        Vector3 size = widget != null ? new Vector3(widget.width, widget.height, 0f) : cachedTransform.localScale;
        if (style == Style.ByHeight)
        {
            size.x = relativeSize.x * rh;
            size.y = relativeSize.y * rh;
        }
        else if (keepRatio)
        {
            float sr = rw / rh;
            float ir = initialSize.x / initialSize.y;
            bool byHeight = style == Style.FillKeepRatio ? sr <= ir : sr >= ir;
            if (byHeight)
            {
                size.x = initialSize.x * rh / initialSize.y;
                size.y = rh;
            }
            else
            {
                size.x = rw;
                size.y = initialSize.y * rw / initialSize.x;
            }
        }
        else
        {
            if (style != Style.Vertical)
                size.x = relativeSize.x * rw;
            if (style != Style.Horizontal)
                size.y = relativeSize.y * rh;
        }

        bool fitX = style != Style.Vertical, fitY = style != Style.Horizontal;
        if (sprite != null)
        {
            float p = sprite.PixelSize;
            size.x -= borderPadding.x * p;
            size.y -= borderPadding.y * p;
            if (fitX)
                sprite.Width = Mathf.RoundToInt(size.x);
            if (fitY)
                sprite.Height = Mathf.RoundToInt(size.y);
            size = Vector3.one;
        }
        else if (widget != null)
        {
            if (fitX)
                widget.Width = Mathf.RoundToInt(size.x - borderPadding.x);
            if (fitY)
                widget.Height = Mathf.RoundToInt(size.y - borderPadding.y);
            size = Vector3.one;
        }
        else if (panel != null)
        {
            Vector4 clip = panel.ClipRegion;
            if (fitX)
                clip.z = size.x - borderPadding.x;
            if (fitY)
                clip.w = size.y - borderPadding.y;
            panel.ClipRegion = clip;
            size = Vector3.one;
        }
        else
        {
            if (fitX)
                size.x -= borderPadding.x;
            if (fitY)
                size.y -= borderPadding.y;
        }
        if (cachedTransform.localScale != size)
            cachedTransform.localScale = size;
        if (runOnce && Application.isPlaying)
            enabled = false;
    }
}
