using VantuEngine;

// The top of an interface hierarchy: scales it so that the screen's height spans the active
// height in interface units, and answers how many units a screen pixel is.
public class UIRoot : MonoBehaviour
{
    public enum Scaling
    {
        Flexible = 0,
        Constrained = 1,
        MobileConstrained = 2,
    }

    public enum FitRule
    {
        FitBoth = 0,
        Fill = 1,
        FitWidth = 2,
        FitHeight = 3,
    }

    public static BetterList<UIRoot> AllRoots = new BetterList<UIRoot>();

    [System.NonSerialized] public Transform rootTransform;
    public Scaling scaling = Scaling.Flexible;
    public int designWidth = 1280;
    public int designHeight = 720;
    public int minHeight = 320;
    public int maxHeight = 1536;
    public bool matchWidth = false;
    public bool matchHeight = true;
    public bool scaleByDpi = false;
    public bool shrinkInPortrait = false;

    public Scaling EffectiveScaling
    {
        get { return scaling == Scaling.MobileConstrained ? Scaling.Constrained : scaling; }
    }

    // The fit rule getter: C# cannot hold a property named FitRule in the class that also nests
    // the enumeration FitRule (a member may not share its name with a nested type).
    public FitRule ActiveFitRule
    {
        get
        {
            if (matchWidth && matchHeight)
                return FitRule.FitBoth;
            if (!matchWidth && !matchHeight)
                return FitRule.Fill;
            return matchWidth ? FitRule.FitWidth : FitRule.FitHeight;
        }
    }

    // A screen side of 0 has no aspect: the design or the limited height stays in force.
    public int ActiveHeight
    {
        get
        {
            Vector2 s = UITools.ScreenSize;
            if (EffectiveScaling == Scaling.Flexible)
            {
                if (s.y <= 0f)
                    return minHeight;
                float aspect = s.x / s.y;
                if (s.y < minHeight)
                {
                    s.y = minHeight;
                    s.x = s.y * aspect;
                }
                else if (s.y > maxHeight)
                {
                    s.y = maxHeight;
                    s.x = s.y * aspect;
                }
                float h = s.y;
                if (shrinkInPortrait && s.x < s.y && aspect > 0f)
                    h = s.y / aspect;
                int r = Mathf.RoundToInt(h);
                return scaleByDpi ? UIMath.ScaleByScreenDensity(r) : r;
            }
            FitRule rule = ActiveFitRule;
            if (rule == FitRule.FitHeight || s.x <= 0f || s.y <= 0f)
                return designHeight;
            float a = s.x / s.y;
            float d = designWidth / (float)designHeight;
            switch (rule)
            {
                case FitRule.FitWidth:
                    return Mathf.RoundToInt(designWidth / a);
                case FitRule.FitBoth:
                    return a < d ? Mathf.RoundToInt(designWidth / a) : designHeight;
                default:
                    return d < a ? Mathf.RoundToInt(designWidth / a) : designHeight;
            }
        }
    }

    public float PixelSizeAdjustment
    {
        get
        {
            int h = Mathf.RoundToInt(UITools.ScreenSize.y);
            return h == -1 ? 1f : GetPixelSizeAdjustment(h);
        }
    }

    public float GetPixelSizeAdjustment(int height)
    {
        height = Mathf.Max(2, height);
        if (EffectiveScaling == Scaling.Constrained)
        {
            if (UITools.ScreenSize.y <= 0f)
                return 1f;
            return (float)ActiveHeight / height;
        }
        if (height < minHeight)
            return (float)minHeight / height;
        if (height > maxHeight)
            return (float)maxHeight / height;
        return 1f;
    }

    public static float GetPixelSizeAdjustment(GameObject go)
    {
        UIRoot root = UITools.FindComponentUpwards<UIRoot>(go);
        return root != null ? root.PixelSizeAdjustment : 1f;
    }

    public void UpdateScale()
    {
        if (rootTransform == null)
            return;
        float h = ActiveHeight;
        if (h <= 0f)
            return;
        float s = 2f / h;
        Vector3 ls = rootTransform.localScale;
        if (Mathf.Abs(ls.x - s) > float.Epsilon || Mathf.Abs(ls.y - s) > float.Epsilon ||
            Mathf.Abs(ls.z - s) > float.Epsilon)
            rootTransform.localScale = new Vector3(s, s, s);
    }

    // The engine messages are virtual and declared in the order of their slots.

    // A camera sizer on the root's own object would fight the root over the scale: the root
    // keeps it and the camera shows one unit per half screen.
    public virtual void Start()
    {
        UIOrthoCameraSizer sizer = GetComponent<UIOrthoCameraSizer>();
        if (sizer != null)
        {
            Debug.LogWarning("UIOrthoCameraSizer is not needed on the object of a UIRoot, which scales the interface " +
                             "itself: it is disabled", this);
            sizer.enabled = false;
            Camera cam = sizer.GetComponent<Camera>();
            if (cam != null)
                cam.orthographicSize = 1f;
            return;
        }
        UpdateScale();
    }

    public virtual void OnDisable()
    {
        AllRoots.Remove(this);
    }

    public virtual void OnEnable()
    {
        AllRoots.Add(this);
    }

    public virtual void Awake()
    {
        rootTransform = transform;
    }

    // Receivers may disable roots: the walk goes over a copy of the list.
    public static void Broadcast(string message)
    {
        UIRoot[] roots = CopyRoots();
        for (int i = 0; i < roots.Length; ++i)
        {
            UIRoot root = roots[i];
            if (root != null)
                root.BroadcastMessage(message, SendMessageOptions.DontRequireReceiver);
        }
    }

    public static void Broadcast(string message, object parameter)
    {
        if (parameter == null)
        {
            Debug.LogError("A message for every interface root needs a parameter: " + message + " was not sent");
            return;
        }
        UIRoot[] roots = CopyRoots();
        for (int i = 0; i < roots.Length; ++i)
        {
            UIRoot root = roots[i];
            if (root != null)
                root.BroadcastMessage(message, parameter, SendMessageOptions.DontRequireReceiver);
        }
    }

    private static UIRoot[] CopyRoots()
    {
        UIRoot[] roots = new UIRoot[AllRoots.count];
        for (int i = 0; i < roots.Length; ++i)
            roots[i] = AllRoots.items[i];
        return roots;
    }
}
