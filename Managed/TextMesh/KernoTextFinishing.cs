using System;
using VantuEngine;

namespace Kerno
{
    // The finishing pass: anchor, line alignment, the second texture coordinates, visibility
    // limits and underlines, then the upload (or the hand-over to the warp).
    public partial class KernoText
    {
        private static float Ratio(float value, float range)
        {
            return range != 0f ? value / range : 0f;
        }

        private void FinishTextMesh(int serial)
        {
            int count = layoutCount, visibleCount = layoutVisibleCount;
            Extents textExtents = layoutTextExtents;
            Kerno_CharacterInfo[] records = textInfo.characterInfo;
            LineInfo[] lines = textInfo.lineInfo;
            if (visibleCount == 0)
            {
                ClearVertices();
                return;
            }
            int last = layoutLine;
            lines[last].lastCharacterIndex = count - 1;
            lines[last].characterCount = lines[last].lastCharacterIndex - lines[last].firstCharacterIndex + 1;
            lines[last].lineLength = records[count - 1].topRight.x - padding * currentFontScale;
            for (int k = visibleCount * 4; k < vertices.Length; ++k)
                vertices[k] = Vector3.zero;

            float previousAnchorX = anchorOffset.x;
            float A = layoutMaxAscender, D = layoutMinDescender;
            float minX = textExtents.min.x, maxX = textExtents.max.x;
            float r = padding * currentFontScale;
            switch (anchor)
            {
            case KernoAnchor.TopLeft: anchorOffset = new Vector3(0f, -A, 0f); break;
            case KernoAnchor.Top: anchorOffset = new Vector3(-(minX + maxX) / 2f, -A, 0f); break;
            case KernoAnchor.TopRight: anchorOffset = new Vector3(-maxX + r, -A, 0f); break;
            case KernoAnchor.Left: anchorOffset = new Vector3(0f, -(A + D) / 2f, 0f); break;
            case KernoAnchor.Center: anchorOffset = new Vector3(-(minX + maxX) / 2f, -(A + D) / 2f, 0f); break;
            case KernoAnchor.Right: anchorOffset = new Vector3(-maxX + r, -(A + D) / 2f, 0f); break;
            case KernoAnchor.BottomLeft: anchorOffset = new Vector3(0f, -D, 0f); break;
            case KernoAnchor.Bottom: anchorOffset = new Vector3(-(minX + maxX) / 2f, -D, 0f); break;
            case KernoAnchor.BottomRight: anchorOffset = new Vector3(-maxX + r, -D, 0f); break;
            case KernoAnchor.BaseLine: anchorOffset = Vector3.zero; break;
            }
            if (anchorDampening && underlineGlyph != null && previousAnchorX != 0f &&
                Math.Abs(previousAnchorX - anchorOffset.x) < underlineGlyph.width * currentFontScale * 0.4f)
                anchorOffset.x = previousAnchorX;

            Vector3 justifyOffset = Vector3.zero;
            int lastJustifiedLine = 0, vertexCursor = 0, lineCount = 0;
            bool underlineActive = false;
            Vector3 underlineStart = Vector3.zero, underlineEnd = Vector3.zero;
            int underlineVertexIndex = 4 * visibleCount;
            float zScale = cachedTransform != null ? cachedTransform.lossyScale.z : 1f;
            float underlineY = font.faceInfo.Underline * currentFontScale;

            for (int k = 0; k < count; ++k)
            {
                Kerno_CharacterInfo R = records[k];
                LineInfo L = lines[R.lineNumber];
                lineCount = R.lineNumber + 1;
                switch (alignment)
                {
                case KernoLineAlignment.Left:
                    justifyOffset = Vector3.zero;
                    break;
                case KernoLineAlignment.Center:
                    justifyOffset = new Vector3((minX + maxX) / 2f - (L.lineExtents.min.x + L.lineExtents.max.x) / 2f, 0f, 0f);
                    break;
                case KernoLineAlignment.Right:
                    justifyOffset = new Vector3(maxX - L.lineExtents.max.x, 0f, 0f);
                    break;
                case KernoLineAlignment.Justified:
                {
                    char lastChar = records[L.lastCharacterIndex].character;
                    if (char.IsWhiteSpace(lastChar) && !char.IsControl(lastChar) && R.lineNumber < last)
                    {
                        // The line's free space goes to its inner spaces (1 - ratio) and to the
                        // steps between its letters (ratio), accumulating along the line: the
                        // first letter stays, the last ends at maxX. Adding both shares to every
                        // character, the first one and the wrap space included, would make the
                        // line overshoot or fall short of maxX (a wrong layout). A line without
                        // inner spaces gives the whole gap to its letters, one without letter
                        // steps to its spaces, and a single letter does not move.
                        float gap = maxX - L.lineExtents.max.x;
                        int spaceSteps = L.spaceCount - 1;
                        int letterSteps = L.characterCount - L.spaceCount - 1;
                        float spaceShare = 0f, letterShare = 0f;
                        if (spaceSteps > 0 && letterSteps > 0)
                        {
                            spaceShare = gap * (1f - wordWrappingRatio) / spaceSteps;
                            letterShare = gap * wordWrappingRatio / letterSteps;
                        }
                        else if (spaceSteps > 0)
                            spaceShare = gap / spaceSteps;
                        else if (letterSteps > 0)
                            letterShare = gap / letterSteps;
                        if (R.lineNumber != lastJustifiedLine || k == 0)
                            justifyOffset = Vector3.zero;
                        else if (k != L.lastCharacterIndex)
                            justifyOffset.x += R.character == 9 || R.character == 32 ? spaceShare
                                                                                     : letterShare;
                    }
                    else
                    {
                        justifyOffset = Vector3.zero;
                    }
                    lastJustifiedLine = R.lineNumber;
                    break;
                }
                }
                Vector3 offset = anchorOffset + justifyOffset;

                if (R.isVisible)
                {
                    int v = vertexCursor;
                    float x0 = 0f, x2 = 1f, x3 = 1f;
                    float y0 = 0f, y1 = 1f, y3 = 1f;
                    switch (verticalMapping)
                    {
                    case KernoUvMapping.Line:
                        y0 = Ratio(vertices[v].y - L.lineExtents.min.y, L.lineExtents.max.y - L.lineExtents.min.y);
                        y1 = Ratio(vertices[v + 1].y - L.lineExtents.min.y, L.lineExtents.max.y - L.lineExtents.min.y);
                        y3 = y1;
                        break;
                    case KernoUvMapping.Paragraph:
                        y0 = Ratio(vertices[v].y - textExtents.min.y, textExtents.max.y - textExtents.min.y);
                        y1 = Ratio(vertices[v + 1].y - textExtents.min.y, textExtents.max.y - textExtents.min.y);
                        y3 = y1;
                        break;
                    }
                    switch (horizontalMapping)
                    {
                    case KernoUvMapping.Line:
                        for (int q = 0; q < 4; ++q)
                        {
                            float value = alignment == KernoLineAlignment.Justified
                                              ? Ratio(vertices[v + q].x + justifyOffset.x - minX, maxX - minX)
                                              : Ratio(vertices[v + q].x - L.lineExtents.min.x,
                                                      L.lineExtents.max.x - L.lineExtents.min.x);
                            if (q == 0) x0 = value; else if (q == 2) x2 = value; else if (q == 3) x3 = value;
                        }
                        break;
                    case KernoUvMapping.Paragraph:
                        x0 = Ratio(vertices[v].x + justifyOffset.x - minX, maxX - minX);
                        x2 = Ratio(vertices[v + 2].x + justifyOffset.x - minX, maxX - minX);
                        x3 = Ratio(vertices[v + 3].x + justifyOffset.x - minX, maxX - minX);
                        break;
                    case KernoUvMapping.MatchAspect:
                    {
                        if (verticalMapping == KernoUvMapping.MatchAspect)
                        {
                            Debug.Log("Both texture mappings of the text match the aspect; the horizontal one starts from the vertical values already there.");
                            y0 = uvs2[v].y;
                            y1 = uvs2[v + 1].y;
                            y3 = uvs2[v + 3].y;
                        }
                        float a = R.aspectRatio;
                        float o = (1f - (y0 + y1) * a) / 2f;
                        x0 = y0 * a + o;
                        x2 = y1 * a + o;
                        x3 = x2;
                        break;
                    }
                    }
                    if (verticalMapping == KernoUvMapping.MatchAspect)
                    {
                        float a = R.aspectRatio;
                        float o = (1f - Ratio(x0 + x2, a)) / 2f;
                        y0 = o + Ratio(x0, a);
                        y1 = o + Ratio(x2, a);
                        y3 = y1;
                    }
                    float S = R.scale * zScale;
                    float fx = (float)Math.Floor(x0), fy = (float)Math.Floor(y0);
                    x0 -= fx;
                    x3 -= fx;
                    y0 -= fy;
                    y3 -= fy;
                    uvs2[v] = PackUV(x0, y0, S);
                    uvs2[v + 1] = PackUV(x0, y3, S);
                    uvs2[v + 2] = PackUV(x3, y0, S);
                    uvs2[v + 3] = PackUV(x3, y3, S);

                    bool shown = (maxVisibleCharacters == -1 || k < maxVisibleCharacters) &&
                                 (maxVisibleLines == -1 || R.lineNumber < maxVisibleLines);
                    for (int q = 0; q < 4; ++q)
                        vertices[v + q] = shown ? vertices[v + q] + offset : Vector3.zero;
                    vertexCursor += 4;
                }

                records[k].bottomLeft += offset;
                records[k].topRight += offset;
                records[k].ascender += offset.y;
                records[k].descender += offset.y;
                records[k].baseLine += offset.y;
                R = records[k];

                if (underlineGlyph == null)
                    continue; // strips are measured by the underscore: without it, no underlines
                if ((R.style & 4) != 0 && R.character != 10 && R.character != 13)
                {
                    if (!underlineActive)
                    {
                        underlineActive = true;
                        underlineStart = new Vector3(R.bottomLeft.x, R.baseLine + underlineY, 0f);
                    }
                    if (k == count - 1)
                    {
                        underlineEnd = new Vector3(R.topRight.x, R.baseLine + underlineY, 0f);
                        AddUnderlineStrip(underlineStart, underlineEnd, ref underlineVertexIndex);
                        if (generationSerial != serial)
                            return; // the strip grew the arrays and laid the text out anew
                    }
                }
                else if (underlineActive)
                {
                    underlineActive = false;
                    Kerno_CharacterInfo before = records[k - 1];
                    underlineEnd = new Vector3(before.topRight.x, before.baseLine + underlineY, 0f);
                    AddUnderlineStrip(underlineStart, underlineEnd, ref underlineVertexIndex);
                    if (generationSerial != serial)
                        return;
                }
            }

            textInfo.characterCount = count;
            textInfo.lineCount = lineCount;
            textInfo.wordCount = layoutWordCount;
            if (!enableVertexEffect || vertexEffect == null || !vertexEffect.warpEnabled)
            {
                if (mesh != null)
                {
                    mesh.MarkDynamic();
                    mesh.vertices = vertices;
                    mesh.uv = uvs;
                    mesh.uv2 = uvs2;
                    mesh.colors32 = vertexColors;
                }
                textInfo.meshInfo.vertices = vertices;
                textInfo.meshInfo.uvs = uvs;
                textInfo.meshInfo.uvs2 = uvs2;
                textInfo.meshInfo.colors = vertexColors;
                Vector3 center = new Vector3((textExtents.min.x + textExtents.max.x) / 2f,
                                             (textExtents.min.y + textExtents.max.y) / 2f, 0f) + anchorOffset;
                Vector3 size = new Vector3(textExtents.max.x - textExtents.min.x, textExtents.max.y - textExtents.min.y, 0f);
                if (mesh != null)
                    mesh.bounds = new Bounds(center, size);
            }
            else
            {
                SetEffectMeshArrays(records, count, vertices, uvs, uvs2, vertexColors, normals, tangents);
                vertexEffect.WarpText();
            }
            layoutChanged = false;
        }

