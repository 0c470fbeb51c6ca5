using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // The state-machine animation component. States are named by the hash of their names.
    public sealed class Animator : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex);

        public void Play(string stateName, int layer, float normalizedTime)
        {
            Play(StringToHash(stateName), layer, normalizedTime);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(int stateNameHash, int layer, float normalizedTime);

        // The CRC-32 of the name's UTF-8 bytes; 0 for null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Update(float deltaTime);
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorStateInfo
    {
        private int m_Name;
        private int m_Path;
        private float m_NormalizedTime;
        private float m_Length;
        private int m_Tag;
        private int m_Loop;

        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_Name || hash == m_Path;
        }

        public int nameHash
        {
            get { return m_Path; }
        }

        public float normalizedTime
        {
            get { return m_NormalizedTime; }
        }

        public float length
        {
            get { return m_Length; }
        }

        public int tagHash
        {
            get { return m_Tag; }
        }

        public bool IsTag(string tag)
        {
            return Animator.StringToHash(tag) == m_Tag;
        }

        public bool loop
        {
            get { return m_Loop != 0; }
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorTransitionInfo
    {
        private int m_Name;
        private int m_UserName;
        private float m_NormalizedTime;

        public bool IsName(string name)
        {
            return Animator.StringToHash(name) == m_Name;
        }

        public bool IsUserName(string name)
        {
            return Animator.StringToHash(name) == m_UserName;
        }

        public int nameHash
        {
            get { return m_Name; }
        }

        public int userNameHash
        {
            get { return m_UserName; }
        }

        public float normalizedTime
        {
            get { return m_NormalizedTime; }
        }
    }
}
