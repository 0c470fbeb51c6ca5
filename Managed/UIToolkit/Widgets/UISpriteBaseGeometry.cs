using VantuEngine;

// The tiled, filled and advanced kinds of the sprite geometry.
public abstract partial class UISpriteBase
{
    // The border columns and rows of the nine-cell layout, with the flip in the texture corners.
    private void SliceCorners(Vector4 v, Vector4 b)
    {
        Vector2[] P = scratchPositions;
        Vector2[] U = scratchUVs;
        P[0] = new Vector2(v.x, v.y);
        P[3] = new Vector2(v.z, v.w);
        if (flip == UISpriteFlip.Horizontally || flip == UISpriteFlip.Both)
        {
            P[1].x = P[0].x + b.z;
            P[2].x = P[3].x - b.x;
            U[0].x = outerUV.xMax;
            U[1].x = innerUV.xMax;
            U[2].x = innerUV.xMin;
            U[3].x = outerUV.xMin;
        }
        else
        {
            P[1].x = P[0].x + b.x;
            P[2].x = P[3].x - b.z;
            U[0].x = outerUV.xMin;
            U[1].x = innerUV.xMin;
            U[2].x = innerUV.xMax;
            U[3].x = outerUV.xMax;
        }
        if (flip == UISpriteFlip.Vertically || flip == UISpriteFlip.Both)
        {
            P[1].y = P[0].y + b.w;
            P[2].y = P[3].y - b.y;
            U[0].y = outerUV.yMax;
            U[1].y = innerUV.yMax;
            U[2].y = innerUV.yMin;
            U[3].y = outerUV.yMin;
        }
        else
        {
            P[1].y = P[0].y + b.y;
            P[2].y = P[3].y - b.w;
            U[0].y = outerUV.yMin;
            U[1].y = innerUV.yMin;
            U[2].y = innerUV.yMax;
            U[3].y = outerUV.yMax;
        }
    }

    // The size of one tile in the widget's units, or zero without a texture.
    private Vector2 TileSize(Texture tex)
    {
        Vector2 size = new Vector2(innerUV.width * tex.width, innerUV.height * tex.height);
        return size * PixelSize;
    }

    // Tiles past the draw batch's vertex limit could never be drawn: a fill stops there with a
    // line in the log rather than growing the widget's lists without bound.
    private bool RoomForQuad(BetterList<Vector3> verts, ref bool reported)
    {
        if (verts.count + 4 < UIDrawBatch.VertexLimit)
            return true;
        if (!reported)
        {
            reported = true;
            Debug.LogWarning("The sprite " + name + " stops tiling at " + verts.count + " vertices, the most one " +
                             "draw batch holds", this);
        }
        return false;
    }

    private static void AppendQuad(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols,
                                   float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
                                   Color32 c)
    {
        verts.Add(new Vector3(x0, y0));
        verts.Add(new Vector3(x0, y1));
        verts.Add(new Vector3(x1, y1));
        verts.Add(new Vector3(x1, y0));
        uvs.Add(new Vector2(s0, t0));
        uvs.Add(new Vector2(s0, t1));
        uvs.Add(new Vector2(s1, t1));
        uvs.Add(new Vector2(s1, t0));
        cols.Add(c);
        cols.Add(c);
        cols.Add(c);
        cols.Add(c);
    }

    // Tiles from the bottom left of the area, right and up; the last column and row are cut to
    // the area with their texture coordinates cut alike. False when the vertex limit stopped it.
    private bool TileArea(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols,
                          Vector4 v, Vector2 size, float s0, float t0, float s1, float t1, Color32 c,
                          ref bool reported)
    {
        for (float y0 = v.y; y0 < v.w; y0 += size.y)
        {
            float y1 = y0 + size.y, tt = t1;
            if (y1 > v.w)
            {
                tt = Mathf.Lerp(t0, t1, (v.w - y0) / size.y);
                y1 = v.w;
            }
            for (float x0 = v.x; x0 < v.z; x0 += size.x)
            {
                float x1 = x0 + size.x, ss = s1;
                if (x1 > v.z)
                {
                    ss = Mathf.Lerp(s0, s1, (v.z - x0) / size.x);
                    x1 = v.z;
                }
                if (!RoomForQuad(verts, ref reported))
                    return false;
                AppendQuad(verts, uvs, cols, x0, y0, x1, y1, s0, t0, ss, tt, c);
            }
        }
        return true;
    }

