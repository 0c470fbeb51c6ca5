using System;
using VantuEngine;

// Everything that draws in the interface: a rectangle with a colour, a pivot, a whole-number
// size and a depth, whose subclass fills a geometry buffer that the panel above it batches.
// Setters only mark work; the panel's pass once a frame does it.
public class UIWidget : UIRectBase
{
    public enum Pivot
    {
        TopLeft = 0,
        Top = 1,
        TopRight = 2,
        Left = 3,
        Center = 4,
        Right = 5,
        BottomLeft = 6,
        Bottom = 7,
        BottomRight = 8,
    }

    public enum AspectRatioSource
    {
        Free = 0,
        BasedOnWidth = 1,
        BasedOnHeight = 2,
    }

    public delegate void OnChangeCallback();
    public delegate void OnFilledCallback(UIWidget widget, int firstVertex, BetterList<Vector3> verts,
                                          BetterList<Vector2> uvs, BetterList<Color32> cols);

    public OnChangeCallback onChange;
    public OnFilledCallback onFilled;
    public UIDrawBatch.OnRenderCallback onRender;

    [NonSerialized] public UIPanel panel;
    [NonSerialized] public UIGeometryBuffer geometry = new UIGeometryBuffer();
    [NonSerialized] public UIDrawBatch drawBatch;
    [NonSerialized] public Vector3[] corners = new Vector3[4];

    public Color color = Color.white;
    public Pivot pivot = Pivot.Center;
    public int width = 100;
    public int height = 100;
    public int depth = 0;
    public bool autoResizeBoxCollider = false;
    public bool hideIfOffScreen = false;
    public AspectRatioSource keepAspectRatio = AspectRatioSource.Free;
    public float aspectRatio = 1f;
    [NonSerialized] public bool fillGeometry = true;
    [NonSerialized] public bool playMode = true;
    public Vector4 drawRegion = new Vector4(0f, 0f, 1f, 1f);
    [NonSerialized] public Matrix4x4 localToPanel;
    [NonSerialized] public bool isVisibleByAlpha = true;
    [NonSerialized] public bool isVisibleByPanel = true;
    [NonSerialized] public bool isInFront = true;
    [NonSerialized] public float lastAlpha = 0f;
    [NonSerialized] public bool moved = false;
    [NonSerialized] public int alphaFrameID = -1;
    [NonSerialized] public int matrixFrame = -1;
    [NonSerialized] public Vector3 oldV1;
    [NonSerialized] public Vector3 oldV2;

    // Sorting callbacks over two widgets.
    public static BetterList<UIWidget>.CompareCallback PanelCompare = PanelCompareFunc;
    public static BetterList<UIWidget>.CompareCallback FullCompare = FullCompareFunc;

    public Color Color
    {
        get { return color; }
        set
        {
            if (color != value)
            {
                bool alphaChanged = color.a != value.a;
                color = value;
                Invalidate(alphaChanged);
            }
        }
    }

    public override float Alpha
    {
        get { return color.a; }
        set
        {
            if (color.a != value)
            {
                color.a = value;
                Invalidate(true);
            }
        }
    }

    public Pivot RawPivot
    {
        get { return pivot; }
        set
        {
            if (pivot != value)
            {
                pivot = value;
                if (autoResizeBoxCollider)
                    ResizeCollider();
                MarkAsChanged();
            }
        }
    }

    public Vector2 GetPivotOffset()
    {
        return UIMath.GetPivotOffset((UIPivot)(int)pivot);
    }

    public int Depth
    {
        get { return depth; }
        set
        {
            if (depth == value)
                return;
            if (panel != null)
                panel.RemoveWidget(this);
            depth = value;
            if (panel != null)
            {
                panel.AddWidget(this);
                if (!Application.isPlaying)
                {
                    panel.SortWidgets();
                    panel.rebuildPending = true;
                }
            }
        }
    }

