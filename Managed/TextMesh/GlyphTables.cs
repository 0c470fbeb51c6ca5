using System;
using System.Collections.Generic;

namespace Kerno
{
    // One glyph of a font atlas, in face units. Shared by reference between the font's
    // dictionaries and the layout; nobody copies or changes it after the font is built.
    [Serializable]
    public class GlyphInfo
    {
        public int id;
        public float x;
        public float y;
        public float width;
        public float height;
        public float xOffset;
        public float yOffset;
        public float xAdvance;
    }

    // Extra advance between two characters, in face units.
    [Serializable]
    public class KerningPair
    {
        public int firstGlyph;
        public int secondGlyph;
        public float xOffset;

        public KerningPair(int firstGlyph, int secondGlyph, float xOffset)
        {
            this.firstGlyph = firstGlyph;
            this.secondGlyph = secondGlyph;
            this.xOffset = xOffset;
        }
    }

    // The dictionary key of a character pair: the right code in the high half, so (A, V) and
    // (V, A) differ.
    public struct KerningPairKey
    {
        public int firstGlyph;
        public int secondGlyph;
        public int key;

        public KerningPairKey(int firstGlyph, int secondGlyph)
        {
            this.firstGlyph = firstGlyph;
            this.secondGlyph = secondGlyph;
            key = unchecked((secondGlyph << 16) + firstGlyph);
        }
    }
}

// The editable kerning pairs a font asset stores; the font's lookup is built from it.
[Serializable]
public class KerningTable
{
    public List<Kerno.KerningPair> kerningPairs;

    public KerningTable()
    {
        kerningPairs = new List<Kerno.KerningPair>();
    }

    public void AddKerningPair()
    {
        if (kerningPairs.Count == 0)
        {
            kerningPairs.Add(new Kerno.KerningPair(0, 0, 0f));
            return;
        }
        Kerno.KerningPair last = kerningPairs[kerningPairs.Count - 1];
        kerningPairs.Add(new Kerno.KerningPair(last.firstGlyph, last.secondGlyph, last.xOffset));
    }

    public int AddKerningPair(int firstGlyph, int secondGlyph, float xOffset)
    {
        if (Find(firstGlyph, secondGlyph) >= 0)
            return -1;
        kerningPairs.Add(new Kerno.KerningPair(firstGlyph, secondGlyph, xOffset));
        return 0;
    }

    public void RemoveKerningPair(int firstGlyph, int secondGlyph)
    {
        int index = Find(firstGlyph, secondGlyph);
        if (index >= 0)
            kerningPairs.RemoveAt(index);
    }

    public void RemoveKerningPair(int index)
    {
        kerningPairs.RemoveAt(index);
    }

    public void SortKerningPairs()
    {
        if (kerningPairs.Count == 0)
            return;
        // List.Sort is not stable: order equal pairs by their old position.
        List<KeyValuePair<int, Kerno.KerningPair>> indexed = new List<KeyValuePair<int, Kerno.KerningPair>>();
        for (int i = 0; i < kerningPairs.Count; ++i)
            indexed.Add(new KeyValuePair<int, Kerno.KerningPair>(i, kerningPairs[i]));
        indexed.Sort((a, b) =>
        {
            if (a.Value.firstGlyph != b.Value.firstGlyph)
                return a.Value.firstGlyph.CompareTo(b.Value.firstGlyph);
            if (a.Value.secondGlyph != b.Value.secondGlyph)
                return a.Value.secondGlyph.CompareTo(b.Value.secondGlyph);
            return a.Key.CompareTo(b.Key);
        });
        List<Kerno.KerningPair> sorted = new List<Kerno.KerningPair>(indexed.Count);
        foreach (KeyValuePair<int, Kerno.KerningPair> entry in indexed)
            sorted.Add(entry.Value);
        kerningPairs = sorted;
    }

    private int Find(int firstGlyph, int secondGlyph)
    {
        for (int i = 0; i < kerningPairs.Count; ++i)
            if (kerningPairs[i].firstGlyph == firstGlyph && kerningPairs[i].secondGlyph == secondGlyph)
                return i;
        return -1;
    }
}
