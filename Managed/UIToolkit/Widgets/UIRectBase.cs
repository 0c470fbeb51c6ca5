using VantuEngine;

// When a rectangle's anchors are applied.
public enum UIAnchorUpdate
{
    OnEnable = 0,
    OnUpdate = 1,
    OnStart = 2,
}

// One side's tie to another object: a position between the target's two opposite sides plus a
// whole number of local units.
public class UIAnchorPoint
{
    public Transform target;
    public UIRectBase rect;
    public Camera targetCamera;
    public float relative = 0f;
    public int absolute = 0;

    public UIAnchorPoint()
    {
    }

    public UIAnchorPoint(float relative)
    {
        this.relative = relative;
    }

    public void Set(float relative, float absolute)
    {
        this.relative = relative;
        this.absolute = Mathf.FloorToInt(absolute + 0.5f);
    }

    public void Set(Transform target, float relative, float absolute)
    {
        this.target = target;
        this.relative = relative;
        this.absolute = Mathf.FloorToInt(absolute + 0.5f);
    }

    public void SetToNearest(float abs0, float abs1, float abs2)
    {
        SetToNearest(0f, 0.5f, 1f, abs0, abs1, abs2);
    }

    // Ties go to the later candidate.
    public void SetToNearest(float rel0, float rel1, float rel2, float abs0, float abs1, float abs2)
    {
        float a0 = Mathf.Abs(abs0), a1 = Mathf.Abs(abs1), a2 = Mathf.Abs(abs2);
        if (a0 < a1 && a0 < a2)
            Set(rel0, abs0);
        else if (a1 < a0 && a1 < a2)
            Set(rel1, abs1);
        else
            Set(rel2, abs2);
    }

    public void SetHorizontal(Transform parent, float localPos)
    {
        if (rect)
        {
            Vector3[] sides = rect.GetSides(parent);
            float targetX = Mathf.Lerp(sides[0].x, sides[2].x, relative);
            absolute = Mathf.FloorToInt(localPos - targetX + 0.5f);
        }
        else
        {
            Vector3 p = target.position;
            if (parent != null)
                p = parent.InverseTransformPoint(p);
            absolute = Mathf.FloorToInt(localPos - p.x + 0.5f);
        }
    }

    public void SetVertical(Transform parent, float localPos)
    {
        if (rect)
        {
            Vector3[] sides = rect.GetSides(parent);
            float targetY = Mathf.Lerp(sides[3].y, sides[1].y, relative);
            absolute = Mathf.FloorToInt(localPos - targetY + 0.5f);
        }
        else
        {
            Vector3 p = target.position;
            if (parent != null)
                p = parent.InverseTransformPoint(p);
            absolute = Mathf.FloorToInt(localPos - p.y + 0.5f);
        }
    }

    // Null for a free side and for a target that is neither a rectangle nor a camera.
    public Vector3[] GetSides(Transform relativeTo)
    {
        if (target == null)
            return null;
        if (rect != null)
            return rect.GetSides(relativeTo);
        Camera camera = target.GetComponent<Camera>();
        if (camera != null)
            return UITools.GetViewEdges(camera, relativeTo);
        return null;
    }
}

// The base of widgets and panels: four side anchors applied once a frame, the links to the
// rectangles above and below in the hierarchy, and the root above.
public abstract class UIRectBase : MonoBehaviour
{
    public UIAnchorPoint leftAnchor = new UIAnchorPoint();
    public UIAnchorPoint rightAnchor = new UIAnchorPoint(1f);
    public UIAnchorPoint bottomAnchor = new UIAnchorPoint();
    public UIAnchorPoint topAnchor = new UIAnchorPoint(1f);

    [System.NonSerialized] public GameObject cachedGameObject;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public BetterList<UIRectBase> children = new BetterList<UIRectBase>();
    [System.NonSerialized] public UIRoot root;
    [System.NonSerialized] public UIRectBase parent;
    [System.NonSerialized] public Camera anchorCamera;

    public UIAnchorUpdate updateAnchors = UIAnchorUpdate.OnUpdate;
    [System.NonSerialized] public bool changed = true;
    [System.NonSerialized] public bool started = false;
    [System.NonSerialized] public bool parentFound = false;
    [System.NonSerialized] public bool updateAnchorsNow = true;
    [System.NonSerialized] public int updateFrame = -1;
    [System.NonSerialized] public bool anchorsCached = false;
    [System.NonSerialized] public float finalAlpha = 1f;
    [System.NonSerialized] public bool rootSet = false;

    public static Vector3[] SharedSides = new Vector3[4];

    public GameObject CachedGameObject
    {
        get
        {
            if (cachedGameObject == null)
                cachedGameObject = gameObject;
            return cachedGameObject;
        }
    }

    public Transform CachedTransform
    {
        get
        {
            if (cachedTransform == null)
                cachedTransform = transform;
            return cachedTransform;
        }
    }

    public Camera AnchorCamera
    {
        get
        {
            if (!anchorsCached)
                ResetAnchors();
            return anchorCamera;
        }
    }

