using System.Collections.Generic;
using VantuEngine;

// The kit's font asset: a bitmap font (glyph records over a texture that is an atlas sprite or
// the main texture of the font's own material), a dynamic engine font asked for at a size and
// style, or a reference that forwards everything to its replacement. Symbols are character
// sequences drawn as atlas sprites instead of glyphs. A change refreshes every label that uses
// this font or a related one.
public class UIBitmapFont : MonoBehaviour
{
    // Shader names of the kit that draw fonts packed into the colour channels contain this.
    public const string PackedFontMarker = "Packed";

    public Material material;
    public UIFontGlyphData glyphData = new UIFontGlyphData();
    public UISpriteAtlas atlas;
    public UIBitmapFont replacement;
    public List<UIFontSymbol> symbols = new List<UIFontSymbol>();
    public Font dynamicFont;
    [System.NonSerialized] private UISpriteData sprite;
    public Rect uvRect = new Rect(0f, 0f, 1f, 1f);
    public int dynamicFontSize = 16;
    public FontStyle dynamicFontStyle = FontStyle.Normal;
    [System.NonSerialized] private int premultipliedState = -1;
    [System.NonSerialized] private int packedFontState = -1;

    public UIFontGlyphData GlyphData
    {
        get { return replacement != null ? replacement.GlyphData : glyphData; }
        set
        {
            if (replacement != null)
                replacement.GlyphData = value;
            else
                glyphData = value;
        }
    }

    public int TexWidth
    {
        get
        {
            if (replacement != null)
                return replacement.TexWidth;
            return glyphData != null ? glyphData.texWidth : 1;
        }
        set
        {
            if (replacement != null)
                replacement.TexWidth = value;
            else if (glyphData != null)
                glyphData.texWidth = value;
        }
    }

    public int TexHeight
    {
        get
        {
            if (replacement != null)
                return replacement.TexHeight;
            return glyphData != null ? glyphData.texHeight : 1;
        }
        set
        {
            if (replacement != null)
                replacement.TexHeight = value;
            else if (glyphData != null)
                glyphData.texHeight = value;
        }
    }

    public bool HasSymbols
    {
        get
        {
            if (replacement != null)
                return replacement.HasSymbols;
            return symbols != null && symbols.Count != 0;
        }
    }

    public List<UIFontSymbol> Symbols
    {
        get { return replacement != null ? replacement.Symbols : symbols; }
    }

    public UISpriteAtlas Atlas
    {
        get { return replacement != null ? replacement.Atlas : atlas; }
        set
        {
            if (replacement != null)
            {
                replacement.Atlas = value;
                return;
            }
            if (atlas == value)
                return;
            if (value == null)
            {
                // Leaving the atlas keeps what it drew from: its material and the glyph area.
                if (atlas != null)
                    material = atlas.SpriteMaterial;
                if (Sprite != null)
                    uvRect = UVRect;
            }
            premultipliedState = -1;
            packedFontState = -1;
            atlas = value;
            MarkAsChanged();
        }
    }

    public Material Material
    {
        get
        {
            if (replacement != null)
                return replacement.Material;
            if (atlas != null)
                return atlas.SpriteMaterial;
            if (material != null)
            {
                // An own material over a dynamic font draws the font's current glyph texture.
                if (dynamicFont != null)
                {
                    Material fontMaterial = dynamicFont.material;
                    if (fontMaterial != null && material != fontMaterial)
                        material.mainTexture = fontMaterial.mainTexture;
                }
                return material;
            }
            return dynamicFont != null ? dynamicFont.material : null;
        }
        set
        {
            if (replacement != null)
            {
                replacement.Material = value;
                return;
            }
            if (material == value)
                return;
            // Both shader tests are asked again of the new material.
            premultipliedState = -1;
            packedFontState = -1;
            material = value;
            MarkAsChanged();
        }
    }

    public bool PremultipliedAlphaShader
    {
        get
        {
            if (replacement != null)
                return replacement.PremultipliedAlphaShader;
            if (atlas != null)
                return atlas.PremultipliedAlpha;
            if (premultipliedState == -1)
                premultipliedState = ShaderNameContains(UITextureWidget.PremultipliedMarker) ? 1 : 0;
            return premultipliedState == 1;
        }
    }

    public bool PremultipliedAlpha
    {
        get { return PremultipliedAlphaShader; }
    }

    public bool PackedFontShader
    {
        get
        {
            if (replacement != null)
                return replacement.PackedFontShader;
            if (atlas != null)
                return false;
            if (packedFontState == -1)
                packedFontState = ShaderNameContains(PackedFontMarker) ? 1 : 0;
            return packedFontState == 1;
        }
    }

    private bool ShaderNameContains(string marker)
    {
        Material m = Material;
        return m != null && m.shader != null && m.shader.name.Contains(marker);
    }

    public Texture2D Texture
    {
        get
        {
            Material m = Material;
            return m != null ? m.mainTexture as Texture2D : null;
        }
    }

