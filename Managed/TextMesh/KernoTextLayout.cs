using System;
using VantuEngine;

namespace Kerno
{
    // The layout pass: markup, glyphs, kerning, styles, line breaks and the line limit, into
    // the character and line records and one quad per visible character.
    public partial class KernoText
    {
        // Working values of one layout, read by the finishing pass.
        private int layoutCount;
        private int layoutVisibleCount;
        private int layoutLine;
        private int layoutWordCount;
        private float layoutMaxAscender;
        private float layoutMinDescender;
        private Extents layoutTextExtents;

        private static bool IsBreakSpace(int c)
        {
            return c == 32 || c == 9 || c == 10 || c == 13;
        }

        private float ScaleFor(float size)
        {
            return size / font.faceInfo.PointSize * (orthographicMode ? 1f : 0.1f);
        }

        private void ClearVertices()
        {
            if (vertices == null)
                return;
            for (int k = 0; k < vertices.Length; ++k)
                vertices[k] = Vector3.zero;
            if (mesh != null)
                mesh.vertices = vertices;
        }

        public void GenerateTextMesh()
        {
            generationSerial += 1;
            int serial = generationSerial;
            if (font == null || font.glyphLookup == null || font.faceInfo == null || font.faceInfo.PointSize == 0f)
            {
                Debug.Log("The text has no font with glyph lookups to lay out with: " + GetInstanceID());
                return;
            }
            if (charBuffer == null || charBuffer.Length == 0 || charBuffer[0] == 0)
            {
                ClearVertices();
                return;
            }
            SetArraySizes(charBuffer);
            currentFontIndex = 0;
            fontList[0] = font;
            FontFaceInfo face = font.faceInfo;
            currentFontScale = ScaleFor(fontSize);
            float initialScale = currentFontScale;
            currentFontSize = fontSize;
            currentStyle = 0;
            if (paddingDirty)
            {
                paddingDirty = false;
                padding = MaterialProperties.GetPadding(SharedMaterials(), extraPadding, isUsingBold);
                materialExtents = MaterialProperties.GetMaterialExtents(fontSharedMaterial);
            }
            baselineOffset = 0f;
            currentColor = fontColor;
            xAdvance = 0f;
            textInfo.spaceCount = 0;
            lineLength = Math.Min(lineLength, maxLineLength);
            savedWordWrapState = new WordWrapState();
            if (textInfo.lineInfo == null)
                textInfo.lineInfo = new LineInfo[2];
            for (int k = 0; k < textInfo.lineInfo.Length; ++k)
                textInfo.lineInfo[k] = new LineInfo();

            Kerno_CharacterInfo[] records = textInfo.characterInfo;
            bool hasRegularWeight = fontSharedMaterial != null && fontSharedMaterial.HasProperty(MaterialProperties.RegularWeightId);
            int count = 0, visibleCount = 0, line = 0, lastLine = 0, wordCount = 0, lastWordBreak = 0;
            float lineOffset = 0f, maxAscender = 0f, minDescender = 0f;
            Extents textExtents = new Extents(infinityVector, -infinityVector);
            bool ellipsisInserted = false;
            int extentsLine = -1;
            float p = padding;

            for (int i = 0; i < charBuffer.Length && charBuffer[i] != 0; ++i)
            {
                int c = charBuffer[i];
                tagXPosition = -999f;
                tagXOffset = -999f;
                int end;
                if (richText && c == 60 && ParseMarkupTag(charBuffer, i + 1, out end))
                {
                    i = end;
                    if (fontSizeChangedByTag)
                    {
                        currentFontScale = ScaleFor(currentFontSize);
                        layoutChanged = true;
                        fontSizeChangedByTag = false;
                    }
                    if (underlineGlyph != null)
                    {
                        if (tagXPosition != -999f)
                            xAdvance = tagXPosition * underlineGlyph.width * currentFontScale;
                        if (tagXOffset != -999f)
                            xAdvance += tagXOffset * currentFontScale * underlineGlyph.width;
                    }
                    continue;
                }

                bool isMissing = false;
                GlyphInfo g;
                if (!font.glyphLookup.TryGetValue(c, out g))
                {
                    if (font.glyphLookup.TryGetValue(88, out g))
                    {
                        Debug.LogWarning("The character " + c + " is not in the font; it is drawn as a red X.");
                        c = 88;
                        isMissing = true;
                    }
                    else
                    {
                        Debug.LogWarning("The character " + c + " is not in the font, which has no X either; it is left out.");
                        continue;
                    }
                }
                currentGlyph = g;
                records[count] = new Kerno_CharacterInfo();
                records[count].character = (char)c;
                records[count].color = currentColor;
                records[count].style = currentStyle;
                records[count].index = i;

                if (enableKerning && count > 0 && font.kerningLookup != null)
                {
                    KerningPair pair;
                    if (font.kerningLookup.TryGetValue(new KerningPairKey(records[count - 1].character, c).key, out pair))
                        xAdvance += pair.xOffset * currentFontScale;
                }

                float styleWeight, styleSpacing;
                if ((currentStyle & 1) != 0)
                {
                    styleWeight = font.boldWeight;
                    styleSpacing = 1.07f;
                }
                else
                {
                    styleWeight = font.regularWeight;
                    styleSpacing = 1f;
                }
                styleWeight *= 2f;

                float s = currentFontScale;
                Vector3 topLeft = new Vector3(xAdvance + (g.xOffset - p - styleWeight) * s,
                                              (g.yOffset + baselineOffset + p) * s - lineOffset * initialScale, 0f);
                Vector3 bottomLeft = new Vector3(topLeft.x, topLeft.y - (g.height + 2f * p) * s, 0f);
                Vector3 topRight = new Vector3(bottomLeft.x + (g.width + 2f * p + 2f * styleWeight) * s, topLeft.y, 0f);
                Vector3 bottomRight = new Vector3(topRight.x, bottomLeft.y, 0f);
                if ((currentStyle & 2) != 0)
                {
                    float shear = font.italicSlant * 0.01f;
                    float top = shear * (g.yOffset + p + styleWeight) * s;
                    float bottom = shear * ((g.yOffset - g.height) - p - styleWeight) * s;
                    topLeft.x += top;
                    topRight.x += top;
                    bottomLeft.x += bottom;
                    bottomRight.x += bottom;
                }

                records[count].isVisible = false;
                char ch = (char)c;
                if (count > 0 && (char.IsWhiteSpace(ch) || char.IsPunctuation(ch)) &&
                    char.IsLetterOrDigit(records[count - 1].character))
                {
                    wordCount += 1;
                    textInfo.lineInfo[line].wordCount += 1;
                }

                if (IsBreakSpace(c))
                {
                    if (c == 9 || c == 32)
                    {
                        textInfo.lineInfo[line].spaceCount += 1;
                        textInfo.spaceCount += 1;
                    }
                    savedWordWrapState.previousWordBreak = i;
                    savedWordWrapState.totalCharacterCount = count;
                    savedWordWrapState.visibleCharacterCount = visibleCount;
                    savedWordWrapState.xAdvance = xAdvance;
                    savedWordWrapState.fontScale = currentFontScale;
                    savedWordWrapState.baselineOffset = baselineOffset;
                    savedWordWrapState.fontStyle = currentStyle;
                    savedWordWrapState.vertexColor = currentColor;
                    savedWordWrapState.textExtents = textExtents;
                    savedWordWrapState.lineInfo = textInfo.lineInfo[line];
                }
                else
                {
                    int v = visibleCount * 4;
                    records[count].isVisible = true;
                    records[count].vertexIndex = v;
                    vertices[v] = bottomLeft;
                    vertices[v + 1] = topLeft;
                    vertices[v + 2] = bottomRight;
                    vertices[v + 3] = topRight;
                    textExtents.min = new Vector2(Math.Min(textExtents.min.x, bottomLeft.x), Math.Min(textExtents.min.y, bottomLeft.y));
                    textExtents.max = new Vector2(Math.Max(textExtents.max.x, topRight.x), Math.Max(textExtents.max.y, topRight.y));
                    Extents le = textInfo.lineInfo[line].lineExtents;
                    if (line != extentsLine)
                    {
                        // The line's first visible character starts its extents.
                        le = new Extents(infinityVector, -infinityVector);
                        extentsLine = line;
                    }
                    le.min = new Vector2(Math.Min(le.min.x, bottomLeft.x), Math.Min(le.min.y, bottomLeft.y));
                    le.max = new Vector2(Math.Max(le.max.x, topRight.x), Math.Max(le.max.y, topRight.y));
                    textInfo.lineInfo[line].lineExtents = le;

                    if (enableWordWrapping && topRight.x > lineLength)
                    {
                        if (lastWordBreak == savedWordWrapState.previousWordBreak)
                        {
                            // One word wider than the line: without a layout change the mesh
                            // stays; otherwise the line widens to the word and the text is laid
                            // out again. A line already at its largest length cannot widen (the
                            // new pass would hold it there and widen again without end), so the
                            // word runs past it.
                            if (!layoutChanged)
                                return;
                            if (lineLength < maxLineLength)
                            {
                                lineLength = (float)Math.Round(topRight.x * 100f + 0.5f, MidpointRounding.ToEven) / 100f;
                                GenerateTextMesh();
                                layoutChanged = false;
                                return;
                            }
                        }
                        else
                        {
                            count = savedWordWrapState.totalCharacterCount + 1;
                            visibleCount = savedWordWrapState.visibleCharacterCount;
                            textInfo.lineInfo[line] = savedWordWrapState.lineInfo;
                            textExtents = savedWordWrapState.textExtents;
                            currentColor = savedWordWrapState.vertexColor;
                            currentStyle = savedWordWrapState.fontStyle;
                            baselineOffset = savedWordWrapState.baselineOffset;
                            currentFontScale = savedWordWrapState.fontScale;
                            lastWordBreak = i = savedWordWrapState.previousWordBreak;
                            line += 1;
                            if (line >= textInfo.lineInfo.Length)
                                ResizeLineInfo(line);
                            lineOffset += face.LineHeight + lineSpacing;
                            xAdvance = 0f;
                            continue;
                        }
                    }

                    Color32 color = isMissing ? new Color32(255, 0, 0, 255) : overrideColorTags ? fontColor : currentColor;

                    if (maxVisibleLines > 0 && line >= maxVisibleLines && !ellipsisInserted)
                    {
                        ellipsisInserted = true;
                        CutWithEllipsis(savedWordWrapState.previousWordBreak);
                        return;
                    }

                    int alpha = Math.Min(color.a, fontColor.a) / 2;
                    if ((currentStyle & 1) != 0)
                        alpha += 128;
                    color.a = (byte)alpha;
                    vertexColors[v] = vertexColors[v + 1] = vertexColors[v + 2] = vertexColors[v + 3] = color;

                    float uvWeight = hasRegularWeight ? styleWeight : 0f;
                    float W = face.AtlasWidth, H = face.AtlasHeight;
                    float left = (g.x - p - uvWeight) / W;
                    float right = (g.x + p + uvWeight + g.width) / W;
                    float bottomV = 1f - (g.y + p + uvWeight + g.height) / H;
                    float topV = 1f - (g.y - p - uvWeight) / H;
                    uvs[v] = new Vector2(left, bottomV);
                    uvs[v + 1] = new Vector2(left, topV);
                    uvs[v + 2] = new Vector2(right, bottomV);
                    uvs[v + 3] = new Vector2(right, topV);
                    visibleCount += 1;
                }

                records[count].bottomLeft = bottomLeft;
                records[count].topRight = topRight;
                records[count].lineNumber = line;
                float baseLine = topRight.y - (g.yOffset + p) * s;
                records[count].baseLine = baseLine;
                records[count].ascender = baseLine + (face.Ascender + materialExtents.y) * s;
                records[count].descender = baseLine + (face.Descender - materialExtents.w) * s;
                maxAscender = Math.Max(maxAscender, records[count].ascender);
                minDescender = Math.Min(minDescender, records[count].descender);
                records[count].aspectRatio = g.height != 0f ? g.width / g.height : 0f;
                records[count].scale = currentFontScale;
                textInfo.lineInfo[line].characterCount += 1;
                if (line != lastLine)
                {
                    textInfo.lineInfo[line].firstCharacterIndex = count;
                    int previous = lastLine;
                    textInfo.lineInfo[previous].lastCharacterIndex = count - 1;
                    textInfo.lineInfo[previous].characterCount =
                        textInfo.lineInfo[previous].lastCharacterIndex - textInfo.lineInfo[previous].firstCharacterIndex + 1;
                    textInfo.lineInfo[previous].lineLength = records[count - 1].topRight.x - p * currentFontScale;
                }

                if (c == 9)
                {
                    float stop = fontSize * 0.25f;
                    xAdvance = (float)Math.Truncate(xAdvance / stop + 1f) * stop;
                }
                else
                {
                    xAdvance += g.xAdvance * styleSpacing * currentFontScale + characterSpacing;
                }
                lastLine = line;
                if (c == 10 || c == 13)
                {
                    line += 1;
                    if (line >= textInfo.lineInfo.Length)
                        ResizeLineInfo(line);
                    lineOffset += face.LineHeight + lineSpacing;
                    xAdvance = 0f;
                }
                count += 1;
            }

            if (count < records.Length)
                records[count].character = '\0';
            layoutCount = count;
            layoutVisibleCount = visibleCount;
            layoutLine = line;
            layoutWordCount = wordCount;
            layoutMaxAscender = maxAscender;
            layoutMinDescender = minDescender;
            layoutTextExtents = textExtents;
            FinishTextMesh(serial);
        }

        // Lays the text out again cut at the break before the first line beyond the limit, with
        // three full stops at positions 0 and up. The cut is made in a copy, so the source
        // buffer (a character array given once) keeps the whole text for a later, larger limit.
        private void CutWithEllipsis(int wordBreak)
        {
            int start = Math.Max(0, wordBreak - 3);
            int needed = Math.Max(charBuffer.Length, start + 4);
            if (ellipsisBuffer == null || ellipsisBuffer.Length < needed)
                ellipsisBuffer = new int[needed];
            int[] source = charBuffer;
            if (source != ellipsisBuffer)
                Array.Copy(source, ellipsisBuffer, source.Length);
            ellipsisBuffer[start] = 46;
            ellipsisBuffer[start + 1] = 46;
            ellipsisBuffer[start + 2] = 46;
            ellipsisBuffer[start + 3] = 0;
            charBuffer = ellipsisBuffer;
            try
            {
                GenerateTextMesh();
            }
            finally
            {
                charBuffer = source;
            }
        }
    }
}