    public void FillTiled(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        Texture tex = MainTexture;
        if (tex == null)
            return;
        Vector2 size = TileSize(tex);
        if (size.x < 2f || size.y < 2f)
            return;
        Color32 c = GetDrawingColor();
        Vector4 v = DrawingDimensions;
        float s0, s1, t0, t1;
        if (flip == UISpriteFlip.Horizontally || flip == UISpriteFlip.Both)
        {
            s0 = innerUV.xMax;
            s1 = innerUV.xMin;
        }
        else
        {
            s0 = innerUV.xMin;
            s1 = innerUV.xMax;
        }
        if (flip == UISpriteFlip.Vertically || flip == UISpriteFlip.Both)
        {
            t0 = innerUV.yMax;
            t1 = innerUV.yMin;
        }
        else
        {
            t0 = innerUV.yMin;
            t1 = innerUV.yMax;
        }
        bool reported = false;
        TileArea(verts, uvs, cols, v, size, s0, t0, s1, t1, c, ref reported);
    }

    public void FillFilled(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        if (fillAmount < 0.001f)
            return;
        Vector4 v = DrawingDimensions;
        Vector4 u = GetDrawingUVs();
        Color32 c = GetDrawingColor();
        if (fillDirection == UIFillDirection.Horizontal)
        {
            float f = (u.z - u.x) * fillAmount;
            if (invertFill)
            {
                v.x = v.z - (v.z - v.x) * fillAmount;
                u.x = u.z - f;
            }
            else
            {
                v.z = v.x + (v.z - v.x) * fillAmount;
                u.z = u.x + f;
            }
        }
        else if (fillDirection == UIFillDirection.Vertical)
        {
            float f = (u.w - u.y) * fillAmount;
            if (invertFill)
            {
                v.y = v.w - (v.w - v.y) * fillAmount;
                u.y = u.w - f;
            }
            else
            {
                v.w = v.y + (v.w - v.y) * fillAmount;
                u.w = u.y + f;
            }
        }
        Vector2[] P = scratchPositions;
        Vector2[] U = scratchUVs;
        P[0] = new Vector2(v.x, v.y);
        P[1] = new Vector2(v.x, v.w);
        P[2] = new Vector2(v.z, v.w);
        P[3] = new Vector2(v.z, v.y);
        U[0] = new Vector2(u.x, u.y);
        U[1] = new Vector2(u.x, u.w);
        U[2] = new Vector2(u.z, u.w);
        U[3] = new Vector2(u.z, u.y);
        if (fillAmount < 1f)
        {
            if (fillDirection == UIFillDirection.Radial90)
            {
                if (RadialCut(P, U, fillAmount, invertFill, 0))
                    AppendCorners(verts, uvs, cols, c);
                return;
            }
            if (fillDirection == UIFillDirection.Radial180)
            {
                for (int side = 0; side < 2; ++side)
                {
                    float a0 = side == 0 ? 0f : 0.5f, a1 = side == 0 ? 0.5f : 1f;
                    Quarter(v, u, a0, a1, 0f, 1f);
                    float value = invertFill ? fillAmount * 2f - (1 - side) : fillAmount * 2f - side;
                    if (RadialCut(P, U, Mathf.Clamp01(value), !invertFill, UIMath.RepeatIndex(side + 3, 4)))
                        AppendCorners(verts, uvs, cols, c);
                }
                return;
            }
            if (fillDirection == UIFillDirection.Radial360)
            {
                for (int q = 0; q < 4; ++q)
                {
                    float a0 = q < 2 ? 0f : 0.5f, a1 = q < 2 ? 0.5f : 1f;
                    float b0 = q == 0 || q == 3 ? 0f : 0.5f, b1 = q == 0 || q == 3 ? 0.5f : 1f;
                    Quarter(v, u, a0, a1, b0, b1);
                    int k = UIMath.RepeatIndex(q + 2, 4);
                    float value = invertFill ? fillAmount * 4f - k : fillAmount * 4f - (3 - k);
                    if (RadialCut(P, U, Mathf.Clamp01(value), invertFill, k))
                        AppendCorners(verts, uvs, cols, c);
                }
                return;
            }
        }
        AppendCorners(verts, uvs, cols, c);
    }

