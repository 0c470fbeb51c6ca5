using System;
using VantuEngine;

// The component through which widgets are drawn: it keeps the widgets below it sorted, groups
// runs of widgets sharing material, texture and shader into draw batches, and once a frame (one
// pass for all panels, in depth order) brings their transforms, visibility and geometry up to
// date and hands the batches their place, render queue and clipping.
public class UIPanel : UIRectBase
{
    public enum RenderQueueMode
    {
        Automatic = 0,
        StartAt = 1,
        Explicit = 2,
    }

    public enum ClippingMode
    {
        None = 0,
        TextureMask = 1,
        RegionCull = 2,
        SoftClip = 3,
        ConstrainOnly = 4,
    }

    public delegate void OnGeometryUpdated();
    public delegate void OnClippingMoved(UIPanel panel);

    public static BetterList<UIPanel> ActivePanels = new BetterList<UIPanel>();
    public static float[] SharedFloats = new float[4];
    public static Vector3[] SharedCorners = new Vector3[4];
    public static int LastUpdateFrame = -1;

    public OnGeometryUpdated onGeometryChanged;
    [NonSerialized] public BetterList<UIWidget> widgets = new BetterList<UIWidget>();
    [NonSerialized] public BetterList<UIDrawBatch> drawBatches = new BetterList<UIDrawBatch>();
    public OnClippingMoved onRegionMoved;
    public Texture maskTexture;
    [NonSerialized] public UIPanel parentPanel;
    [NonSerialized] public UIDrawBatch.OnRenderCallback pendingRenderCallback;
    public bool writeNormals = false;
    public bool staticWidgets = false;
    public bool cullWhileMoving = true;
    public bool freezeBatchBounds = false;
    public bool offsetCornersByPosition = false;
    public bool padBySoftness = true;
    public RenderQueueMode renderQueueMode = RenderQueueMode.Automatic;
    public int firstRenderQueue = 3000;
    [NonSerialized] public Matrix4x4 worldToPanel = Matrix4x4.identity;
    [NonSerialized] public Vector4 batchClipRange = new Vector4(0f, 0f, 1f, 1f);
    public float alpha = 1f;
    public ClippingMode clipping = ClippingMode.None;
    public Vector4 clipRegion = new Vector4(0f, 0f, 300f, 200f);
    public Vector2 edgeSoftness = new Vector2(4f, 4f);
    public int sortingDepth = 0;
    public int sortingOrder = 0;
    [NonSerialized] public bool rebuildPending = false;
    [NonSerialized] public bool clipChanged = false;
    public Vector2 regionOffset = Vector2.zero;
    [NonSerialized] public float cullHoldUntil = 0f;
    [NonSerialized] public float lastUpdateTime = 0f;
    [NonSerialized] public int matrixUpdateFrame = -1;
    [NonSerialized] public int alphaUpdateFrame = 0;
    [NonSerialized] public int cachedLayer = -1;
    [NonSerialized] public Vector2 viewMin = Vector2.zero;
    [NonSerialized] public Vector2 viewMax = Vector2.zero;
    [NonSerialized] public bool needsHalfPixelShift = false;
    [NonSerialized] public bool widgetsAdded = false;
    [NonSerialized] public bool keepAllVisible = false;

    // ---- Static order and lookup ----

    public static int CompareByDepth(UIPanel a, UIPanel b)
    {
        if (a == b || a == null || b == null)
            return 0;
        if (a.sortingDepth < b.sortingDepth)
            return -1;
        if (a.sortingDepth > b.sortingDepth)
            return 1;
        return a.GetInstanceID() < b.GetInstanceID() ? -1 : 1;
    }

    private static void SortActivePanels()
    {
        ActivePanels.Sort(CompareByDepth);
    }

    public static int NextFreeDepth()
    {
        if (ActivePanels.count == 0)
            return 0;
        int depth = int.MinValue;
        for (int i = 0; i < ActivePanels.count; ++i)
            depth = Mathf.Max(depth, ActivePanels.items[i].sortingDepth);
        return depth + 1;
    }

    public static UIPanel Find(Transform t)
    {
        return Find(t, false, -1);
    }

    public static UIPanel Find(Transform t, bool createIfMissing)
    {
        return Find(t, createIfMissing, -1);
    }

    public static UIPanel Find(Transform t, bool createIfMissing, int layer)
    {
        UIPanel found = t != null ? UITools.FindComponentUpwards<UIPanel>(t.gameObject) : null;
        if (found != null)
            return found;
        return createIfMissing ? UITools.CreateRootPanel(t, false, layer) : null;
    }

    // ---- Properties ----

