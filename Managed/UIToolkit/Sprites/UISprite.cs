using VantuEngine;

// Draws one named sprite of an atlas with the sprite geometry kinds. The sprite's record is
// looked up lazily and looked up again whenever the name, the atlas or the widget changes.
public class UISprite : UISpriteBase
{
    public UISpriteAtlas atlas;
    public string spriteName;
    [System.NonSerialized] public UISpriteData spriteData;
    public bool legacyFillCenter = true;
    [System.NonSerialized] public bool spriteResolved = false;

    public UISpriteAtlas Atlas
    {
        get { return atlas; }
        set
        {
            if (atlas == value)
                return;
            RemoveFromPanel();
            atlas = value;
            spriteResolved = false;
            spriteData = null;
            if (string.IsNullOrEmpty(spriteName) && atlas != null && atlas.SpriteList.Count > 0)
            {
                SetAtlasSprite(atlas.SpriteList[0]);
                spriteName = spriteData != null ? spriteData.name : spriteName;
            }
            if (!string.IsNullOrEmpty(spriteName))
            {
                string old = spriteName;
                spriteName = "";
                SpriteName = old;
                MarkAsChanged();
            }
        }
    }

    public string SpriteName
    {
        get { return spriteName; }
        set
        {
            if (string.IsNullOrEmpty(value))
            {
                if (string.IsNullOrEmpty(spriteName))
                    return;
                spriteName = "";
                spriteData = null;
                changed = true;
                spriteResolved = false;
            }
            else if (spriteName != value)
            {
                spriteName = value;
                spriteData = null;
                changed = true;
                spriteResolved = false;
            }
        }
    }

    public bool IsValid
    {
        get { return GetSpriteData() != null; }
    }

    public bool FillCenter
    {
        get { return centerPart != UIPartFill.Invisible; }
        set
        {
            if (value != (centerPart != UIPartFill.Invisible))
            {
                centerPart = value ? UIPartFill.Sliced : UIPartFill.Invisible;
                MarkAsChanged();
            }
        }
    }

    public UISpriteData GetSpriteData()
    {
        if (!spriteResolved)
            spriteData = null;
        if (spriteData == null && atlas != null)
        {
            if (!string.IsNullOrEmpty(spriteName))
            {
                UISpriteData sp = atlas.GetSprite(spriteName);
                if (sp == null)
                    return null;
                SetAtlasSprite(sp);
            }
            if (spriteData == null && atlas.SpriteList.Count > 0)
            {
                UISpriteData sp = atlas.SpriteList[0];
                if (sp == null)
                    return null;
                SetAtlasSprite(sp);
                if (spriteData == null)
                {
                    Debug.LogError(atlas.name + ": its first sprite record is missing", this);
                    return null;
                }
                spriteName = spriteData.name;
            }
        }
        return spriteData;
    }

    public void SetAtlasSprite(UISpriteData sp)
    {
        changed = true;
        spriteResolved = true;
        if (sp != null)
        {
            spriteData = sp;
            spriteName = spriteData.name;
        }
        else
        {
            spriteName = spriteData != null ? spriteData.name : "";
            spriteData = sp;
        }
    }

    public override Material Material
    {
        get { return atlas != null ? atlas.SpriteMaterial : null; }
    }

    public override bool PremultipliedAlpha
    {
        get { return atlas != null && atlas.PremultipliedAlpha; }
    }

    public override float PixelSize
    {
        get { return atlas != null ? atlas.PixelSize : 1f; }
    }

    public override Vector4 Border
    {
        get
        {
            UISpriteData sp = GetSpriteData();
            if (sp == null)
                return base.Border;
            return new Vector4(sp.borderLeft, sp.borderBottom, sp.borderRight, sp.borderTop);
        }
    }

    private static int MakeEven(int v)
    {
        return (v & 1) == 1 ? v + 1 : v;
    }

    public override int MinWidth
    {
        get
        {
            if (Type != UISpriteType.Sliced && Type != UISpriteType.Advanced)
                return base.MinWidth;
            Vector4 b = Border * PixelSize;
            int min = Mathf.RoundToInt(b.x + b.z);
            UISpriteData sp = GetSpriteData();
            if (sp != null)
                min += sp.paddingLeft + sp.paddingRight;
            return Mathf.Max(base.MinWidth, MakeEven(min));
        }
    }

