using System.Collections.Generic;
using VantuEngine;

// One draw call of a panel: a game object of its own with a mesh, its filter and renderer and
// a material instance whose shader variant matches the clipping of the panel and the panels
// above it. Batch objects are pooled while the game runs.
public class UIDrawBatch : MonoBehaviour
{
    public delegate void OnRenderCallback(Material material);

    // The texts of the shader naming scheme: variants are found by name.
    public const string DefaultShaderName = "UIKit/Textured Colored";
    public const string LegacyNamePart = "UIKit/Legacy ";
    public const string CurrentNamePart = "UIKit/";
    public const string HiddenPrefix = "Hidden/";
    public const string SoftClipSuffix = " (SoftClip)";
    public const string TextureClipSuffix = " (TextureClip)";
    public const string CountSeparator = " ";
    public const string InstancePrefix = "[UI] ";
    public const string DefaultMeshName = "[UI] Batch";
    public const string ClipTextureName = "_ClipTex";
    public const string SharpnessName = "_ClipSharpness";
    public const int VertexLimit = 65000;

    public UIPanel owner;
    public UIPanel panel;
    public Texture clipTexture;
    public BetterList<Vector3> positions = new BetterList<Vector3>();
    public BetterList<Vector3> normals = new BetterList<Vector3>();
    public BetterList<Vector4> tangents = new BetterList<Vector4>();
    public BetterList<Vector2> texCoords = new BetterList<Vector2>();
    public BetterList<Color32> colors = new BetterList<Color32>();
    [System.NonSerialized] public Material baseMaterial;
    [System.NonSerialized] public Texture mainTexture;
    [System.NonSerialized] public Shader shader;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public Mesh mesh;
    [System.NonSerialized] public MeshFilter meshFilter;
    [System.NonSerialized] public MeshRenderer meshRenderer;
    [System.NonSerialized] public Material dynamicMaterial;
    [System.NonSerialized] public int[] indices;
    public OnRenderCallback onRender;
    public int widgetCount = 0;
    public int firstDepth = int.MaxValue;
    public int lastDepth = int.MinValue;
    public bool skipBoundsUpdate = false;
    [System.NonSerialized] public int clipCount = 0;
    [System.NonSerialized] public bool materialDirty = true;
    [System.NonSerialized] public bool usesLegacyClip = false;
    [System.NonSerialized] public int renderQueue = 3000;
    [System.NonSerialized] public int triangleCount = 0;
    public bool contentDirty = false;
    [System.NonSerialized] public bool usesTextureClip = false;

    public static BetterList<UIDrawBatch> activeBatches = new BetterList<UIDrawBatch>();
    public static BetterList<UIDrawBatch> pooledBatches = new BetterList<UIDrawBatch>();
    public static List<int[]> indexCache = new List<int[]>(10);
    public static int[] ClipRangeIds = new int[4];
    public static int[] ClipArgsIds = new int[4];

    static UIDrawBatch()
    {
        for (int i = 0; i < 4; ++i)
        {
            ClipRangeIds[i] = Shader.PropertyToID("_ClipRange" + i);
            ClipArgsIds[i] = Shader.PropertyToID("_ClipArgs" + i);
        }
    }

    public static BetterList<UIDrawBatch> ActiveBatches
    {
        get { return activeBatches; }
    }

    public static BetterList<UIDrawBatch> PooledBatches
    {
        get { return pooledBatches; }
    }

    public static BetterList<UIDrawBatch> List
    {
        get { return activeBatches; }
    }

    public int RenderQueue
    {
        get { return renderQueue; }
        set
        {
            if (renderQueue != value)
            {
                renderQueue = value;
                if (dynamicMaterial != null)
                    dynamicMaterial.renderQueue = value;
            }
        }
    }

    public int FinalRenderQueue
    {
        get { return dynamicMaterial != null ? dynamicMaterial.renderQueue : renderQueue; }
    }