    public override float Alpha
    {
        get { return alpha; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (alpha != v)
            {
                alphaUpdateFrame = -1;
                clipChanged = true;
                alpha = v;
                InvalidateAllBatches();
            }
        }
    }

    public int SortingDepth
    {
        get { return sortingDepth; }
        set
        {
            if (sortingDepth != value)
            {
                sortingDepth = value;
                SortActivePanels();
            }
        }
    }

    public int SortingOrder
    {
        get { return sortingOrder; }
        set
        {
            if (sortingOrder != value)
            {
                sortingOrder = value;
                UpdateBatches();
            }
        }
    }

    public UIPanel ParentPanel
    {
        get { return parentPanel; }
    }

    public bool NeedsHalfPixelShift
    {
        get { return needsHalfPixelShift; }
    }

    public bool HasOrthographicCamera
    {
        get
        {
            Camera camera = AnchorCamera;
            return camera != null && camera.orthographic;
        }
    }

    public Vector3 BatchOffset
    {
        get
        {
            Camera camera = AnchorCamera;
            if (needsHalfPixelShift && camera != null && camera.orthographic)
            {
                float m = 1f / GetScaledScreenSize().y / camera.orthographicSize;
                return new Vector3(-m, m, 0f);
            }
            return Vector3.zero;
        }
    }

    public override bool CanBeAnchored
    {
        get { return clipping != ClippingMode.None; }
    }

    public override float CalculateFinalAlpha(int frameID)
    {
        if (alphaUpdateFrame != frameID)
        {
            alphaUpdateFrame = frameID;
            UIRectBase above = Parent;
            finalAlpha = above != null ? above.CalculateFinalAlpha(frameID) * alpha : alpha;
        }
        return finalAlpha;
    }

    public override void Invalidate(bool includeChildren)
    {
        alphaUpdateFrame = -1;
        base.Invalidate(includeChildren);
    }

    // ---- Lifecycle ----

    public void Awake()
    {
        cachedGameObject = gameObject;
        cachedTransform = transform;
        int platform = (int)Application.platform;
        if (platform == 2 || platform == 5 || platform == 7 || platform == 10)
        {
            string version = SystemInfo.graphicsDeviceVersion;
            needsHalfPixelShift = SystemInfo.graphicsShaderLevel < 40 && version != null &&
                                  version.Contains("Direct3D");
        }
    }

    public override void OnStart()
    {
        cachedLayer = CachedGameObject.layer;
    }

    public override void OnEnable()
    {
        rebuildPending = true;
        alphaUpdateFrame = -1;
        matrixUpdateFrame = -1;
        OnStart();
        base.OnEnable();
        matrixUpdateFrame = -1;
    }

    // A panel whose anchor camera casts 3D rays gets a kinematic body once the UI camera
    // reports its event type; until then none is added.
    public override void OnInit()
    {
        base.OnInit();
        FindParentPanel();
        AddBodyForRaycasts();
        rebuildPending = true;
        alphaUpdateFrame = -1;
        matrixUpdateFrame = -1;
        if (!ActivePanels.Contains(this))
            ActivePanels.Add(this);
        SortActivePanels();
    }

    public override void OnDisable()
    {
        for (int i = 0; i < drawBatches.count; ++i)
            UIDrawBatch.Destroy(drawBatches.items[i]);
        drawBatches.Clear();
        ActivePanels.Remove(this);
        alphaUpdateFrame = -1;
        matrixUpdateFrame = -1;
        if (ActivePanels.count == 0)
        {
            UIDrawBatch.ReleaseAll();
            LastUpdateFrame = -1;
        }
        base.OnDisable();
    }

    public override void ParentHasChanged()
    {
        base.ParentHasChanged();
        FindParentPanel();
    }

    // A top panel seen by a UI camera that casts 3D rays gets a kinematic body, so that the
    // colliders of its widgets move with it as one.
    private void AddBodyForRaycasts()
    {
        if (parentPanel != null || GetComponent<Rigidbody>() != null)
            return;
        Camera camera = AnchorCamera;
        UICamera uiCamera = camera != null ? camera.GetComponent<UICamera>() : null;
        if (uiCamera == null ||
            (uiCamera.eventType != UICamera.EventType.World3D && uiCamera.eventType != UICamera.EventType.UI3D))
            return;
        Rigidbody body = gameObject.AddComponent<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
    }

    private void FindParentPanel()
    {
        Transform above = CachedTransform.parent;
        parentPanel = above != null ? UITools.FindComponentUpwards<UIPanel>(above.gameObject) : null;
    }

    // ---- The pass over all panels ----

    // Callbacks run inside these loops and may disable panels or widgets: every step reads the
    // current count, and an entry that left the list is neither visited again nor skipped over.
    public void LateUpdate()
    {
        int frame = Time.frameCount;
        if (LastUpdateFrame == frame)
            return;
        LastUpdateFrame = frame;
        UpdateAllPanels();
    }