        // One underline as three quads from the underscore glyph: two end caps and a stretched
        // middle. When the arrays are full they grow and the text is laid out anew instead.
        public void AddUnderlineStrip(Vector3 start, Vector3 end, ref int index)
        {
            if (index + 12 > vertices.Length)
            {
                SetMeshArrays((index + 12) / 4 + 16);
                GenerateTextMesh();
                return;
            }
            start.y = end.y = Math.Min(start.y, end.y);
            GlyphInfo g = underlineGlyph;
            float s = currentFontScale, p = padding;
            float h = g.width / 2f * s;
            if (end.x - start.x < g.width * s)
                h = (end.x - start.x) / 2f;
            float bottom = -(g.height + p) * s, top = p * s;
            int i = index;
            vertices[i] = start + new Vector3(0f, bottom, 0f);
            vertices[i + 1] = start + new Vector3(0f, top, 0f);
            vertices[i + 2] = vertices[i] + new Vector3(h, 0f, 0f);
            vertices[i + 3] = start + new Vector3(h, top, 0f);
            vertices[i + 4] = vertices[i + 2];
            vertices[i + 5] = vertices[i + 3];
            vertices[i + 6] = end + new Vector3(-h, bottom, 0f);
            vertices[i + 7] = end + new Vector3(-h, top, 0f);
            vertices[i + 8] = vertices[i + 6];
            vertices[i + 9] = vertices[i + 7];
            vertices[i + 10] = end + new Vector3(0f, bottom, 0f);
            vertices[i + 11] = end + new Vector3(0f, top, 0f);

            FontFaceInfo face = font.faceInfo;
            float W = face.AtlasWidth, H = face.AtlasHeight;
            float left = (g.x - p) / W, middle = (g.x + p + g.width / 2f) / W, right = (g.x + p + g.width) / W;
            float bottomV = 1f - (g.y + p + g.height) / H, topV = 1f - (g.y - p) / H;
            float[] us = { left, middle, middle - 0.001f * middle, middle + 0.001f * middle, middle, right };
            for (int q = 0; q < 6; ++q)
            {
                uvs[i + 2 * q] = new Vector2(us[q], bottomV);
                uvs[i + 2 * q + 1] = new Vector2(us[q], topV);
            }

            float S = currentFontScale * (cachedTransform != null ? cachedTransform.lossyScale.z : 1f);
            float length = end.x - start.x;
            for (int q = 0; q < 6; ++q)
            {
                float f = q == 0 ? 0f : q == 5 ? 1f : Ratio(vertices[i + 2 * q].x - start.x, length);
                uvs2[i + 2 * q] = PackUV(f, 0f, S);
                uvs2[i + 2 * q + 1] = PackUV(f, 1f, S);
            }
            Color32 color = fontColor;
            color.a = (byte)(color.a / 2);
            for (int q = 0; q < 12; ++q)
                vertexColors[i + q] = color;
            index += 12;
        }

        public Vector2 PackUV(float x, float y, float scale)
        {
            x = (x % 4f) / 4f;
            y = (y % 4f) / 4f;
            return new Vector2((float)Math.Round(x * 4096f, MidpointRounding.ToEven) + y, scale);
        }
    }
}
