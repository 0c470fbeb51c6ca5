using System.Runtime.InteropServices;

namespace VantuEngine
{
    // Screen and GUI rectangle: the minimum corner and the size, laid out as the engine's native
    // rectangle.
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect
    {
        // The fields carry their table names with the m_ prefix: C# cannot hold a field beside
        // the public property of the same name.
        private float m_X;
        private float m_Y;
        private float m_Width;
        private float m_Height;

        public Rect(float x, float y, float width, float height)
        {
            m_X = x;
            m_Y = y;
            m_Width = width;
            m_Height = height;
        }

        public Rect(Rect source)
        {
            m_X = source.m_X;
            m_Y = source.m_Y;
            m_Width = source.m_Width;
            m_Height = source.m_Height;
        }

        public void Set(float x, float y, float width, float height)
        {
            m_X = x;
            m_Y = y;
            m_Width = width;
            m_Height = height;
        }

        public float x { get { return m_X; } set { m_X = value; } }
        public float y { get { return m_Y; } set { m_Y = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }

        // Moving a minimum edge keeps the opposite edge where it is.
        public float xMin
        {
            get { return m_X; }
            set
            {
                float oldXMax = xMax;
                m_X = value;
                m_Width = oldXMax - m_X;
            }
        }

        public float yMin
        {
            get { return m_Y; }
            set
            {
                float oldYMax = yMax;
                m_Y = value;
                m_Height = oldYMax - m_Y;
            }
        }

        public float xMax
        {
            get { return m_Width + m_X; }
            set { m_Width = value - m_X; }
        }

        public float yMax
        {
            get { return m_Height + m_Y; }
            set { m_Height = value - m_Y; }
        }

        public override string ToString()
        {
            return StringFormatter.Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})",
                                          new object[] { x, y, width, height });
        }

        // The minimum edges are inside, the maximum edges outside.
        public bool Contains(Vector2 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        public bool Contains(Vector3 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(width) << 2) ^ (FloatBits.Of(y) >> 2) ^ (FloatBits.Of(height) >> 1);
        }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return x.Equals(r.x) && y.Equals(r.y) && width.Equals(r.width) && height.Equals(r.height);
        }

        public static bool operator ==(Rect lhs, Rect rhs)
        {
            return lhs.x == rhs.x && lhs.y == rhs.y && lhs.width == rhs.width && lhs.height == rhs.height;
        }

        public static bool operator !=(Rect lhs, Rect rhs)
        {
            return lhs.x != rhs.x || lhs.y != rhs.y || lhs.width != rhs.width || lhs.height != rhs.height;
        }
    }
}