    private static void UpdateAllPanels()
    {
        for (int i = 0; i < ActivePanels.count; ++i)
        {
            UIPanel p = ActivePanels.items[i];
            UIPanel next = i + 1 < ActivePanels.count ? ActivePanels.items[i + 1] : null;
            p.UpdatePanel();
            if (i >= ActivePanels.count || ActivePanels.items[i] != p)
                i = Resume(ActivePanels, p, next, i);
        }
        int rq = 3000;
        for (int i = 0; i < ActivePanels.count; ++i)
        {
            UIPanel p = ActivePanels.items[i];
            if (p.renderQueueMode == RenderQueueMode.Automatic)
            {
                p.firstRenderQueue = rq;
                p.UpdateBatches();
                rq += p.drawBatches.count;
            }
            else if (p.renderQueueMode == RenderQueueMode.StartAt)
            {
                p.UpdateBatches();
                if (p.drawBatches.count != 0)
                    rq = Mathf.Max(rq, p.firstRenderQueue + p.drawBatches.count);
            }
            else
            {
                p.UpdateBatches();
                if (p.drawBatches.count != 0)
                    rq = Mathf.Max(rq, p.firstRenderQueue + 1);
            }
        }
    }

    private void UpdatePanel()
    {
        lastUpdateTime = UITime.RealTime;
        RefreshMatrix();
        SyncLayer();
        UpdateWidgets();
        if (!enabled || !ActivePanels.Contains(this))
            return;
        if (rebuildPending)
        {
            rebuildPending = false;
            FillAllBatches();
        }
        else
        {
            for (int i = 0; i < drawBatches.count;)
            {
                UIDrawBatch batch = drawBatches.items[i];
                if (batch != null && batch.contentDirty && !FillBatch(batch))
                {
                    UIDrawBatch.Destroy(batch);
                    drawBatches.RemoveAt(i);
                    continue;
                }
                ++i;
            }
        }
        if (widgetsAdded)
        {
            widgetsAdded = false;
            UIScrollArea area = GetComponent<UIScrollArea>();
            if (area != null)
                area.RefreshBars(true);
        }
    }

    public void RefreshMatrix()
    {
        int frame = Time.frameCount;
        if (matrixUpdateFrame == frame)
            return;
        matrixUpdateFrame = frame;
        worldToPanel = CachedTransform.worldToLocalMatrix;
        Vector2 half = GetViewSize() * 0.5f;
        Vector2 centre = new Vector2(clipRegion.x + regionOffset.x, clipRegion.y + regionOffset.y);
        viewMin = centre - half;
        viewMax = centre + half;
    }

    private void SyncLayer()
    {
        int layer = CachedGameObject.layer;
        if (cachedLayer == layer)
            return;
        cachedLayer = layer;
        UITools.SetLayerOfDescendants(CachedTransform, layer);
        ResetAnchors();
        for (int i = 0; i < drawBatches.count; ++i)
            if (drawBatches.items[i] != null)
                drawBatches.items[i].gameObject.layer = layer;
    }

    private void UpdateWidgets()
    {
        bool keep = cullWhileMoving ? false : lastUpdateTime < cullHoldUntil;
        if (keep != keepAllVisible)
        {
            keepAllVisible = keep;
            clipChanged = true;
        }
        bool clipped = HasCumulativeClipping;
        bool geometryChanged = false;
        int frame = Time.frameCount;
        for (int i = 0; i < widgets.count; ++i)
        {
            UIWidget w = widgets.items[i];
            UIWidget next = i + 1 < widgets.count ? widgets.items[i + 1] : null;
            if (w != null && w.panel == this && w.enabled)
                geometryChanged |= UpdateWidget(w, frame, keep, clipped);
            if (i >= widgets.count || widgets.items[i] != w)
                i = Resume(widgets, w, next, i);
        }
        if (geometryChanged && onGeometryChanged != null)
            onGeometryChanged();
        clipChanged = false;
    }

    private bool UpdateWidget(UIWidget w, int frame, bool keep, bool clipped)
    {
        bool transformChanged = w.UpdateTransform(frame);
        if (w.panel != this)
            return false;
        if (transformChanged || clipChanged)
        {
            bool byAlpha = keep || w.CalculateCumulativeAlpha(frame) > 0.001f;
            bool byPanel = keep || (!clipped && !w.hideIfOffScreen) || IsVisible(w);
            w.UpdateVisibility(byAlpha, byPanel);
        }
        if (!w.UpdateGeometry(frame))
            return false;
        if (!rebuildPending && w.panel == this)
        {
            if (w.drawBatch != null)
                w.drawBatch.contentDirty = true;
            else
                FindBatch(w);
        }
        return true;
    }

