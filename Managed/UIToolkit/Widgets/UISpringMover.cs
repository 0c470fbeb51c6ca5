using VantuEngine;

// Glides an object toward a target with a frame-rate independent spring and reports its
// arrival.
public class UISpringMover : MonoBehaviour
{
    public delegate void OnFinished();

    public static UISpringMover current;

    public OnFinished onFinished;
    public GameObject eventReceiver;
    public string callWhenFinished;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public UIScrollArea scrollView;
    public Vector3 target = Vector3.zero;
    public float strength = 10f;
    public bool worldSpace = false;
    public bool ignoreTimeScale = false;
    public bool updateScrollView = false;
    [System.NonSerialized] public float threshold = 0f;

    public static UISpringMover Begin(GameObject go, Vector3 pos, float strength)
    {
        UISpringMover mover = go.GetComponent<UISpringMover>();
        if (mover == null)
            mover = go.AddComponent<UISpringMover>();
        mover.target = pos;
        mover.strength = strength;
        mover.onFinished = null;
        if (!mover.enabled)
        {
            mover.threshold = 0f;
            mover.enabled = true;
        }
        return mover;
    }

    public void Start()
    {
        cachedTransform = transform;
        if (updateScrollView)
            scrollView = GetComponent<UIScrollArea>();
    }

    public void Update()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        float delta = ignoreTimeScale ? UITime.RealDeltaTime : Time.deltaTime;
        if (worldSpace)
        {
            Vector3 p = cachedTransform.position;
            if (threshold == 0f)
                threshold = (target - p).sqrMagnitude * 0.001f;
            p = UIMath.SpringLerp(p, target, strength, delta);
            cachedTransform.position = p;
            if (threshold >= (target - p).sqrMagnitude)
            {
                cachedTransform.position = target;
                NotifyListeners();
                enabled = false;
            }
        }
        else
        {
            Vector3 p = cachedTransform.localPosition;
            if (threshold == 0f)
                threshold = (target - p).sqrMagnitude * 0.00001f;
            p = UIMath.SpringLerp(p, target, strength, delta);
            cachedTransform.localPosition = p;
            if (threshold >= (target - p).sqrMagnitude)
            {
                cachedTransform.localPosition = target;
                NotifyListeners();
                enabled = false;
            }
        }
        if (scrollView != null)
            scrollView.RefreshBars(true);
    }

    private void NotifyListeners()
    {
        current = this;
        if (onFinished != null)
            onFinished();
        if (eventReceiver != null && !string.IsNullOrEmpty(callWhenFinished))
            eventReceiver.SendMessage(callWhenFinished, this, SendMessageOptions.DontRequireReceiver);
        current = null;
    }
}

// Pushes a stored alpha into the widget and the panel of its object when it starts.
public class UIAlphaOnStart : MonoBehaviour
{
    [System.NonSerialized] public UIWidget widget;
    [System.NonSerialized] public UIPanel panel;
    public float alpha = 1f;

    public void Start()
    {
        widget = GetComponent<UIWidget>();
        panel = GetComponent<UIPanel>();
        Apply();
    }

    public void Apply()
    {
        if (widget != null)
            widget.Alpha = alpha;
        if (panel != null)
            panel.Alpha = alpha;
    }
}

// Pushes a stored colour into the widget of its object when it starts; without a widget it
// does nothing.
public class UIColorOnStart : MonoBehaviour
{
    [System.NonSerialized] public UIWidget widget;
    public Color color = Color.white;

    public void Start()
    {
        widget = GetComponent<UIWidget>();
        Apply();
    }

    public void Apply()
    {
        if (widget != null)
            widget.Color = color;
    }
}

// Settings that nothing reads; the component marks its object with its tag.
public class UIMarkerSettings : MonoBehaviour
{
    public const string MarkerTag = "EditorOnly";

    public Object reference = null;
    public bool flag = true;
    public float low = -100f;
    public float high = 100f;
    public int count = 35;
    public float rate = 30f;

    public void Start()
    {
        if (gameObject.tag != MarkerTag)
            gameObject.tag = MarkerTag;
    }
}
