using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

public enum UIAtlasCoordinates
{
    Pixels = 0,
    TexCoords = 1,
}

// A sprite record of the older atlas format: rectangles in pixels or in texture coordinates and
// the trimmed margins as fractions of the sprite's size.
[Serializable]
public class UILegacyAtlasSprite
{
    public string name = "Sprite";
    public Rect outerRect = new Rect(0f, 0f, 1f, 1f);
    public Rect innerRect = new Rect(0f, 0f, 1f, 1f);
    public bool rotated = false;
    public float paddingFractionLeft = 0f;
    public float paddingFractionRight = 0f;
    public float paddingFractionTop = 0f;
    public float paddingFractionBottom = 0f;

    public bool HasPadding
    {
        get
        {
            return paddingFractionLeft != 0f || paddingFractionRight != 0f || paddingFractionTop != 0f ||
                   paddingFractionBottom != 0f;
        }
    }
}

// One texture packed with many sprites, found by name. An atlas with a replacement answers
// every query through the end of its replacement chain.
public class UISpriteAtlas : MonoBehaviour
{
    public Material spriteMaterial;
    public List<UISpriteData> sprites = new List<UISpriteData>();
    public UISpriteAtlas replacement;
    public List<UILegacyAtlasSprite> legacySprites = new List<UILegacyAtlasSprite>();
    [NonSerialized] public Dictionary<string, int> spriteIndex = new Dictionary<string, int>();
    public float pixelSize = 1f;
    public UIAtlasCoordinates legacyCoordinates = UIAtlasCoordinates.Pixels;
    [NonSerialized] public int premultipliedState = -1;

    private static Comparison<UISpriteData> nameComparison;

    public Material SpriteMaterial
    {
        get { return replacement != null ? replacement.SpriteMaterial : spriteMaterial; }
        set
        {
            if (replacement != null)
            {
                replacement.SpriteMaterial = value;
                return;
            }
            if (spriteMaterial == null)
            {
                // The first material is read from its shader at the first query, not taken as
                // not premultiplied: a premultiplied one would otherwise draw every sprite and
                // font of the atlas without the premultiplication its shader expects (wrong
                // colours at partial alpha).
                premultipliedState = -1;
                spriteMaterial = value;
                return;
            }
            MarkAsChanged();
            premultipliedState = -1;
            spriteMaterial = value;
            MarkAsChanged();
        }
    }

    public bool PremultipliedAlpha
    {
        get
        {
            if (replacement != null)
                return replacement.PremultipliedAlpha;
            if (premultipliedState == -1)
            {
                Material m = spriteMaterial;
                premultipliedState =
                    m != null && m.shader != null && m.shader.name.Contains(UITextureWidget.PremultipliedMarker) ? 1 : 0;
            }
            return premultipliedState == 1;
        }
    }

    public List<UISpriteData> SpriteList
    {
        get
        {
            if (replacement != null)
                return replacement.SpriteList;
            if (sprites.Count == 0)
                Upgrade();
            return sprites;
        }
        set
        {
            if (replacement != null)
                replacement.SpriteList = value;
            else
                sprites = value;
        }
    }

    public Texture Texture
    {
        get
        {
            if (replacement != null)
                return replacement.Texture;
            return spriteMaterial != null ? spriteMaterial.mainTexture : null;
        }
    }

    public float PixelSize
    {
        get { return replacement != null ? replacement.PixelSize : pixelSize; }
        set
        {
            if (replacement != null)
            {
                replacement.PixelSize = value;
                return;
            }
            float v = Mathf.Clamp(value, 0.25f, 4f);
            if (pixelSize != v)
            {
                pixelSize = v;
                MarkAsChanged();
            }
        }
    }