    // The index before the next entry to visit after the list changed under a visit of
    // current: right after current when it is still listed, else at the entry that followed
    // it, so that nothing is visited twice or skipped.
    private static int Resume<T>(BetterList<T> list, T current, T next, int index) where T : class
    {
        int at = list.IndexOf(current);
        if (at >= 0)
            return at;
        if (next == null)
            return list.count - 1;
        int n = list.IndexOf(next);
        return (n >= 0 ? n : Mathf.Min(index, list.count)) - 1;
    }

    // ---- Widgets and batches ----

    public void AddWidget(UIWidget w)
    {
        widgetsAdded = true;
        if (widgets.count == 0)
        {
            widgets.Add(w);
        }
        else if (UIWidget.PanelCompareFunc(w, widgets.items[0]) == -1)
        {
            widgets.Insert(0, w);
        }
        else
        {
            for (int i = widgets.count; i > 0;)
            {
                if (UIWidget.PanelCompareFunc(w, widgets.items[--i]) == -1)
                    continue;
                widgets.Insert(i + 1, w);
                break;
            }
        }
        FindBatch(w);
    }

    public void RemoveWidget(UIWidget w)
    {
        if (widgets.Remove(w) && w.drawBatch != null)
        {
            int d = w.depth;
            if (d == w.drawBatch.firstDepth || d == w.drawBatch.lastDepth)
                rebuildPending = true;
            w.drawBatch.contentDirty = true;
            w.drawBatch = null;
        }
    }

    public void SortWidgets()
    {
        widgets.Sort(UIWidget.PanelCompareFunc);
    }

    public UIDrawBatch FindBatch(UIWidget w)
    {
        Material material = w.Material;
        Texture texture = w.MainTexture;
        int depth = w.depth;
        for (int i = 0; i < drawBatches.count; ++i)
        {
            UIDrawBatch batch = drawBatches.items[i];
            int from = i == 0 ? int.MinValue : drawBatches.items[i - 1].lastDepth + 1;
            int to = i + 1 == drawBatches.count ? int.MaxValue : drawBatches.items[i + 1].firstDepth - 1;
            if (from <= depth && depth <= to)
            {
                if (batch.BaseMaterial == material && batch.MainTexture == texture)
                {
                    if (w.IsVisible)
                    {
                        w.drawBatch = batch;
                        if (w.HasVertices)
                            batch.contentDirty = true;
                        return batch;
                    }
                    return null;
                }
                rebuildPending = true;
                return null;
            }
        }
        rebuildPending = true;
        return null;
    }

    public void MarkForRebuild()
    {
        rebuildPending = true;
    }

    public void InvalidateAllBatches()
    {
        for (int i = 0; i < drawBatches.count; ++i)
            drawBatches.items[i].contentDirty = true;
        Invalidate(true);
    }

    public void RequestRebuild()
    {
        rebuildPending = true;
        LastUpdateFrame = -1;
        if (ActivePanels.count > 0)
            ActivePanels.items[0].LateUpdate();
    }

    private void WriteWidget(UIWidget w, UIDrawBatch batch)
    {
        if (writeNormals)
            w.WriteToBuffers(batch.positions, batch.texCoords, batch.colors, batch.normals, batch.tangents);
        else
            w.WriteToBuffers(batch.positions, batch.texCoords, batch.colors, null, null);
        if (w.onRender != null)
            pendingRenderCallback = pendingRenderCallback == null ? w.onRender : pendingRenderCallback + w.onRender;
    }

    private void CloseBatch(UIDrawBatch batch, int count)
    {
        drawBatches.Add(batch);
        batch.UpdateGeometry(count);
        batch.onRender = pendingRenderCallback;
        pendingRenderCallback = null;
    }

    private void FillAllBatches()
    {
        for (int i = 0; i < drawBatches.count; ++i)
            UIDrawBatch.Destroy(drawBatches.items[i]);
        drawBatches.Clear();

        Material material = null;
        Texture texture = null;
        Shader shader = null;
        UIDrawBatch batch = null;
        int count = 0;
        for (int i = 0; i < widgets.count; ++i)
        {
            UIWidget w = widgets.items[i];
            if (w == null)
            {
                widgets.RemoveAt(i--);
                continue;
            }
            if (!w.IsVisible || !w.HasVertices)
            {
                w.drawBatch = null;
                continue;
            }
            Material m = w.Material;
            Texture t = w.MainTexture;
            Shader s = w.Shader;
            if (m != material || t != texture || s != shader)
            {
                if (batch != null && batch.positions.count != 0)
                    CloseBatch(batch, count);
                else if (batch != null)
                    DiscardEmptyBatch(batch);
                batch = null;
                count = 0;
                material = m;
                texture = t;
                shader = s;
            }
            if (m != null || s != null || t != null)
            {
                if (batch == null)
                {
                    batch = UIDrawBatch.Create(this, m, t, s);
                    batch.firstDepth = w.depth;
                    batch.lastDepth = w.depth;
                    batch.panel = this;
                }
                else
                {
                    if (batch.firstDepth > w.depth)
                        batch.firstDepth = w.depth;
                    if (batch.lastDepth < w.depth)
                        batch.lastDepth = w.depth;
                }
                w.drawBatch = batch;
                ++count;
                WriteWidget(w, batch);
            }
        }
        if (batch != null && batch.positions.count != 0)
            CloseBatch(batch, count);
        else if (batch != null)
            DiscardEmptyBatch(batch);
    }