    public bool IsFullyAnchored
    {
        get { return leftAnchor.target && rightAnchor.target && topAnchor.target && bottomAnchor.target; }
    }

    public bool IsAnchored
    {
        get
        {
            return (leftAnchor.target || rightAnchor.target || topAnchor.target || bottomAnchor.target) &&
                   CanBeAnchored;
        }
    }

    public UIRectBase Parent
    {
        get
        {
            if (!parentFound)
            {
                parentFound = true;
                parent = FindParentRect();
            }
            return parent;
        }
    }

    private UIRectBase FindParentRect()
    {
        Transform above = CachedTransform.parent;
        return above != null ? UITools.FindComponentUpwards<UIRectBase>(above.gameObject) : null;
    }

    public UIRoot Root
    {
        get
        {
            if (Parent != null)
                return parent.Root;
            if (!rootSet)
            {
                rootSet = true;
                root = UITools.FindComponentUpwards<UIRoot>(CachedGameObject);
            }
            return root;
        }
    }

    // The virtual operations, declared in the order of their slots.
    public virtual void OnUpdate()
    {
    }

    public abstract void OnStart();

    // Finds the parent rectangle again after the object moved to another parent.
    public virtual void ParentHasChanged()
    {
        parentFound = false;
        UIRectBase found = FindParentRect();
        if (parent != found)
        {
            if (parent)
                parent.children.Remove(this);
            parent = found;
            if (parent)
                parent.children.Add(this);
            rootSet = false;
        }
    }

    public abstract void SetRect(float x, float y, float width, float height);

    public abstract void OnAnchor();

    public virtual void OnDisable()
    {
        if (parent)
            parent.children.Remove(this);
        parent = null;
        root = null;
        rootSet = false;
        parentFound = false;
    }

    public virtual void OnInit()
    {
        changed = true;
        rootSet = false;
        parentFound = false;
        if (Parent != null)
            parent.children.Add(this);
    }

    public virtual void OnEnable()
    {
        updateFrame = -1;
        if (updateAnchors == UIAnchorUpdate.OnEnable)
        {
            anchorsCached = false;
            updateAnchorsNow = true;
        }
        if (started)
            OnInit();
        updateFrame = -1;
    }

    public virtual Vector3[] GetSides(Transform relativeTo)
    {
        Camera camera = AnchorCamera;
        if (camera != null)
            return UITools.GetViewEdges(camera, CameraRayDistance, relativeTo);
        Vector3 p = CachedTransform.position;
        for (int i = 0; i < 4; ++i)
            SharedSides[i] = p;
        if (relativeTo != null)
            for (int i = 0; i < 4; ++i)
                SharedSides[i] = relativeTo.InverseTransformPoint(SharedSides[i]);
        return SharedSides;
    }

    public virtual void Invalidate(bool includeChildren)
    {
        changed = true;
        if (includeChildren)
            for (int i = 0; i < children.count; ++i)
                children.items[i].Invalidate(true);
    }

    public abstract Vector3[] WorldCorners { get; }
    public abstract Vector3[] LocalCorners { get; }
    public abstract float CalculateFinalAlpha(int frameID);
    // The setter is declared first: the setter's slot comes before the getter's.
    public abstract float Alpha { set; get; }

    public virtual bool CanBeAnchored
    {
        get { return true; }
    }

    public virtual bool IsAnchoredVertically
    {
        get { return bottomAnchor.target || topAnchor.target; }
    }

    public virtual bool IsAnchoredHorizontally
    {
        get { return leftAnchor.target || rightAnchor.target; }
    }

    public float CameraRayDistance
    {
        get
        {
            Camera camera = AnchorCamera;
            if (camera == null)
                return 0f;
            if (!camera.orthographic)
            {
                Transform t = CachedTransform;
                Transform eye = camera.transform;
                Plane plane = new Plane(t.rotation * Vector3.back, t.position);
                Ray ray = new Ray(eye.position, eye.rotation * Vector3.forward);
                float distance;
                if (plane.Raycast(ray, out distance))
                    return distance;
            }
            return Mathf.Lerp(camera.nearClipPlane, camera.farClipPlane, 0.5f);
        }
    }

    // Where an anchor puts an edge, in the space of above: a point between the target's left and
    // right (or bottom and top) sides, or the target's own position, plus the anchor's offset.
    protected float AnchorSideX(UIAnchorPoint anchor, Transform above)
    {
        Vector3[] sides = anchor.GetSides(above);
        if (sides != null)
            return Mathf.Lerp(sides[0].x, sides[2].x, anchor.relative) + anchor.absolute;
        return GetLocalPos(anchor, above).x + anchor.absolute;
    }

    protected float AnchorSideY(UIAnchorPoint anchor, Transform above)
    {
        Vector3[] sides = anchor.GetSides(above);
        if (sides != null)
            return Mathf.Lerp(sides[3].y, sides[1].y, anchor.relative) + anchor.absolute;
        return GetLocalPos(anchor, above).y + anchor.absolute;
    }