    // A link that would lead back to this atlas is refused: every query and every change
    // would otherwise go round the loop without end. A loop of two is broken in favour of the
    // new link.
    public UISpriteAtlas Replacement
    {
        get { return replacement; }
        set
        {
            UISpriteAtlas rep = value;
            if (rep == this)
                rep = null;
            if (replacement == rep)
                return;
            if (rep != null && rep.replacement == this)
                rep.replacement = null;
            if (rep != null && rep.References(this))
            {
                Debug.LogError("The atlas " + name + " cannot be replaced by " + rep.name +
                               ": its replacements lead back to it", this);
                return;
            }
            if (replacement != null)
                MarkAsChanged();
            replacement = rep;
            if (rep != null)
                spriteMaterial = null;
            MarkAsChanged();
        }
    }

    public UISpriteData GetSprite(string name)
    {
        if (replacement != null)
            return replacement.GetSprite(name);
        if (string.IsNullOrEmpty(name))
            return null;
        if (sprites.Count == 0)
            Upgrade();
        if (sprites.Count == 0)
            return null;
        if (spriteIndex.Count != sprites.Count)
            RebuildIndex();
        int index;
        if (spriteIndex.TryGetValue(name, out index))
        {
            if (index > -1 && index < sprites.Count)
                return sprites[index];
            RebuildIndex();
            return spriteIndex.TryGetValue(name, out index) && index > -1 && index < sprites.Count ? sprites[index] : null;
        }
        for (int i = 0, imax = sprites.Count; i < imax; ++i)
        {
            UISpriteData s = sprites[i];
            if (!string.IsNullOrEmpty(s.name) && string.Equals(name, s.name, StringComparison.Ordinal))
            {
                RebuildIndex();
                return s;
            }
        }
        return null;
    }

    private void RebuildIndex()
    {
        spriteIndex.Clear();
        for (int i = 0, imax = sprites.Count; i < imax; ++i)
        {
            string n = sprites[i].name;
            if (n != null)
                spriteIndex[n] = i;
        }
    }

    public void SortAlphabetically()
    {
        if (nameComparison == null)
            nameComparison = CompareByName;
        sprites.Sort(nameComparison);
    }

    private static int CompareByName(UISpriteData a, UISpriteData b)
    {
        return string.Compare(a.name, b.name);
    }

    public BetterList<string> GetListOfSprites()
    {
        if (replacement != null)
            return replacement.GetListOfSprites();
        if (sprites.Count == 0)
            Upgrade();
        BetterList<string> list = new BetterList<string>();
        for (int i = 0, imax = sprites.Count; i < imax; ++i)
        {
            UISpriteData s = sprites[i];
            if (s != null && !string.IsNullOrEmpty(s.name))
                list.Add(s.name);
        }
        return list;
    }