    // A run whose widgets reported vertices but wrote none (geometry not yet carried into the
    // panel) leaves a batch that no list holds: it is destroyed here, or it would stay alive
    // after every rebuild, and its widgets wait for the next fill. The render callbacks of the
    // run go with it, or the next batch closed would call them.
    private void DiscardEmptyBatch(UIDrawBatch batch)
    {
        pendingRenderCallback = null;
        for (int i = 0; i < widgets.count; ++i)
            if (widgets.items[i] != null && widgets.items[i].drawBatch == batch)
                widgets.items[i].drawBatch = null;
        UIDrawBatch.Destroy(batch);
    }

    private bool FillBatch(UIDrawBatch batch)
    {
        if (batch == null)
            return false;
        batch.contentDirty = false;
        int count = 0;
        for (int i = 0; i < widgets.count;)
        {
            UIWidget w = widgets.items[i];
            if (w == null)
            {
                widgets.RemoveAt(i);
                continue;
            }
            if (w.drawBatch == batch)
            {
                if (w.IsVisible && w.HasVertices)
                {
                    ++count;
                    WriteWidget(w, batch);
                }
                else
                {
                    w.drawBatch = null;
                }
            }
            ++i;
        }
        if (batch.positions.count > 0)
        {
            batch.UpdateGeometry(count);
            batch.onRender = pendingRenderCallback;
            pendingRenderCallback = null;
            return true;
        }
        pendingRenderCallback = null;
        return false;
    }

    public void UpdateBatches()
    {
        if (clipping != ClippingMode.None)
        {
            Vector4 r = GetWindowRectInfo();
            batchClipRange = new Vector4(r.x, r.y, r.z * 0.5f, r.w * 0.5f);
        }
        else
        {
            batchClipRange = Vector4.zero;
        }
        if (batchClipRange.z == 0f)
            batchClipRange.z = Screen.width * 0.5f;
        if (batchClipRange.w == 0f)
            batchClipRange.w = Screen.height * 0.5f;
        if (needsHalfPixelShift)
        {
            batchClipRange.x -= 0.5f;
            batchClipRange.y += 0.5f;
        }
        Transform t = CachedTransform;
        Vector3 pos;
        if (HasOrthographicCamera)
        {
            pos = t.parent != null ? t.parent.TransformPoint(t.localPosition) : t.localPosition;
            pos += BatchOffset;
        }
        else
        {
            pos = t.position;
        }
        Quaternion rot = t.rotation;
        Vector3 scale = t.lossyScale;
        bool skipBounds = freezeBatchBounds && (clipping == ClippingMode.None || clipping == ClippingMode.ConstrainOnly);
        for (int i = 0; i < drawBatches.count; ++i)
        {
            UIDrawBatch batch = drawBatches.items[i];
            if (batch == null)
                continue;
            Transform bt = batch.CachedTransform;
            bt.position = pos;
            bt.rotation = rot;
            bt.localScale = scale;
            batch.RenderQueue = renderQueueMode == RenderQueueMode.Explicit ? firstRenderQueue : firstRenderQueue + i;
            batch.skipBoundsUpdate = skipBounds;
            batch.SortingOrder = sortingOrder;
            batch.clipTexture = maskTexture;
        }
    }

    // ---- Clipping, visibility and constraints ----

    public ClippingMode Clipping
    {
        get { return clipping; }
        set
        {
            if (clipping != value)
            {
                clipChanged = true;
                clipping = value;
                matrixUpdateFrame = -1;
            }
        }
    }

    private static bool Cuts(ClippingMode mode)
    {
        return mode == ClippingMode.TextureMask || mode == ClippingMode.SoftClip;
    }

    public int ClipCount
    {
        get
        {
            int count = 0;
            for (UIPanel p = this; p != null; p = p.parentPanel)
                if (Cuts(p.clipping))
                    ++count;
            return count;
        }
    }

