using System;
using VantuEngine;

namespace Kerno
{
    // Measures any string with the component's settings into character and line records,
    // without touching the component's mesh or its own records.
    public partial class KernoText
    {
        public TextInfo BuildTextInfo(string source)
        {
            TextInfo info = new TextInfo();
            if (font == null || font.glyphLookup == null || font.faceInfo == null || font.faceInfo.PointSize == 0f)
            {
                Debug.Log("The text has no font with glyph lookups to measure with: " + GetInstanceID());
                return null;
            }
            if (string.IsNullOrEmpty(source))
                return null;
            StringToCharBuffer(source, ref infoCharBuffer);
            // Counting runs the tag parser, which would leave the measured text's bold flag on
            // the component; its own flag (which its padding uses) is kept.
            bool usingBold = isUsingBold;
            int total = CountCharacters(infoCharBuffer);
            isUsingBold = usingBold;
            info.characterInfo = new Kerno_CharacterInfo[total];

            FontFaceInfo face = font.faceInfo;
            currentFontIndex = 0;
            if (fontList != null)
                fontList[0] = font;
            currentFontScale = ScaleFor(fontSize);
            float s0 = currentFontScale;
            int previous = 0;
            currentStyle = 0;
            if (paddingDirty)
            {
                paddingDirty = false;
                padding = MaterialProperties.GetPadding(SharedMaterials(), extraPadding, isUsingBold);
                materialExtents = MaterialProperties.GetMaterialExtents(fontSharedMaterial);
            }
            float sp = 0f, a = 1f, lineOffset = 0f;
            baselineOffset = 0f;
            xAdvance = 0f;
            int line = 0, wordCount = 0, i = 0, lastLineRecorded = 0, lastWrap = 0;
            lineLength = Math.Min(maxLineLength, lineLength);
            savedWordWrapState = new WordWrapState();
            info.lineInfo = new LineInfo[8];
            float p = padding;
            int extentsLine = -1;

            for (int j = 0; j < infoCharBuffer.Length && infoCharBuffer[j] != 0; ++j)
            {
                int c = infoCharBuffer[j];
                tagXPosition = tagXOffset = -999f;
                int end;
                if (richText && c == 60 && ParseMarkupTag(infoCharBuffer, j + 1, out end))
                {
                    j = end;
                    if (underlineGlyph != null)
                    {
                        if (tagXPosition != -999f)
                            xAdvance = tagXPosition * underlineGlyph.width * currentFontScale;
                        if (tagXOffset != -999f)
                            xAdvance += tagXOffset * currentFontScale * underlineGlyph.width;
                    }
                    continue;
                }
                GlyphInfo g;
                if (!font.glyphLookup.TryGetValue(c, out g))
                {
                    if (font.glyphLookup.TryGetValue(88, out g))
                    {
                        Debug.LogWarning("The character " + c + " is not in the font; it is measured as an X.");
                        c = 88;
                    }
                    else
                    {
                        Debug.LogWarning("The character " + c + " is not in the font, which has no X either; it is left out.");
                        continue;
                    }
                }
                currentGlyph = g;
                info.characterInfo[i] = new Kerno_CharacterInfo();
                info.characterInfo[i].character = (char)c;
                info.characterInfo[i].index = j;
                if (enableKerning && i >= 1 && font.kerningLookup != null)
                {
                    KerningPair pair;
                    if (font.kerningLookup.TryGetValue(new KerningPairKey(previous, c).key, out pair))
                        xAdvance += pair.xOffset * currentFontScale;
                }
                if ((currentStyle & 1) != 0)
                {
                    sp = font.boldWeight * 2f;
                    a = 1.07f;
                }
                else
                {
                    sp = font.regularWeight * 2f;
                    a = 1f;
                }
                float s = currentFontScale, b = baselineOffset;
                Vector3 topLeft = new Vector3(xAdvance + (g.xOffset - p - sp) * s, (g.yOffset + b + p) * s - lineOffset * s0, 0f);
                Vector3 bottomLeft = new Vector3(topLeft.x, topLeft.y - (g.height + 2f * p) * s, 0f);
                Vector3 topRight = new Vector3(bottomLeft.x + (g.width + 2f * p + 2f * sp) * s, topLeft.y, 0f);
                if ((currentStyle & 2) != 0)
                {
                    float k = font.italicSlant * 0.01f;
                    topLeft.x += k * (g.yOffset + p + sp) * s;
                    topRight.x += k * (g.yOffset + p + sp) * s;
                    bottomLeft.x += k * (g.yOffset - g.height - p - sp) * s;
                }
                char ch = (char)c;
                if (i > 0 && (char.IsWhiteSpace(ch) || char.IsPunctuation(ch)) &&
                    char.IsLetterOrDigit(info.characterInfo[i - 1].character))
                {
                    wordCount += 1;
                    info.lineInfo[line].wordCount += 1;
                }
                if (c == 9 || c == 32 || c == 10 || c == 13)
                {
                    if (c == 9 || c == 32)
                    {
                        info.lineInfo[line].spaceCount += 1;
                        info.spaceCount += 1;
                    }
                    savedWordWrapState.previousWordBreak = j;
                    savedWordWrapState.totalCharacterCount = i;
                    savedWordWrapState.xAdvance = xAdvance;
                    savedWordWrapState.fontScale = currentFontScale;
                    savedWordWrapState.baselineOffset = baselineOffset;
                    savedWordWrapState.fontStyle = currentStyle;
                    savedWordWrapState.vertexColor = currentColor;
                    savedWordWrapState.lineInfo = info.lineInfo[line];
                }
                else
                {
                    Extents le = info.lineInfo[line].lineExtents;
                    if (line != extentsLine)
                    {
                        le = new Extents(infinityVector, -infinityVector);
                        extentsLine = line;
                    }
                    le.min = new Vector2(Math.Min(le.min.x, bottomLeft.x), Math.Min(le.min.y, bottomLeft.y));
                    le.max = new Vector2(Math.Max(le.max.x, topRight.x), Math.Max(le.max.y, topLeft.y));
                    info.lineInfo[line].lineExtents = le;
                    if (enableWordWrapping && lineLength < topRight.x)
                    {
                        if (savedWordWrapState.previousWordBreak == lastWrap)
                        {
                            // The mesh pass holds the widened line at its largest length.
                            if (layoutChanged)
                            {
                                lineLength = (float)Math.Round(topRight.x * 100f + 0.5f, MidpointRounding.ToEven) / 100f;
                                GenerateTextMesh();
                                layoutChanged = false;
                            }
                            Debug.Log("A word on line " + line + " of the measured text is wider than the line.");
                            return null;
                        }
                        i = savedWordWrapState.totalCharacterCount + 1;
                        currentColor = savedWordWrapState.vertexColor;
                        currentStyle = savedWordWrapState.fontStyle;
                        baselineOffset = savedWordWrapState.baselineOffset;
                        currentFontScale = savedWordWrapState.fontScale;
                        info.lineInfo[line] = savedWordWrapState.lineInfo;
                        j = savedWordWrapState.previousWordBreak;
                        lastWrap = j;
                        line += 1;
                        if (line >= info.lineInfo.Length)
                            Array.Resize(ref info.lineInfo, Mathf.NextPowerOfTwo(line + 1));
                        lineOffset += face.LineHeight + lineSpacing;
                        xAdvance = 0f;
                        previous = info.characterInfo[i - 1].character;
                        continue;
                    }
                }
                info.characterInfo[i].bottomLeft = bottomLeft;
                info.characterInfo[i].topRight = topRight;
                info.characterInfo[i].lineNumber = line;
                info.lineInfo[line].characterCount += 1;
                if (line != lastLineRecorded)
                {
                    info.lineInfo[line].firstCharacterIndex = i;
                    int before = lastLineRecorded;
                    info.lineInfo[before].lastCharacterIndex = i - 1;
                    info.lineInfo[before].characterCount =
                        info.lineInfo[before].lastCharacterIndex - info.lineInfo[before].firstCharacterIndex + 1;
                    info.lineInfo[before].lineLength = info.characterInfo[i - 1].topRight.x - p * s;
                    lastLineRecorded = line;
                }
                if (c == 9)
                {
                    float stop = fontSize * 0.25f;
                    xAdvance = (float)Math.Truncate(xAdvance / stop + 1f) * stop;
                }
                else
                {
                    xAdvance += g.xAdvance * a * s + characterSpacing;
                }
                if (c == 10 || c == 13)
                {
                    line += 1;
                    if (line >= info.lineInfo.Length)
                        Array.Resize(ref info.lineInfo, Mathf.NextPowerOfTwo(line + 1));
                    lineOffset += face.LineHeight + lineSpacing;
                    xAdvance = 0f;
                }
                i += 1;
                previous = c;
            }
            if (i > 0)
            {
                info.lineInfo[line].lastCharacterIndex = i - 1;
                info.lineInfo[line].characterCount =
                    info.lineInfo[line].lastCharacterIndex - info.lineInfo[line].firstCharacterIndex + 1;
                info.lineInfo[line].lineLength = info.characterInfo[i - 1].topRight.x - p * currentFontScale;
            }
            info.characterCount = i;
            info.lineCount = line + 1;
            info.wordCount = wordCount;
            return info;
        }
    }
}