    public Texture DynamicTexture
    {
        get
        {
            if (replacement != null)
                return replacement.DynamicTexture;
            if (dynamicFont == null)
                return null;
            Material m = dynamicFont.material;
            return m != null ? m.mainTexture : null;
        }
    }

    public Rect UVRect
    {
        get
        {
            if (replacement != null)
                return replacement.UVRect;
            return atlas != null && Sprite != null ? uvRect : new Rect(0f, 0f, 1f, 1f);
        }
        set
        {
            if (replacement != null)
            {
                replacement.UVRect = value;
                return;
            }
            // While the glyphs are an atlas sprite, the sprite decides the rectangle.
            if (Sprite == null && uvRect != value)
            {
                uvRect = value;
                MarkAsChanged();
            }
        }
    }

    // A font without glyph data has no sprite name, and none can be given to it.
    public string SpriteName
    {
        get
        {
            if (replacement != null)
                return replacement.SpriteName;
            return glyphData != null ? glyphData.spriteName : null;
        }
        set
        {
            if (replacement != null)
            {
                replacement.SpriteName = value;
                return;
            }
            if (glyphData != null && glyphData.spriteName != value)
            {
                glyphData.spriteName = value;
                MarkAsChanged();
            }
        }
    }

    public bool IsValid
    {
        get { return dynamicFont != null || (glyphData != null && glyphData.isValid); }
    }

    public int DefaultSize
    {
        get
        {
            if (replacement != null)
                return replacement.DefaultSize;
            if (dynamicFont == null && glyphData != null)
                return glyphData.charSize;
            return dynamicFontSize;
        }
        set
        {
            if (replacement != null)
                replacement.DefaultSize = value;
            else
                dynamicFontSize = value;
        }
    }

    public int Size
    {
        get { return DefaultSize; }
        set { DefaultSize = value; }
    }

    public UISpriteData Sprite
    {
        get
        {
            if (replacement != null)
                return replacement.Sprite;
            if (sprite == null && atlas != null && glyphData != null && !string.IsNullOrEmpty(glyphData.spriteName))
            {
                sprite = atlas.GetSprite(glyphData.spriteName);
                if (sprite == null)
                    sprite = atlas.GetSprite(name);
                if (sprite != null)
                    UpdateUVRect();
                else
                    glyphData.spriteName = null;
                InvalidateSymbols();
            }
            return sprite;
        }
    }

    // A replacement whose chain leads back to this font is refused: every property and every
    // change would go round the loop without end. A loop of two is broken in favour of the new
    // link.
    public UIBitmapFont Replacement
    {
        get { return replacement; }
        set
        {
            UIBitmapFont rep = value;
            if (rep == this)
                rep = null;
            if (replacement == rep)
                return;
            if (rep != null && rep.replacement == this)
                rep.replacement = null;
            if (rep != null && rep.References(this))
            {
                Debug.LogError("The font " + name + " cannot be replaced by " + rep.name +
                               ": its replacements lead back to it", this);
                return;
            }
            if (replacement != null)
                MarkAsChanged();
            replacement = rep;
            if (rep != null)
            {
                premultipliedState = -1;
                packedFontState = -1;
                material = null;
                glyphData = null;
                dynamicFont = null;
            }
            MarkAsChanged();
        }
    }

    public bool IsDynamic
    {
        get { return replacement != null ? replacement.IsDynamic : dynamicFont != null; }
    }

    public Font DynamicFont
    {
        get { return replacement != null ? replacement.DynamicFont : dynamicFont; }
        set
        {
            if (replacement != null)
            {
                replacement.DynamicFont = value;
                return;
            }
            if (dynamicFont == value)
                return;
            if (dynamicFont != null)
                Material = null;
            dynamicFont = value;
            MarkAsChanged();
        }
    }

    public FontStyle DynamicFontStyle
    {
        get { return replacement != null ? replacement.DynamicFontStyle : dynamicFontStyle; }
        set
        {
            if (replacement != null)
            {
                replacement.DynamicFontStyle = value;
                return;
            }
            if (dynamicFontStyle != value)
            {
                dynamicFontStyle = value;
                MarkAsChanged();
            }
        }
    }

    public bool References(UIBitmapFont font)
    {
        if (font == null)
            return false;
        if (font == this)
            return true;
        return replacement != null && replacement.References(font);
    }

    // Two dynamic fonts over the same engine font share its texture, so a change to one
    // concerns the labels of the other. An engine font that names no font is related by
    // identity only.
    public static bool CheckIfRelated(UIBitmapFont a, UIBitmapFont b)
    {
        if (a == null || b == null)
            return false;
        if (a.IsDynamic && b.IsDynamic)
        {
            string na = FirstFontName(a.DynamicFont);
            string nb = FirstFontName(b.DynamicFont);
            if (na != null && na == nb)
                return true;
        }
        return a == b || a.References(b) || b.References(a);
    }

    private static string FirstFontName(Font font)
    {
        if (font == null)
            return null;
        string[] names = font.fontNames;
        return names != null && names.Length > 0 ? names[0] : null;
    }