    // A part of the quad between the fractions a (across) and b (up) of both rectangles.
    private static void Quarter(Vector4 v, Vector4 u, float a0, float a1, float b0, float b1)
    {
        Vector2[] P = scratchPositions;
        Vector2[] U = scratchUVs;
        P[0].x = P[1].x = Mathf.Lerp(v.x, v.z, a0);
        P[2].x = P[3].x = Mathf.Lerp(v.x, v.z, a1);
        P[0].y = P[3].y = Mathf.Lerp(v.y, v.w, b0);
        P[1].y = P[2].y = Mathf.Lerp(v.y, v.w, b1);
        U[0].x = U[1].x = Mathf.Lerp(u.x, u.z, a0);
        U[2].x = U[3].x = Mathf.Lerp(u.x, u.z, a1);
        U[0].y = U[3].y = Mathf.Lerp(u.y, u.w, b0);
        U[1].y = U[2].y = Mathf.Lerp(u.y, u.w, b1);
    }

    private static void AppendCorners(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols,
                                      Color32 c)
    {
        Vector2[] P = scratchPositions;
        Vector2[] U = scratchUVs;
        for (int i = 0; i < 4; ++i)
        {
            verts.Add(new Vector3(P[i].x, P[i].y));
            uvs.Add(U[i]);
            cols.Add(c);
        }
    }

    // Cuts the quad along a ray from one of its corners; the positions and the texture
    // coordinates are cut alike, so that the picture is not stretched. False: nothing to draw.
    public static bool RadialCut(Vector2[] xy, Vector2[] uv, float fill, bool invert, int corner)
    {
        if (fill < 0.001f)
            return false;
        if ((corner & 1) == 1)
            invert = !invert;
        if (!invert && fill > 0.999f)
            return true;
        float angle = Mathf.Clamp01(fill);
        if (invert)
            angle = 1f - angle;
        angle *= 1.5707964f;
        float cs = Mathf.Cos(angle);
        float sn = Mathf.Sin(angle);
        RadialCutCorner(xy, cs, sn, invert, corner);
        RadialCutCorner(uv, cs, sn, invert, corner);
        return true;
    }

    public static void RadialCutCorner(Vector2[] xy, float cos, float sin, bool invert, int corner)
    {
        int i0 = corner;
        int i1 = UIMath.RepeatIndex(corner + 1, 4);
        int i2 = UIMath.RepeatIndex(corner + 2, 4);
        int i3 = UIMath.RepeatIndex(corner + 3, 4);
        if ((corner & 1) == 1)
        {
            if (sin > cos)
            {
                cos /= sin;
                sin = 1f;
                if (invert)
                {
                    xy[i1].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
                    xy[i2].x = xy[i1].x;
                }
            }
            else if (cos > sin)
            {
                sin /= cos;
                cos = 1f;
                if (!invert)
                {
                    xy[i2].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
                    xy[i3].y = xy[i2].y;
                }
            }
            else
            {
                cos = 1f;
                sin = 1f;
            }
            if (!invert)
                xy[i3].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
            else
                xy[i1].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
        }
        else
        {
            if (cos > sin)
            {
                sin /= cos;
                cos = 1f;
                if (!invert)
                {
                    xy[i1].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
                    xy[i2].y = xy[i1].y;
                }
            }
            else if (sin > cos)
            {
                cos /= sin;
                sin = 1f;
                if (invert)
                {
                    xy[i2].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
                    xy[i3].x = xy[i2].x;
                }
            }
            else
            {
                cos = 1f;
                sin = 1f;
            }
            if (invert)
                xy[i3].y = Mathf.Lerp(xy[i0].y, xy[i2].y, sin);
            else
                xy[i1].x = Mathf.Lerp(xy[i0].x, xy[i2].x, cos);
        }
    }

