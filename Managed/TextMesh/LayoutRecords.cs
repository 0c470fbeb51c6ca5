using VantuEngine;

namespace Kerno
{
    // A rectangle of text by its corners.
    public struct Extents
    {
        public Vector2 min;
        public Vector2 max;

        public Extents(Vector2 min, Vector2 max)
        {
            this.min = min;
            this.max = max;
        }

        public override string ToString()
        {
            return "Min (" + min.x.ToString("f2") + ", " + min.y.ToString("f2") + ")   Max (" + max.x.ToString("f2") +
                   ", " + max.y.ToString("f2") + ")";
        }
    }

    // The same rectangle for mesh extents, a type of its own so the two are not mixed up.
    public struct Mesh_Extents
    {
        public Vector2 min;
        public Vector2 max;

        public Mesh_Extents(Vector2 min, Vector2 max)
        {
            this.min = min;
            this.max = max;
        }

        public override string ToString()
        {
            return "Min (" + min.x.ToString("f2") + ", " + min.y.ToString("f2") + ")   Max (" + max.x.ToString("f2") +
                   ", " + max.y.ToString("f2") + ")";
        }
    }

    public struct LineInfo
    {
        public int characterCount;
        public int spaceCount;
        public int wordCount;
        public int firstCharacterIndex;
        public int lastCharacterIndex;
        public float lineLength;
        public Extents lineExtents;
    }

    // One laid-out character. The indices are 32-bit so that long texts keep valid vertex
    // indices beyond 8191 visible characters.
    public struct Kerno_CharacterInfo
    {
        public char character;
        public int lineNumber;
        public short reserved;
        public int index;
        public int vertexIndex;
        public Vector3 bottomLeft;
        public Vector3 topRight;
        public float ascender;
        public float baseLine;
        public float descender;
        public float aspectRatio;
        public float scale;
        public Color32 color;
        public int style;
        public bool isVisible;
    }

    // The layout state at the last white space, where an overflowing line breaks.
    public struct WordWrapState
    {
        public int previousWordBreak;
        public int totalCharacterCount;
        public int visibleCharacterCount;
        public float xAdvance;
        public float reserved0;
        public int fontStyle;
        public float fontScale;
        public float reserved1;
        public float baselineOffset;
        public LineInfo lineInfo;
        public Color32 vertexColor;
        public Extents textExtents;
    }

    public struct Kerno_TextMetrics
    {
    }
}

// The arrays of a generated mesh, named without copying them.
public struct MeshArrays
{
    public Vector3[] vertices;
    public Vector2[] uvs;
    public Vector2[] uvs2;
    public Color32[] colors;
    public Vector3[] normals;
    public Vector4[] tangents;
}

// What the last layout produced: character and line records and the mesh arrays.
public class TextInfo
{
    public Kerno.Kerno_CharacterInfo[] characterInfo;
    public Kerno.LineInfo[] lineInfo;
    public MeshArrays meshInfo;
    public int characterCount;
    public int spaceCount;
    public int wordCount;
    public int lineCount;
}