    public bool HasClipping
    {
        get { return Cuts(clipping); }
    }

    public bool HasCumulativeClipping
    {
        get { return ClipCount != 0; }
    }

    public bool Clipped
    {
        get { return HasCumulativeClipping; }
    }

    public Vector4 ClipRegion
    {
        get { return clipRegion; }
        set { SetClipRegion(value); }
    }

    public Vector4 ClipRange
    {
        get { return clipRegion; }
        set { SetClipRegion(value); }
    }

    private void SetClipRegion(Vector4 v)
    {
        if (Mathf.Abs(clipRegion.x - v.x) <= 0.001f && Mathf.Abs(clipRegion.y - v.y) <= 0.001f &&
            Mathf.Abs(clipRegion.z - v.z) <= 0.001f && Mathf.Abs(clipRegion.w - v.w) <= 0.001f)
            return;
        clipChanged = true;
        HoldCulling();
        clipRegion = v;
        matrixUpdateFrame = -1;
        UIScrollArea area = GetComponent<UIScrollArea>();
        if (area != null)
            area.RealignContent();
        if (onRegionMoved != null)
            onRegionMoved(this);
    }

    private void HoldCulling()
    {
        cullHoldUntil = cullHoldUntil == 0f ? 0.001f : UITime.RealTime + 0.15f;
    }

    public Vector2 RegionOffset
    {
        get { return regionOffset; }
        set
        {
            if (Mathf.Abs(regionOffset.x - value.x) > 0.001f || Mathf.Abs(regionOffset.y - value.y) > 0.001f)
            {
                regionOffset = value;
                MarkClipChanged();
                if (onRegionMoved != null)
                    onRegionMoved(this);
            }
        }
    }

    public Vector2 EdgeSoftness
    {
        get { return edgeSoftness; }
        set
        {
            if (edgeSoftness != value)
                edgeSoftness = value;
        }
    }

    public Texture MaskTexture
    {
        get { return maskTexture; }
        set
        {
            if (maskTexture != value)
                maskTexture = value;
        }
    }

    public void MarkClipChanged()
    {
        clipChanged = true;
        matrixUpdateFrame = -1;
        HoldCulling();
        for (int i = 0; i < ActivePanels.count; ++i)
        {
            UIPanel p = ActivePanels.items[i];
            if (p != this && p != null && p.parentPanel == this)
                p.MarkClipChanged();
        }
    }

    public Vector2 GetViewSize()
    {
        if (clipping != ClippingMode.None)
            return new Vector2(clipRegion.z, clipRegion.w);
        return UITools.ScreenSize;
    }

    public Vector2 GetScaledScreenSize()
    {
        Vector2 size = UITools.ScreenSize;
        UIRoot r = Root;
        if (r != null)
            size *= r.GetPixelSizeAdjustment(Mathf.RoundToInt(size.y));
        return size;
    }

    public float Width
    {
        get { return GetViewSize().x; }
    }

    public float Height
    {
        get { return GetViewSize().y; }
    }

    public Vector4 GetWindowRectInfo()
    {
        if (clipping != ClippingMode.None)
        {
            Vector2 size = GetViewSize();
            return new Vector4(clipRegion.x + regionOffset.x, clipRegion.y + regionOffset.y, size.x, size.y);
        }
        Vector2 screen = UITools.ScreenSize;
        return new Vector4(0f, 0f, screen.x, screen.y);
    }

    private void GetCornerRect(out float x0, out float y0, out float x1, out float y1)
    {
        x0 = regionOffset.x + clipRegion.x - 0.5f * clipRegion.z;
        y0 = regionOffset.y + clipRegion.y - 0.5f * clipRegion.w;
        x1 = x0 + clipRegion.z;
        y1 = y0 + clipRegion.w;
    }

    public override Vector3[] LocalCorners
    {
        get
        {
            if (clipping != ClippingMode.None)
            {
                float x0, y0, x1, y1;
                GetCornerRect(out x0, out y0, out x1, out y1);
                SharedCorners[0] = new Vector3(x0, y0, 0f);
                SharedCorners[1] = new Vector3(x0, y1, 0f);
                SharedCorners[2] = new Vector3(x1, y1, 0f);
                SharedCorners[3] = new Vector3(x1, y0, 0f);
                return SharedCorners;
            }
            Vector3[] world = WorldCorners;
            Transform t = CachedTransform;
            for (int i = 0; i < 4; ++i)
                world[i] = t.InverseTransformPoint(world[i]);
            return world;
        }
    }