    public override int MinHeight
    {
        get
        {
            if (Type != UISpriteType.Sliced && Type != UISpriteType.Advanced)
                return base.MinHeight;
            Vector4 b = Border * PixelSize;
            int min = Mathf.RoundToInt(b.y + b.w);
            UISpriteData sp = GetSpriteData();
            if (sp != null)
                min += sp.paddingTop + sp.paddingBottom;
            return Mathf.Max(base.MinHeight, MakeEven(min));
        }
    }

    // The rectangle the geometry fills: the widget's rectangle less the margins the atlas
    // trimmed, mirrored with the sprite.
    public override Vector4 DrawingDimensions
    {
        get
        {
            Vector2 offset = GetPivotOffset();
            float x0 = -offset.x * width, y0 = -offset.y * height, x1 = x0 + width, y1 = y0 + height;
            UISpriteData sp = GetSpriteData();
            if (sp != null && Type != UISpriteType.Tiled)
            {
                int padLeft = sp.paddingLeft, padBottom = sp.paddingBottom, padRight = sp.paddingRight,
                    padTop = sp.paddingTop;
                int w = sp.width + padLeft + padRight, h = sp.height + padBottom + padTop;
                float px = 1f, py = 1f;
                if (w > 0 && h > 0 && (Type == UISpriteType.Simple || Type == UISpriteType.Filled))
                {
                    if ((w & 1) != 0)
                        ++padRight;
                    if ((h & 1) != 0)
                        ++padTop;
                    px = (float)width / w;
                    py = (float)height / h;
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
            Vector4 br = atlas != null ? Border * PixelSize : Vector4.zero;
            float fw = br.x + br.z, fh = br.y + br.w;
            Vector4 r = drawRegion;
            return new Vector4(Mathf.Lerp(x0, x1 - fw, r.x), Mathf.Lerp(y0, y1 - fh, r.y), Mathf.Lerp(x0 + fw, x1, r.z),
                               Mathf.Lerp(y0 + fh, y1, r.w));
        }
    }

    public override void MakePixelPerfect()
    {
        if (!IsValid)
            return;
        base.MakePixelPerfect();
        if (Type == UISpriteType.Tiled)
            return;
        UISpriteData sp = GetSpriteData();
        if (sp == null || MainTexture == null)
            return;
        if (Type == UISpriteType.Simple || Type == UISpriteType.Filled || !sp.HasBorder)
        {
            float ps = PixelSize;
            int x = MakeEven(Mathf.RoundToInt(ps * (sp.width + sp.paddingLeft + sp.paddingRight)));
            int y = MakeEven(Mathf.RoundToInt(ps * (sp.height + sp.paddingTop + sp.paddingBottom)));
            Width = x;
            Height = y;
        }
    }

    public override void OnInit()
    {
        if (!legacyFillCenter)
        {
            legacyFillCenter = true;
            centerPart = UIPartFill.Invisible;
        }
        base.OnInit();
    }

    public override void OnUpdate()
    {
        base.OnUpdate();
        if (changed || !spriteResolved)
        {
            spriteResolved = true;
            spriteData = null;
            changed = true;
        }
    }

    public override void OnFill(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        Texture tex = MainTexture;
        if (tex == null)
            return;
        if (spriteData == null && atlas != null)
            spriteData = atlas.GetSprite(SpriteName);
        if (spriteData == null)
            return;
        Rect outer = new Rect(spriteData.x, spriteData.y, spriteData.width, spriteData.height);
        Rect inner = new Rect(spriteData.x + spriteData.borderLeft, spriteData.y + spriteData.borderTop,
                              spriteData.width - spriteData.borderLeft - spriteData.borderRight,
                              spriteData.height - spriteData.borderBottom - spriteData.borderTop);
        outer = UIMath.ConvertToTexCoords(outer, tex.width, tex.height);
        inner = UIMath.ConvertToTexCoords(inner, tex.width, tex.height);
        int offset = verts.count;
        Fill(verts, uvs, cols, outer, inner);
        if (onFilled != null)
            onFilled(this, offset, verts, uvs, cols);
    }
}