    public BetterList<string> GetListOfSprites(string match)
    {
        if (replacement != null)
            return replacement.GetListOfSprites(match);
        if (string.IsNullOrEmpty(match))
            return GetListOfSprites();
        if (sprites.Count == 0)
            Upgrade();
        BetterList<string> list = new BetterList<string>();
        for (int i = 0, imax = sprites.Count; i < imax; ++i)
        {
            UISpriteData s = sprites[i];
            if (s != null && !string.IsNullOrEmpty(s.name) &&
                string.Equals(match, s.name, StringComparison.OrdinalIgnoreCase))
            {
                list.Add(s.name);
                return list;
            }
        }
        string[] keywords = match.Split(new char[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
        for (int i = 0; i < keywords.Length; ++i)
            keywords[i] = keywords[i].ToLower();
        for (int i = 0, imax = sprites.Count; i < imax; ++i)
        {
            UISpriteData s = sprites[i];
            if (s == null || string.IsNullOrEmpty(s.name))
                continue;
            string lower = s.name.ToLower();
            int matches = 0;
            for (int b = 0; b < keywords.Length; ++b)
                if (lower.Contains(keywords[b]))
                    ++matches;
            if (matches == keywords.Length)
                list.Add(s.name);
        }
        return list;
    }

    public bool References(UISpriteAtlas atlas)
    {
        if (atlas == null)
            return false;
        if (atlas == this)
            return true;
        return replacement != null && replacement.References(atlas);
    }

    public static bool CheckIfRelated(UISpriteAtlas a, UISpriteAtlas b)
    {
        if (a == null || b == null)
            return false;
        return a == b || a.References(b) || b.References(a);
    }

    // Every sprite that draws from this atlas, or from an atlas it stands for, takes its
    // record again and registers once more with its panel.
    public void MarkAsChanged()
    {
        if (replacement != null)
            replacement.MarkAsChanged();
        UISprite[] found = UITools.FindAllOfType<UISprite>();
        for (int i = 0; i < found.Length; ++i)
        {
            UISprite sp = found[i];
            if (sp == null || !UITools.IsBehaviourActive(sp))
                continue;
            UISpriteAtlas current = sp.atlas;
            if (CheckIfRelated(this, current))
            {
                sp.Atlas = null;
                sp.Atlas = current;
            }
        }
        // Fonts whose glyphs are a sprite of a related atlas take their sprite again, loaded
        // ones too, active or not; then every label on such a font lays its text out again.
        Object[] fonts = Resources.FindObjectsOfTypeAll(typeof(UIBitmapFont));
        for (int i = 0; i < fonts.Length; ++i)
        {
            UIBitmapFont font = fonts[i] as UIBitmapFont;
            if (font == null)
                continue;
            UISpriteAtlas current = font.Atlas;
            if (CheckIfRelated(this, current))
            {
                font.Atlas = null;
                font.Atlas = current;
            }
        }
        UITextLabel[] labels = UITools.FindAllOfType<UITextLabel>();
        for (int i = 0; i < labels.Length; ++i)
        {
            UITextLabel label = labels[i];
            if (label == null || !UITools.IsBehaviourActive(label))
                continue;
            UIBitmapFont font = label.BitmapFont;
            if (font != null && CheckIfRelated(this, font.Atlas))
            {
                label.BitmapFont = null;
                label.BitmapFont = font;
            }
        }
    }

    public bool Upgrade()
    {
        if (replacement != null)
            return replacement.Upgrade();
        if (sprites.Count != 0 || legacySprites.Count == 0 || spriteMaterial == null)
            return false;
        Texture tex = spriteMaterial.mainTexture;
        int width = tex != null ? tex.width : 512;
        int height = tex != null ? tex.height : 512;
        for (int i = 0; i < legacySprites.Count; ++i)
        {
            UILegacyAtlasSprite old = legacySprites[i];
            Rect outer = old.outerRect;
            Rect inner = old.innerRect;
            if (legacyCoordinates == UIAtlasCoordinates.TexCoords)
            {
                outer = UIMath.ConvertToPixels(outer, width, height, true);
                inner = UIMath.ConvertToPixels(inner, width, height, true);
            }
            UISpriteData sd = new UISpriteData();
            sd.name = old.name;
            sd.x = Mathf.RoundToInt(outer.x);
            sd.y = Mathf.RoundToInt(outer.y);
            sd.width = Mathf.RoundToInt(outer.width);
            sd.height = Mathf.RoundToInt(outer.height);
            sd.paddingLeft = Mathf.RoundToInt(old.paddingFractionLeft * outer.width);
            sd.paddingRight = Mathf.RoundToInt(old.paddingFractionRight * outer.width);
            sd.paddingTop = Mathf.RoundToInt(old.paddingFractionTop * outer.height);
            sd.paddingBottom = Mathf.RoundToInt(old.paddingFractionBottom * outer.height);
            sd.borderLeft = Mathf.RoundToInt(inner.x - outer.x);
            sd.borderRight = Mathf.RoundToInt(outer.xMax - inner.xMax);
            sd.borderTop = Mathf.RoundToInt(inner.y - outer.y);
            sd.borderBottom = Mathf.RoundToInt(outer.yMax - inner.yMax);
            sprites.Add(sd);
        }
        legacySprites.Clear();
        return true;
    }
}
