using VantuEngine;

// Draws one of the engine's own sprite assets with the sprite geometry kinds, restoring the
// transparent margins its packing trimmed.
public class UIEngineSprite : UISpriteBase
{
    public Sprite sprite;
    public Material material;
    public Shader shader;
    [System.NonSerialized] public Sprite pendingSprite;
    public Vector4 border = Vector4.zero;
    public bool fixedAspect = false;
    public float pixelSize = 1f;
    [System.NonSerialized] private int premultipliedState = -1;

    public Sprite Sprite
    {
        get { return sprite; }
        set
        {
            if (sprite == value)
                return;
            RemoveFromPanel();
            sprite = value;
            pendingSprite = null;
            CreatePanel();
        }
    }

    public override Material Material
    {
        get { return material; }
        set
        {
            if (material == value)
                return;
            RemoveFromPanel();
            material = value;
            premultipliedState = -1;
            MarkAsChanged();
        }
    }

    public override Shader Shader
    {
        get
        {
            if (material != null)
                return material.shader;
            if (shader == null)
                shader = Shader.Find(UITextureWidget.DefaultShaderName);
            return shader;
        }
        set
        {
            if (shader == value)
                return;
            RemoveFromPanel();
            shader = value;
            if (material == null)
            {
                premultipliedState = -1;
                MarkAsChanged();
            }
        }
    }

    public override Texture MainTexture
    {
        get
        {
            if (sprite != null)
                return sprite.texture;
            return material != null ? material.mainTexture : null;
        }
    }

    public override bool PremultipliedAlpha
    {
        get
        {
            if (premultipliedState == -1)
            {
                Shader s = Shader;
                premultipliedState = s != null && s.name.Contains(UITextureWidget.PremultipliedMarker) ? 1 : 0;
            }
            return premultipliedState == 1;
        }
    }

    public override float PixelSize
    {
        get { return pixelSize; }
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

    // The untrimmed size of the sprite and the margins its packing cut away.
    private void Margins(out int w, out int h, out int padLeft, out int padBottom, out int padRight, out int padTop)
    {
        Rect r = sprite.rect;
        Rect tr = sprite.textureRect;
        Vector2 offset = sprite.textureRectOffset;
        w = Mathf.RoundToInt(r.width);
        h = Mathf.RoundToInt(r.height);
        padLeft = Mathf.RoundToInt(offset.x);
        padBottom = Mathf.RoundToInt(offset.y);
        padRight = Mathf.RoundToInt(r.width - tr.width - offset.x);
        padTop = Mathf.RoundToInt(r.height - tr.height - offset.y);
    }

    public override Vector4 DrawingDimensions
    {
        get
        {
            Vector2 offset = GetPivotOffset();
            float x0 = -offset.x * width, y0 = -offset.y * height, x1 = x0 + width, y1 = y0 + height;
            if (sprite != null && Type != UISpriteType.Tiled)
            {
                int w, h, padLeft, padBottom, padRight, padTop;
                Margins(out w, out h, out padLeft, out padBottom, out padRight, out padTop);
                float px = 1f, py = 1f;
                if (w > 0 && h > 0 && (Type == UISpriteType.Simple || Type == UISpriteType.Filled))
                {
                    if ((w & 1) != 0)
                        ++padRight;
                    if ((h & 1) != 0)
                        ++padTop;
                    px = 1f / w * width;
                    py = 1f / h * height;
                }
                if (flip == UISpriteFlip.Horizontally || flip == UISpriteFlip.Both)
                {
                    x0 += padRight * px;
                    x1 -= padLeft * px;
                }
                else
                {
                    x0 += padLeft * px;
                    x1 -= padRight * px;
                }
                if (flip == UISpriteFlip.Vertically || flip == UISpriteFlip.Both)
                {
                    y0 += padTop * py;
                    y1 -= padBottom * py;
                }
                else
                {
                    y0 += padBottom * py;
                    y1 -= padTop * py;
                }
            }
            float fw = 0f, fh = 0f;
            if (!fixedAspect)
            {
                Vector4 br = Border;
                fw = br.x + br.z;
                fh = br.y + br.w;
            }
            Vector4 rg = drawRegion;
            return new Vector4(Mathf.Lerp(x0, x1 - fw, rg.x), Mathf.Lerp(y0, y1 - fh, rg.y),
                               Mathf.Lerp(x0 + fw, x1, rg.z), Mathf.Lerp(y0 + fh, y1, rg.w));
        }
    }

    // The aspect comes from the sprite: without one (a texture from the material alone) or with
    // a sprite of no size there is nothing to keep.
    public override void OnUpdate()
    {
        if (pendingSprite != null)
        {
            if (pendingSprite != sprite)
                Sprite = pendingSprite;
            pendingSprite = null;
        }
        base.OnUpdate();
        if (!fixedAspect || sprite == null || MainTexture == null || width <= 0 || height <= 0)
            return;
        int w, h, padLeft, padBottom, padRight, padTop;
        Margins(out w, out h, out padLeft, out padBottom, out padRight, out padTop);
        float W = w + padLeft + padRight, H = h + padBottom + padTop;
        if (w == 0 || h == 0 || W <= 0f || H <= 0f)
            return;
        float widgetAspect = (float)width / height;
        float spriteAspect = W / H;
        if (spriteAspect < widgetAspect)
        {
            float x = (width - height * spriteAspect) / width * 0.5f;
            DrawRegion = new Vector4(x, 0f, 1f - x, 1f);
        }
        else
        {
            float y = (height - width / spriteAspect) / height * 0.5f;
            DrawRegion = new Vector4(0f, y, 1f, 1f - y);
        }
    }

    private static int MakeEven(int v)
    {
        return (v & 1) == 1 ? v + 1 : v;
    }

    public override void MakePixelPerfect()
    {
        base.MakePixelPerfect();
        if (Type == UISpriteType.Tiled || MainTexture == null)
            return;
        if (Type != UISpriteType.Simple && Type != UISpriteType.Filled && HasBorder)
            return;
        if (sprite != null)
        {
            Rect r = sprite.rect;
            Width = MakeEven(Mathf.RoundToInt(r.width));
            Height = MakeEven(Mathf.RoundToInt(r.height));
        }
    }

    // A texture with a side of 0 has no texture coordinates: nothing is filled.
    public override void OnFill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        Texture tex = MainTexture;
        if (tex == null)
            return;
        float tw = tex.width, th = tex.height;
        if (tw <= 0f || th <= 0f)
            return;
        Rect outer = sprite != null ? sprite.textureRect : new Rect(0f, 0f, tw, th);
        Rect inner = outer;
        Vector4 br = Border;
        inner.xMin += br.x;
        inner.yMin += br.y;
        inner.xMax -= br.z;
        inner.yMax -= br.w;
        outer = new Rect(outer.x / tw, outer.y / th, outer.width / tw, outer.height / th);
        inner = new Rect(inner.x / tw, inner.y / th, inner.width / tw, inner.height / th);
        int offset = verts.count;
        Fill(verts, uvs, cols, outer, inner);
        if (onFilled != null)
            onFilled(this, offset, verts, uvs, cols);
    }
}
