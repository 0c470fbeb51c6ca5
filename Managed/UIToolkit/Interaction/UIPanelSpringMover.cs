using VantuEngine;

// Glides a clipping panel's content to a local position on real time, shifting the panel's
// clip region the other way in every step so that the region stays put on screen while the
// content slides under it; switches itself off on arrival and then reports once.
public class UIPanelSpringMover : MonoBehaviour
{
    public delegate void FinishedCallback();

    public static UIPanelSpringMover Current;

    public FinishedCallback OnFinished;
    [System.NonSerialized] private UIPanel panel;
    [System.NonSerialized] private Transform cachedTransform;
    [System.NonSerialized] private UIScrollArea scrollArea;
    [System.NonSerialized] private bool reported;
    public Vector3 Target = Vector3.zero;
    public float Strength = 10f;

    private const string NoPanelMessage = "A panel spring mover needs a UIPanel on its own object: ";

    public static UIPanelSpringMover Begin(GameObject go, Vector3 target, float strength)
    {
        UIPanelSpringMover mover = go.GetComponent<UIPanelSpringMover>();
        if (mover == null)
            mover = go.AddComponent<UIPanelSpringMover>();
        mover.Target = target;
        mover.Strength = strength;
        mover.OnFinished = null;
        mover.enabled = true;
        return mover;
    }

    public void Start()
    {
        panel = GetComponent<UIPanel>();
        scrollArea = GetComponent<UIScrollArea>();
        cachedTransform = transform;
    }

    public void Update()
    {
        Advance();
    }

    // Without a panel there is no clip region to keep in place: the mover reports it once and
    // switches itself off.
    public virtual void Advance()
    {
        if (panel == null)
        {
            if (!reported)
                Debug.LogError(NoPanelMessage + UITools.GetHierarchyPath(gameObject), this);
            reported = true;
            enabled = false;
            return;
        }
        float dt = UITime.RealDeltaTime;
        Vector3 before = cachedTransform.localPosition;
        Vector3 after = UIMath.SpringLerp(before, Target, Strength, dt);
        bool finished = false;
        if ((after - Target).sqrMagnitude < 0.01f)
        {
            after = Target;
            enabled = false;
            finished = true;
        }
        cachedTransform.localPosition = after;
        Vector3 offset = after - before;
        Vector2 shift = panel.RegionOffset;
        panel.RegionOffset = new Vector2(shift.x - offset.x, shift.y - offset.y);
        if (scrollArea != null)
            scrollArea.RefreshBars(false);
        if (finished && OnFinished != null)
        {
            Current = this;
            try
            {
                OnFinished();
            }
            finally
            {
                Current = null;
            }
        }
    }
}
