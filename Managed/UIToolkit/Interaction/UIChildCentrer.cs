using System.Collections.Generic;
using VantuEngine;

// Springs a scrolling list so that the child nearest to the centre of the panel's clip area
// comes to rest at that centre whenever a drag or fling ends; a swipe longer than the page
// threshold turns to the neighbouring child of a sorted grid.
public class UIChildCentrer : MonoBehaviour
{
    public delegate void OnCenterCallback(GameObject centered);

    public float SpringStrength = 8f;
    public float PageSwipeThreshold = 0f;
    public UIPanelSpringMover.FinishedCallback OnFinished;
    public OnCenterCallback OnCenter;
    [System.NonSerialized] private UIScrollArea scrollArea;
    [System.NonSerialized] private GameObject centeredObject;

    private const string NeedsLead = " needs a ";
    private const string NeedsTail = " above it to centre its children on";
    private const string PagingMessage = "Paging by swipe needs a sorted UICellGrid on the same object";

    public GameObject FocusedChild
    {
        get { return centeredObject; }
    }

    protected void Start()
    {
        FocusNearest();
    }

    protected void OnEnable()
    {
        if (scrollArea != null)
        {
            scrollArea.CentreOnChild = this;
            FocusNearest();
        }
    }

    protected void OnDisable()
    {
        if (scrollArea != null)
            scrollArea.CentreOnChild = null;
    }

    protected void OnValidate()
    {
        PageSwipeThreshold = Mathf.Abs(PageSwipeThreshold);
    }

    public void OnDragFinished()
    {
        if (enabled)
            FocusNearest();
    }

    public void FocusNearest()
    {
        if (scrollArea == null)
        {
            scrollArea = UITools.FindComponentUpwards<UIScrollArea>(gameObject);
            if (scrollArea == null)
            {
                Debug.LogWarning(GetType().Name + NeedsLead + typeof(UIScrollArea).Name + NeedsTail, this);
                enabled = false;
                return;
            }
            scrollArea.CentreOnChild = this;
            scrollArea.DragFinishedHandler = OnDragFinished;
            if (scrollArea.HorizontalBar != null)
                scrollArea.HorizontalBar.DragFinished = OnDragFinished;
            if (scrollArea.VerticalBar != null)
                scrollArea.VerticalBar.DragFinished = OnDragFinished;
        }
        UIPanel panel = scrollArea.Panel;
        Transform own = transform;
        if (panel == null || own.childCount == 0)
            return;
        Vector3[] corners = panel.WorldCorners;
        Vector3 centre = Vector3.Lerp(corners[0], corners[2], 0.5f);
        Vector3 velocity = scrollArea.Momentum * scrollArea.InertiaAmount;
        Vector3 travel = UIMath.DampVelocity(ref velocity, 9f, 2f);
        Vector3 picking = centre - travel * 0.01f;
        float best = float.MaxValue;
        Transform target = null;
        int index = 0;
        for (int i = 0; i < own.childCount; ++i)
        {
            Transform t = own.GetChild(i);
            if (!t.gameObject.activeInHierarchy)
                continue;
            float d = (t.position - picking).sqrMagnitude;
            if (d < best)
            {
                best = d;
                target = t;
                index = i;
            }
        }
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        if (PageSwipeThreshold > 0f && touch != null && centeredObject != null &&
            centeredObject == own.GetChild(index).gameObject)
        {
            Vector2 total = touch.totalDelta;
            float swipe = scrollArea.Axis == UIScrollAxis.Horizontal ? total.x
                        : scrollArea.Axis == UIScrollAxis.Vertical ? -total.y
                                                                   : total.magnitude;
            if (Mathf.Abs(swipe) > PageSwipeThreshold)
            {
                UICellGrid grid = GetComponent<UICellGrid>();
                if (grid != null && grid.OrderBy != UICellGrid.SortMode.None)
                {
                    List<Transform> list = grid.CollectChildren();
                    if (list.Count > 0)
                    {
                        // The index counts all children, the sorted list may leave some out.
                        int at = Mathf.Clamp(index, 0, list.Count - 1);
                        if (swipe > PageSwipeThreshold)
                            target = list[at > 0 ? at - 1 : 0];
                        else if (swipe < -PageSwipeThreshold)
                            target = list[at < list.Count - 1 ? at + 1 : list.Count - 1];
                    }
                }
                else
                {
                    Debug.LogWarning(PagingMessage, this);
                }
            }
        }
        CentreOn(target, centre);
    }

    private void CentreOn(Transform target, Vector3 panelCentre)
    {
        UIPanel panel = scrollArea != null ? scrollArea.Panel : null;
        if (target != null && panel != null)
        {
            Transform p = panel.CachedTransform;
            centeredObject = target.gameObject;
            Vector3 offset = p.InverseTransformPoint(target.position) - p.InverseTransformPoint(panelCentre);
            if (!scrollArea.ScrollsHorizontally)
                offset.x = 0f;
            if (!scrollArea.ScrollsVertically)
                offset.y = 0f;
            offset.z = 0f;
            UIPanelSpringMover.Begin(panel.CachedGameObject, p.localPosition - offset, SpringStrength).OnFinished =
                OnFinished;
        }
        else
        {
            centeredObject = null;
        }
        if (OnCenter != null)
            OnCenter(centeredObject);
    }

    public void FocusOn(Transform target)
    {
        UIPanel panel = scrollArea != null ? scrollArea.Panel : null;
        if (panel == null)
            return;
        Vector3[] corners = panel.WorldCorners;
        CentreOn(target, Vector3.Lerp(corners[0], corners[2], 0.5f));
    }
}
