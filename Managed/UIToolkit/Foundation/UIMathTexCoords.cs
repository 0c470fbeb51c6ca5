using VantuEngine;

// Rectangles of a texture in its two measures: pixels counted down from the top edge and
// normalised texture coordinates counted up from the bottom edge.
public static partial class UIMath
{
    // A texture without a size leaves the rectangle as it is.
    public static Rect ConvertToTexCoords(Rect rect, int width, int height)
    {
        Rect final = rect;
        if (width != 0f && height != 0f)
        {
            final.xMin = rect.xMin / width;
            final.xMax = rect.xMax / width;
            final.yMin = 1f - rect.yMax / height;
            final.yMax = 1f - rect.yMin / height;
        }
        return final;
    }

    public static Rect ConvertToPixels(Rect rect, int width, int height, bool round)
    {
        Rect final = rect;
        if (round)
        {
            final.xMin = Mathf.RoundToInt(rect.xMin * width);
            final.xMax = Mathf.RoundToInt(rect.xMax * width);
            final.yMin = Mathf.RoundToInt((1f - rect.yMax) * height);
            final.yMax = Mathf.RoundToInt((1f - rect.yMin) * height);
        }
        else
        {
            final.xMin = rect.xMin * width;
            final.xMax = rect.xMax * width;
            final.yMin = (1f - rect.yMax) * height;
            final.yMax = (1f - rect.yMin) * height;
        }
        return final;
    }

    public static Rect RoundRect(Rect rect)
    {
        Rect final = rect;
        final.xMin = Mathf.RoundToInt(rect.xMin);
        final.yMin = Mathf.RoundToInt(rect.yMin);
        final.xMax = Mathf.RoundToInt(rect.xMax);
        final.yMax = Mathf.RoundToInt(rect.yMax);
        return final;
    }

    public static Rect SnapTexCoordRect(Rect rect, int width, int height)
    {
        rect = ConvertToPixels(rect, width, height, true);
        rect = RoundRect(rect);
        return ConvertToTexCoords(rect, width, height);
    }
}
