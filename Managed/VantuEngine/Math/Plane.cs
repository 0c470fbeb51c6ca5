using System.Runtime.InteropServices;

namespace VantuEngine
{
    // Points p on the plane satisfy Dot(normal, p) + distance = 0.
    [StructLayout(LayoutKind.Sequential)]
    public struct Plane
    {
        // The fields carry their table names with the m_ prefix: C# cannot hold a field beside
        // the public property of the same name.
        private Vector3 m_Normal;
        private float m_Distance;

        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(m_Normal, inPoint);
        }

        public Plane(Vector3 inNormal, float d)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = d;
        }

        public Plane(Vector3 a, Vector3 b, Vector3 c)
        {
            m_Normal = Vector3.Normalize(Vector3.Cross(b - a, c - a));
            m_Distance = -Vector3.Dot(m_Normal, a);
        }

        public Vector3 normal { get { return m_Normal; } }
        public float distance { get { return m_Distance; } }

        // A ray parallel to the plane gives false with enter 0; a plane behind the origin gives
        // false with the negative enter.
        public bool Raycast(Ray ray, out float enter)
        {
            float vdot = Vector3.Dot(ray.direction, m_Normal);
            float ndot = -Vector3.Dot(ray.origin, m_Normal) - m_Distance;
            if (Mathf.Approximately(vdot, 0f))
            {
                enter = 0f;
                return false;
            }
            enter = ndot / vdot;
            return enter > 0f;
        }
    }
}