    public void MarkAsChanged()
    {
        if (replacement != null)
            replacement.MarkAsChanged();
        sprite = null;
        RefreshLabels();
        UIBitmapFont last = this;
        while (last.replacement != null)
            last = last.replacement;
        last.InvalidateSymbols();
    }

    // Every enabled label on this font or a related one takes its font again, which makes it
    // lay its text out anew.
    private void RefreshLabels()
    {
        UITextLabel[] labels = UITools.FindAllOfType<UITextLabel>();
        for (int i = 0; i < labels.Length; ++i)
        {
            UITextLabel label = labels[i];
            if (!UITools.IsBehaviourActive(label))
                continue;
            UIBitmapFont font = label.BitmapFont;
            if (CheckIfRelated(this, font))
            {
                label.BitmapFont = null;
                label.BitmapFont = font;
            }
        }
    }

    private void InvalidateSymbols()
    {
        if (symbols == null)
            return;
        for (int i = 0; i < symbols.Count; ++i)
            if (symbols[i] != null)
                symbols[i].Invalidate();
    }

    // The sprite's rectangle with its padding, in coordinates of the atlas texture.
    public void UpdateUVRect()
    {
        if (replacement != null)
        {
            replacement.UpdateUVRect();
            return;
        }
        if (atlas == null || sprite == null)
            return;
        Texture tex = atlas.Texture;
        if (tex == null)
            return;
        Rect padded = new Rect(sprite.x - sprite.paddingLeft, sprite.y - sprite.paddingTop,
                               sprite.width + sprite.paddingLeft + sprite.paddingRight,
                               sprite.height + sprite.paddingTop + sprite.paddingBottom);
        uvRect = UIMath.ConvertToTexCoords(padded, tex.width, tex.height);
        if (sprite.HasPadding)
            Trim();
    }

    // Glyphs were laid out in the untrimmed texture: those outside the sprite's packed area
    // are cut to it.
    public void Trim()
    {
        if (replacement != null)
        {
            replacement.Trim();
            return;
        }
        Texture tex = atlas != null ? atlas.Texture : null;
        if (tex == null || sprite == null || glyphData == null)
            return;
        Rect full = UIMath.ConvertToPixels(uvRect, tex.width, tex.height, true);
        Rect trimmed = new Rect(sprite.x, sprite.y, sprite.width, sprite.height);
        int xMin = Mathf.RoundToInt(trimmed.xMin - full.xMin);
        int yMin = Mathf.RoundToInt(trimmed.yMin - full.yMin);
        int xMax = Mathf.RoundToInt(trimmed.xMax - full.xMin);
        int yMax = Mathf.RoundToInt(trimmed.yMax - full.yMin);
        glyphData.Trim(xMin, yMin, xMax, yMax);
    }

    public UIFontSymbol GetSymbol(string sequence, bool create)
    {
        if (symbols == null)
            symbols = new List<UIFontSymbol>();
        for (int i = 0; i < symbols.Count; ++i)
        {
            UIFontSymbol sym = symbols[i];
            if (sym != null && sym.sequence == sequence)
                return sym;
        }
        if (!create)
            return null;
        UIFontSymbol made = new UIFontSymbol();
        made.sequence = sequence;
        symbols.Add(made);
        return made;
    }

    // The first symbol in list order that matches and has a sprite to draw wins, even over a
    // longer one further down.
    public UIFontSymbol MatchSymbol(string text, int offset, int textLength)
    {
        if (symbols == null || symbols.Count == 0 || text == null)
            return null;
        textLength = Mathf.Min(textLength, text.Length);
        for (int i = 0; i < symbols.Count; ++i)
        {
            UIFontSymbol sym = symbols[i];
            if (sym == null)
                continue;
            int length = sym.length;
            if (length == 0 || textLength - offset < length)
                continue;
            bool match = true;
            for (int c = 0; c < length; ++c)
            {
                if (text[offset + c] != sym.sequence[c])
                {
                    match = false;
                    break;
                }
            }
            if (match && sym.Validate(Atlas))
                return sym;
        }
        return null;
    }

    public void AddSymbol(string sequence, string spriteName)
    {
        GetSymbol(sequence, true).spriteName = spriteName;
        MarkAsChanged();
    }

    public void RemoveSymbol(string sequence)
    {
        UIFontSymbol sym = GetSymbol(sequence, false);
        if (sym != null)
            symbols.Remove(sym);
        MarkAsChanged();
    }

    public void RenameSymbol(string before, string after)
    {
        UIFontSymbol sym = GetSymbol(before, false);
        if (sym != null)
            sym.sequence = after;
        MarkAsChanged();
    }

    public bool UsesSprite(string spriteName)
    {
        if (string.IsNullOrEmpty(spriteName))
            return false;
        if (spriteName == SpriteName)
            return true;
        List<UIFontSymbol> list = Symbols;
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
            if (list[i] != null && spriteName == list[i].spriteName)
                return true;
        return false;
    }
}