    public int RaycastDepth
    {
        get
        {
            if (panel == null)
                CreatePanel();
            return panel != null ? depth + panel.sortingDepth * 1000 : depth;
        }
    }

    public Vector4 DrawRegion
    {
        get { return drawRegion; }
        set
        {
            if (drawRegion != value)
            {
                drawRegion = value;
                if (autoResizeBoxCollider)
                    ResizeCollider();
                MarkAsChanged();
            }
        }
    }

    public UIDrawBatch.OnRenderCallback OnRender
    {
        get { return onRender; }
        set
        {
            if (onRender == value)
                return;
            if (drawBatch != null && drawBatch.onRender != null && onRender != null)
                drawBatch.onRender -= onRender;
            onRender = value;
            if (drawBatch != null)
                drawBatch.onRender += value;
        }
    }

    public bool IsVisible
    {
        get
        {
            return isVisibleByPanel && isVisibleByAlpha && isInFront && finalAlpha > 0.001f &&
                   UITools.IsBehaviourActive(this);
        }
    }

    public bool HasVertices
    {
        get { return geometry != null && geometry.HasVertices; }
    }

    // The virtual operations this class adds, declared in the order of their slots; a property's
    // setter is declared first where its slot comes before the getter's.
    public virtual void OnFill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
    }

    public virtual Vector4 Border
    {
        set { }
        get { return Vector4.zero; }
    }

    public virtual int MinHeight
    {
        get { return 2; }
    }

    public virtual int MinWidth
    {
        get { return 2; }
    }

    public virtual void MakePixelPerfect()
    {
        Transform t = CachedTransform;
        Vector3 pos = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(pos.x), Mathf.Round(pos.y), Mathf.Round(pos.z));
        Vector3 scale = t.localScale;
        t.localScale = new Vector3(Mathf.Sign(scale.x), Mathf.Sign(scale.y), 1f);
    }

    public virtual void UpgradeFromScale()
    {
        Vector3 scale = CachedTransform.localScale;
        width = Mathf.Abs(Mathf.RoundToInt(scale.x));
        height = Mathf.Abs(Mathf.RoundToInt(scale.y));
        UITools.FitWidgetCollider(gameObject, true);
    }

    public virtual void Awake()
    {
        cachedGameObject = gameObject;
        playMode = Application.isPlaying;
    }

    // While playing this only raises the flag: the panel's next pass rebuilds the geometry.
    public virtual void MarkAsChanged()
    {
        if (!UITools.IsBehaviourActive(this))
            return;
        changed = true;
        if (panel != null && enabled && UITools.GetActive(gameObject) && !playMode)
        {
            SetDirty();
            CheckLayer();
        }
    }

    public virtual Shader Shader
    {
        set { throw new NotImplementedException(GetType() + " has no shader setter"); }
        get
        {
            Material m = Material;
            return m != null ? m.shader : null;
        }
    }

    public virtual Texture MainTexture
    {
        set { throw new NotImplementedException(GetType() + " has no main texture setter"); }
        get
        {
            Material m = Material;
            return m != null ? m.mainTexture : null;
        }
    }

    public virtual Material Material
    {
        set { throw new NotImplementedException(GetType() + " has no material setter"); }
        get { return null; }
    }

    public virtual Vector4 DrawingDimensions
    {
        get
        {
            float x0, y0, x1, y1;
            GetRect(out x0, out y0, out x1, out y1);
            Vector4 r = drawRegion;
            return new Vector4(r.x == 0f ? x0 : Mathf.Lerp(x0, x1, r.x), r.y == 0f ? y0 : Mathf.Lerp(y0, y1, r.y),
                               r.z == 1f ? x1 : Mathf.Lerp(x0, x1, r.z), r.w == 1f ? y1 : Mathf.Lerp(y0, y1, r.w));
        }
    }

    public virtual Vector2 LocalSize
    {
        get
        {
            Vector3[] c = LocalCorners;
            return c[2] - c[0];
        }
    }

    public UIPanel CreatePanel()
    {
        if (started && panel == null && enabled && UITools.GetActive(gameObject))
        {
            panel = UIPanel.Find(CachedTransform, true, CachedGameObject.layer);
            if (panel != null)
            {
                parentFound = false;
                panel.AddWidget(this);
                CheckLayer();
                Invalidate(true);
            }
        }
        return panel;
    }

    public void RemoveFromPanel()
    {
        if (panel != null)
        {
            panel.RemoveWidget(this);
            panel = null;
        }
        drawBatch = null;
    }

    public void CheckLayer()
    {
        if (panel != null && panel.gameObject.layer != gameObject.layer)
        {
            Debug.LogWarning("The widget " + UITools.GetHierarchyPath(gameObject) + " is not on the layer of its panel " +
                             "and moves to it", this);
            gameObject.layer = panel.gameObject.layer;
        }
    }

    public void SetDirty()
    {
        if (drawBatch != null)
            drawBatch.contentDirty = true;
        else if (IsVisible && HasVertices)
            CreatePanel();
    }

    public override void Invalidate(bool includeChildren)
    {
        changed = true;
        alphaFrameID = -1;
        if (panel != null)
        {
            bool byPanel = hideIfOffScreen || panel.HasCumulativeClipping ? panel.IsVisible(this) : true;
            int frame = Time.frameCount;
            UpdateVisibility(CalculateCumulativeAlpha(frame) > 0.001f, byPanel);
            UpdateFinalAlpha(frame);
            if (includeChildren)
                base.Invalidate(true);
        }
    }

    public bool UpdateVisibility(bool visibleByAlpha, bool visibleByPanel)
    {
        if (isVisibleByAlpha == visibleByAlpha && isVisibleByPanel == visibleByPanel)
            return false;
        changed = true;
        isVisibleByAlpha = visibleByAlpha;
        isVisibleByPanel = visibleByPanel;
        return true;
    }

    public float CalculateCumulativeAlpha(int frameID)
    {
        UIRectBase above = Parent;
        return above != null ? above.CalculateFinalAlpha(frameID) * color.a : color.a;
    }

    public void UpdateFinalAlpha(int frameID)
    {
        if (!isVisibleByAlpha || !isInFront)
            finalAlpha = 0f;
        else
            finalAlpha = CalculateCumulativeAlpha(frameID);
    }

    public override float CalculateFinalAlpha(int frameID)
    {
        if (alphaFrameID != frameID)
        {
            alphaFrameID = frameID;
            UpdateFinalAlpha(frameID);
        }
        return finalAlpha;
    }

    public override void ParentHasChanged()
    {
        base.ParentHasChanged();
        if (panel != null)
        {
            UIPanel found = UIPanel.Find(CachedTransform, true, CachedGameObject.layer);
            if (panel != found)
            {
                RemoveFromPanel();
                CreatePanel();
            }
        }
    }

    public override void OnInit()
    {
        base.OnInit();
        RemoveFromPanel();
        moved = true;
        if (width == 100 && height == 100 && CachedTransform.localScale.magnitude > 8f)
        {
            UpgradeFromScale();
            cachedTransform.localScale = Vector3.one;
        }
        Update();
    }

    public override void OnStart()
    {
        CreatePanel();
    }

    public override void OnUpdate()
    {
        if (panel == null)
            CreatePanel();
    }

    public override void OnDisable()
    {
        RemoveFromPanel();
        base.OnDisable();
    }

    public void OnDestroy()
    {
        RemoveFromPanel();
    }

    public void OnApplicationPause(bool paused)
    {
        if (!paused)
            MarkAsChanged();
    }

    // The rectangle's corners in the widget's space around the pivot.
    private void GetRect(out float x0, out float y0, out float x1, out float y1)
    {
        Vector2 offset = GetPivotOffset();
        x0 = -offset.x * width;
        y0 = -offset.y * height;
        x1 = x0 + width;
        y1 = y0 + height;
    }

    private void RefreshLocalToPanel(int frame)
    {
        localToPanel = panel.worldToPanel * CachedTransform.localToWorldMatrix;
        matrixFrame = frame;
    }

    // The panel-space corners the geometry was last carried with.
    private void PanelCorners(out Vector3 c1, out Vector3 c2)
    {
        Transform t = CachedTransform;
        float x0, y0, x1, y1;
        GetRect(out x0, out y0, out x1, out y1);
        c1 = panel.worldToPanel.MultiplyPoint3x4(t.TransformPoint(x0, y0, 0f));
        c2 = panel.worldToPanel.MultiplyPoint3x4(t.TransformPoint(x1, y1, 0f));
    }

    public bool UpdateTransform(int frame)
    {
        Transform t = CachedTransform;
        if (!moved && !panel.staticWidgets && t.hasChanged)
        {
            t.hasChanged = false;
            RefreshLocalToPanel(frame);
            Vector3 c1, c2;
            PanelCorners(out c1, out c2);
            if (Vector3.SqrMagnitude(oldV1 - c1) > 0.000001f || Vector3.SqrMagnitude(oldV2 - c2) > 0.000001f)
            {
                moved = true;
                oldV1 = c1;
                oldV2 = c2;
            }
        }
        if (moved && onChange != null)
            onChange();
        return moved || changed;
    }

    public bool UpdateGeometry(int frame)
    {
        float alpha = CalculateFinalAlpha(frame);
        if (isVisibleByAlpha && alpha != lastAlpha)
            changed = true;
        lastAlpha = alpha;

        if (changed)
        {
            changed = false;
            if (isVisibleByAlpha && alpha > 0.001f && Shader != null)
            {
                bool hadVertices = HasVertices;
                if (fillGeometry)
                {
                    geometry.Clear();
                    OnFill(geometry.verts, geometry.uvs, geometry.cols);
                }
                if (geometry.HasVertices)
                {
                    CarryToPanel(frame);
                    return true;
                }
                return hadVertices;
            }
            if (geometry.HasVertices)
            {
                if (fillGeometry)
                    geometry.Clear();
                moved = false;
                return true;
            }
            moved = false;
            return false;
        }
        if (moved && geometry.HasVertices)
        {
            CarryToPanel(frame);
            return true;
        }
        moved = false;
        return false;
    }

    // The corners the geometry was carried with are kept, so that a widget that has not moved
    // since is not found moved against the corners of an earlier place.
    private void CarryToPanel(int frame)
    {
        if (matrixFrame != frame)
            RefreshLocalToPanel(frame);
        geometry.ApplyTransform(localToPanel);
        PanelCorners(out oldV1, out oldV2);
        moved = false;
    }

    public void WriteToBuffers(BetterList<Vector3> v, BetterList<Vector2> u, BetterList<Color32> c,
                               BetterList<Vector3> n, BetterList<Vector4> t)
    {
        geometry.WriteToBuffers(v, u, c, n, t);
    }

    // Depth first; equal depths grouped by material, a widget without material first.
    public static int PanelCompareFunc(UIWidget left, UIWidget right)
    {
        if (left.depth < right.depth)
            return -1;
        if (left.depth > right.depth)
            return 1;
        Material ml = left.Material;
        Material mr = right.Material;
        if (ml == mr)
            return 0;
        if (ml == null)
            return -1;
        if (mr == null)
            return 1;
        return ml.GetInstanceID() < mr.GetInstanceID() ? -1 : 1;
    }

    public static int FullCompareFunc(UIWidget left, UIWidget right)
    {
        int byPanel = UIPanel.CompareByDepth(left.panel, right.panel);
        return byPanel == 0 ? PanelCompareFunc(left, right) : byPanel;
    }

    // ---- Size, pivot, corners and anchoring ----

    public Vector2 RelativeSize
    {
        get { return Vector2.one; }
    }

    public int Width
    {
        get { return width; }
        set
        {
            value = Mathf.Max(value, MinWidth);
            if (value == width || keepAspectRatio == AspectRatioSource.BasedOnHeight)
                return;
            if (IsAnchoredHorizontally)
            {
                if (leftAnchor.target && rightAnchor.target)
                {
                    int column = (int)pivot % 3;
                    if (column == 0)
                        UIMath.ResizeWidget(this, 0, 0, value - width, 0);
                    else if (column == 2)
                        UIMath.ResizeWidget(this, width - value, 0, 0, 0);
                    else
                    {
                        int d = value - width;
                        d = d - (d & 1);
                        if (d != 0)
                            UIMath.ResizeWidget(this, -d * 0.5f, 0, d * 0.5f, 0);
                    }
                }
                else if (leftAnchor.target)
                    UIMath.ResizeWidget(this, 0, 0, value - width, 0);
                else
                    UIMath.ResizeWidget(this, width - value, 0, 0, 0);
            }
            else
            {
                SetDimensions(value, height);
            }
        }
    }

    public int Height
    {
        get { return height; }
        set
        {
            value = Mathf.Max(value, MinHeight);
            if (value == height || keepAspectRatio == AspectRatioSource.BasedOnWidth)
                return;
            if (IsAnchoredVertically)
            {
                if (bottomAnchor.target && topAnchor.target)
                {
                    int row = (int)pivot / 3;
                    if (row == 2)
                        UIMath.ResizeWidget(this, 0, 0, 0, value - height);
                    else if (row == 0)
                        UIMath.ResizeWidget(this, 0, height - value, 0, 0);
                    else
                    {
                        int d = value - height;
                        d = d - (d & 1);
                        if (d != 0)
                            UIMath.ResizeWidget(this, 0, -d * 0.5f, 0, d * 0.5f);
                    }
                }
                else if (bottomAnchor.target)
                    UIMath.ResizeWidget(this, 0, 0, 0, value - height);
                else
                    UIMath.ResizeWidget(this, 0, height - value, 0, 0);
            }
            else
            {
                SetDimensions(width, value);
            }
        }
    }

    // The size is stored as given, without the minimum sizes that the width and height setters
    // apply. Only a side below 1 is raised to 1, the given one or one derived from the ratio: a
    // height of 0 would store an infinite free ratio, a width of 0 a ratio of 0, and a negative
    // side (also a derived one whose rounding overflows) turns the rectangle inside out. A ratio
    // that is 0 or not finite is never kept or divided by, for the same reason.
    public void SetDimensions(int w, int h)
    {
        w = Mathf.Max(w, 1);
        h = Mathf.Max(h, 1);
        if (width == w && height == h)
            return;
        width = w;
        height = h;
        bool usableRatio = aspectRatio != 0f && !float.IsNaN(aspectRatio) && !float.IsInfinity(aspectRatio);
        if (keepAspectRatio == AspectRatioSource.BasedOnWidth && usableRatio)
            height = Mathf.Max(Mathf.RoundToInt(width / aspectRatio), 1);
        else if (keepAspectRatio == AspectRatioSource.BasedOnHeight && usableRatio)
            width = Mathf.Max(Mathf.RoundToInt(height * aspectRatio), 1);
        else if (keepAspectRatio == AspectRatioSource.Free)
            aspectRatio = width / (float)height;
        moved = true;
        if (autoResizeBoxCollider)
            ResizeCollider();
        MarkAsChanged();
    }

    // The pivot getter and setter: C# cannot hold a property named Pivot in the class that also
    // nests the enumeration Pivot (a member may not share its name with a nested type).
    public Pivot PivotPoint
    {
        get { return pivot; }
        set { SetPivot(value); }
    }

    // Moves the transform so that the bottom-left corner stays where it was.
    public void SetPivot(Pivot p)
    {
        if (pivot == p)
            return;
        // The move is the corner's own shift carried through the local rotation and scale, not
        // the world corners' x and y difference: under a parent turned out of the screen plane
        // that difference leaves out the depth part of the shift and the corner would move.
        Vector3 before = LocalCorners[0];
        pivot = p;
        changed = true;
        Vector3 after = LocalCorners[0];
        Transform t = CachedTransform;
        Vector3 shift = t.localRotation * Vector3.Scale(t.localScale, before - after);
        Vector3 pos = t.localPosition;
        float z = pos.z;
        pos += shift;
        pos.x = Mathf.Round(pos.x);
        pos.y = Mathf.Round(pos.y);
        pos.z = z;
        t.localPosition = pos;
    }

    public override Vector3[] LocalCorners
    {
        get
        {
            float x0, y0, x1, y1;
            GetRect(out x0, out y0, out x1, out y1);
            corners[0] = new Vector3(x0, y0, 0f);
            corners[1] = new Vector3(x0, y1, 0f);
            corners[2] = new Vector3(x1, y1, 0f);
            corners[3] = new Vector3(x1, y0, 0f);
            return corners;
        }
    }

    public override Vector3[] WorldCorners
    {
        get
        {
            float x0, y0, x1, y1;
            GetRect(out x0, out y0, out x1, out y1);
            Transform t = CachedTransform;
            corners[0] = t.TransformPoint(x0, y0, 0f);
            corners[1] = t.TransformPoint(x0, y1, 0f);
            corners[2] = t.TransformPoint(x1, y1, 0f);
            corners[3] = t.TransformPoint(x1, y0, 0f);
            return corners;
        }
    }

    public override Vector3[] GetSides(Transform relativeTo)
    {
        float x0, y0, x1, y1;
        GetRect(out x0, out y0, out x1, out y1);
        float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        Transform t = CachedTransform;
        corners[0] = t.TransformPoint(x0, cy, 0f);
        corners[1] = t.TransformPoint(cx, y1, 0f);
        corners[2] = t.TransformPoint(x1, cy, 0f);
        corners[3] = t.TransformPoint(cx, y0, 0f);
        if (relativeTo != null)
            for (int i = 0; i < 4; ++i)
                corners[i] = relativeTo.InverseTransformPoint(corners[i]);
        return corners;
    }

    public Vector3 LocalCenter
    {
        get
        {
            Vector3[] c = LocalCorners;
            return Vector3.Lerp(c[0], c[2], 0.5f);
        }
    }

    public Vector3 WorldCenter
    {
        get { return CachedTransform.TransformPoint(LocalCenter); }
    }

    public override void SetRect(float x, float y, float w, float h)
    {
        Vector2 po = GetPivotOffset();
        float fx = Mathf.Lerp(x, x + w, po.x);
        float fy = Mathf.Lerp(y, y + h, po.y);
        int finalWidth = Mathf.FloorToInt(w + 0.5f);
        int finalHeight = Mathf.FloorToInt(h + 0.5f);
        if (po.x == 0.5f)
            finalWidth = finalWidth >> 1 << 1;
        if (po.y == 0.5f)
            finalHeight = finalHeight >> 1 << 1;
        Transform t = CachedTransform;
        Vector3 pos = t.localPosition;
        pos.x = Mathf.Floor(fx + 0.5f);
        pos.y = Mathf.Floor(fy + 0.5f);
        finalWidth = Mathf.Max(finalWidth, MinWidth);
        finalHeight = Mathf.Max(finalHeight, MinHeight);
        t.localPosition = pos;
        Width = finalWidth;
        Height = finalHeight;
        ReanchorEdges(t.parent, x, y, w, h);
    }

    public override void OnAnchor()
    {
        Transform t = CachedTransform;
        Transform above = t.parent;
        Vector3 pos = t.localPosition;
        Vector2 po = GetPivotOffset();
        float left, right, bottom, top;

        if (leftAnchor.target == bottomAnchor.target && leftAnchor.target == rightAnchor.target &&
            leftAnchor.target == topAnchor.target)
        {
            Vector3[] sides = leftAnchor.GetSides(above);
            if (sides != null)
            {
                left = Mathf.Lerp(sides[0].x, sides[2].x, leftAnchor.relative) + leftAnchor.absolute;
                right = Mathf.Lerp(sides[0].x, sides[2].x, rightAnchor.relative) + rightAnchor.absolute;
                bottom = Mathf.Lerp(sides[3].y, sides[1].y, bottomAnchor.relative) + bottomAnchor.absolute;
                top = Mathf.Lerp(sides[3].y, sides[1].y, topAnchor.relative) + topAnchor.absolute;
                isInFront = true;
            }
            else
            {
                Vector3 lp = GetLocalPos(leftAnchor, above);
                left = lp.x + leftAnchor.absolute;
                bottom = lp.y + bottomAnchor.absolute;
                right = lp.x + rightAnchor.absolute;
                top = lp.y + topAnchor.absolute;
                isInFront = !hideIfOffScreen || lp.z >= 0f;
            }
        }
        else
        {
            isInFront = true;
            left = leftAnchor.target ? AnchorSideX(leftAnchor, above) : pos.x - po.x * width;
            right = rightAnchor.target ? AnchorSideX(rightAnchor, above) : pos.x - po.x * width + width;
            bottom = bottomAnchor.target ? AnchorSideY(bottomAnchor, above) : pos.y - po.y * height;
            top = topAnchor.target ? AnchorSideY(topAnchor, above) : pos.y - po.y * height + height;
        }

        Vector3 newPos = new Vector3(Mathf.Lerp(left, right, po.x), Mathf.Lerp(bottom, top, po.y), pos.z);
        int w = Mathf.FloorToInt(right - left + 0.5f);
        int h = Mathf.FloorToInt(top - bottom + 0.5f);
        if (keepAspectRatio != AspectRatioSource.Free && aspectRatio != 0f)
        {
            if (keepAspectRatio == AspectRatioSource.BasedOnHeight)
                w = Mathf.RoundToInt(h * aspectRatio);
            else
                h = Mathf.RoundToInt(w / aspectRatio);
        }
        w = Mathf.Max(w, MinWidth);
        h = Mathf.Max(h, MinHeight);
        if (Vector3.SqrMagnitude(pos - newPos) > 0.001f)
        {
            t.localPosition = newPos;
            if (isInFront)
                changed = true;
        }
        if (width != w || height != h)
        {
            width = w;
            height = h;
            if (isInFront)
                changed = true;
            if (autoResizeBoxCollider)
                ResizeCollider();
        }
    }

    public Bounds CalculateBounds()
    {
        return CalculateBounds(null);
    }

    public Bounds CalculateBounds(Transform relativeParent)
    {
        if (relativeParent == null)
        {
            Vector3[] c = LocalCorners;
            Bounds b = new Bounds(c[0], Vector3.zero);
            for (int i = 1; i < 4; ++i)
                b.Encapsulate(c[i]);
            return b;
        }
        Matrix4x4 toLocal = relativeParent.worldToLocalMatrix;
        Vector3[] w = WorldCorners;
        Bounds result = new Bounds(toLocal.MultiplyPoint3x4(w[0]), Vector3.zero);
        for (int i = 1; i < 4; ++i)
            result.Encapsulate(toLocal.MultiplyPoint3x4(w[i]));
        return result;
    }

    public void ResizeCollider()
    {
        if (UITools.IsBehaviourActive(this))
            UITools.FitWidgetCollider(gameObject, false);
    }

    public bool HasBoxCollider
    {
        get { return GetComponent<Collider>() as BoxCollider != null || GetComponent<BoxCollider2D>() != null; }
    }
}
