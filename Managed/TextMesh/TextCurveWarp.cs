using System;
using VantuEngine;

// Bends the text of the KernoText on its object: each character is scaled by profileCurve
// sampled along the text, re-spaced on one line, then lifted by warpCurve and turned to follow
// its slope. While switched on, the text hands its mesh to this component instead of uploading it.
public class TextCurveWarp : MonoBehaviour
{
    public AnimationCurve warpCurve;
    public AnimationCurve profileCurve;
    public Kerno.KernoText text;
    public Renderer cachedRenderer;
    public object warpReference;
    public Material cachedMaterial;
    public int warpSetting;
    public bool warpEnabled = true;
    public bool secondFlag;
    public bool pendingChange;

    public bool Enabled
    {
        get { return warpEnabled; }
        set
        {
            if (text != null)
                text.EnableVertexEffect = value;
        }
    }

    public void Start()
    {
        Debug.Log("The text warp on \"" + name + "\" starts.");
        cachedRenderer = GetComponent<Renderer>();
        if (cachedRenderer != null)
            cachedMaterial = cachedRenderer.sharedMaterial;
        text = GetComponent<Kerno.KernoText>();
        if (text != null)
            text.EnableVertexEffect = true;
    }

    public void OnDisable()
    {
        if (text != null)
            text.EnableVertexEffect = false;
        Debug.Log("The text warp on \"" + name + "\" is disabled.");
    }

    public void Update()
    {
        if (!pendingChange || text == null)
            return;
        text.EnableVertexEffect = warpEnabled;
        if (warpEnabled)
        {
            text.EnableWordWrapping = false;
            text.Alignment = KernoLineAlignment.Left;
            text.Anchor = KernoAnchor.BaseLine;
        }
        pendingChange = false;
    }

    private static float Evaluate(AnimationCurve curve, float t)
    {
        return curve != null ? curve.Evaluate(t) : 0f;
    }

    public void WarpText()
    {
        if (text == null)
            text = GetComponent<Kerno.KernoText>();
        if (text == null || text.Font == null || text.Font.glyphLookup == null)
            return;
        MeshArrays arrays = text.EffectMeshArrays;
        TextInfo info = text.TextInfo;
        Vector3[] V = arrays.vertices;
        if (V == null || info == null || info.characterInfo == null)
            return;
        int n = Math.Min(info.characterCount, info.characterInfo.Length);
        Kerno.Kerno_CharacterInfo[] records = info.characterInfo;
        float spacing = text.CharacterSpacing;

        float pen = 0f, s = 0f;
        int lastVisible = -1;
        for (int k = 0; k < n; ++k)
        {
            Kerno.Kerno_CharacterInfo R = records[k];
            Kerno.GlyphInfo g;
            text.Font.glyphLookup.TryGetValue(R.character, out g);
            if (R.isVisible)
            {
                lastVisible = k;
                int v = R.vertexIndex;
                float mid = (R.bottomLeft.x + R.topRight.x) / 2f;
                float t = n > 1 ? (float)k / (n - 1) : 0f;
                s = profileCurve != null ? profileCurve.Evaluate(t) : 1f;
                float x = (g != null ? g.xOffset : 0f) * R.scale * s + ((R.topRight.x - R.bottomLeft.x) / 2f) * s;
                for (int q = 0; q < 4; ++q)
                {
                    Vector3 p = V[v + q];
                    p.x = (p.x - mid) * s + x + pen;
                    p.y *= s;
                    V[v + q] = p;
                    if (arrays.uvs2 != null)
                        arrays.uvs2[v + q].y *= s;
                }
            }
            // A record without glyph keeps its own width as its advance.
            float advance = g != null ? g.xAdvance * R.scale : R.topRight.x - R.bottomLeft.x;
            pen += advance * s + spacing;
        }
        if (lastVisible >= 0)
        {
            // The right end comes from the last visible record: white space has no vertices.
            float left = V[0].x;
            float right = V[records[lastVisible].vertexIndex + 2].x;
            for (int k = 0; k < n; ++k)
            {
                Kerno.Kerno_CharacterInfo R = records[k];
                if (!R.isVisible)
                    continue;
                int v = R.vertexIndex;
                float mid = (V[v].x + V[v + 2].x) / 2f;
                float t0 = right != left ? (mid - left) / (right - left) : 0f;
                float t1 = t0 + 0.0001f;
                float y0 = Evaluate(warpCurve, t0), y1 = Evaluate(warpCurve, t1);
                Vector3 d = new Vector3(t1 * (right - left) + left, y1, 0f) - new Vector3(mid, y0, 0f);
                float angle = Mathf.Acos(Mathf.Clamp(Vector3.Dot(Vector3.right, d.normalized), -1f, 1f)) * 57.29578f;
                if (Vector3.Cross(Vector3.right, d).z <= 0f)
                    angle = 360f - angle;
                Matrix4x4 matrix = Matrix4x4.TRS(new Vector3(0f, y0, 0f), Quaternion.Euler(0f, 0f, angle), Vector3.one);
                for (int q = 0; q < 4; ++q)
                    V[v + q] = matrix.MultiplyPoint3x4(V[v + q] - new Vector3(mid, 0f, 0f)) + new Vector3(mid, 0f, 0f);
            }
        }
        Mesh mesh = text.Mesh;
        if (mesh == null)
            return;
        mesh.vertices = V;
        mesh.uv = arrays.uvs;
        mesh.uv2 = arrays.uvs2;
        mesh.colors32 = arrays.colors;
        if (cachedMaterial != null && cachedMaterial.HasProperty(Kerno.MaterialProperties.LightingId))
        {
            mesh.normals = arrays.normals;
            mesh.tangents = arrays.tangents;
        }
        mesh.RecalculateBounds();
    }
}