    public override Vector3[] WorldCorners
    {
        get
        {
            Transform t = CachedTransform;
            if (clipping != ClippingMode.None)
            {
                float x0, y0, x1, y1;
                GetCornerRect(out x0, out y0, out x1, out y1);
                SharedCorners[0] = t.TransformPoint(x0, y0, 0f);
                SharedCorners[1] = t.TransformPoint(x0, y1, 0f);
                SharedCorners[2] = t.TransformPoint(x1, y1, 0f);
                SharedCorners[3] = t.TransformPoint(x1, y0, 0f);
                return SharedCorners;
            }
            Camera camera = AnchorCamera;
            if (camera != null)
                return UITools.GetViewCorners(camera, CameraRayDistance);
            Vector2 size = GetViewSize();
            float ax = -0.5f * size.x, ay = -0.5f * size.y, bx = ax + size.x, by = ay + size.y;
            SharedCorners[0] = new Vector3(ax, ay, 0f);
            SharedCorners[1] = new Vector3(ax, by, 0f);
            SharedCorners[2] = new Vector3(bx, by, 0f);
            SharedCorners[3] = new Vector3(bx, ay, 0f);
            if (offsetCornersByPosition)
            {
                Vector3 p = t.position;
                for (int i = 0; i < 4; ++i)
                    SharedCorners[i] += p;
            }
            return SharedCorners;
        }
    }

    public override Vector3[] GetSides(Transform relativeTo)
    {
        Transform t = CachedTransform;
        if (clipping != ClippingMode.None)
        {
            float x0, y0, x1, y1;
            GetCornerRect(out x0, out y0, out x1, out y1);
            float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
            SharedSides[0] = t.TransformPoint(x0, cy, 0f);
            SharedSides[1] = t.TransformPoint(cx, y1, 0f);
            SharedSides[2] = t.TransformPoint(x1, cy, 0f);
            SharedSides[3] = t.TransformPoint(cx, y0, 0f);
            if (relativeTo != null)
                for (int i = 0; i < 4; ++i)
                    SharedSides[i] = relativeTo.InverseTransformPoint(SharedSides[i]);
            return SharedSides;
        }
        Camera camera = AnchorCamera;
        if (camera != null && offsetCornersByPosition)
        {
            Vector3[] sides = UITools.GetViewEdges(camera, CameraRayDistance, null);
            Vector3 p = t.position;
            for (int i = 0; i < 4; ++i)
            {
                sides[i] += p;
                if (relativeTo != null)
                    sides[i] = relativeTo.InverseTransformPoint(sides[i]);
            }
            return sides;
        }
        return base.GetSides(relativeTo);
    }

    public bool IsVisible(Vector3 worldPos)
    {
        if (alpha < 0.001f)
            return false;
        if (clipping == ClippingMode.None || clipping == ClippingMode.ConstrainOnly)
            return true;
        RefreshMatrix();
        Vector3 p = worldToPanel.MultiplyPoint3x4(worldPos);
        return p.x >= viewMin.x && p.x <= viewMax.x && p.y >= viewMin.y && p.y <= viewMax.y;
    }

