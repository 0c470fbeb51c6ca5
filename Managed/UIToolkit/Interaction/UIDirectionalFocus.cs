using VantuEngine;

// How far a focus search may look: the limited directions follow only their explicit targets.
public enum UIFocusConstraint
{
    Free = 0,
    UpDownOnly = 1,
    LeftRightOnly = 2,
    TargetsOnly = 3,
}

// Moves the UI camera's selection from its object to a neighbour when an arrow key or Tab
// arrives: an explicit target, or else the nearest focusable object in that direction on screen.
public class UIDirectionalFocus : MonoBehaviour
{
    // Every enabled focus component.
    public static BetterList<UIDirectionalFocus> All = new BetterList<UIDirectionalFocus>();

    public GameObject UpTarget;
    public GameObject DownTarget;
    public GameObject LeftTarget;
    public GameObject RightTarget;
    public GameObject ClickTarget;
    public UIFocusConstraint SearchLimit = UIFocusConstraint.Free;
    public bool SelectOnEnable = false;

    public GameObject NeighbourUp
    {
        get
        {
            if (UITools.GetActive(UpTarget))
                return UpTarget;
            if (SearchLimit == UIFocusConstraint.LeftRightOnly || SearchLimit == UIFocusConstraint.TargetsOnly)
                return null;
            return FindInDirection(Vector3.up, false);
        }
    }

    public GameObject NeighbourDown
    {
        get
        {
            if (UITools.GetActive(DownTarget))
                return DownTarget;
            if (SearchLimit == UIFocusConstraint.LeftRightOnly || SearchLimit == UIFocusConstraint.TargetsOnly)
                return null;
            return FindInDirection(Vector3.down, false);
        }
    }

    public GameObject NeighbourLeft
    {
        get
        {
            if (UITools.GetActive(LeftTarget))
                return LeftTarget;
            if (SearchLimit == UIFocusConstraint.UpDownOnly || SearchLimit == UIFocusConstraint.TargetsOnly)
                return null;
            return FindInDirection(Vector3.left, true);
        }
    }

    public GameObject NeighbourRight
    {
        get
        {
            if (UITools.GetActive(RightTarget))
                return RightTarget;
            if (SearchLimit == UIFocusConstraint.UpDownOnly || SearchLimit == UIFocusConstraint.TargetsOnly)
                return null;
            return FindInDirection(Vector3.right, true);
        }
    }

    // The nearest other focus object within about 45 degrees of the direction; distances across
    // the direction count double, so that a neighbour in line wins over a nearer one off to the
    // side.
    public GameObject FindInDirection(Vector3 direction, bool horizontal)
    {
        Transform t = transform;
        Vector3 w = t.TransformDirection(direction);
        Vector3 c0 = CentreOf(gameObject);
        GameObject chosen = null;
        float shortest = float.MaxValue;
        for (int i = 0; i < All.count; ++i)
        {
            UIDirectionalFocus k = All[i];
            if (k == this || k == null)
                continue;
            UIClickButton button = k.GetComponent<UIClickButton>();
            if (button != null && !button.IsEnabled)
                continue;
            Vector3 d = CentreOf(k.gameObject) - c0;
            if (Vector3.Dot(w, d.normalized) < 0.707f)
                continue;
            d = t.InverseTransformDirection(d);
            if (horizontal)
                d.y *= 2f;
            else
                d.x *= 2f;
            float distance = d.sqrMagnitude;
            if (distance <= shortest)
            {
                chosen = k.gameObject;
                shortest = distance;
            }
        }
        return chosen;
    }

    public static Vector3 CentreOf(GameObject go)
    {
        UIWidget widget = go.GetComponent<UIWidget>();
        if (widget != null)
        {
            Vector3[] corners = widget.WorldCorners;
            return (corners[0] + corners[2]) * 0.5f;
        }
        return go.transform.position;
    }

    protected virtual void OnClick()
    {
        if (UITools.IsBehaviourActive(this) && UITools.GetActive(ClickTarget))
            UICamera.SelectedObject = ClickTarget;
    }

    protected virtual void OnKey(KeyCode key)
    {
        if (!UITools.IsBehaviourActive(this))
            return;
        GameObject chosen = null;
        switch (key)
        {
            case KeyCode.UpArrow:
                chosen = NeighbourUp;
                break;
            case KeyCode.DownArrow:
                chosen = NeighbourDown;
                break;
            case KeyCode.RightArrow:
                chosen = NeighbourRight;
                break;
            case KeyCode.LeftArrow:
                chosen = NeighbourLeft;
                break;
            case KeyCode.Tab:
                if (Input.GetKey(KeyCode.LeftShift) || Input.GetKey(KeyCode.RightShift))
                    chosen = NeighbourLeft ?? NeighbourUp ?? NeighbourDown ?? NeighbourRight;
                else
                    chosen = NeighbourRight ?? NeighbourDown ?? NeighbourUp ?? NeighbourLeft;
                break;
        }
        if (chosen != null)
            UICamera.SelectedObject = chosen;
    }

    protected virtual void OnDisable()
    {
        All.Remove(this);
    }

    protected virtual void OnEnable()
    {
        All.Add(this);
        if (SelectOnEnable && (UICamera.selectedObject == null || !UITools.GetActive(UICamera.selectedObject)))
        {
            UICamera.currentScheme = UICamera.ControlScheme.Controller;
            UICamera.SelectedObject = gameObject;
        }
    }
}
