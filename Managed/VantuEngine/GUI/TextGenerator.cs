using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    public enum TextAnchor
    {
        UpperLeft = 0,
        UpperCenter = 1,
        UpperRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        LowerLeft = 6,
        LowerCenter = 7,
        LowerRight = 8,
    }

    // How a text generator fits its text into the extents.
    public enum TextWrapMode
    {
        // Wrap at the width, stop at the height.
        Wrap = 0,
        // No limits: the extents become the text's size.
        Overflow = 1,
        // Dynamic fonts: the size shrinks until the text fits.
        Shrink = 2,
        // Dynamic fonts: the size grows while the text fits.
        Grow = 3,
        // Dynamic fonts: grow or shrink, as the first try says.
        BestFit = 4,
    }

    // One generated vertex: the native generator writes these directly.
    [StructLayout(LayoutKind.Sequential)]
    public struct UIVertex
    {
        public Vector3 position;
        public Color32 color;
        public Vector2 uv0;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct UICharInfo
    {
        public Vector2 cursorPos;
        public float charWidth;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct UILineInfo
    {
        public int startCharIdx;
        public int height;
    }

    // What one layout request is: compared with care so that an unchanged request is not laid
    // out again.
    [StructLayout(LayoutKind.Sequential)]
    public struct TextGenerationSettings
    {
        public Color color;
        public int fontSize;
        public FontStyle fontStyle;
        public bool richText;
        public TextAnchor textAnchor;
        public TextWrapMode wrapMode;
        public Vector2 generationExtents;
        public Vector2 pivot;
        public Font font;

        public bool CompareColors(Color left, Color right)
        {
            Color32 a = left, b = right;
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }

        public bool CompareVector2(Vector2 left, Vector2 right)
        {
            return Mathf.Approximately(left.x, right.x) && Mathf.Approximately(left.y, right.y);
        }

        public bool Equals(TextGenerationSettings other)
        {
            return CompareColors(color, other.color) && fontSize == other.fontSize && fontStyle == other.fontStyle &&
                   richText == other.richText && textAnchor == other.textAnchor && wrapMode == other.wrapMode &&
                   CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot) &&
                   font == other.font;
        }
    }

    // A list over a storage array that the engine fills in place: resized without keeping or
    // touching its contents, read-only to its users.
    public sealed class ListBuffer<T> : IList<T>
    {
        private T[] m_Elements;
        private int m_Size;
        private int m_Version;

        public ListBuffer(int capacity)
        {
            m_Elements = new T[capacity];
        }

        public T[] Buffer { get { return m_Elements; } }
        public int Count { get { return m_Size; } }
        public bool IsReadOnly { get { return true; } }

        public T this[int index]
        {
            get
            {
                if (index < 0 || index >= m_Size)
                    throw new IndexOutOfRangeException("Index " + index + " is out of range.");
                return m_Elements[index];
            }
            set
            {
                if (index < 0 || index >= m_Size)
                    throw new IndexOutOfRangeException("Index " + index + " is out of range.");
                m_Elements[index] = value;
                ++m_Version;
            }
        }

        public int IndexOf(T item)
        {
            int index = Array.IndexOf(m_Elements, item);
            return index >= 0 && index < m_Size ? index : -1;
        }

        public bool Contains(T item) { return IndexOf(item) != -1; }

        public void CopyTo(T[] array, int start)
        {
            for (int i = start; i < m_Size; ++i)
                array[i] = m_Elements[i];
        }

        public void Resize(int count, bool keepContents)
        {
            EnsureCapacity(count, keepContents);
            m_Size = count;
            ++m_Version;
        }

        public void Resize(int count) { Resize(count, false); }

        public void EnsureCapacity(int count, bool keepContents)
        {
            int capacity = m_Elements.Length;
            if (capacity >= count)
                return;
            // An empty storage cannot double: it grows to the count at once.
            if (capacity == 0)
                capacity = count;
            while (capacity < count)
                capacity *= 2;
            SetCapacity(capacity, keepContents);
        }

        public void SetCapacity(int capacity, bool keepContents)
        {
            if (capacity == m_Elements.Length)
                return;
            T[] elements = new T[capacity];
            if (keepContents)
                Array.Copy(m_Elements, elements, Math.Min(capacity, m_Elements.Length));
            m_Elements = elements;
            if (m_Size > capacity)
                m_Size = capacity;
            ++m_Version;
        }

        public void Add(T item) { throw new NotSupportedException(); }
        public void Clear() { throw new NotSupportedException(); }
        public void Insert(int index, T item) { throw new NotSupportedException(); }
        public bool Remove(T item) { throw new NotSupportedException(); }
        public void RemoveAt(int index) { throw new NotSupportedException(); }

        public IEnumerator<T> GetEnumerator() { return new Enumerator(this); }
        IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }

        private sealed class Enumerator : IEnumerator<T>
        {
            private readonly ListBuffer<T> m_List;
            private int m_Index = -1;

            public Enumerator(ListBuffer<T> list) { m_List = list; }
            public T Current { get { return m_List.m_Elements[m_Index]; } }
            object IEnumerator.Current { get { return Current; } }
            public bool MoveNext() { return ++m_Index < m_List.m_Size; }
            public void Reset() { throw new NotSupportedException(); }
            public void Dispose() { }
        }
    }

    // Lays a string out with a font into vertices, character positions and lines, through the
    // engine's text generator; the result is kept until the string or the settings change.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TextGenerator : IDisposable
    {
        internal IntPtr m_NativeRecord;
        private string m_PreviousText;
        private TextGenerationSettings m_PreviousSettings;
        private bool m_Generated;
        private readonly List<UIVertex> m_VertexList;
        private readonly List<UICharInfo> m_CharacterList;
        private readonly List<UILineInfo> m_LineList;
        private bool m_VertexListValid;
        private bool m_CharacterListValid;
        private bool m_LineListValid;

        public TextGenerator() : this(50) { }

        public TextGenerator(int initialCapacity)
        {
            m_VertexList = new List<UIVertex>((initialCapacity + 1) * 4);
            m_CharacterList = new List<UICharInfo>(initialCapacity + 1);
            m_LineList = new List<UILineInfo>(20);
            Init();
        }

        ~TextGenerator()
        {
            Dispose();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();

        public void Invalidate()
        {
            m_Generated = false;
        }

        public void Populate(string str, TextGenerationSettings settings)
        {
            if (m_Generated && string.Equals(str, m_PreviousText, StringComparison.Ordinal) && settings.Equals(m_PreviousSettings))
                return;
            PopulateAlways(str, settings);
        }

        public void PopulateAlways(string str, TextGenerationSettings settings)
        {
            m_PreviousText = str;
            m_Generated = true;
            m_VertexListValid = false;
            m_CharacterListValid = false;
            m_LineListValid = false;
            m_PreviousSettings = settings;
            TextGenerationSettings v = ValidatedSettings(settings);
            Populate_Internal(str, v.font, v.color, v.fontSize, v.fontStyle, v.richText, v.wrapMode, v.textAnchor,
                              v.generationExtents, v.pivot);
        }

        public TextGenerationSettings ValidatedSettings(TextGenerationSettings settings)
        {
            if (settings.font != null && settings.font.dynamic)
                return settings;
            if (settings.fontSize != 0 || settings.fontStyle != FontStyle.Normal)
            {
                Debug.LogWarning("Font size and style overrides are only supported for dynamic fonts.");
                settings.fontSize = 0;
                settings.fontStyle = FontStyle.Normal;
            }
            if (settings.wrapMode == TextWrapMode.Shrink || settings.wrapMode == TextWrapMode.Grow ||
                settings.wrapMode == TextWrapMode.BestFit)
            {
                Debug.LogWarning("Fitting the text by changing its size needs a dynamic font: it is wrapped instead.");
                settings.wrapMode = TextWrapMode.Wrap;
            }
            return settings;
        }

        public bool Populate_Internal(string str, Font font, Color color, int fontSize, FontStyle fontStyle,
                                       bool richText, TextWrapMode wrapMode, TextAnchor anchor, Vector2 extents,
                                       Vector2 pivot)
        {
            return INTERNAL_CALL_Populate_Internal(this, str, font, ref color, fontSize, fontStyle, richText, wrapMode,
                                                   anchor, ref extents, ref pivot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Populate_Internal(TextGenerator self, string str, Font font,
                                                                   ref Color color, int fontSize, FontStyle style,
                                                                   bool richText, TextWrapMode wrapMode,
                                                                   TextAnchor anchor, ref Vector2 extents,
                                                                   ref Vector2 pivot);

        public IList<UIVertex> verts
        {
            get
            {
                if (!m_VertexListValid)
                {
                    GetVerts(ListStorage.Resize(m_VertexList, vertexCount));
                    m_VertexListValid = true;
                }
                return m_VertexList;
            }
        }

        public IList<UICharInfo> characters
        {
            get
            {
                if (!m_CharacterListValid)
                {
                    GetCharacters(ListStorage.Resize(m_CharacterList, characterCount));
                    m_CharacterListValid = true;
                }
                return m_CharacterList;
            }
        }

        public IList<UILineInfo> lines
        {
            get
            {
                if (!m_LineListValid)
                {
                    GetLines(ListStorage.Resize(m_LineList, lineCount));
                    m_LineListValid = true;
                }
                return m_LineList;
            }
        }

        public extern Rect rectExtents
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Vector2 rectSize
        {
            get { Rect r = rectExtents; return new Vector2(r.width, r.height); }
        }

        public extern int vertexCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int characterCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int lineCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetVerts(UIVertex[] vertices);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetCharacters(UICharInfo[] characters);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetLines(UILineInfo[] lines);
    }

    // A runtime list resized in place as a ListBuffer would be: its storage grows by doubling
    // and never shrinks, its count becomes the given one, and the storage array is handed out
    // for the engine to fill.
    internal static class ListStorage
    {
        private static class Fields<T>
        {
            internal static readonly FieldInfo Items = typeof(List<T>).GetField("_items", BindingFlags.NonPublic | BindingFlags.Instance);
            internal static readonly FieldInfo Size = typeof(List<T>).GetField("_size", BindingFlags.NonPublic | BindingFlags.Instance);
            internal static readonly FieldInfo Version = typeof(List<T>).GetField("_version", BindingFlags.NonPublic | BindingFlags.Instance);
        }

        internal static T[] Resize<T>(List<T> list, int count)
        {
            if (count < 0)
                count = 0;
            int capacity = list.Capacity;
            if (capacity < count)
            {
                if (capacity == 0)
                    capacity = count;
                while (capacity < count)
                    capacity *= 2;
                // A new storage array without the old contents.
                Fields<T>.Items.SetValue(list, new T[capacity]);
            }
            Fields<T>.Size.SetValue(list, count);
            if (Fields<T>.Version != null)
                Fields<T>.Version.SetValue(list, (int)Fields<T>.Version.GetValue(list) + 1);
            return (T[])Fields<T>.Items.GetValue(list);
        }
    }
}
