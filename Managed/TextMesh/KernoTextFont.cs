using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Kerno
{
    // Face metrics of a distance-field font, in texels of its atlas at PointSize.
    [Serializable]
    public class FontFaceInfo
    {
        public string Name;
        public float PointSize;
        public float Padding;
        public float LineHeight;
        public float Baseline;
        public float Ascender;
        public float Descender;
        public float CenterLine;
        public float Underline;
        public float UnderlineThickness;
        public float CapitalAdvance;
        public int CharacterCount;
        public float AtlasWidth;
        public float AtlasHeight;
    }

    // A distance-field font: face metrics, glyph and kerning tables, the atlas and the material
    // that draws it. At load it turns its lists into the two lookups the layout reads.
    public class KernoTextFont : ScriptableObject
    {
        public FontFaceInfo faceInfo;
        public Texture2D atlasTexture;
        public Material defaultMaterial;
        [NonSerialized] public Dictionary<int, GlyphInfo> glyphLookup;
        [NonSerialized] public Dictionary<int, KerningPair> kerningLookup;
        public KerningTable kerningTable;
        public List<GlyphInfo> glyphList;
        public Object sourceFontFile;
        public int[] glyphCodes;
        public bool isDirty;
        public float regularWeight;
        public float boldWeight;
        public byte italicSlant;

        public KernoTextFont()
        {
            boldWeight = 0.75f;
            italicSlant = 35;
        }

        public FontFaceInfo FaceInfo
        {
            get { return faceInfo; }
            set { faceInfo = value; }
        }

        public Dictionary<int, GlyphInfo> GlyphLookup
        {
            get { return glyphLookup; }
        }

        public Dictionary<int, KerningPair> KerningLookup
        {
            get { return kerningLookup; }
        }

        public KerningTable KerningTable
        {
            get { return kerningTable; }
            set { kerningTable = value; }
        }

        // The asset's load notification.
        private void OnEnable()
        {
            EnsureLookups();
        }

        public void EnsureLookups()
        {
            if (glyphLookup == null)
                BuildLookups();
        }

        public void AddGlyphs(GlyphInfo[] source)
        {
            if (faceInfo == null || source == null)
            {
                Debug.LogWarning("A font's glyphs were added without face information or source glyphs.");
                return;
            }
            int count = Math.Max(0, Math.Min(faceInfo.CharacterCount, source.Length));
            if (count < faceInfo.CharacterCount)
                Debug.LogWarning("A font's face lists " + faceInfo.CharacterCount + " glyphs but only " + source.Length +
                                 " were given.");
            glyphList = new List<GlyphInfo>(count);
            glyphCodes = new int[count];
            for (int i = 0; i < count; ++i)
            {
                GlyphInfo from = source[i];
                GlyphInfo glyph = new GlyphInfo();
                glyph.id = from.id;
                glyph.x = from.x;
                glyph.y = from.y;
                glyph.width = from.width;
                glyph.height = from.height;
                glyph.xOffset = from.xOffset;
                glyph.yOffset = from.yOffset + faceInfo.Padding;
                glyph.xAdvance = from.xAdvance;
                glyphList.Add(glyph);
                faceInfo.Ascender = Math.Max(faceInfo.Ascender, from.yOffset);
                faceInfo.Descender = Math.Min(faceInfo.Descender, from.yOffset - from.height);
                glyphCodes[i] = from.id;
            }
            glyphList = StableSortByCode(glyphList);
        }

        private static List<GlyphInfo> StableSortByCode(List<GlyphInfo> glyphs)
        {
            List<KeyValuePair<int, GlyphInfo>> indexed = new List<KeyValuePair<int, GlyphInfo>>(glyphs.Count);
            for (int i = 0; i < glyphs.Count; ++i)
                indexed.Add(new KeyValuePair<int, GlyphInfo>(i, glyphs[i]));
            indexed.Sort((a, b) => a.Value.id != b.Value.id ? a.Value.id.CompareTo(b.Value.id) : a.Key.CompareTo(b.Key));
            List<GlyphInfo> sorted = new List<GlyphInfo>(glyphs.Count);
            foreach (KeyValuePair<int, GlyphInfo> entry in indexed)
                sorted.Add(entry.Value);
            return sorted;
        }

        // Builds both lookups. A font may lack the white-space glyphs the layout needs (space,
        // line feed, carriage return, tab): those it lacks are made from its space; codes the
        // font has are kept. The kerning lookup is always built, so kerning works on any font.
        public void BuildLookups()
        {
            if (faceInfo == null)
                return;
            glyphLookup = new Dictionary<int, GlyphInfo>();
            if (glyphList != null)
                foreach (GlyphInfo glyph in glyphList)
                    if (glyph != null && !glyphLookup.ContainsKey(glyph.id))
                        glyphLookup.Add(glyph.id, glyph);

            GlyphInfo space;
            if (!glyphLookup.TryGetValue(32, out space))
            {
                if (!glyphLookup.ContainsKey(10))
                    Debug.Log("The font \"" + faceInfo.Name + "\" has no space glyph; one is made from its point size.");
                space = new GlyphInfo();
                space.id = 32;
                space.xAdvance = faceInfo.PointSize / 4f;
                glyphLookup.Add(32, space);
            }
            if (!glyphLookup.ContainsKey(10))
            {
                GlyphInfo lineFeed = CopyOf(space, 10);
                glyphLookup.Add(10, lineFeed);
                if (!glyphLookup.ContainsKey(13))
                    glyphLookup.Add(13, lineFeed);
            }
            if (!glyphLookup.ContainsKey(9))
            {
                GlyphInfo tab = CopyOf(space, 9);
                tab.width = space.width * 10f;
                tab.xAdvance = space.xAdvance * 10f;
                glyphLookup.Add(9, tab);
            }
            GlyphInfo capital;
            faceInfo.CapitalAdvance = glyphLookup.TryGetValue(65, out capital) ? capital.xAdvance : 0f;

            kerningLookup = new Dictionary<int, KerningPair>();
            if (kerningTable == null || kerningTable.kerningPairs == null)
                return;
            foreach (KerningPair pair in kerningTable.kerningPairs)
            {
                if (pair == null)
                    continue;
                KerningPairKey key = new KerningPairKey(pair.firstGlyph, pair.secondGlyph);
                if (!kerningLookup.ContainsKey(key.key))
                    kerningLookup.Add(key.key, pair);
                else
                    Debug.Log("The kerning pair of " + pair.firstGlyph + " and " + pair.secondGlyph +
                              " is listed again; the later listing is dropped.");
            }
        }

        private static GlyphInfo CopyOf(GlyphInfo source, int code)
        {
            GlyphInfo glyph = new GlyphInfo();
            glyph.id = code;
            glyph.x = source.x;
            glyph.y = source.y;
            glyph.width = source.width;
            glyph.height = source.height;
            glyph.xOffset = source.xOffset;
            glyph.yOffset = source.yOffset;
            glyph.xAdvance = source.xAdvance;
            return glyph;
        }
    }
}
