using VantuEngine;

// The one tooltip window of an interface: a label with an optional background, placed by the
// pointer and kept on the screen, sized to its text, faded (and scaled) in and out on the
// kit's real-time clock. It hides when the pointer leaves the object that asked for it.
public class UITooltip : MonoBehaviour
{
    public static UITooltip current;

    public Camera uiCamera;
    public UITextLabel textLabel;
    public UISprite background;
    [System.NonSerialized] public GameObject hoverTarget;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public UIWidget[] widgets;
    public float fadeSpeed = 10f;
    public bool scaleTransition = true;
    [System.NonSerialized] public float targetAlpha = 0f;
    [System.NonSerialized] public float currentAlpha = 0f;
    [System.NonSerialized] public Vector3 restPosition = Vector3.zero;
    [System.NonSerialized] public Vector3 contentSize = Vector3.zero;

    public static bool IsVisible
    {
        get { return current != null && current.targetAlpha == 1f; }
    }

    public static void Show(string text)
    {
        if (current != null)
            current.SetText(text);
    }

    public static void ShowText(string text)
    {
        Show(text);
    }

    public static void Hide()
    {
        if (current != null)
        {
            current.hoverTarget = null;
            current.targetAlpha = 0f;
        }
    }

    // The fade state that Update moves towards its target.
    public float CurrentAlpha
    {
        get { return currentAlpha; }
    }

    public void Awake()
    {
        current = this;
    }

    public void OnDestroy()
    {
        if (current == this)
            current = null;
    }

    private static bool IsFinite(Vector3 v)
    {
        return !float.IsNaN(v.x) && !float.IsNaN(v.y) && !float.IsNaN(v.z) && !float.IsInfinity(v.x) &&
               !float.IsInfinity(v.y) && !float.IsInfinity(v.z);
    }

    public virtual void SetText(string text)
    {
        if (textLabel == null || string.IsNullOrEmpty(text))
        {
            hoverTarget = null;
            targetAlpha = 0f;
            return;
        }
        if (cachedTransform == null)
            cachedTransform = transform;
        targetAlpha = 1f;
        hoverTarget = UICamera.hoveredObject;
        textLabel.Text = text;
        Vector3 pos = Input.mousePosition;
        restPosition = pos;

        Transform t = textLabel.transform;
        Vector3 o = t.localPosition;
        Vector3 s = t.localScale;
        Vector2 printed = textLabel.PrintedSize;
        contentSize = new Vector3(printed.x * s.x, printed.y * s.y, 0f);
        if (background != null)
        {
            Vector4 b = background.Border;
            contentSize.x += b.x + b.z + (o.x - b.x) * 2f;
            contentSize.y += b.y + b.w + (-o.y - b.y) * 2f;
            background.Width = Mathf.RoundToInt(contentSize.x);
            background.Height = Mathf.RoundToInt(contentSize.y);
        }

        if (uiCamera != null)
        {
            pos.x = Mathf.Clamp01(pos.x / Screen.width);
            pos.y = Mathf.Clamp01(pos.y / Screen.height);
            Transform parent = cachedTransform.parent;
            float parentScale = parent != null ? parent.lossyScale.y : 1f;
            float k = Screen.height * 0.5f / (uiCamera.orthographicSize / parentScale);
            // A camera without an orthographic size gives no factor and no point in the world
            // for the pointer: the box is not clamped, and stays where it is.
            if (!float.IsInfinity(k) && !float.IsNaN(k))
            {
                pos.x = Mathf.Min(pos.x, 1f - k * contentSize.x / Screen.width);
                pos.y = Mathf.Max(pos.y, k * contentSize.y / Screen.height);
            }
            Vector3 world = uiCamera.ViewportToWorldPoint(pos);
            if (IsFinite(world))
                cachedTransform.position = world;
            pos = cachedTransform.localPosition;
            pos.x = Mathf.Round(pos.x);
            pos.y = Mathf.Round(pos.y);
            cachedTransform.localPosition = pos;
            restPosition = pos;
        }
        else
        {
            if (pos.x + contentSize.x > Screen.width)
                pos.x = Screen.width - contentSize.x;
            if (pos.y - contentSize.y < 0f)
                pos.y = contentSize.y;
            pos.x -= Screen.width * 0.5f;
            pos.y -= Screen.height * 0.5f;
            restPosition = pos;
        }
    }

    public virtual void SetAlpha(float alpha)
    {
        if (widgets == null)
            return;
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget w = widgets[i];
            if (w == null)
                continue;
            Color c = w.color;
            c.a = alpha;
            w.Color = c;
        }
    }

    public virtual void Update()
    {
        if (hoverTarget != UICamera.hoveredObject)
        {
            hoverTarget = null;
            targetAlpha = 0f;
        }
        if (currentAlpha == targetAlpha)
            return;
        currentAlpha = Mathf.Lerp(currentAlpha, targetAlpha, UITime.RealDeltaTime * fadeSpeed);
        if (Mathf.Abs(currentAlpha - targetAlpha) < 0.001f)
            currentAlpha = targetAlpha;
        SetAlpha(currentAlpha * currentAlpha);
        if (scaleTransition)
        {
            Vector3 offset = contentSize * 0.25f;
            offset.y = -offset.y;
            cachedTransform.localScale = Vector3.one * (1.5f - currentAlpha * 0.5f);
            cachedTransform.localPosition = Vector3.Lerp(restPosition - offset, restPosition, currentAlpha);
        }
    }

    public virtual void Start()
    {
        cachedTransform = transform;
        widgets = GetComponentsInChildren<UIWidget>();
        restPosition = cachedTransform.localPosition;
        if (uiCamera == null)
            uiCamera = UITools.FindCameraForLayer(gameObject.layer);
        SetAlpha(0f);
    }
}
