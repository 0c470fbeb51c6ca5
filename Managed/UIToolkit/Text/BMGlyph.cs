using System.Collections.Generic;

// One character of a bitmap font: its rectangle in the font texture, where it is drawn from
// the pen, how far the pen then moves, and kerning against the character before it.
[System.Serializable]
public class BMGlyph
{
    public int index;
    public int x;
    public int y;
    public int width;
    public int height;
    public int offsetX;
    public int offsetY;
    public int advance;
    public int channel;
    // Flat pairs: previous character code, then the offset added after it.
    public List<int> kerning;

    // A pair list of odd length (from content) has an incomplete last pair, which is ignored.
    public int GetKerning(int previousChar)
    {
        if (kerning == null || previousChar == 0)
            return 0;
        for (int i = 0; i + 1 < kerning.Count; i += 2)
            if (kerning[i] == previousChar)
                return kerning[i + 1];
        return 0;
    }

    public void SetKerning(int previousChar, int amount)
    {
        if (kerning == null)
            kerning = new List<int>();
        for (int i = 0; i + 1 < kerning.Count; i += 2)
        {
            if (kerning[i] == previousChar)
            {
                kerning[i + 1] = amount;
                return;
            }
        }
        // An incomplete pair at the end would shift every pair added after it.
        if ((kerning.Count & 1) != 0)
            kerning.RemoveAt(kerning.Count - 1);
        kerning.Add(previousChar);
        kerning.Add(amount);
    }

    // Cut at the box; the drawing offset moves by what is cut on the left and at the top, so
    // the part that stays is drawn where it was. A glyph wholly outside keeps a size of 0.
    public void Trim(int xMin, int yMin, int xMax, int yMax)
    {
        int x0 = x, w0 = width, y0 = y, h0 = height;
        if (x0 < xMin)
        {
            int d = xMin - x0;
            x = xMin;
            width -= d;
            offsetX += d;
        }
        if (y0 < yMin)
        {
            int d = yMin - y0;
            y = yMin;
            height -= d;
            offsetY += d;
        }
        if (x0 + w0 > xMax)
            width -= (x0 + w0) - xMax;
        if (y0 + h0 > yMax)
            height -= (y0 + h0) - yMax;
        if (width < 0)
            width = 0;
        if (height < 0)
            height = 0;
    }
}
