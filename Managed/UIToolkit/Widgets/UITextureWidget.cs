using VantuEngine;

// Draws a whole texture, or a rectangle of it, with the sprite geometry kinds. With only a
// texture and a shader the panel batches it under a material made from them; alone in its
// batch, a change of texture or shader goes straight to the batch.
public class UITextureWidget : UISpriteBase
{
    public const string DefaultShaderName = "UIKit/Textured Colored";
    public const string PremultipliedMarker = "Premultiplied";

    public Texture texture;
    public Material material;
    public Shader shader;
    public Rect uvRect = new Rect(0f, 0f, 1f, 1f);
    public Vector4 border = Vector4.zero;
    public bool fixedAspect = false;
    [System.NonSerialized] public int premultipliedCache = -1;

    public override Texture MainTexture
    {
        get
        {
            if (texture != null)
                return texture;
            return material != null ? material.mainTexture : null;
        }
        set
        {
            if (texture == value)
                return;
            if (drawBatch != null && drawBatch.widgetCount == 1 && material == null)
            {
                texture = value;
                drawBatch.MainTexture = value;
                return;
            }
            RemoveFromPanel();
            texture = value;
            premultipliedCache = -1;
            MarkAsChanged();
        }
    }

    public override Material Material
    {
        get { return material; }
        set
        {
            if (material != value)
            {
                RemoveFromPanel();
                shader = null;
                material = value;
                premultipliedCache = -1;
                MarkAsChanged();
            }
        }
    }

    public override Shader Shader
    {
        get
        {
            if (material != null)
                return material.shader;
            if (shader == null)
                shader = Shader.Find(DefaultShaderName);
            return shader;
        }
        set
        {
            if (shader == value)
                return;
            if (drawBatch != null && drawBatch.widgetCount == 1 && material == null)
            {
                shader = value;
                drawBatch.Shader = value;
                return;
            }
            RemoveFromPanel();
            shader = value;
            premultipliedCache = -1;
            material = null;
            MarkAsChanged();
        }
    }

    public override bool PremultipliedAlpha
    {
        get
        {
            if (premultipliedCache == -1)
            {
                Material m = Material;
                premultipliedCache = m != null && m.shader != null && m.shader.name.Contains(PremultipliedMarker) ? 1 : 0;
            }
            return premultipliedCache == 1;
        }
    }

    public override Vector4 Border
    {
        get { return border; }
        set
        {
            if (border != value)
            {
                border = value;
                MarkAsChanged();
            }
        }
    }

    public Rect UVRect
    {
        get { return uvRect; }
        set
        {
            if (uvRect != value)
            {
                uvRect = value;
                MarkAsChanged();
            }
        }
    }

    public bool FixedAspect
    {
        get { return fixedAspect; }
        set
        {
            if (fixedAspect != value)
            {
                fixedAspect = value;
                drawRegion = new Vector4(0f, 0f, 1f, 1f);
                MarkAsChanged();
            }
        }
    }

    private static int MakeEven(int v)
    {
        return (v & 1) == 1 ? v + 1 : v;
    }

    // A texture side of 0 has no aspect: the step is skipped.
    public override void OnUpdate()
    {
        base.OnUpdate();
        Texture tex = MainTexture;
        if (!fixedAspect || tex == null)
            return;
        int tw = MakeEven(tex.width), th = MakeEven(tex.height);
        if (tw <= 0 || th <= 0 || width <= 0 || height <= 0)
            return;
        float wa = width / (float)height;
        float ta = tw / (float)th;
        if (ta < wa)
        {
            float x = (width - height * ta) / width * 0.5f;
            DrawRegion = new Vector4(x, 0f, 1f - x, 1f);
        }
        else
        {
            float y = (height - width / ta) / height * 0.5f;
            DrawRegion = new Vector4(0f, y, 1f, 1f - y);
        }
    }

    public override Vector4 DrawingDimensions
    {
        get
        {
            Vector2 p = GetPivotOffset();
            float x0 = -p.x * width, y0 = -p.y * height, x1 = x0 + width, y1 = y0 + height;
            if (texture != null && spriteType != UISpriteType.Tiled)
            {
                int tw = texture.width, th = texture.height;
                int padX = 0, padY = 0;
                float sx = 1f, sy = 1f;
                if (tw >= 1 && th >= 1 && (spriteType == UISpriteType.Simple || spriteType == UISpriteType.Filled))
                {
                    if ((th & 1) != 0)
                        padY = 1;
                    if ((tw & 1) != 0)
                        padX = 1;
                    sx = (float)width / tw;
                    sy = (float)height / th;
                }
                if (flip == UISpriteFlip.Horizontally || flip == UISpriteFlip.Both)
                    x0 += padX * sx;
                else
                    x1 -= padX * sx;
                if (flip == UISpriteFlip.Vertically || flip == UISpriteFlip.Both)
                    y0 += padY * sy;
                else
                    y1 -= padY * sy;
            }
            float bw = 0f, bh = 0f;
            if (!fixedAspect)
            {
                Vector4 b = Border;
                bw = b.x + b.z;
                bh = b.y + b.w;
            }
            Vector4 r = drawRegion;
            return new Vector4(Mathf.Lerp(x0, x1 - bw, r.x), Mathf.Lerp(y0, y1 - bh, r.y), Mathf.Lerp(x0 + bw, x1, r.z),
                               Mathf.Lerp(y0 + bh, y1, r.w));
        }
    }

    public override void MakePixelPerfect()
    {
        base.MakePixelPerfect();
        if (spriteType == UISpriteType.Tiled)
            return;
        Texture tex = MainTexture;
        if (tex == null)
            return;
        if (spriteType == UISpriteType.Simple || spriteType == UISpriteType.Filled || !HasBorder)
        {
            width = MakeEven(tex.width);
            height = MakeEven(tex.height);
            MarkAsChanged();
        }
    }

    // A texture side of 0 fills nothing.
    public override void OnFill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        Texture tex = MainTexture;
        if (tex == null)
            return;
        float W = tex.width, H = tex.height;
        if (W <= 0f || H <= 0f)
            return;
        Rect outer = new Rect(uvRect.x * W, uvRect.y * H, W * uvRect.width, H * uvRect.height);
        Rect inner = outer;
        Vector4 b = Border;
        inner.xMin += b.x;
        inner.yMin += b.y;
        inner.xMax -= b.z;
        inner.yMax -= b.w;
        float w = 1f / W, h = 1f / H;
        outer = new Rect(outer.xMin * w, outer.yMin * h, outer.width * w, outer.height * h);
        inner = new Rect(inner.xMin * w, inner.yMin * h, inner.width * w, inner.height * h);
        int offset = verts.count;
        Fill(verts, uvs, cols, outer, inner);
        if (onFilled != null)
            onFilled(this, offset, verts, uvs, cols);
    }
}
