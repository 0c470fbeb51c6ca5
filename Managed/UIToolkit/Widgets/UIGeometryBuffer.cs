using VantuEngine;

// One widget's quads: filled in the widget's own space, and a copy carried into its panel's
// space that the panel writes into the draw batches. A widget that only moved re-carries the
// copy without filling again. The lists keep their storage when cleared.
public class UIGeometryBuffer
{
    public BetterList<Vector3> verts = new BetterList<Vector3>();
    public BetterList<Vector2> uvs = new BetterList<Vector2>();
    public BetterList<Color32> cols = new BetterList<Color32>();
    public BetterList<Vector3> rtpVerts = new BetterList<Vector3>();
    public Vector3 rtpNormal;
    public Vector4 rtpTangent;

    public bool HasVertices
    {
        get { return verts.count > 0; }
    }

    public bool HasTransformed
    {
        get { return rtpVerts != null && rtpVerts.count > 0 && rtpVerts.count == verts.count; }
    }

    public void Clear()
    {
        verts.Clear();
        uvs.Clear();
        cols.Clear();
        rtpVerts.Clear();
    }

    public void ApplyTransform(Matrix4x4 widgetToPanel)
    {
        if (verts.count == 0)
        {
            rtpVerts.Clear();
            return;
        }
        rtpVerts.Clear();
        int count = verts.count;
        for (int i = 0; i < count; ++i)
            rtpVerts.Add(widgetToPanel.MultiplyPoint3x4(verts.items[i]));
        rtpNormal = widgetToPanel.MultiplyVector(new Vector3(0f, 0f, -1f)).normalized;
        Vector3 t = widgetToPanel.MultiplyVector(new Vector3(1f, 0f, 0f)).normalized;
        rtpTangent = new Vector4(t.x, t.y, t.z, -1f);
    }

    // Normals and tangents come both or neither.
    public void WriteToBuffers(BetterList<Vector3> v, BetterList<Vector2> u, BetterList<Color32> c,
                               BetterList<Vector3> n, BetterList<Vector4> t)
    {
        if (rtpVerts == null || rtpVerts.count == 0)
            return;
        for (int i = 0; i < rtpVerts.count; ++i)
        {
            v.Add(rtpVerts.items[i]);
            u.Add(uvs.items[i]);
            c.Add(cols.items[i]);
            if (n != null)
            {
                n.Add(rtpNormal);
                t.Add(rtpTangent);
            }
        }
    }
}