    public int SortingOrder
    {
        get { return meshRenderer != null ? meshRenderer.sortingOrder : 0; }
        set
        {
            if (meshRenderer != null && meshRenderer.sortingOrder != value)
                meshRenderer.sortingOrder = value;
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

    public Material BaseMaterial
    {
        get { return baseMaterial; }
        set
        {
            if (baseMaterial != value)
            {
                baseMaterial = value;
                materialDirty = true;
            }
        }
    }

    public Texture MainTexture
    {
        get { return mainTexture; }
        set
        {
            mainTexture = value;
            if (dynamicMaterial != null)
                dynamicMaterial.mainTexture = value;
        }
    }

    public Shader Shader
    {
        get { return shader; }
        set
        {
            if (shader != value)
            {
                shader = value;
                materialDirty = true;
            }
        }
    }

    public Material DynamicMaterial
    {
        get { return dynamicMaterial; }
    }

    public int TriangleCount
    {
        get { return mesh != null ? triangleCount : 0; }
    }

    public bool IsClipped
    {
        get { return clipCount != 0; }
    }

    public static UIDrawBatch Create(UIPanel panel, Material material, Texture texture, Shader shader)
    {
        return Create(null, panel, material, texture, shader);
    }

    public static UIDrawBatch Create(string name, UIPanel panel, Material material, Texture texture, Shader shader)
    {
        UIDrawBatch batch = Take(name);
        batch.gameObject.layer = panel.CachedGameObject.layer;
        batch.BaseMaterial = material;
        batch.MainTexture = texture;
        batch.Shader = shader;
        batch.RenderQueue = panel.firstRenderQueue;
        batch.SortingOrder = panel.sortingOrder;
        batch.owner = panel;
        return batch;
    }

    // A pooled batch whose object other code destroyed is dropped, and the next one taken.
    private static UIDrawBatch Take(string name)
    {
        while (pooledBatches.count > 0)
        {
            UIDrawBatch pooled = pooledBatches.Pop();
            if (pooled == null)
                continue;
            activeBatches.Add(pooled);
            if (name != null)
                pooled.gameObject.name = name;
            UITools.SetActive(pooled.gameObject, true);
            return pooled;
        }
        GameObject go = name != null ? new GameObject(name) : new GameObject();
        Object.DontDestroyOnLoad(go);
        UIDrawBatch batch = go.AddComponent<UIDrawBatch>();
        activeBatches.Add(batch);
        return batch;
    }

    public static void Destroy(UIDrawBatch batch)
    {
        if (batch == null)
            return;
        batch.onRender = null;
        if (Application.isPlaying)
        {
            if (activeBatches.Remove(batch))
            {
                UITools.SetActive(batch.gameObject, false);
                pooledBatches.Add(batch);
            }
        }
        else
        {
            activeBatches.Remove(batch);
            UITools.Destroy(batch.gameObject);
        }
    }

    public static void DeactivateAll()
    {
        for (int i = activeBatches.count - 1; i >= 0; --i)
        {
            UIDrawBatch batch = activeBatches.items[i];
            if (batch == null)
                continue;
            if (Application.isPlaying)
                UITools.SetActive(batch.gameObject, false);
            else
                UITools.Destroy(batch.gameObject);
        }
        activeBatches.Clear();
    }

    public static void DestroyPooled()
    {
        for (int i = pooledBatches.count - 1; i >= 0; --i)
        {
            UIDrawBatch batch = pooledBatches.items[i];
            if (batch != null)
                UITools.Destroy(batch.gameObject);
        }
        pooledBatches.Clear();
    }

    public static void ReleaseAll()
    {
        DeactivateAll();
        DestroyPooled();
    }

    public static int CountForPanel(UIPanel panel)
    {
        int count = 0;
        for (int i = 0; i < activeBatches.count; ++i)
            if (activeBatches.items[i].owner == panel)
                ++count;
        return count;
    }

    // Quad indices (0, 1, 2, 2, 3, 0) per four vertices, shared by every batch of the count.
    public static int[] GetQuadIndices(int vertexCount, int indexCount)
    {
        for (int i = 0; i < indexCache.Count; ++i)
        {
            int[] cached = indexCache[i];
            if (cached != null && cached.Length == indexCount)
                return cached;
        }
        int[] made = new int[indexCount];
        int index = 0;
        for (int q = 0; q < vertexCount && index + 6 <= indexCount; q += 4)
        {
            made[index++] = q;
            made[index++] = q + 1;
            made[index++] = q + 2;
            made[index++] = q + 2;
            made[index++] = q + 3;
            made[index++] = q;
        }
        if (indexCache.Count > 10)
            indexCache.RemoveAt(0);
        indexCache.Add(made);
        return made;
    }

    private static int StorageLength<T>(BetterList<T> list)
    {
        return list.items != null ? list.items.Length : 0;
    }

    public void UpdateGeometry(int count)
    {
        widgetCount = count;
        int v = positions.count;
        if (v > 0 && v == texCoords.count && v == colors.count && v % 4 == 0)
        {
            if (meshFilter == null)
                meshFilter = gameObject.GetComponent<MeshFilter>();
            if (meshFilter == null)
                meshFilter = gameObject.AddComponent<MeshFilter>();
            if (v < VertexLimit)
                Upload(v);
            else
            {
                triangleCount = 0;
                // The filter shares the batch's own mesh: it is emptied, not copied first.
                if (meshFilter.sharedMesh != null)
                    meshFilter.sharedMesh.Clear();
                Debug.LogError("Too many vertices on one panel: " + v);
            }
            if (meshRenderer == null)
                meshRenderer = gameObject.GetComponent<MeshRenderer>();
            if (meshRenderer == null)
                meshRenderer = gameObject.AddComponent<MeshRenderer>();
            RefreshMaterial();
        }
        else
        {
            if (meshFilter != null && meshFilter.sharedMesh != null)
                meshFilter.sharedMesh.Clear();
            Debug.LogError("UI batch geometry that is not whole quads: " + v + " vertices");
        }
        positions.Clear();
        texCoords.Clear();
        colors.Clear();
        normals.Clear();
        tangents.Clear();
    }

    private void Upload(int v)
    {
        int n = (v >> 1) * 3;
        bool setIndices = indices == null || indices.Length != n;
        if (mesh == null)
        {
            mesh = new Mesh();
            mesh.hideFlags = (HideFlags)4;
            mesh.name = baseMaterial != null ? InstancePrefix + baseMaterial.name : DefaultMeshName;
            mesh.MarkDynamic();
            setIndices = true;
        }
        int storage = StorageLength(positions);
        bool trim = StorageLength(texCoords) != storage || StorageLength(colors) != storage ||
                    (normals.items != null && normals.items.Length != storage) ||
                    (tangents.items != null && tangents.items.Length != storage);
        if (!trim && panel != null && panel.renderQueueMode != UIPanel.RenderQueueMode.Automatic)
            trim = mesh == null || mesh.vertexCount != storage;
        if (!trim && 2 * v < storage)
            trim = true;
        triangleCount = v >> 1;
        if (trim || storage > VertexLimit)
        {
            if (trim || mesh.vertexCount != v)
            {
                mesh.Clear();
                setIndices = true;
            }
            mesh.vertices = positions.ToArray();
            mesh.uv = texCoords.ToArray();
            mesh.colors32 = colors.ToArray();
            if (normals.count > 0)
                mesh.normals = normals.ToArray();
            if (tangents.count > 0)
                mesh.tangents = tangents.ToArray();
        }
        else
        {
            if (mesh.vertexCount != storage)
            {
                mesh.Clear();
                setIndices = true;
            }
            mesh.vertices = positions.items;
            mesh.uv = texCoords.items;
            mesh.colors32 = colors.items;
            if (normals.items != null)
                mesh.normals = normals.items;
            if (tangents.items != null)
                mesh.tangents = tangents.items;
        }
        if (setIndices)
        {
            indices = GetQuadIndices(v, n);
            mesh.triangles = indices;
        }
        if (trim || !skipBoundsUpdate)
            mesh.RecalculateBounds();
        meshFilter.mesh = mesh;
    }

    // ---- Material and clipping ----

    private static int PanelClipCount(UIPanel p)
    {
        return p != null ? p.ClipCount : 0;
    }

    private static bool PanelUsesTextureClip(UIPanel p)
    {
        return p != null && p.clipping == UIPanel.ClippingMode.TextureMask;
    }

    // The base name of a shader or of one of its variants.
    public static string CleanShaderName(string name)
    {
        name = name.Replace(LegacyNamePart, CurrentNamePart);
        if (name.Length > 2)
        {
            char last = name[name.Length - 1];
            if (name[name.Length - 2] == ' ' && last >= '1' && last <= '9')
                name = name.Substring(0, name.Length - 2);
        }
        if (name.StartsWith(HiddenPrefix, System.StringComparison.Ordinal))
            name = name.Substring(HiddenPrefix.Length);
        name = name.Replace(SoftClipSuffix, "");
        name = name.Replace(TextureClipSuffix, "");
        return name;
    }

    public void BuildMaterial()
    {
        usesTextureClip = false;
        usesLegacyClip = false;
        clipFallback = false;
        clipCount = PanelClipCount(panel);
        string name = shader != null ? shader.name
                      : baseMaterial != null && baseMaterial.shader != null ? baseMaterial.shader.name : DefaultShaderName;
        name = CleanShaderName(name);

        if (PanelUsesTextureClip(panel))
        {
            usesTextureClip = true;
            Shader = Shader.Find(HiddenPrefix + name + TextureClipSuffix);
        }
        else if (clipCount > 0)
        {
            Shader = Shader.Find(HiddenPrefix + name + CountSeparator + clipCount);
            if (shader == null)
                Shader = Shader.Find(name + CountSeparator + clipCount);
            // Without the single-region variant either, nothing is written as if it were there.
            if (shader == null && clipCount == 1)
            {
                Shader = Shader.Find(name + SoftClipSuffix);
                usesLegacyClip = shader != null;
            }
        }
        else
        {
            Shader = Shader.Find(name);
        }

        if (baseMaterial != null)
        {
            dynamicMaterial = new Material(baseMaterial);
            dynamicMaterial.name = InstancePrefix + baseMaterial.name;
            dynamicMaterial.hideFlags = (HideFlags)12;
            dynamicMaterial.CopyPropertiesFromMaterial(baseMaterial);
            string[] keywords = baseMaterial.shaderKeywords;
            for (int i = 0; i < keywords.Length; ++i)
                dynamicMaterial.EnableKeyword(keywords[i]);
            if (shader != null)
                dynamicMaterial.shader = shader;
            else if (clipCount > 0)
                Debug.LogError(name + " has no variant for " + clipCount + " clipping panels");
            return;
        }

        // Without a base material a missing variant falls back to the unclipped shader and then
        // to the default one; with no shader at all the batch draws nothing.
        if (shader == null)
        {
            Shader fallback = Shader.Find(name);
            if (fallback == null)
                fallback = Shader.Find(DefaultShaderName);
            Debug.LogError(name + " has no variant for " + clipCount + " clipping panels" +
                           (fallback != null ? "; drawing with " + fallback.name : "; nothing is drawn"));
            usesLegacyClip = false;
            clipFallback = true;
            Shader = fallback;
        }
        dynamicMaterial = shader != null ? new Material(shader) : null;
        if (dynamicMaterial != null)
        {
            dynamicMaterial.name = InstancePrefix + shader.name;
            dynamicMaterial.hideFlags = (HideFlags)12;
        }
    }

    public Material RecreateMaterial()
    {
        UITools.Destroy(dynamicMaterial);
        dynamicMaterial = null;
        BuildMaterial();
        if (dynamicMaterial != null)
        {
            dynamicMaterial.renderQueue = renderQueue;
            if (mainTexture != null)
                dynamicMaterial.mainTexture = mainTexture;
        }
        if (meshRenderer != null)
            meshRenderer.sharedMaterials = dynamicMaterial != null ? new Material[] { dynamicMaterial } : new Material[0];
        return dynamicMaterial;
    }

    // The last build found no shader at all, so it is not tried again before every render.
    private bool lastBuildFailed;
    // The last build fell back to a shader without the clip variant: no clip region is written.
    private bool clipFallback;

    public void RefreshMaterial()
    {
        if (materialDirty || (dynamicMaterial == null && !lastBuildFailed) || clipCount != PanelClipCount(panel) ||
            usesTextureClip != PanelUsesTextureClip(panel))
        {
            RecreateMaterial();
            materialDirty = false;
            lastBuildFailed = dynamicMaterial == null;
        }
        else if (meshRenderer != null && dynamicMaterial != null && meshRenderer.sharedMaterial != dynamicMaterial)
        {
            meshRenderer.sharedMaterials = new Material[] { dynamicMaterial };
        }
    }

    public void OnWillRenderObject()
    {
        RefreshMaterial();
        if (onRender != null)
            onRender(dynamicMaterial != null ? dynamicMaterial : baseMaterial);
        if (dynamicMaterial == null || clipCount == 0 || panel == null || clipFallback)
            return;
        Vector4 r = panel.batchClipRange;
        Vector2 s = panel.edgeSoftness;
        if (usesTextureClip)
        {
            dynamicMaterial.SetVector(ClipRangeIds[0], new Vector4(-r.x / r.z, -r.y / r.w, 1f / r.z, 1f / r.w));
            dynamicMaterial.SetTexture(ClipTextureName, clipTexture);
        }
        else if (usesLegacyClip)
        {
            dynamicMaterial.mainTextureOffset = new Vector2(-r.x / r.z, -r.y / r.w);
            dynamicMaterial.mainTextureScale = new Vector2(1f / r.z, 1f / r.w);
            Vector2 sharpness = new Vector2(1000f, 1000f);
            if (s.x > 0f)
                sharpness.x = r.z / s.x;
            if (s.y > 0f)
                sharpness.y = r.w / s.y;
            dynamicMaterial.SetVector(SharpnessName, new Vector4(sharpness.x, sharpness.y, 0f, 0f));
        }
        else
        {
            int i = 0;
            for (UIPanel p = panel; p != null; p = p.parentPanel)
            {
                if (!p.HasClipping)
                    continue;
                float angle = 0f;
                Vector4 range = p.batchClipRange;
                if (p != panel)
                {
                    Vector3 pos = p.CachedTransform.InverseTransformPoint(panel.CachedTransform.position);
                    range.x -= pos.x;
                    range.y -= pos.y;
                    Vector3 v0 = p.CachedTransform.rotation.eulerAngles;
                    Vector3 v1 = panel.CachedTransform.rotation.eulerAngles;
                    Vector3 d = v0 - v1;
                    d.x = UIMath.WrapAngle(d.x);
                    d.y = UIMath.WrapAngle(d.y);
                    d.z = UIMath.WrapAngle(d.z);
                    if (Mathf.Abs(d.x) > 0.001f || Mathf.Abs(d.y) > 0.001f)
                        Debug.LogWarning("A clipping panel turned about x or y clips by its z rotation only", panel);
                    angle = d.z;
                }
                ApplyClipRegion(i++, range, p.edgeSoftness, angle);
            }
        }
    }

    public void ApplyClipRegion(int index, Vector4 r, Vector2 s, float angle)
    {
        if (dynamicMaterial == null)
            return;
        angle *= -0.017453292f;
        Vector2 sharpness = new Vector2(1000f, 1000f);
        if (s.x > 0f)
            sharpness.x = r.z / s.x;
        if (s.y > 0f)
            sharpness.y = r.w / s.y;
        if (index < ClipRangeIds.Length)
        {
            dynamicMaterial.SetVector(ClipRangeIds[index], new Vector4(-r.x / r.z, -r.y / r.w, 1f / r.z, 1f / r.w));
            dynamicMaterial.SetVector(ClipArgsIds[index],
                                      new Vector4(sharpness.x, sharpness.y, Mathf.Sin(angle), Mathf.Cos(angle)));
        }
    }

    public void OnEnable()
    {
        materialDirty = true;
        lastBuildFailed = false;
    }

    public void OnDisable()
    {
        firstDepth = int.MaxValue;
        lastDepth = int.MinValue;
        panel = null;
        owner = null;
        baseMaterial = null;
        mainTexture = null;
        clipTexture = null;
        if (meshRenderer != null)
            meshRenderer.sharedMaterials = new Material[0];
        UITools.Destroy(dynamicMaterial);
        dynamicMaterial = null;
    }

    public void OnDestroy()
    {
        UITools.Destroy(mesh);
        mesh = null;
    }
}
