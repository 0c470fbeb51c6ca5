using System.Runtime.InteropServices;

namespace VantuEngine
{
    // A half line; the constructor normalizes the direction (a too-short one becomes zero).
    [StructLayout(LayoutKind.Sequential)]
    public struct Ray
    {
        // The fields carry their table names with the m_ prefix: C# cannot hold a field beside
        // the public property of the same name.
        private Vector3 m_Origin;
        private Vector3 m_Direction;

        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        public Vector3 origin { get { return m_Origin; } }
        public Vector3 direction { get { return m_Direction; } }

        public Vector3 GetPoint(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        public override string ToString()
        {
            return StringFormatter.Format("Origin: {0}, Dir: {1}", new object[] { m_Origin, m_Direction });
        }
    }
}
