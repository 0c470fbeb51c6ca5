using System.Runtime.InteropServices;

namespace VantuEngine
{
    // Axis-aligned box as centre and half size, laid out as the engine's native box.
    [StructLayout(LayoutKind.Sequential)]
    public struct Bounds
    {
        // The fields carry their table names with the m_ prefix: C# cannot hold a field beside
        // the public property of the same name.
        private Vector3 m_Center;
        private Vector3 m_Extents;

        public Bounds(Vector3 center, Vector3 size)
        {
            m_Center = center;
            m_Extents = size * 0.5f;
        }

        public override int GetHashCode()
        {
            return center.GetHashCode() ^ (extents.GetHashCode() << 2);
        }

        public override bool Equals(object other)
        {
            if (!(other is Bounds))
                return false;
            Bounds b = (Bounds)other;
            return center.Equals(b.center) && extents.Equals(b.extents);
        }

        public Vector3 center { get { return m_Center; } set { m_Center = value; } }
        public Vector3 extents { get { return m_Extents; } set { m_Extents = value; } }

        public Vector3 size
        {
            get { return m_Extents * 2f; }
        }

        public Vector3 min
        {
            get { return center - extents; }
            set { SetMinMax(value, max); }
        }

        public Vector3 max
        {
            get { return center + extents; }
            set { SetMinMax(min, value); }
        }

        // The one place where the box changes shape.
        public void SetMinMax(Vector3 min, Vector3 max)
        {
            extents = (max - min) * 0.5f;
            center = min + extents;
        }

        public void Encapsulate(Vector3 point)
        {
            SetMinMax(Vector3.Min(min, point), Vector3.Max(max, point));
        }

        public void Encapsulate(Bounds bounds)
        {
            Encapsulate(bounds.center - bounds.extents);
            Encapsulate(bounds.center + bounds.extents);
        }

        public override string ToString()
        {
            return StringFormatter.Format("Center: {0}, Extents: {1}", new object[] { m_Center, m_Extents });
        }
    }
}