    // A quad that touches the area counts as visible.
    public bool IsVisible(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
    {
        RefreshMatrix();
        a = worldToPanel.MultiplyPoint3x4(a);
        b = worldToPanel.MultiplyPoint3x4(b);
        c = worldToPanel.MultiplyPoint3x4(c);
        d = worldToPanel.MultiplyPoint3x4(d);
        SharedFloats[0] = a.x;
        SharedFloats[1] = b.x;
        SharedFloats[2] = c.x;
        SharedFloats[3] = d.x;
        float minX = Mathf.Min(SharedFloats), maxX = Mathf.Max(SharedFloats);
        SharedFloats[0] = a.y;
        SharedFloats[1] = b.y;
        SharedFloats[2] = c.y;
        SharedFloats[3] = d.y;
        float minY = Mathf.Min(SharedFloats), maxY = Mathf.Max(SharedFloats);
        if (maxX < viewMin.x || maxY < viewMin.y || minX > viewMax.x || minY > viewMax.y)
            return false;
        return true;
    }

    // Asked for every widget of a clipped panel on every frame it moves: the corners are copied
    // out of the widget's shared array into locals, so that no call leaves garbage.
    public bool IsVisible(UIWidget w)
    {
        bool haveCorners = false;
        Vector3 c0 = Vector3.zero, c1 = Vector3.zero, c2 = Vector3.zero, c3 = Vector3.zero;
        for (UIPanel p = this; p != null; p = p.parentPanel)
        {
            if ((p.clipping == ClippingMode.None || p.clipping == ClippingMode.ConstrainOnly) && !w.hideIfOffScreen)
                continue;
            if (!haveCorners)
            {
                Vector3[] wc = w.WorldCorners;
                c0 = wc[0];
                c1 = wc[1];
                c2 = wc[2];
                c3 = wc[3];
                haveCorners = true;
            }
            if (!p.IsVisible(c0, c1, c2, c3))
                return false;
        }
        return true;
    }

    public bool SharesClipping(UIWidget w)
    {
        if (w == null || w.panel == null)
            return false;
        for (UIPanel p = this; p != null; p = p.parentPanel)
        {
            if (p == w.panel)
                return true;
            if (!p.HasCumulativeClipping)
                return false;
        }
        return false;
    }

    public override void SetRect(float x, float y, float width, float height)
    {
        int w = Mathf.FloorToInt(width + 0.5f);
        int h = Mathf.FloorToInt(height + 0.5f);
        w = w >> 1 << 1;
        h = h >> 1 << 1;
        float cx = Mathf.Floor(x + 0.5f);
        float cy = Mathf.Floor(y + 0.5f);
        w = Mathf.Max(w, 2);
        h = Mathf.Max(h, 2);
        SetClipRegion(new Vector4(cx, cy, w, h));
        ReanchorEdges(CachedTransform.parent, x, y, width, height);
    }

    public override void OnAnchor()
    {
        if (clipping == ClippingMode.None)
            return;
        Transform t = CachedTransform;
        Transform above = t.parent;
        Vector2 size = GetViewSize();
        Vector2 pos = t.localPosition;
        // Sides found through anchors are in the parent's space; the panel position and the
        // region offset carry them into the region's own space.
        float shiftX = pos.x + regionOffset.x, shiftY = pos.y + regionOffset.y;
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
            }
            else
            {
                Vector3 p = GetLocalPos(leftAnchor, above);
                left = p.x + leftAnchor.absolute;
                right = p.x + rightAnchor.absolute;
                bottom = p.y + bottomAnchor.absolute;
                top = p.y + topAnchor.absolute;
            }
            left -= shiftX;
            right -= shiftX;
            bottom -= shiftY;
            top -= shiftY;
        }
        else
        {
            // A side without a target keeps the stored region's side, which is already in the
            // region's space, so only the anchored sides are shifted. Shifting the free sides as
            // well would move them by the panel position and offset at every update: a partly
            // anchored panel away from its parent's origin would shrink to its minimum width and
            // walk away from its anchor frame by frame, a wrong result.
            left = leftAnchor.target ? AnchorSideX(leftAnchor, above) - shiftX : clipRegion.x - 0.5f * size.x;
            right = rightAnchor.target ? AnchorSideX(rightAnchor, above) - shiftX : clipRegion.x + 0.5f * size.x;
            bottom = bottomAnchor.target ? AnchorSideY(bottomAnchor, above) - shiftY : clipRegion.y - 0.5f * size.y;
            top = topAnchor.target ? AnchorSideY(topAnchor, above) - shiftY : clipRegion.y + 0.5f * size.y;
        }
        float width = Mathf.Max(right - left, Mathf.Max(2f, edgeSoftness.x));
        float height = Mathf.Max(top - bottom, Mathf.Max(2f, edgeSoftness.y));
        SetClipRegion(new Vector4((left + right) * 0.5f, (bottom + top) * 0.5f, width, height));
    }

    public virtual Vector3 CalculateConstrainOffset(Vector2 min, Vector2 max)
    {
        Vector4 r = GetWindowRectInfo();
        Vector2 areaMin = new Vector2(r.x - r.z * 0.5f, r.y - r.w * 0.5f);
        Vector2 areaMax = new Vector2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
        if (padBySoftness && clipping == ClippingMode.SoftClip)
        {
            areaMin += edgeSoftness;
            areaMax -= edgeSoftness;
        }
        Vector2 offset = UIMath.GetConstrainOffset(min, max, areaMin, areaMax);
        return new Vector3(offset.x, offset.y, 0f);
    }

    public bool ConstrainTargetToBounds(Transform target, ref Bounds bounds, bool immediate)
    {
        Vector3 offset = CalculateConstrainOffset(bounds.min, bounds.max);
        if (offset.sqrMagnitude == 0f)
            return false;
        if (immediate)
        {
            target.localPosition += offset;
            bounds.center += offset;
            UISpringMover mover = target.GetComponent<UISpringMover>();
            if (mover != null)
                mover.enabled = false;
        }
        else
        {
            UISpringMover mover = UISpringMover.Begin(target.gameObject, target.localPosition + offset, 13f);
            mover.ignoreTimeScale = true;
            mover.worldSpace = false;
        }
        return true;
    }

    public bool ConstrainTargetToBounds(Transform target, bool immediate)
    {
        Bounds bounds = UIMath.CalculateRelativeBounds(CachedTransform, target);
        return ConstrainTargetToBounds(target, ref bounds, immediate);
    }
}
