using System.Runtime.InteropServices;

namespace VantuEngine
{
    // One touch as the engine's touch table holds it (40 bytes, copied whole).
    [StructLayout(LayoutKind.Sequential)]
    public struct Touch
    {
        // The fields carry their table names with the m_ prefix: C# cannot hold a field beside
        // the public property of the same name.
        private int m_FingerId;
        private Vector2 m_Position;
        private Vector2 m_RawPosition;
        private Vector2 m_DeltaPosition;
        private float m_DeltaTime;
        private int m_TapCount;
        private TouchPhase m_Phase;

        public int fingerId
        {
            get { return m_FingerId; }
        }

        public Vector2 position
        {
            get { return m_Position; }
        }

        public Vector2 deltaPosition
        {
            get { return m_DeltaPosition; }
        }

        public int tapCount
        {
            get { return m_TapCount; }
        }

        public TouchPhase phase
        {
            get { return m_Phase; }
        }
    }
}