    public void FillAdvanced(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols)
    {
        Texture tex = MainTexture;
        if (tex == null)
            return;
        Vector4 b = Border * PixelSize;
        if (b.x == 0f && b.y == 0f && b.z == 0f && b.w == 0f)
        {
            SimpleFill(verts, uvs, cols);
            return;
        }
        Color32 c = GetDrawingColor();
        Vector4 v = DrawingDimensions;
        Vector2 tile = TileSize(tex);
        if (tile.x < 1f)
            tile.x = 1f;
        if (tile.y < 1f)
            tile.y = 1f;
        SliceCorners(v, b);
        Vector2[] P = scratchPositions;
        Vector2[] U = scratchUVs;
        bool reported = false;
        for (int x = 0; x < 3; ++x)
        {
            int x2 = x + 1;
            for (int y = 0; y < 3; ++y)
            {
                int y2 = y + 1;
                Vector4 cell = new Vector4(P[x].x, P[y].y, P[x2].x, P[y2].y);
                UIPartFill part;
                if (x == 1 && y == 1)
                    part = centerPart;
                else if (x == 1)
                    part = y == 0 ? bottomPart : topPart;
                else if (y == 1)
                    part = x == 0 ? leftPart : rightPart;
                else
                    part = UIPartFill.Sliced;
                if (part == UIPartFill.Sliced)
                {
                    if (!RoomForQuad(verts, ref reported))
                        return;
                    AppendQuad(verts, uvs, cols, cell.x, cell.y, cell.z, cell.w, U[x].x, U[y].y, U[x2].x, U[y2].y, c);
                }
                else if (part == UIPartFill.Tiled)
                {
                    bool done;
                    if (x == 1 && y == 1)
                        done = TileArea(verts, uvs, cols, cell, tile, U[1].x, U[1].y, U[2].x, U[2].y, c, ref reported);
                    else if (x == 1)
                        done = TileAcross(verts, uvs, cols, y, tile.x, c, ref reported);
                    else
                        done = TileUp(verts, uvs, cols, x, tile.y, c, ref reported);
                    if (!done)
                        return;
                }
            }
        }
    }

    // The bottom or top edge of the nine cells (row y), repeated along its length between the
    // inner columns; each tile keeps the edge's full thickness.
    private bool TileAcross(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols, int y,
                            float tileX, Color32 c, ref bool reported)
    {
        Vector2[] P = scratchPositions;
        Vector2[] U = scratchUVs;
        for (float x0 = P[1].x; x0 < P[2].x; x0 += tileX)
        {
            float x1 = x0 + tileX, ss = U[2].x;
            if (x1 > P[2].x)
            {
                ss = Mathf.Lerp(U[1].x, U[2].x, (P[2].x - x0) / tileX);
                x1 = P[2].x;
            }
            if (!RoomForQuad(verts, ref reported))
                return false;
            AppendQuad(verts, uvs, cols, x0, P[y].y, x1, P[y + 1].y, U[1].x, U[y].y, ss, U[y + 1].y, c);
        }
        return true;
    }

    // The left or right edge of the nine cells (column x), repeated up between the inner rows.
    private bool TileUp(BetterList<Vector3> verts, BetterList<Vector2> uvs, BetterList<Color32> cols, int x,
                        float tileY, Color32 c, ref bool reported)
    {
        Vector2[] P = scratchPositions;
        Vector2[] U = scratchUVs;
        for (float y0 = P[1].y; y0 < P[2].y; y0 += tileY)
        {
            float y1 = y0 + tileY, tt = U[2].y;
            if (y1 > P[2].y)
            {
                tt = Mathf.Lerp(U[1].y, U[2].y, (P[2].y - y0) / tileY);
                y1 = P[2].y;
            }
            if (!RoomForQuad(verts, ref reported))
                return false;
            AppendQuad(verts, uvs, cols, P[x].x, y0, P[x + 1].x, y1, U[x].x, U[1].y, U[x + 1].x, tt, c);
        }
        return true;
    }
}
