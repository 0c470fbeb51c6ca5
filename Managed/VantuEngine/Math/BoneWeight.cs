using System.Runtime.InteropServices;

namespace VantuEngine
{
    // Skinning weights of one vertex: four weights and the bones they belong to.
    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        // The fields carry their table names with the m_ prefix: C# cannot hold a field beside
        // the public property of the same name.
        private float m_Weight0;
        private float m_Weight1;
        private float m_Weight2;
        private float m_Weight3;
        private int m_BoneIndex0;
        private int m_BoneIndex1;
        private int m_BoneIndex2;
        private int m_BoneIndex3;

        public float weight0 { get { return m_Weight0; } set { m_Weight0 = value; } }
        public float weight1 { get { return m_Weight1; } }
        public float weight2 { get { return m_Weight2; } }
        public float weight3 { get { return m_Weight3; } }
        public int boneIndex0 { get { return m_BoneIndex0; } set { m_BoneIndex0 = value; } }
        public int boneIndex1 { get { return m_BoneIndex1; } }
        public int boneIndex2 { get { return m_BoneIndex2; } }
        public int boneIndex3 { get { return m_BoneIndex3; } }

        public override int GetHashCode()
        {
            return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
                   (FloatBits.Of(m_Weight0) << 5) ^ (FloatBits.Of(m_Weight1) << 4) ^ (FloatBits.Of(m_Weight2) >> 4) ^
                   (FloatBits.Of(m_Weight3) >> 3);
        }

        public override bool Equals(object other)
        {
            if (!(other is BoneWeight))
                return false;
            BoneWeight o = (BoneWeight)other;
            return m_BoneIndex0 == o.m_BoneIndex0 && m_BoneIndex1 == o.m_BoneIndex1 &&
                   m_BoneIndex2 == o.m_BoneIndex2 && m_BoneIndex3 == o.m_BoneIndex3 &&
                   new Vector4(m_Weight0, m_Weight1, m_Weight2, m_Weight3)
                       .Equals(new Vector4(o.m_Weight0, o.m_Weight1, o.m_Weight2, o.m_Weight3));
        }
    }
}
