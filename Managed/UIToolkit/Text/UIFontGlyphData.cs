using System.Collections.Generic;
using VantuEngine;

// A bitmap font's description: its size, its texture's size, the atlas sprite holding the
// glyphs, and the glyphs with a lookup by character code. The list is what is stored; the map
// is rebuilt from it on the first lookup after it was emptied.
[System.Serializable]
public class UIFontGlyphData
{
    // The size, base offset, texture size and sprite name are plain stores.
    public int charSize = 16;
    public int baseOffset = 0;
    public int texWidth = 0;
    public int texHeight = 0;
    public string spriteName;
    public List<BMGlyph> glyphList = new List<BMGlyph>();
    [System.NonSerialized] public Dictionary<int, BMGlyph> glyphMap = new Dictionary<int, BMGlyph>();

    public bool isValid
    {
        get { return glyphList.Count > 0; }
    }

    public int glyphCount
    {
        get { return isValid ? glyphList.Count : 0; }
    }

    public List<BMGlyph> glyphs
    {
        get { return glyphList; }
    }

    public BMGlyph GetGlyph(int index)
    {
        return GetGlyph(index, false);
    }

    public BMGlyph GetGlyph(int index, bool createIfMissing)
    {
        if (glyphMap == null)
            glyphMap = new Dictionary<int, BMGlyph>();
        if (glyphMap.Count == 0)
            RebuildMap();
        BMGlyph glyph;
        if (glyphMap.TryGetValue(index, out glyph))
            return glyph;
        if (!createIfMissing)
            return null;
        glyph = new BMGlyph();
        glyph.index = index;
        glyphList.Add(glyph);
        glyphMap.Add(index, glyph);
        return glyph;
    }

    // Two glyphs of one code cannot both be looked up: the first in the list wins.
    private void RebuildMap()
    {
        for (int i = 0; i < glyphList.Count; ++i)
        {
            BMGlyph glyph = glyphList[i];
            if (glyph == null)
                continue;
            if (glyphMap.ContainsKey(glyph.index))
            {
                Debug.LogWarning("A bitmap font has two glyphs for the character code " + glyph.index +
                                 ": the first is used");
                continue;
            }
            glyphMap.Add(glyph.index, glyph);
        }
    }

    public void Clear()
    {
        if (glyphMap != null)
            glyphMap.Clear();
        glyphList.Clear();
    }

    public void Trim(int xMin, int yMin, int xMax, int yMax)
    {
        if (!isValid)
            return;
        for (int i = 0; i < glyphList.Count; ++i)
        {
            BMGlyph glyph = glyphList[i];
            if (glyph != null)
                glyph.Trim(xMin, yMin, xMax, yMax);
        }
    }
}