    // After a rectangle was placed at (x, y) with the given size in above's space, the anchors
    // that have targets are moved to its new edges.
    protected void ReanchorEdges(Transform above, float x, float y, float width, float height)
    {
        if (!IsAnchored)
            return;
        if (leftAnchor.target)
            leftAnchor.SetHorizontal(above, x);
        if (rightAnchor.target)
            rightAnchor.SetHorizontal(above, x + width);
        if (bottomAnchor.target)
            bottomAnchor.SetVertical(above, y);
        if (topAnchor.target)
            topAnchor.SetVertical(above, y + height);
    }

    // The anchor target's position in relativeTo's space; seen through this rectangle's camera
    // and rounded to whole units when both have cameras. Without the two cameras the target's
    // own position is used, not this rectangle's local position: anchoring to this rectangle's
    // own position would add the anchor offsets to it again on every update, so a rectangle
    // anchored to a plain transform would creep away a little more each frame.
    public Vector3 GetLocalPos(UIAnchorPoint anchor, Transform relativeTo)
    {
        if (AnchorCamera == null || anchor.targetCamera == null)
        {
            if (anchor.target == null)
                return CachedTransform.localPosition;
            Vector3 p = anchor.target.position;
            return relativeTo != null ? relativeTo.InverseTransformPoint(p) : p;
        }
        Vector3 viewport = anchor.targetCamera.WorldToViewportPoint(anchor.target.position);
        Vector3 pos = anchorCamera.ViewportToWorldPoint(viewport);
        if (relativeTo != null)
            pos = relativeTo.InverseTransformPoint(pos);
        pos.x = Mathf.Floor(pos.x + 0.5f);
        pos.y = Mathf.Floor(pos.y + 0.5f);
        return pos;
    }

    public void Start()
    {
        started = true;
        OnInit();
        OnStart();
    }

    // Once a frame; a rectangle runs the step of the rectangles it is anchored to first.
    public void Update()
    {
        if (!anchorsCached)
            ResetAnchors();
        int frame = Time.frameCount;
        if (updateFrame == frame)
            return;
        if (updateAnchors == UIAnchorUpdate.OnUpdate || updateAnchorsNow)
        {
            updateFrame = frame;
            updateAnchorsNow = false;
            bool anchored = false;
            anchored |= UpdateDependency(leftAnchor, frame);
            anchored |= UpdateDependency(bottomAnchor, frame);
            anchored |= UpdateDependency(rightAnchor, frame);
            anchored |= UpdateDependency(topAnchor, frame);
            if (anchored)
                OnAnchor();
        }
        OnUpdate();
    }

    private static bool UpdateDependency(UIAnchorPoint anchor, int frame)
    {
        if (!anchor.target)
            return false;
        if (anchor.rect && anchor.rect.updateFrame != frame)
            anchor.rect.Update();
        return true;
    }

    public void UpdateAnchors()
    {
        if (IsAnchored && updateAnchors != UIAnchorUpdate.OnStart)
            OnAnchor();
    }

    public void ResetAnchors()
    {
        anchorsCached = true;
        leftAnchor.rect = leftAnchor.target ? leftAnchor.target.GetComponent<UIRectBase>() : null;
        bottomAnchor.rect = bottomAnchor.target ? bottomAnchor.target.GetComponent<UIRectBase>() : null;
        rightAnchor.rect = rightAnchor.target ? rightAnchor.target.GetComponent<UIRectBase>() : null;
        topAnchor.rect = topAnchor.target ? topAnchor.target.GetComponent<UIRectBase>() : null;
        anchorCamera = UITools.FindCameraForLayer(CachedGameObject.layer);
        FindCameraFor(leftAnchor);
        FindCameraFor(bottomAnchor);
        FindCameraFor(rightAnchor);
        FindCameraFor(topAnchor);
        updateAnchorsNow = true;
    }

    public void ResetAndUpdateAnchors()
    {
        ResetAnchors();
        UpdateAnchors();
    }

    public void SetAnchor(Transform t)
    {
        leftAnchor.target = t;
        rightAnchor.target = t;
        topAnchor.target = t;
        bottomAnchor.target = t;
        ResetAnchors();
        UpdateAnchors();
    }

    public void SetAnchor(GameObject go)
    {
        SetAnchor(go != null ? go.transform : null);
    }

    public void SetAnchor(GameObject go, int left, int bottom, int right, int top)
    {
        Transform t = go != null ? go.transform : null;
        leftAnchor.target = t;
        rightAnchor.target = t;
        topAnchor.target = t;
        bottomAnchor.target = t;
        leftAnchor.relative = 0f;
        rightAnchor.relative = 1f;
        bottomAnchor.relative = 0f;
        topAnchor.relative = 1f;
        leftAnchor.absolute = left;
        rightAnchor.absolute = right;
        bottomAnchor.absolute = bottom;
        topAnchor.absolute = top;
        ResetAnchors();
        UpdateAnchors();
    }

    public void FindCameraFor(UIAnchorPoint anchor)
    {
        if (anchor.target == null || anchor.rect != null)
            anchor.targetCamera = null;
        else
            anchor.targetCamera = UITools.FindCameraForLayer(anchor.target.gameObject.layer);
    }
}
